// The old-monitor screen pass at each quality against a plain copy of the
// same 1280 x 800 frame (the yardstick), each run waited for on the GPU.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>

#include "gfx/gfx.h"
#include "ui/draw/crt.h"
#include "ui/draw/render_cache.h"

namespace {

// Times the screen pass at three qualities, and a plain copy, on the same frame drawn once into an
// off-screen target. Every benchmark goes through `crt_frames`, which opens its own hidden window,
// runs the given pass in the timed loop and closes the window again. The cached materials and
// targets sit in shared slots and belong to one window, so they are emptied after opening and
// again before closing.
bool open_crt_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
    // Materials of an earlier window are gone.
    ui::render_cache::COPY.slot().reset();
    ui::crt::MATERIALS.slot() = {};
    ui::crt::DOWN.slot().reset();
    ui::crt::GLOW.slot().reset();
    return true;
}

template <class Pass>
void crt_frames(benchmark::State& state, Pass&& pass) {
    if (!open_crt_window()) return state.SkipWithError("no window");
    {
        // Sized by the drawable, which may differ from the window size asked for.
        const auto frame =
            gfx::RenderTarget::make(static_cast<std::uint32_t>(gfx::drawable_width()),
                                    static_cast<std::uint32_t>(gfx::drawable_height()));
        ui::render_cache::fill(frame, [] {
            gfx::clear_background({0.4f, 0.5f, 0.6f, 1});
            gfx::draw_rectangle(100, 100, 400, 300, gfx::WHITE);
        });
        gfx::set_default_camera();
        // One untimed pass first, so that work done only on first use, such as making the
        // material, stays out of the measurement.
        pass(frame);
        gfx::finish();
        for (auto _ : state) {
            pass(frame);
            // Without this wait the loop would time little more than the issuing of the draw
            // commands.
            gfx::finish();
        }
        ui::crt::GLOW.slot().reset();
    }
    ui::render_cache::COPY.slot().reset();
    ui::crt::MATERIALS.slot() = {};
    ui::crt::DOWN.slot().reset();
    // Comes last, as the slots and the frame's target must be let go while their window still
    // exists.
    gfx::close_window();
}

void BM_BlitScreen(benchmark::State& state) {
    crt_frames(state, [](const gfx::RenderTarget& frame) {
        ui::render_cache::blit_screen(frame.texture());
    });
}

void effect(benchmark::State& state, ui::crt::Quality quality) {
    crt_frames(state, [quality](const gfx::RenderTarget& frame) {
        // Curve on and passthrough off, so the runs differ in quality alone.
        ui::crt::detail::present(frame, {ui::crt::Strength::Strong, quality, true, false});
    });
}

void BM_CrtFast(benchmark::State& state) {
    effect(state, ui::crt::Quality::Fast);
}
void BM_CrtNormal(benchmark::State& state) {
    effect(state, ui::crt::Quality::Normal);
}
void BM_CrtHigh(benchmark::State& state) {
    effect(state, ui::crt::Quality::High);
}

BENCHMARK(BM_BlitScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrtFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrtNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrtHigh)->Unit(benchmark::kMicrosecond);

}  // namespace
