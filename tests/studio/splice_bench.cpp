// A Set on one army of a generated 5 MiB map file through the workspace's
// fast path, and the same edit through the whole-text fallback, against a
// memcpy of the text in the same run. Goal: the fast path within 3x memcpy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "studio/map_text.h"
#include "studio/splice.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {

const studio::edit::Locator ARMY{"maps/big/map.toml", studio::edit::Kind::Army, "army1000", 0};

void BM_Memcpy(benchmark::State& state) {
    std::string copy(studio_test::big_map().size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), studio_test::big_map().data(), studio_test::big_map().size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_ApplyFastPath(benchmark::State& state) {
    testing_support::TempDir tmp;
    std::filesystem::create_directories(tmp / "maps/big");
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    testing_support::write_file(tmp / "maps/big/map.toml", studio_test::big_map());
    auto ws = studio::Workspace::open(tmp.path());
    (void)ws->spans(ARMY.file);
    std::int64_t gold = 0;
    for (auto _ : state) {
        auto r =
            ws->apply(studio::edit::Set{ARMY, "gold", studio::toml::Value::of_integer(++gold)});
        if (!r) state.SkipWithError(r.error().c_str());
        ws->history.undo.clear();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_ApplyFastPath)->Unit(benchmark::kMicrosecond);

void BM_ApplyToText(benchmark::State& state) {
    std::int64_t gold = 0;
    for (auto _ : state) {
        auto r = studio::edit::apply_to_text(
            studio_test::big_map(),
            studio::edit::Set{ARMY, "gold", studio::toml::Value::of_integer(++gold)});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_ApplyToText)->Unit(benchmark::kMicrosecond);

}  // namespace
