// A Set on one army of a generated map file through the workspace's fast
// path, and the same edit through the whole-text fallback, against a memcpy
// of the text in the same run; the argument is the file's scale (1: 50 KiB,
// 100: 5 MiB). Goal: the fast path within 3x memcpy at 5 MiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

#include "studio/map_text.h"
#include "studio/splice.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {

// The generated text of a scale, made once; the army in its middle.
const std::string& map_of(std::int64_t scale) {
    static std::map<std::int64_t, std::string> made;
    auto [it, fresh] = made.try_emplace(scale);
    if (fresh) it->second = studio_test::big_map_text(static_cast<int>(scale));
    return it->second;
}

studio::edit::Locator army_of(std::int64_t scale) {
    return {"maps/big/map.toml", studio::edit::Kind::Army, "army" + std::to_string(10 * scale), 0};
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& text = map_of(state.range(0));
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ApplyFastPath(benchmark::State& state) {
    const std::string& text = map_of(state.range(0));
    const auto army = army_of(state.range(0));
    testing_support::TempDir tmp;
    std::filesystem::create_directories(tmp / "maps/big");
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    testing_support::write_file(tmp / "maps/big/map.toml", text);
    auto ws = studio::Workspace::open(tmp.path());
    (void)ws->spans(army.file);
    std::int64_t gold = 0;
    for (auto _ : state) {
        auto r =
            ws->apply(studio::edit::Set{army, "gold", studio::toml::Value::of_integer(++gold)});
        if (!r) state.SkipWithError(r.error().c_str());
        ws->history.undo.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ApplyFastPath)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ApplyToText(benchmark::State& state) {
    const std::string& text = map_of(state.range(0));
    const auto army = army_of(state.range(0));
    std::int64_t gold = 0;
    for (auto _ : state) {
        auto r = studio::edit::apply_to_text(
            text, studio::edit::Set{army, "gold", studio::toml::Value::of_integer(++gold)});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ApplyToText)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
