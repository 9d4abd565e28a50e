// The minimap ground's per-frame cost on a 256 x 256 map with 300 places and
// trees on every fourth tile, nothing changing: the check against the kept
// inputs that a frame pays, and the key's hash that only a change pays,
// against a memcpy of the surface codes (the yardstick).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rules/map/map.h"
#include "rules/world/world.h"
#include "ui/map/minimap_window/ground.h"

namespace {

rules::map::TileMap big_map() {
    std::vector<std::uint8_t> codes(256 * 256);
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>(i % 16);
    std::vector<rules::map::MapObject> objects;
    for (std::int32_t y = 0; y < 256; y += 2)
        for (std::int32_t x = 0; x < 256; x += 2)
            objects.push_back({.x = x, .y = y, .kind = 9, .number = 1});
    return rules::map::TileMap::from_codes(rules::map::Grid::Hex, 256, 256, std::move(codes),
                                           std::move(objects));
}

std::vector<rules::world::Location> places() {
    std::vector<rules::world::Location> out(300);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].kind = i % 10 == 0 ? rules::world::LocationKind::StoneBridge
                                  : rules::world::LocationKind::Village;
        out[i].anchor = {static_cast<std::int32_t>(i % 250), static_cast<std::int32_t>(i / 2)};
        out[i].size = {2, 1};
    }
    return out;
}

void BM_MinimapGroundKey(benchmark::State& state) {
    const rules::map::TileMap map = big_map();
    const std::vector<rules::world::Location> locations = places();
    for (auto _ : state) benchmark::DoNotOptimize(ui::minimap::ground_key(map, locations, true));
}
BENCHMARK(BM_MinimapGroundKey);

void BM_MinimapGroundUnchanged(benchmark::State& state) {
    const rules::map::TileMap map = big_map();
    const std::vector<rules::world::Location> locations = places();
    const ui::minimap::GroundInputs kept = ui::minimap::ground_inputs(map, locations, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::minimap::same_inputs(kept, map, locations, true));
}
BENCHMARK(BM_MinimapGroundUnchanged);

void BM_MinimapCodesMemcpy(benchmark::State& state) {
    const rules::map::TileMap map = big_map();
    std::vector<std::uint8_t> copy(map.codes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), map.codes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MinimapCodesMemcpy);

}  // namespace
