// Replay playback against its yardstick: a recorded demo segment of 10,000
// entries pumped through the viewer with an unlimited budget, and the same
// actions applied with the same ticks to the same starting game directly.
// Also how long a save point blocks while a snapshot is still queued.
#include <benchmark/benchmark.h>

#include "rules/day/step.h"
#include "rules/game/contacts.h"
#include "rules/game/start.h"
#include "rules/recording/apply_events.h"
#include "rules/recording/session.h"
#include "rules/recording/snapshot.h"
#include "rules/recording/watch.h"

#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <string>

namespace {

namespace rec = rules::recording;
std::shared_ptr<const rules::content::Content> demo_content() {
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return content;
}

rules::game::Game demo_game() {
    rec::hook::HOOK.slot() = rec::hook::Hook{};
    return rules::game::new_game(demo_content(), 0);
}

constexpr int ENTRIES = 10'000;

// A fresh folder under the system's temporary folder, removed at the end.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "morvek-replay-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Recorded {
    Folder dir;
    rec::file::ReplayFile file;
};

// A demo game that looks around once per tick, recorded.
const Recorded& recorded() {
    static const Recorded* made = [] {
        auto* r = new Recorded;
        rules::game::Game g = demo_game();
        auto s = rec::session::Session::start(r->dir.path, g, rec::header::ReplayHeader::of(g, 0));
        for (int i = 0; i < ENTRIES; ++i) {
            (void)rules::game::look_around(g);
            (void)rules::game::tick_shown_within(g, rec::play::TICK_SECONDS, [] { return true; });
        }
        const auto path = r->dir.path / s->save_point().file;
        s->close(nullptr);
        r->file = *rec::file::read(path);
        rec::hook::HOOK.slot() = rec::hook::Hook{};
        return r;
    }();
    return *made;
}

void ViewerPump(benchmark::State& state) {
    const Recorded& r = recorded();
    for (auto _ : state) {
        state.PauseTiming();
        rec::watch::ReplayPlayer v(r.file, demo_content(), std::nullopt, nullptr);
        state.ResumeTiming();
        while (true) {
            auto p = v.pump(std::numeric_limits<float>::infinity(), false);
            if (!p) {
                state.SkipWithError("the replay drifts");
                break;
            }
            if (*p == rec::watch::Pumped::Ended) break;
        }
        benchmark::DoNotOptimize(v.pos);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(r.file.segments.at(0).entries.size()));
}
BENCHMARK(ViewerPump)->Unit(benchmark::kMillisecond);

// The yardstick: the same starting game, the same ticks and actions.
void DirectApply(benchmark::State& state) {
    const Recorded& r = recorded();
    const auto& seg = r.file.segments.at(0);
    const std::string packed(seg.snapshot.begin(), seg.snapshot.end());
    for (auto _ : state) {
        state.PauseTiming();
        auto g = *rec::snapshot::Snapshot::restore(packed, demo_content(), std::nullopt, nullptr);
        const rec::hook::ReadOnly quiet;
        state.ResumeTiming();
        for (const auto& e : seg.entries) {
            const auto* a = std::get_if<rec::stream::Action>(&e.item);
            if (!a) continue;
            while (g.stretches < e.stamp.stretch) {
                g.stop_at_stretch = e.stamp.stretch + 1;
                (void)rules::game::tick_shown_within(g, rec::play::TICK_SECONDS,
                                                     [] { return true; });
                g.stop_at_stretch.reset();
            }
            benchmark::DoNotOptimize(rec::actions::apply_game_events(g, a->action));
        }
        benchmark::DoNotOptimize(g.stretches);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(seg.entries.size()));
}
BENCHMARK(DirectApply)->Unit(benchmark::kMillisecond);

// A checkpoint queued, then the save point that waits for it to be written.
void SavePointWithSnapshotQueued(benchmark::State& state) {
    Folder dir;
    rules::game::Game g = demo_game();
    auto s = rec::session::Session::start(dir.path, g, rec::header::ReplayHeader::of(g, 0));
    for (auto _ : state) {
        state.PauseTiming();
        rec::hook::HOOK.slot().checkpoint_wanted = true;
        s->pump(g);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->save_point());
    }
    s->close(nullptr);
    rec::hook::HOOK.slot() = rec::hook::Hook{};
}
BENCHMARK(SavePointWithSnapshotQueued)->Unit(benchmark::kMillisecond);

}  // namespace
