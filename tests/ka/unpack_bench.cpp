// Unpacking a game-like archive against the standard tools unpacking the
// same archive: `unzip -q` for the zip, `7z x -y` (and single-threaded) for
// the 7z. Each run unpacks into a fresh folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ka/unpack.h"
#include "support/bench_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_dir() {
    return bench_support::own_dir() / "unpack";
}

// Picture-like bytes: 16-bit gradients with noise, compressible as game
// pictures are.
std::string packed_picture(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    // Two bytes make a pixel, so an odd size leaves the last byte 0.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        x = x * 1103515245u + 12345u;
        const std::size_t pixel = i / 2;
        const unsigned row = static_cast<unsigned>(pixel / 320);
        // Rows repeat in bands of 24: rows 0 to 7 are one flat colour, rows 8 to 23 a gradient
        // across the 320 pixels that rises by one with each row.
        unsigned v = (row / 8 % 3 == 0) ? 0x1F3Cu : static_cast<unsigned>(pixel % 320) * 67u + row;
        // About one pixel in 64 gets noise. The test holds only for x below 2^26, so x >> 16 is
        // below 1024 and just the low ten bits of the pixel change.
        if ((x >> 26) == 0) v ^= x >> 16;
        out[i] = static_cast<char>(v & 0xFF);
        out[i + 1] = static_cast<char>(v >> 8);
    }
    return out;
}

// Gives the status from the shell, 0 for success.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// About 600 files and 130 MB below "Game", packed once by the real tools.
struct Packed {
    // An archive that could not be made or recognised is left as an empty Found, whose empty path
    // unpack_own() tests for.
    ka::unpack::Found zip, seven;
};

// The static is filled at the first call and shared by all the benchmarks, so the slow packing
// happens once, before any timed loop starts.
const Packed& packed() {
    static const Packed p = [] {
        const fs::path dir = bench_dir();
        fs::remove_all(dir);
        const fs::path game = dir / "src" / "Game";
        unsigned seed = 1;
        // Every file takes the next seed, so the noise differs even between files of the same
        // size.
        const auto write = [&](const fs::path& path, std::size_t size) {
            fs::create_directories(path.parent_path());
            const std::string bytes = packed_picture(size, seed++);
            std::ofstream(path, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        // The sizes add up to 0.04 + 9 + 48 + 72 MB in 1 + 300 + 240 + 60 = 601 files.
        write(game / "Rus_Units.ini", 40000);
        for (int i = 0; i < 300; ++i)
            write(game / "Maps_Rus" / ("m" + std::to_string(i) + ".KAm"), 30000);
        for (int i = 0; i < 240; ++i)
            write(game / "Graphics" / ("w" + std::to_string(i) + ".ugs"), 200000);
        for (int i = 0; i < 60; ++i)
            write(game / "Graphics" / "Big" / ("t" + std::to_string(i) + ".lit"), 1200000);
        const std::string src = (dir / "src").string();
        // Changing into `src` first makes the names in the archive start at "Game" instead of
        // carrying the path of the bench folder.
        run("cd '" + src + "' && zip -q -r '" + (dir / "game.zip").string() + "' Game");
        run("cd '" + src + "' && 7z a '" + (dir / "game.7z").string() + "' Game");
        fs::remove_all(dir / "src");
        const auto found = [](const fs::path& path) {
            // inspect() can fail or succeed with nothing in it; both become the empty Found.
            auto f = ka::unpack::inspect(path);
            return f && *f ? **f : ka::unpack::Found{};
        };
        return Packed{found(dir / "game.zip"), found(dir / "game.7z")};
    }();
    return p;
}

// Removes the last run's files but does not make the folder again: unpack_tool() has to create it
// because its command changes into it.
fs::path fresh_out() {
    const fs::path out = bench_dir() / "out";
    fs::remove_all(out);
    return out;
}

void unpack_own(benchmark::State& state, const ka::unpack::Found& found) {
    if (found.path.empty()) {
        state.SkipWithError("the archive was not made");
        return;
    }
    for (auto _ : state) {
        // Deleting the previous output can take long, so it is kept off the clock.
        state.PauseTiming();
        const fs::path out = fresh_out();
        state.ResumeTiming();
        auto r = ka::unpack::unpack_within({found}, out, {}, found.size);
        if (!r) state.SkipWithError(r.error().text().c_str());
    }
    // Throughput counts found.size once for each iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * found.size));
}

// The measured time includes starting the shell as well as the tool itself.
void unpack_tool(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = fresh_out();
        fs::create_directories(out);
        state.ResumeTiming();
        if (run("cd '" + out.string() + "' && " + command) != 0) state.SkipWithError("tool failed");
    }
}

void BM_UnpackZip(benchmark::State& state) {
    unpack_own(state, packed().zip);
}
void BM_UnzipTool(benchmark::State& state) {
    unpack_tool(state, "unzip -q '" + packed().zip.path.string() + "'");
}
void BM_Unpack7z(benchmark::State& state) {
    unpack_own(state, packed().seven);
}
void BM_SevenZipTool(benchmark::State& state) {
    unpack_tool(state, "7z x -y '" + packed().seven.path.string() + "'");
}
void BM_SevenZipToolOneThread(benchmark::State& state) {
    unpack_tool(state, "7z x -y -mmt=1 '" + packed().seven.path.string() + "'");
}

// The tools work in child processes, whose time does not show in this process's CPU time. Wall
// time makes both sides comparable.
BENCHMARK(BM_UnpackZip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack7z)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SevenZipTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SevenZipToolOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
