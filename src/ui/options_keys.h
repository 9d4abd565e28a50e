// The key bindings window: the eighteen keyboard actions with their keys,
// listening for a new key after a click on an action's key button, the
// defaults, and the changed bindings kept in the settings' `keys`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "local.h"
#include "ui/audio/settings.h"
#include "ui/keymap.h"

namespace ui::main_menu {

// The action waiting for a new key, or none. Folds into the key map's own
// slot when it has one.
inline constinit local::Local<std::optional<keymap::Action>> LISTENING{
    [] { return std::optional<keymap::Action>{}; }};

// The key map's operations the window needs; kept here until the key map
// offers them. A key's stored name, or none for a key that cannot be bound.
std::optional<std::string> key_name(keymap::KeyCode key);
// The key button's text: the name, "~" for the grave accent, "?" unnamed.
std::string key_display(keymap::KeyCode key);
// Binds `key` to the action; another action that held it gets the action's
// old key (EndEndlessWait and QuickSave may share one).
void assign(keymap::Bindings& bindings, keymap::Action action, keymap::KeyCode key);
// The [action, key] pairs of every action off its default key, in order.
std::vector<std::pair<std::string, std::string>> changed_keys(const keymap::Bindings& bindings);

// The translated label of an action.
std::string action_label(keymap::Action action);

// Once a frame after the key buttons: ends or takes the listening.
void take_new_key(audio::Settings& settings, std::optional<keymap::Action> listening,
                  bool started_now);
// Draws the window; true when it closed.
bool keys_window(audio::Settings& settings, bool in_game);
// The touch layout's action labels: one line fitted, or wrapped lines
// centred in the row.
void keys_window_upright(std::string_view label, gfx::Rect area, float size,
                         const std::vector<std::string>& lines, float row_h);

}  // namespace ui::main_menu
