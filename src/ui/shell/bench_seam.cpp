/*
 * Connects the app's frame steps to the performance test. Most BenchSeam calls wrap the app in a
 * BenchPort that lives for that one call and pass it to a bench function, which reads and changes
 * the app through the references the port hands out. The seam holds no data of its own: whether
 * the test's window is open and which phase it is in are asked of the bench side each time.
 */
#include "ui/shell/bench_seam.h"

#include <utility>

#include "ui/bench/autorun.h"
#include "ui/bench/bench_view.h"

#include "ui/core/frame_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/perf_log.h"
#include "ui/text/font_slots.h"

namespace ui {

bool BenchPort::install() const {
    return app_.install_present();
}
const std::vector<ScenarioEntry>& BenchPort::scenarios() const {
    return app_.scenarios;
}
// Shares ownership, so a holder keeps this content alive even if the app later switches to
// another.
std::shared_ptr<const rules::content::Content> BenchPort::content() const {
    return app_.content;
}
audio::Settings& BenchPort::settings() {
    return app_.settings;
}
// This is the app's own optional, so a caller can start, replace or clear the game through it as
// well as read it.
std::optional<rules::game::Game>& BenchPort::game() {
    return app_.game;
}
std::deque<dialog::Dialog>& BenchPort::dialogs() {
    return app_.dialogs;
}
std::optional<std::string>& BenchPort::notice() {
    return app_.notice;
}
Screen& BenchPort::screen() {
    return app_.screen;
}
void BenchPort::open_map_view() {
    app_.seams.world_map->open_around_hero(app_);
    app_.seams.world_map->reset_transient(app_);
}
std::optional<bench::PanPath> BenchPort::pan_path() {
    const std::optional<std::array<float, 4>> p = app_.seams.world_map->pan_path(app_);
    // No path from the world map stays no path; otherwise the four numbers keep their order.
    if (!p) return std::nullopt;
    return bench::PanPath{(*p)[0], (*p)[1], (*p)[2], (*p)[3]};
}
void BenchPort::pan_look(float x, float y) {
    app_.seams.world_map->pan_look(app_, x, y);
}
std::string BenchPort::gpu() const {
    return perf_log::gl_string(perf_log::GlName::Renderer);
}
std::array<float, 2> BenchPort::window_size() const {
    return {frame_state::screen_w(), frame_state::screen_h()};
}
std::vector<std::string> BenchPort::header_lines(const audio::Settings& settings) const {
    return perf_log::bench_header(settings);
}

bool BenchSeam::handle_escape(App& app) {
    BenchPort port(app);
    return bench::handle_escape(port);
}

// A run may start by itself only from an idle main menu: one dialog, notice or update window, or a
// phase other than Idle, makes the moment not quiet. The callback holds the app by reference and
// builds its own port when it is called.
void BenchSeam::autorun_tick(App& app) {
    bench_autorun::Moment now;
    now.install = app.content != nullptr;
    now.quiet = app.screen.is<screens::MainMenu>() && app.dialogs.empty() && !app.notice &&
                !app.update_window && bench::PHASE.slot() == bench::Phase::Idle;
    bench_autorun::tick(now, [&app](const bench_autorun::Trigger& t) {
        BenchPort port(app);
        return bench::start_run(port, t.all, t.map, t.profile, t.pan);
    });
}

void BenchSeam::before_frame(App& app) {
    BenchPort port(app);
    bench::before_frame(port);
}

bool BenchSeam::running() const {
    return bench::window_open();
}

// BLOCKED is lowered only while the test's window is drawn, then put back as it was, so widgets
// drawn later in the frame stay blocked if they were before.
void BenchSeam::modal(App& app) {
    if (!bench::window_open()) return;
    // The window is the one thing that takes input while it is open.
    const bool was = std::exchange(widgets::BLOCKED.slot(), false);
    BenchPort port(app);
    bench_view::modal(port);
    widgets::BLOCKED.slot() = was;
}

void BenchSeam::after_frame(App& app, std::chrono::steady_clock::duration cpu,
                            std::chrono::steady_clock::duration frame) {
    BenchPort port(app);
    bench::after_frame(port, cpu, frame);
}

// An absent mid_cell skips the bench question, while cell 0 is a real cell and is still asked
// about. The end picture is likewise asked for only when end_set is true.
seams::Bench::Pictures BenchSeam::pictures(std::optional<std::uint64_t> mid_cell, bool end_set) {
    Pictures due;
    due.mid = mid_cell && bench::mid_picture_due(*mid_cell);
    due.end = end_set && bench::end_picture_due();
    return due;
}

void BenchSeam::abort(App& app) {
    BenchPort port(app);
    bench::abort(port);
}

// Starts with no map named and with profile and pan off; only the autorun trigger can set those.
std::optional<std::string> BenchSeam::start_run(App& app, bool all) {
    BenchPort port(app);
    return bench::start_run(port, all, std::nullopt, false, false);
}

}  // namespace ui
