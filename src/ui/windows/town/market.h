// The market tab: the shop's goods (buy side) or the hero's sellable pack
// items (sell side) as a searchable, filterable, sortable price list beside
// the chosen item's description, the hero's gold and the trade buttons; in
// the tall phone layout the same pane stacked in a column. The lists are
// built again every frame; the view keeps only the side, the order, the
// group, the search text, the scroll and the chosen row (a position in the
// sorted list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "runtime/search.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/shop_list.h"

namespace ui::building_view {

// One frame's lists of a side, each indexed by source position: the goods
// of the shop (buy) or the sellable pack cells (sell) with their items,
// prices and names, and the source positions by price, cheapest first.
struct MarketLists {
    std::vector<rules::content::ItemId> items;
    std::vector<std::uint64_t> cells;  // sell side: the pack cell of each source
    std::vector<std::int32_t> prices;
    std::vector<std::string> names;
    std::vector<std::size_t> base;
};
MarketLists market_lists(const rules::game::Game& game, std::uint8_t side);

// The pack cells that hold an item the shop may buy, in pack order.
std::vector<std::uint64_t> sellable_cells(const rules::game::Game& game);

// The rows of the sorted positions (the price list's entries).
std::vector<ShopRow> market_rows(const rules::game::Game& game, const MarketLists& lists,
                                 std::span<const std::size_t> sorted, std::uint8_t side);

// A shown row: its position in the rows and the search's highlight.
struct ShownRow {
    std::size_t row = 0;
    std::optional<search::Range> mark;
};
// The rows of the view's group that match its search text, in row order;
// `grouped` (when given) receives how many rows the group holds.
std::vector<ShownRow> shown_rows(const rules::game::Game& game, std::span<const ShopRow> rows,
                                 std::uint8_t group, std::string_view search,
                                 std::size_t* grouped = nullptr);

// One frame's lists of the view's side, order, group and search.
struct MarketFrame {
    MarketLists lists;
    std::vector<std::size_t> sorted;  // source positions in the view's order
    std::vector<ShopRow> rows;        // one a sorted position
    std::vector<ShownRow> shown;
    std::size_t grouped = 0;
};
MarketFrame market_frame(const rules::game::Game& game, const BuildingView& view);

// Trades the chosen row: buys it or sells it, writes the outcome into the
// message line, and after a trade keeps the choice within the new list.
void market_trade(rules::game::Game& game, BuildingView& view, std::optional<std::string>& notice,
                  std::span<const std::size_t> sorted, std::span<const std::uint64_t> cells);

// The market tab for one frame; the screen its hall offers ask for.
std::optional<Screen> market(Frame& in, const gfx::Rect& window, BuildingView& view);
// The whole pane in the phone layout.
void market_phone(Frame& in, const gfx::Rect& window, BuildingView& view);
// The rectangle the phone layout's panes are measured in: the window less
// the part of its title band that could not be lifted above it and the
// band's growth by the text size.
gfx::Rect market_phone_area(const gfx::Rect& window);

}  // namespace ui::building_view
