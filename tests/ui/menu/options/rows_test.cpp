// The options rows apart from their drawing: names, tabs, what each row
// shows and where one click takes it, the tune sliders' mappings, when a row
// is shown and which help it has.
#include "ui/menu/options/options_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/map_scale.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/services_fake.h"

namespace {
namespace options_rows_tests {

namespace mm = ui::main_menu;
using mm::Group;
using mm::Row;
using ui::audio::Settings;

// The tests change what these services answer in mid-test, by writing to the fixture's `services`.
// `allowed` stands for the cloud being permitted, and `far`, which the far ground test sets, comes
// from the base.
struct CloudServices : options_test::QuietServices {
    bool allowed = true;
    bool cloud_allowed() override { return allowed; }
};

// The option state, the display scale and the screen size are globals, so they are put at known
// values before a test and put back after it. A test may then store its own scale or screen
// without cleaning up itself.
class OptionRows : public ::testing::Test {
  protected:
    void SetUp() override {
        mm::reset_options_state();
        // From here the rows ask the fixture's `services` for what lies outside the settings, such
        // as whether the cloud is allowed and which far ground is in effect.
        use = std::make_unique<mm::UseServices>(services);
        // At scale 0 the bottom bar row is hidden and the updates row has its desktop help. Tests
        // that need the other answers store 2.0 or 1.5 and leave the reset to TearDown.
        ui::display::DP.store(0.0f);
        ui::frame_state::SCREEN.slot() = {800.0f, 600.0f, 1.0f};
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the services are withdrawn first, and only then is
        // the option state cleared.
        use.reset();
        mm::reset_options_state();
        ui::display::DP.store(0.0f);
        ui::frame_state::SCREEN.slot() = {};
    }
    // Declared before `use`, which is built from it. Members are destroyed in reverse order, so
    // the services outlive the object that refers to them even if TearDown did not run to its end.
    CloudServices services;
    std::unique_ptr<mm::UseServices> use;
};

// Guards both the names and the numbers of the rows. A set drops duplicates, so two rows printing
// the same name would make it smaller than 85.
TEST_F(OptionRows, NamesPrintAsTheVariants) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < mm::ROW_COUNT; ++i) seen.insert(mm::name(static_cast<Row>(i)));
    EXPECT_EQ(seen.size(), 85u);
    // Samples across the enum, from the first row (0) to the last (84). A row inserted in the
    // middle shifts the later numbers and fails here. The visibility test below also reaches rows
    // by number (6 to 15), so a change of order has to be carried there too.
    const std::pair<int, std::string_view> some[] = {
        {0, "GraphicsQuality"}, {15, "CurveReset"}, {36, "DepthModel"}, {42, "WalkSpeed"},
        {51, "Screen"},         {62, "Language"},   {63, "Keys"},       {70, "Bench"},
        {72, "SendLog"},        {77, "CloudSaves"}, {84, "CloudDelete"}};
    for (const auto& [i, n] : some) EXPECT_EQ(mm::name(static_cast<Row>(i)), n);
}

// Tab names are matched in lower case exactly: "map" finds its tab, while "Map" and the empty name
// fall back to General. The row counts and the first or last rows are pinned, so adding a row to
// one of the counted tabs means changing its number here.
TEST_F(OptionRows, TabsAndTheirRows) {
    EXPECT_EQ(mm::group_from_name("map"), Group::Map);
    EXPECT_EQ(mm::group_from_name("Map"), Group::General);
    EXPECT_EQ(mm::group_from_name("cloud"), Group::Cloud);
    EXPECT_EQ(mm::group_from_name(""), Group::General);
    EXPECT_EQ(mm::rows_of(Group::Map).size(), 42u);
    EXPECT_EQ(mm::rows_of(Group::Battle).front(), Row::AiStrength);
    EXPECT_EQ(mm::rows_of(Group::Screen).size(), 11u);
    EXPECT_EQ(mm::rows_of(Group::Other).back(), Row::TelemetryNewId);
    EXPECT_EQ(mm::rows_of(Group::Cloud).size(), 8u);
    // General is a tab like the others but has no rows in this table, so code that walks the rows
    // must accept an empty list.
    EXPECT_TRUE(mm::rows_of(Group::General).empty());

    // Compared as a vector, so the order of the tabs is checked as well as their presence.
    const std::vector<Group> six = {Group::General, Group::Map,   Group::Battle,
                                    Group::Screen,  Group::Other, Group::Cloud};
    EXPECT_EQ(mm::tabs(), six);
    const Settings s;
    EXPECT_TRUE(mm::shown(Row::CloudSync, s));
    // Tabs and rows are worked out anew at each call: once the cloud is refused, the same default
    // settings give five tabs instead of six, and rows shown a moment ago are hidden.
    services.allowed = false;
    EXPECT_EQ(mm::tabs().size(), 5u);
    EXPECT_FALSE(mm::shown(Row::CloudSync, s));
    EXPECT_FALSE(mm::shown(Row::CloudSaves, s));
}

// One click from a stored value: the text shown before, and the check after.
struct Step {
    const char* what;
    Row row;
    // Applied to freshly defaulted settings, so a step names only the fields it needs; an empty
    // function tests the default itself.
    std::function<void(Settings&)> set;
    // The English text expected on the row before the click.
    std::string before;
    // Looks at the stored fields after the click, not at the text, because two stored values can
    // share one text: on touch, the updates Ask and Always both read "Ask".
    std::function<bool(const Settings&)> after;
    // Last and defaulted, so that only the steps meant for a touch device have to mention it.
    bool touch = false;
};

// Each step covers one edge of a row's cycle, and the steps of a row chain together: the frame cap
// goes 0, 30, 60 and back to 0. A value that is not one of the choices is still shown as it is in
// most such rows (a cap of 45 reads "45", a sprite size of 1.234 reads "1.23×"), and the click
// then returns it to the cycle, here to 0 and 1.0.
TEST_F(OptionRows, EveryChoiceRowStepsFromEachValueAndOneOffIt) {
    using ui::display::DisplayMode;
    // Some rows treat odd values differently. A text size of 1.1 reads "Normal" and goes on to
    // 1.25, as 1.0 does. A map scale of 0.7504 counts as 0.75 and goes to 0.5, while 0.6 matches
    // no choice and goes to 1.0. Hour 19 moves up to 21, and 22 wraps to 0. An unset light quality
    // starts from the device's own default: High steps to Medium on a desktop, Medium to Low on
    // touch.
    const std::vector<Step> steps = {
        {"cap 0", Row::FrameCap, [](Settings& s) { s.frame_cap = 0; }, "No cap",
         [](const Settings& s) { return s.frame_cap == 30; }},
        {"cap 30", Row::FrameCap, [](Settings& s) { s.frame_cap = 30; }, "30",
         [](const Settings& s) { return s.frame_cap == 60; }},
        {"cap 60", Row::FrameCap, [](Settings& s) { s.frame_cap = 60; }, "60",
         [](const Settings& s) { return s.frame_cap == 0; }},
        {"cap 45", Row::FrameCap, [](Settings& s) { s.frame_cap = 45; }, "45",
         [](const Settings& s) { return s.frame_cap == 0; }},
        {"scale 1", Row::MapResolution, [](Settings& s) { s.map_render_scale = 1.0f; }, "100%",
         [](const Settings& s) { return s.map_render_scale == 0.75f; }},
        {"scale 0.75", Row::MapResolution, [](Settings& s) { s.map_render_scale = 0.7504f; }, "75%",
         [](const Settings& s) { return s.map_render_scale == 0.5f; }},
        {"scale 0.5", Row::MapResolution, [](Settings& s) { s.map_render_scale = 0.5f; }, "50%",
         [](const Settings& s) { return s.map_render_scale == 1.0f; }},
        {"scale 0.6", Row::MapResolution, [](Settings& s) { s.map_render_scale = 0.6f; },
         ui::map_scale::label(0.6f), [](const Settings& s) { return s.map_render_scale == 1.0f; }},
        {"text 1", Row::TextSize, [](Settings& s) { s.text_size = 1.0f; }, "Normal",
         [](const Settings& s) { return s.text_size == 1.25f; }},
        {"text 1.25", Row::TextSize, [](Settings& s) { s.text_size = 1.25f; }, "Large",
         [](const Settings& s) { return s.text_size == 1.5f; }},
        {"text 1.5", Row::TextSize, [](Settings& s) { s.text_size = 1.5f; }, "Largest",
         [](const Settings& s) { return s.text_size == 1.0f; }},
        {"text 1.1", Row::TextSize, [](Settings& s) { s.text_size = 1.1f; }, "Normal",
         [](const Settings& s) { return s.text_size == 1.25f; }},
        {"sprite 1", Row::SpriteSize, [](Settings& s) { s.map_sprite_size = 1.0f; }, "1×",
         [](const Settings& s) { return s.map_sprite_size == 1.5f; }},
        {"sprite 1.5", Row::SpriteSize, [](Settings& s) { s.map_sprite_size = 1.5f; }, "1.5×",
         [](const Settings& s) { return s.map_sprite_size == 2.0f; }},
        {"sprite 2", Row::SpriteSize, [](Settings& s) { s.map_sprite_size = 2.0f; }, "2×",
         [](const Settings& s) { return s.map_sprite_size == 1.0f; }},
        {"sprite 1.234", Row::SpriteSize, [](Settings& s) { s.map_sprite_size = 1.234f; }, "1.23×",
         [](const Settings& s) { return s.map_sprite_size == 1.0f; }},
        {"crt stored 3", Row::CrtQuality, [](Settings& s) { s.crt_quality.reset(); },
         "Normal quality",
         [](const Settings& s) { return s.crt_quality == ui::crt::Quality::High; }},
        {"crt high", Row::CrtQuality, [](Settings& s) { s.crt_quality = ui::crt::Quality::High; },
         "High", [](const Settings& s) { return s.crt_quality == ui::crt::Quality::Fast; }},
        {"crt fast", Row::CrtQuality, [](Settings& s) { s.crt_quality = ui::crt::Quality::Fast; },
         "Fast", [](const Settings& s) { return s.crt_quality == ui::crt::Quality::Normal; }},
        {"light 3 desk", Row::LightQuality, [](Settings& s) { s.map_light_quality.reset(); },
         "High",
         [](const Settings& s) { return s.map_light_quality == ui::lights::Quality::Medium; }},
        {"light 3 touch", Row::LightQuality, [](Settings& s) { s.map_light_quality.reset(); },
         "Medium",
         [](const Settings& s) { return s.map_light_quality == ui::lights::Quality::Low; }, true},
        {"light low", Row::LightQuality,
         [](Settings& s) { s.map_light_quality = ui::lights::Quality::Low; }, "Low",
         [](const Settings& s) { return s.map_light_quality == ui::lights::Quality::High; }},
        {"updates ask", Row::Updates, [](Settings& s) { s.updates = update::Mode::Ask; }, "Ask",
         [](const Settings& s) { return s.updates == update::Mode::Always; }},
        {"updates always", Row::Updates, [](Settings& s) { s.updates = update::Mode::Always; },
         "Always", [](const Settings& s) { return s.updates == update::Mode::Off; }},
        {"updates off", Row::Updates, [](Settings& s) { s.updates = update::Mode::Off; }, "Off",
         [](const Settings& s) { return s.updates == update::Mode::Ask; }},
        {"touch always", Row::Updates, [](Settings& s) { s.updates = update::Mode::Always; }, "Ask",
         [](const Settings& s) { return s.updates == update::Mode::Off; }, true},
        {"touch ask", Row::Updates, [](Settings& s) { s.updates = update::Mode::Ask; }, "Ask",
         [](const Settings& s) { return s.updates == update::Mode::Off; }, true},
        {"touch off", Row::Updates, [](Settings& s) { s.updates = update::Mode::Off; }, "Off",
         [](const Settings& s) { return s.updates == update::Mode::Ask; }, true},
        {"flat", Row::MapView, [](Settings& s) { s.map_tilt = false; }, "Flat",
         [](const Settings& s) { return s.map_tilt && !s.map_first_person; }},
        {"2.5D", Row::MapView, [](Settings& s) { s.map_tilt = true; }, "2.5D",
         [](const Settings& s) { return s.map_first_person && !s.map_eyes; }},
        {"third", Row::MapView, [](Settings& s) { s.map_tilt = s.map_first_person = true; },
         "Third person", [](const Settings& s) { return s.map_eyes; }},
        {"first", Row::MapView,
         [](Settings& s) { s.map_tilt = s.map_first_person = s.map_eyes = true; }, "First person",
         [](const Settings& s) { return !s.map_tilt; }},
        {"cycle 48", Row::LightCycle, [](Settings& s) { s.map_light_cycle = 48; }, "48 min",
         [](const Settings& s) { return s.map_light_cycle == 12; }},
        {"cycle 30", Row::LightCycle, [](Settings& s) { s.map_light_cycle = 30; }, "30 min",
         [](const Settings& s) { return s.map_light_cycle == 12; }},
        {"hour 22", Row::LightHour, [](Settings& s) { s.map_light_hour = 22; }, "22:00",
         [](const Settings& s) { return s.map_light_hour == 0; }},
        {"hour 19", Row::LightHour, [](Settings& s) { s.map_light_hour = 19; }, "19:00",
         [](const Settings& s) { return s.map_light_hour == 21; }},
        {"lighting fixed", Row::Lighting,
         [](Settings& s) { s.map_light = ui::daylight::LightMode::Fixed; }, "Fixed hour",
         [](const Settings& s) { return s.map_light == ui::daylight::LightMode::Off; }},
        {"mist billows", Row::Mist, [](Settings& s) { s.map_mist = ui::mist::MistMode::Billows; },
         "Billows", [](const Settings& s) { return s.map_mist == ui::mist::MistMode::Off; }},
        {"ai original", Row::AiStrength, [](Settings& s) { s.expert_ai.reset(); },
         "As in the original", [](const Settings& s) { return s.expert_ai == true && !s.max_ai; }},
        {"ai improved", Row::AiStrength, [](Settings& s) { s.expert_ai = true; }, "Improved",
         [](const Settings& s) { return s.expert_ai == true && s.max_ai; }},
        {"ai maximum", Row::AiStrength,
         [](Settings& s) {
             // Maximum needs both flags, since `expert_ai` alone reads "Improved". The click from
             // here stores an explicit false rather than clearing the optional, so the choice
             // counts as made from then on.
             s.expert_ai = true;
             s.max_ai = true;
         },
         "Maximum (Morvek)",
         [](const Settings& s) { return s.expert_ai == std::optional<bool>(false) && !s.max_ai; }},
        {"wide default", Row::WideFront, [](Settings& s) { s.wide_row.reset(); }, "Yes",
         [](const Settings& s) { return s.wide_row == std::optional<bool>(false); }},
        {"impossible unset", Row::Impossible, [](Settings& s) { s.impossible.reset(); }, "No",
         [](const Settings& s) { return s.impossible == std::optional<bool>(true); }},
        {"screen touch borderless", Row::Screen,
         [](Settings& s) { s.display = DisplayMode::Borderless; }, "Full screen",
         [](const Settings& s) { return s.display == DisplayMode::Windowed; }, true},
        {"screen touch windowed", Row::Screen,
         [](Settings& s) { s.display = DisplayMode::Windowed; }, "Windowed",
         [](const Settings& s) { return s.display == DisplayMode::Fullscreen; }, true},
        {"screen desk borderless", Row::Screen,
         [](Settings& s) { s.display = DisplayMode::Borderless; }, "Borderless",
         [](const Settings& s) { return s.display == DisplayMode::Fullscreen; }},
        {"edge toggle", Row::MapEdge, [](Settings&) {}, "Off",
         [](const Settings& s) { return s.map_extended; }},
        {"arrangement both", Row::ArmyArrangement, [](Settings&) {}, "Both",
         [](const Settings& s) { return s.formation_controls == ui::unit_drag::Controls::Clicks; }},
    };
    for (const Step& step : steps) {
        // New settings for each step, so no click carries over into the next one.
        Settings s;
        step.set(s);
        mm::RowContext c;
        c.touch = step.touch;
        // Only the wide front step depends on this: with the setting unset the row shows the
        // default, "Yes", and the click must store false.
        c.wide_default = true;
        // The text has to be read before the click, which changes the same settings.
        EXPECT_EQ(mm::row_value(step.row, s, c), step.before) << step.what;
        mm::row_click(step.row, s, c);
        EXPECT_TRUE(step.after(s)) << step.what << " after one click";
    }
}

// The far ground's text is the mode in effect (MORVEK_VIEW_HORIZON may
// override the stored one); a click steps from the stored mode.
TEST_F(OptionRows, FarGroundShowsTheModeInEffectAndStepsFromTheStored) {
    // The first two fields are the stored mode, `in_effect` is the one the services report (0 Up,
    // 1 Horizon, 2 Globe), and the last two are the stored mode after a click.
    struct Case {
        bool horizon, globe;
        std::uint8_t in_effect;
        const char* text;
        bool horizon_after, globe_after;
    };
    // In the first three cases the stored mode and the one in effect agree, which gives the plain
    // cycle Up, Horizon, Globe, Up. The last two make them differ: with Up stored and Globe in
    // effect the text is "Globe", yet the click goes to Horizon. The globe flag without the
    // horizon flag steps to Up, with both cleared.
    for (const Case c :
         {Case{false, false, 0, "Up", true, false}, Case{true, false, 1, "Horizon", false, true},
          Case{true, true, 2, "Globe", false, false}, Case{false, false, 2, "Globe", true, false},
          Case{false, true, 1, "Horizon", false, false}}) {
        SCOPED_TRACE(c.text);
        Settings s;
        s.map_horizon = c.horizon;
        s.map_globe = c.globe;
        // The fake's answer takes the place of the environment override, so the test does not
        // touch the process environment.
        services.far = c.in_effect;
        const mm::RowContext ctx;
        EXPECT_EQ(mm::row_value(Row::FarGround, s, ctx), c.text);
        mm::row_click(Row::FarGround, s, ctx);
        EXPECT_EQ(s.map_horizon, c.horizon_after);
        EXPECT_EQ(s.map_globe, c.globe_after);
    }
}

TEST_F(OptionRows, WideFrontStopsFollowingItsDefaultOnceStored) {
    Settings s;
    mm::RowContext c;
    c.wide_default = true;
    // Nothing is stored yet, so the row stands at the default's "Yes" and the click stores "No".
    mm::row_click(Row::WideFront, s, c);
    c.wide_default = false;
    EXPECT_EQ(mm::row_value(Row::WideFront, s, c), "No");
    // This is the telling half: with a default of false the row would read "No" even if nothing
    // had been stored, but with a default of true only a stored value can give "No".
    c.wide_default = true;
    EXPECT_EQ(mm::row_value(Row::WideFront, s, c), "No");
}

TEST_F(OptionRows, MinimapCornerGoesRoundTheScreen) {
    Settings s;
    const mm::RowContext c;
    std::vector<std::string> seen;
    // Five readings for four corners: the fifth shows that the cycle closes. Reading before
    // clicking makes the first entry the default corner.
    for (int i = 0; i < 5; ++i) {
        seen.push_back(mm::row_value(Row::MinimapCorner, s, c));
        mm::row_click(Row::MinimapCorner, s, c);
    }
    const std::vector<std::string> want = {"Top right", "Bottom right", "Bottom left", "Top left",
                                           "Top right"};
    EXPECT_EQ(seen, want);
}

// Each case sets a slider to the fraction `t` and reads it back as text and as knob position, so
// both directions of the mapping are tested together.
TEST_F(OptionRows, TuneSlidersAtBothEndsAndTheMiddle) {
    Settings third;
    third.map_tilt = third.map_first_person = true;
    // Copied before `map_eyes` is set, so the two differ only in that flag, which decides whose
    // camera tune the sliders edit.
    Settings first = third;
    first.map_eyes = true;
    struct Case {
        const char* what;
        // Cases share the two settings objects and their edits pile up. The left-end height case
        // comes after the right-end one for each view, and the checks below the loop read what it
        // left.
        Settings* s;
        Row row;
        float t;
        std::string text;
    };
    // The same row can have another range and unit by view: height is 50% to 250% in third person
    // but 0.30 to 3.00 cells in first. Curve strength is not linear: the middle of 25% to 400% is
    // 100%, where a straight line would give 212.5%. Curve start is: 5/60 of 30 cells is 2.5.
    const Case cases[] = {
        {"height third right", &third, Row::CameraHeight, 1.0f, "250%"},
        {"height third left", &third, Row::CameraHeight, 0.0f, "50%"},
        {"height first right", &first, Row::CameraHeight, 1.0f, "3.00 cells"},
        {"height first left", &first, Row::CameraHeight, 0.0f, "0.30 cells"},
        {"strength middle", &third, Row::CurveStrength, 0.5f, "100%"},
        {"strength left", &third, Row::CurveStrength, 0.0f, "25%"},
        {"strength right", &third, Row::CurveStrength, 1.0f, "400%"},
        {"start right", &third, Row::CurveStart, 1.0f, "30 cells"},
        {"start a step", &third, Row::CurveStart, 5.0f / 60.0f, "2.5 cells"},
        {"pitch first left", &first, Row::CameraPitch, 0.0f, "-5°"},
        {"pitch third right", &third, Row::CameraPitch, 1.0f, "60°"},
        {"fov beyond", &third, Row::CameraFov, 7.0f, "90°"},
        {"zoom left", &third, Row::MapZoom, 0.0f, "×0.40"},
        {"zoom right", &third, Row::MapZoom, 1.0f, "×2.00"},
    };
    for (const Case& c : cases) {
        mm::slider_set(c.row, *c.s, c.t);
        const mm::SliderState st = mm::slider_state(c.row, *c.s);
        EXPECT_EQ(st.text, c.text) << c.what;
        // The fraction 7.0 must be clamped when it is set, so its knob is expected at 1.0 and its
        // text at the 90° limit.
        EXPECT_NEAR(st.position, std::clamp(c.t, 0.0f, 1.0f), 0.02f) << c.what;
    }
    // The stored numbers behind the last height texts: 50% is kept as 0.5, and 0.30 cells as 0.3.
    EXPECT_FLOAT_EQ(third.map_third_tune.height, 0.5f);
    EXPECT_FLOAT_EQ(first.map_first_tune.height, 0.3f);
    EXPECT_EQ(first.map_third_tune, ui::view25::THIRD_PERSON);  // first person edits its own
}

// The reset button acts on the tune of the view in use. Both tunes start away from the defaults
// and from each other, so a reset of the wrong one, or of both, would show.
TEST_F(OptionRows, DefaultsInFirstPersonLeaveTheThirdPersonTune) {
    Settings s;
    s.map_tilt = s.map_first_person = s.map_eyes = true;
    s.map_first_tune = {9, 3, 2, 20, 80};
    s.map_third_tune = {7, 2, 2, 30, 70};
    // A copy taken before the click, to compare with afterwards.
    const ui::view25::CameraTune third = s.map_third_tune;
    EXPECT_EQ(mm::row_value(Row::CurveReset, s, {}), "Defaults");
    mm::row_click(Row::CurveReset, s, {});
    EXPECT_EQ(s.map_first_tune, (ui::view25::CameraTune{2.5f, 1.0f, 0.7f, 2.0f, 55.0f}));
    EXPECT_EQ(s.map_third_tune, third);
}

TEST_F(OptionRows, WhenRowsAreShown) {
    Settings flat;
    // By number, rows 6 to 15, the last being CurveReset: the camera and curve rows that a flat
    // map has no use for. The number is printed on failure because the cast hides which row it
    // was.
    for (int i = 6; i <= 15; ++i) EXPECT_FALSE(mm::shown(static_cast<Row>(i), flat)) << i;
    EXPECT_TRUE(mm::shown(Row::MapView, flat));
    // Third person is tilt plus `map_first_person` with `map_eyes` off; setting the eyes as well
    // makes it first person, where the row for turning automatically goes away.
    Settings third;
    third.map_tilt = third.map_first_person = true;
    EXPECT_TRUE(mm::shown(Row::AutoTurn, third));
    EXPECT_TRUE(mm::shown(Row::CameraFov, third));
    Settings first = third;
    first.map_eyes = true;
    EXPECT_FALSE(mm::shown(Row::AutoTurn, first));
    // Tilt alone is the 2.5D view: it has sprites to size but no curve to tune.
    Settings tilt;
    tilt.map_tilt = true;
    EXPECT_TRUE(mm::shown(Row::SpriteSize, tilt));
    EXPECT_FALSE(mm::shown(Row::CurveStart, tilt));
    EXPECT_FALSE(mm::shown(Row::DepthModel, tilt));  // no depth cards in the defaults

    // The lighting rows depend on the mode: shadows are hidden with the default, and Cycle brings
    // the cycle's length but not the fixed hour.
    Settings light;
    EXPECT_FALSE(mm::shown(Row::Shadows, light));
    light.map_light = ui::daylight::LightMode::Cycle;
    EXPECT_TRUE(mm::shown(Row::LightQuality, light));
    EXPECT_TRUE(mm::shown(Row::LightCycle, light));
    EXPECT_FALSE(mm::shown(Row::LightHour, light));
    light.map_live_water = true;
    EXPECT_TRUE(mm::shown(Row::WaterRate, light));

    EXPECT_FALSE(mm::shown(Row::Orientation, light));
    EXPECT_FALSE(mm::shown(Row::Chronicle, light));
    EXPECT_FALSE(mm::shown(Row::BottomBar, light));
    // The bottom bar row needs both conditions: a scale above the desktop's 0 and a screen shaped
    // for it. It appears at 800 by 600 and goes again at 400 by 800 with the scale unchanged.
    ui::display::DP.store(2.0f);
    EXPECT_TRUE(mm::shown(Row::BottomBar, light));
    ui::frame_state::SCREEN.slot() = {400.0f, 800.0f, 1.0f};
    EXPECT_FALSE(mm::shown(Row::BottomBar, light));
}

TEST_F(OptionRows, HelpTexts) {
    // A row without help gives an empty optional, so a caller must test it before using the text.
    EXPECT_FALSE(mm::help_text(Row::ScrollSpeed));
    EXPECT_FALSE(mm::has_help_button(Row::FrameCap));
    EXPECT_EQ(mm::help_text(Row::WideFront), mm::help_text(Row::Impossible));
    EXPECT_EQ(*mm::help_text(Row::Impossible),
              "A setting of KA itself. It does not affect the run's mark.");
    // Having a help text does not imply having a help button; these rows have the first without
    // the second.
    for (const Row r : {Row::LightQuality, Row::Summary, Row::RecordGame, Row::SendLog}) {
        EXPECT_TRUE(mm::help_text(r)) << mm::name(r);
        EXPECT_FALSE(mm::has_help_button(r)) << mm::name(r);
    }
    EXPECT_TRUE(mm::has_help_button(Row::Telemetry));
    // Copied into a string of its own, because the text depends on the display scale changed on
    // the next line.
    const std::string desktop = *mm::help_text(Row::Updates);
    ui::display::DP.store(1.5f);
    EXPECT_NE(*mm::help_text(Row::Updates), desktop);
    // `rfind` from position 0 can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(mm::help_text(Row::Updates)->rfind("Ask: at start", 0), 0u);
}

// Help is pinned in two stages: `scene_help` only notes the request, and `pin_asked_help` carries
// it out. A row without help and an unknown name both leave nothing pinned.
TEST_F(OptionRows, SceneHelpPinsByPrintedName) {
    mm::scene_help("FrameCap");  // no help
    mm::pin_asked_help();
    EXPECT_FALSE(mm::HELP_PINNED.slot());
    mm::scene_help("NoSuchRow");
    mm::pin_asked_help();
    EXPECT_FALSE(mm::HELP_PINNED.slot());
    mm::scene_help("Mist");
    EXPECT_FALSE(mm::HELP_PINNED.slot()) << "pinned by the window's frame";
    mm::pin_asked_help();
    EXPECT_EQ(mm::HELP_PINNED.slot(), mm::help_text(Row::Mist));
    // Clearing the pin and calling again shows that the request was used up by the first call;
    // otherwise help the player had closed would come back on the next frame.
    mm::HELP_PINNED.slot().reset();
    mm::pin_asked_help();
    EXPECT_FALSE(mm::HELP_PINNED.slot()) << "asked once";
}

}  // namespace options_rows_tests
}  // namespace
