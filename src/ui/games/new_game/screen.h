// The scenario screen of a new game: the list of maps and campaigns, the
// picked one's card, the choice bar, "...", "Next" and "Cancel", with the
// experimental rules window over the whole frame while it is open. Without
// an install or its window art the plain list stands in. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"
#include "ui/games/new_game/model.h"

namespace ui::new_game {

struct BarPort;

// The "...", "Next" and "Cancel" buttons of a window whose rectangle is
// `window`, unit u, button row `buttons_y` units down, at text scale s.
struct SelectButtons {
    gfx::Rect more, next, cancel;
};
SelectButtons select_buttons(gfx::Rect window, float u, float buttons_y, float s, bool portrait);

// One frame; none to stay, else the main menu or the class screen with the
// picked group's head entry. A mod picked on the bar is left in MOD_REQUEST;
// the bar asks `port` for the staged mod list.
std::optional<Screen> scenario_select_screen(const std::vector<ScenarioEntry>& entries,
                                             bool install_present, const Mods& mods,
                                             const std::optional<std::string>& current_mod,
                                             bool busy, bool portrait, BarPort& port,
                                             float* window_top = nullptr);

}  // namespace ui::new_game
