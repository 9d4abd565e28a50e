// The ways out of a running game or battle: the exit dialog in the app's
// look (leaving the world map) or the plain battle look, and the battle exit
// dialog in the older game's own battle exit window. Each is immediate mode:
// the caller calls it every frame while it is open and keeps the restart
// flag, which is set while the restart question shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::saves {

// In this order; the shell's seam answers a choice by its position.
enum class ExitChoice : std::uint8_t { Quit, ToMenu, Restart, Keys, Photo, Retreat, BattleCode };

// The frame's choice (none while nothing is chosen) and whether the dialog
// was closed.
using ExitResult = std::pair<std::optional<ExitChoice>, bool>;

// One button of a dialog's row: its label and choice (none: Cancel) and its
// listed width in units (0 where the look shares the row equally).
struct ExitButton {
    std::string label;
    std::optional<ExitChoice> choice;
    float width = 0;
    bool operator==(const ExitButton&) const = default;
};

// Paragraphs split at "\n", each wrapped to `width` at `size`; an empty
// paragraph stays an empty line.
std::vector<std::string> paragraph_lines(std::string_view text, float width, float size);

// The row of exit_dialog for the look, in order.
std::vector<ExitButton> exit_buttons(bool in_battle, bool app_look, bool can_retreat, bool touch);

// The window of ways out. `title` and `text` are translated by the caller.
ExitResult exit_dialog(std::string_view title, std::string_view text, bool& restart, bool in_battle,
                       bool app_look, bool can_retreat);

// A row of the battle exit window fitted to its 634 units: the widths, the
// gap and the margin.
struct ExitRow {
    std::vector<float> widths;
    float gap = 0;
    float margin = 0;
    bool operator==(const ExitRow&) const = default;
};
// Starts from `start` widths, each at least its `least` (label plus 12).
ExitRow fit_exit_row(const std::vector<float>& start, const std::vector<float>& least, bool touch);
// The buttons' left edges in units from the window's left: one after the
// other, the last aligned right with the mouse.
std::vector<float> exit_row_lefts(const ExitRow& row, bool touch);

// The battle exit window's buttons: art name, label, choice and start width.
struct BattleExitButton {
    std::string_view art;
    std::string label;
    std::optional<ExitChoice> choice;
    float start = 0;
    bool operator==(const BattleExitButton&) const = default;
};
std::vector<BattleExitButton> battle_exit_buttons(bool can_retreat, bool touch);

// Whether the battle exit dialog falls back to the plain battle look.
bool battle_exit_plain();

// The battle's ways out, in the window of the older game's art or the plain
// battle look; the window scale is the exit windows' while it draws.
ExitResult battle_exit_dialog(bool& restart, bool can_retreat,
                              const std::optional<std::string>& notice);
// The older game's battle exit window.
ExitResult battle_exit_window(std::string_view title, std::string_view warning, bool& restart,
                              bool can_retreat, const std::optional<std::string>& notice);

}  // namespace ui::saves
