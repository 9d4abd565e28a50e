// The scene's frame and pass on the offscreen driver: the order of their
// steps flat, tilted and bent, the GPU stages of the live map, the per-thread
// values put back also when a step fails, the bent view targets, the
// backdrop's pixels, the flat view's hills and a reviewed picture of the
// demo scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/lab.h"
#include "support/support.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/core/gpu_probe.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/draw/static_draw.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/standing.h"
#include "ui/map/sky/daylight.h"

namespace {
namespace scene_tests {

using namespace scene_test;
using Steps = std::vector<std::string_view>;

// Draws small worlds through draw_world and judges each frame by what it leaves behind: the names
// in the step log, the values in per-thread slots, the pixels read back. The Scene fixture
// supplies an explored 40 x 40 map, a switched-on log and saved display switches; its helpers make
// a tilted or bent camera, draw the fixture's game and cut the log into passes. The slots outlive
// a test, so TearDown resets a list of them, and tests that use further ones clean those up
// themselves. Where one test counts the steps of several frames, it clears the log's steps in
// between.
constexpr int W = 320;
constexpr int H = 200;
constexpr gfx::Rect SCREEN{0, 0, W, H};

// Tests change `game` freely, since SetUp builds it anew for each of them. A test that gives a new
// value to a slot missing from TearDown has to put it back itself, or the next test on this thread
// starts from it.
class Scene : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::BLACK);
        wv::STEP_LOG.slot() = {};
        wv::STEP_LOG.slot().on = true;
        // The memo must start empty: a frame that finds its objects there logs no
        // "items.object_query", and the exact step lists below expect that entry.
        wv::OBJ_MEMO.slot().borrow()->reset();
        game = game_of(40, 40);
        explore_all(game);
        switches = ui::display::map_switches();
    }
    void TearDown() override {
        ui::display::map_switches() = switches;
        wv::STEP_LOG.slot() = {};
        wv::PASS.slot() = 0;
        wv::SCREEN_VIEW.slot().reset();
        ui::sharp::RASTER.slot() = 1.0f;
        wv::bent_target::TARGETS.slot().clear();
        wv::draw_sheet::SHEET.slot().reset();
        wv::FIGURE_MAP.slot().reset();
        wv::IDLE.slot().clear();
    }

    static Steps steps() { return wv::STEP_LOG.slot().steps; }
    // Keeps the order and the repeats of the matching steps, so a stage that is closed twice in a
    // bent frame appears twice in the result.
    static Steps only(const Steps& all, std::string_view prefix) {
        Steps out;
        for (const auto s : all)
            if (s.starts_with(prefix)) out.push_back(s);
        return out;
    }
    static int count(const Steps& all, std::string_view step) {
        return static_cast<int>(std::count(all.begin(), all.end(), step));
    }
    // The steps of the second pass of a bent frame (from its "1 range" on).
    static std::pair<Steps, Steps> passes(const Steps& all) {
        // Steps logged before the first "1 range", such as "shadow_map_drop", fall into neither
        // half, so tests look for those in the whole log. The log must hold at least one "1
        // range", because the search goes on from first + 1; with exactly one, the second half
        // comes out empty.
        auto first = std::find(all.begin(), all.end(), "1 range");
        auto second = std::find(first + 1, all.end(), "1 range");
        return {Steps(first, second), Steps(second, all.end())};
    }

    // `first` is what bends the view; the tests assert this on the camera before they rely on it.
    // The camera is worked out from the game as it is at the call, so a test that shrinks the map
    // makes its camera beforehand.
    wv::Camera tilted(bool bend = false) const {
        wv::Camera::Inputs in;
        in.tilt = true;
        in.first = bend;
        in.far = 1;
        return wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, SCREEN);
    }
    // Without `live` the frame counts as a backdrop and closes no GPU stages; without `art` the
    // objects are drawn as plain shapes.
    void draw(const wv::Camera& camera, bool live = false,
              const ui::ka_art::KaArt* art = nullptr) const {
        wv::SceneArgs args;
        args.live = live;
        wv::draw_world(game, art, camera, args);
    }
    static std::array<std::uint8_t, 3> pixel(const gfx::Image& shot, int x, int y) {
        // Four bytes a pixel, row after row: in a shot 320 wide, (1, 2) starts at byte (2 * 320 +
        // 1) * 4 = 2564. The fourth byte is left out of the result, and x and y must lie inside
        // the shot.
        const std::size_t at = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return {shot.bytes[at], shot.bytes[at + 1], shot.bytes[at + 2]};
    }

    rules::game::Game game;
    ui::display::MapSwitches switches;
};

constexpr std::array<std::uint8_t, 3> FILL{15, 20, 28};
constexpr std::array<std::uint8_t, 3> HORIZON{204, 226, 242};

// The whole list is compared, so a missing, added or swapped step fails, and a new step in the
// flat frame has to be entered here. The frame is neither live nor given art, which is why no
// "gpu_" stage and no "depth_tick" appear.
TEST_F(Scene, FlatFrameRunsItsStepsInOrder) {
    draw(flat(W, H));
    EXPECT_EQ(steps(),
              (Steps{"shadow_map_drop", "idle", "terrain", "1 range", "9 keys", "10 candidates",
                     "items.object_query", "15 objects", "17 marks", "23 items", "24 static_draw",
                     "25 sprites", "26 smoke", "28 end", "flyovers"}));
}

TEST_F(Scene, TiltedFrameAddsTheGroundLayersFogAndSpritesFog) {
    const wv::Camera cam = tilted();
    // A camera that came out flat or bent would run another set of steps, so this stops the test
    // before a long and misleading list difference.
    ASSERT_TRUE(cam.tilt && !cam.tilt->bend);
    draw(cam);
    EXPECT_EQ(steps(), (Steps{"shadow_map_drop",
                              "fill",
                              "idle",
                              "terrain",
                              "1 range",
                              "9 keys",
                              "10 candidates",
                              "items.object_query",
                              "11 ground_cards",
                              "15 objects",
                              "17 marks",
                              "19 edge_frame",
                              "20 picture_shadows",
                              "fog",
                              "22 fog_flat",
                              "22 raised_mist",
                              "22 showing_flat",
                              "22 sprite_fog",
                              "22 standing_objects",
                              "23 items",
                              "24 static_draw",
                              "25 sprites",
                              "26 smoke",
                              "28 end",
                              "flyovers"}));
}

// A bent frame goes through the pass twice: first for the picture, which takes the ground, then
// for the sheet, which takes what stands on it. Ground drawn in both would lie over itself.
TEST_F(Scene, BentFrameDrawsTheGroundOnlyIntoThePicture) {
    const wv::Camera cam = tilted(true);
    ASSERT_TRUE(cam.tilt && cam.tilt->bend);
    draw(cam);
    const Steps all = steps();
    const auto [picture, sheet] = passes(all);
    // Counted over the whole log, because passes() drops what comes before the first "1 range".
    EXPECT_EQ(count(all, "flyovers"), 0);
    EXPECT_EQ(count(all, "terrain_quad"), 1);
    for (const std::string_view ground :
         {"11 ground_cards", "17 marks", "19 edge_frame", "20 picture_shadows", "22 fog_flat",
          "22 showing_flat", "22 weather"}) {
        EXPECT_EQ(count(picture, ground), 1) << ground;
        EXPECT_EQ(count(sheet, ground), 0) << ground;
    }
    // Just the sheet is asked about these steps; the loop makes no statement on whether the
    // picture's pass logs them too.
    for (const std::string_view standing :
         {"fog", "22 raised_mist", "22 sprite_fog", "22 standing_objects", "25 sprites", "26 smoke",
          "28 end"}) {
        EXPECT_EQ(count(sheet, standing), 1) << standing;
    }
    // The count of one relies on TearDown having emptied TARGETS after the test before; a bent
    // frame of an unchanged size needs a single target.
    EXPECT_EQ(wv::bent_target::TARGETS.slot().size(), 1u);
    ASSERT_TRUE(wv::draw_sheet::SHEET.slot());
    EXPECT_EQ(wv::draw_sheet::SHEET.slot()->meshes.size(), 16u);
    // While a target is filled the view is drawn once, PASS staying 0.
    wv::STEP_LOG.slot().steps.clear();
    // fill_space marks a target as being filled. The same bent camera then runs one pass that
    // still includes the ground marks, where two passes ran above.
    const gfx::RenderTarget target = gfx::RenderTarget::make(W, H);
    ui::render_cache::fill_space(target, SCREEN, [&] { draw(cam); });
    const Steps once = steps();
    EXPECT_EQ(count(once, "1 range"), 1);
    EXPECT_EQ(count(once, "17 marks"), 1);
    EXPECT_EQ(count(once, "shadow_map_drop"), 0);  // no shadow work into a target
}

TEST_F(Scene, TheFlatViewIgnoresPass) {
    // In the tilted view a PASS of 2 skips the ground. The flat frame must draw its marks all the
    // same and leave the value as it found it, neither using nor resetting it.
    wv::PASS.slot() = 2;
    draw(flat(W, H));
    EXPECT_EQ(count(steps(), "17 marks"), 1);
    EXPECT_EQ(wv::PASS.slot(), 2);
    wv::PASS.slot() = 0;
}

TEST_F(Scene, OnlyTheLiveMapClosesGpuStages) {
    // Three kinds of backdrop are covered: flat in both rounds, tilted in the first and bent in
    // the second. None may log a "gpu_" step.
    for (const bool bend : {false, true}) {
        wv::STEP_LOG.slot().steps.clear();
        draw(flat(W, H), false);
        draw(tilted(bend), false);
        EXPECT_TRUE(only(steps(), "gpu_").empty());
    }
    draw(flat(W, H), true);
    EXPECT_EQ(only(steps(), "gpu_"), (Steps{"gpu_sky", "gpu_terrain", "gpu_marks", "gpu_sprites"}));
    wv::STEP_LOG.slot().steps.clear();
    draw(tilted(true), true);
    // The sky is closed once and the four later stages once in each of the two passes, so 1 + 2 *
    // 4 = 9 entries. "gpu_terrain", present in the flat list above, does not occur here.
    EXPECT_EQ(only(steps(), "gpu_"),
              (Steps{"gpu_sky", "gpu_marks", "gpu_weather", "gpu_fog", "gpu_sprites", "gpu_marks",
                     "gpu_weather", "gpu_fog", "gpu_sprites"}));

    // Through the profiler's GPU timers: a backdrop leaves them untouched. The
    // frame is not one the profiler samples with a finish (an earlier frame's
    // end may have chosen the next for that).
    frame_probe::STATE.slot().gpu_sampled = false;
    diag::set_forced_profile(true);
    frame_probe::testing::set_gpu_stages(true);
    auto& timers = ui::gpu_probe::timers::STATE.slot();
    // Emptied first, so that a timer left by an earlier frame cannot be taken for one started by
    // the backdrop.
    timers = {};
    draw(tilted(), false);
    EXPECT_FALSE(timers.last || timers.active || !timers.pending.empty());
    auto& stages = frame_probe::STATE.slot().stage_times;
    // Both this and the timers are references into the slots; assigning {} zeroes the counts the
    // profiler adds to, so the counts below come from the live frame alone.
    stages = {};
    draw(tilted(), true);
    EXPECT_TRUE(timers.last || timers.active || !timers.pending.empty());
    EXPECT_GT(stages[static_cast<std::size_t>(frame_probe::Stage::Terrain)].count(), 0);
    EXPECT_GT(stages[static_cast<std::size_t>(frame_probe::Stage::Fog)].count(), 0);
    // The water stage belongs to live water, which this test does not switch on; the test of the
    // wakes does and sees "gpu_water" logged.
    EXPECT_EQ(stages[static_cast<std::size_t>(frame_probe::Stage::Water)].count(), 0);
    // The checks above are EXPECTs, so a failed one still reaches these two lines and later tests
    // do not run with the profiler forced on.
    frame_probe::testing::set_gpu_stages(false);
    diag::set_forced_profile(false);
}

TEST_F(Scene, EveryValueIsBackAfterAFrameAlsoWhenAStepFails) {
    // Values a frame would hardly set by itself, and different from those TearDown writes. A frame
    // that reset the slots instead of restoring them would show up.
    const gfx::Rect outer{1, 2, 3, 4};
    for (const std::string_view fail :
         {"", "11 ground_cards", "22 standing_objects", "25 sprites"}) {
        for (const bool bend : {false, true}) {
            wv::SCREEN_VIEW.slot() = outer;
            ui::sharp::RASTER.slot() = 0.75f;
            // Unlike the view and the raster, this one is not restored: the frame ends with no
            // limit, infinity, whatever was there before.
            wv::NEAR_LIMIT.slot() = 5.0f;
            // An empty name means no step fails. The named steps lie at different depths of the
            // pass, so the throw unwinds through different sets of changed values; with both views
            // that makes eight frames.
            wv::STEP_LOG.slot().fail_at = fail;
            if (fail.empty()) {
                draw(tilted(bend));
            } else {
                EXPECT_THROW(draw(tilted(bend)), wv::StepFailed) << fail;
            }
            EXPECT_EQ(wv::PASS.slot(), 0) << fail;
            EXPECT_EQ(wv::SCREEN_VIEW.slot(), outer) << fail;
            EXPECT_EQ(ui::sharp::RASTER.slot(), 0.75f) << fail;
            EXPECT_FALSE(ui::render_cache::filling_target()) << fail;
            EXPECT_EQ(wv::NEAR_LIMIT.slot(), std::numeric_limits<float>::infinity()) << fail;
            EXPECT_FALSE(wv::HERO_ON_WINDOW.slot()) << fail;
            EXPECT_TRUE(wv::WORLD_ITEMS.slot().borrow()->empty()) << fail;
            // Runs after a thrown frame as well as a finished one, so each round starts from the
            // 2D state.
            ui::render_cache::back_to_2d();
        }
    }
}

// A bent frame runs its pass twice, so a tick placed inside the pass would count two there. Art is
// needed, since the frames drawn without it log no "depth_tick".
TEST_F(Scene, TheDepthTickRunsOnceAFrame) {
    testing_support::TempDir tmp;
    ka::install::KaInstall install;
    install.root = tmp.path();
    // The install points at an empty temporary directory and the textures are merely recorded, so
    // the art loads without any game files.
    ui::ka_art::Ports ports;
    ports.textures = std::make_shared<gfx::RecordingTextures>();
    ports.building_cards = [] { return false; };
    const ui::ka_art::KaArt art = ui::ka_art::KaArt::load(install, ports);
    for (const bool bend : {false, true}) {
        wv::STEP_LOG.slot().steps.clear();
        draw(bend ? tilted(true) : flat(W, H), false, &art);
        EXPECT_EQ(count(steps(), "depth_tick"), 1);
    }
    EXPECT_NE(art.serial(), 0u);
}

TEST_F(Scene, TheGroundRuleFollowsPassInTheTiltedViewOnly) {
    const wv::Camera cam = tilted();
    const wv::Camera plain = flat(W, H);
    const gfx::Mat4 ground = wv::ground_matrix(cam.tile_px, cam.scroll);
    struct Case {
        const wv::Camera* camera;
        std::uint8_t pass;
        bool runs;
        gfx::Mat4 model;
    };
    // In the tilted view pass 0 draws under the ground matrix, pass 1 under the identity and pass
    // 2 not at all. The flat view runs the callback under the identity whatever PASS says.
    for (const Case& c : {Case{&cam, 0, true, ground}, Case{&cam, 1, true, gfx::IDENTITY},
                          Case{&cam, 2, false, gfx::IDENTITY}, Case{&plain, 2, true, gfx::IDENTITY},
                          Case{&plain, 0, true, gfx::IDENTITY}}) {
        wv::PASS.slot() = c.pass;
        // The EXPECT on the model sits inside the callback and would silently vanish if ground()
        // never called it; the flag catches that, and also a call in pass 2.
        bool ran = false;
        wv::ground(*c.camera, [&] {
            ran = true;
            EXPECT_EQ(gfx::batcher().model(), c.model) << int(c.pass);
        });
        EXPECT_EQ(ran, c.runs) << int(c.pass);
        // The ground matrix must be gone after the call, or whatever is drawn next would be laid
        // onto the ground too.
        EXPECT_EQ(gfx::batcher().model(), gfx::IDENTITY);
    }
    wv::PASS.slot() = 0;
}

TEST_F(Scene, FigureShadowTargetsFollowTheActiveCasts) {
    testing_support::TempDir tmp;
    ka::install::KaInstall install;
    install.root = tmp.path();
    ui::ka_art::Ports ports;
    ports.textures = std::make_shared<gfx::RecordingTextures>();
    ports.building_cards = [] { return false; };
    const ui::ka_art::KaArt art = ui::ka_art::KaArt::load(install, ports);
    // A reference that hides the fixture's member of the same name: the member is the saved copy,
    // this is the live setting.
    auto& switches = ui::display::map_switches();
    const auto saved = switches.shadows;
    switches.shadows = ui::daylight::ShadowMode::Sun;
    ui::daylight::LAST_HOUR.slot() = 5.8f;  // the moon still up, the sun rising
    draw(flat(W, H), false, &art);
    ASSERT_TRUE(wv::FIGURE_MAP.slot());
    // A copy of the list, not a reference, so the later frames' targets can be compared with those
    // of the first one. At hour 5.8 two casts are active, hence two targets.
    const auto targets = wv::FIGURE_MAP.slot()->targets;
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].texture().size(), targets[1].texture().size());
    draw(flat(W, H), false, &art);
    EXPECT_EQ(wv::FIGURE_MAP.slot()->targets, targets);  // the same size: kept
    // One pixel more in width is enough to have both targets made anew, not just the first.
    draw(flat(W + 1, H), false, &art);
    ASSERT_EQ(wv::FIGURE_MAP.slot()->targets.size(), 2u);
    EXPECT_NE(wv::FIGURE_MAP.slot()->targets[0], targets[0]);
    EXPECT_NE(wv::FIGURE_MAP.slot()->targets[1], targets[1]);
    ui::daylight::LAST_HOUR.slot() = 12.0f;  // only the sun
    draw(flat(W, H), false, &art);
    EXPECT_EQ(wv::FIGURE_MAP.slot()->targets.size(), 1u);
    // The slot is then left without an hour, which matters because TearDown does not touch it.
    ui::daylight::LAST_HOUR.slot().reset();  // no light: none at all
    draw(flat(W, H), false, &art);
    EXPECT_FALSE(wv::FIGURE_MAP.slot());
    switches.shadows = saved;
}

TEST_F(Scene, WakesFollowShipsUnderWayOnLiveWater) {
    auto& switches = ui::display::map_switches();
    const bool saved = switches.live_water;
    switches.live_water = true;
    const auto& map = game.world.map;
    rules::world::Army ship;
    ship.ship = 2;
    ship.pos = map.center(5, 5);
    ship.path = {{6, 5}};
    // Both armies are copies of one ship under way; clearing the second's path makes that the sole
    // difference between them.
    game.world.armies = {ship, ship};
    game.world.armies[1].path.clear();  // at anchor: no wake
    auto& wakes = wv::WAKES.slot();
    wakes.trails.clear();
    // Key 99 matches no army and its point is five seconds old, so the frame has to drop it. Only
    // then does the size of one below mean the moving ship's trail, kept under its army's index 0.
    wakes.trails[99].push_back({1, 1, ui::clock::now() - 5.0});  // a trail long gone
    draw(flat(W, H), true);
    EXPECT_EQ(count(steps(), "18 wakes"), 1);
    EXPECT_EQ(count(steps(), "gpu_water"), 1);
    ASSERT_EQ(wakes.trails.size(), 1u);
    EXPECT_EQ(wakes.trails.begin()->first, 0u);
    // In the sheet pass of a bent view the wakes are left to the picture.
    wakes.trails.clear();
    wv::STEP_LOG.slot().steps.clear();
    // This frame is not live, and the wakes are still drawn: they depend on the switch, while the
    // "gpu_water" stage above belongs to a live frame.
    draw(tilted(true));
    EXPECT_EQ(count(passes(steps()).first, "18 wakes"), 1);
    EXPECT_EQ(count(passes(steps()).second, "18 wakes"), 0);
    switches.live_water = saved;
    // TearDown leaves WAKES alone, so the trails are removed here.
    wakes.trails.clear();
}

TEST_F(Scene, BentTargetsAreRoundedUpAndKeptFourSizes) {
    // 100 goes up to 128 and 60 to 64. With a factor of 0.01 the plain sizes would be 1 and 0.6,
    // and both sides stop at the least size, 64. In the third case the width stops at 4096.
    EXPECT_EQ(wv::bent_target::size_for({100, 60}, 1.0f, 1.0f), (wv::bent_target::Size{128, 64}));
    EXPECT_EQ(wv::bent_target::size_for({100, 60}, 0.01f, 1.0f), (wv::bent_target::Size{64, 64}));
    EXPECT_EQ(wv::bent_target::size_for({20000, 100}, 9.0f, 0.5f),
              (wv::bent_target::Size{4096, 64}));
    const gfx::RenderTarget first = wv::bent_target::take(64, 64);
    EXPECT_EQ(wv::bent_target::take(64, 64), first);
    // With the first take this asks for five widths: 64, 128, 192, 256 and 320. The list holds
    // four, so the oldest, 64, goes, 128 moves to the front, and asking for 64 again gives another
    // target.
    for (std::uint32_t i = 2; i <= 5; ++i) wv::bent_target::take(64 * i, 64);
    const auto& list = wv::bent_target::TARGETS.slot();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.front().width, 128u);
    EXPECT_NE(wv::bent_target::take(64, 64), first);
}

TEST_F(Scene, TheStaticPassRecordsEveryMapObjectByItsIndex) {
    // Thirty objects far off the view, then three in it: their indices lie
    // past the sorted list's length.
    std::vector<rules::map::MapObject> objects(30, object(36, 1, 11));
    // These get the indices 30, 31 and 32, while a list of what is in view has just three places.
    // A record kept by place in that list would fill spans 0 to 2 instead.
    for (std::int32_t x : {3, 5, 7}) objects.push_back(object(x, 3, 11));
    game = game_of(40, 40, objects);
    // game_of leaves the fog unexplored, so a replaced game has to be explored again before its
    // objects can be expected in the frame.
    explore_all(game);
    const lab::Flags saved = lab::current();
    lab::Flags on = saved;
    on.static_draw = true;
    lab::set(on);
    ui::static_draw::STORE.slot() = ui::static_draw::Store{};
    wv::STEP_LOG.slot().on = false;
    for (int frame = 0; frame < 2; ++frame) draw(flat(W, H));  // settle, record
    const auto& record = ui::static_draw::STORE.slot().record;
    ASSERT_TRUE(record);
    // One span for each object of the map, 33 here, including the thirty off the view. The loop
    // indexes up to 32, so a shorter record must end the test first.
    ASSERT_EQ(record->spans.size(), objects.size());
    for (std::size_t i = 30; i < objects.size(); ++i) {
        EXPECT_TRUE(std::holds_alternative<ui::static_draw::span::Piece>(record->spans[i]))
            << i << " " << record->spans[i].index();
    }
    lab::set(saved);
    // The store is per thread and holds a record of this map, so it is emptied again once the
    // flags are back.
    ui::static_draw::STORE.slot() = ui::static_draw::Store{};
}

TEST_F(Scene, TheFlatViewDrawsItsHillsAtOnceUnderTheListedItems) {
    // Hills of the three classes, one two cells a side, drawn without art as
    // their shapes around their cells; a tree stands on the first.
    const std::vector<rules::map::MapObject> hills = {object(2, 3, 1, 10), object(5, 3, 2, 20),
                                                      object(8, 4, 3, 10)};
    const rules::map::MapObject tree = object(2, 3, 9);
    // Replaces the fixture's game and leaves it in place, so the last call decides which map a
    // following draw shows.
    const auto shot_of = [&](std::vector<rules::map::MapObject> objects) {
        game = game_of(40, 40, std::move(objects));
        explore_all(game);
        gfx::clear_background(gfx::BLACK);
        wv::STEP_LOG.slot().steps.clear();
        draw(flat(W, H));
        return gfx::read_screen();
    };
    const gfx::Image bare = shot_of({});
    std::vector<rules::map::MapObject> with_tree = hills;
    with_tree.push_back(tree);
    const gfx::Image shot = shot_of(with_tree);
    // Every hill changes the ground around its cell, and nothing else does.
    const wv::Camera cam = flat(W, H);
    // Counts by hill the pixels that differ from the bare map. The boxes reach 64 pixels to each
    // side and the hills stand three cells, 96 pixels, apart, so a pixel where two boxes overlap
    // counts for both.
    std::vector<int> changed(hills.size(), 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (pixel(shot, x, y) == pixel(bare, x, y)) continue;
            bool near_one = false;
            for (std::size_t i = 0; i < hills.size(); ++i) {
                const gfx::Vec2 p = wv::cell_point(cam, hills[i].x, hills[i].y);
                if (std::abs(x - p.x) < 64 && std::abs(y - p.y) < 64) {
                    ++changed[i];
                    near_one = true;
                }
            }
            // A changed pixel in no hill's box means something was drawn astray. The tree needs no
            // box of its own, as it shares the first hill's cell.
            EXPECT_TRUE(near_one) << x << ", " << y;
        }
    }
    for (std::size_t i = 0; i < hills.size(); ++i) EXPECT_GT(changed[i], 200) << i;
    // The tree over the first hill's middle covers it: the hill went first.
    const gfx::Vec2 p = wv::cell_point(cam, 2, 3);
    const int mx = static_cast<int>(p.x);
    // Half a row down from the cell's point and 9.6 pixels up again, a spot where both the tree
    // and the hill have colour.
    const int my = static_cast<int>(p.y + 0.5f * wv::row_step(cam) * 32.0f - 9.6f);
    const gfx::Image tree_only = shot_of({tree});
    // Must stay the last shot: the repeated frame below draws the game this call leaves behind and
    // is compared with this image.
    const gfx::Image hills_only = shot_of(hills);
    EXPECT_EQ(pixel(shot, mx, my), pixel(tree_only, mx, my));
    // Without this the check above would prove nothing, since hill and tree might have the same
    // colour at that point.
    EXPECT_NE(pixel(hills_only, mx, my), pixel(tree_only, mx, my));
    // A frame that repeats takes its objects from the memo and still draws
    // the hills.
    gfx::clear_background(gfx::BLACK);
    wv::STEP_LOG.slot().steps.clear();
    draw(flat(W, H));
    // No query in the log shows that the memo was used. The hills are drawn at once and not
    // listed, so a memo that kept the items alone would lose them, and the bytes would differ.
    EXPECT_EQ(count(steps(), "items.object_query"), 0);
    EXPECT_TRUE(gfx::read_screen().bytes == hills_only.bytes);
}

TEST_F(Scene, StandingFiguresAndPlacesRecordWhatThePointerPicks) {
    // Around the view's centre (20, 14): a town with an army inside it, an
    // army in the open, a bridge and the hero.
    const auto& map = game.world.map;
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.anchor = {20, 14};
    rules::world::Location bridge = town;
    bridge.kind = rules::world::LocationKind::StoneBridge;
    bridge.anchor = {18, 13};
    game.world.locations = {town, bridge};
    // Called after the locations are set, so that the map knows the town's cells when the army at
    // its anchor is tested for being hidden.
    game.world.place_buildings();
    rules::world::Army inside;
    inside.figure = 6;
    const auto [tx, ty] = map.center(20, 14);
    inside.pos = {tx, ty};
    rules::world::Army open = inside;
    const auto [ox, oy] = map.center(22, 15);
    open.pos = {ox, oy};
    game.world.armies = {inside, open};
    const auto [hx, hy] = map.center(19, 15);
    game.pos = {hx, hy};
    // If army 0 counted as visible it would be picked as well, and the expected list would be
    // wrong for a reason that has nothing to do with the picks.
    ASSERT_TRUE(rules::game::army_hidden(game, game.world.armies[0]));
    for (const bool bend : {false, true}) {
        draw(tilted(bend));
        std::vector<wv::PickTarget> targets;
        for (const wv::PickQuad& q : *wv::PICKS.slot().borrow()) targets.push_back(q.target);
        // The quads come in drawing order, which this test does not fix; sorting by kind and id
        // makes the lists comparable. {1, 1} is the open army by its index, and the hidden army
        // would have been {1, 0}.
        std::sort(targets.begin(), targets.end(),
                  [](auto a, auto b) { return std::tie(a.kind, a.id) < std::tie(b.kind, b.id); });
        // The hidden army is drawn but not picked; the bridge lies flat.
        EXPECT_EQ(targets, (std::vector<wv::PickTarget>{{0, 0}, {1, 1}, {2, 0}})) << bend;
        EXPECT_FALSE(wv::PICK_NEXT.slot()) << bend;
    }
    // The flat view picks by cells: no quads.
    draw(flat(W, H));
    // The bent frame just before filled the list, so this also shows that a flat frame clears old
    // quads instead of leaving them to be picked.
    EXPECT_TRUE(wv::PICKS.slot().borrow()->empty());
}

// A map of one cell at the origin, off the cameras' views: the ground
// leaves the backdrop to be seen. Without a fog, the mist draws nothing
// (the plain fog would lay its black margins over the backdrop).
void shrink_map(rules::game::Game& game) {
    game.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, 1, 1, {5}, {});
    game.fog = rules::fog::Fog{};
    game.fog.width = 0;
    game.fog.height = 0;
    ui::display::map_switches().mist = ui::mist::MistMode::Flat;
}

TEST_F(Scene, TheBackdropFillsTheWholeTargetOrItsRectangle) {
    // Both cameras are made before the map shrinks, so they look at (20, 14), far from the one
    // cell that remains.
    const wv::Camera cam = tilted();
    wv::Camera small = tilted();
    shrink_map(game);
    draw(cam);
    gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(pixel(shot, 0, 0), FILL);
    EXPECT_EQ(pixel(shot, W - 1, H - 1), FILL);

    gfx::clear_background(gfx::BLACK);
    // Covers x from 40 to 139 and y from 30 to 109. The probes at (41, 31) and (138, 108) lie one
    // pixel inside opposite corners; (20, 20) and (200, 150) lie outside and must keep the black
    // of the clear.
    small.area = {40, 30, 100, 80};
    draw(small);
    // The backdrop's rectangle first in the batch before the flush (the
    // map's edge frame and the hero's ring follow).
    ASSERT_GE(gfx::batcher().vertices().size(), 4u);
    // Read before read_screen, while the batch still holds the rectangle's four corners.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(gfx::batcher().vertices()[i].color,
                  (std::array<std::uint8_t, 4>{15, 20, 28, 255}));
    shot = gfx::read_screen();
    EXPECT_EQ(pixel(shot, 41, 31), FILL);
    EXPECT_EQ(pixel(shot, 138, 108), FILL);
    EXPECT_EQ(pixel(shot, 20, 20), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(shot, 200, 150), (std::array<std::uint8_t, 3>{0, 0, 0}));
    // The flat view draws no backdrop.
    gfx::clear_background(gfx::BLACK);
    draw(flat(W, H));
    EXPECT_EQ(pixel(gfx::read_screen(), 200, 150), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(Scene, TheSkyStandsAboveAFiniteHorizon) {
    // The free camera looks down steeply: a horizon far ahead lies above the
    // view's top, and the band's colour fills the whole area.
    wv::Camera cam = tilted();
    ui::view25::Bend bend;
    bend.center = cam.tilt->target;
    bend.yaw = cam.tilt->yaw;
    bend.flat = 1000.0f;
    bend.horizon = 10000.0f;
    cam.tilt->bend = bend;
    shrink_map(game);
    draw(cam);
    // A bend with a finite horizon logs "sky" where the plain backdrop logs "fill"; the end of
    // this test gets "fill" back from the same camera.
    EXPECT_EQ(count(steps(), "sky"), 1);
    const gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(pixel(shot, 3, 1), HORIZON);
    EXPECT_EQ(pixel(shot, W - 2, H / 2), HORIZON);
    // A nearer horizon shows the sky's top colour above it.
    cam.tilt->bend->horizon = 30.0f;
    // The flatter pitch and the horizon at 30 work together to bring the horizon down into the
    // view, leaving sky above it at the probed pixel.
    cam.tilt->pitch = 20.0f;
    draw(cam);
    EXPECT_NE(pixel(gfx::read_screen(), 3, 1), HORIZON);
    // Without a horizon the plain fill.
    cam.tilt->bend->horizon = std::numeric_limits<float>::infinity();
    gfx::clear_background(gfx::BLACK);
    // Two sky frames are already in the log, so it is cleared to count this frame's steps alone.
    wv::STEP_LOG.slot().steps.clear();
    draw(cam);
    EXPECT_EQ(count(steps(), "fill"), 1);
    EXPECT_EQ(pixel(gfx::read_screen(), 3, 1), FILL);
}

TEST_F(Scene, ReviewedPictureOfTheDemoScene) {
    game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    wv::STEP_LOG.slot().on = false;
    const auto [x, y] = rules::game::hero_shown_point(game);
    // The same inputs as tilted(true), but looking at the point where the hero is shown instead of
    // (20, 14), which belongs to the fixture's own map.
    wv::Camera::Inputs in;
    in.tilt = true;
    in.first = true;
    in.far = 1;
    const wv::Camera cam = wv::Camera::looking_in(in, game, 1.0f, {x, y}, SCREEN);
    draw(cam);
    // Compares the whole bent frame with a stored picture, so a wanted change to the scene's look
    // shows up here as well as an unwanted one.
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/demo_bent.png");
}

}  // namespace scene_tests
}  // namespace
