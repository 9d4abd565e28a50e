// A frame of a 12-against-12 battle, both sides AI-played and an action
// animating every frame, at 1280 x 800 offscreen (advance, backdrop, board,
// controls, present, finish), against an empty frame (clear, present,
// finish), the yardstick. Goal: at most 16.7 ms a frame. Also the sheet
// band of a unit with 12 trait rows against its full sheet. Counters: the
// 95th percentile (ms) and the draw calls a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "gfx/batch.h"
#include "gfx/camera.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "ui/art/assets.h"
#include "ui/battle/layout.h"
#include "ui/battle/sheet/band.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/battle/view.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/sharp.h"

namespace board_bench {

using ui::battle_view::ActionFx;
using ui::battle_view::BattleView;
using ui::battle_view::Layout;

// Opens the hidden 1280 x 800 window that each benchmark draws into. False means there is no
// window; the callers then skip with an error before their timed loop starts.
bool open_window() {
    // The last argument 0 keeps a driver already set in the environment, so a caller can choose
    // another one. It has to come before the window opens, because SDL picks its video driver when
    // video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    config.high_dpi = false;
    if (!gfx::open_window(config)) return false;
    // Starts from an empty material slot. The benchmarks empty it again just before they close the
    // window, so no material is carried from one window to the next.
    ui::sharp::DRAW_MATERIAL.slot().reset();
    return true;
}

std::shared_ptr<const rules::content::Content> builtin() {
    // Built on the first call and shared from then on. A battle recreated in the middle of a run
    // therefore does not pay for building the content again.
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// Twelve units a side, two rows of six.
rules::battle::Battle twelve_each() {
    const auto content = builtin();
    const auto& units = content->units();
    std::vector<std::pair<std::uint32_t, rules::units::Unit>> player;
    std::vector<rules::units::Unit> enemy;
    for (std::uint32_t i = 0; i < 12; ++i) {
        // Walks the unit list from index 1, leaving out index 0, and wraps round when the list is
        // short. With 9 units, i = 7 gives index 8 and i = 8 gives 1 + 8 % 8 = 1 again. The list
        // needs at least two units, or the remainder would divide by zero.
        const auto id = rules::content::UnitId(units.at(1 + i % (units.size() - 1)).global_index);
        // i = 0 to 5 fill the front row and 6 to 11 the back, with i % 6 as the column: i = 7
        // stands in the back row, column 1. No two units of a side share a place.
        const auto row = i < 6 ? rules::formation::Row::Front : rules::formation::Row::Back;
        const auto col = static_cast<std::uint8_t>(i % 6);
        player.emplace_back(i, rules::units::Unit::make(*content, id, row, col));
        enemy.push_back(rules::units::Unit::make(*content, id, row, col));
    }
    auto b = rules::battle::Battle::create(content, player, enemy, false);
    b.begin();
    return b;
}

// Keeps a strike on screen: fighter 0 on the first enemy, mid-strike.
void keep_acting(BattleView& v) {
    // An action already under way is left to run on; with no effect or one of another kind, a new
    // action replaces it.
    if (v.fx && std::holds_alternative<ActionFx>(*v.fx)) return;
    ActionFx a;
    a.actor = 0;
    for (std::size_t i = 0; i < v.battle.fighters.size(); ++i) {
        if (v.battle.fighters[i].team == rules::battle::Team::Enemy) {
            a.step.target = i;
            break;
        }
    }
    // Elapsed 0.25 is already past the approach of 0.2, so the action starts out in its strike
    // instead of walking up first.
    a.approach = 0.2f;
    a.strike = 0.5f;
    a.elapsed = 0.25f;
    a.before = v.battle.fighters;
    v.fx = a;
}

// Times each run; the mean is Google Benchmark's, the 95th percentile ours.
template <class Frame>
void frames(benchmark::State& state, Frame&& frame) {
    std::vector<double> ms;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        // The clock stops after finish, so the work it waits for counts in the frame. Storing the
        // sample falls outside this span but inside the library's own timing, so the reported mean
        // holds slightly more than these samples.
        const auto t0 = std::chrono::steady_clock::now();
        calls += frame();
        gfx::finish();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With no samples, size() - 1 would wrap round and the mean number of calls would divide by
    // zero.
    if (!ms.empty()) {
        // The samples are sorted, so the percentile is a plain index: 200 frames give 200 * 95 /
        // 100 = 190, the 191st shortest time, and a single frame gives index 0.
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        state.counters["calls"] = static_cast<double>(calls) / static_cast<double>(ms.size());
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    frames(state, [] {
        gfx::clear_background(gfx::BLACK);
        // The result is dropped on purpose: it takes away what was counted up to here, clearing
        // included, so the value returned below covers the rest of the frame. It is read after
        // next_frame so that draws sent while presenting count too.
        gfx::batcher().take_counters();
        gfx::next_frame();
        return gfx::batcher().take_counters().draw_calls;
    });
    ui::sharp::DRAW_MATERIAL.slot().reset();
    gfx::close_window();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BattleFrame(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    {
        // The scale, assets and view live in this inner block so that they are destroyed while the
        // window is still open.
        const ui::display::WindowScale scale(1.0f);
        ui::assets::Assets assets;
        auto v = std::make_unique<BattleView>(BattleView::custom(twelve_each(), {true, true}));
        const pan_test::Frame pan_frame;
        frames(state, [&] {
            // A decided battle would leave nothing to play, so a fresh one takes its place. This
            // happens inside the timed frame, which then also carries the cost of setting the
            // battle up.
            if (v->decided()) {
                v = std::make_unique<BattleView>(BattleView::custom(twelve_each(), {true, true}));
            }
            const Layout layout = Layout::make(true, 6, true);
            v->advance(layout);
            // Comes after advance, which may have ended the action, and before drawing, so the
            // frame is drawn with an action in place.
            keep_acting(*v);
            gfx::clear_background({0.1f, 0.12f, 0.1f, 1.0f});
            gfx::batcher().take_counters();
            ui::sharp::session([&] {
                v->draw(layout, "Custom battle", 0, assets);
                v->controls(layout, false);
            });
            gfx::next_frame();
            return gfx::batcher().take_counters().draw_calls;
        });
    }
    ui::sharp::DRAW_MATERIAL.slot().reset();
    gfx::close_window();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A unit with six abilities (12 trait rows with their blanks).
template <bool BAND>
void BM_Sheet(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    {
        const ui::display::WindowScale scale(1.0f);
        ui::assets::Assets assets;
        const auto content = builtin();
        const auto id = rules::content::UnitId(content->units().at(1).global_index);
        rules::units::Stats stats = rules::units::Stats::of_level(*content, id, 1);
        stats.abilities = {ka::data::Bonus::Hunger,     ka::data::Bonus::Berserk,
                           ka::data::Bonus::Exhaustion, ka::data::Bonus::Drying,
                           ka::data::Bonus::CtrPoison,  ka::data::Bonus::Suicide};
        ui::unit_sheet::Sheet s;
        s.name = "Unit";
        // The sheet keeps pointers to the local stats, which must outlive the drawing below. Shown
        // and base stats are the same object, so no value differs from its base.
        s.shown = &stats;
        s.stats = &stats;
        s.unit = id.value;
        s.level = 1;
        s.hp = stats.max_hp();
        std::optional<std::uint32_t> hovered;
        frames(state, [&] {
            gfx::clear_background(gfx::BLACK);
            gfx::batcher().take_counters();
            ui::sharp::session([&] {
                // BAND is fixed at compile time, so both variants share the same setup and frame
                // steps and differ in the draw call and its area: 700 x 240 for the band, 262 x
                // 700 for the full sheet.
                if (BAND) {
                    ui::unit_sheet::draw_band(assets, *content, {0, 0, 700, 240}, s, false,
                                              hovered);
                } else {
                    ui::unit_sheet::draw(assets, *content, {0, 0, 262, 700}, s, false, hovered);
                }
            });
            gfx::next_frame();
            return gfx::batcher().take_counters().draw_calls;
        });
    }
    ui::sharp::DRAW_MATERIAL.slot().reset();
    gfx::close_window();
}
BENCHMARK(BM_Sheet<true>)->Name("BM_SheetBand")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet<false>)->Name("BM_SheetFull")->Unit(benchmark::kMillisecond);

}  // namespace board_bench
