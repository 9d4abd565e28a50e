// Best-first route search over the tile map.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "rules/map/map.h"
#include "runtime/local.h"

namespace rules::map {

namespace {

constexpr std::uint32_t NO_COST = std::numeric_limits<std::uint32_t>::max();

// One queued visit: g is the cost of reaching the tile and f is g plus the estimate of what
// remains. A tile can be queued several times, once for each cheaper way found.
struct QueueEntry {
    std::uint32_t f;
    std::uint32_t g;
    std::uint32_t tile;
};

// The smallest f first, then the smaller g, then the smaller tile index.
struct QueueAfter {
    // The comparison is turned round because the standard heap functions keep the largest element
    // in front; this way the smallest f is popped first.
    bool operator()(const QueueEntry& a, const QueueEntry& b) const {
        if (a.f != b.f) return a.f > b.f;
        if (a.g != b.g) return a.g > b.g;
        return a.tile > b.tile;
    }
};

// Per-tile best costs and predecessors, reused across searches on one
// thread: a tile's entries count only when its mark holds the current stamp.
struct SearchScratch {
    std::vector<std::uint32_t> mark;
    std::vector<std::uint32_t> best;
    std::vector<std::uint32_t> pred;
    std::vector<QueueEntry> queue;
    std::uint32_t stamp = 0;
    bool busy = false;

    // Raising the stamp makes all old entries stale without touching the arrays. The marks are
    // cleared only when the tile count changes or the stamp would wrap; they then go to 0, which
    // no search uses as its stamp, since the first gets 1.
    void begin(std::size_t tiles) {
        if (stamp == std::numeric_limits<std::uint32_t>::max() || mark.size() != tiles) {
            stamp = 0;
            mark.assign(tiles, 0);
            best.resize(tiles);
            pred.resize(tiles);
        }
        ++stamp;
        queue.clear();
    }
    std::uint32_t best_of(std::uint32_t t) const { return mark[t] == stamp ? best[t] : NO_COST; }
    void record(std::uint32_t t, std::uint32_t g, std::uint32_t from) {
        mark[t] = stamp;
        best[t] = g;
        pred[t] = from;
    }
};

inline constinit local::Local<SearchScratch> SEARCH{[] { return SearchScratch{}; }};

std::uint32_t clamp_u32(std::int64_t v) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Rounds down for negatives too: -3 gives -2, where plain division gives -1.
std::int64_t floor_half(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

Route run(const TileMap& map, SearchScratch& s, Tile start, TileTest goal, std::optional<Tile> hint,
          std::int32_t weight, std::size_t limit, StepRule step) {
    const std::size_t n = map.tile_count();
    s.begin(n);
    const auto w = static_cast<std::uint32_t>(map.width);
    const bool square = map.grid.kind() == Grid::Square;

    // The least cost left if every step cost 1, times weight. On squares a straight step counts 2
    // and a diagonal 3, so 5 across and 2 down is 2 diagonals and 3 straight: 12 = 2 * 5 + 2. On
    // hex maps each step counts 2. Without a hint the search goes by cost alone.
    auto heuristic = [&](std::int32_t x, std::int32_t y) -> std::int64_t {
        if (!hint) return 0;
        const std::int64_t hx = hint->x;
        const std::int64_t hy = hint->y;
        if (square) {
            const std::int64_t dx = std::llabs(x - hx);
            const std::int64_t dy = std::llabs(y - hy);
            return weight * (2 * std::max(dx, dy) + std::min(dx, dy));
        }
        const std::int64_t q = x - floor_half(y);
        const std::int64_t qh = hx - floor_half(hy);
        const std::int64_t d =
            std::max({std::llabs(q - qh), std::llabs((qh + hy) - (q + y)), std::llabs(y - hy)});
        return weight * 2 * d;
    };

    const std::uint32_t start_index =
        static_cast<std::uint32_t>(start.x) + static_cast<std::uint32_t>(start.y) * w;
    s.record(start_index, 0, start_index);
    s.queue.push_back({clamp_u32(heuristic(start.x, start.y)), 0, start_index});

    std::size_t expansions = 0;
    while (!s.queue.empty()) {
        std::pop_heap(s.queue.begin(), s.queue.end(), QueueAfter{});
        const QueueEntry e = s.queue.back();
        s.queue.pop_back();
        // A cheaper way to this tile was recorded after this entry was queued, so the entry is
        // stale.
        if (e.g > s.best_of(e.tile)) continue;
        const auto x = static_cast<std::int32_t>(e.tile % w);
        const auto y = static_cast<std::int32_t>(e.tile / w);
        // Tested when popped, not when queued, so a cheaper way still in the queue can win.
        if (e.tile != start_index && goal(x, y)) {
            Route route;
            // The walk back stops before the start, so the route begins with the first step.
            for (std::uint32_t t = e.tile; t != start_index; t = s.pred[t]) {
                route.push_back(
                    {static_cast<std::int32_t>(t % w), static_cast<std::int32_t>(t / w)});
            }
            std::reverse(route.begin(), route.end());
            return route;
        }
        // Stale entries are not counted. Passing the limit gives an empty route, the same answer
        // as no route.
        if (++expansions > limit) return {};
        for (Tile c : Grid::neighbours(map.grid, x, y)) {
            if (!map.inside(c.x, c.y)) continue;
            const Step st = step(x, y, c.x, c.y);
            if (!st.allowed || st.cost == 0) continue;
            const std::uint64_t k = square && c.x != x && c.y != y ? 3 : 2;
            // Saturates instead of wrapping. A sum at the top of the range equals NO_COST, so the
            // next test refuses it even for a tile not yet recorded.
            const std::uint32_t g = clamp_u32(static_cast<std::int64_t>(e.g + k * st.cost));
            const std::uint32_t ni =
                static_cast<std::uint32_t>(c.x) + static_cast<std::uint32_t>(c.y) * w;
            if (g >= s.best_of(ni)) continue;
            s.record(ni, g, e.tile);
            s.queue.push_back({clamp_u32(std::int64_t{g} + heuristic(c.x, c.y)), g, ni});
            std::push_heap(s.queue.begin(), s.queue.end(), QueueAfter{});
        }
    }
    return {};
}

}  // namespace

Route TileMap::search(std::int32_t start_x, std::int32_t start_y, TileTest goal,
                      std::optional<Tile> hint, std::int32_t weight, std::size_t limit,
                      StepRule step) const {
    if (!inside(start_x, start_y) || goal(start_x, start_y)) return {};
    if (hint && !inside(hint->x, hint->y)) return {};
    const Tile start{start_x, start_y};
    return SEARCH.with([&](SearchScratch& s) {
        if (s.busy) {
            // A callback searches again on this thread: give it its own arrays.
            SearchScratch own;
            return run(*this, own, start, goal, hint, weight, limit, step);
        }
        s.busy = true;
        // Clears the flag on every way out, also when a callback throws, so later searches on the
        // thread can use the shared arrays again.
        struct Release {
            SearchScratch& s;
            ~Release() { s.busy = false; }
        } release{s};
        return run(*this, s, start, goal, hint, weight, limit, step);
    });
}

Route TileMap::path_where(std::int32_t start_x, std::int32_t start_y, std::int32_t goal_x,
                          std::int32_t goal_y, std::size_t limit, TileTest test) const {
    // Checked up front so that a closed goal costs no search. The start need not be open.
    if (!cost(goal_x, goal_y) || !test(goal_x, goal_y)) return {};
    // Weight 3 pulls the search harder towards the goal; where tiles cost 1 or 2 the estimate can
    // exceed the real cost, so the route need not be the cheapest. path_by passes 1, which does
    // not overestimate when steps cost at least 1.
    return search(
        start_x, start_y,
        [&](std::int32_t x, std::int32_t y) { return x == goal_x && y == goal_y; },
        Tile{goal_x, goal_y}, 3, limit,
        [&](std::int32_t, std::int32_t, std::int32_t tx, std::int32_t ty) {
            // The search asks only about tiles inside the map.
            const std::uint16_t c =
                costs[static_cast<std::size_t>(tx) +
                      static_cast<std::size_t>(ty) * static_cast<std::size_t>(width)];
            if (c == 0 || !test(tx, ty)) return Step{false, 0};
            return Step{true, c};
        });
}

Route TileMap::path_by(std::int32_t start_x, std::int32_t start_y, std::int32_t goal_x,
                       std::int32_t goal_y, std::size_t limit, StepRule step) const {
    return search(
        start_x, start_y,
        [&](std::int32_t x, std::int32_t y) { return x == goal_x && y == goal_y; },
        Tile{goal_x, goal_y}, 1, limit, step);
}

}  // namespace rules::map
