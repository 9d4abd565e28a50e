// Laying one mod over a synthetic base game (5,000 files in 200 folders)
// against the shell's own tools in the same run: `cp -al` of the base, then
// `cp` of the layer's 2,000 files over it (half pictures in one folder, half
// replacing base files). The build should stay within twice the tools' time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/mods/build.h"
#include "hub/mods/layers.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
    testing_support::TempDir dir;
    fs::path base = dir / "base";
    fs::path layer = dir / "layer";
    fs::path target = dir / "game";
    std::vector<hub::mods::LayerSource> layers;

    Tree() {
        const std::string content(512, 'x');
        for (int folder = 0; folder < 200; ++folder) {
            for (int file = 0; file < 25; ++file) {
                testing_support::write_file(base / ("Data" + std::to_string(folder)) /
                                                ("file" + std::to_string(file) + ".txt"),
                                            content);
            }
        }
        for (int i = 0; i < 1000; ++i) {
            testing_support::write_file(layer / "Graphics" / ("pic" + std::to_string(i) + ".ugs"),
                                        content);
            testing_support::write_file(layer / ("Data" + std::to_string(i / 5)) /
                                            ("file" + std::to_string(i % 5) + ".txt"),
                                        "mod");
        }
        hub::mods::LayerSource source;
        const auto files = hub::mods::mod_files(layer);
        for (const auto& f : *files) source.emplace_back(f.rel, f.path);
        layers.push_back(std::move(source));
    }
    void clear() { fs::remove_all(target); }
};

Tree& tree() {
    static Tree one;
    return one;
}

void BM_BuildGameFolder(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        t.clear();
        state.ResumeTiming();
        if (!hub::mods::build(t.base, t.layers, t.target)) state.SkipWithError("build failed");
    }
}
BENCHMARK(BM_BuildGameFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpYardstick(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        t.clear();
        state.ResumeTiming();
        test_https::run_quietly({"cp", "-al", t.base.string(), t.target.string()});
        test_https::run_quietly(
            {"cp", "-r", "--remove-destination", t.layer.string() + "/.", t.target.string()});
    }
}
BENCHMARK(BM_CpYardstick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
