/*
 * Limits a flood to a rectangle of tiles around a start, so that distant seeds still count without
 * their tiles being flooded. A window's bounds are inclusive: one function clips it to the map,
 * another zeroes the grid cells beyond it, and the last moves outside seeds onto its border. A
 * moved seed is charged for the ground skipped, as tile distance times a typical step cost sampled
 * from the cost layer. Nothing is kept between calls.
 */
#include "rules/ai/pool/window.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace rules::ai {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: -3 gives -2, not -1.
// Rows above zero and below it thus shift alike.
std::int64_t floor_half(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

std::int64_t tile_distance(map::Grid grid, map::Tile a, map::Tile b) {
    if (grid.kind() == map::Grid::Hex) {
        // Removes the half-tile shift of the rows, so that a hex step changes the column, the row,
        // or both in opposite directions. From (0,1) to (1,2) both columns become 0, leaving dq 0,
        // dy 1 and distance 1.
        const std::int64_t qa = a.x - floor_half(a.y);
        const std::int64_t qb = b.x - floor_half(b.y);
        const std::int64_t dq = qb - qa;
        const std::int64_t dy = std::int64_t{b.y} - a.y;
        return std::max({std::abs(dq), std::abs(dy), std::abs(dq + dy)});
    }
    const std::int64_t dx = std::abs(std::int64_t{b.x} - a.x);
    const std::int64_t dy = std::abs(std::int64_t{b.y} - a.y);
    // A diagonal step counts one and a half, rounded down over the whole way: 4 by 3 gives 4 + 1 =
    // 5.
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

}  // namespace rules::ai

namespace rules::ai::window {

// Sums are taken in 64 bits so that a large radius cannot overflow. Each bound is clipped on one
// side only, so a start far enough off the map gives a low bound above the high one, an empty
// window.
Window around(const MapShape& map, map::Tile start, std::int32_t radius) {
    const auto lo = [&](std::int32_t v) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{v} - radius));
    };
    const auto hi = [&](std::int32_t v, std::int32_t size) {
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{size} - 1, std::int64_t{v} + radius));
    };
    return Window{lo(start.x), hi(start.x, map.width), lo(start.y), hi(start.y, map.height)};
}

void close_outside(std::span<std::uint16_t> grid, std::int32_t width, std::int32_t height,
                   const Window& window) {
    if (width < 1 || height < 1) return;
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        // The grid may hold fewer tiles than width times height; the last row may be partial.
        if (row >= grid.size()) return;
        const std::size_t end = std::min(row + w, grid.size());
        if (y < window.y0 || y > window.y1 || window.x0 > window.x1) {
            std::fill(grid.begin() + static_cast<std::ptrdiff_t>(row),
                      grid.begin() + static_cast<std::ptrdiff_t>(end), std::uint16_t{0});
            continue;
        }
        for (std::size_t i = row; i < end; ++i) {
            const auto x = static_cast<std::int32_t>(i - row);
            if (x < window.x0 || x > window.x1) grid[i] = 0;
        }
    }
}

std::int32_t step_estimate(std::span<const std::uint16_t> costs) {
    // Samples at an even stride: 40000 tiles give a stride of 9 and at most 4445 samples to sort.
    const std::size_t k = std::max<std::size_t>(costs.size() / 4096, 1);
    std::vector<std::uint16_t> sample;
    sample.reserve(costs.size() / k + 1);
    for (std::size_t i = 0; i < costs.size(); i += k) {
        if (costs[i] != 0) sample.push_back(costs[i]);
    }
    if (sample.empty()) return 2;
    std::sort(sample.begin(), sample.end());
    // The upper median of the enterable tiles, doubled because a straight step weighs 2 in a
    // plan's step kinds.
    return 2 * static_cast<std::int32_t>(sample[sample.size() / 2]);
}

std::vector<Seed> seeds_in(const MapShape& map, std::span<const std::uint16_t> costs,
                           std::span<const Seed> seeds, const Window& window,
                           std::int32_t estimate) {
    const auto passable = [&](std::int32_t x, std::int32_t y) {
        if (!map.inside(x, y)) return false;
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                              static_cast<std::size_t>(x);
        return i < costs.size() && costs[i] > 0;
    };
    std::vector<Seed> out;
    out.reserve(seeds.size());
    for (const Seed& seed : seeds) {
        if (!map.inside(seed.x, seed.y)) continue;
        if (window.contains(seed.x, seed.y)) {
            out.push_back(seed);
            continue;
        }
        const map::Tile from{seed.x, seed.y};
        std::optional<map::Tile> to;
        // The inner max keeps the upper limit from falling below the lower, which std::clamp
        // requires.
        const map::Tile clamped{std::clamp(seed.x, window.x0, std::max(window.x0, window.x1)),
                                std::clamp(seed.y, window.y0, std::max(window.y0, window.y1))};
        if (passable(clamped.x, clamped.y)) {
            to = clamped;
        } else {
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            const auto consider = [&](std::int32_t x, std::int32_t y) {
                if (!passable(x, y)) return;
                const std::int64_t d = tile_distance(map.grid, from, map::Tile{x, y});
                // Strictly less, so the first of equally near border tiles wins and the result
                // stays deterministic.
                if (d < best) {
                    best = d;
                    to = map::Tile{x, y};
                }
            };
            for (std::int32_t x = window.x0; x <= window.x1; ++x) {
                consider(x, window.y0);
                consider(x, window.y1);
            }
            for (std::int32_t y = window.y0; y <= window.y1; ++y) {
                consider(window.x0, y);
                consider(window.x1, y);
            }
        }
        // With no enterable border tile found, the seed is dropped.
        if (!to) continue;
        // A seed of 10 moved 5 tiles at estimate 4 becomes 30. Seeds landing on one tile are not
        // merged.
        const std::int64_t value =
            std::int64_t{seed.value} + std::int64_t{estimate} * tile_distance(map.grid, from, *to);
        out.push_back(Seed{to->x, to->y,
                           static_cast<std::int32_t>(std::clamp<std::int64_t>(
                               value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()))});
    }
    return out;
}

}  // namespace rules::ai::window
