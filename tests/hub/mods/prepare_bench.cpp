// A reused preparation of a mod of 2,000 files over a synthetic base game of
// 5,000 files, against the base fingerprint alone of the same base in the
// same run: the reuse check reads no file contents of the base or of the
// prepared folder, but takes the sums of the asked mod from its manifest.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "hub/fetch.h"
#include "hub/installed.h"
#include "hub/mods/layers.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

struct Store {
    testing_support::TempDir dir;
    fs::path base = dir / "base";
    fs::path hub = dir / "hub";

    Store() {
        const std::string content(512, 'x');
        for (int folder = 0; folder < 200; ++folder) {
            for (int file = 0; file < 25; ++file) {
                testing_support::write_file(base / ("Data" + std::to_string(folder)) /
                                                ("file" + std::to_string(file) + ".txt"),
                                            content);
            }
        }
        const fs::path files = hub::mods::mod_files_dir(hub, "bench");
        for (int i = 0; i < 2000; ++i) {
            testing_support::write_file(files / ("Data" + std::to_string(i / 10)) /
                                            ("mod" + std::to_string(i % 10) + ".txt"),
                                        "mod " + std::to_string(i));
        }
        hub::Installed installed;
        installed.entries["bench"].kind = hub::Kind::Mod;
        installed.entries["bench"].version = "1";
        (void)hub::Hub::save_installed(hub, installed);
        const auto listed = hub::mods::mod_files(files);
        const auto entries = hub::mods::manifest_files(*listed);
        (void)hub::mods::write_manifest(hub, "bench", {*entries, {}});
        (void)hub::mods::prepare_mod(hub, base, "bench");
    }
};

Store& store() {
    static Store one;
    return one;
}

void BM_PrepareReused(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) {
        auto got = hub::mods::prepare_mod(s.hub, s.base, "bench");
        if (!got) state.SkipWithError(got.error().c_str());
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_PrepareReused)->Unit(benchmark::kMillisecond);

void BM_BaseFingerprint(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) {
        auto got = hub::mods::base_fingerprint(s.base);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_BaseFingerprint)->Unit(benchmark::kMillisecond);

}  // namespace
