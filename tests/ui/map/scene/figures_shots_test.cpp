// The demo game by day with test art for its pictures and figures, through
// the whole scene: flat, and tilted with the figures standing and the sun's
// shadows of places, objects and figures on the ground.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/slots.h"
#include "ui/map/sky/daylight.h"

namespace {
namespace figures_shots_tests {

namespace wv = ui::world_view;
namespace fs = std::filesystem;

// Draws the demo game twice through the whole scene, flat and tilted, and compares each screen
// with a stored picture. The setup pins what could change the pixels from run to run: the frame's
// size and switches, the hour, the movement of the trees and the places of the hero and two
// armies. Art is made up for the pictures the map uses and written to a temporary folder, so
// write_art has to run before holder loads it. Global state is put back or reset at the end.
constexpr int W = 640;
constexpr int H = 400;
constexpr gfx::Rect SCREEN{0, 0, W, H};

// Each name becomes a file under Graphics/Units. There are 12, as many as the tints write_art goes
// through, so no two sheets share one; a 13th would repeat the first.
constexpr std::string_view FIGURES[] = {
    "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Hero-Ship-Vesla", "Rogue",         "Peasant",
    "Knight",      "Necromant", "Zombie",      "Ghost",           "Ship-Merchant", "Ship-Pirat"};

// A figure sheet of 64 frames of 48 pixels: a body and a head in `tint`, a
// step to the side by column; clear around.
art_test::enc::Bytes figure_sheet(unsigned tint) {
    art_test::enc::Bytes out;
    for (std::uint32_t k = 0; k < 64; ++k) {
        // Column 0 stands 4 pixels left of the middle and column 7 stands 3 to the right, so the
        // columns can be told apart in a picture.
        const int step = static_cast<int>(k % 8) - 4;
        art_test::enc::append(
            out, art_test::frame(48, 48, [&](std::uint32_t x, std::uint32_t y) {
                const int dx = static_cast<int>(x) - 24 - step;
                const int hy = static_cast<int>(y) - 14;
                // A disc of radius 5 around row 14.
                const bool head = dx * dx + hy * hy <= 25;
                // Widens downwards: 3 pixels to each side at row 19, 3 + 24 / 3 = 11 at row 43. At
                // the largest step to the left it begins at 24 - 4 - 11 = 9, so the frame's edge
                // does not cut it.
                const bool body =
                    y >= 19 && y < 44 && std::abs(dx) <= 3 + static_cast<int>(y - 19) / 3;
                if (!head && !body) return std::array<unsigned, 4>{0, 0, 0, 0};
                // The subtraction is unsigned, so a tint over 15 would wrap round; write_art
                // passes 2 to 13.
                return std::array<unsigned, 4>{15u, head ? 14u : tint, head ? 11u : 4u,
                                               head ? 9u : 15u - tint};
            }));
    }
    return out;
}

class FigureShots : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        root = tmp.path() / "Kovendar";
        fs::create_directories(root / "Graphics");
        install.root = root;
        // The switches and the frame's size as a new run has them (a program
        // run leaves the player's and its window's), with the sun's shadows.
        saved_screen = std::exchange(ui::frame_state::SCREEN.slot(), {});
        auto& switches = ui::display::map_switches();
        saved_switches = std::exchange(switches, {});
        // Set after the exchange, which would otherwise put the default back. `switches` is a
        // reference, so this changes the global itself.
        switches.shadows = ui::daylight::ShadowMode::Sun;
        // A fixed hour gives the same sun on every run.
        ui::daylight::LAST_HOUR.slot() = 14.0f;
        // A still map: the trees stand upright.
        saved_level = ui::map_anim::clock_state().level;
        ui::map_anim::clock_state().level = 0.0f;
        // The demo's armies stand near the hero, one walking.
        const auto [x, y] = rules::game::hero_shown_point(game);
        ASSERT_GE(game.world.armies.size(), 2u);
        game.world.armies[0].pos = {x + 3.0f, y + 1.5f};
        game.world.armies[1].pos = {x + 1.5f, y + 3.0f};
        game.world.armies[1].figure = 8;
        // The hero out of his castle, facing the way he came.
        const auto [hx, hy] = game.world.map.center(7, 9);
        game.pos = {hx, hy};
    }
    // The shadow maps built for this scene are dropped along with the settings, so that no later
    // test draws with them.
    void TearDown() override {
        store.wait_idle();
        ui::display::map_switches() = saved_switches;
        ui::frame_state::SCREEN.slot() = saved_screen;
        ui::daylight::LAST_HOUR.slot().reset();
        ui::map_anim::clock_state().level = saved_level;
        wv::FIGURE_MAP.slot().reset();
        wv::drop_shadow_map();
        wv::IDLE.slot().clear();
    }

    void put(const std::string& relative, const art_test::enc::Bytes& bytes) const {
        const fs::path at = root / relative;
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }
    // A picture for every object and place of the demo map and a sheet for
    // every figure.
    void write_art() const {
        // Objects may share a picture, and a set lists each pair once. Its sorted order also keeps
        // the written file the same from run to run.
        std::set<std::pair<std::uint32_t, std::uint32_t>> objects;
        for (const auto& o : game.world.map.objects) objects.insert({o.kind, o.number});
        std::set<std::pair<std::uint32_t, std::uint32_t>> pictures;
        for (const auto& l : game.world.locations)
            pictures.insert({l.picture.first, l.picture.second});
        std::vector<art_test::Object> list;
        for (const auto& [kind, number] : objects) {
            // Kinds up to 8 get 40 x 28, 9 to 11 a tall 20 x 30 and the rest 12 x 10. The box in
            // the entry is set in from that size: 40 x 28 gives 2, 2, 38, 27.
            const std::uint16_t w = kind <= 8 ? 40 : kind <= 11 ? 20 : 12;
            const std::uint16_t h = kind <= 8 ? 28 : kind <= 11 ? 30 : 10;
            list.push_back({kind, number, w, h, {2, 2, w - 2u, h - 1u}, 0, 2 + kind});
        }
        for (const auto& [type, variant] : pictures)
            list.push_back({type, variant, 60, 52, {4, 8, 56, 50}, 4, 9 + type % 6});
        put("Graphics/Objects/Objects.ugs", art_test::objects_file(list));
        unsigned tint = 3;
        // The first name gets 3 % 12 + 2 = 5. The tints climb to 13, then go on from 2 to 4 for
        // the last three names.
        for (const std::string_view name : FIGURES)
            put("Graphics/Units/" + std::string(name) + ".ugs", figure_sheet(tint++ % 12 + 2));
    }
    ui::ka_art::KaArt holder() {
        ui::ka_art::Ports ports;
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }
    wv::Camera camera(bool tilt) const {
        const auto [x, y] = rules::game::hero_shown_point(game);
        wv::Camera::Inputs in;
        in.tilt = tilt;
        in.far = 1;
        // Both shots look at the same point beside the hero, so the tilt is the only input that
        // differs between them.
        return wv::Camera::looking_in(in, game, 2.0f, {x + 1.5f, y + 1.5f}, SCREEN);
    }
    // Starts a frame of its own and clears it, so nothing of the flat shot is left under the
    // tilted one.
    void draw(const ui::ka_art::KaArt& art, const wv::Camera& cam) const {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::BLACK);
        wv::draw_world(game, &art, cam, wv::SceneArgs{});
    }

    rules::game::Game game;
    testing_support::TempDir tmp;
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    fs::path root;
    ka::install::KaInstall install;
    // Destroyed before `root` and `tmp`, as members go in reverse order, so the folder is still
    // there while the store shuts down.
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
    ui::display::MapSwitches saved_switches;
    ui::frame_state::Screen saved_screen;
    float saved_level = 1.0f;
};

TEST_F(FigureShots, TheDemoByDayFlatAndTilted) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    // Missing art or a missing sun stops the test here with a clear cause, and not later as a
    // picture that merely differs.
    ASSERT_NE(art.atlas(), nullptr);
    ASSERT_NE(art.shadow_atlas(), nullptr);
    ASSERT_TRUE(art.figure_sheet("Hero-Knight"));
    ASSERT_TRUE(ui::daylight::frame_casts());
    draw(art, camera(false));
    // Read back before the next draw clears the screen.
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/demo_day_flat.png");
    const wv::Camera tilted = camera(true);
    // The second picture is of a plain tilt, so a camera that also bends the view stops the test
    // here.
    ASSERT_TRUE(tilted.tilt && !tilted.tilt->bend);
    draw(art, tilted);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/demo_day_tilted.png");
}

}  // namespace figures_shots_tests
}  // namespace
