// The map-object atlas built from a generated file of 600 sprites (packing,
// glow masks, reduced copies, side tables) on the recording texture factory,
// beside the yardstick of copying the finished atlas's bytes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "gfx/texture_factory.h"
#include "ka/gfx/encoders.h"
#include "ui/art/ka_art/ka_art.h"

namespace {

namespace fs = std::filesystem;
namespace enc = gfx_encoders;

constexpr std::uint32_t ATLAS_SPRITES = 600;

// A decoration section, then a building section (one more byte of extra).
enc::Bytes objects_file() {
    // The fixed seed gives both benchmarks the same file, so the yardstick copies as many bytes as
    // the atlas that is timed.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(12, 96);
    enc::Bytes out;
    for (std::uint32_t i = 0; i < ATLAS_SPRITES; ++i) {
        const bool building = i >= ATLAS_SPRITES / 2;
        const auto w = static_cast<std::uint16_t>(side(rng));
        const auto h = static_cast<std::uint16_t>(side(rng));
        std::vector<std::uint16_t> words;
        words.reserve(std::size_t{w} * h);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                // Leaves a clear border on the left, right and top, so there is something to cut
                // away. A sprite of 60 x 80 is opaque in columns 11 to 49 and rows 11 to 79.
                const std::uint32_t rim = w / 6u;
                const bool in = x > rim && x + rim < w && y > h / 8u;
                words.push_back(
                    enc::ugs_word(in ? 15 : 0, (x * 3) % 16, (y * 5) % 16, (x ^ y) % 16));
            }
        }
        // The code pairs stay unique and below 256: sprite 299 is 100/2, sprite 300 is 101/11 and
        // sprite 599 is 200/12. The four extra bytes start the building kind.
        enc::append(out, enc::object_record(1 + i % 200, i / 200 + (building ? 10 : 1), 0, w, h,
                                            enc::Bytes(building ? 4 : 0, 0), words));
    }
    return out;
}

// Has no cached card for any picture, so no building gets cards during the build.
class QuietDepth final : public ui::ka_art::DepthPort {
  public:
    std::optional<ui::ka_art::Cards> cached(const ka::gfx::Image&) override { return std::nullopt; }
    void set_unknown(std::uint64_t) override {}
};

struct AtlasInstall {
    fs::path root;
    AtlasInstall() {
        // The process id keeps benchmark runs going on side by side out of each other's folder.
        root = fs::temp_directory_path() / ("morvek-atlas-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "Graphics/Objects");
        const enc::Bytes bytes = objects_file();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a holder reads it.
        std::ofstream(root / "Graphics/Objects/Objects.ugs", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~AtlasInstall() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

ui::ka_art::KaArt holder(const AtlasInstall& at) {
    ka::install::KaInstall install;
    install.root = at.root;
    ui::ka_art::Ports ports;
    auto textures = std::make_shared<gfx::RecordingTextures>();
    textures->keep_pixels = false;
    ports.textures = textures;
    ports.depth = std::make_shared<QuietDepth>();
    return ui::ka_art::KaArt::load(install, ports);
}

void BM_AtlasBuild(benchmark::State& state) {
    const AtlasInstall at;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ui::ka_art::KaArt art = holder(at);
        // Besides checking the count, this first call makes the holder read and decode the object
        // file. It has to come before the timer resumes, or decoding would count as building.
        if (art.object_sprites().sprites.size() != ATLAS_SPRITES)
            return state.SkipWithError("sprites");
        state.ResumeTiming();
        // Calls the builder directly, since the holder's own atlas() keeps its result.
        auto atlas = ui::ka_art::build_atlas(art);
        if (!atlas) return state.SkipWithError("no atlas");
        bytes = std::size_t{atlas->width} * atlas->height * 4;
        benchmark::DoNotOptimize(atlas->texture.id());
        // Releasing the atlas is left out of the time. The timer must run again before the next
        // iteration, which begins by pausing it.
        state.PauseTiming();
        atlas.reset();
        state.ResumeTiming();
    }
    state.counters["atlas_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * ATLAS_SPRITES);
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMillisecond);

// Yardstick: one copy of as many bytes as the atlas holds.
void BM_AtlasBytesCopy(benchmark::State& state) {
    // Declared before the holder, so the folder is still there when atlas() reads the sprites.
    const AtlasInstall at;
    const ui::ka_art::KaArt art = holder(at);
    const ui::ka_art::Atlas* atlas = art.atlas();
    if (!atlas) return state.SkipWithError("no atlas");
    const std::size_t bytes = std::size_t{atlas->width} * atlas->height * 4;
    // Both buffers are filled before the loop, which leaves the copy alone inside the timing.
    std::vector<std::uint8_t> from(bytes, 3);
    std::vector<std::uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // These two calls make the copied bytes count as used, so the compiler cannot drop the
        // memcpy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AtlasBytesCopy)->Unit(benchmark::kMillisecond);

}  // namespace
