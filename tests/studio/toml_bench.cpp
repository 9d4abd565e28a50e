// Parsing and rendering a generated 5 MiB map file with the studio's TOML
// document editor, against toml++'s parse of the same text (the package
// loader's reader) in the same run. Goal: parse and render within 2x.
#include <benchmark/benchmark.h>

#include <toml++/toml.h>

#include "studio/map_text.h"
#include "studio/toml/toml.h"

namespace {

void BM_TomlppParse(benchmark::State& state) {
    for (auto _ : state) {
        auto table = ::toml::parse(studio_test::big_map());
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_TomlppParse)->Unit(benchmark::kMillisecond);

void BM_StudioParseAndRender(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = studio::toml::Document::parse(studio_test::big_map());
        std::string back = doc->render();
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_StudioParseAndRender)->Unit(benchmark::kMillisecond);

void BM_StudioParse(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = studio::toml::Document::parse(studio_test::big_map());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * studio_test::big_map().size()));
}
BENCHMARK(BM_StudioParse)->Unit(benchmark::kMillisecond);

}  // namespace
