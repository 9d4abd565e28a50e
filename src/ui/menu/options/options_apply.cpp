/*
 * Resolves the player's settings into the values the rest of the program reads. The reader
 * functions let an explicit setting win and otherwise fall back to the older game's options, and
 * the label functions turn coded values into row texts. `apply_options` writes the results into
 * shared slots, while `follow_settings` builds a fresh set of rule settings and hands it to the
 * game. Both go through the same readers, so a fallback is decided in one place. `OPENED_WITH`
 * links them: while it holds a copy, the touchpad follows that copy and no rule notes are written.
 */
#include "ui/menu/options/options_apply.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "ka/ini.h"
#include "rules/day/step.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "runtime/i18n.h"
#include "ui/core/frame_cap.h"
#include "ui/display/display_follow.h"
#include "ui/draw/crt.h"
#include "ui/input/gestures.h"
#include "ui/input/touchpad.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/map/camera/camera.h"
#include "ui/menu/options/options_rows.h"
#include "ui/menu/options/options_state.h"

namespace ui::main_menu {

namespace {

using audio::Settings;

// A missing option counts as "not one", so callers get false for it.
bool reads_one(const std::optional<std::string>& v) {
    return v && ka::ini::loose_int(*v) == 1;
}

std::string_view trim(std::string_view t) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

// A plain decimal number: an optional sign, digits, at most one point.
std::optional<float> decimal(std::string_view t) {
    // The loop below rejects blanks, so " 50 " is a number only because it is trimmed first.
    t = trim(t);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false;
    bool point = false;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9') {
            digits = true;
        } else if (t[k] == '.' && !point) {
            point = true;
        } else {
            // Stricter than `strtof`, which would also take "1e3", "0x10", "inf" and "nan"; these
            // and a second point give none.
            return std::nullopt;
        }
    }
    // Empty text, "+" and "." end here, while "5." and ".5" pass.
    if (!digits) return std::nullopt;
    // `strtof` needs a terminated string, which a view does not promise, hence the copy. A number
    // too large becomes infinity, which `anim_speed` clamps to 99.
    return std::strtof(std::string(t).c_str(), nullptr);
}

// Casting a float outside the integer's range is undefined, so both ends are caught first. As a
// float, 2147483647 rounds up to 2147483648, which is why the upper test uses `>=`.
std::int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::optional<std::string> option_value(std::string_view key) {
    if (auto v = chrome::option_override(key)) return v;
    return chrome::base_option(key);
}

// A text missing in the Russian interface falls through to the translation, so a caller always has
// something to show.
std::string own(std::string_view section, std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto t = chrome::ui_text(section, key)) return *t;
    }
    return std::string(i18n::tr(english));
}

// The setting is returned as stored; only the older option is clamped, so "150" gives 99 and
// "fast" gives none.
std::optional<float> anim_speed(const Settings& s) {
    if (s.anim_speed) return s.anim_speed;
    const std::optional<std::string> t = option_value("AnimationSpeed");
    if (!t) return std::nullopt;
    const std::optional<float> v = decimal(*t);
    if (!v) return std::nullopt;
    return std::clamp(*v, 0.0f, 99.0f);
}

bool impossible(std::optional<bool> choice) {
    if (choice) return *choice;
    return chrome::texts_present() && reads_one(chrome::base_option("OptValue10"));
}

bool expert_ai(const Settings& s) {
    if (s.expert_ai) return *s.expert_ai;
    return reads_one(option_value("OptValue9"));
}

bool hints_off(const Settings& s) {
    if (s.hints_off) return *s.hints_off;
    return chrome::texts_present() && reads_one(chrome::base_option("OptValue6"));
}

// The missing cases differ: without the older texts pursuit is on, but with them a missing
// "OptValue7" means off.
bool pursue(const Settings& s) {
    if (s.pursue) return *s.pursue;
    if (!chrome::texts_present()) return true;
    return reads_one(chrome::base_option("OptValue7"));
}

// Reads the file's own value, because `apply_options` writes the override of this same key from
// the setting.
bool autosave_shown(const Settings& s) {
    if (s.autosave) return *s.autosave;
    if (!chrome::texts_present()) return true;
    return reads_one(chrome::base_option("OptValue8"));
}

// On touch, 1 reads the same as 0.
std::string updates_label(std::uint8_t updates, bool touch) {
    switch (updates) {
        case 0:
            return std::string(i18n::tr("Ask"));
        case 1:
            return std::string(touch ? i18n::tr("Ask") : i18n::tr("Always"));
        default:
            return std::string(i18n::tr("Off"));
    }
}

// The flags are nested: the eyes flag matters only in first person, and that only while the map is
// tilted.
std::string map_view_label(const Settings& s) {
    if (!s.map_tilt) return std::string(i18n::tr("Flat"));
    if (!s.map_first_person) return "2.5D";
    return std::string(s.map_eyes ? i18n::tr("First person") : i18n::tr("Third person"));
}

std::string far_ground_label(std::uint8_t mode) {
    switch (mode) {
        case 0:
            return std::string(i18n::tr("Up"));
        case 1:
            return std::string(i18n::tr("Horizon"));
        default:
            return std::string(i18n::tr("Globe"));
    }
}

std::string orientation_label(std::uint8_t orientation) {
    switch (orientation) {
        case 0:
            return std::string(i18n::tr("Landscape"));
        case 1:
            return std::string(i18n::tr("Portrait"));
        default:
            return std::string(i18n::tr("Auto"));
    }
}

std::string sprite_size_label(float size) {
    return shortest(size, 2) + "×";
}

std::string menu_frame_label(MenuFrame frame) {
    return std::string(frame == MenuFrame::Cropped ? i18n::tr("Cropped") : i18n::tr("Stretched"));
}

void apply_options(const Settings& s) {
    battle_view::OPTIONS.slot() = {anim_speed(s), s.hit_shake};
    display::MapSwitches& m = display::map_switches();
    // 1-3: the map view and camera, the sprite size, the map's resolution.
    m.tilt_view = s.map_tilt;
    m.first_person = s.map_first_person;
    // The globe wins when both flags are set.
    m.far_ground = s.map_globe ? 2 : s.map_horizon ? 1 : 0;
    m.eyes = s.map_eyes;
    world_view::set_tunes(s.map_third_tune, s.map_first_tune);
    m.auto_turn = s.map_auto_turn;
    // Clamping would let NaN through, so a non-finite size becomes 1.5 instead.
    m.sprite_view =
        std::isfinite(s.map_sprite_size) ? std::clamp(s.map_sprite_size, 0.5f, 3.0f) : 1.5f;
    m.map_scale = 1.0f;
    // Only these three scales are passed on: a stored 0.7501 becomes 0.75, while 0.6 matches none
    // and leaves 1.0.
    for (const float step : {1.0f, 0.75f, 0.5f}) {
        if (std::fabs(s.map_render_scale - step) <= 0.001f) {
            m.map_scale = step;
            break;
        }
    }
    // 4-6: the frame cap, the screen effect, battery and twist.
    frame_cap::SETTING.store(frame_cap::stored(s.frame_cap));
    crt::SETTING.slot() = crt::Setting{s.crt_curve, s.crt, s.crt_quality};
    frame_cap::BATTERY.store(s.battery_saver);
    gestures::TWIST.slot() = s.map_twist;
    // 7-8: the two overrides the older game's readers see.
    chrome::set_option_override(
        "ScrollSpeed", s.scroll_speed ? std::optional<std::string>(std::to_string(
                                            static_cast<long long>(std::llround(*s.scroll_speed))))
                                      : std::nullopt);
    // An unset autosave passes no value rather than "0", so unset and switched off stay distinct.
    chrome::set_option_override(
        "OptValue8",
        s.autosave ? std::optional<std::string>(*s.autosave ? "1" : "0") : std::nullopt);
    // 9-11: hints, the arrangement controls, the touchpad (the opening copy's
    // while the window is open).
    widgets::HINTS.slot() = !hints_off(s);
    unit_drag::CONTROLS.slot() = s.formation_controls;
    const std::optional<Settings>& opened = OPENED_WITH.slot();
    touchpad::SETTING.slot() = opened ? opened->touchpad : s.touchpad;
}

void follow_settings(const Settings& s, rules::game::Game& game) {
    // 1: the walking speed.
    float walk = 100.0f;
    // The setting may reach 200 but the older option only 100; with neither, the speed is 100.
    if (s.walk_speed) {
        walk = std::clamp(*s.walk_speed, 0.0f, 200.0f);
    } else {
        if (auto t = chrome::base_option("WalkSpeed"))
            walk = std::clamp(static_cast<float>(ka::ini::loose_int(*t)), 0.0f, 100.0f);
    }
    // 2-3: the rule settings.
    rules::game::RuleSettings rs;
    // Rounding comes before the conversion, which would otherwise cut 149.6 to 149; a NaN speed
    // ends as 0.
    rs.walk_pace = rules::game::walk_pace(saturate(std::round(walk)));
    rs.improved_ai = expert_ai(s);
    rs.max_ai = s.max_ai;
    rs.max_guard = s.max_guard;
    // The whole set is replaced below, so this value is carried over from the game to survive.
    rs.keep_xp_on_promotion = rules::game::rule_settings(game).keep_xp_on_promotion;
    rs.keep_formation = s.keep_formation;
    rs.allow_unit_benching = true;
    rs.pursue = pursue(s);
    rules::game::set_rule_settings(game, rs);
    // 4: the display switches.
    game.battle_marks = s.battle_marks;
    game.army_list = s.army_list;
    game.leader_caption = s.leader_caption;
    // 5: the noted rule choices, while the window is closed.
    if (!OPENED_WITH.slot()) {
        // With `max_ai` off the empty list is still passed on.
        std::vector<std::pair<std::string, std::string>> notes;
        if (s.max_ai) notes.emplace_back("Battle AI strength", "Maximum (Morvek)");
        rules::game::note_settings(game, notes);
    }
}

}  // namespace ui::main_menu
