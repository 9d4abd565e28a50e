// Where everything of the battle screen stands: the window, the side sheet,
// the control buttons, the band between the armies and the cards' grid, in
// the landscape or the portrait layout, all scaled by k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/types.h"
#include "rules/battle/battle.h"

namespace ui::battle_view {

// The card scale s, one side's height A in design units and the visual
// rows and columns of a formation.
struct CardScale {
    float s = 1;
    float side_height = 0;
    std::uint32_t rows = 2;
    std::uint32_t columns = 6;
    bool operator==(const CardScale&) const = default;
};
CardScale card_scale(bool three_rows, std::uint32_t columns);

// The design height of the portrait test.
float design_height(bool three_rows, std::uint32_t columns, bool custom, float text_size);

struct Layout {
    gfx::Rect panel;
    gfx::Rect sheet;
    gfx::Rect controls;
    gfx::Rect divider;
    float card_w = 0;
    float card_h = 0;
    float col_pitch = 0;
    float row_pitch = 0;
    float k = 1;
    float s = 1;
    float first_col_x = 0;
    bool three_rows = false;
    std::uint32_t columns = 6;
    bool portrait = false;

    // At this frame's scale, screen and text size.
    static Layout make(bool three_rows, std::uint32_t columns, bool custom);
    // The same for given values; `portrait` the portrait panel, when used.
    static Layout of(bool three_rows, std::uint32_t columns, bool custom, float k, gfx::Vec2 screen,
                     float text_size, float top, float bar_height, const gfx::Rect* portrait_panel);

    // Whether a side's row and column is a cell of the board: one of the
    // formation's slots. The battle's own grid of cells may list more (a row
    // that stepped forward leaves six behind); those have no place of their
    // own on the board.
    static bool on_board(const rules::formation::Formation& formation, std::uint8_t row,
                         std::uint8_t col) {
        return row < 3 && col < 6 &&
               formation.contains(static_cast<rules::formation::Row>(row), col);
    }
    // The top-left corner of a side's cell.
    gfx::Vec2 cell(const rules::formation::Formation& formation, rules::battle::Team side,
                   std::uint8_t row, std::uint8_t col) const;
    gfx::Rect card(const rules::formation::Formation& formation, rules::battle::Team side,
                   std::uint8_t row, std::uint8_t col) const {
        const gfx::Vec2 at = cell(formation, side, row, col);
        return {at.x, at.y, card_w, card_h};
    }
};

// The distance between two fighters' cards, one card width counting 92.
float card_distance(const Layout& layout, const rules::formation::Formation& formation,
                    const std::vector<rules::battle::Fighter>& fighters, std::size_t a,
                    std::size_t b);

}  // namespace ui::battle_view
