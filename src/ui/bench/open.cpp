// Opening a run's cells and the pan camera: the step before each frame.
#include <fmt/format.h>

#include <cmath>

#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/script/run.h"
#include "runtime/diag.h"
#include "ui/bench/run.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_start.h"
#include "ui/map/view/view_state.h"

namespace ui::bench {

namespace {

constexpr double PAN_SPEED = 19.2;  // cells a second
constexpr double PAN_MOVE = 3.0;    // seconds moving
constexpr double PAN_HOLD = 0.5;    // seconds holding
// Fixed, so that each cell's game starts with the same event generator state.
constexpr std::uint32_t EVENT_SEED = 24301;

// Writes straight into the app's settings. The quality preset goes first, so the view and the
// three fixed values at the end override whatever it set. View::Keep leaves the view settings as
// they are; a tilted view also switches off the other view modes.
void apply_look(audio::Settings& s, const Slot& slot) {
    if (slot.quality) quality_preset::set(s, *slot.quality);
    if (slot.view != View::Keep) {
        s.map_tilt = slot.view == View::Tilted;
        if (s.map_tilt) {
            s.map_first_person = false;
            s.map_horizon = false;
            s.map_globe = false;
            s.map_eyes = false;
        }
    }
    s.frame_cap = 0;
    s.battery_saver = false;
    s.record_game = false;
}

// Why the cell cannot open: the map's file no longer reads as a map (logged),
// or its game is refused.
std::optional<std::string> open_cell(Port& app, Run& run) {
    // Taken before any work, so the loading time counted from it includes reading the map and
    // building the game.
    const Instant opened = now();
    const Slot& slot = run.cells[run.cell];
    apply_look(app.settings(), slot);
    world_view::BENCH_FIT.store(slot.kind == Kind::WholeMap);
    auto base = app.content();
    const auto map = read_game_map(app.scenarios()[run.map]);
    if (!map) return map.error();
    auto content = std::make_shared<const rules::content::Content>(
        base->with_experimental(new_game::EXPERIMENTAL.slot()));
    auto made = rules::game::from_scenario(content, *map->scenario, 0);
    if (!made) return made.error().text(run.map_name);
    rules::game::Game game = std::move(*made);
    // Set after the game is built and before it is handed to the app, so no event can draw from
    // another seed.
    game.event_rng = EVENT_SEED;
    for (std::int32_t y = 0; y < game.fog.height; ++y)
        for (std::int32_t x = 0; x < game.fog.width; ++x) game.fog.mark(x, y);
    // The game must be in place before the map view is opened. The failures above return before
    // this, leaving the app's current game untouched.
    app.game() = std::move(game);
    app.open_map_view();
    app.dialogs().clear();
    app.notice().reset();
    app.screen() = Screen(screens::WorldMap{});
    // Leaving StageOpen comes last, and only on success; before_frame would otherwise open the
    // cell again on the next frame.
    run.stage = StageLoading{opened};
    return std::nullopt;
}

// No dialog or map-event window shows during a run.
void keep_windows_away(Port& app) {
    // Runs each frame outside StageOpen, because the game may raise new windows at any time. An
    // open event window is closed through the script's own call, and the queued events are taken
    // out and dropped.
    app.dialogs().clear();
    auto& game = app.game();
    if (!game) return;
    if (game->script && (*game->script)->saved.window)
        (void)rules::script::event_window_closed(*game);
    (void)rules::script::drain_events(*game);
}

void pan(Port& app, Run& run) {
    const Instant t = now();
    // The clock starts with the first call, even if the path is not available yet; the path is
    // asked for again each frame until it is. After that it stays fixed for the cell, and its log
    // line is written once.
    if (!run.pan_since) run.pan_since = t;
    if (!run.pan_path) {
        run.pan_path = app.pan_path();
        if (!run.pan_path) return;
        const PanPath& p = *run.pan_path;
        log_line(
            fmt::format("bench pan: cell={}.pan from={:.2f} to={:.2f} row={:.2f} view_cells={:.2f} "
                        "speed={} cells/s move={}s hold={}s",
                        run.cells[run.cell].key, p.from, p.to, p.row, p.view_cells, PAN_SPEED,
                        PAN_MOVE, PAN_HOLD));
    }
    const PanPath& p = *run.pan_path;
    const double since = std::chrono::duration<double>(t - *run.pan_since).count();
    app.pan_look(p.from + pan_offset(since, p.to - p.from), p.row);
}

}  // namespace

// Turns time into a back-and-forth offset: distance grows for PAN_MOVE seconds, rests for
// PAN_HOLD, and is folded at the span. With a span of 40, t = 3.2 has covered 57.6 and gives 80 -
// 57.6 = 22.4; t = 4 has covered 67.2 and gives 12.8. A span of zero or less returns early, which
// also avoids fmod by zero.
float pan_offset(double t, float span) {
    if (!(span > 0.0f)) return 0.0f;
    const double period = PAN_MOVE + PAN_HOLD;
    const double k = std::floor(t / period);
    const double distance = (std::min(t - period * k, PAN_MOVE) + PAN_MOVE * k) * PAN_SPEED;
    const double two = 2.0 * double(span);
    double m = std::fmod(distance, two);
    if (m < 0) m += two;
    return static_cast<float>(m <= span ? m : two - m);
}

// Takes the state out of its shared place, so every way out has to put one back. Anything but a
// real run, staged ones included, is returned unchanged.
void before_frame(Port& app) {
    State state = take_state();
    auto* held = std::get_if<std::unique_ptr<Run>>(&state);
    if (!held || (*held)->staged) {
        put_state(std::move(state));
        return;
    }
    std::unique_ptr<Run> run = std::move(*held);
    const bool has_cell = run->cell < run->cells.size();
    if (std::holds_alternative<StageOpen>(run->stage)) {
        if (has_cell && app.install() && app.content() && run->map < app.scenarios().size() &&
            app.scenarios()[run->map].scenario)
            if (auto error = open_cell(app, *run)) {
                log_line("MorvekBench ABORTED: " + *error);
                // The run goes back before abort, which works on the stored state.
                put_run(std::move(run));
                abort(app);
                // The player's notice is back in place: the reason replaces it.
                app.notice() = *error;
                if (bench_autorun::FROM_FILE.slot()) app.from_file_finished(base::err(*error));
                return;
            }
    } else {
        keep_windows_away(app);
    }
    // Panning already runs while the cell settles, so the camera is in motion when measuring
    // begins.
    const bool moving = std::holds_alternative<StageSettling>(run->stage) ||
                        std::holds_alternative<StageMeasuring>(run->stage);
    if (has_cell && run->cells[run->cell].kind == Kind::Panning && moving && app.game())
        pan(app, *run);
    put_run(std::move(run));
}

}  // namespace ui::bench
