// One frame of the load screen's rows drawn in the embedded faces in an
// offscreen window, with one save named 100,000 characters long (the same
// name each frame, and a name changed each frame) beside the yardstick of
// rows of short names, in one run. A frame is 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/draw/pan.h"
#include "ui/games/saves/book.h"
#include "ui/text/fonts.h"

namespace long_name_bench {

// The input layer's side of a frame with no input.
struct NoInput final : ui::pan::Input {
    void swipe_area(gfx::Rect, ui::pan::Kind) override {}
    bool drag_controls() override { return false; }
    float pointer_y() override { return 0.0f; }
    bool pressed() override { return false; }
    void swallow() override {}
};

// 0: short names; 1: one long name; 2: one long name changed each frame.
void load_rows(benchmark::State& state) {
    if (!gfx_test::open_test_window(1280, 800)) {
        state.SkipWithError("no window");
        return;
    }
    ui::fonts::load([](const char*) -> std::optional<std::string> { return std::nullopt; },
                    [](std::string_view) {});
    ui::clock::SHOT.store(true);
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    std::vector<ui::saves::Row> rows(8);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].title = "Save " + std::to_string(i) + " at the ford";
        rows[i].detail = "The Ford of the Old King";
        rows[i].time = "12.05.2025 14:30";
    }
    std::string long_name;
    for (int i = 0; i < 10000; ++i) long_name += "Wilma iЯ ";
    long_name.resize(100000);
    if (state.range(0) > 0) rows[2].title = long_name;
    std::size_t first = 0;
    char last = 'a';
    NoInput input;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            last = last == 'z' ? 'a' : static_cast<char>(last + 1);
            rows[2].title.back() = last;
        }
        gfx::next_frame();
        ui::pan::begin_frame(ui::pan::FrameInput{}, input);
        const ui::saves::Book book = ui::saves::Book::at("Load", false, true, 1);
        const auto clicks = book.rows(rows, 1, first, true);
        benchmark::DoNotOptimize(clicks);
        ui::pan::end_frame();
        gfx::flush();
    }
    ui::clock::SHOT.store(false);
    ui::frame_state::SCREEN.slot() = {};
    gfx::close_window();
}
BENCHMARK(load_rows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace long_name_bench
