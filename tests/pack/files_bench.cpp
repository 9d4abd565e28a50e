// Reading a 60 MiB package archive of 4,000 files made by `zip` into memory
// (`Files::from_zip`) against `unzip -p` of the same archive into /dev/null.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/files/files.h"
#include "pack/zip_support.h"
#include "support/bench_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_dir() {
    return bench_support::own_dir() / "pack";
}

// A file as a package holds them: a compressed picture's noise-like bytes
// followed by TOML-like text lines.
std::string package_file(unsigned seed) {
    std::string out;
    unsigned x = seed * 2654435761u + 1;
    for (int i = 0; i < 15 * 1024; ++i) {
        x = x * 1103515245u + 12345u;
        out.push_back(static_cast<char>(x >> 24));
    }
    while (out.size() < 16 * 1024) {
        x = x * 1103515245u + 12345u;
        out += "key_" + std::to_string(x % 97) + " = " + std::to_string(x % 1000) + "\n";
    }
    return out;
}

struct Archive {
    fs::path path;
    pack::files::Bytes bytes;
};

const Archive& archive() {
    static const Archive a = [] {
        const fs::path dir = bench_dir();
        fs::remove_all(dir);
        const fs::path src = dir / "src";
        // 4,000 files of 16 KiB, across 40 folders: 62.5 MiB, packed into
        // an archive of about 60 MiB.
        for (unsigned i = 0; i < 4000; ++i) {
            const fs::path path =
                src / ("units" + std::to_string(i % 40)) / ("u" + std::to_string(i) + ".toml");
            fs::create_directories(path.parent_path());
            const std::string text = package_file(i);
            std::ofstream(path, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        Archive out{dir / "pack.mvpack", {}};
        out.bytes = pack_test::zip_folder(src, out.path);
        fs::remove_all(src);
        return out;
    }();
    return a;
}

void BM_FromZip(benchmark::State& state) {
    const Archive& a = archive();
    std::size_t files = 0;
    for (auto _ : state) {
        auto f = pack::files::Files::from_zip(a.bytes);
        if (!f) {
            state.SkipWithError(f.error().message.c_str());
            return;
        }
        files = f->entries.size();
        benchmark::DoNotOptimize(f->entries);
    }
    state.counters["files"] = static_cast<double>(files);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4000 * 16 * 1024);
}
BENCHMARK(BM_FromZip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the standard tool inflating every entry of the same archive.
void BM_UnzipToNull(benchmark::State& state) {
    const std::string command = "unzip -p '" + archive().path.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4000 * 16 * 1024);
}
BENCHMARK(BM_UnzipToNull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
