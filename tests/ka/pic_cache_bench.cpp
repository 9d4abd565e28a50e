// The decoded-picture cache against decoding: reading the entry of a decoded
// 1024 × 1024 `.lit` beside decoding the same file, and 200 generated
// pictures preloaded by the two workers beside one thread decoding them in
// turn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "ka/gfx.h"
#include "ka/gfx/encoders.h"
#include "ka/pic_cache.h"
#include "ka/preload.h"
#include "support/bench_dir.h"

namespace {

using namespace gfx_encoders;
namespace fs = std::filesystem;

// Emptying the directory keeps files of an earlier run out of the measurement. Each user needs a
// name of its own, since a second call with the same name deletes what the first one stored.
fs::path fresh_dir(const char* name) {
    const fs::path dir = bench_support::own_dir() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Adds a wave of up to 12 steps to the second byte of each pixel. The seed shifts its phase, so
// files made with different seeds differ.
Bytes textured_lit(std::uint32_t w, std::uint32_t h, unsigned seed) {
    ka::gfx::Image img = gradient(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            const double t = 12 * std::sin(x * 0.21 + seed) * std::cos(y * 0.17);
            // Clamped before narrowing: 250 + 12 would not fit a byte and becomes 255.
            p[1] = static_cast<std::uint8_t>(std::clamp(p[1] + t, 0.0, 255.0));
        }
    }
    return encode_lit(img, true, true, seed);
}

// Built on the first call and then shared, so both benchmarks work on the same bytes.
const Bytes& cached_big_lit() {
    static const Bytes file = textured_lit(1024, 1024, 1);
    return file;
}

// Decoding, encoding and storing happen before the loop, which leaves only the read in the timing.
// A miss is reported as an error, so a failed lookup cannot pass for a fast one.
void BM_PictureCacheRead(benchmark::State& state) {
    const fs::path dir = fresh_dir("pic-cache");
    auto pictures = ka::gfx::decode_lit(cached_big_lit());
    std::vector<ka::gfx::Image> list{*pictures};
    ka::picture_cache::Budget budget;
    ka::picture_cache::store(budget, dir, 1, ka::picture_cache::encode(1, list));
    for (auto _ : state) {
        auto back = ka::picture_cache::read(dir, 1);
        if (!back) state.SkipWithError("cache miss");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_PictureCacheRead)->Unit(benchmark::kMillisecond);

// Yardstick: decoding the same file.
void BM_DecodeLitYardstick(benchmark::State& state) {
    for (auto _ : state) {
        auto img = ka::gfx::decode_lit(cached_big_lit());
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_DecodeLitYardstick)->Unit(benchmark::kMillisecond);

// Offers no cache directory, so the preloader has to decode the pictures instead of reading back
// earlier results.
class NoCache : public ka::preload::Seam {
  public:
    std::optional<fs::path> cache_dir() override { return std::nullopt; }
    bool snapshot() override { return false; }
};

struct Files {
    // Must stay declared ahead of the constructor's work: members are initialised first, so the
    // directory exists when the files are written.
    fs::path dir = fresh_dir("preload");
    std::vector<fs::path> paths;
    Files() {
        for (unsigned i = 0; i < 200; ++i) {
            paths.push_back(dir / ("p" + std::to_string(i) + ".lit"));
            const Bytes b = textured_lit(128, 128, i);
            // The temporary stream closes at the end of the statement, so each file is complete
            // before the next begins.
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()),
                       static_cast<std::streamsize>(b.size()));
        }
    }
};

const Files& files() {
    static const Files f;
    return f;
}

void BM_PreloadTwoWorkers(benchmark::State& state) {
    // Fetched before the loop, so writing the 200 files is not timed.
    const auto& paths = files().paths;
    for (auto _ : state) {
        // A new preloader each round starts with nothing decoded. Without `wait_idle` the loop
        // could end while workers are still decoding.
        ka::preload::Preloader store(std::make_shared<NoCache>(), false);
        store.preload(paths);
        store.wait_idle();
    }
}
// The work runs on other threads, which the main thread's CPU time would miss; the yardstick below
// uses real time too, to stay comparable.
BENCHMARK(BM_PreloadTwoWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick: one thread decoding the same files in turn.
void BM_DecodeInTurnYardstick(benchmark::State& state) {
    const auto& paths = files().paths;
    for (auto _ : state) {
        for (const fs::path& p : paths) {
            auto pictures = ka::gfx::decode_uncached(p);
            benchmark::DoNotOptimize(pictures);
        }
    }
}
BENCHMARK(BM_DecodeInTurnYardstick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
