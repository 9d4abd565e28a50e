// One load-screen frame's model work (the headers' filling-in when it is
// done, the page's display lines and the rows' layout) over 1,000 listed
// saves against 20, in one run: the frame must not grow with the list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/cloud_fake.h"
#include "ui/games/saves/save_list.h"

namespace save_list_bench {

std::vector<rules::save::ListedSave> listed(std::size_t n) {
    std::vector<rules::save::ListedSave> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& s = out[i];
        s.meta = rules::save::SaveMeta{};
        s.meta->name = "Save " + std::to_string(i);
        s.meta->title = "The Ford of the Old King";
        s.meta->saved_at = 1715072700 + i * 60;
        s.path = "/saves/manual/save-" + std::to_string(i) + ".mvsave";
        s.pinned = i % 7 == 0;
    }
    return out;
}

void frame_model(benchmark::State& state) {
    saves_test::FakeCloud cloud;
    ui::clock::SHOT.store(true);
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    std::vector<rules::save::ListedSave> saves = listed(static_cast<std::size_t>(state.range(0)));
    std::optional<std::size_t> asked = 0;
    bool done = true;
    std::size_t selected = 3;
    const std::size_t first = saves.size() / 2;
    for (auto _ : state) {
        ui::saves::fill_metas(saves, asked, done, first, &selected);
        const ui::saves::Book book = ui::saves::Book::place(false, false, 1);
        float y = 0;
        for (std::size_t i = first; i < saves.size() && i < first + book.shown(); ++i) {
            const ui::saves::Row row = ui::saves::row_of(saves[i], cloud);
            y += book.row_rect(i - first).y + static_cast<float>(row.time.size());
        }
        benchmark::DoNotOptimize(y);
    }
    ui::clock::SHOT.store(false);
    ui::frame_state::SCREEN.slot() = {};
}
// 1,000 saves, and the yardstick of 20 in the same run.
BENCHMARK(frame_model)->Arg(1000)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace save_list_bench
