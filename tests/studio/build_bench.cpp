// The studio's whole background build of the larger example package,
// seraya-gavan, over a small install with the unit its armies are: the fast
// stage (the package loaded with an open map's unsaved text over it, the
// map compiled with its entry spans), the package's checks and the
// reachability of the map, as the build thread runs them one after
// another. Yardstick in the same run: reading the package's files alone.
// Goal: the build under one second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "ka/install.h"
#include "pack/files/files.h"
#include "studio/build.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {

std::filesystem::path example() {
    return testing_support::source_dir() / "examples/packs/seraya-gavan";
}

void BM_ReadTheFiles(benchmark::State& state) {
    for (auto _ : state) {
        auto files = pack::files::Files::load(example());
        if (!files) return state.SkipWithError(files.error().message.c_str());
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_ReadTheFiles)->Unit(benchmark::kMillisecond);

void BM_SerayaGavanBuild(benchmark::State& state) {
    auto ws = studio::Workspace::open(example());
    if (!ws) return state.SkipWithError(ws.error().c_str());
    // The map's text open, as when the modder edits it.
    if (!ws->open_doc("maps/harbour/map.toml")) return state.SkipWithError("no harbour map");
    auto install = std::make_shared<ka::install::KaInstall>();
    install->units.resize(4);
    for (std::uint32_t i = 0; i < 4; ++i) install->units[i].global_index = i + 1;
    const std::shared_ptr<const ka::install::KaInstall> shared = install;
    studio::build::Real stages;
    for (auto _ : state) {
        auto fast = stages.fast(ws->job("harbour", "en", shared));
        if (!fast || !fast->package) return state.SkipWithError("the fast stage failed");
        const auto* compiled =
            fast->compiled ? std::get_if<studio::build::Compiled>(&*fast->compiled) : nullptr;
        if (!compiled) return state.SkipWithError("the map did not compile");
        auto report = stages.check(*fast->package, nullptr);
        auto unreached = stages.unreached(*fast->package, "harbour");
        if (!unreached) return state.SkipWithError("no reachability");
        benchmark::DoNotOptimize(report);
        benchmark::DoNotOptimize(unreached);
    }
}
BENCHMARK(BM_SerayaGavanBuild)->Unit(benchmark::kMillisecond);

}  // namespace
