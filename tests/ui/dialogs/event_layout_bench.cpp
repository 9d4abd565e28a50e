// Measuring a 60-line marked-up event dialog with a captioned picture and
// every list section, in the large-windows mode on a touch density (three
// layout passes), against one wrap of its text (the yardstick), in one run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "gfx/gfx.h"
#include "ka/markup.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/event_window.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text.h"

namespace event_layout_bench {

namespace w = ui::widgets;
namespace dialog = ui::dialog;

// Line i takes mark i % 5, so each of the four marks and the unmarked style gets 12 of the 60
// lines.
std::string text() {
    std::string t;
    const char* marks[] = {"^", "*", "|", "@", ""};
    for (int i = 0; i < 60; ++i) {
        // The break goes in front of every line but the first, so the text neither starts nor ends
        // with an empty row.
        if (!t.empty()) t += "\r\n";
        t += marks[i % 5];
        t += "The caravan left the river town at dawn with salt and iron, line " +
             std::to_string(i) + ".";
    }
    return t;
}

dialog::Dialog sample() {
    dialog::Dialog d = dialog::Dialog::make("The caravan");
    d.text = text();
    d.picture = dialog::Picture{dialog::Picture::Unit{1}};
    d.caption = "Captain of the river guard, keeper of the old road";
    d.resources = {{dialog::Resource::Gold, "Gold + 50"}, {dialog::Resource::Mana, "Mana + 5"}};
    d.items = {1, 2, 3};
    d.items_lost = {4};
    d.spells = {1, 2};
    d.units = {1};
    d.units_lost = {2};
    d.note = "Quest added to the journal";
    return d;
}

template <class Run>
void in_faces(benchmark::State& state, Run&& run) {
    // The last argument 0 keeps a driver already set in the environment. The call has to come
    // before open_window, because SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 720;
    config.hidden = true;
    // Leaving here is possible without any cleanup, since no shared slot has been changed yet.
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                    [](std::string_view) {});
    *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
    ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Modern;
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Sans;
    ui::frame_state::SCREEN.slot() = {1280, 720, 1};
    ui::display::DP.store(1.5f);
    ui::display::LARGE_WINDOWS.store(true);
    // WRAPS is emptied around the loop and not inside it, so anything the first pass stores there
    // is still present for the later ones.
    w::WRAPS.slot().clear();
    // Only the calls inside this loop are timed; opening the window and loading the faces stay out
    // of the result.
    for (auto _ : state) run();
    // From here the shared state is put back, so that the second benchmark of the process starts
    // like the first. The fonts go while the window is still open.
    ui::display::DP.store(0);
    ui::display::LARGE_WINDOWS.store(false);
    ui::frame_state::SCREEN.slot() = {};
    w::WRAPS.slot().clear();
    *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
    for (auto& f : w::FACE_FONTS.slot()) f.reset();
    w::FONT.slot().reset();
    gfx::close_window();
}

void BM_EventLayoutLargeTouch(benchmark::State& state) {
    const dialog::Dialog d = sample();
    in_faces(state, [&] { benchmark::DoNotOptimize(dialog::measure(d)); });
}

// The yardstick: the dialog's text wrapped once at the body width.
void BM_WrapByItsText(benchmark::State& state) {
    const std::string t = text();
    in_faces(state, [&] {
        // The 1.5 repeats the density set in in_faces: 11 * 1.5 / 0.72 gives about 22.9. Change
        // both together, or the two benchmarks no longer work at the same text size.
        const float size = 11.0f * 1.5f / 0.72f;
        benchmark::DoNotOptimize(ka::markup::wrap_by(
            t, [](std::size_t) { return 800.0f; },
            [size](char32_t c) { return w::glyph_width(c, size); }));
    });
}

BENCHMARK(BM_EventLayoutLargeTouch);
BENCHMARK(BM_WrapByItsText);

}  // namespace event_layout_bench
