// The game-wide record of the player's choices, kept in "audio.json" in the
// save root: sound, screen and interface, the world-map view and camera, the
// look of the map, the holiday look, battle and rule switches, key bindings
// and the studio's preferences.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "record/fwd.h"
#include "record/reader.h"
#include "record/value.h"
#include "settings/choices.h"

namespace ui::audio {

// The record's file in the save root.
inline constexpr std::string_view FILE_NAME = "audio.json";

// A package the studio opened lately.
struct RecentPackage {
    std::string path;
    std::uint64_t opened = 0;  // when it was last opened, as the studio counts

    bool operator==(const RecentPackage&) const = default;
};

// The studio's part of the settings: its named layouts, its own key bindings,
// the recently opened packages, a scale and one switch.
struct StudioPrefs {
    std::map<std::string, std::string> layouts;
    std::map<std::string, std::string> keys;
    std::vector<RecentPackage> recent;
    std::uint32_t scale = 0;
    bool field_keys = false;

    bool operator==(const StudioPrefs&) const = default;
};

void to_json(record::Writer& out, const RecentPackage& v);
bool from_json(record::Reader& in, RecentPackage& v);
void to_json(record::Writer& out, const StudioPrefs& v);
bool from_json(record::Reader& in, StudioPrefs& v);

// A camera tune as a file gives it: each of the five values may be missing.
struct PartialTune {
    std::optional<float> flat;
    std::optional<float> strength;
    std::optional<float> height;
    std::optional<float> pitch;
    std::optional<float> fov;

    bool operator==(const PartialTune&) const = default;

    // The tune with every missing value taken from `defaults`.
    view25::CameraTune over(const view25::CameraTune& defaults) const;
};

void to_json(record::Writer& out, const PartialTune& v);
bool from_json(record::Reader& in, PartialTune& v);

// The record, fields in their stored order. Equality compares every field
// (a NaN never equals itself), so a record holding one never equals a copy.
struct Settings {
    float music_volume = 0.6f;
    float sfx_volume = 0.8f;
    bool music_muted = false;
    bool sfx_muted = false;
    bool show_fps = false;
    std::optional<bool> touchpad;
    std::optional<display::Orientation> orientation;
    std::optional<bool> expert_ai;  // none: the older game's "OptValue9"
    bool max_ai = false;
    bool max_guard = true;
    std::optional<bool> wide_row;
    display::DisplayMode display = display::DisplayMode::Windowed;
    float ui_scale = 0.0f;  // 0: automatic
    float text_size = 1.0f;
    bool large_windows = false;
    std::uint32_t layout_version = 1;  // 0 when a file lacks it: migrated on load
    std::optional<std::array<float, 2>> minimap_size;
    minimap::Corner minimap_corner = minimap::Corner::TopRight;
    display::BarSize bottom_bar_size = display::BarSize::Large;
    bool keep_xp_on_promotion = false;
    bool keep_formation = true;
    bool hit_shake = false;
    bool battle_marks = true;
    bool army_list = false;
    bool map_tilt = false;
    bool map_first_person = false;
    bool map_horizon = false;
    bool map_globe = false;
    bool map_eyes = false;
    view25::CameraTune map_third_tune = view25::THIRD_PERSON;
    bool map_auto_turn = false;
    view25::CameraTune map_first_tune = view25::FIRST_PERSON;
    float map_sprite_size = 1.5f;
    float map_render_scale = 1.0f;
    std::uint32_t frame_cap = 0;  // 0: no cap
    bool map_twist = false;
    bool leader_caption = true;
    bool chronicle_summary = true;
    bool battery_saver = false;
    bool record_game = true;
    bool debug_mode = false;
    map_anim::Mode map_anim = map_anim::Mode::On;
    update::Mode updates = update::Mode::Ask;
    float map_zoom = 1.0f;
    bool zoom_locked = false;
    bool map_extended = false;
    daylight::LightMode map_light = daylight::LightMode::Off;
    std::uint32_t map_light_cycle = 24;  // minutes
    std::uint32_t map_light_hour = 18;
    bool map_steady = true;
    daylight::ShadowMode map_shadows = daylight::ShadowMode::Painted;
    std::optional<lights::Quality> map_light_quality;
    mist::MistMode map_mist = mist::MistMode::Off;
    bool map_live_water = false;
    bool map_ground_blend = true;
    terrain::NaturalGround map_natural_ground = terrain::NaturalGround::Off;
    bool map_cloud_shadows = false;
    world_view::decor::DecorLevel map_decor = world_view::decor::DecorLevel::Off;
    crt::Strength crt = crt::Strength::Off;
    std::optional<crt::Quality> crt_quality;
    bool crt_curve = false;
    main_menu::MenuFrame menu_frame = main_menu::MenuFrame::Stretched;
    bool map_weather = false;
    bool map_living = false;
    bool map_holiday = false;
    bool map_snowfall = true;
    std::optional<std::int64_t> holiday_asked;  // year of the season last asked
    bool holiday_pending = false;
    // The game before the switch to the Christmas mod: none while no switch
    // was made, "" for the base game, else a mod id.
    std::optional<std::string> holiday_previous;
    water::FrameRate map_water_rate = water::FrameRate::EveryFrame;
    water::Quality map_water_quality = water::Quality::High;
    std::optional<float> anim_speed;
    ka_font::FontMode font = ka_font::FontMode::Original;
    std::optional<float> scroll_speed;
    std::optional<float> walk_speed;
    std::optional<bool> no_sound;
    std::optional<bool> hints_off;   // none: "OptValue6"
    std::optional<bool> pursue;      // none: "OptValue7"
    std::optional<bool> autosave;    // none: "OptValue8"
    std::optional<bool> impossible;  // none: "OptValue10"
    unit_drag::Controls formation_controls = unit_drag::Controls::Both;
    // [action name, key name], in the order the player bound them.
    std::vector<std::pair<std::string, std::string>> keys;
    std::optional<std::string> studio_package;
    StudioPrefs studio;

    bool operator==(const Settings&) const = default;

    // The default record (a value-initialised one is the same).
    static Settings defaults() { return Settings{}; }

    // A copy with every bounded number brought within its bounds.
    Settings clamped() const;

    // The file's layout: two-space indents, "key": value, no final line break.
    std::string file_text() const;
    // No spaces or line breaks.
    std::string compact_text() const;
    // The value tree, keys sorted by name.
    record::Value value() const;

    // Reads a record from one JSON value followed only by white space. A key
    // missing from the text takes its default, except "layout_version",
    // which is then 0.
    static base::Result<Settings, record::Error> read(std::string_view text);

    // The record from "audio.json", clamped and migrated; the defaults when
    // there is no save root or no readable file. Never fails.
    static Settings load();
    // Writes the record as "audio.json" (parked while the saves move runs,
    // skipped during a performance test and a trailer shot). Writes on every
    // call.
    static void save(const Settings& s);
};

void to_json(record::Writer& out, const Settings& v);
bool from_json(record::Reader& in, Settings& v);

}  // namespace ui::audio
