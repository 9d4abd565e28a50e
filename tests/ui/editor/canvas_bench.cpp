// The canvas's cost: the overview's pixels of an 800 × 800 map beside a copy
// of the same 2.56 MB, and the map with its overlays drawn headless (the
// paint log on) over 50000 objects, 255 buildings and 255 armies at zoom
// 0.75 and 0.12 beside one plain fill for each record the frame draws.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/doc.h"
#include "editor/geometry.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "ui/editor/canvas.h"
#include "ui/kit/paint.h"
#include "ui/kit/text_edit.h"
#include "ui/text/text.h"

namespace {

namespace canvas = ui::editor::canvas;

// Texts measured 10 pixels a character and drawn nowhere.
struct Faces {
    // The slot takes the address of this object's own member, so a Faces must stay where it was
    // built and outlive any drawing that measures text. A text of 4 characters at size 10 measures
    // 40 wide and 10 high, with 8 as the third value.
    Faces() {
        seam.measure = [](std::string_view text, float size) {
            const auto n = static_cast<float>(ui::text_edit::char_count(text));
            return ui::widgets::TextSize{10.0f * n, size, 0.8f * size};
        };
        seam.draw = [](std::string_view, float, float, float, gfx::Color) {};
        ui::widgets::SEAM.slot() = &seam;
    }
    // Clears the slot instead of restoring an earlier seam, so two of these must not overlap in
    // lifetime.
    ~Faces() { ui::widgets::SEAM.slot() = nullptr; }
    ui::widgets::TextSeam seam;
};

// Built on the first call and then shared read-only by the benchmarks. They call it before their
// timed loops, so building the map is not part of a measurement.
const editor::doc::EditorDoc& big_map() {
    static const editor::doc::EditorDoc doc = [] {
        editor::doc::EditorDoc d = editor::doc::EditorDoc::new_map({800, 800, 6});
        // The fixed seed repeats the same map from run to run; adding or reordering draws below
        // changes every record after them.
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
            // A patrol flag with a radius above 0 gives each of the 255 armies a ring, which
            // drawn_records counts at either zoom.
            a.patrols = 1;
            a.radius = 3;
            d.scenario.armies.push_back(a);
        }
        return d;
    }();
    return doc;
}

// Sets the canvas rectangle after centring on the map. A cell is 32 × 22 pixels at zoom 1, so
// about 41 × 44 cells fit at zoom 0.75 and about 255 × 278 at 0.12.
canvas::Cam cam_at(float zoom) {
    canvas::Cam c = canvas::Cam::centred(800, 800);
    c.origin = {0, 40};
    c.size = {980, 734};
    c.zoom = zoom;
    return c;
}

void BM_OverviewPixels(benchmark::State& state) {
    const auto& s = big_map().scenario;
    for (auto _ : state) {
        auto px = canvas::overview_pixels(s);
        benchmark::DoNotOptimize(px);
    }
}
BENCHMARK(BM_OverviewPixels);

void BM_OverviewCopyYardstick(benchmark::State& state) {
    const std::vector<std::uint8_t> from(800 * 800 * 4, 7);
    for (auto _ : state) {
        // A fresh buffer in each round makes allocation part of the yardstick, not just the copy.
        std::vector<std::uint8_t> to(from.size());
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to);
    }
}
BENCHMARK(BM_OverviewCopyYardstick);

void BM_CanvasFrame(benchmark::State& state) {
    const Faces faces;
    const auto& doc = big_map();
    // Benchmark arguments are integers, so the zoom comes in hundredths: 75 gives 0.75.
    const canvas::Cam cam = cam_at(static_cast<float>(state.range(0)) / 100.0f);
    const editor::palette::Palette pal = editor::palette::Palette::fallback();
    editor::tools::ToolState tools;
    const canvas::Switches switches{true, true, true};
    ui::paint::LOG.slot().emplace();
    for (auto _ : state) {
        // Without this the log would grow from round to round, and the count below would cover all
        // the rounds instead of one frame.
        ui::paint::LOG.slot()->clear();
        canvas::draw_map(doc, nullptr, cam, std::nullopt);
        canvas::draw_overlays(doc, tools, pal, nullptr, cam, std::array<std::int32_t, 2>{400, 400},
                              switches);
    }
    // Read before the reset, while the log still holds the last frame.
    state.counters["shapes"] = static_cast<double>(ui::paint::LOG.slot()->size());
    ui::paint::LOG.slot().reset();
}
BENCHMARK(BM_CanvasFrame)->Arg(75)->Arg(12);

// The records the frame draws: its depth list, the hill covers in view, the
// patrol rings, the points in view (none here) and the three starts.
std::size_t drawn_records(const ka::kam::Scenario& s, const canvas::Cam& cam) {
    std::size_t n = canvas::depth_list(s, cam).size() + 3;
    const auto view = cam.visible(s.header.width, s.header.height);
    for (const ka::kam::Object& o : s.objects) {
        if (!editor::geometry::is_massif(o.object_class)) continue;
        const editor::geometry::CellRect r = editor::geometry::object_cover(o);
        // Both rectangles include their edges, so a cover that shares just one column or row with
        // the view counts.
        if (view && r.right >= view->left && r.left <= view->right && r.bottom >= view->top &&
            r.top <= view->bottom) {
            ++n;
        }
    }
    // Rings are drawn even for armies out of view, so there is no view test here; the condition
    // adds 0 or 1.
    for (const ka::kam::Army& a : s.armies) n += a.patrols != 0 && a.radius > 0;
    return n;
}

// One fill for each record the frame draws.
void BM_CanvasFillsYardstick(benchmark::State& state) {
    const auto& doc = big_map();
    const canvas::Cam cam = cam_at(static_cast<float>(state.range(0)) / 100.0f);
    // Counted ahead of the loop, so the scan over the objects is not timed.
    const std::size_t n = drawn_records(doc.scenario, cam);
    ui::paint::LOG.slot().emplace();
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        for (std::size_t i = 0; i < n; ++i) {
            ui::paint::fill({static_cast<float>(i % 900), 40, 10, 10}, {1, 1, 1, 1});
        }
    }
    state.counters["records"] = static_cast<double>(n);
    ui::paint::LOG.slot().reset();
}
BENCHMARK(BM_CanvasFillsYardstick)->Arg(75)->Arg(12);

}  // namespace
