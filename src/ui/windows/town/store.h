// The store tab: the items lying in the building's store above, the hero's
// pack below, each as a scrolling grid of cells; a press on a store item
// takes it into the pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

// A pane's grid of square cells: the inner area, the cell side (0 when not
// one cell fits), columns and visible rows.
struct CellGrid {
    gfx::Rect inner;
    float cell = 0;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    bool operator==(const CellGrid&) const = default;
};
CellGrid cell_grid(const gfx::Rect& pane, float k);
// The rows a grid of `count` entries scrolls through: one past the full
// rows, at least the visible ones.
std::uint64_t grid_rows(const CellGrid& grid, std::size_t count);

using Cell = std::optional<rules::content::ItemId>;
struct GridAnswer {
    std::optional<std::size_t> pressed;  // an entry that holds an item
    Cell hovered;
};
// One grid of entries over the pane, scrolled from `top`: the cells with
// their paper and items, the wheel and the scroll bar; with `takes` the
// entry pressed this frame. Nothing when not one cell fits.
GridAnswer store_grid(const gfx::Rect& pane, std::span<const Cell> entries, std::uint64_t& top,
                      const assets::Assets* assets, bool takes);

// The store tab for one frame: at most one take.
void store(Frame& in, const gfx::Rect& window, BuildingView& view);

}  // namespace ui::building_view
