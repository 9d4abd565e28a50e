// The editor screen's frame headless (the paint log on) on the largest map,
// 800 × 800 with 50000 objects, 255 buildings and 255 armies, at zoom 0.75
// and after Home, beside the canvas's own calls of the same frame: the map,
// its overlays and the minimap. The goal: the whole frame within twice them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "editor/doc.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "rules/content/content.h"
#include "ui/core/frame_state.h"
#include "ui/editor/canvas.h"
#include "ui/editor/screen.h"
#include "ui/kit/paint.h"
#include "ui/kit/text_edit.h"
#include "ui/text/text.h"

namespace {

namespace canvas = ui::editor::canvas;

// Texts measured 10 pixels a character and drawn nowhere, in a window of
// 1280 × 800.
struct Faces {
    Faces() {
        seam.measure = [](std::string_view text, float size) {
            const auto n = static_cast<float>(ui::text_edit::char_count(text));
            return ui::widgets::TextSize{10.0f * n, size, 0.8f * size};
        };
        seam.draw = [](std::string_view, float, float, float, gfx::Color) {};
        ui::widgets::SEAM.slot() = &seam;
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
        ui::paint::LOG.slot().emplace();
    }
    ~Faces() {
        ui::paint::LOG.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        ui::widgets::SEAM.slot() = nullptr;
    }
    ui::widgets::TextSeam seam;
};

editor::doc::EditorDoc big_map() {
    editor::doc::EditorDoc d = editor::doc::EditorDoc::new_map({800, 800, 6});
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> cell(0, 799), code(0, 15), cls(1, 12);
    for (auto& t : d.scenario.terrain) t = static_cast<std::uint8_t>(code(rng));
    for (int i = 0; i < 50000; ++i) {
        d.scenario.objects.push_back({std::uint16_t(cell(rng)), std::uint16_t(cell(rng)),
                                      std::uint8_t(cell(rng) % 40), std::uint8_t(cls(rng))});
    }
    for (int i = 0; i < 255; ++i) {
        ka::kam::Building b;
        b.x = std::uint16_t(cell(rng));
        b.y = std::uint16_t(cell(rng));
        b.size_x = b.size_y = 2;
        b.kind = std::uint8_t(i % 16);
        d.scenario.buildings.push_back(b);
        ka::kam::Army a;
        a.x = std::uint16_t(cell(rng));
        a.y = std::uint16_t(cell(rng));
        a.faction = std::uint8_t(1 + i % 4);
        a.patrols = 1;
        a.radius = 3;
        d.scenario.armies.push_back(a);
    }
    return d;
}

// The screen on the big map, its camera made by one frame and put at Home
// when asked.
ui::editor::EditorScreen screen_on_big_map(bool home) {
    static const auto builtin =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    ui::editor::EditorScreen screen(nullptr, nullptr, builtin);
    screen.set_doc(big_map());
    (void)screen.frame(nullptr);
    if (home) screen.cam->home(800, 800);
    return screen;
}

void BM_EditorFrame(benchmark::State& state) {
    const Faces faces;
    ui::editor::EditorScreen screen = screen_on_big_map(state.range(0) != 0);
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        benchmark::DoNotOptimize(screen.frame(nullptr));
    }
    state.counters["zoom"] = screen.cam->zoom;
}
BENCHMARK(BM_EditorFrame)->Arg(0)->Arg(1);

// The canvas's calls of the same frames alone.
void BM_EditorCanvasYardstick(benchmark::State& state) {
    const Faces faces;
    ui::editor::EditorScreen screen = screen_on_big_map(state.range(0) != 0);
    const canvas::Cam cam = *screen.cam;
    const gfx::Rect mini{cam.size.x + 6.0f, cam.origin.y + 6.0f, 288.0f, 170.0f};
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        canvas::draw_map(screen.doc, nullptr, cam, std::nullopt);
        canvas::draw_overlays(screen.doc, screen.tools, screen.palette, nullptr, cam, std::nullopt,
                              screen.switches);
        benchmark::DoNotOptimize(canvas::minimap(screen.doc, std::nullopt, cam, mini));
    }
    state.counters["zoom"] = cam.zoom;
}
BENCHMARK(BM_EditorCanvasYardstick)->Arg(0)->Arg(1);

}  // namespace
