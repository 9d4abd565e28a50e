// A 300-character paragraph wrapped in the embedded body face: a hit of the
// wrap cache against a wrap that misses it (the yardstick), in one run; and
// one TrueType measure of a 40-character line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "gfx/gfx.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text.h"

namespace wrap_bench {

namespace w = ui::widgets;

const std::string PARAGRAPH =
    "The caravan left the river town at dawn, its wagons heavy with salt and iron, and the "
    "hired guards rode ahead to watch the old road through the hills. By noon they reached "
    "the ruined tower where travellers rest, and the captain sent scouts to look for the "
    "bandits seen near the ford; none came back before the sun had set beyond the trees.";
// Forty characters but 58 bytes in UTF-8, since the 18 Cyrillic letters take two bytes each; one
// line measures both scripts.
constexpr const char* LINE = "Gold and glory: Золото и слава героев!!!";

// Runs one timed body between a set-up and a teardown that the benchmarks share, so they differ
// only in the lambda. The set-up stays outside the timed loop.
template <class Run>
void in_faces(benchmark::State& state, Run&& run) {
    // The last argument 0 leaves a driver already set in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 512;
    config.height = 64;
    config.hidden = true;
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    // The loader finds no file for any name, so the run uses the embedded fonts instead of files
    // on the machine.
    ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                    [](std::string_view) {});
    *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
    ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Modern;
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Sans;
    // Starts with an empty cache: in the cached benchmark the first pass fills it and the later
    // ones hit.
    w::WRAPS.slot().clear();
    for (auto _ : state) run();
    w::WRAPS.slot().clear();
    *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
    // The fonts are let go while the window is still open; close_window comes last.
    for (auto& f : w::FACE_FONTS.slot()) f.reset();
    w::FONT.slot().reset();
    gfx::close_window();
}

void BM_WrapMiss(benchmark::State& state) {
    in_faces(state, [] { benchmark::DoNotOptimize(w::wrap(PARAGRAPH, 320.0f, 17.0f)); });
}

void BM_WrapCachedHit(benchmark::State& state) {
    in_faces(state, [] { benchmark::DoNotOptimize(w::wrap_cached(PARAGRAPH, 320.0f, 17.0f)); });
}

void BM_MeasureTtfLine(benchmark::State& state) {
    in_faces(state, [] { benchmark::DoNotOptimize(w::measure_ttf(LINE, 17.0f)); });
}

BENCHMARK(BM_WrapMiss);
BENCHMARK(BM_WrapCachedHit);
BENCHMARK(BM_MeasureTtfLine);

}  // namespace wrap_bench
