// Speed of the flood fills and route searches, with a plain breadth-first
// search over the same grid as the yardstick for the floods.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/map/flood.h"
#include "rules/map/map.h"
#include "rules/world/world.h"

namespace {

using rules::map::FloodStart;
using rules::map::Grid;
using rules::map::TileMap;

// Small repeatable generator: the same seed gives the same terrain and the same trips in each run,
// so timings from different runs compare like with like.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 214013u + 2531011u;
        // Uses 15 bits of the state, so a draw lies in 0 to 32767 before the remainder is taken.
        // The bound must not be 0, and one above 32768 would leave its upper values undrawn. From
        // state 2024 the first step gives 435693323, which shifts down to 6648, so next(100)
        // returns 48.
        return ((state >> 16) & 0x7fffu) % bound;
    }
};

// A square map of grass, road and marsh with scattered rocks and ponds (or,
// plain, of grass only). The last tile is a walkable pocket walled in by
// rocks, so that a flood towards it spreads over everything it can reach
// without ever arriving.
struct Terrain {
    TileMap map;
    std::vector<std::uint16_t> mask;
};

Terrain make_terrain(std::int32_t side, bool varied) {
    Lcg r{2024};
    std::vector<std::uint8_t> codes(std::size_t(side) * std::size_t(side), 6);
    for (auto& c : codes) {
        const std::uint32_t roll = r.next(100);
        // Out of 100 rolls about 4 give code 1, 4 give code 3, 12 give road, 10 give marsh and 70
        // stay grass. Codes 1 and 3 have no walking cost and are the obstacles. The roll is drawn
        // for plain terrain too, but not used there.
        if (varied) c = roll < 4 ? 1 : roll < 8 ? 3 : roll < 20 ? 4 : roll < 30 ? 8 : 6;
    }
    // The searches over this terrain begin at tile 0, so it must be walkable whatever the roll
    // gave.
    codes[0] = 6;
    // Builds the pocket after the random fill so that no roll can open it. The corner has just
    // three neighbours on a square grid; for side 256 these are (254, 254), (255, 254) and (254,
    // 255), and they get code 3 while (255, 255) gets grass. The side must be at least 2, or the
    // indices would go below 0.
    const std::int32_t px = side - 1, py = side - 1;
    for (std::int32_t dy = -1; dy <= 0; ++dy) {
        for (std::int32_t dx = -1; dx <= 0; ++dx) {
            codes[std::size_t(px + dx) + std::size_t(py + dy) * std::size_t(side)] =
                dx == 0 && dy == 0 ? 6 : 3;
        }
    }
    TileMap map = TileMap::from_codes(Grid::Square, side, side, std::move(codes), {});
    // The mask holds 1 for every tile, so it closes none and the costs alone decide where a search
    // can go.
    return {std::move(map), std::vector<std::uint16_t>(std::size_t(side) * std::size_t(side), 1)};
}

// Benchmark arguments: the side, and 1 for varied terrain, 0 for plain grass.
const Terrain& terrain(const benchmark::State& state) {
    // All four maps are built on the first call and then kept. The benchmarks call this ahead of
    // their timed loops, so building is not measured. A side other than 256 selects the 512 maps,
    // so the sizes registered below must stay in step with these.
    static const Terrain t256 = make_terrain(256, true);
    static const Terrain t512 = make_terrain(512, true);
    static const Terrain plain256 = make_terrain(256, false);
    static const Terrain plain512 = make_terrain(512, false);
    if (state.range(1) == 0) return state.range(0) == 256 ? plain256 : plain512;
    return state.range(0) == 256 ? t256 : t512;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({256, 1})->Args({256, 0})->Args({512, 1})->Args({512, 0})->Unit(
        benchmark::kMillisecond);
}

// Floods from the upper left corner with the walled pocket as goal, so the search cannot stop
// early and covers all it can reach.
void BM_Flood(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const Terrain& t = terrain(state);
    const std::vector<FloodStart> starts{{0, 0, 0}};
    std::size_t reached = 0;
    for (auto _ : state) {
        auto field = t.map.flood_maps(t.map.costs, t.mask, starts, side - 1, side - 1);
        benchmark::DoNotOptimize(field.dist.data());
        // Reset in each pass, so the counter reports the tiles of one flood and not a sum over the
        // iterations.
        reached = 0;
        for (std::uint16_t d : field.dist) reached += d != rules::map::UNREACHED;
    }
    state.counters["tiles"] = static_cast<double>(reached);
}
BENCHMARK(BM_Flood)->Apply(sizes);

// The planner's flood and descent, from the corner towards the first open
// tile from a third of the way down the middle column, beside the whole
// floods and the yardsticks.
void BM_FloodDescend(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const Terrain& t = terrain(state);
    const std::vector<FloodStart> starts{{0, 0, 0}};
    // For side 256 the scan begins at (128, 85), which is index 128 + 85 * 256 = 21888, and moves
    // right while the tile has no walking cost. It has no bound of its own and relies on a
    // walkable tile further on.
    rules::map::Tile target{side / 2, side / 3};
    while (t.map.costs[std::size_t(target.x + target.y * side)] == 0) ++target.x;
    std::size_t steps = 0;
    for (auto _ : state) {
        const auto route = rules::map::flood_descend(t.map.grid, side, side, t.map.costs, t.mask,
                                                     starts, target, {});
        benchmark::DoNotOptimize(route.data());
        steps = route.size();
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_FloodDescend)->Apply(sizes);

// The yardstick: hop counts by a plain queue over the same walkable tiles.
void BM_PlainBfs(benchmark::State& state) {
    const Terrain& t = terrain(state);
    const std::int32_t w = t.map.width, h = t.map.height;
    const std::int32_t dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    const std::int32_t dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    std::vector<std::uint32_t> queue;
    queue.reserve(t.map.tile_count());
    std::size_t reached = 0;
    for (auto _ : state) {
        std::vector<std::uint16_t> dist(t.map.tile_count(), 65535);
        queue.clear();
        queue.push_back(0);
        dist[0] = 1;
        // The queue is never popped; head walks along it while new tiles are added behind. A tile
        // is marked when it is queued, so it enters once, the reserved space is enough, and the
        // final size is the number of tiles reached.
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint32_t i = queue[head];
            const std::int32_t x = static_cast<std::int32_t>(i % std::uint32_t(w));
            const std::int32_t y = static_cast<std::int32_t>(i / std::uint32_t(w));
            for (int k = 0; k < 8; ++k) {
                const std::int32_t nx = x + dx[k], ny = y + dy[k];
                // Must come before the index is formed: x = -1 in row 1 would otherwise give w -
                // 1, the last tile of row 0.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const std::uint32_t n = std::uint32_t(nx + ny * w);
                if (t.map.costs[n] == 0 || dist[n] != 65535) continue;
                dist[n] = static_cast<std::uint16_t>(dist[i] + 1);
                queue.push_back(n);
            }
        }
        benchmark::DoNotOptimize(dist.data());
        reached = queue.size();
    }
    state.counters["tiles"] = static_cast<double>(reached);
}
BENCHMARK(BM_PlainBfs)->Apply(sizes);

// A second yardstick: the same costs as the flood in a plain bucket queue,
// without the flood's order among tiles of equal value.
void BM_PlainBucketQueue(benchmark::State& state) {
    const Terrain& t = terrain(state);
    const std::int32_t w = t.map.width, h = t.map.height;
    const std::int32_t dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    const std::int32_t dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    // Pairs with dx and dy, which run clockwise from the upper left: even entries are diagonals
    // and weigh 3, odd ones are straight and weigh 2. Entering grass of cost 5 thus adds 15 or 10.
    const std::uint32_t mult[8] = {3, 2, 3, 2, 3, 2, 3, 2};
    std::vector<std::vector<std::uint32_t>> buckets(65536);
    for (auto _ : state) {
        std::vector<std::uint16_t> dist(t.map.tile_count(), 65535);
        dist[0] = 1;
        buckets[1].push_back(0);
        std::uint32_t top = 1;
        // The bucket number is the path value, and top rises as tiles are pushed. Each step adds
        // at least 2, so pushes go to a later bucket and never grow the one being read.
        for (std::uint32_t c = 1; c <= top; ++c) {
            auto& bucket = buckets[c];
            for (std::size_t k = 0; k < bucket.size(); ++k) {
                const std::uint32_t i = bucket[k];
                // Skips entries that a cheaper path has overtaken. A marsh tile of cost 8 entered
                // diagonally from the start gets 1 + 24 = 25; by way of a road tile of cost 3 it
                // gets 1 + 6 + 16 = 23, and the entry left in bucket 25 is dropped here.
                if (dist[i] < c) continue;
                const std::int32_t x = static_cast<std::int32_t>(i % std::uint32_t(w));
                const std::int32_t y = static_cast<std::int32_t>(i / std::uint32_t(w));
                for (int d = 0; d < 8; ++d) {
                    const std::int32_t nx = x + dx[d], ny = y + dy[d];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::uint32_t n = std::uint32_t(nx + ny * w);
                    const std::uint32_t cost = t.map.costs[n];
                    if (cost == 0) continue;
                    const std::uint32_t v = c + mult[d] * cost;
                    // Also keeps the bucket index in range: dist never exceeds 65535, so a value
                    // that passes is at most 65534.
                    if (v >= dist[n]) continue;
                    dist[n] = static_cast<std::uint16_t>(v);
                    buckets[v].push_back(n);
                    top = std::max(top, v);
                }
            }
            // Empties the bucket for the next iteration but keeps its storage. Every bucket up to
            // top is visited, so none carries entries over.
            bucket.clear();
        }
        benchmark::DoNotOptimize(dist.data());
    }
}
BENCHMARK(BM_PlainBucketQueue)->Apply(sizes);

struct Trip {
    std::int32_t sx, sy, gx, gy;
};

// The demo world's map: 64 columns by 44 rows of hex tiles.
const TileMap& demo() {
    static const TileMap map = TileMap::parse(rules::world::DEMO_MAP);
    return map;
}

// 1,000 start and goal pairs on walkable tiles of the demo map.
const std::vector<Trip>& trips() {
    static const std::vector<Trip> list = [] {
        const TileMap& map = demo();
        std::vector<std::uint32_t> open;
        // Collects the indices of walkable tiles, so that both ends of a trip are drawn from tiles
        // that can be stood on.
        for (std::uint32_t i = 0; i < map.tile_count(); ++i) {
            if (map.costs[i] != 0) open.push_back(i);
        }
        Lcg r{77};
        std::vector<Trip> out;
        const auto w = static_cast<std::uint32_t>(map.width);
        for (int k = 0; k < 1000; ++k) {
            // Two separate statements fix the order of the draws. A trip may repeat, or start and
            // end on the same tile.
            const std::uint32_t a = open[r.next(std::uint32_t(open.size()))];
            const std::uint32_t b = open[r.next(std::uint32_t(open.size()))];
            // Turns an index back into column and row: with 64 columns, index 130 becomes (2, 2).
            out.push_back({std::int32_t(a % w), std::int32_t(a / w), std::int32_t(b % w),
                           std::int32_t(b / w)});
        }
        return out;
    }();
    return list;
}

// Searches each trip on its own from start to goal, with a filter that accepts every tile. An
// empty path counts as not found.
void BM_PathWhere1000(benchmark::State& state) {
    const TileMap& map = demo();
    const auto any = [](std::int32_t, std::int32_t) { return true; };
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Trip& t : trips()) {
            found += !map.path_where(t.sx, t.sy, t.gx, t.gy, 60000, any).empty();
        }
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PathWhere1000)->Unit(benchmark::kMillisecond);

// Runs the same trips the other way round: the flood starts at the goal, and the route is asked
// for from the trip's start.
void BM_FloodRoute1000(benchmark::State& state) {
    const TileMap& map = demo();
    // Turns a missing walking cost into 0, the value that marks a blocked tile in the stored costs
    // as well.
    const auto cost = [&](std::int32_t x, std::int32_t y) { return map.cost(x, y).value_or(0); };
    const auto open = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Trip& t : trips()) {
            const std::vector<FloodStart> starts{{t.gx, t.gy, 0}};
            found += map.flood_route(cost, open, starts, t.sx, t.sy).has_value();
        }
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FloodRoute1000)->Unit(benchmark::kMillisecond);

}  // namespace
