// What the building window's shop panes share: the five list orders of a
// shop's rows, the scrollable price list (picture, name, price) and the
// hero's gold with its icon and label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "runtime/search.h"

namespace ui::assets {
class Assets;
}

namespace ui::building_view {

// One row of a price list.
struct ShopRow {
    std::optional<rules::content::ItemId> item;
    std::string name;
    std::string price;
    bool too_dear = false;
    bool operator==(const ShopRow&) const = default;
};

// The rows (source indices) in a list order: 0 as given, 1 by name A–Z,
// 2 by name Z–A, 3 dearest first, 4 cheapest first; any other as 1. Equal
// names or prices keep the given order. `names` and `prices` are indexed
// by source index.
std::vector<std::size_t> sorted_rows(std::span<const std::size_t> rows,
                                     std::span<const std::string> names,
                                     std::span<const std::int32_t> prices, std::uint8_t order);

// One price list's place and look: left x, top y and width w in pixels, n
// visible rows of h design units, text size t in design units.
struct PriceList {
    float x = 0;
    float y = 0;
    float w = 0;
    std::uint32_t n = 6;
    float h = 186.0f / 7.0f;
    float t = 17;
};

// Draws the rows from `scroll` on (kept within the last page) in the
// current face, `selected` lit when visible, each row's highlight (a byte
// range of its name; the list may be shorter than the rows) where it stays
// within the shortened name; the position of a row clicked this frame.
std::optional<std::size_t> price_list_in_face(const assets::Assets* assets,
                                              std::span<const ShopRow> rows,
                                              std::span<const std::optional<search::Range>> marks,
                                              std::optional<std::size_t> selected,
                                              std::uint64_t& scroll, const PriceList& at);

// The hero's gold with its icon and label, centred in the rectangle, in the
// current face.
void gold_group_in_face(const rules::game::Game& game, const gfx::Rect& rect);

}  // namespace ui::building_view
