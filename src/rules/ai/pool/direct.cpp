/*
 * Searches best-first from the goal back to the army's tile, pricing steps in doubled units so
 * that a square-map diagonal at three halves stays a whole number. All per-tile state lives in the
 * thread's Scratch: path borrows it, begin opens a new generation, and only entries stamped with
 * that generation count.
 */
#include "rules/ai/pool/direct.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include "base/panic.h"

namespace rules::ai::direct {

void Scratch::begin(std::size_t tiles) {
    // Added stamps are 0 and the generation is at least 1 once this returns, so new tiles read as
    // unvisited.
    if (cost.size() < tiles) {
        cost.resize(tiles, 0);
        from.resize(tiles, 0);
        stamp.resize(tiles, 0);
    }
    // Without the clear, an old stamp could equal a reused generation and pass a stale cost off as
    // current.
    if (generation == std::numeric_limits<std::uint32_t>::max()) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        generation = 1;
    } else {
        ++generation;
    }
    heap.clear();
}

namespace {

constexpr std::uint32_t MAX = std::numeric_limits<std::uint32_t>::max();

// Stays at MAX on overflow; a wrapped sum would make a very dear path look cheap.
std::uint32_t sat_add(std::uint32_t a, std::uint64_t b) {
    const std::uint64_t s = std::uint64_t{a} + b;
    return s > MAX ? MAX : static_cast<std::uint32_t>(s);
}

// Twice the tile distance, with the square-map diagonal at three halves.
std::int64_t doubled_distance(map::Grid grid, map::Tile a, map::Tile b) {
    if (grid.kind() == map::Grid::Hex) return 2 * tile_distance(grid, a, b);
    const std::int64_t dx = std::abs(std::int64_t{b.x} - a.x);
    const std::int64_t dy = std::abs(std::int64_t{b.y} - a.y);
    // With dx 5 and dy 2, two diagonals at 3 and three straight steps at 2 make 12, which is 2 * 5
    // + 2.
    return 2 * std::max(dx, dy) + std::min(dx, dy);
}

// Holds the scratch for one search and frees it on every return. A nested search would raise the
// generation and empty the heap under the outer one.
class Borrow {
  public:
    explicit Borrow(Scratch& s) : s_(s) {
        base::check(!s.busy, "a direct search started while another ran on the same thread");
        s.busy = true;
    }
    ~Borrow() { s_.busy = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

  private:
    Scratch& s_;
};

}  // namespace

map::Route path(const MapShape& map, std::span<const std::uint16_t> costs,
                std::span<const std::uint16_t> mask, map::Tile goal, map::Tile start,
                std::span<const map::Tile> stops) {
    if (!map.inside(start.x, start.y) || !map.inside(goal.x, goal.y) || start == goal) return {};
    const std::size_t n = map.tile_count();
    base::check(costs.size() >= n && mask.size() >= n, "plan grids shorter than the map");

    std::uint32_t weight_n = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (costs[i] != 0 && (weight_n == 0 || costs[i] < weight_n)) weight_n = costs[i];
    }
    const std::int64_t weight = std::max<std::uint32_t>(weight_n, 1);
    const bool square = map.grid.kind() == map::Grid::Square;
    const auto w = static_cast<std::uint32_t>(map.width);
    const auto index = [&](map::Tile t) {
        return static_cast<std::uint32_t>(t.x) + static_cast<std::uint32_t>(t.y) * w;
    };
    const auto heuristic = [&](map::Tile t) -> std::uint32_t {
        const std::int64_t d = doubled_distance(map.grid, t, start);
        // The last step, onto the start, may cost as little as 2 or 3 whatever the weight, so only
        // d - 3 is priced at the weight. Weight 5 and d 4 give 8, against 12 for a straight step
        // at 5 and a last one at 1.
        const std::int64_t h = weight * (d - 3) + 3;
        if (h <= 0) return 0;
        return h > MAX ? MAX : static_cast<std::uint32_t>(h);
    };
    const auto is_stop = [&](map::Tile t) {
        return std::find(stops.begin(), stops.end(), t) != stops.end();
    };
    const std::uint32_t start_index = index(start);

    return SCRATCH.with([&](Scratch& s) -> map::Route {
        Borrow borrow(s);
        s.begin(n);
        const std::uint32_t gen = s.generation;
        using Entry = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
        const std::greater<Entry> later;
        const std::uint32_t g = index(goal);
        s.cost[g] = 0;
        s.from[g] = g;
        s.stamp[g] = gen;
        s.heap.emplace_back(heuristic(goal), 0u, g);
        bool found = false;
        while (!s.heap.empty()) {
            std::pop_heap(s.heap.begin(), s.heap.end(), later);
            const auto [est, cost, t] = s.heap.back();
            s.heap.pop_back();
            (void)est;
            // An improved tile is pushed again, so its older, dearer entry surfaces later and is
            // dropped here.
            if (s.stamp[t] == gen && s.cost[t] < cost) continue;
            // Tested on removal, not when first reached, since a cheaper way in may still be
            // queued.
            if (t == start_index) {
                found = true;
                break;
            }
            const map::Tile here{static_cast<std::int32_t>(t % w),
                                 static_cast<std::int32_t>(t / w)};
            for (const map::Tile& nb : map::Grid::neighbours(map.grid, here.x, here.y)) {
                if (!map.inside(nb.x, nb.y) || is_stop(nb)) continue;
                const std::uint32_t ni = index(nb);
                // The tile entered in this backward search sets the price, so the start's cost
                // counts and the goal's does not.
                auto step = static_cast<std::uint16_t>(std::uint32_t{costs[ni]} * mask[ni]);
                if (step == 0) {
                    if (ni != start_index) continue;
                    step = 1;
                }
                const bool diagonal = square && nb.x != here.x && nb.y != here.y;
                const std::uint32_t next = sat_add(cost, std::uint64_t{step} * (diagonal ? 3 : 2));
                if (s.stamp[ni] == gen && s.cost[ni] <= next) continue;
                s.stamp[ni] = gen;
                s.cost[ni] = next;
                s.from[ni] = t;
                s.heap.emplace_back(sat_add(next, heuristic(nb)), next, ni);
                std::push_heap(s.heap.begin(), s.heap.end(), later);
            }
        }
        if (!found) return {};
        map::Route route;
        // The links point towards the goal, so following them needs no reversal and leaves the
        // start out of the route.
        std::uint32_t t = start_index;
        while (t != g) {
            t = s.from[t];
            route.push_back({static_cast<std::int32_t>(t % w), static_cast<std::int32_t>(t / w)});
        }
        return route;
    });
}

}  // namespace rules::ai::direct
