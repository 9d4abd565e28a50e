// The scene's once-per-map work on a 256 x 256 map of 13,000 objects: the
// decor scatter at density 1 and 3, and the objects' drawing records asked
// again on an unchanged map (one hash pass) and built anew, beside one
// hash pass of the object list alone and a plain copy of the objects as
// yardsticks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "rules/game/game.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/decor/scatter.h"
#include "ui/map/scene/object_records.h"

namespace {
namespace scatter_bench {

namespace wv = ui::world_view;
// Times the decor scatter and the object records on one synthetic map and one atlas, both made on
// first use and then shared by the benchmarks. Terrain and objects follow from the coordinates
// alone, so separate runs measure the same input. The two records benchmarks differ in how they
// meet the cache: one fills it before its loop and repeats the same request, the other changes an
// argument in each iteration. N is the map's side in cells.
constexpr std::int32_t N = 256;

// Grass, plain, sand, open ground, lakes and roads, with hills and trees.
const rules::game::Game& game() {
    static const rules::game::Game g = [] {
        rules::game::Game out;
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(N) * N);
        std::vector<rules::map::MapObject> objects;
        for (std::int32_t y = 0; y < N; ++y)
            for (std::int32_t x = 0; x < N; ++x) {
                // The casts come before the products because these exceed 32 bits, and unsigned
                // arithmetic wraps where signed overflow would be undefined.
                const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                                        static_cast<std::uint32_t>(y) * 19349663u;
                // Patches of 24 x 40 cells take codes 5 to 13; the cell (48, 40) gets 5 + (2 + 1)
                // % 9 = 8. The two lines below overwrite this, the road last, so that its rows run
                // unbroken through the patches of code 1.
                std::uint8_t code = static_cast<std::uint8_t>(5 + (x / 24 + y / 40) % 9);
                if ((x / 32 + y / 32) % 7 == 0) code = 1;
                if (y % 50 == 25) code = 4;
                codes[static_cast<std::size_t>(y) * N + x] = code;
                // One cell in five or so gets an object: 65,536 / 5 is about 13,100.
                if (h % 5 == 0) {
                    rules::map::MapObject o;
                    o.x = x;
                    o.y = y;
                    // A hash divisible by 3 gives kind 5 with number 10; the others give kind 10
                    // or 11 with a number from 0 to 6.
                    o.kind = static_cast<std::uint8_t>(h % 3 == 0 ? 5 : 9 + h % 3);
                    o.number = static_cast<std::uint8_t>(h % 3 == 0 ? 10 : h % 7);
                    objects.push_back(o);
                }
            }
        out.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, N, N,
                                                        std::move(codes), std::move(objects));
        out.pos = out.world.map.center(128, 128);
        return out;
    }();
    return g;
}

const ui::ka_art::Atlas& atlas() {
    static const ui::ka_art::Atlas a = [] {
        ui::ka_art::Atlas out;
        std::vector<std::pair<ui::ka_art::Triple, ui::ka_art::Slot>> rects;
        // The table must hold the kinds and numbers that game() hands out; twelve numbers a kind
        // cover both its 10 and its 0 to 6.
        for (std::uint32_t kind : {5u, 9u, 10u, 11u})
            for (std::uint32_t n = 0; n < 12; ++n) {
                ui::ka_art::Slot s;
                // Steps of 40 keep the 36 x 30 pictures apart, and the last one ends at (476,
                // 470), inside the 1024 x 1024 that the records are asked for.
                s.src = {float(n * 40), float(kind * 40), 36, 30};
                s.origin = {float(n * 40), float(kind * 40)};
                s.size = s.atlas_size = s.full_size = {36, 30};
                rects.push_back({{0, kind, n}, s});
            }
        out.rects = ui::ka_art::RectTable<ui::ka_art::Slot>::from_entries(rects);
        return out;
    }();
    return a;
}

void BM_DecorBuild(benchmark::State& state) {
    const float density = static_cast<float>(state.range(0));
    std::size_t placed = 0;
    for (auto _ : state) {
        auto list = wv::decor::build(game(), density);
        placed = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_DecorBuild)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RecordsUnchanged(benchmark::State& state) {
    wv::Camera camera;
    // Emptying the cache makes the call below do the first build, outside the timed loop.
    wv::object_records::RECS.slot().reset();
    auto first = wv::object_records::records(game().world.map, atlas(), camera, 1024, 1024);
    for (auto _ : state) {
        auto again = wv::object_records::records(game().world.map, atlas(), camera, 1024, 1024);
        benchmark::DoNotOptimize(again.get());
    }
    state.counters["objects"] = static_cast<double>(first->size());
}
BENCHMARK(BM_RecordsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RecordsRebuilt(benchmark::State& state) {
    wv::Camera camera;
    float w = 1024;
    for (auto _ : state) {
        // The first iteration asks for 2048, the next for 1024 and so on, so no two calls in a row
        // agree.
        w = w == 1024 ? 2048 : 1024;  // another texture size rebuilds
        auto built = wv::object_records::records(game().world.map, atlas(), camera, w, 1024);
        benchmark::DoNotOptimize(built.get());
    }
}
BENCHMARK(BM_RecordsRebuilt)->Unit(benchmark::kMicrosecond);

void BM_Yardstick_HashObjects(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(wv::object_records::hash_objects(game().world.map.objects));
}
BENCHMARK(BM_Yardstick_HashObjects)->Unit(benchmark::kMicrosecond);

void BM_Yardstick_CopyObjects(benchmark::State& state) {
    const auto& objects = game().world.map.objects;
    // Allocated before the loop, so that only the copying is timed.
    std::vector<rules::map::MapObject> copy(objects.size());
    for (auto _ : state) {
        // A byte copy is valid only while MapObject stays trivially copyable; a string or vector
        // member would break it.
        std::memcpy(copy.data(), objects.data(), objects.size() * sizeof(rules::map::MapObject));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Yardstick_CopyObjects)->Unit(benchmark::kMicrosecond);

}  // namespace scatter_bench
}  // namespace
