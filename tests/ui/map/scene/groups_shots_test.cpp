// The inhabited map at night in the tilted view, reviewed by eye: the demo's
// places stood up as card groups (the view turned, so the nearer cards move
// against the turn), their ground cards, the windows glowing, chimney smoke,
// the rings under the armies and the hero, the map's edge frame; then the
// same with the holiday look's garland colours, and a spell's ground layer
// playing with frames of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/building_groups.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/overlays.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/smoke.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/sky/holiday.h"

namespace {
namespace groups_shots_tests {

namespace wv = ui::world_view;
namespace fs = std::filesystem;
using ka::cards::Card;

constexpr int W = 640;
constexpr int H = 400;
constexpr gfx::Rect SCREEN{0, 0, W, H};
constexpr gfx::Color GROUND{0.16f, 0.2f, 0.14f, 1.0f};
// The size of every place's picture. The cards, the chimney and the windows are all given in
// pixels of this 60 x 52 picture, so a new size means changing them too.
constexpr std::uint16_t PW = 60;
constexpr std::uint16_t PH = 52;

Card quad(float x0, float y0, float x1, float y1, std::pair<float, float> foot,
          bool ground = false) {
    // Corners run round the box from the top left, and the indices split it into two triangles
    // along the diagonal from corner 0 to corner 2. The upright cards have their foot in the
    // middle of the bottom edge: the keep from x 14 to 46 stands at (30, 42).
    return Card{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {0, 1, 2, 0, 2, 3}, foot, ground};
}

// The keep behind, two towers before it and the yard lying on the ground.
const ui::ka_art::Cards CASTLE{quad(14, 0, 46, 42, {30, 42}), quad(0, 8, 18, 50, {9, 50}),
                               quad(42, 8, 60, 50, {51, 50}), quad(0, 44, 60, 52, {30, 52}, true)};
// The windows: boxes of the picture.
constexpr std::array<std::array<int, 4>, 5> WINDOWS{
    {{22, 12, 26, 18}, {34, 12, 38, 18}, {6, 20, 10, 26}, {50, 20, 54, 26}, {27, 26, 33, 34}}};

// A ring of light on black, brighter with the frame.
gfx::Texture ring_frame(int frame) {
    constexpr int S = 32;
    std::vector<std::uint8_t> px(S * S * 4, 0);
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            // The middle of a 32 pixel picture lies between pixels 15 and 16, hence 15.5.
            const float d = std::hypot(x - 15.5f, y - 15.5f);
            // Full light on the circle of radius 4 + frame, fading to nothing 3 pixels to either
            // side. Frame 0 has its ring at radius 4 and frame 9 at 13, which just fits the
            // picture, so the ring widens from frame to frame.
            const float v = std::max(0.0f, 1.0f - std::abs(d - 4.0f - frame) / 3.0f);
            const auto b = static_cast<std::uint8_t>(255.0f * v);
            std::uint8_t* p = &px[(y * S + x) * 4];
            p[0] = p[1] = p[2] = b;
            p[3] = 255;
        }
    }
    return gfx::Texture::make(S, S, px);
}

std::vector<gfx::Texture>& kept_frames() {
    // One list for the whole program, so the textures are made once and found again by later
    // calls.
    static std::vector<gfx::Texture> frames;
    return frames;
}

// Made in the open window, let go of when it closes.
std::vector<gfx::Texture> test_frames(std::string_view) {
    // The static makes the hook register once only, on the first call; the comma expression merely
    // gives it a value to hold. Textures must not outlive their window, so the hook empties the
    // list, and the next call finds it empty and makes the frames again.
    static const bool hooked = (gfx::on_window_close([] { kept_frames().clear(); }), true);
    (void)hooked;
    std::vector<gfx::Texture>& frames = kept_frames();
    if (frames.empty())
        for (int i = 0; i < 10; ++i) frames.push_back(ring_frame(i));
    // The caller gets a list of its own, and the kept one stays filled.
    return frames;
}

// The fixture sets a good deal of global state: switches, clock, lights, holiday look, spell
// frames. Whatever SetUp or a test changes there has to be put back in TearDown, or later tests
// would draw other pictures.
class GroupShots : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        // Every cell is marked as seen, so no fog hides a place. The new generation number comes
        // after the marks, so the fog is not taken for the one before them.
        for (std::int32_t y = 0; y < game.fog.height; ++y)
            for (std::int32_t x = 0; x < game.fog.width; ++x) game.fog.mark(x, y);
        game.fog.generation = rules::fog::FogGeneration::fresh();
        root = tmp.path() / "Kovendar";
        fs::create_directories(root / "Graphics");
        install.root = root;
        // The frame's size as a new run has it: a test before this one may
        // leave its screen, and the camera's scale follows it.
        saved_screen = std::exchange(ui::frame_state::SCREEN.slot(), {});
        saved_living = ui::display::map_switches().living;
        ui::display::map_switches().living = true;
        // Smoke, blinking and glow depend on time; a fixed clock at 600 frames gives the same
        // picture in every run.
        ui::clock::fixed::FIXED = true;
        ui::clock::FRAMES = 600;  // 10 s
        ui::lights::Frame night;
        night.night = 1.0f;
        ui::lights::set_frame(night);
        // Cleared before and after each test, so nothing remembered about another game's places is
        // used with this one.
        wv::LOC_EXPLORED.slot() = {};
    }
    void TearDown() override {
        // Waits first, so that no loading work is still running while the state and the folder
        // below it are taken away.
        store.wait_idle();
        ui::frame_state::SCREEN.slot() = saved_screen;
        ui::lights::FRAME.slot().borrow()->reset();
        ui::display::map_switches().living = saved_living;
        ui::clock::fixed::FIXED = false;
        ui::clock::FRAMES = 0;
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
        wv::SPELL_FRAMES.slot() = &wv::spell_frames;
        wv::LOC_EXPLORED.slot() = {};
    }

    // The demo's objects small and plain, its places 60 x 52 in colours by type.
    void write_art() {
        // Several places can share a picture. The set keeps each pair of type and variant once, so
        // the file gets one object for each.
        std::set<std::pair<std::uint32_t, std::uint32_t>> pictures;
        for (const auto& l : game.world.locations)
            pictures.insert({l.picture.first, l.picture.second});
        std::vector<art_test::Object> list{{1, 1, 8, 6, {2, 1, 6, 5}, 0, 4}};
        for (const auto& [type, variant] : pictures)
            list.push_back({type, variant, PW, PH, {0, 0, PW, PH}, 4, 9 + type % 6});
        const art_test::enc::Bytes bytes = art_test::objects_file(list);
        const fs::path at = root / "Graphics/Objects/Objects.ugs";
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }

    // Reads what write_art has put under `root`, so it has to be called after it. The art is given
    // the address of the fixture's `store`, which must live as long as the art is used.
    ui::ka_art::KaArt holder() {
        ui::ka_art::Ports ports;
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }

    // Cards, a chimney and lit windows for every place's picture.
    void dress(const ui::ka_art::KaArt& art) {
        // The cards, chimneys and windows are put straight into the loaded atlas, which the art
        // hands out as read-only. This has to happen before the first draw.
        auto& atlas = const_cast<ui::ka_art::Atlas&>(*art.atlas());
        atlas.cards_on = true;
        // As large as the atlas, so a window has the same place in both. Zero everywhere means no
        // window.
        std::vector<std::uint8_t> mask(std::size_t{atlas.width} * atlas.height * 4, 0);
        for (const auto& l : game.world.locations) {
            const ui::ka_art::Triple t{1, l.picture.first, l.picture.second};
            atlas.cards[t] = &CASTLE;
            // The chimney is a box 4 x 2 pixels at the top of the keep, whose card spans x 14 to
            // 46 from y 0.
            atlas.living[t].parts = {{27, 0, 31, 2}};
            const ui::ka_art::Slot* slot = atlas.rects.get(t);
            // A picture that found no room in the atlas has no place to light; its windows are
            // skipped and the other places go on.
            if (slot == nullptr) continue;
            for (const auto& [x0, y0, x1, y1] : WINDOWS) {
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        // From the picture's pixel to the atlas's: with the slot at (100, 40), the
                        // window corner (22, 12) lands at (122, 52), and the row is multiplied by
                        // the atlas width, not the picture's.
                        const std::size_t at =
                            (static_cast<std::size_t>(slot->origin[1]) + y) * atlas.width +
                            static_cast<std::size_t>(slot->origin[0]) + x;
                        mask[at * 4 + 0] = 255;
                        mask[at * 4 + 1] = 255;
                        mask[at * 4 + 3] = 255;
                    }
                }
            }
        }
        // Made once at the end, when all places have written their windows into the same pixels.
        const_cast<ui::ka_art::OptTexture&>(art.building_mask()) =
            gfx::Texture::make(atlas.width, atlas.height, mask);
    }

    wv::Camera camera() const {
        const auto [x, y] = rules::game::hero_shown_point(game);
        wv::Camera::Inputs in;
        in.tilt = true;
        // Both values are held until the function returns, so looking_in in the return statement
        // still sees a yaw of 25 and a pitch of 50.
        const wv::Keep<float> yaw(wv::TILT_YAW_SHOWN, 25.0f);
        const wv::Keep<float> pitch(wv::TILT_PITCH, 50.0f);
        return wv::Camera::looking_in(in, game, 2.0f, {x + 9.0f, y + 16.0f}, SCREEN);
    }

    // The layers of this set over a plain ground, the places standing as
    // card groups, then the glow pass.
    void draw(const ui::ka_art::KaArt& art, const wv::SceneArgs& args) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(GROUND);
        const wv::Camera cam = camera();
        std::vector<std::uint32_t> places;
        for (std::uint32_t i = 0; i < game.world.locations.size(); ++i) places.push_back(i);
        // Drawing uses the camera handed in by in_view, not the outer `cam`, so that everything
        // inside the view agrees on one camera.
        auto step = [&](const wv::Camera& c) {
            const wv::FrameCtx ctx = wv::FrameCtx::of(c);
            const wv::Layer layer{game, &art, c, args, ctx};
            ui::sharp::session([&] {
                // What lies flat is drawn first and on the ground plane: ground cards, the spell,
                // the marks and the edge. The standing cards come after it and so cover it.
                wv::ground(c, [&] {
                    wv::layers::ground_cards(layer, places);
                    if (args.spell) wv::layers::spell_layer(layer, *args.spell, 1);
                    wv::layers::marks(layer);
                    wv::layers::edge_frame(layer);
                });
                const ui::ka_art::Atlas& atlas = *art.atlas();
                for (const std::uint32_t i : places) {
                    const rules::world::Location& l = game.world.locations[i];
                    const ui::ka_art::Slot* slot =
                        atlas.rects.get({1, l.picture.first, l.picture.second});
                    // Without a slot there is no picture to cut the cards from.
                    if (slot == nullptr) continue;
                    const gfx::Rect r = wv::building_picture(l, &art, c);
                    wv::BuildingGroup g;
                    g.atlas = &atlas;
                    g.record = slot;
                    g.cards = CASTLE;
                    g.at = {r.x, r.y};
                    // The pictures are drawn for 32 pixels a tile: at 64 a tile the scale is 2 and
                    // a place becomes 120 x 104 pixels.
                    g.scale = c.tile_px / 32.0f;
                    g.foot = wv::building_foot(l, c);
                    g.pick = {2, i};
                    wv::draw_building_group(c, ctx, g);
                }
            });
            // After all the groups, so the smoke passes in front of the roofs.
            wv::layers::chimney_smoke(layer, places);
        };
        wv::in_view(cam, step);
        // The glow goes over the finished scene, outside in_view, and therefore takes the outer
        // camera.
        wv::draw_building_windows(game, &art, cam);
        gfx::flush();
    }

    rules::game::Game game;
    testing_support::TempDir tmp;
    // Set as the fixture is built, before SetUp and before any art is loaded, so it covers every
    // load of the test.
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    fs::path root;
    ka::install::KaInstall install;
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
    bool saved_living = false;
    ui::frame_state::Screen saved_screen;
};

TEST_F(GroupShots, ATiltedNightWithCardsWindowsSmokeRingsAndASpell) {
    // The order counts: the file must exist before the art loads it, and the atlas must be loaded
    // before dress can write into it.
    write_art();
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    dress(art);
    // With no places, the pictures would show none of what this test is about.
    ASSERT_FALSE(game.world.locations.empty());
    wv::SceneArgs args;
    draw(art, args);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/night_groups.png");

    // The holiday look: the windows blink in garland colours.
    ui::holiday::ON.slot() = true;
    // Both switches are turned on for this picture and off again after it, so the spell below is
    // drawn over the plain night.
    ui::holiday::MOD_RUNNING.slot() = true;
    draw(art, args);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/night_groups_holiday.png");
    ui::holiday::ON.slot() = false;
    ui::holiday::MOD_RUNNING.slot() = false;

    // A spell's ground layer on the army in view, half through its frames.
    wv::SPELL_FRAMES.slot() = &test_frames;
    wv::FxLayer layer;
    layer.picture = "Spells/Ring.ugs";
    layer.duration = 1000;
    layer.tint = {0.4f, 0.8f, 1.0f, 1.0f};
    layer.size = 1.5f;
    layer.height = 64;
    // This list and `shown` stay in scope until the last draw, which reaches the spell through the
    // pointer in `args`.
    const std::vector<wv::FxLayer> layers{layer};
    wv::SpellShown shown;
    shown.layers = layers;
    // The spell is placed on the army at index 1, so there have to be at least two.
    ASSERT_GE(game.world.armies.size(), 2u);
    const auto [hx, hy] = rules::game::army_display_pos(game, game.world.armies[1]);
    shown.at = {hx, hy};
    // The cell is worked out from the same point as `at`, so the two cannot disagree if the army's
    // place changes.
    shown.cell = rules::map::Grid::tile_at(game.world.map.grid, hx, hy);
    // 500 of the layer's 1000 milliseconds. At either end the picture would show the ring at its
    // smallest or no longer at all.
    shown.age_ms = 500;
    args.spell = &shown;
    draw(art, args);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/night_groups_spell.png");
}

}  // namespace groups_shots_tests
}  // namespace
