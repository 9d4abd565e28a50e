/*
 * Drives a performance run frame by frame as a state machine held in STATE. start_run picks the
 * map, builds the cell list and puts the player's game, dialogs and notice aside in the run.
 * after_frame then takes a cell from loading through settling to measuring and turns its samples
 * into a result. After the last cell end_run restores the app and shows the report, while cancel
 * and abort restore it without one. Code that takes the state out with take_state must end in
 * put_state, directly or through put_run or put_done, because that is where PHASE is updated.
 */
#include "ui/bench/run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "runtime/lab.h"
#include "runtime/mem_probe.h"
#include "ui/input/focus.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/view/view_state.h"

// The stock maps of the older game that a run prefers: a build setting.
#ifndef MORVEK_BENCH_MAP_1
#define MORVEK_BENCH_MAP_1 ""
#endif
#ifndef MORVEK_BENCH_MAP_2
#define MORVEK_BENCH_MAP_2 ""
#endif

namespace ui::bench {

namespace {

using Look = quality_preset::Preset;

// Frames drawn just after a map has loaded stay out of the samples for this long.
constexpr double SETTLE_SECS = 3.0;
constexpr double MEASURE_SECS = 12.0;

inline constinit local::Local<State> STATE{[] { return State{Idle{}}; }};

Phase kind_of(const State& state) {
    // The numbers follow the order of the alternatives in State: 0 Idle, 1 Choosing, 2 the run, 3
    // the report. Reordering the variant without these cases would publish the wrong phase.
    switch (state.index()) {
        case 1:
            return Phase::Choosing;
        case 2:
            return Phase::Running;
        case 3:
            return Phase::Done;
        default:
            return Phase::Idle;
    }
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

float millis(Clock::duration d) {
    // Whole seconds and the remaining nanoseconds are joined in double, and only the result is
    // narrowed to float: 1.25 s splits into 1 s and 250,000,000 ns and gives 1250.
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
    return static_cast<float>((static_cast<double>(s.count()) + double(ns.count()) / 1e9) * 1000.0);
}

std::optional<std::array<float, 2>> camera_now() {
    const auto& cam = world_view::LAST_CAM.slot();
    // None compares unequal to a position, so in after_frame a camera that appears or vanishes
    // counts as a move too.
    if (!cam || !cam->centre) return std::nullopt;
    return std::array<float, 2>{cam->centre->x, cam->centre->y};
}

std::array<std::uint64_t, 3> ground_counters() {
    return {terrain::GROUND_MOVING.load(), terrain::GROUND_FILLS.load(),
            terrain::GROUND_SCROLLS.load()};
}

// A counter below its starting value gives 0 instead of wrapping to a huge unsigned number: 40
// against 25 gives 15, 3 against 25 gives 0.
std::uint64_t increase(std::uint64_t now, std::uint64_t at_start) {
    return now > at_start ? now - at_start : 0;
}

Device describe(const Port& app) {
    const auto size = app.window_size();
    return device(app.gpu(), size[0], size[1]);
}

void end_run(Port& app, std::unique_ptr<Run> run) {
    log_line("MorvekBench DONE");
    // Restoring comes first because header_lines below reads app.settings() and must describe the
    // player's settings, not what the run left there.
    restore(app, std::move(run->saved));
    Report report;
    report.device = run->device ? *run->device : describe(app);
    report.map_name = std::move(run->map_name);
    report.results = std::move(run->results);
    report.header_lines = app.header_lines(app.settings());
    report.all = run->all;
    // A run from the trigger file is always saved and its outcome told to the app; another run is
    // saved here only when MORVEK_BENCH_SAVE exists, whatever its value.
    const bool from_file = bench_autorun::FROM_FILE.slot();
    if (from_file || std::getenv("MORVEK_BENCH_SAVE")) {
        auto saved = save(report);
        if (saved) {
            report.saved_to = *saved;
        } else {
            report.save_error = saved.error();
        }
    }
    if (from_file) {
        if (report.saved_to) {
            app.from_file_finished(*report.saved_to);
        } else {
            app.from_file_finished(
                base::err(report.save_error.value_or("the results were not saved")));
        }
    }
    put_done(std::move(report));
}

// Finishes the measured cell; false when the run ended.
bool finish_cell(Port& app, Run& run, Instant now) {
    // The samples are moved out before the stage changes, because assigning StageOpen destroys the
    // StageMeasuring that owns them. The run must be measuring, or std::get throws.
    std::vector<Sample> samples = std::move(std::get<StageMeasuring>(run.stage).samples);
    const double secs = seconds(now - run.stage_since);
    run.stage = StageOpen{};
    const std::size_t n = samples.size();
    CellResult result;
    const Slot& slot = run.cells[run.cell];
    result.cell = slot.cell_key();
    result.stats = stats(std::move(samples), n, secs, run.load_ms, mem_probe::rss_mb());
    if (run.profile) {
        const auto staged = frame_probe::cell_end();
        if (!staged.empty()) result.stages = frame_probe::stages_payload(result.cell, staged);
    }
    if (slot.kind == Kind::Panning) {
        const auto c = ground_counters();
        // ground_counters returns moving, fills, scrolls, while Counters lists fills, scrolls,
        // moving; hence the indices 1, 2, 0.
        result.counters = Counters{increase(c[1], run.counters_at_start[1]),
                                   increase(c[2], run.counters_at_start[2]),
                                   increase(c[0], run.counters_at_start[0]), run.cam_moves};
    }
    result.name = slot.name();
    result.view = app.settings().map_tilt ? "25d" : "flat";
    if (!run.device) run.device = describe(app);
    log_line(result_line(result, *run.device));
    if (result.stages) log_line("MorvekBenchStages " + *result.stages);
    run.results.push_back(std::move(result));
    run.cell += 1;
    run.pan_since.reset();
    run.pan_path.reset();
    run.last_cam.reset();
    run.cam_moves = 0;
    return run.cell < run.cells.size();
}

}  // namespace

void log_line(std::string_view line) {
    if (const auto& hook = LOG.slot()) {
        hook(line);
    } else {
        diag::log(line);
    }
}

// --- tables ----------------------------------------------------------------

const std::array<PresetRow, 1> MINE{{{"mine", "My settings", std::nullopt, View::Keep}}};
const std::array<PresetRow, 5> ALL{{
    {"original-25d", "Original, 2.5D", Look::Original, View::Tilted},
    {"low-25d", "Low, 2.5D", Look::Low, View::Tilted},
    {"medium-25d", "Medium, 2.5D", Look::Medium, View::Tilted},
    {"high-25d", "High, 2.5D", Look::High, View::Tilted},
    {"original-flat", "Original, flat", Look::Original, View::Flat},
}};

std::string_view kind_word(Kind kind) {
    switch (kind) {
        case Kind::WholeMap:
            return "far";
        case Kind::Panning:
            return "pan";
        default:
            return "near";
    }
}

std::string Slot::name() const {
    std::string_view shown = kind == Kind::WholeMap  ? "whole map"
                             : kind == Kind::Panning ? "panning"
                                                     : "near";
    return std::string(i18n::tr(label)) + " · " + std::string(i18n::tr(shown));
}

std::string Slot::cell_key() const {
    return std::string(key) + "." + std::string(kind_word(kind));
}

std::vector<Slot> cells(bool all, bool pan) {
    std::vector<Slot> out;
    const auto add = [&out](const PresetRow& p, Kind kind) {
        out.push_back(Slot{p.key, p.label, p.quality, p.view, kind});
    };
    // Each preset gives a near cell and then a whole-map cell: 5 x 2 = 10 for all, 2 for the
    // player's own settings.
    if (all) {
        for (const PresetRow& p : ALL) {
            add(p, Kind::Near);
            add(p, Kind::WholeMap);
        }
    } else {
        for (const PresetRow& p : MINE) {
            add(p, Kind::Near);
            add(p, Kind::WholeMap);
        }
    }
    // Panning cells come last and use the two Original rows of ALL even in a run of the player's
    // own settings, so that run grows from 2 cells to 4 and the full one from 10 to 12.
    if (pan) {
        for (const PresetRow& p : ALL)
            if (p.key == "original-25d" || p.key == "original-flat") add(p, Kind::Panning);
    }
    return out;
}

std::array<std::string_view, 2> stock_maps() {
    return {MORVEK_BENCH_MAP_1, MORVEK_BENCH_MAP_2};
}

// --- the phase -----------------------------------------------------------

State take_state() {
    // PHASE keeps the old kind until put_state. A caller that returned without putting a state
    // back would destroy the run, and the player's game with it.
    return std::exchange(STATE.slot(), State{Idle{}});
}

void put_state(State state) {
    PHASE.slot() = kind_of(state);
    STATE.slot() = std::move(state);
}

void put_run(std::unique_ptr<Run> run) {
    put_state(State{std::move(run)});
}

void put_done(Report report) {
    put_state(State{std::make_unique<Report>(std::move(report))});
}

void put_choosing_message(std::optional<std::string> message) {
    // The alternative stays Choosing, so the payload can be edited in place without touching
    // PHASE.
    if (auto* choosing = std::get_if<Choosing>(&STATE.slot()))
        choosing->message = std::move(message);
}

void open_choosing() {
    if (std::holds_alternative<Idle>(STATE.slot())) put_state(State{Choosing{}});
}

bool window_open() {
    return !std::holds_alternative<Idle>(STATE.slot());
}

bool running() {
    return std::holds_alternative<std::unique_ptr<Run>>(STATE.slot());
}

std::optional<Progress> progress() {
    const auto* run = std::get_if<std::unique_ptr<Run>>(&STATE.slot());
    if (!run) return std::nullopt;
    const Run& r = **run;
    Progress p;
    p.name = r.cell < r.cells.size() ? r.cells[r.cell].name() : std::string();
    p.cell = r.cell;
    p.cells = r.cells.size();
    // Opening and loading show 0 seconds. Settling and measuring each count from their own start,
    // so the number drops back to 0 when measuring begins.
    if (const auto* settling = std::get_if<StageSettling>(&r.stage)) {
        p.seconds = seconds(now() - settling->since);
    } else if (std::holds_alternative<StageMeasuring>(r.stage)) {
        p.seconds = seconds(now() - r.stage_since);
        p.measuring = true;
    }
    // A staged run shows a fixed 0, so its picture does not depend on the clock.
    if (r.staged) p.seconds = 0.0;
    return p;
}

std::optional<Report> shown_report() {
    const auto* report = std::get_if<std::unique_ptr<Report>>(&STATE.slot());
    if (!report) return std::nullopt;
    return **report;
}

std::optional<std::string> choosing_message() {
    const auto* choosing = std::get_if<Choosing>(&STATE.slot());
    return choosing ? choosing->message : std::nullopt;
}

void note_saved(const std::filesystem::path* path, const std::string* error) {
    auto* report = std::get_if<std::unique_ptr<Report>>(&STATE.slot());
    // Does nothing unless a report is shown. The two pointers are handled apart, and a null one
    // leaves its earlier value in place.
    if (!report) return;
    if (path) {
        (*report)->saved_to = *path;
        (*report)->copied = true;
    }
    if (error) (*report)->save_error = *error;
}

// --- the run -------------------------------------------------------------

std::optional<std::string> start_run(Port& app, bool all, const std::optional<std::string>& map,
                                     bool profile, bool pan) {
    // Every check that can refuse comes before the first change to the app, so an error text means
    // that the player's game and dialogs are still in place.
    if (!app.install())
        return std::string(i18n::tr("The test needs the game: the Kovendar Ages folder."));
    const auto& list = app.scenarios();
    std::optional<std::size_t> chosen;
    // A map asked for by name must match exactly, and a miss is an error. Without a name the first
    // stock map found in the list wins, and failing that the list's first map.
    if (map) {
        for (std::size_t i = 0; i < list.size() && !chosen; ++i)
            if (list[i].name == *map) chosen = i;
        if (!chosen) return fmt::format("no map {} in the game", *map);
    } else {
        if (list.empty()) return std::string(i18n::tr("No map of the game was found."));
        for (std::string_view stock : stock_maps()) {
            if (stock.empty()) continue;
            for (std::size_t i = 0; i < list.size() && !chosen; ++i)
                if (list[i].name == stock) chosen = i;
            if (chosen) break;
        }
        if (!chosen) chosen = 0;
    }
    // Its cells' games are made with the hero of class 0: a map the content
    // cannot play is refused before anything is put aside.
    if (const auto content = app.content(); content && list[*chosen].scenario)
        if (auto lacking = rules::game::lacking(*list[*chosen].scenario, *content, 0);
            !lacking.empty())
            return rules::game::Refused{std::move(lacking)}.text(list[*chosen].name);
    auto run = std::make_unique<Run>();
    run->cells = cells(all, pan);
    run->map = *chosen;
    run->map_name = list[*chosen].name;
    run->all = all;
    run->profile = profile;
    run->stage_since = now();
    // The settings are copied because the app goes on using them; the game, dialogs and notice are
    // moved out, which leaves the app with none.
    run->saved = Saved{app.settings(), std::exchange(app.game(), std::nullopt),
                       std::exchange(app.dialogs(), {}), std::exchange(app.notice(), std::nullopt)};
    diag::set_forced_profile(profile);
    const std::string lab = lab::current().describe();
    log_line(fmt::format("MorvekBench START choice={} cells={} map={}{}{}{}", all ? "all" : "mine",
                         run->cells.size(), bench::quoted(run->map_name), profile ? " profile" : "",
                         pan ? " pan" : "", lab.empty() ? std::string() : " lab=" + lab));
    put_run(std::move(run));
    return std::nullopt;
}

void after_frame(Port& app, Clock::duration cpu, Clock::duration frame) {
    State state = take_state();
    auto* held = std::get_if<std::unique_ptr<Run>>(&state);
    // Other phases and staged runs go back unchanged.
    if (!held || (*held)->staged) {
        put_state(std::move(state));
        return;
    }
    std::unique_ptr<Run> run = std::move(*held);
    const Instant t = now();
    // This stands before the stage changes below, so the frame on which measuring begins is not
    // counted as a move; its camera becomes the baseline instead.
    if (std::holds_alternative<StageMeasuring>(run->stage)) {
        const auto cam = camera_now();
        if (cam != run->last_cam) {
            run->cam_moves += 1;
            run->last_cam = cam;
        }
    }
    // At most one stage change to the next happens here per frame. If loading began at 10 s and
    // the first frame comes at 11.25 s, load_ms is 1250, settling ends with the first frame from
    // 14.25 s on, and if that frame is on time, measuring ends from 26.25 s on.
    if (const auto* loading = std::get_if<StageLoading>(&run->stage)) {
        run->load_ms = static_cast<float>(seconds(t - loading->since) * 1000.0);
        if (!run->device) run->device = describe(app);
        run->stage = StageSettling{t};
        run->stage_since = t;
    } else if (const auto* settling = std::get_if<StageSettling>(&run->stage)) {
        if (seconds(t - settling->since) >= SETTLE_SECS) {
            run->stage = StageMeasuring{};
            run->stage_since = t;
            // The probe, the ground counters and the camera all start here, so they cover the same
            // span as the samples. This frame itself gives no sample.
            if (run->profile) frame_probe::cell_begin();
            run->counters_at_start = ground_counters();
            run->cam_moves = 0;
            run->last_cam = camera_now();
        }
    } else if (auto* measuring = std::get_if<StageMeasuring>(&run->stage)) {
        measuring->samples.push_back({millis(cpu), millis(frame)});
    }
    // Checked after the sample is stored, so the closing frame counts. A cell runs slightly past
    // MEASURE_SECS, and finish_cell passes the real length to stats.
    if (std::holds_alternative<StageMeasuring>(run->stage) &&
        seconds(t - run->stage_since) >= MEASURE_SECS) {
        // False means that the last cell is done. end_run then puts the Done state itself, so
        // put_run below must not run.
        if (!finish_cell(app, *run, t)) {
            end_run(app, std::move(run));
            return;
        }
    }
    put_run(std::move(run));
}

void restore(Port& app, std::optional<Saved> saved) {
    // The switches are reset even when saved is empty; only the player's things depend on it. The
    // cell_end call drops a recording that a stopped cell left open.
    world_view::BENCH_FIT.store(false);
    diag::set_forced_profile(false);
    lab::set(lab::Flags::from_env());
    (void)frame_probe::cell_end();
    if (saved) {
        app.settings() = std::move(saved->settings);
        app.game() = std::move(saved->game);
        app.dialogs() = std::move(saved->dialogs);
        app.notice() = std::move(saved->notice);
    }
    app.screen() = Screen(screens::Options{});
}

void cancel(Port& app) {
    State state = take_state();
    if (auto* run = std::get_if<std::unique_ptr<Run>>(&state)) {
        log_line("MorvekBench CANCELLED");
        // The player's things leave the run before the run is destroyed by the assignment below;
        // restore then gets them alone.
        std::optional<Saved> saved = std::move((*run)->saved);
        state = Idle{};
        restore(app, std::move(saved));
        if (bench_autorun::FROM_FILE.slot())
            app.from_file_finished(base::err(std::string("the run was cancelled")));
    }
    put_state(State{Idle{}});
}

void abort(Port& app) {
    State state = take_state();
    // The same way back as in cancel, but with no log line and no call to from_file_finished.
    if (auto* run = std::get_if<std::unique_ptr<Run>>(&state)) {
        std::optional<Saved> saved = std::move((*run)->saved);
        state = Idle{};
        restore(app, std::move(saved));
    }
    put_state(State{Idle{}});
}

bool escape_gesture() {
    return widgets::esc_pressed();
}

bool handle_escape(Port& app) {
    // The gesture is read only while the test's window is open; false leaves it to the rest of the
    // screen.
    if (!window_open() || !escape_gesture()) return false;
    if (running()) {
        cancel(app);
    } else {
        put_state(State{Idle{}});
    }
    return true;
}

}  // namespace ui::bench
