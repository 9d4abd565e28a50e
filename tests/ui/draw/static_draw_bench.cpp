// A frame of 3,000 decorations over two textures drawn live (the
// yardstick), through the static replay of its runs and through the replay
// of its saved batch. CPU time only: the batch is emptied after each run
// without reaching the GPU.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "gfx/gfx.h"
#include "runtime/lab.h"
#include "ui/draw/static_draw.h"

namespace {

constexpr std::uint32_t DECORATIONS = 3000;

bool open_window() {
    // The final 0 keeps a driver already set in the environment. The call comes before the window
    // opens because SDL reads the variable when its video side starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 256;
    config.height = 256;
    config.hidden = true;
    // A frame is 3,000 quads of four vertices and six indices, so limits of 12,000 and 18,000 let
    // one whole frame fit before a flush.
    config.max_vertices = 4 * DECORATIONS;
    config.max_indices = 6 * DECORATIONS;
    return static_cast<bool>(gfx::open_window(config));
}

struct Scene {
    gfx::Texture first = gfx::Texture::make(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255));
    gfx::Texture second = gfx::Texture::make(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 128));

    void decoration(std::uint32_t i) const {
        // A grid of 100 columns and 30 rows, two units apart: decoration 2999 lands at (198, 58),
        // and its 24-unit square still ends inside the window.
        const float x = static_cast<float>(i % 100) * 2.0f;
        const float y = static_cast<float>(i / 100) * 2.0f;
        // The texture changes once in a frame, at decoration 1500.
        gfx::draw_texture_ex(i < DECORATIONS / 2 ? first : second, x, y, gfx::WHITE,
                             {.dest_size = gfx::Vec2{24, 24}});
    }
};

template <class Run>
void frame(benchmark::State& state, Run&& run) {
    if (!open_window()) return state.SkipWithError("no window");
    {
        // The inner block makes the scene's textures go away while the window is still open;
        // close_window runs after it.
        const Scene scene;
        gfx::Batcher& batch = gfx::batcher();
        std::size_t calls = 0;
        run(state, scene, batch, calls);
        state.counters["calls"] = static_cast<double>(calls);
        state.SetItemsProcessed(state.iterations() * DECORATIONS);
    }
    gfx::close_window();
}

void BM_DecorationsLive(benchmark::State& state) {
    frame(state,
          [](benchmark::State& s, const Scene& scene, gfx::Batcher& batch, std::size_t& calls) {
              for (auto _ : s) {
                  for (std::uint32_t i = 0; i < DECORATIONS; ++i) scene.decoration(i);
                  // Read before the flush, which empties the batch; the counter reports the last
                  // iteration's value.
                  calls = batch.draw_call_count();
                  batch.flush();
              }
          });
}
BENCHMARK(BM_DecorationsLive);

void BM_DecorationsStaticReplay(benchmark::State& state) {
    // The flags outlive this benchmark, so the old ones are put back at the end, also when no
    // window opens and frame returns early.
    const lab::Flags saved = lab::current();
    lab::Flags flags = saved;
    flags.static_draw = true;
    flags.replay_floor = false;
    lab::set(flags);
    frame(state,
          [](benchmark::State& s, const Scene& scene, gfx::Batcher& batch, std::size_t& calls) {
              std::vector<ui::static_draw::Entry> list;
              for (std::uint32_t i = 0; i < DECORATIONS; ++i) list.push_back({true, i});
              // The key stays the same for all passes, as a changed one would send the pass back
              // to settling.
              const std::vector<std::uint64_t> key{1};
              auto one = [&] {
                  ui::static_draw::Pass pass =
                      ui::static_draw::begin(std::span<const std::uint64_t>(key), 0, list, false);
                  for (std::uint32_t i = 0; i < DECORATIONS; ++i) {
                      pass.object(i, true, i, [&] { scene.decoration(i); });
                  }
                  pass.finish(DECORATIONS);
                  calls = batch.draw_call_count();
                  batch.flush();
              };
              // These two passes are outside the timed loop, so that the loop times replays alone.
              one();  // settling
              one();  // recording
              for (auto _ : s) one();
              // Dropped while the window is still open, so a later benchmark starts from an empty
              // store.
              ui::static_draw::STORE.slot() = ui::static_draw::Store{};
          });
    lab::set(saved);
}
BENCHMARK(BM_DecorationsStaticReplay);

void BM_DecorationsBatchReplay(benchmark::State& state) {
    frame(state,
          [](benchmark::State& s, const Scene& scene, gfx::Batcher& batch, std::size_t& calls) {
              const gfx::BatchMark start = batch.mark();
              for (std::uint32_t i = 0; i < DECORATIONS; ++i) scene.decoration(i);
              // The save comes before the flush, while the decorations drawn since the mark are
              // still in the batch.
              const std::optional<gfx::BatchSave> saved = batch.batch_save(start);
              batch.flush();
              if (!saved) return s.SkipWithError("nothing saved");
              for (auto _ : s) {
                  batch.batch_replay(*saved);
                  calls = batch.draw_call_count();
                  batch.flush();
              }
          });
}
BENCHMARK(BM_DecorationsBatchReplay);

}  // namespace
