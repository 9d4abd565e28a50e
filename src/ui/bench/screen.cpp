/*
 * Ties the performance test to the app's frame: it starts a triggered run when the app is quiet,
 * draws the test's window and decides which pictures are due.
 */
#include "ui/bench/screen.h"

#include <utility>

#include "ui/bench/autorun.h"
#include "ui/bench/bench_view.h"
#include "ui/text/font_slots.h"

namespace ui::bench {

void autorun_tick(Port& app, bool update_window) {
    bench_autorun::Moment now;
    now.install = app.content() != nullptr;
    now.quiet = app.screen().is<screens::MainMenu>() && app.dialogs().empty() && !app.notice() &&
                !update_window && PHASE.slot() == Phase::Idle && !app.mod_switching();
    bench_autorun::tick(now, [&app](const bench_autorun::Trigger& t) {
        return start_run(app, t.all, t.map, t.profile, t.pan);
    });
}

void modal(Port& app) {
    if (!window_open()) return;
    // Input is unblocked only while the test's window is drawn, then the earlier value returns, so
    // widgets outside stay as they were.
    const bool was = std::exchange(widgets::BLOCKED.slot(), false);
    bench_view::modal(app);
    widgets::BLOCKED.slot() = was;
}

Pictures pictures(std::optional<std::uint64_t> mid_cell, bool end_set) {
    Pictures due;
    due.mid = mid_cell && mid_picture_due(*mid_cell);
    due.end = end_set && end_picture_due();
    return due;
}

}  // namespace ui::bench
