// The display follower's two paths: the settings and, in staged runs, the
// environment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/display/neighbours_fake.h"

namespace {

namespace d = ui::display;
using d::DisplayMode;

// Unset before and after each test, so neither the caller's environment nor an earlier test
// decides a result.
const char* const VARS[] = {
    "MORVEK_UI_SCALE",    "MORVEK_TEXT_SIZE",     "MORVEK_LARGE_WINDOWS", "MORVEK_BAR_SIZE",
    "MORVEK_DP",          "MORVEK_KEYBOARD",      "MORVEK_MAP_ZOOM",      "MORVEK_MAP_EDGE",
    "MORVEK_MENU_FRAME",  "MORVEK_GROUND_BLEND",  "MORVEK_WEATHER",       "MORVEK_CLOUD_SHADOWS",
    "MORVEK_DECOR",       "MORVEK_DECOR_DENSITY", "MORVEK_SNOWFALL",      "MORVEK_LIGHT_MODE",
    "MORVEK_LIGHT_CYCLE",
};

// Clears the variables and the display values; `near.is_staged` picks the
// path.
class Follow : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    // Static and callable in mid-test, as the table test needs a clean start for each row. The
    // scale, text size and bar size are not touched here; follow() writes them.
    static void reset() {
        for (const char* v : VARS) unsetenv(v);
        d::DP.store(0.0f);
        d::KEYBOARD.store(0.0f);
        d::map_switches() = d::MapSwitches{};
    }
    void TearDown() override {
        for (const char* v : VARS) unsetenv(v);
        d::DP.store(0.0f);
        d::KEYBOARD.store(0.0f);
        d::KEYBOARD_CLOSED.store(false);
        d::map_switches() = d::MapSwitches{};
    }
    // Runs one step of the follower. Tests call it again to see what a later step makes of changed
    // input.
    void follow() { d::follow_settings(settings, near); }

    display_test::FakeNeighbours near;
    ui::audio::Settings settings;
};

struct EnvRow {
    const char* var;
    const char* value;
    std::function<bool()> check;
    const char* what;
};

TEST_F(Follow, EnvironmentRows) {
    near.is_staged = true;
    // A reference to the live switches, so the checks in the table read the values as they are
    // after follow().
    const auto& m = d::map_switches();
    // Numbers are trimmed and may carry a plus sign. A text size must be very near a step, so 1.3
    // gives 1. Zoom is held within 0.4 to 2 and density within 0 to 3. An infinite zoom still
    // counts as given: it falls back to 1 but locks the zoom, while a word does not lock it. Bar
    // sizes are matched by case, so "Normal" falls back to large.
    const std::vector<EnvRow> rows = {
        {"MORVEK_TEXT_SIZE", "1.2501", [] { return d::TEXT_SIZE.load() == 1.25f; }, "1.2501"},
        {"MORVEK_TEXT_SIZE", "1.3", [] { return d::TEXT_SIZE.load() == 1.0f; }, "1.3"},
        {"MORVEK_TEXT_SIZE", "big", [] { return d::TEXT_SIZE.load() == 1.0f; }, "a word"},
        {"MORVEK_TEXT_SIZE", "+1.5", [] { return d::TEXT_SIZE.load() == 1.5f; }, "plus"},
        {"MORVEK_UI_SCALE", "-2", [] { return d::SCALE.load() == 0.0f; }, "negative scale"},
        {"MORVEK_UI_SCALE", "nan", [] { return d::SCALE.load() == 0.0f; }, "NaN scale"},
        {"MORVEK_UI_SCALE", " 1.5 ", [] { return d::SCALE.load() == 1.5f; }, "trimmed"},
        {"MORVEK_BAR_SIZE", "Normal", [] { return d::BAR_SIZE.load() == d::BarSize::Large; },
         "capital N"},
        {"MORVEK_BAR_SIZE", "normal ", [] { return d::BAR_SIZE.load() == d::BarSize::Normal; },
         "trailing blank"},
        {"MORVEK_MAP_ZOOM", "5.0", [&] { return m.home_zoom == 2.0f && m.zoom_locked; }, "5"},
        {"MORVEK_MAP_ZOOM", "0.1", [&] { return m.home_zoom == 0.4f && m.zoom_locked; }, "0.1"},
        {"MORVEK_MAP_ZOOM", "inf", [&] { return m.home_zoom == 1.0f && m.zoom_locked; }, "inf"},
        {"MORVEK_MAP_ZOOM", "1e999", [&] { return m.home_zoom == 1.0f && m.zoom_locked; },
         "overflow"},
        {"MORVEK_MAP_ZOOM", "x", [&] { return m.home_zoom == 1.0f && !m.zoom_locked; }, "word"},
        {"MORVEK_DECOR_DENSITY", "7", [&] { return m.decor_density == 3.0f; }, "density 7"},
        {"MORVEK_DECOR_DENSITY", "-1", [&] { return m.decor_density == 0.0f; }, "density -1"},
        {"MORVEK_GROUND_BLEND", "0", [&] { return !m.ground_blend; }, "blend 0"},
        {"MORVEK_MENU_FRAME", "cropped",
         [&] { return m.menu_frame == ui::main_menu::MenuFrame::Cropped; }, "cropped"},
        {"MORVEK_SNOWFALL", "0", [&] { return !m.snowfall; }, "snowfall off"},
        {"MORVEK_DP", "2.75", [] { return d::DP.load() == 2.75f; }, "DP"},
    };
    for (const EnvRow& row : rows) {
        // Needed before each row, as the variable set by the row before would still be read.
        reset();
        setenv(row.var, row.value, 1);
        follow();
        // The check runs only now, after the step, because the table was built before any variable
        // was set.
        EXPECT_TRUE(row.check()) << row.what;
    }
}

TEST_F(Follow, EnvironmentLightCycle) {
    near.is_staged = true;
    const auto& m = d::map_switches();
    // A negative, empty, fractional or too large number leaves the cycle at 24; 4294967296 is one
    // more than 32 bits can hold.
    for (const char* bad : {"-5", "", "4294967296", "1.5"}) {
        // The mode is trimmed and its case ignored, unlike the bar size above.
        setenv("MORVEK_LIGHT_MODE", " Cycle ", 1);
        setenv("MORVEK_LIGHT_CYCLE", bad, 1);
        follow();
        EXPECT_EQ(m.light_cycle, 24u) << '"' << bad << '"';
        EXPECT_EQ(m.light_mode, ui::daylight::LightMode::Cycle);
    }
    setenv("MORVEK_LIGHT_CYCLE", "+90", 1);
    setenv("MORVEK_LIGHT_MODE", "game", 1);
    follow();
    EXPECT_EQ(m.light_cycle, 90u);
    EXPECT_EQ(m.light_mode, ui::daylight::LightMode::GameClock);
    // Unset mode: the preferences stay as they are.
    unsetenv("MORVEK_LIGHT_MODE");
    // Without a mode the cycle is not read either, so 5 has no effect and the earlier 90 stays.
    setenv("MORVEK_LIGHT_CYCLE", "5", 1);
    follow();
    EXPECT_EQ(m.light_cycle, 90u);
}

TEST_F(Follow, EnvironmentKeyboardClosesForOneStep) {
    near.is_staged = true;
    setenv("MORVEK_KEYBOARD", "300", 1);
    follow();
    EXPECT_EQ(d::KEYBOARD.load(), 300.0f);
    EXPECT_FALSE(d::KEYBOARD_CLOSED.load());
    // Closing is seen as a change from one step to the next: the height was 300 and is now gone.
    // The flag lasts for that step, and the following one clears it.
    unsetenv("MORVEK_KEYBOARD");
    follow();
    EXPECT_TRUE(d::KEYBOARD_CLOSED.load());
    follow();
    EXPECT_FALSE(d::KEYBOARD_CLOSED.load());
}

TEST_F(Follow, StagedRunLeavesTheWindowAlone) {
    near.is_staged = true;
    settings.display = DisplayMode::Fullscreen;
    follow();
    // The full-screen setting is ignored, as a staged run asks for no window mode at all.
    EXPECT_FALSE(near.wanted);
}

TEST_F(Follow, SettingsPath) {
    const auto& m = d::map_switches();
    settings.ui_scale = 0.0f;
    settings.text_size = 1.5f;
    // The settings path holds the zoom to the same 0.4 to 2 range as the environment path, so 5
    // becomes 2.
    settings.map_zoom = 5.0f;
    settings.map_decor = ui::world_view::decor::DecorLevel::Few;
    settings.bottom_bar_size = d::BarSize::Medium;
    follow();
    EXPECT_EQ(d::SCALE.load(), 0.0f);
    EXPECT_EQ(d::TEXT_SIZE.load(), 1.5f);
    EXPECT_EQ(d::BAR_SIZE.load(), d::BarSize::Medium);
    EXPECT_EQ(m.home_zoom, 2.0f);
    EXPECT_TRUE(m.decor_on);
    EXPECT_FLOAT_EQ(m.decor_density, 0.6f);
    EXPECT_EQ(m.light_quality, ui::lights::Quality::High) << "automatic on a desktop";
    EXPECT_EQ(near.wanted, DisplayMode::Windowed);

    settings.map_zoom = 0.1f;
    // The density variable also counts outside staged runs: it overrides the 0.6 of the decor
    // setting and is still held to 3.
    setenv("MORVEK_DECOR_DENSITY", "7", 1);
    follow();
    EXPECT_EQ(m.home_zoom, 0.4f);
    EXPECT_EQ(m.decor_density, 3.0f);
    // An infinite zoom is not cut to the upper limit of 2 but replaced with 1.
    settings.map_zoom = std::numeric_limits<float>::infinity();
    follow();
    EXPECT_EQ(m.home_zoom, 1.0f);
}

TEST_F(Follow, BorderlessOnAHandheldAsksForFullscreen) {
    settings.display = DisplayMode::Borderless;
    follow();
    EXPECT_EQ(near.wanted, DisplayMode::Borderless);
    // A density above 0 marks a handheld. The same setting then asks for full screen, and the
    // automatic light quality drops from high to medium.
    d::DP.store(2.0f);
    follow();
    EXPECT_EQ(near.wanted, DisplayMode::Fullscreen);
    EXPECT_EQ(d::map_switches().light_quality, ui::lights::Quality::Medium);
}

TEST_F(Follow, PhoneTrailerSetsTheDensity) {
    // With a phone frame given, this one step sets a density of 3, raises the chosen text size
    // from 1 to 1.25 and turns on large windows.
    near.phone = d::FrameSize{1179, 2556};
    settings.text_size = 1.0f;
    follow();
    EXPECT_FLOAT_EQ(d::DP.load(), 3.0f);
    EXPECT_EQ(d::TEXT_SIZE.load(), 1.25f);
    EXPECT_TRUE(d::LARGE_WINDOWS.load());
}

TEST(DisplayParse, FloatsAndSwitches) {
    EXPECT_EQ(d::parse_float("+2"), 2.0f);
    EXPECT_EQ(d::parse_float(" 1e0 "), 1.0f);
    EXPECT_FALSE(d::parse_float(""));
    EXPECT_FALSE(d::parse_float("1.5x"));
    EXPECT_FALSE(d::parse_float("++1"));
    // Overflow gives infinity instead of a failed parse, which lets the zoom rows above treat
    // 1e999 like inf. NaN is parsed too, so callers have to deal with both.
    EXPECT_TRUE(std::isinf(*d::parse_float("1e999")));
    EXPECT_TRUE(std::isnan(*d::parse_float("nan")));
    // The largest 32-bit value is accepted; one more is refused and does not wrap to 0.
    EXPECT_EQ(d::parse_u32("4294967295"), 4294967295u);
    EXPECT_FALSE(d::parse_u32("4294967296"));
    EXPECT_FALSE(d::parse_u32("-1"));
    unsetenv("MORVEK_DECOR");
    // An unset switch gives no value, which differs from false: the caller can tell "not given"
    // from "off". A set one is trimmed, and a word such as "yes" means off.
    EXPECT_FALSE(d::env_switch("MORVEK_DECOR"));
    setenv("MORVEK_DECOR", " 1 ", 1);
    EXPECT_EQ(d::env_switch("MORVEK_DECOR"), true);
    setenv("MORVEK_DECOR", "yes", 1);
    EXPECT_EQ(d::env_switch("MORVEK_DECOR"), false);
    unsetenv("MORVEK_DECOR");
    setenv("MORVEK_DECOR_DENSITY", "inf", 1);
    // parse_float accepts inf, so the density has its own check for finite values.
    EXPECT_FALSE(d::env_density());
    unsetenv("MORVEK_DECOR_DENSITY");
}

}  // namespace
