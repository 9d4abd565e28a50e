// A hero window frame on the Chronicle tab of a chronicle of 300 entries
// over 60 days, against laying those entries out alone (chronicle_visual of
// their lines, the yardstick), in one run. Goal: the frame at most 3 times
// the yardstick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "gfx/gfx.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/story.h"
#include "ui/draw/pan_fake.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/windows/hero/diary.h"
#include "ui/windows/hero/hero_fixture.h"
#include "ui/windows/hero/hero_window.h"

namespace diary_bench {

namespace iv = ui::items_view;
namespace w = ui::widgets;

// 288 minutes apart is 5 entries a day, so 300 of them fill 60 days. The number in the text makes
// each entry different from the others.
rules::game::Game chronicle_game() {
    rules::game::Game g = hero_test::hero_game({});
    g.chronicle.start("The long road", 0);
    for (std::uint64_t i = 0; i < 300; ++i)
        g.chronicle.record(i * 288, rules::chronicle::Text{"The caravan reached the ford of "
                                                           "the grey river, stop " +
                                                               std::to_string(i) + ".",
                                                           std::nullopt});
    // Minute 86400 is the start of day 60, after the last entry at 299 * 288 = 86112.
    g.clock.minutes = 300 * 288.0;
    return g;
}

// Runs one benchmark body in a hidden window with fixed fonts, face and screen size, so that the
// three timings are comparable. The globals it sets are put back at the end for the next
// benchmark.
template <class Run>
void in_window(benchmark::State& state, Run&& run) {
    // The last argument 0 keeps a driver already set in the environment. It has to be set before
    // the window opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    // Nothing has been set up yet at this point, so leaving early needs no cleanup.
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    // The loader finds no file and the messages are dropped, so the result doesn't depend on fonts
    // found on disk.
    ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                    [](std::string_view) {});
    *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
    ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Modern;
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Sans;
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    {
        const ui::display::WindowScale scale(1.0f);
        const pan_test::Frame pan_frame;
        // Each benchmark starts with no kept wraps; later iterations may reuse those of earlier
        // ones, as successive frames would.
        w::WRAPS.slot().clear();
        for (auto _ : state) {
            // Timed along with the body in all three benchmarks, the yardstick included.
            gfx::next_frame();
            run();
        }
    }
    ui::frame_state::SCREEN.slot() = {};
    w::WRAPS.slot().clear();
    *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
    // The font handles are let go while the window is still open.
    for (auto& f : w::FACE_FONTS.slot()) f.reset();
    w::FONT.slot().reset();
    gfx::close_window();
}

// Nothing behind the window; the bar and the diary's buttons open nothing.
struct NoSide : iv::HeroSide {
    std::optional<ui::Screen> backdrop() override { return std::nullopt; }
    std::optional<ui::Screen> summary(const ui::screens::Hero&) override { return std::nullopt; }
    base::Result<ui::Screen, std::string> watch(const ui::screens::Hero&) override {
        return base::err(std::string());
    }
};

void BM_HeroWindowChronicle300(benchmark::State& state) {
    // Built outside in_window, so making the 300 entries is not timed.
    rules::game::Game game = chronicle_game();
    const ui::assets::Assets assets;
    std::optional<std::string> notice;
    NoSide side;
    ui::screens::Hero page;
    page.tab = ui::screens::DiaryTab::Chronicle;
    page.list_scroll = 40;
    in_window(state, [&] {
        benchmark::DoNotOptimize(iv::hero_window(iv::HeroFrame{game, assets, notice, side}, page));
    });
}

// The diary pane of that frame alone, for where the frame's time goes.
void BM_DiaryPaneChronicle300(benchmark::State& state) {
    const rules::game::Game game = chronicle_game();
    NoSide side;
    ui::screens::Hero page;
    page.tab = ui::screens::DiaryTab::Chronicle;
    page.list_scroll = 40;
    in_window(state, [&] {
        // The layout is taken inside the body because in_window sets the screen size and window
        // scale it depends on.
        const iv::HeroLayout l = iv::hero_layout();
        benchmark::DoNotOptimize(
            iv::diary_pane(game, page, side, iv::PanePlace{l.right, l.k, l.s, l.t}));
    });
}

// The yardstick: the same entries' lines laid out at the list's width and
// text size, in the list's face.
void BM_ChronicleVisual300(benchmark::State& state) {
    const rules::game::Game game = chronicle_game();
    // Rows, entries and lines are made once, untimed; the loop measures the layout of the lines,
    // with only the small cost of finding the size and face.
    const auto rows = iv::rows_of(game, ui::screens::DiaryTab::Chronicle);
    const auto entries = iv::entries_of(rows);
    const auto lines = ui::story::chronicle_lines(entries, game);
    in_window(state, [&] {
        const iv::HeroLayout l = iv::hero_layout();
        const float size = iv::face_size(1, l.t);
        benchmark::DoNotOptimize(ui::ka_font::with_original_face(ui::ka_font::Face::Caption, [&] {
            return ui::story::chronicle_visual(lines, entries, 292 * l.s - 12 * l.s, size);
        }));
    });
}

}  // namespace diary_bench

// The goal compares this time with the third one; the second shows how much of the frame is the
// diary pane.
BENCHMARK(diary_bench::BM_HeroWindowChronicle300)->Unit(benchmark::kMicrosecond);
BENCHMARK(diary_bench::BM_DiaryPaneChronicle300)->Unit(benchmark::kMicrosecond);
BENCHMARK(diary_bench::BM_ChronicleVisual300)->Unit(benchmark::kMicrosecond);
