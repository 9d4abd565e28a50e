// The background compression of a game tree against the lz4 tool doing the
// same work (compress, then test each copy) on the same files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ka/stored/compress.h"
#include "support/bench_dir.h"

namespace {

namespace fs = std::filesystem;

// Picture-like bytes: 16-bit pixels in gradients and flat areas with noise.
std::string picture(std::size_t size, unsigned seed) {
    // With an odd size the last byte stays zero, since pixels are written in pairs of bytes.
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        x = x * 1103515245u + 12345u;
        const std::size_t pixel = i / 2;
        const unsigned row = static_cast<unsigned>(pixel / 320);
        // Rows are 320 pixels wide. Of every 24 rows the first 8 are one flat value and the other
        // 16 a gradient.
        unsigned v = (row / 8 % 3 == 0) ? 0x1F3Cu : static_cast<unsigned>(pixel % 320) * 67u + row;
        // About one pixel in 16 gets noise. The top four bits of x are zero here, so the shifted
        // value stays below 0x1000 and changes only the low 12 bits.
        if ((x >> 28) == 0) v ^= x >> 16;
        out[i] = static_cast<char>(v & 0xFF);
        out[i + 1] = static_cast<char>(v >> 8);
    }
    return out;
}

// About 64 MiB over all three block sizes: small, middle and large files.
const fs::path& template_tree() {
    // Built on the first call and then shared for the whole run. Callers must not convert it in
    // place, as both benchmarks copy from it.
    static const fs::path root = [] {
        const fs::path dir = bench_support::own_dir() / "stored";
        fs::remove_all(dir);
        unsigned seed = 1;
        const auto write = [&](const fs::path& p, std::size_t size) {
            fs::create_directories(p.parent_path());
            const std::string bytes = picture(size, seed++);
            std::ofstream(p, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        // 160 files of 60000 bytes, 60 of 240000 and 10 of 4200000 make 66 million bytes. The
        // first two sizes fit blocks of 64 KiB and 256 KiB; the last just exceeds 4 MiB.
        for (int i = 0; i < 160; ++i)
            write(dir / "Graphics/Windows" / ("w" + std::to_string(i) + ".ugs"), 60000);
        for (int i = 0; i < 60; ++i)
            write(dir / "Graphics/Spells" / ("s" + std::to_string(i) + ".lit"), 240000);
        for (int i = 0; i < 10; ++i)
            write(dir / "Graphics/Textures" / ("t" + std::to_string(i) + ".ugs"), 4200000);
        return dir;
    }();
    return root;
}

// Converting removes the plain files, so each iteration needs a new copy of the template.
fs::path fresh_copy() {
    const fs::path work = bench_support::own_dir() / "stored-work";
    fs::remove_all(work);
    fs::copy(template_tree(), work, fs::copy_options::recursive);
    return work;
}

// An empty suffix selects the files that are not copies. Each path gets a leading space and
// quotes, so the result can be appended directly to a command.
std::string quoted_files(const fs::path& root, const std::string& suffix) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string p = e.path().string();
        if (suffix.empty() ? !p.ends_with(".lz4") : p.ends_with(suffix)) out += " '" + p + "'";
    }
    return out;
}

void BM_ConvertTree(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = fresh_copy();
        state.ResumeTiming();
        const auto stats = ka::stored::convert_tree(work);
        if (!stats) state.SkipWithError(stats.error().text.c_str());
        if (stats) bytes += stats->plain_bytes;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// Real time is used in both benchmarks because the tool works in a child process, whose CPU time
// this process would not show.
BENCHMARK(BM_ConvertTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The yardstick: the lz4 tool compresses every file, then tests every copy.
void BM_Lz4ToolCompressAndTest(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = fresh_copy();
        const std::string plain = quoted_files(work, "");
        state.ResumeTiming();
        if (std::system(("lz4 -q -f -m" + plain).c_str()) != 0) state.SkipWithError("lz4 failed");
        state.PauseTiming();
        // The tool leaves its input files in place, so the copies have to be picked out by their
        // ending.
        const std::string copies = quoted_files(work, ".lz4");
        state.ResumeTiming();
        if (std::system(("lz4 -q -t -m" + copies).c_str()) != 0)
            state.SkipWithError("lz4 -t failed");
        state.PauseTiming();
        // Counts the uncompressed input, as the other benchmark does, so the two rates can be
        // compared.
        for (const auto& e : fs::recursive_directory_iterator(template_tree()))
            if (e.is_regular_file()) bytes += e.file_size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Lz4ToolCompressAndTest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
