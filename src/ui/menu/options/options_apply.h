// Applying the options: the readers that follow the older game's own options
// while a setting is unset, the small value labels of the rows, and the two
// functions the app calls every frame — `apply_options` (the view, frame
// rate, screen effect and input values) and `follow_settings` (the running
// game's rule options).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/local.h"
#include "settings/settings.h"
#include "ui/battle/view.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/widgets/tooltip.h"

namespace rules::game {
struct Game;
}

namespace ui::main_menu {

// The older game's own text (Russian interface; overrides first in section
// "Options"), else the translated English text.
std::string own(std::string_view section, std::string_view key, std::string_view english);
// An older-game option: the override first, then the file's "Options".
std::optional<std::string> option_value(std::string_view key);
// The battle animation speed 0..99: the setting, else the older game's
// "AnimationSpeed" (overrides first); none when neither is a number.
std::optional<float> anim_speed(const audio::Settings& settings);
// The impossible difficulty: the choice, else the older game's "OptValue10"
// (overrides not consulted).
bool impossible(std::optional<bool> choice);
// The improved battle AI: the setting, else "OptValue9" (overrides first).
bool expert_ai(const audio::Settings& settings);
// Hints off: the setting, else "OptValue6" when the older texts are present.
bool hints_off(const audio::Settings& settings);
// Pursuit: the setting, else on without the older texts, else "OptValue7".
bool pursue(const audio::Settings& settings);
// Autosave as the General tab shows it: the setting, else on without the
// older texts, else "OptValue8".
bool autosave_shown(const audio::Settings& settings);

// Value labels, translated unless noted.
std::string updates_label(std::uint8_t updates, bool touch);
std::string map_view_label(const audio::Settings& settings);
// The far ground in effect: 0 up, 1 horizon, 2 globe.
std::string far_ground_label(std::uint8_t mode);
std::string orientation_label(std::uint8_t orientation);
// The size rounded to two decimals in its shortest form and "×" ("1.5×").
std::string sprite_size_label(float size);
std::string menu_frame_label(MenuFrame frame);

// Once a frame: the battle screen's options, then the view, frame-rate,
// screen-effect and input options into the values their owners read.
void apply_options(const audio::Settings& settings);
// Once a frame while a game is loaded: the rule options into the game (a
// player action only when one changed), its display switches, and the
// noted rule choices while the options window is closed.
void follow_settings(const audio::Settings& settings, rules::game::Game& game);

}  // namespace ui::main_menu
