// One frame of the building panel's Events tab, 64 local events listed over
// a map of 5000 events, headless with the paint log on, beside the
// yardstick of building the map's event options once (which the frame does
// at least as well).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/defaults.h"
#include "editor/palette.h"
#include "ka/kam.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/kit/paint.h"
#include "ui/kit/text_edit.h"
#include "ui/text/text.h"

namespace {

// Texts measured 10 pixels a character and drawn nowhere.
struct Faces {
    Faces() {
        seam.measure = [](std::string_view text, float size) {
            const auto n = static_cast<float>(ui::text_edit::char_count(text));
            return ui::widgets::TextSize{10.0f * n, size, 0.8f * size};
        };
        seam.draw = [](std::string_view, float, float, float, gfx::Color) {};
        ui::widgets::SEAM.slot() = &seam;
    }
    ~Faces() { ui::widgets::SEAM.slot() = nullptr; }
    ui::widgets::TextSeam seam;
};

ka::kam::Scenario events_map() {
    ka::kam::Scenario s = editor::defaults::new_scenario({64, 64, 0});
    s.events.resize(5000);
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        s.events[i].kind = static_cast<std::uint8_t>(1 + i % 4);
        s.events[i].title = "Wolves at the ford " + std::to_string(i) + " %+seen";
    }
    ka::kam::Building b;
    b.x = 10;
    b.y = 10;
    b.size_x = 2;
    b.size_y = 2;
    for (std::uint16_t i = 0; i < 64; ++i)
        b.local_events[i] = static_cast<std::uint16_t>(1 + 70 * i);
    b.local_event_count = 64;
    s.buildings.push_back(b);
    return s;
}

void BM_BuildingPanelEventsTab(benchmark::State& state) {
    const ka::kam::Scenario s = events_map();
    const editor::palette::Names names;
    const editor::palette::Palette pal = editor::palette::Palette::fallback();
    ui::editor::props::PanelState panel;
    panel.tab = 4;
    const Faces faces;
    ui::paint::LOG.slot().emplace();
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        auto edit = ui::editor::props::building_panel(panel, s, 1, names, pal, {900, 40, 360, 740});
        benchmark::DoNotOptimize(edit);
    }
    state.counters["shapes"] = static_cast<double>(ui::paint::LOG.slot()->size());
    ui::paint::LOG.slot().reset();
}
BENCHMARK(BM_BuildingPanelEventsTab);

void BM_EventOptionsYardstick(benchmark::State& state) {
    const ka::kam::Scenario s = events_map();
    for (auto _ : state) {
        auto options = ui::editor::form::event_options_none(s);
        benchmark::DoNotOptimize(options);
    }
}
BENCHMARK(BM_EventOptionsYardstick);

}  // namespace
