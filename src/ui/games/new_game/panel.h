// The scenario list panel: one row per shown group with its star, icon,
// title and run-mark tick, a campaign's chapter lines under its row, the
// "Base game maps" header with its fold, and the picks, favourites and
// starts that clicks make. UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ui/core/scenario_entry.h"
#include "ui/games/new_game/model.h"

namespace ui::new_game {

struct PanelIn {
    std::span<const Row> shown;  // the main list, then the base list when unfolded
    std::size_t main_rows = 0;
    bool has_base = false;  // a base-game list exists, folded or not
    std::span<const ScenarioEntry> entries;
    const Marks* marks = nullptr;
    std::optional<std::string> mod;
    gfx::Rect rect;  // the panel on the screen
    float u = 1.0f;  // the window unit
    float s = 1.0f;  // the text scale, at least 1
    bool portrait = false;
};

struct PanelOut {
    std::size_t picked = 0;
    std::optional<std::size_t> start;  // the class screen with this head entry
    bool open_card = false;
};

// The panel of a landscape window whose top left is (x, y), whose unit is
// u and whose button row starts `buttons_y` units below its top.
gfx::Rect panel_rect(gfx::Vec2 window, float u, float buttons_y);

// Draws the panel and handles its input for this frame. Reads and writes
// PICKED, PICKED_MAP, SCROLL, BASE_OPEN and, through keep_marks, MARKS.
PanelOut list_panel(const PanelIn& in);

// Words of the text in lines no wider than `width` at `size`; a word wider
// than the width stands alone; white space only gives no lines.
std::vector<std::string> wrap_lines(std::string_view text, float width, float size);

// The favourites less every name equal to `name` in any letter case, or
// with `name` added.
std::vector<std::string> toggled_favourite(std::vector<std::string> favourites,
                                           std::string_view name);

}  // namespace ui::new_game
