// The hero's pack as a scrolling grid of square cells, what a click on a
// pack cell or a worn slot does with the item on the pointer, the equip
// refusals' texts, the army window's sheet place, and the pack view's
// chosen group, order and search text, which outlive the window until the
// game ends. The grid
// changes nothing itself: it reports the hovered item and the clicked cell.
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "rules/items/items.h"
#include "rules/items/pack_order.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/per_game.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::items_view {

// The army window's pack search text.
inline constinit per_game::Local<std::string> FILTER{[] { return std::string(); }};
// The chosen item group (0 All).
inline constinit per_game::Local<rules::pack_order::ItemGroup> GROUP{
    [] { return rules::pack_order::ItemGroup{}; }};
// The chosen order (0 as found).
inline constinit per_game::Local<std::uint8_t> SORT{[] { return rules::pack_order::AS_FOUND; }};

// A click on the pack grid: the pack index of the cell when `in_pack`,
// else a cell past the filtered list's end; the cell's rectangle (x, y and
// its side twice).
struct PackClick {
    bool in_pack = false;
    std::size_t index = 0;
    gfx::Rect cell;
    bool operator==(const PackClick&) const = default;
};

// The grid's layout in a rectangle: cell side, columns, visible rows, and
// the rows in total with `shown` filtered entries (none: the whole pack of
// `pack_cells` cells with a spare row to drop into).
struct Grid {
    float cell = 0.0f;
    std::size_t columns = 0;
    std::size_t visible = 0;
    std::size_t total = 0;
    bool operator==(const Grid&) const = default;
};
// Cell side 0 (a rectangle too small for a cell) gives no columns or rows.
Grid grid_of(gfx::Rect rect, std::size_t pack_cells, std::optional<std::size_t> shown);

// Draws the hero's pack in `rect` from row `scroll` (kept within range),
// with `filtered` as the pack indexes to show in order when given; sets
// `hovered` to the item under the pointer. The click on a cell, if any.
std::optional<PackClick> pack_view(const rules::game::Game& game, const assets::Assets& assets,
                                   gfx::Rect rect, std::uint64_t& scroll,
                                   std::optional<std::uint32_t>& hovered,
                                   std::optional<std::span<const std::size_t>> filtered);

// What a click on the grid does with the game: Shift on an item with nothing
// held drinks a potion or puts the item on the hero; otherwise the pack
// press, or the held item back into the pack for a cell past the list. The
// refusal's text, if any.
std::optional<std::string> pack_click(rules::game::Game& game, bool in_pack, std::size_t index);

// A press on worn slot `slot` (0 to 5) of squad unit `squad`: Shift with
// nothing held takes the item off into the pack; otherwise the worn press.
std::optional<std::string> worn_press(rules::game::Game& game, std::size_t squad, std::size_t slot);

// The refusal's text, translated.
std::string equip_error(rules::items::EquipError error);

// The selected unit's sheet at the army window's sheet place for the window
// at `origin`: a band in the portrait layout, else a column. What the sheet
// reports (a worn slot clicked or dropped on).
std::optional<unit_sheet::CellHit> draw_sheet(const assets::Assets& assets,
                                              const rules::content::Content& content,
                                              const unit_sheet::Sheet& sheet, bool interactive,
                                              std::optional<std::uint32_t>& hovered,
                                              gfx::Vec2 origin);

// FILTER emptied.
void clear_pack_filter();

}  // namespace ui::items_view
