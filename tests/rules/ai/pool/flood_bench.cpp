// Flood plans against a plain breadth-first search over the same grid, and
// the planner pool's speed-up on a batch of plans. Run the scaling figures
// with MORVEK_PLAN_THREADS=4.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rules/ai/pool/direct.h"
#include "rules/ai/pool/flood_pool.h"

namespace {

namespace fp = rules::ai::flood_pool;

// A square grid of costs 1 to 6 with a scattering of impassable tiles.
fp::PlanInput bench_input(std::int32_t side) {
    fp::PlanInput in;
    in.map = rules::ai::MapShape{rules::map::Grid::Square, side, side};
    const auto n = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    in.costs.resize(n);
    in.mask.assign(n, 1);
    // A fixed start value gives the same grid for the same side on every run, so timings can be
    // compared.
    std::uint32_t r = 99;
    for (auto& c : in.costs) {
        r = r * 1103515245u + 12345u;
        const std::uint32_t v = (r >> 16) & 0x7FFF;
        // About one tile in 13 is closed, and the others cost 1 to 6.
        c = static_cast<std::uint16_t>(v % 13 == 0 ? 0 : 1 + v % 6);
    }
    in.start = {side / 2, side / 2};
    // The generator may have closed this tile, so it is opened by hand, as are both seed tiles
    // below.
    in.costs[static_cast<std::size_t>(in.start.y * side + in.start.x)] = 1;
    in.seeds = {{2, 2, 10}, {side - 3, side - 3, 10}};
    in.costs[static_cast<std::size_t>(2 * side + 2)] = 1;
    in.costs[static_cast<std::size_t>((side - 3) * side + side - 3)] = 1;
    return in;
}

// The yardstick: a plain breadth-first search over the whole grid.
std::size_t plain_bfs(const fp::PlanInput& in, std::vector<std::uint32_t>& seen,
                      std::vector<std::uint32_t>& queue, std::uint32_t stamp) {
    const std::int32_t w = in.map.width;
    const std::int32_t h = in.map.height;
    // The queue is never popped: head moves along it, so at the end it holds every tile reached
    // and its size is the result.
    queue.clear();
    const auto start = static_cast<std::uint32_t>(in.start.y * w + in.start.x);
    queue.push_back(start);
    // Marking with a stamp saves clearing the array between searches. Each search over the same
    // array needs a new stamp, and never 0, the value the array starts with.
    seen[start] = stamp;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t t = queue[head];
        const auto x = static_cast<std::int32_t>(t % static_cast<std::uint32_t>(w));
        const auto y = static_cast<std::int32_t>(t / static_cast<std::uint32_t>(w));
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t nx = x + dx;
                const std::int32_t ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const auto ni = static_cast<std::uint32_t>(ny * w + nx);
                // Only closed tiles matter here. The search ignores the other costs and the mask.
                if (seen[ni] == stamp || in.costs[ni] == 0) continue;
                seen[ni] = stamp;
                queue.push_back(ni);
            }
        }
    }
    return queue.size();
}

void BM_PlanYardstickBfs(benchmark::State& state) {
    const fp::PlanInput in = bench_input(static_cast<std::int32_t>(state.range(0)));
    // The buffers live outside the timed loop, so their first allocation is hardly felt over many
    // searches.
    std::vector<std::uint32_t> seen(in.costs.size(), 0);
    std::vector<std::uint32_t> queue;
    std::uint32_t stamp = 0;
    for (auto _ : state) benchmark::DoNotOptimize(plain_bfs(in, seen, queue, ++stamp));
}
BENCHMARK(BM_PlanYardstickBfs)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_PlanWholeMap(benchmark::State& state) {
    const fp::PlanInput in = bench_input(256);
    for (auto _ : state) benchmark::DoNotOptimize(fp::compute(in));
}
BENCHMARK(BM_PlanWholeMap)->Unit(benchmark::kMicrosecond);

void BM_PlanWindowed(benchmark::State& state) {
    fp::PlanInput in = bench_input(512);
    // Set before the loop starts, so only the planning is timed.
    in.windowed = true;
    for (auto _ : state) benchmark::DoNotOptimize(fp::compute(in));
}
BENCHMARK(BM_PlanWindowed)->Unit(benchmark::kMicrosecond);

void BM_DirectPath(benchmark::State& state) {
    const fp::PlanInput in = bench_input(256);
    const rules::map::Tile goal{2, 2};
    // Goal and start are the two seed tiles of bench_input, 253 being 256 - 3, so both are known
    // to be open.
    const rules::map::Tile start{253, 253};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            rules::ai::direct::path(in.map, in.costs, in.mask, goal, start, in.stops));
    }
}
BENCHMARK(BM_DirectPath)->Unit(benchmark::kMicrosecond);

// 64 plans on 256 x 256 from different starts, dispatched and then waited in
// order; 0 workers is the batch computed inline.
void BM_PlanBatch(benchmark::State& state) {
    std::vector<fp::PlanInput> batch;
    for (std::int32_t i = 0; i < 64; ++i) {
        fp::PlanInput in = bench_input(256);
        // An 8 x 8 lattice with 28 tiles between starts, from 16 to 212 both ways, so all lie
        // inside the map.
        in.start = {16 + (i % 8) * 28, 16 + (i / 8) * 28};
        in.costs[static_cast<std::size_t>(in.start.y * 256 + in.start.x)] = 1;
        batch.push_back(std::move(in));
    }
    const auto workers = static_cast<std::uint32_t>(state.range(0));
    fp::set_threads(workers);
    // Reports the workers really active, which can be fewer than asked for on a small machine.
    state.counters["workers"] = fp::active_threads();
    for (auto _ : state) {
        std::vector<fp::Ticket> tickets;
        tickets.reserve(batch.size());
        // Every plan is dispatched before the first wait. Waiting inside this loop would leave the
        // workers no chance to overlap.
        for (const auto& in : batch) tickets.push_back(fp::dispatch(in));
        for (auto& t : tickets) benchmark::DoNotOptimize(std::move(t).wait());
    }
    // Parks the workers again, so that they do not affect later benchmarks.
    fp::set_threads(0);
}
// Measured in real time, because the main thread's processor time would leave out the work done by
// the workers.
BENCHMARK(BM_PlanBatch)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
