// One army tooltip built and laid out over a fixed-advance face, against
// wrapping its lines once at the base size (the yardstick).
#include <benchmark/benchmark.h>

#include "rules/game/game.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/map/view/tooltips.h"

namespace {

namespace wv = ui::world_view;

// Fills each part an army tooltip can show: a name with a "#" suffix, a leader, a description long
// enough to wrap and wounds of 0 + 1 + 2 + 3 + 4 = 10 hits.
rules::world::Army army() {
    rules::world::Army a;
    a.name = "Raiders of the Grey Hills#4";
    a.leader_name = "Grok the Tall";
    a.description = "They came down from the hills after the long winter and took the mill road.";
    for (int i = 0; i < 5; ++i) {
        rules::world::Troop t;
        t.hurt = i;
        a.troops.push_back(t);
    }
    return a;
}

void BM_ArmyTooltip(benchmark::State& state) {
    paint_test::FakeText face;
    const rules::game::Game game;
    // Built before the loop, so only the tooltip and its layout are timed.
    const rules::world::Army a = army();
    // Text size 1.5 makes the layout try steps above the base.
    const wv::TipScreen screen{.width = 1280, .height = 800, .bar = 80, .text_size = 1.5f};
    for (auto _ : state) {
        const wv::Tooltip tip = wv::army_tooltip(game, a);
        benchmark::DoNotOptimize(wv::layout_tooltip(tip, screen, {640, 400}));
    }
}
BENCHMARK(BM_ArmyTooltip);

void BM_WrapLinesYardstick(benchmark::State& state) {
    paint_test::FakeText face;
    const rules::game::Game game;
    // Here the tooltip is made outside the loop, leaving only the wrapping to be timed, at the
    // layout's base wrap width of 332.
    const wv::Tooltip tip = wv::army_tooltip(game, army());
    for (auto _ : state)
        for (const auto& line : tip.lines)
            benchmark::DoNotOptimize(ui::widgets::wrap(line.first, 332.0f, 11.0f / 0.72f));
}
BENCHMARK(BM_WrapLinesYardstick);

}  // namespace
