// The key bindings window: the eighteen keyboard actions with their keys,
// listening for a new key after a click on an action's key button, the
// defaults, and the changed bindings kept in the settings' `keys`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/settings.h"
#include "ui/input/keymap.h"

namespace ui::main_menu {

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
