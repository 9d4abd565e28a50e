// The demo game by night in the tilted view, with test art for every map
// object, place and figure: the frame's lights gathered and sorted, the
// scene drawn with them (the pools at lit places, the light shadows) and the
// daylight pass over it (the light colour and the torches' glows). A
// reviewed picture, and the frame's own numbers.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ka/cards.h"
#include "ka/lights.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/mist.h"

namespace {
namespace night_shots_tests {

namespace wv = ui::world_view;
namespace fs = std::filesystem;

// The window, the camera's view and the reviewed picture all take their size from W and H, so a
// change here needs a new reviewed picture.
constexpr int W = 640;
constexpr int H = 400;
constexpr gfx::Rect SCREEN{0, 0, W, H};

// Each name becomes a file name under Graphics/Units in write_art, so the spelling must match the
// name the art is looked up by.
constexpr std::string_view SHEETS[] = {
    "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Hero-Ship-Vesla", "Rogue",         "Peasant",
    "Knight",      "Necromant", "Zombie",      "Ghost",           "Ship-Merchant", "Ship-Pirat"};

// A figure sheet of 64 frames of 48 pixels: a body and a head in `tint`.
art_test::enc::Bytes night_sheet(unsigned tint) {
    // Gives the same drawing 64 times, since the frame number takes no part in the pixels. `tint`
    // must not exceed 15, or 15u - tint wraps round; write_art passes 2 to 13.
    art_test::enc::Bytes out;
    for (std::uint32_t k = 0; k < 64; ++k) {
        art_test::enc::append(
            out, art_test::frame(48, 48, [&](std::uint32_t x, std::uint32_t y) {
                // The casts come before the subtraction because x and y are unsigned: column 0
                // must give -24, not a huge number.
                const int dx = static_cast<int>(x) - 24;
                const int hy = static_cast<int>(y) - 14;
                // The head is a disc of radius 5 about (24, 14), so it reaches row 19, where the
                // body starts; there the head's colour wins. The body's half width grows from 3 at
                // row 19 to 11 at row 43.
                const bool head = dx * dx + hy * hy <= 25;
                const bool body =
                    y >= 19 && y < 44 && std::abs(dx) <= 3 + static_cast<int>(y - 19) / 3;
                if (!head && !body) return std::array<unsigned, 4>{0, 0, 0, 0};
                // The first value is 15 on the figure and 0 on the clear pixels around it.
                return std::array<unsigned, 4>{15u, head ? 14u : tint, head ? 11u : 4u,
                                               head ? 9u : 15u - tint};
            }));
    }
    return out;
}

// SetUp makes the game, an empty install folder and clean shared slots. A test then calls
// write_art before holder, because the holder loads from that folder, and hands the holder to
// night_frame or straight to point_lights. What the drawing leaves in the shared slots outlives
// the fixture, so TearDown clears it for the tests that follow.
class NightShots : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        root = tmp.path() / "Kovendar";
        fs::create_directories(root / "Graphics");
        install.root = root;
        // These slots may still hold what an earlier test's game left in them, and this game must
        // not be drawn from that.
        wv::LOC_EXPLORED.slot() = {};
        wv::OBJ_MEMO.slot().borrow()->reset();
        wv::GLOW_TEX.slot().reset();  // made in this window's context
        // The demo's armies near the hero, the hero out of his castle; a
        // still map.
        const auto [x, y] = rules::game::hero_shown_point(game);
        // The point is read before game.pos changes below, so the armies are placed from the
        // hero's starting point. Both are reached by index, hence the check for two.
        ASSERT_GE(game.world.armies.size(), 2u);
        game.world.armies[0].pos = {x + 3.0f, y + 1.5f};
        game.world.armies[1].pos = {x + 1.5f, y + 3.0f};
        const auto [hx, hy] = game.world.map.center(7, 9);
        game.pos = {hx, hy};
        // The level is kept just before it is overwritten, so that TearDown can put it back.
        saved_level = ui::map_anim::clock_state().level;
        ui::map_anim::clock_state().level = 0.0f;
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::BLACK);
    }
    // The wait comes first, so that no work of the store is still running while the slots are
    // cleared and, after that, the members are destroyed. googletest also runs this when an
    // assertion in SetUp fails.
    void TearDown() override {
        store.wait_idle();
        ui::lights::FRAME.slot().borrow()->reset();
        ui::mist::FRAME_TINT.slot() = {1.0f, 1.0f, 1.0f};
        ui::daylight::LAST_HOUR.slot().reset();
        ui::display::map_switches() = saved;
        wv::LOC_EXPLORED.slot() = {};
        wv::OBJ_MEMO.slot().borrow()->reset();
        wv::FIGURE_MAP.slot().reset();
        wv::IDLE.slot().clear();
        wv::GLOW_TEX.slot().reset();
        ui::map_anim::clock_state().level = saved_level;
    }

    // Makes the parent folders as needed. The string is built from an iterator range, so zero
    // bytes in the art are kept and do not end it early.
    void put(const std::string& relative, const art_test::enc::Bytes& bytes) const {
        const fs::path at = root / relative;
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }
    // A picture for every object and place of the demo map and a sheet for
    // every figure.
    void write_art() const {
        // Many objects share one kind and number; the sets leave a single entry for each pair, and
        // so a single picture.
        std::set<std::pair<std::uint32_t, std::uint32_t>> objects;
        for (const auto& o : game.world.map.objects) objects.insert({o.kind, o.number});
        std::set<std::pair<std::uint32_t, std::uint32_t>> pictures;
        for (const auto& l : game.world.locations)
            pictures.insert({l.picture.first, l.picture.second});
        std::vector<art_test::Object> list;
        for (const auto& [kind, number] : objects) {
            // Three sizes by kind: kind 5 gives 40 x 28, kind 9 gives 20 x 30 and kind 12 gives 12
            // x 10. For kind 5 the box below is {2, 2, 38, 27}, which leaves a margin in the
            // picture.
            const std::uint16_t w = kind <= 8 ? 40 : kind <= 11 ? 20 : 12;
            const std::uint16_t h = kind <= 8 ? 28 : kind <= 11 ? 30 : 10;
            list.push_back({kind, number, w, h, {2, 2, w - 2u, h - 1u}, 0, 2 + kind});
        }
        // The width of 60 is what the light test below expects to find again as a radius of 60 /
        // 32 cells.
        for (const auto& [type, variant] : pictures)
            list.push_back({type, variant, 60, 52, {4, 8, 56, 50}, 4, 9 + type % 6});
        put("Graphics/Objects/Objects.ugs", art_test::objects_file(list));
        unsigned tint = 3;
        // The count starts at 3, so the twelve sheets get tints 5 to 13 and then 2 to 4: all
        // different, and all below 15 as night_sheet needs.
        for (const std::string_view name : SHEETS)
            put("Graphics/Units/" + std::string(name) + ".ugs", night_sheet(tint++ % 12 + 2));
    }

    // The holder is given bare pointers to `lights` and to the store, so both must outlive it. The
    // tests keep the holder local and declare the light map before it.
    ui::ka_art::KaArt holder(const ka::lights::LightMap* lights = nullptr) {
        ui::ka_art::Ports ports;
        ports.lights = lights;
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }

    // Zoom 2, centred 1.5 cells from the hero's point on both axes. The point is read at the call,
    // after SetUp has moved the hero.
    wv::Camera tilted() const {
        wv::Camera::Inputs in;
        in.tilt = true;
        const auto [x, y] = rules::game::hero_shown_point(game);
        return wv::Camera::looking_in(in, game, 2.0f, {x + 1.5f, y + 1.5f}, SCREEN);
    }

    // One frame at the hour: the light set-up, the scene, the daylight.
    void night_frame(const ui::ka_art::KaArt* art, const wv::Camera& cam, float hour) const {
        // The order matters: the light frame is set for this camera before the scene is drawn with
        // it, and the daylight goes over the finished scene. The default camera is set again in
        // between, so that the daylight pass does not depend on what the scene left set.
        const ui::daylight::Light light = ui::daylight::lit(hour);
        wv::set_light_frame(game, art, cam, light);
        wv::SceneArgs args;
        args.light = light.night;
        wv::draw_world(game, art, cam, args);
        gfx::set_default_camera();
        wv::draw_daylight(game, cam, light);
    }

    rules::game::Game game;
    testing_support::TempDir tmp;
    // Members are built in the order written, so this variable is in place before the store below
    // is made.
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    fs::path root;
    ka::install::KaInstall install;
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
    // Copied while the fixture is built, before SetUp or a test can change a switch.
    ui::display::MapSwitches saved = ui::display::map_switches();
    // If an assertion stops SetUp before the level is read, TearDown writes this 1.0 back.
    float saved_level = 1.0f;
};

TEST_F(NightShots, TheDemoTiltedAtMidnight) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    // Without an atlas the scene would be drawn without the test pictures; this stops the test
    // before it compares such a frame.
    ASSERT_NE(art.atlas(), nullptr);
    ui::display::map_switches().steady = false;
    const wv::Camera cam = tilted();
    night_frame(&art, cam, 0.0f);
    {
        // The slot is borrowed in a block of its own, so it is given back before the screen is
        // read.
        auto frame = ui::lights::FRAME.slot().borrow();
        ASSERT_TRUE(*frame);
        EXPECT_GT((*frame)->night, 0.99f);
        // The hero's torch and at least one lit place in view.
        bool torch = false, place = false;
        for (const auto& l : (*frame)->lights) {
            torch = torch || l.kind == ui::lights::LightKind::Torch;
            place = place || l.kind == ui::lights::LightKind::Place;
        }
        EXPECT_TRUE(torch);
        EXPECT_TRUE(place);
    }
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/demo_night_tilted.png");
}

TEST_F(NightShots, APlacesLitSizeComesFromItsPicturesLightPoints) {
    write_art();
    const rules::world::Location& place = game.world.locations.front();
    // Zero stands for "not found", and the assertion below stops the test on it; a light map under
    // a wrong key would never be matched to the picture.
    std::uint64_t key = 0;
    {
        // The light map is keyed by the picture's own image, which is known only after loading. So
        // the art is loaded once without lights to get the key, and a second time with the map.
        // Sprite kind 1 is that of the places' pictures.
        const ui::ka_art::KaArt plain = holder();
        for (const auto& sprite : plain.object_sprites().sprites)
            if (sprite.kind == 1 && sprite.first_code == place.picture.first &&
                sprite.second_code == place.picture.second)
                key = ka::cards::sprite_key(sprite.image);
    }
    ASSERT_NE(key, 0u);
    // One window box in a picture of 60 x 52. The expected radius follows from the picture's
    // larger side, not from the box: 60 / 32 = 1.875 cells, which a float holds exactly, so the
    // test can compare with EXPECT_EQ.
    const ka::lights::LightMap points{
        {key, {{{{4, 8, 20, 30}, ka::lights::Kind::Window}}, 60, 52}}};
    const ui::ka_art::KaArt art = holder(&points);
    const wv::Camera cam = tilted();
    // Asks point_lights directly, with no frame drawn. Place 0 is the same location as `place`,
    // the front of the list. The -1 for a missing light can equal neither expected radius.
    const auto radius_of = [&](const ui::ka_art::KaArt* a) {
        for (const auto& l : wv::point_lights(game, a, cam, 1.0f))
            if (l.kind == ui::lights::LightKind::Place && l.place == 0) return l.radius;
        return -1.0f;
    };
    // The larger side of the picture in cells; without art the footprint's
    // width.
    EXPECT_EQ(radius_of(&art), 60.0f / 32.0f);
    EXPECT_EQ(radius_of(nullptr), static_cast<float>(std::max(place.size.first, 1)));
}

}  // namespace night_shots_tests
}  // namespace
