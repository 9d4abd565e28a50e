/*
 * Answers questions about tiles by turning coordinates into row-by-row indices and looking up
 * masks, costs, flags or fog cover, with no state kept between calls. The neighbour and ring
 * searches widen coordinates to 64 bits, so a step past the int32 range fails the bounds tests
 * instead of wrapping. Flags built by water_mask can be thinned by interior_mask, listed by
 * flagged_tiles and used to pick neighbours' values. The view functions rest on tile_under, which
 * undoes to_screen.
 */
#include "rules/map/map_queries.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "base/panic.h"
#include "rules/map/fog.h"

namespace rules::map {
namespace {

constexpr std::uint32_t UNREACHED_32 = std::numeric_limits<std::uint32_t>::max();

// The casts come before the multiplication, so the product is not held to 32 bits. At width 10,
// tile (3, 2) gives 3 + 2 * 10 = 23. The caller must have checked the bounds: a negative x would
// become a huge index.
std::size_t index_of(std::int32_t width, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

bool in_grid(const TileFlags& f, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < f.width && y < f.height;
}

// A negative side counts as 0, so it cannot turn into a huge unsigned number in the size checks.
std::size_t tiles_of(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(std::max(width, 0)) *
           static_cast<std::size_t>(std::max(height, 0));
}

// The flagged neighbours' values folded with `better`.
template <class Better>
std::optional<std::uint32_t> neighbour_extreme(const TileFlags& flags,
                                               std::span<const std::uint32_t> values,
                                               std::int32_t x, std::int32_t y, Better better) {
    // Checked before the loop, because values is indexed below by the flag grid's positions. The
    // tile (x, y) itself may lie outside: (-1, 0) still sees the neighbours in column 0.
    base::check(values.size() >= tiles_of(flags.width, flags.height),
                "a per-tile list shorter than its grid");
    std::optional<std::uint32_t> best;
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const std::int64_t nx = std::int64_t{x} + dx;
            const std::int64_t ny = std::int64_t{y} + dy;
            if (!in_grid(flags, nx, ny)) continue;
            const std::size_t i =
                index_of(flags.width, static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny));
            if (!flags.set[i]) continue;
            if (!best || better(values[i], *best)) best = values[i];
        }
    }
    return best;
}

template <class Keep>
std::vector<Tile> filter(std::span<const Tile> tiles, Keep keep) {
    std::vector<Tile> out;
    for (const Tile t : tiles) {
        if (keep(t)) out.push_back(t);
    }
    return out;
}

}  // namespace

std::uint16_t route_mask(const TileMap& map, const fog::Fog& fog,
                         std::span<const std::uint16_t> mask, std::int32_t x, std::int32_t y) {
    base::check(mask.size() >= map.tile_count(), "a per-tile list shorter than the map");
    if (!map.inside(x, y) || !fog.explored(x, y)) return 0;
    return mask[index_of(map.width, x, y)];
}

std::uint16_t route_cost(const TileMap& map, std::optional<TileValue> sailing,
                         std::optional<Tile> boarding_at, std::int32_t x, std::int32_t y) {
    if (!map.inside(x, y)) return 0;
    // The boarding tile is settled before `sailing` is asked, so a 0 from the ship rules cannot
    // close the destination. Once `sailing` is given, its answer stands even when it is 0, and the
    // walking cost is not consulted.
    if (boarding_at && *boarding_at == Tile{x, y}) return 1;
    if (sailing) return (*sailing)(x, y);
    return map.cost(x, y).value_or(0);
}

std::uint16_t noclip_cost(const TileMap& map, std::optional<TileValue> sailing, std::int32_t x,
                          std::int32_t y) {
    // Needed before the max below, which would turn route_cost's 0 for a tile off the map into an
    // open tile of cost 1.
    if (!map.inside(x, y)) return 0;
    return std::max<std::uint16_t>(route_cost(map, sailing, std::nullopt, x, y), 1);
}

Step sail_step(const TileMap& map, std::int32_t, std::int32_t, std::int32_t to_x,
               std::int32_t to_y) {
    const auto cost = map.water_cost(to_x, to_y);
    if (!cost || *cost == 0) return {};
    return {true, *cost};
}

std::vector<Tile> unexplored_tiles(const fog::Fog& fog, std::span<const Tile> tiles) {
    return filter(tiles, [&](Tile t) { return !fog.explored(t.x, t.y); });
}

std::vector<Tile> explored_tiles(const fog::Fog& fog, std::span<const Tile> tiles) {
    return filter(tiles, [&](Tile t) { return fog.explored(t.x, t.y); });
}

std::optional<Tile> on_ring(const TileMap& map, Tile centre, std::int32_t k, TileTest test) {
    if (k < 0) return std::nullopt;
    const std::int64_t cx = centre.x;
    const std::int64_t cy = centre.y;
    const std::int64_t r = k;
    // Bounds are tested before the caller's test runs, so that test may index per-tile lists
    // without checks of its own, as walkable_on_ring does.
    auto pass = [&](std::int64_t x, std::int64_t y) -> std::optional<Tile> {
        if (x < 0 || y < 0 || x >= map.width || y >= map.height) return std::nullopt;
        const Tile t{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        if (!test(t.x, t.y)) return std::nullopt;
        return t;
    };
    // Rows outside the map hold no candidate, so only the rows inside are visited.
    const std::int64_t y0 = std::max<std::int64_t>(cy - r, 0);
    const std::int64_t y1 = std::min<std::int64_t>(cy + r, std::int64_t{map.height} - 1);
    for (std::int64_t y = y0; y <= y1; ++y) {
        const std::int64_t dy = y - cy;
        if (map.grid.kind() == Grid::Square) {
            const bool edge_row = dy == -r || dy == r;
            // Top and bottom rows are walked in full; rows between touch the ring only at cx - r
            // and cx + r, hence the jump of 2 * r. With cx = 5 and r = 2 a middle row tries x = 3
            // and x = 7. For r = 0 that jump would be 0 and never end, so the step is 1.
            for (std::int64_t x = cx - r; x <= cx + r; x += edge_row || r == 0 ? 1 : 2 * r) {
                if (const auto t = pass(x, y)) return t;
            }
            continue;
        }
        // Axial columns q = x - floor(y / 2); the distance is
        // max(|dq|, |dq + dy|, |dy|).
        const std::int64_t shift = y >> 1;
        const std::int64_t qc = cx - (cy >> 1);
        // The bounds keep |dq| and |dq + dy| within r. For r = 2 and dy = 1 they give dq from -2
        // to 1, of which only -2 and 1 lie at distance 2; for dy = 2 they give -2 to 0, all three
        // on the ring.
        const std::int64_t lo = std::max(-r, -r - dy);
        const std::int64_t hi = std::min(r, r - dy);
        for (std::int64_t dq = lo; dq <= hi; ++dq) {
            const std::int64_t d = std::max({std::abs(dq), std::abs(dq + dy), std::abs(dy)});
            if (d != r) continue;
            if (const auto t = pass(qc + dq + shift, y)) return t;
        }
    }
    return std::nullopt;
}

std::optional<Tile> walkable_on_ring(const TileMap& map, Tile centre, std::int32_t k) {
    return on_ring(map, centre, k, [&](std::int32_t x, std::int32_t y) {
        return map.costs[index_of(map.width, x, y)] != 0;
    });
}

TileFlags water_mask(const TileMap& map) {
    TileFlags out{std::max(map.width, 0), std::max(map.height, 0), {}};
    out.set.resize(tiles_of(out.width, out.height));
    for (std::int32_t y = 0; y < out.height; ++y) {
        for (std::int32_t x = 0; x < out.width; ++x) {
            out.set[index_of(out.width, x, y)] = map.surface(x, y) <= 2;
        }
    }
    return out;
}

TileFlags interior_mask(const TileFlags& flags) {
    base::check(flags.set.size() >= tiles_of(flags.width, flags.height),
                "a per-tile list shorter than its grid");
    TileFlags out{flags.width, flags.height, {}};
    out.set.resize(tiles_of(flags.width, flags.height));
    for (std::int32_t y = 0; y < flags.height; ++y) {
        for (std::int32_t x = 0; x < flags.width; ++x) {
            const std::size_t i = index_of(flags.width, x, y);
            if (!flags.set[i]) continue;
            // A flagged border tile counts without a look at its neighbours, which also keeps x +
            // dx and y + dy inside the grid below. With a 5 x 5 grid flagged except at (2, 2), the
            // 16 border tiles stay set and the inner nine are clear.
            bool inner = x == 0 || y == 0 || x == flags.width - 1 || y == flags.height - 1;
            if (!inner) {
                inner = true;
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        inner = inner && flags.set[index_of(flags.width, x + dx, y + dy)];
                    }
                }
            }
            out.set[i] = inner;
        }
    }
    return out;
}

std::vector<std::uint64_t> flagged_tiles(const TileFlags& flags) {
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < flags.set.size(); ++i) {
        if (flags.set[i]) out.push_back(i);
    }
    return out;
}

std::optional<std::uint32_t> smallest_neighbour(const TileFlags& flags,
                                                std::span<const std::uint32_t> values,
                                                std::int32_t x, std::int32_t y) {
    return neighbour_extreme(flags, values, x, y,
                             [](std::uint32_t a, std::uint32_t b) { return a < b; });
}

std::optional<std::uint32_t> largest_neighbour(const TileFlags& flags,
                                               std::span<const std::uint32_t> values,
                                               std::int32_t x, std::int32_t y) {
    return neighbour_extreme(flags, values, x, y,
                             [](std::uint32_t a, std::uint32_t b) { return a > b; });
}

std::optional<std::uint64_t> nearest_reached(std::span<const std::uint64_t> tiles,
                                             std::span<const std::uint32_t> values) {
    std::optional<std::pair<std::uint32_t, std::uint64_t>> best;
    for (const std::uint64_t t : tiles) {
        if (t >= values.size() || values[t] == UNREACHED_32) continue;
        const std::pair<std::uint32_t, std::uint64_t> here{values[t], t};
        // Pairs compare by value first and index second, so tiles 7 and 3 with equal values give 3
        // whatever their order in the list.
        if (!best || here < *best) best = here;
    }
    if (!best) return std::nullopt;
    return best->second;
}

Point to_screen(const View& view, Point p) {
    return {p.first * view.zoom - view.scroll.first + view.offset.first,
            p.second * view.zoom - view.scroll.second + view.offset.second};
}

// The inverse of to_screen: with zoom 2, scroll 10 and offset 5, map 20 goes to 20 * 2 - 10 + 5 =
// 35, and (35 + 10 - 5) / 2 returns 20. The zoom must not be 0.
Tile tile_under(const View& view, Point screen) {
    return Grid::tile_at(view.grid,
                         (screen.first + view.scroll.first - view.offset.first) / view.zoom,
                         (screen.second + view.scroll.second - view.offset.second) / view.zoom);
}

Rect figure_box(const View& view, Point screen) {
    const float z = view.zoom;
    return {screen.first - 0.5f * z, screen.second - 1.6f * z, z, 1.6f * z};
}

float shade_at(const TileMap& map, const View& view, const fog::Fog& fog, const FogCover& cover,
               Point screen) {
    const Tile t = tile_under(view, screen);
    if (!map.inside(t.x, t.y)) return 0.0f;
    float w = 1.0f;
    if (fog.enabled && fog.width >= 1 && fog.height >= 1) {
        // Stays 0, meaning clear, when the cover has another size than the fog or its bytes end
        // before the tile.
        std::uint8_t c = 0;
        const bool same = cover.width == fog.width && cover.height == fog.height;
        if (same && t.x < cover.width && t.y < cover.height) {
            const std::size_t i = index_of(cover.width, t.x, t.y);
            if (i < cover.bytes.size()) c = cover.bytes[i];
        }
        // A cover byte of 51 gives 1 - 51 / 255 = 0.8 on land, and 0.4 on water after the halving
        // below.
        w = 1.0f - static_cast<float>(c) / 255.0f;
    }
    return is_water(map.surface(t.x, t.y)) ? w * 0.5f : w;
}

float land_weight(const TileMap& map, const View& view, Point screen) {
    const Tile t = tile_under(view, screen);
    if (!map.inside(t.x, t.y)) return 0.0f;
    return is_water(map.surface(t.x, t.y)) ? 0.5f : 1.0f;
}

}  // namespace rules::map
