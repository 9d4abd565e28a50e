/*
 * Works out which cells a place covers and looks up the drawing offsets of bridge pictures. Both
 * forms of Footprint::of clamp a size to columns and rows that are never negative, and contains
 * and cells_within test against the edges derived from them. cells only picks a box of at most
 * WALK by WALK cells at the anchor and hands it to cells_within, which does the walking.
 */
#include "rules/world/footprint.h"

#include <algorithm>
#include <array>

#include "rules/world/world.h"

namespace rules::world {

namespace {

using Offset = std::pair<std::int32_t, std::int32_t>;

// By variant: the stone bridge's, then the wooden bridge's.
constexpr std::array<std::array<Offset, 2>, 10> BRIDGE_ANCHORS{{
    {{{2, 27}, {11, 24}}},
    {{{11, 22}, {10, 25}}},
    {{{0, 22}, {11, 24}}},
    {{{11, 22}, {10, 24}}},
    {{{11, 26}, {8, 22}}},
    {{{1, 22}, {9, 27}}},
    {{{13, 23}, {9, 23}}},
    {{{18, 27}, {9, 32}}},
    {{{22, 22}, {35, 21}}},
    {{{16, 24}, {36, 34}}},
}};

}  // namespace

// A place 3 wide and 2 high gets 3 rows; one 2 wide and 2 high keeps 2.
std::int64_t footprint_rows(std::int32_t w, std::int32_t h) {
    return h < w ? std::int64_t{h} + 1 : std::int64_t{h};
}

Footprint Footprint::of(map::Tile anchor, std::int32_t w, std::int32_t h) {
    return {anchor, std::max<std::int64_t>(w, 0), std::max<std::int64_t>(footprint_rows(w, h), 0)};
}

Footprint Footprint::of(const Location& location) {
    return of({location.anchor.first, location.anchor.second}, location.size.first,
              location.size.second);
}

bool Footprint::contains(map::Tile cell) const {
    return cell.x >= left() && cell.x <= anchor.x && cell.y >= top() && cell.y <= anchor.y;
}

std::vector<map::Tile> Footprint::cells() const {
    // With 300 columns and anchor.x 400 the walk starts at x = 400 - 256 + 1 = 145, not at the
    // true left edge 101.
    return cells_within(std::int64_t{anchor.x} - std::min(columns, WALK) + 1,
                        std::int64_t{anchor.y} - std::min(rows, WALK) + 1, anchor.x, anchor.y);
}

std::vector<map::Tile> Footprint::cells_within(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                               std::int64_t y1) const {
    x0 = std::max(x0, left());
    y0 = std::max(y0, top());
    x1 = std::min<std::int64_t>(x1, anchor.x);
    y1 = std::min<std::int64_t>(y1, anchor.y);
    std::vector<map::Tile> out;
    // Leaves before the reserve below, whose product would be meaningless for a box that misses
    // the footprint.
    if (x0 > x1 || y0 > y1) return out;
    out.reserve(static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            out.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    }
    return out;
}

std::pair<std::int32_t, std::int32_t> bridge_anchor(std::uint8_t type, std::uint8_t variant) {
    if ((type != 13 && type != 14) || variant >= BRIDGE_ANCHORS.size()) return {0, 0};
    // Type 13 reads the first offset and type 14 the second, so type 14 with variant 0 gives (11,
    // 24).
    return BRIDGE_ANCHORS[variant][type - 13];
}

}  // namespace rules::world
