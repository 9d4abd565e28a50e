// One merged keystroke of the event editor on a map of 5000 events with a
// 32 KB picture each, beside a deep copy of that event list (what taking a
// snapshot of the list by value costs), and the memory the history holds
// after 200 edits of one event there and after 200 strokes on 800 × 800.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"

namespace {

namespace c = editor::command;
using editor::doc::EditorDoc;

constexpr std::size_t EVENTS = 5000;
constexpr std::size_t PICTURE = 32 * 1024;

EditorDoc big_event_map() {
    EditorDoc doc = EditorDoc::new_map({100, 100, 5});
    ka::kam::Event e;
    e.kind = 1;
    e.title = "event";
    e.picture = ka::kam::Bytes(PICTURE, 7);
    doc.scenario.events.assign(EVENTS, e);
    return doc;
}

c::Command title_edit(const EditorDoc& doc, std::size_t n) {
    auto e = std::make_unique<ka::kam::Event>(doc.scenario.events[0]);
    e->title = "event " + std::to_string(n);
    return c::EditEvent{std::move(e), 1};
}

double heap_mb() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_MergedEventKeystroke(benchmark::State& state) {
    EditorDoc doc = big_event_map();
    std::size_t n = 0;
    (void)doc.apply_merging(title_edit(doc, n++), "e1:title");
    for (auto _ : state) {
        auto applied = doc.apply_merging(title_edit(doc, n++), "e1:title");
        benchmark::DoNotOptimize(applied);
    }
    state.counters["steps"] = static_cast<double>(doc.undo_list.size());
}
BENCHMARK(BM_MergedEventKeystroke)->Unit(benchmark::kMillisecond);

// Yardstick: a deep copy of the same event list.
void BM_DeepCopyOfTheEventsYardstick(benchmark::State& state) {
    const EditorDoc doc = big_event_map();
    for (auto _ : state) {
        std::vector<ka::kam::Event> copy = doc.scenario.events;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopyOfTheEventsYardstick)->Unit(benchmark::kMillisecond);

// The history's memory after 200 edits of event 1, none merged.
void BM_HistoryOf200EventEdits(benchmark::State& state) {
    for (auto _ : state) {
        EditorDoc doc = big_event_map();
        const double before = heap_mb();
        for (std::size_t n = 0; n < 200; ++n) {
            (void)doc.apply_merging(title_edit(doc, n), std::nullopt);
        }
        state.counters["history_MB"] = heap_mb() - before;
        state.counters["steps"] = static_cast<double>(doc.undo_list.size());
    }
}
BENCHMARK(BM_HistoryOf200EventEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// The history's memory after 200 brush strokes on an 800 × 800 map.
void BM_HistoryOf200Strokes800(benchmark::State& state) {
    for (auto _ : state) {
        EditorDoc doc = EditorDoc::new_map({800, 800, 5});
        const double before = heap_mb();
        for (std::int32_t n = 0; n < 200; ++n) {
            doc.begin_group("Paint terrain");
            for (std::int32_t x = 0; x < 40; ++x) {
                (void)doc.apply_merging(
                    c::PaintTerrain{x + n, 2 * n, 3, static_cast<std::uint8_t>(n % 16)},
                    std::nullopt);
            }
            doc.end_group();
        }
        state.counters["history_MB"] = heap_mb() - before;
        state.counters["steps"] = static_cast<double>(doc.undo_list.size());
    }
}
BENCHMARK(BM_HistoryOf200Strokes800)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
