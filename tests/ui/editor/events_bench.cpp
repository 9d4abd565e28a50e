// The events window over a map of 5000 events, headless with the paint log
// on: the pane's first tab and its Hearth tab beside the yardstick of
// building the map's event options once, and the window's list frame with a search text beside the
// filter alone (the window's frame draws in an offscreen window).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/defaults.h"
#include "editor/events.h"
#include "editor/palette.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "ui/core/frame_state.h"
#include "ui/editor/events.h"
#include "ui/editor/form.h"
#include "ui/editor/screen.h"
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
        ui::paint::LOG.slot().emplace();
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    }
    ~Faces() {
        ui::frame_state::SCREEN.slot() = {};
        ui::paint::LOG.slot().reset();
        ui::widgets::SEAM.slot() = nullptr;
    }
    ui::widgets::TextSeam seam;
};

ka::kam::Scenario events_map() {
    ka::kam::Scenario s = editor::defaults::new_scenario({64, 64, 0});
    s.events.resize(5000);
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        s.events[i].kind = static_cast<std::uint8_t>(1 + i % 4);
        s.events[i].group_colour = static_cast<std::uint8_t>(i % 6);
        s.events[i].title = "Wolves at the ford " + std::to_string(i) + " %+seen";
    }
    return s;
}

void BM_EventPaneFirstTab(benchmark::State& state) {
    const ka::kam::Scenario s = events_map();
    const editor::palette::Names names;
    ui::editor::events::EventsState st;
    const Faces faces;
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        auto act = ui::editor::events::properties(st, s, names, 2500, {404, 70, 814, 640});
        benchmark::DoNotOptimize(act);
    }
    state.counters["shapes"] = static_cast<double>(ui::paint::LOG.slot()->size());
}
BENCHMARK(BM_EventPaneFirstTab);

// The Hearth tab with "Edit an event: set" (a field argument, so the
// 90-entry field list built) on every event.
void BM_EventPaneHearthTab(benchmark::State& state) {
    ka::kam::Scenario s = events_map();
    for (auto& e : s.events) {
        e.results.no_meeting = 1;
        e.results.patrol_delta = 2;
    }
    const editor::palette::Names names;
    ui::editor::events::EventsState st;
    st.tab = 5;
    const Faces faces;
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        auto act = ui::editor::events::properties(st, s, names, 2500, {404, 70, 814, 640});
        benchmark::DoNotOptimize(act);
    }
    state.counters["shapes"] = static_cast<double>(ui::paint::LOG.slot()->size());
}
BENCHMARK(BM_EventPaneHearthTab);

void BM_EventPaneYardstick(benchmark::State& state) {
    const ka::kam::Scenario s = events_map();
    for (auto _ : state) {
        auto options = ui::editor::form::event_options_none(s);
        benchmark::DoNotOptimize(options);
    }
}
BENCHMARK(BM_EventPaneYardstick);

void BM_EventsListWithSearch(benchmark::State& state) {
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    if (!gfx_test::open_test_window(1280, 800)) return state.SkipWithError("no window");
    const Faces faces;
    ui::editor::EditorScreen screen(nullptr, nullptr, content);
    screen.doc.scenario = events_map();
    screen.events_state.search = "ford 12";
    for (auto _ : state) {
        ui::paint::LOG.slot()->clear();
        screen.modal = ui::editor::modal::Events{};
        ui::editor::modal_frame(screen, nullptr);
        benchmark::DoNotOptimize(screen.modal);
    }
    gfx::close_window();
}
BENCHMARK(BM_EventsListWithSearch);

void BM_EventFilterYardstick(benchmark::State& state) {
    const ka::kam::Scenario s = events_map();
    const editor::events::EventFilter filter{"ford 12", std::nullopt, std::nullopt};
    for (auto _ : state) {
        auto ids = editor::events::filtered(s, filter);
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_EventFilterYardstick);

}  // namespace
