/*
 * Checks the settings record in its written forms and its two ways in: reading, which accepts or
 * refuses a text, and clamping, which then brings values into range. Reading does not limit
 * values, so a number out of range is kept until clamped() is called on a copy. Writing gives an
 * indented file, a compact text and a value tree, and each must read back to an equal record. One
 * filled record serves the round trips, and tables of small texts cover the rules for single
 * fields. A stored golden file fixes the default text byte for byte.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.h"
#include "support/support.h"

namespace {

using ui::audio::Settings;
using ui::view25::CameraTune;

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_F = std::numeric_limits<float>::infinity();

// A changed default, a new field or another field order changes the written text, so the stored
// file has to change with it.
std::string golden() {
    return testing_support::read_file(testing_support::data_path("settings/default.json"));
}

// A refused text is reported as a failure, but defaults are returned so that the calling test can
// go on without reading an empty result. The error is asked for only when there is one.
Settings read_ok(std::string_view text) {
    auto r = Settings::read(text);
    EXPECT_TRUE(r) << text << ": " << (r ? "" : record::message(r.error()));
    return r ? *r : Settings{};
}

// A record with every field away from its default.
Settings unusual() {
    // A field left at its default here would pass the round trips even if it were never written,
    // because reading fills missing keys with defaults. Give each new setting another value here.
    Settings s;
    // 0.1 has no exact binary form, so the written digits must be enough to bring back the very
    // same float.
    s.music_volume = 0.1f;
    s.sfx_volume = 0.3f;
    s.music_muted = true;
    s.sfx_muted = true;
    s.show_fps = true;
    s.touchpad = false;
    s.orientation = ui::display::Orientation::Portrait;
    s.expert_ai = true;
    s.max_ai = true;
    s.max_guard = false;
    s.wide_row = false;
    s.display = ui::display::DisplayMode::Borderless;
    s.ui_scale = 1.75f;
    s.text_size = 1.25f;
    s.large_windows = true;
    // The largest 32-bit unsigned value, which a signed type of that size could not hold.
    s.layout_version = 4294967295u;
    // The second number is small enough to try very small values in the writer and the reader.
    s.minimap_size = std::array<float, 2>{320.5f, 1e-7f};
    s.minimap_corner = ui::minimap::Corner::BottomRight;
    s.bottom_bar_size = ui::display::BarSize::Medium;
    s.keep_xp_on_promotion = true;
    s.keep_formation = false;
    s.hit_shake = true;
    s.battle_marks = false;
    s.army_list = true;
    s.map_tilt = true;
    s.map_first_person = true;
    s.map_horizon = true;
    s.map_globe = true;
    s.map_eyes = true;
    s.map_third_tune = {29.5f, 0.25f, 2.5f, 60.0f, 35.0f};
    s.map_auto_turn = true;
    s.map_first_tune = {0.1f, 3.9f, 0.3f, -5.0f, 90.0f};
    s.map_sprite_size = 2.75f;
    s.map_render_scale = 0.5f;
    s.frame_cap = 60;
    s.map_twist = true;
    s.leader_caption = false;
    s.chronicle_summary = false;
    s.battery_saver = true;
    s.record_game = false;
    s.debug_mode = true;
    s.map_anim = ui::map_anim::Mode::Near;
    s.updates = update::Mode::Off;
    s.map_zoom = 0.4f;
    s.zoom_locked = true;
    s.map_extended = true;
    s.map_light = ui::daylight::LightMode::Fixed;
    s.map_light_cycle = 7;
    s.map_light_hour = 23;
    s.map_steady = false;
    s.map_shadows = ui::daylight::ShadowMode::Sun;
    s.map_light_quality = ui::lights::Quality::Low;
    s.map_mist = ui::mist::MistMode::Billows;
    s.map_live_water = true;
    s.map_ground_blend = false;
    s.map_natural_ground = ui::terrain::NaturalGround::Strong;
    s.map_cloud_shadows = true;
    s.map_decor = ui::world_view::decor::DecorLevel::Normal;
    s.crt = ui::crt::Strength::Strong;
    s.crt_quality = ui::crt::Quality::Fast;
    s.crt_curve = true;
    s.menu_frame = ui::main_menu::MenuFrame::Cropped;
    s.map_weather = true;
    s.map_living = true;
    s.map_holiday = true;
    s.map_snowfall = false;
    // The lowest 64-bit value. Reading its digits as a positive number and negating it afterwards
    // would overflow.
    s.holiday_asked = std::numeric_limits<std::int64_t>::min();
    s.holiday_pending = true;
    // Cyrillic letters, quotes and a line break in one string try both plain UTF-8 and the
    // escapes.
    s.holiday_previous = "Зимний \"мод\"\n";
    s.map_water_rate = ui::water::FrameRate::EveryThird;
    s.map_water_quality = ui::water::Quality::Medium;
    s.anim_speed = 99.0f;
    s.font = ui::ka_font::FontMode::Modern;
    // Zero is a set speed here, which is not the same as no speed at all, so it must be written as
    // a number and not be lost.
    s.scroll_speed = 0.0f;
    s.walk_speed = 123.456f;
    s.no_sound = true;
    s.hints_off = false;
    s.pursue = true;
    s.autosave = false;
    s.impossible = true;
    s.formation_controls = ui::unit_drag::Controls::Clicks;
    s.keys = {{"QuickSave", "F6"}, {"Journal", "K"}};
    s.studio_package = "/home/u/packs/one";
    // The second layout has an empty text, and it must keep its entry.
    s.studio.layouts = {{"main", "a|b"}, {"second", ""}};
    s.studio.keys = {{"save", "Ctrl+S"}};
    // The first entry holds the largest 64-bit unsigned value, which a double cannot hold exactly.
    // The second is an entry of empty values that must not be dropped.
    s.studio.recent = {{"/p/a", 18446744073709551615u}, {"", 0}};
    s.studio.scale = 150;
    s.studio.field_keys = true;
    return s;
}

TEST(SettingsText, DefaultFileIsTheGoldenOne) {
    const std::string text = Settings::defaults().file_text();
    EXPECT_EQ(text, golden());
    // The float nearest to 0.6 is written with its short digits, not as 0.60000002. The record
    // opens with music_volume, so the fields are not sorted by name here.
    EXPECT_EQ(text.substr(0, 24), "{\n  \"music_volume\": 0.6,");
    // The file ends at the closing brace, with no line break after it.
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(read_ok(golden()), Settings::defaults());
}

TEST(SettingsText, CompactAndValueForms) {
    const Settings d = Settings::defaults();
    const std::string compact = d.compact_text();
    EXPECT_EQ(compact.substr(0, 37), "{\"music_volume\":0.6,\"sfx_volume\":0.8,");
    // This can be asked of the whole text only because the default strings hold no spaces or line
    // breaks themselves.
    EXPECT_EQ(compact.find_first_of(" \n"), std::string::npos);
    // A float with a whole value keeps its ".0", so 3 is written as 3.0.
    EXPECT_NE(compact.find(",\"map_third_tune\":{\"flat\":3.0,\"strength\":1.0,"),
              std::string::npos);
    EXPECT_EQ(read_ok(compact), d);

    // The value tree: keys sorted by name, whatever the stored order.
    const record::Value value = d.value();
    const auto* members = value.as_object();
    ASSERT_NE(members, nullptr);
    // Counts the top-level fields only; a tune or the studio part is one member. Adding or
    // removing a setting changes this number.
    ASSERT_EQ(members->size(), 84u);
    EXPECT_EQ(members->front().key, "anim_speed");
    EXPECT_EQ(members->back().key, "zoom_locked");
    for (std::size_t i = 1; i < members->size(); ++i) {
        // The strict comparison also rules out two members with the same key.
        EXPECT_LT((*members)[i - 1].key, (*members)[i].key);
    }
    EXPECT_EQ(*value.find("layout_version")->as_u64(), 1u);
    auto back = record::from_value<Settings>(value);
    ASSERT_TRUE(back);
    // The tree is sorted by name, so this also shows that reading does not depend on the stored
    // order.
    EXPECT_EQ(*back, d);
}

TEST(SettingsText, EveryFieldRoundTrips) {
    const Settings s = unusual();
    // This stops the test if the filled record equals the defaults. It shows that at least one
    // field differs, not that each of them does.
    ASSERT_NE(s, Settings::defaults());
    for (const std::string& text : {s.file_text(), s.compact_text()}) {
        const Settings back = read_ok(text);
        EXPECT_EQ(back, s) << text;
        // Writing what was read must give the same file again, also when it was read from the
        // compact text.
        EXPECT_EQ(back.file_text(), s.file_text());
    }
    // The tree is a third way round, which does not pass through text.
    auto tree = record::from_value<Settings>(s.value());
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, s);
    // Key bindings are written as lists of two strings, not as an object, so their order is kept
    // and a name may appear twice.
    EXPECT_NE(
        s.file_text().find("\n  \"keys\": [\n    [\n      \"QuickSave\",\n      \"F6\"\n    ],"),
        std::string::npos);
}

// A number JSON cannot hold is written as its field's default, so the file
// still reads.
TEST(SettingsText, NonFiniteNumbersWriteTheirDefaults) {
    Settings s;
    // One bad number replaces the pair as a whole: the good 100 beside it is lost as well, since
    // the result must equal the defaults.
    s.minimap_size = std::array<float, 2>{NAN_F, 100.0f};
    s.music_volume = INF_F;
    // Inside a tune the rule holds for the single field.
    s.map_first_tune.pitch = -INF_F;
    s.anim_speed = NAN_F;
    s.ui_scale = NAN_F;
    const Settings back = read_ok(s.file_text());
    EXPECT_EQ(back, Settings::defaults());
    // The text must match the golden file exactly, so the defaults are already in the file and are
    // not put in by the reader.
    EXPECT_EQ(s.file_text(), golden());
}

TEST(SettingsEquality, ComparesEveryFieldAndNanNeverEqualsItself) {
    Settings a;
    Settings b;
    EXPECT_EQ(a, b);
    // Each change sits at another depth: a list inside the studio part, a list of pairs, then one
    // float inside a tune. Setting b back to a in between makes each difference stand alone.
    b.studio.recent.push_back({"x", 1});
    EXPECT_NE(a, b);
    b = a;
    b.keys.push_back({"Music", "N"});
    EXPECT_NE(a, b);
    b = a;
    b.map_first_tune.fov = 54.0f;
    EXPECT_NE(a, b);
    a.minimap_size = std::array<float, 2>{NAN_F, 1.0f};
    const Settings copy = a;
    // NaN is not equal to itself, so a record that holds one differs even from its own copy. Code
    // that compares records to notice a change would see one each time.
    EXPECT_NE(copy, a);
}

TEST(SettingsClamped, BoundsAndSnaps) {
    // One row of the table: set changes a default record, and check looks at the clamped copy of
    // it.
    struct Case {
        const char* name;
        std::function<void(Settings&)> set;
        std::function<void(const Settings&)> check;
    };
    // Two kinds of rule appear below. Ranges pull a value to the nearest bound, as zoom 3 becomes
    // 2. Fields with fixed choices fall back to one value instead: ui scale 1.3 becomes 0, text
    // size 2 becomes 1 and frame cap 45 becomes 0. The render scale first takes values very close
    // to a choice, so 0.7504 becomes 0.75 and 0.4995 becomes 0.5, while 0.6 becomes 1. Sprite size
    // 3.5 is out of range and goes to 1.5.
    const std::vector<Case> cases = {
        {"volumes",
         [](Settings& s) {
             s.music_volume = 2.5f;
             s.sfx_volume = -1.0f;
         },
         [](const Settings& s) {
             EXPECT_EQ(s.music_volume, 1.0f);
             EXPECT_EQ(s.sfx_volume, 0.0f);
         }},
        {"volume NaN",
         [](Settings& s) {
             s.music_volume = NAN_F;
             s.sfx_volume = INF_F;
         },
         [](const Settings& s) {
             // A volume that is not finite becomes 0.5, which is neither the default 0.6 nor, for
             // infinity, the upper bound 1.
             EXPECT_EQ(s.music_volume, 0.5f);
             EXPECT_EQ(s.sfx_volume, 0.5f);
         }},
        {"zoom", [](Settings& s) { s.map_zoom = 3.0f; },
         [](const Settings& s) { EXPECT_EQ(s.map_zoom, 2.0f); }},
        {"zoom NaN", [](Settings& s) { s.map_zoom = NAN_F; },
         [](const Settings& s) { EXPECT_EQ(s.map_zoom, 1.0f); }},
        {"speeds",
         [](Settings& s) {
             s.anim_speed = 150.0f;
             s.scroll_speed = 101.0f;
             s.walk_speed = -3.0f;
         },
         [](const Settings& s) {
             // The bounds differ: 150 stops at 99 for the animation speed, while 101 stops at 100
             // for scrolling.
             EXPECT_EQ(s.anim_speed, 99.0f);
             EXPECT_EQ(s.scroll_speed, 100.0f);
             EXPECT_EQ(s.walk_speed, 0.0f);
         }},
        {"speeds non-finite",
         [](Settings& s) {
             s.anim_speed = NAN_F;
             s.walk_speed = INF_F;
         },
         [](const Settings& s) {
             // These speeds are optional, so the check asks that no value is set. A speed of 0
             // would count as set and fail here.
             EXPECT_FALSE(s.anim_speed);
             EXPECT_FALSE(s.walk_speed);
             EXPECT_FALSE(s.scroll_speed);
         }},
        {"sprite size replaced, not clamped", [](Settings& s) { s.map_sprite_size = 3.5f; },
         [](const Settings& s) { EXPECT_EQ(s.map_sprite_size, 1.5f); }},
        {"sprite size in range", [](Settings& s) { s.map_sprite_size = 0.5f; },
         [](const Settings& s) { EXPECT_EQ(s.map_sprite_size, 0.5f); }},
        {"sprite size NaN", [](Settings& s) { s.map_sprite_size = NAN_F; },
         [](const Settings& s) { EXPECT_EQ(s.map_sprite_size, 1.5f); }},
        {"tunes",
         [](Settings& s) {
             // The numbers stand for flat, strength, height, pitch and fov, in that order. Some
             // are below their range, some above it, and two are not finite.
             s.map_third_tune = {-1.0f, 5.0f, 0.1f, 70.0f, 10.0f};
             s.map_first_tune = {40.0f, NAN_F, 4.0f, -9.0f, INF_F};
         },
         [](const Settings& s) {
             // Each field goes to its own nearest bound: -1 to 0, 5 to 4, 0.1 to 0.5, 70 to 60 and
             // 10 to 35.
             EXPECT_EQ(s.map_third_tune, (CameraTune{0.0f, 4.0f, 0.5f, 60.0f, 35.0f}));
             // The first-person tune has bounds of its own, such as pitch from -5 up. NaN and
             // infinity have no nearest bound here and take the field's default, 1 for strength
             // and 55 for fov.
             EXPECT_EQ(s.map_first_tune, (CameraTune{30.0f, 1.0f, 3.0f, -5.0f, 55.0f}));
         }},
        {"ui scale 1.3", [](Settings& s) { s.ui_scale = 1.3f; },
         [](const Settings& s) { EXPECT_EQ(s.ui_scale, 0.0f); }},
        {"ui scale 1.25", [](Settings& s) { s.ui_scale = 1.25f; },
         [](const Settings& s) { EXPECT_EQ(s.ui_scale, 1.25f); }},
        {"ui scale 4", [](Settings& s) { s.ui_scale = 4.0f; },
         [](const Settings& s) { EXPECT_EQ(s.ui_scale, 4.0f); }},
        {"text size 2", [](Settings& s) { s.text_size = 2.0f; },
         [](const Settings& s) { EXPECT_EQ(s.text_size, 1.0f); }},
        {"text size 1.5", [](Settings& s) { s.text_size = 1.5f; },
         [](const Settings& s) { EXPECT_EQ(s.text_size, 1.5f); }},
        {"render scale 0.7504", [](Settings& s) { s.map_render_scale = 0.7504f; },
         [](const Settings& s) { EXPECT_EQ(s.map_render_scale, 0.75f); }},
        {"render scale 0.6", [](Settings& s) { s.map_render_scale = 0.6f; },
         [](const Settings& s) { EXPECT_EQ(s.map_render_scale, 1.0f); }},
        {"render scale 0.4995", [](Settings& s) { s.map_render_scale = 0.4995f; },
         [](const Settings& s) { EXPECT_EQ(s.map_render_scale, 0.5f); }},
        {"render scale NaN", [](Settings& s) { s.map_render_scale = NAN_F; },
         [](const Settings& s) { EXPECT_EQ(s.map_render_scale, 1.0f); }},
        {"frame cap 45", [](Settings& s) { s.frame_cap = 45; },
         [](const Settings& s) { EXPECT_EQ(s.frame_cap, 0u); }},
        {"frame cap 30", [](Settings& s) { s.frame_cap = 30; },
         [](const Settings& s) { EXPECT_EQ(s.frame_cap, 30u); }},
        {"unbounded values pass",
         [](Settings& s) {
             s.minimap_size = std::array<float, 2>{-5.0f, 1e9f};
             s.map_light_hour = 99;
         },
         [](const Settings& s) {
             // Clamping leaves these two fields as they are, so code that uses them cannot count
             // on a valid hour or a positive size after it.
             EXPECT_EQ(s.minimap_size, (std::array<float, 2>{-5.0f, 1e9f}));
             EXPECT_EQ(s.map_light_hour, 99u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        c.set(s);
        const Settings before = s;
        c.check(s.clamped());
        // False when the record holds a NaN, because such a record does not equal itself. The
        // check for an untouched input is left out then, since it would fail for an unchanged
        // record.
        if (before == before) {
            EXPECT_EQ(s, before) << "clamped leaves its input alone";
        }
    }
    // Clamping must not move a default, so each default has to lie inside its own range or among
    // its own choices.
    EXPECT_EQ(Settings::defaults().clamped(), Settings::defaults());
}

TEST(SettingsRead, Cases) {
    struct Case {
        const char* text;
        std::function<void(const Settings&)> check;  // null: the text is refused
    };
    const Settings d = Settings::defaults();
    // Beyond single values, the table fixes some general rules. A known key given twice is refused
    // even when both values are equal, while unknown keys are skipped, repeated or not. A wrong
    // type, a comma at the end, a byte order mark, text after the record and invalid UTF-8 are
    // each refused as a whole; no part of such a text is kept.
    const std::vector<Case> cases = {
        {"{}",
         [&](const Settings& s) {
             // A missing layout_version reads as 0, although the default record holds 1. A file
             // without the key can so be told from one written with it, while the other fields
             // take their defaults.
             EXPECT_EQ(s.layout_version, 0u);
             Settings want = d;
             want.layout_version = 0;
             EXPECT_EQ(s, want);
         }},
        {" {\"music_volume\": 2.5}\n ",
         [](const Settings& s) {
             // Reading keeps 2.5 as it stands, and only clamped() brings it down to 1.
             EXPECT_EQ(s.music_volume, 2.5f);
             EXPECT_EQ(s.clamped().music_volume, 1.0f);
         }},
        {R"({"map_first_tune": {"pitch": 40}})",
         [](const Settings& s) {
             // A tune given in part keeps the defaults of its other fields, so here only the
             // fourth number, the pitch, changes.
             EXPECT_EQ(s.map_first_tune, (CameraTune{2.5f, 1.0f, 0.7f, 40.0f, 55.0f}));
             EXPECT_EQ(s.clamped().map_first_tune.pitch, 30.0f);
         }},
        {R"({"map_first_tune": {"pitch": null, "zoom": [1]}, "map_third_tune": {"fov": 80}})",
         [](const Settings& s) {
             // Inside a tune null counts as a missing field, and the unknown "zoom" is skipped
             // whatever it holds. In place of the whole tune null is refused, as the next row
             // shows.
             EXPECT_EQ(s.map_first_tune, ui::view25::FIRST_PERSON);
             EXPECT_EQ(s.map_third_tune, (CameraTune{3.0f, 1.0f, 1.0f, 12.0f, 80.0f}));
         }},
        {R"({"map_first_tune": null})", nullptr},
        {R"({"map_first_tune": {"pitch": 1, "pitch": 2}})", nullptr},
        {R"({"map_first_tune": {"pitch": "2"}})", nullptr},
        {R"({"map_mist": true})",
         [](const Settings& s) { EXPECT_EQ(s.map_mist, ui::mist::MistMode::Clouds); }},
        {R"({"map_mist": false})",
         [](const Settings& s) { EXPECT_EQ(s.map_mist, ui::mist::MistMode::Off); }},
        {R"({"map_mist": "Flat"})",
         [](const Settings& s) { EXPECT_EQ(s.map_mist, ui::mist::MistMode::Flat); }},
        {R"({"map_mist": 3})",
         [](const Settings& s) { EXPECT_EQ(s.map_mist, ui::mist::MistMode::Billows); }},
        {R"({"formation_controls": "original"})",
         [](const Settings& s) {
             // "original" is accepted as another word for the both mode but is not written again:
             // the file says "both" from then on. The match is exact, so "Both" with a capital is
             // refused.
             EXPECT_EQ(s.formation_controls, ui::unit_drag::Controls::Both);
             EXPECT_NE(s.file_text().find(R"("formation_controls": "both")"), std::string::npos);
         }},
        {R"({"formation_controls": "Both"})", nullptr},
        {R"({"map_mist": 4})", nullptr},
        {R"({"map_mist": "Simple"})", nullptr},
        {R"({"map_mist": null})", nullptr},
        {R"({"display": "Windowed"})", nullptr},
        {R"({"display": 0})", nullptr},
        {R"({"display": "fullscreen"})",
         [](const Settings& s) { EXPECT_EQ(s.display, ui::display::DisplayMode::Fullscreen); }},
        {R"({"map_anim": "on"})", nullptr},
        {R"({"crt_quality": "High", "orientation": "portrait", "updates": "always"})",
         [](const Settings& s) {
             // Each choice has its own spelling, "High" with a capital but "portrait" without, so
             // a new one needs its exact word tested.
             EXPECT_EQ(s.crt_quality, ui::crt::Quality::High);
             EXPECT_EQ(s.orientation, ui::display::Orientation::Portrait);
             EXPECT_EQ(s.updates, update::Mode::Always);
         }},
        {R"({"later_option": {"a": [1, {"b": null}]}, "sfx_volume": 0.25, "later_option": 3})",
         [](const Settings& s) { EXPECT_EQ(s.sfx_volume, 0.25f); }},
        {R"({"music_volume": 0.5, "music_volume": 0.5})", nullptr},
        {R"({"anim_speed": null})", [](const Settings& s) { EXPECT_FALSE(s.anim_speed); }},
        {R"({"anim_speed": 150})",
         [](const Settings& s) {
             EXPECT_EQ(s.anim_speed, 150.0f);
             EXPECT_EQ(s.clamped().anim_speed, 99.0f);
         }},
        {R"({"music_volume": 1e39, "sfx_volume": -1e39, "ui_scale": 1e39, "text_size": -1e39,
             "minimap_size": [1e39, -1e39], "map_sprite_size": 1e39, "map_render_scale": -1e39,
             "map_zoom": 1e39, "anim_speed": -1e39, "scroll_speed": 1e39, "walk_speed": 1e39,
             "map_third_tune": {"flat": 1e39, "strength": -1e39, "height": 1e39, "pitch": -1e39,
                                "fov": 1e39},
             "map_first_tune": {"flat": -1e39, "strength": 1e39, "height": -1e39, "pitch": 1e39,
                                "fov": -1e39},
             "music_muted": true})",
         // Beyond the float range is an infinity, and each field's non-finite rule holds.
         [](const Settings& read) {
             constexpr float INF = std::numeric_limits<float>::infinity();
             const Settings s = read.clamped();
             // This key comes last in the text, so it shows that the numbers out of range did not
             // stop the reading.
             EXPECT_TRUE(s.music_muted);
             EXPECT_EQ(s.music_volume, 0.5f);
             EXPECT_EQ(s.sfx_volume, 0.5f);
             EXPECT_EQ(s.ui_scale, 0.0f);
             EXPECT_EQ(s.text_size, 1.0f);
             // Clamping has no rule for this field, so both infinities are still there afterwards.
             EXPECT_EQ(s.minimap_size, (std::array<float, 2>{INF, -INF}));
             EXPECT_EQ(s.map_sprite_size, 1.5f);
             EXPECT_EQ(s.map_render_scale, 1.0f);
             EXPECT_EQ(s.map_zoom, 1.0f);
             EXPECT_FALSE(s.anim_speed);
             EXPECT_FALSE(s.scroll_speed);
             EXPECT_FALSE(s.walk_speed);
             // All five numbers of each tune were infinite, so each field falls back and the whole
             // default tune comes out.
             EXPECT_EQ(s.map_third_tune, Settings{}.map_third_tune);
             EXPECT_EQ(s.map_first_tune, Settings{}.map_first_tune);
             // Written back, it reads again; the endless minimap size is written as its default.
             Settings back = s;
             back.minimap_size = Settings{}.minimap_size;
             EXPECT_EQ(Settings::read(s.file_text()), back);
         }},
        {R"({"holiday_asked": -5})", [](const Settings& s) { EXPECT_EQ(s.holiday_asked, -5); }},
        {R"({"frame_cap": -1})", nullptr},
        {R"({"frame_cap": 30.0})", nullptr},
        {R"({"frame_cap": 3e1})", nullptr},
        {R"({"frame_cap": 4294967296})", nullptr},
        {R"({"frame_cap": 4294967295})",
         [](const Settings& s) { EXPECT_EQ(s.frame_cap, 4294967295u); }},
        {R"({"holiday_asked": 1.5})", nullptr},
        {R"({"ui_scale": 2})", [](const Settings& s) { EXPECT_EQ(s.ui_scale, 2.0f); }},
        {R"({"ui_scale": "2"})", nullptr},
        {R"({"music_muted": 0})", nullptr},
        {R"({"minimap_size": [300, 200.5]})",
         [](const Settings& s) {
             // Whole and fractional numbers may be mixed in the pair, but it needs exactly two of
             // them.
             EXPECT_EQ(s.minimap_size, (std::array<float, 2>{300.0f, 200.5f}));
         }},
        {R"({"minimap_size": [300]})", nullptr},
        {R"({"minimap_size": [1, 2, 3]})", nullptr},
        {R"({"keys": [["QuickSave", "F9"], ["x", "y"]]})",
         [](const Settings& s) {
             // Names that mean nothing to the program, such as "x", are kept as they are; reading
             // checks the shape and not the words.
             const std::vector<std::pair<std::string, std::string>> want = {{"QuickSave", "F9"},
                                                                            {"x", "y"}};
             EXPECT_EQ(s.keys, want);
         }},
        {R"({"keys": [["QuickSave"]]})", nullptr},
        {R"({"music_volume": 0.5,})", nullptr},
        {"\xEF\xBB\xBF{}", nullptr},
        {R"({} {})", nullptr},
        {R"({}x)", nullptr},
        {"{\"holiday_previous\": \"a\xFF\"}", nullptr},
        {"", nullptr},
        {"null", nullptr},
        {R"({"studio": {}})", [&](const Settings& s) { EXPECT_EQ(s.studio, d.studio); }},
        {R"({"studio": {"scale": 1.5}})", nullptr},
        {R"({"studio": {"scale": -1}})", nullptr},
        {R"({"studio": {"scale": 150, "unknown": true}})",
         [](const Settings& s) { EXPECT_EQ(s.studio.scale, 150u); }},
        {R"({"studio": {"keys": {}, "keys": {}}})", nullptr},
        {R"({"studio": [{"a": "1"}, {}, [{"path": "p"}, {"opened": 7, "x": 0}], 2]})",
         [](const Settings& s) {
             // The studio part may also be a list, with its values in the order layouts, keys,
             // recent, scale and field_keys. This one stops after scale, so field_keys keeps its
             // default. A sixth value is refused.
             EXPECT_EQ(s.studio.layouts.at("a"), "1");
             ASSERT_EQ(s.studio.recent.size(), 2u);
             // An entry without "opened" gets 0, and the next one, without "path", gets an empty
             // path.
             EXPECT_EQ(s.studio.recent[0], (ui::audio::RecentPackage{"p", 0}));
             EXPECT_EQ(s.studio.recent[1], (ui::audio::RecentPackage{"", 7}));
             EXPECT_EQ(s.studio.scale, 2u);
             EXPECT_FALSE(s.studio.field_keys);
         }},
        {R"({"studio": [{}, {}, [], 0, false, 1]})", nullptr},
        {R"({"studio": {"recent": [{"path": "p", "path": "q"}]}})", nullptr},
        {R"({"studio": {"recent": [{"opened": -1}]}})", nullptr},
        {"[0.5, 0.7, true]",
         [&](const Settings& s) {
             // The whole record may be a list as well. Three values fill the first three fields,
             // and the rest are treated as missing keys, so layout_version is 0 again.
             EXPECT_EQ(s.music_volume, 0.5f);
             EXPECT_EQ(s.sfx_volume, 0.7f);
             EXPECT_TRUE(s.music_muted);
             EXPECT_EQ(s.layout_version, 0u);
             EXPECT_EQ(s.studio, d.studio);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = Settings::read(c.text);
        // An empty function counts as false, which sends the rows marked nullptr to the branch
        // that expects a refusal.
        if (c.check) {
            // This has to be an ASSERT: it leaves the test before the next line uses a result that
            // is not there.
            ASSERT_TRUE(r) << record::message(r.error());
            c.check(*r);
        } else {
            EXPECT_FALSE(r);
            // The message is read only after a real refusal; the EXPECT above does not stop the
            // test, and a successful result has no error to ask for.
            if (!r) {
                EXPECT_FALSE(record::message(r.error()).empty());
            }
        }
    }
}

TEST(SettingsRead, ArrayFormTakesAllFieldsAndNoMore) {
    const Settings s = unusual();
    // The array form: the values of the compact text, in the stored order.
    std::string array = "[";
    // The compact text gives the stored order, which the value tree would not, as its keys are
    // sorted by name.
    const std::string compact = s.compact_text();
    record::Reader in(compact);
    ASSERT_TRUE(in.begin_object({}));
    std::string_view key;
    bool first = true;
    // Each key is read and dropped, and its value is written again as text, which leaves a list of
    // bare values.
    while (in.next_key(key)) {
        record::Value v;
        ASSERT_TRUE(in.read(v));
        // The comma goes before each value but the first, because the reader refuses one at the
        // end.
        if (!first) array += ",";
        first = false;
        array += record::to_text(v);
    }
    // The closing bracket is added only here, so that the next line can put one more value into
    // the same list.
    EXPECT_EQ(read_ok(array + "]"), s);
    // One value too many is refused, even a null.
    EXPECT_FALSE(Settings::read(array + ",null]"));
}

TEST(SettingsRead, LayoutsInAnotherOrderAreEqual) {
    const Settings a = read_ok(R"({"studio": {"layouts": {"b": "2", "a": "1"}}})");
    const Settings b = read_ok(R"({"studio": {"layouts": {"a": "1", "b": "2"}}})");
    // Layouts are kept by name, so the order in the text is lost. They are written in name order,
    // and equal records give the same file.
    EXPECT_EQ(a, b);
    EXPECT_NE(a.file_text().find("\"layouts\": {\n      \"a\": \"1\",\n      \"b\": \"2\"\n    },"),
              std::string::npos);
}

}  // namespace
