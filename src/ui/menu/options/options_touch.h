// The options window on touch screens: the whole width of a tall screen or
// a centred band of a wide one, the tabs in a grid above the rows (tall) or
// in a scrolling column beside them (wide), and the General tab with large
// sliders and check rows. Lengths in u, the screen density.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "settings/settings.h"

namespace ui::main_menu {

enum class Outcome : std::uint8_t;

Outcome phone_options(float u, bool in_game, audio::Settings& settings, bool wide_default);
void general_phone(audio::Settings& settings, gfx::Rect pane, float u, float k);
// A marble button with its label grown by the text size while it fits.
bool settings_button(gfx::Rect rect, std::string_view label);
// The wanted widths when they fit with their gaps, else all scaled down.
std::vector<float> bottom_row_widths(float total, const std::vector<float>& wanted, float gap);
// The tab column's scroll offset, kept in TAB_SCROLL.
float tab_column_scroll(gfx::Rect column, float overflow, float u);

// The tabs in rows of three across the width from (x, y).
std::vector<gfx::Rect> tab_grid(std::size_t n, float x, float y, float width, float u);
// The tabs in a column, gaps and heights shrunk to fit; the overflow past
// the column's bottom.
struct TabColumn {
    std::vector<gfx::Rect> tabs;
    float overflow = 0;
};
TabColumn tab_column(std::size_t n, gfx::Rect column, float u);
// A General check row's height for a label of that many lines.
float check_row_height(std::size_t lines, float u);

}  // namespace ui::main_menu
