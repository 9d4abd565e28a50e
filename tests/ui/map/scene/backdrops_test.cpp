// The map backdrops: what changes their keys, when the frozen copy and the
// battle's target are drawn again (live scene frames counted in the scene's
// step log), and the presses on a window's bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/world/army.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/draw/crt.h"
#include "ui/draw/map_freeze.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/backdrops.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/view/backdrop_bar.h"

namespace {

namespace wv = ui::world_view;
namespace mf = ui::map_freeze;
using B = ui::game_bar::BarButton;

// A fully explored map of 40 by 30 with a single army at (30, 25). Tests change copies of this
// game one field at a time, so a changed key or a redraw has one possible cause.
rules::game::Game with_army() {
    rules::game::Game g = scene_test::game_of(40, 30);
    scene_test::explore_all(g);
    rules::world::Army a;
    a.uid = 7;
    a.pos = {30.0f, 25.0f};
    g.world.armies.push_back(a);
    return g;
}

// Each case pairs the button pressed with the button of the window that is open. Pressing the open
// window's own button goes back to the map, and pressing nothing leads nowhere.
TEST(WindowBackdrop, ThePresses) {
    struct Case {
        B pressed;
        B own;
        std::optional<ui::ScreenId> want;
    };
    using ui::ScreenId;
    for (const Case& c :
         {Case{B::None, B::Hero, std::nullopt}, Case{B::Hero, B::Hero, ScreenId::WorldMap},
          Case{B::Hero, B::Army, ScreenId::Hero}, Case{B::Army, B::Hero, ScreenId::Army},
          Case{B::Exit, B::Hero, ScreenId::MainMenu}, Case{B::Options, B::Hero, ScreenId::Settings},
          Case{B::Save, B::Hero, ScreenId::Save}, Case{B::Load, B::Hero, ScreenId::Load},
          Case{B::Magic, B::Hero, ScreenId::SpellBook},
          Case{B::Magic, B::Magic, ScreenId::WorldMap},
          Case{B::Map, B::Hero, ScreenId::WorldMap}}) {
        const std::optional<ui::Screen> got = wv::window_press(c.pressed, c.own);
        // Has to stop the test on a mismatch: the lines below read both optionals once `got` holds
        // a value.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << static_cast<int>(c.pressed);
        if (got) {
            EXPECT_EQ(got->id(), *c.want) << static_cast<int>(c.pressed);
        }
    }
    // The table compares screen ids alone; this checks the state inside, that a load screen
    // reached from the bar knows it came from a game.
    const auto load = wv::window_press(B::Load, B::Hero);
    EXPECT_TRUE(std::get<ui::screens::Load>(load->state).from_game);
}

// The freeze lease, its gate, the copy function and the step log are shared slots that outlive a
// test, so they are reset on both sides of each one. The two helpers draw one frame and return how
// many times the scene was drawn live: 1 for a redraw, 0 for a kept picture.
class Backdrops : public chrome_test::WindowSuite<320, 200> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        mf::LEASE.slot() = {};
        mf::GATE.slot() = {};
        wv::STEP_LOG.slot() = {};
    }
    void TearDown() override {
        // Pending draws go out first, while the copy they may refer to still exists.
        gfx::flush();
        mf::release();
        mf::GATE.slot() = {};
        // Puts the real copy function back even when a test that replaced it stopped early.
        mf::detail::COPY.slot() = mf::detail::copy_frame;
        ui::crt::ACTIVE.slot() = false;
        wv::STEP_LOG.slot() = {};
    }
    // One app frame of the backdrop: the live scene frames drawn.
    static int frame(const rules::game::Game& g) {
        gfx::next_frame();
        gfx::set_default_camera();
        // Tells the freeze that a frame begins. It notices a frame without the backdrop by these
        // calls, so leaving one out would change when the copy is dropped.
        mf::begin_frame();
        // Emptied before it is switched on, so the count covers this frame alone.
        wv::STEP_LOG.slot() = {};
        wv::STEP_LOG.slot().on = true;
        wv::draw_map_backdrop(g, nullptr);
        gfx::flush();
        const auto& steps = wv::STEP_LOG.slot().steps;
        // A live scene frame logs the step "idle" once, and showing a kept picture logs none, so
        // counting that step counts live frames.
        const int live = static_cast<int>(std::count(steps.begin(), steps.end(), "idle"));
        wv::STEP_LOG.slot() = {};
        return live;
    }
    // One frame of the battle's map: the live scene frames drawn.
    static int battle(const rules::game::Game& g, wv::BackdropCache& cache) {
        // No begin_frame of the freeze here: the battle's picture lives in the cache the caller
        // passes in, not in the shared copy.
        gfx::next_frame();
        gfx::set_default_camera();
        wv::STEP_LOG.slot() = {};
        wv::STEP_LOG.slot().on = true;
        wv::battle_backdrop_map(g, nullptr, cache);
        gfx::flush();
        const auto& steps = wv::STEP_LOG.slot().steps;
        const int live = static_cast<int>(std::count(steps.begin(), steps.end(), "idle"));
        wv::STEP_LOG.slot() = {};
        return live;
    }
};

// Draws, repeats, then changes one input at a time. The 0 after a change matters as much as the 1,
// since it shows that the new picture was kept too.
TEST_F(Backdrops, TheFrozenCopyIsDrawnOnce) {
    rules::game::Game g = with_army();
    EXPECT_EQ(frame(g), 1) << "the first frame draws live";
    EXPECT_EQ(frame(g), 0);
    EXPECT_EQ(frame(g), 0) << "pointer and frames alone change nothing";
    g.clock.minutes += 10.0;
    EXPECT_EQ(frame(g), 1) << "the clock moved";
    EXPECT_EQ(frame(g), 0);
    mf::LOOK.slot() += 1;
    EXPECT_EQ(frame(g), 1) << "a setting changed";
    // Not shown for a frame: the copy is dropped and drawn anew.
    gfx::next_frame();
    // The first call follows a frame that showed the backdrop, the second one that did not, and
    // the copy is dropped there. The game and the look are unchanged, so the live frame below can
    // come from nothing else.
    mf::begin_frame();
    gfx::flush();
    mf::begin_frame();
    EXPECT_EQ(frame(g), 1);
}

// The copy replaces the whole screen: drawn over anything, it shows the
// live picture it was taken from, from the top-row-first copy or not, as
// does the battle's kept picture.
TEST_F(Backdrops, TheFrozenCopyShowsTheLivePicture) {
    const rules::game::Game g = with_army();
    // Clears to magenta before drawing, so a pixel the copy misses or merely blends over shows up
    // as a difference from the live picture.
    const auto over_magenta = [](const auto& draw) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        draw();
        gfx::flush();
        return gfx::read_screen();
    };
    // Counts the bytes that differ. The loop stops at the shorter image, so a size mismatch fails
    // the expectation without reading past the end.
    const auto differ = [](const gfx::Image& a, const gfx::Image& b) {
        EXPECT_EQ(a.bytes.size(), b.bytes.size());
        std::size_t off = 0;
        for (std::size_t i = 0; i < std::min(a.bytes.size(), b.bytes.size()); ++i)
            off += a.bytes[i] != b.bytes[i];
        return off;
    };
    std::optional<gfx::Image> plain;  // the battle's picture by the plain copy
    for (const bool rows_down : {false, true}) {
        ui::render_cache::ROWS_DOWN_COPIES.slot() = rows_down;
        // A copy made the other way would still match the key and be shown again; releasing it
        // forces one made with the setting under test.
        mf::release();
        ASSERT_EQ(frame(g), 1);
        const gfx::Image live = gfx::read_screen();
        // Shown twice, because showing the copy must not alter it.
        for (int shown = 0; shown < 2; ++shown) {
            const gfx::Image frozen = over_magenta([&] {
                mf::begin_frame();
                wv::draw_map_backdrop(g, nullptr);
            });
            EXPECT_EQ(differ(frozen, live), 0u) << rows_down << " " << shown;
        }
        // A new cache per setting, so the battle's picture is drawn and kept again instead of
        // carried over from the first pass.
        wv::BackdropCache cache;
        ASSERT_EQ(battle(g, cache), 1);
        // Taken in the first pass, where rows_down is false. The comparison below therefore gains
        // its meaning in the second pass, which is held against the first one's picture.
        if (!plain) plain = gfx::read_screen();
        EXPECT_EQ(differ(gfx::read_screen(), *plain), 0u) << rows_down;
        for (int shown = 0; shown < 2; ++shown) {
            const gfx::Image kept =
                over_magenta([&] { wv::battle_backdrop_map(g, nullptr, cache); });
            EXPECT_EQ(differ(kept, *plain), 0u) << rows_down << " " << shown;
        }
    }
    // The slot is shared with later tests, and the fixture's TearDown does not reset it.
    ui::render_cache::ROWS_DOWN_COPIES.slot() = true;
}

TEST_F(Backdrops, LiveEveryFrameUnderTheOldMonitorOrAFailedCopy) {
    const rules::game::Game g = with_army();
    // While this is on, two frames with the same key both draw live: no frozen copy is shown.
    ui::crt::ACTIVE.slot() = true;
    EXPECT_EQ(frame(g), 1);
    EXPECT_EQ(frame(g), 1);
    ui::crt::ACTIVE.slot() = false;
    // A copy function that returns a value reports an error. The frame itself is still drawn live,
    // so the player sees the map either way.
    mf::detail::COPY.slot() = [](gfx::Texture&) -> std::optional<std::uint32_t> { return 0x0502; };
    EXPECT_EQ(frame(g), 1);
    EXPECT_TRUE(mf::GATE.slot().failed) << "the gate closes";
    // The copy would work again from here, yet both frames stay live: once closed, the gate does
    // not retry by itself.
    mf::detail::COPY.slot() = mf::detail::copy_frame;
    EXPECT_EQ(frame(g), 1);
    EXPECT_EQ(frame(g), 1);
}

TEST_F(Backdrops, TheBattleTargetRedrawsOnAKeyChange) {
    rules::game::Game g = with_army();
    wv::BackdropCache cache;
    const auto battle = [&] { return Backdrops::battle(g, cache); };
    EXPECT_EQ(battle(), 1);
    ASSERT_TRUE(cache.target);
    const gfx::RenderTarget first = *cache.target;
    EXPECT_EQ(battle(), 0);
    g.world.armies[0].pos = {2.0f, 2.0f};
    EXPECT_EQ(battle(), 1) << "the army moved";
    // A redraw goes into the existing target. A new one per key change would show up here as a new
    // texture id.
    EXPECT_EQ(cache.target->texture().id(), first.texture().id()) << "the same target";
}

TEST_F(Backdrops, AResizeMakesOneNewTarget) {
    const rules::game::Game g = with_army();
    wv::BackdropCache cache;
    // A destructor, so the suite's 320 by 200 window comes back even when an ASSERT leaves the
    // test early. The next_frame lets the new size take effect, as in `sized` below.
    struct Restore {
        ~Restore() {
            gfx::set_window_size(320, 200);
            gfx::next_frame();
        }
    } restore;
    // Returns whether the drawable really took the size asked for. Without that check a window
    // that refused to grow would make the target tests fail for the wrong reason.
    const auto sized = [](std::int32_t w, std::int32_t h) {
        gfx::set_window_size(w, h);
        gfx::next_frame();
        return gfx::drawable_width() == w && gfx::drawable_height() == h;
    };
    ASSERT_TRUE(sized(1280, 800));
    EXPECT_EQ(battle(g, cache), 1);
    ASSERT_TRUE(cache.target);
    // The id is kept by value, since the target it came from is replaced after the resize.
    const gfx::TextureId first = cache.target->texture().id();
    EXPECT_EQ(battle(g, cache), 0);
    ASSERT_TRUE(sized(1920, 1080));
    EXPECT_EQ(battle(g, cache), 1) << "drawn once at the new size";
    ASSERT_TRUE(cache.target);
    EXPECT_NE(cache.target->texture().id(), first) << "a new target";
    EXPECT_EQ(cache.target->texture().width(), 1920u);
    EXPECT_EQ(cache.target->texture().height(), 1080u);
    const gfx::TextureId second = cache.target->texture().id();
    EXPECT_EQ(battle(g, cache), 0);
    EXPECT_EQ(cache.target->texture().id(), second) << "only one";
}

// The scales in force while a bar draws over the map, by display and rule,
// and panning and the scales put back after a draw that throws.
TEST_F(Backdrops, TheBarsScalesAndTheirRestoring) {
    namespace d = ui::display;
    using wv::BarScale;
    // Starts with values that no case expects, so a bar callback that is never called fails the
    // checks instead of passing them.
    struct Seen {
        float window_k = -1.0f;
        float scale = -1.0f;
        bool pan_on = true;
    };
    // Reads the shared scales from inside the callback, the one moment when the rule is in force;
    // before and after it they hold the outer values.
    const auto during = [](BarScale rule) {
        Seen seen;
        (void)wv::draw_bar_over(rule, [&] {
            seen = {d::WINDOW_K.load(), d::SCALE.load(), ui::pan::ON.slot()};
            return B::None;
        });
        return seen;
    };
    struct Case {
        const char* what;
        float dp;
        bool portrait;
        BarScale rule;
        bool bar_k;  // the bar's own scale, else the fit scale
    };
    d::SCALE.store(4.0f);  // a large scale, above the fit scale
    // The bar's own scale applies to backdrops unless the screen is a small portrait one, and to
    // windows just on a small landscape screen. The other cases use the fit scale.
    for (const Case& c :
         {Case{"desktop, windows", 0.0f, false, BarScale::Window, false},
          Case{"desktop, backdrops", 0.0f, false, BarScale::Backdrop, true},
          Case{"small landscape, windows", 2.75f, false, BarScale::Window, true},
          Case{"small landscape, backdrops", 2.75f, false, BarScale::Backdrop, true},
          Case{"small portrait, windows", 2.75f, true, BarScale::Window, false},
          Case{"small portrait, backdrops", 2.75f, true, BarScale::Backdrop, false}}) {
        SCOPED_TRACE(c.what);
        d::DP.store(c.dp);
        ui::frame_state::SCREEN.slot() =
            c.portrait ? ui::frame_state::Screen{200, 320, 1} : ui::frame_state::Screen{};
        // Zeroed before bar_k and fit_k are read, so the expected scales are taken under the same
        // conditions as the draw.
        d::WINDOW_K.store(0.0f);
        const float bar = ui::chrome::bar_k();
        const float fit = ui::chrome::fit_k();
        // If the fit scale reached 4, an unchanged SCALE could not be told from one lowered to
        // fit.
        ASSERT_LT(fit, 4.0f);
        const Seen seen = during(c.rule);
        EXPECT_FALSE(seen.pan_on);
        // Two ways to size the bar: either WINDOW_K carries the bar's scale and SCALE stays at 4,
        // or WINDOW_K stays 0 and SCALE itself drops to the fit scale.
        EXPECT_FLOAT_EQ(seen.window_k, c.bar_k ? bar : 0.0f);
        EXPECT_FLOAT_EQ(seen.scale, c.bar_k ? 4.0f : fit);
        EXPECT_FLOAT_EQ(d::WINDOW_K.load(), 0.0f) << "put back";
        EXPECT_FLOAT_EQ(d::SCALE.load(), 4.0f) << "put back";
    }
    ui::frame_state::SCREEN.slot() = {};
    d::DP.store(2.75f);
    {
        // The inner block ends the borrow before sync runs on the same pan state.
        auto pan = ui::pan::PAN.slot().borrow();
        pan->set = true;
        pan->offset = {10.0f, 0.0f};
    }
    ui::pan::ON.slot() = true;
    ui::pan::sync();
    // Panning must really have a camera here, or finding one after the throw would prove nothing.
    ASSERT_TRUE(ui::pan::CAMERA.slot());
    for (const BarScale rule : {BarScale::Backdrop, BarScale::Window}) {
        // The return type is spelled out because a lambda that just throws would be deduced as
        // returning void, not a button.
        EXPECT_THROW((void)wv::draw_bar_over(rule, []() -> B { throw std::runtime_error("bar"); }),
                     std::runtime_error);
        EXPECT_TRUE(ui::pan::ON.slot()) << "panning back on";
        EXPECT_TRUE(ui::pan::CAMERA.slot()) << "with its camera";
        EXPECT_FLOAT_EQ(d::WINDOW_K.load(), 0.0f);
        EXPECT_FLOAT_EQ(d::SCALE.load(), 4.0f);
    }
    // Panning and both scales are shared and not reset by the fixture, so they are cleared by hand
    // for the next test.
    ui::pan::end_frame();
    ui::pan::PAN.slot().borrow()->set = false;
    d::DP.store(0.0f);
    d::SCALE.store(0.0f);
}

// Each check changes one field of a fresh copy and compares with the key of the untouched game. A
// change that left the key alone would leave the old picture behind the battle.
TEST_F(Backdrops, WhatTheBattleKeySees) {
    const rules::game::Game g = with_army();
    const std::uint64_t k = wv::battle_backdrop_key(g);
    EXPECT_EQ(wv::battle_backdrop_key(g), k) << "the same game, the same key";
    rules::game::Game moved = g;
    moved.world.armies[0].pos = {31.0f, 25.0f};
    EXPECT_NE(wv::battle_backdrop_key(moved), k) << "an army outside the view moved";
    rules::game::Game chasing = g;
    chasing.world.armies[0].chasing = true;
    EXPECT_NE(wv::battle_backdrop_key(chasing), k);
    rules::game::Game explored = g;
    // The fog's cells stay as they were; a new generation alone is enough to change the key.
    explored.fog.generation = rules::fog::FogGeneration::fresh();
    EXPECT_NE(wv::battle_backdrop_key(explored), k);
    // The zoom comes from the last camera, not from the game, so the same `g` gets a different
    // key. The slot is shared and is reset at the end.
    wv::LAST_CAM.slot() = wv::LastCam{1.5f, std::nullopt};
    EXPECT_NE(wv::battle_backdrop_key(g), k) << "the zoom";
    wv::LAST_CAM.slot().reset();
}

TEST_F(Backdrops, WhatTheFrozenCopySees) {
    const rules::game::Game g = with_army();
    const std::uint64_t k = wv::map_backdrop_key(g);
    rules::game::Game later = g;
    later.clock.minutes += 1.0;
    EXPECT_NE(wv::map_backdrop_key(later), k) << "the clock";
    const std::uint64_t look = mf::LOOK.slot();
    mf::LOOK.slot() = look + 1;
    EXPECT_NE(wv::map_backdrop_key(g), k) << "a settings change";
    // Back to the old value, or the archetype checks below would differ from k because of the
    // look.
    mf::LOOK.slot() = look;
    rules::game::Game figure = g;
    figure.archetype = 5;
    // Equality with k also shows that the untouched game draws as archetype 1.
    EXPECT_EQ(wv::map_backdrop_key(figure), k) << "an archetype past 3 draws as 1";
    figure.archetype = 2;
    EXPECT_NE(wv::map_backdrop_key(figure), k);
}

// The hour's light behind a window: by night the backdrop keeps the view's
// lights and darkens; by day its colour is as without a light.
TEST_F(Backdrops, TheNightDarkensTheLiveBackdrop) {
    namespace dl = ui::daylight;
    const rules::game::Game g = with_army();
    auto& prefs = ui::display::map_switches();
    const ui::display::MapSwitches kept = prefs;
    // The centre pixel's channels summed at a fixed hour (none: the light off).
    const auto seen = [&](std::optional<std::uint32_t> hour) {
        prefs.light_mode = hour ? dl::LightMode::Fixed : dl::LightMode::Off;
        prefs.light_hour = hour.value_or(0);
        prefs.steady = false;
        gfx::next_frame();
        gfx::set_default_camera();
        wv::backdrop_world(g, nullptr);
        const gfx::Image shot = gfx::read_screen();
        const std::uint32_t p = shot.pixel(shot.width / 2, shot.height / 3);
        // Adds the three highest bytes of the packed pixel and leaves out the lowest, so the
        // result lies between 0 and 765.
        return static_cast<int>((p >> 24) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff));
    };
    const int plain = seen(std::nullopt);
    EXPECT_FALSE(*ui::lights::FRAME.slot().borrow());
    // Noon may differ from the unlit picture by 3 out of 765, which leaves room for rounding in
    // the colour maths.
    EXPECT_NEAR(seen(12), plain, 3);
    const int night = seen(0);
    {
        // Borrowed in a block of its own, so the borrow is over before the slot is borrowed again
        // for the reset at the end.
        auto frame = ui::lights::FRAME.slot().borrow();
        ASSERT_TRUE(*frame);
        EXPECT_GT((*frame)->night, 0.9f);
        EXPECT_FALSE((*frame)->lights.empty()) << "the hero's torch";
    }
    // Night has to take more than a quarter of the brightness: an unlit sum of 400 needs a night
    // below 300.
    EXPECT_LT(night, plain * 3 / 4) << plain;
    prefs = kept;
    // The remembered hour and the frame's lights are shared slots; left filled, they would carry
    // this test's night into the next.
    dl::LAST_HOUR.slot().reset();
    ui::lights::FRAME.slot().borrow()->reset();
}

}  // namespace
