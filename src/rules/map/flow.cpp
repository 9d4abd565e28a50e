/*
 * Turns breadth-first distances over the water into one unit direction, or (0, 0), per cell.
 * flow_field first spreads from open water, and the river cells reached point at their neighbours
 * with the smallest distance. Water still unvisited is then taken one connected component at a
 * time: distances spread from an origin cell, and cells point at their neighbours with the largest
 * distance. Both phases write the same distance map and reuse one queue, so the open-water pass
 * has to be finished before closed components are looked for.
 */
#include "rules/map/flow.h"

#include <algorithm>
#include <cmath>

#include "rules/map/map_queries.h"

namespace rules::flow {

namespace {

// DX and DY are read in pairs by the same index. Their order decides the order in which cells
// enter the queue.
constexpr std::int32_t DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::int32_t DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr float DIAGONAL = 0.70710678f;  // a diagonal step's share on each axis

std::size_t cells_of(std::int32_t w, std::int32_t h) {
    return static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
}

// The normalised sum of unit steps toward the flagged neighbours whose value
// is `want`; (0, 0) when the sum is shorter than 0.000001.
Dir toward(const map::TileFlags& water, const Distances& d, std::int32_t x, std::int32_t y,
           std::uint32_t want) {
    // All neighbours that share the wanted value pull equally. With E and SE wanted, the sum is
    // (1.707, 0.707) with length 1.848, giving about (0.924, 0.383).
    float sx = 0.0f;
    float sy = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const std::int32_t nx = x + DX[k];
        const std::int32_t ny = y + DY[k];
        if (nx < 0 || ny < 0 || nx >= water.width || ny >= water.height) continue;
        const std::size_t j = static_cast<std::size_t>(nx) +
                              static_cast<std::size_t>(ny) * static_cast<std::size_t>(water.width);
        if (!water.set[j] || d[j] != want) continue;
        const bool diagonal = DX[k] != 0 && DY[k] != 0;
        sx += static_cast<float>(DX[k]) * (diagonal ? DIAGONAL : 1.0f);
        sy += static_cast<float>(DY[k]) * (diagonal ? DIAGONAL : 1.0f);
    }
    const float len = std::sqrt(sx * sx + sy * sy);
    // Neighbours on opposite sides cancel out, for example W and E alone, and dividing by that
    // length would give no usable direction. The negated test also catches a NaN length.
    if (!(len >= 0.000001f)) return {};
    return {sx / len, sy / len};
}

// Breadth-first as `spread`, through a caller's queue: afterwards it holds
// the cells reached, in the order reached.
void spread_through(Distances& d, std::int32_t w, std::int32_t h,
                    std::span<const std::uint32_t> sources, std::span<const std::uint8_t> passable,
                    std::vector<std::uint32_t>& queue) {
    // Cleared before the size test, so that a refused search leaves an empty queue and not the
    // cells of the previous one.
    queue.clear();
    const std::size_t n = cells_of(w, h);
    if (d.size() < n || passable.size() < n) return;
    for (const std::uint32_t s : sources) {
        // Marking a source 0 at once is what makes its repeats fail this test. Cells visited by an
        // earlier search are refused too, so a caller who wants to search them again must reset
        // them first.
        if (s >= n || d[s] != UNVISITED) continue;
        d[s] = 0;
        queue.push_back(s);
    }
    // Entries are read by index and stay in place: push_back may move the storage, and the caller
    // needs the whole list afterwards.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t i = queue[head];
        const std::int32_t x = static_cast<std::int32_t>(i % static_cast<std::uint32_t>(w));
        const std::int32_t y = static_cast<std::int32_t>(i / static_cast<std::uint32_t>(w));
        for (int k = 0; k < 8; ++k) {
            const std::int32_t nx = x + DX[k];
            const std::int32_t ny = y + DY[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::uint32_t j = static_cast<std::uint32_t>(nx + ny * w);
            if (passable[j] != 1 || d[j] != UNVISITED) continue;
            // Cells leave the queue in order of distance, so the first visit already gives the
            // fewest steps, a diagonal counting as one step.
            d[j] = d[i] + 1;
            queue.push_back(j);
        }
    }
}

}  // namespace

void spread(Distances& d, std::int32_t w, std::int32_t h, std::span<const std::uint32_t> sources,
            std::span<const std::uint8_t> passable) {
    std::vector<std::uint32_t> queue;
    spread_through(d, w, h, sources, passable, queue);
}

Distances distances(std::int32_t w, std::int32_t h, std::span<const std::uint32_t> sources,
                    std::span<const std::uint8_t> passable) {
    Distances d(cells_of(w, h), UNVISITED);
    spread(d, w, h, sources, passable);
    return d;
}

std::vector<Dir> flow_field(const map::TileMap& map) {
    // 1: water and open water.
    const map::TileFlags water = map::water_mask(map);
    const map::TileFlags open = map::interior_mask(water);
    const std::int32_t w = water.width;
    const std::int32_t h = water.height;
    const std::size_t n = cells_of(w, h);
    std::vector<Dir> out(n);
    // Also keeps the code below, which divides by the width, from running on an empty grid.
    if (n == 0) return out;
    std::vector<std::uint8_t> wet(n);
    std::vector<std::uint32_t> open_cells;
    for (std::size_t i = 0; i < n; ++i) {
        // The search accepts only bytes equal to 1, so the flag is brought to exactly 0 or 1.
        wet[i] = water.set[i] ? 1 : 0;
        if (open.set[i]) open_cells.push_back(static_cast<std::uint32_t>(i));
    }
    // 2-3: downhill toward open water. The search's queue is reused below.
    std::vector<std::uint32_t> component;
    Distances d_open(n, UNVISITED);
    // Without any open cell nothing is visited here, and all water is handled as closed further
    // down.
    spread_through(d_open, w, h, open_cells, wet, component);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
            if (!water.set[i] || open.set[i] || d_open[i] == UNVISITED) continue;
            // A river cell at distance 3 was entered from a water neighbour at 2, so there is a
            // step downhill from each cell that gets here.
            const auto m = map::smallest_neighbour(water, d_open, x, y);
            if (m) out[i] = toward(water, d_open, x, y, *m);
        }
    }
    // 4: the sources, objects of kinds 1 to 6 on the map.
    std::vector<std::uint32_t> sources;
    for (const map::MapObject& o : map.objects) {
        // The tests against w and h matter beside map.inside, because the index is built for the
        // mask's grid, which sizes the distance maps.
        if (o.kind < 1 || o.kind > 6 || !map.inside(o.x, o.y) || o.x >= w || o.y >= h) continue;
        sources.push_back(static_cast<std::uint32_t>(o.x + o.y * w));
    }
    Distances d_source;  // made when closed water first needs it
    // 5-6: closed water flows away from its origin. Water the open-water
    // search never reached is closed, and still unvisited in `d_open`, which
    // then serves as the one scratch map: a search from inside a closed
    // component reaches that component only.
    Distances& local = d_open;
    std::vector<std::uint64_t> tiles;
    for (std::size_t start = 0; start < n; ++start) {
        // Visited covers two cases: water that reaches open water, and closed components handled
        // earlier in this scan.
        if (!water.set[start] || local[start] != UNVISITED) continue;
        const std::uint32_t first = static_cast<std::uint32_t>(start);
        // This pass collects the component. Its first cell in row order serves as the origin
        // unless a source gives a better one.
        spread_through(local, w, h, std::span<const std::uint32_t>(&first, 1), wet, component);
        if (!sources.empty()) {
            if (d_source.empty()) {
                // Distances from the sources cross land as well, so a source on the shore or
                // farther off can still pick the nearest cell of a pond. They do not depend on the
                // component, so one map serves all of them.
                const std::vector<std::uint8_t> everywhere(n, 1);
                d_source = distances(w, h, sources, everywhere);
            }
            tiles.assign(component.begin(), component.end());
            const auto nearest = map::nearest_reached(tiles, d_source);
            // If the nearest cell is the first one, the distances already start at the right
            // place. If there is none, the first cell stays the origin.
            if (nearest && *nearest != first) {
                // Without this reset the second search would find its origin visited and reach
                // nothing. The same cells are reached again, in a new order, since steps work both
                // ways.
                for (const std::uint32_t c : component) local[c] = UNVISITED;
                const std::uint32_t origin = static_cast<std::uint32_t>(*nearest);
                spread_through(local, w, h, std::span<const std::uint32_t>(&origin, 1), wet,
                               component);
            }
        }
        for (const std::uint32_t c : component) {
            const std::int32_t x = static_cast<std::int32_t>(c % static_cast<std::uint32_t>(w));
            const std::int32_t y = static_cast<std::int32_t>(c / static_cast<std::uint32_t>(w));
            const auto m = map::largest_neighbour(water, local, x, y);
            // In a closed row of three cells with distances 0, 1, 2, the first two point east and
            // the last, having no larger neighbour, stands still. Water neighbours belong to the
            // same component and so are visited, which keeps UNVISITED, the largest value, out of
            // the comparison.
            if (m && *m > local[c]) out[c] = toward(water, local, x, y, *m);
        }
    }
    // 7: everything else stands still.
    return out;
}

}  // namespace rules::flow
