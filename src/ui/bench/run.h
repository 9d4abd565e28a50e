// The performance test's runs: the cells a run opens in turn, the stages of
// a cell (opening, settling, measuring), what the run puts aside and puts
// back, its phase, and the steps before and after each frame that drive it.
// Everything runs on the UI thread; the phase is taken out of its cell,
// worked on and put back, never held while calling out.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "rules/game/game.h"
#include "runtime/local.h"
#include "settings/settings.h"
#include "ui/bench/autorun.h"
#include "ui/bench/device.h"
#include "ui/core/bench_phase.h"
#include "ui/core/dialog.h"
#include "ui/core/game_slot.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"
#include "ui/display/quality_preset.h"

namespace ui::bench {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The test's clock; tests put a fake one in.
inline constinit local::Local<Instant (*)()> CLOCK{[]() -> Instant (*)() { return &Clock::now; }};
inline Instant now() {
    return CLOCK.slot()();
}
// Where the test's log lines go; none: the diagnostics log.
inline constinit local::Local<std::function<void(std::string_view)>> LOG{
    [] { return std::function<void(std::string_view)>{}; }};
void log_line(std::string_view line);

enum class View : std::uint8_t { Keep, Tilted, Flat };
enum class Kind : std::uint8_t { Near, WholeMap, Panning };

// One row of the preset tables.
struct PresetRow {
    std::string_view key;
    std::string_view label;
    std::optional<quality_preset::Preset> quality;  // none: keep the look
    View view = View::Keep;
};
extern const std::array<PresetRow, 1> MINE;
extern const std::array<PresetRow, 5> ALL;

// One cell of a run.
struct Slot {
    std::string_view key;  // from the preset tables
    std::string_view label;
    std::optional<quality_preset::Preset> quality;
    View view = View::Keep;
    Kind kind = Kind::Near;
    bool operator==(const Slot&) const = default;
    // The translated label, " · " and the translated kind word.
    std::string name() const;
    // "{key}.{near|far|pan}".
    std::string cell_key() const;
};
std::string_view kind_word(Kind kind);
std::vector<Slot> cells(bool all, bool pan);

// A frame sample: CPU and frame milliseconds.
using Sample = std::array<float, 2>;

struct StageOpen {};
struct StageLoading {
    Instant since;
};
struct StageSettling {
    Instant since;
};
struct StageMeasuring {
    std::vector<Sample> samples;
};
using Stage = std::variant<StageOpen, StageLoading, StageSettling, StageMeasuring>;

// What a run puts aside while it lasts.
struct Saved {
    audio::Settings settings;
    std::optional<rules::game::Game> game;
    std::deque<dialog::Dialog> dialogs;
    std::optional<std::string> notice;
};

struct CellStats {
    std::optional<float> rss_mb;
    std::uint64_t frames = 0;
    double secs = 0.0;
    double fps = 0.0;
    std::uint64_t slow = 0;
    float frame_ms_med = 0.0f;
    float frame_ms_p90 = 0.0f;
    float frame_ms_p99 = 0.0f;
    float cpu_ms_med = 0.0f;
    float load_ms = 0.0f;
    bool operator==(const CellStats&) const = default;
};

struct Counters {
    std::uint64_t fills = 0;
    std::uint64_t scrolls = 0;
    std::uint64_t moving = 0;
    std::uint32_t cam_moves = 0;
    bool operator==(const Counters&) const = default;
};

struct CellResult {
    std::optional<Counters> counters;  // panning cells only
    std::string cell;                  // "original-25d.far"
    std::string name;
    std::optional<std::string> stages;
    CellStats stats;
    std::string view;  // "25d" or "flat"
    bool operator==(const CellResult&) const = default;
};

// A finished run, as its window shows it.
struct Report {
    Device device;
    std::string map_name;
    std::vector<CellResult> results;
    std::vector<std::string> header_lines;
    std::optional<std::filesystem::path> saved_to;
    std::optional<std::string> save_error;
    bool all = false;
    bool copied = false;
};

// The pan's path in map units: the first and last camera column, the row,
// and how many map units the window shows across.
struct PanPath {
    float from = 0.0f;
    float to = 0.0f;
    float row = 0.0f;
    float view_cells = 0.0f;
};

struct Run {
    std::optional<Saved> saved;
    std::vector<Slot> cells;
    std::vector<CellResult> results;
    std::string map_name;
    std::optional<Device> device;
    Stage stage = StageOpen{};
    Instant stage_since{};
    std::optional<Instant> pan_since;
    std::size_t cell = 0;
    std::size_t map = 0;
    std::array<std::uint64_t, 3> counters_at_start{};  // moving, fills, scrolls
    std::optional<PanPath> pan_path;
    std::optional<std::array<float, 2>> last_cam;
    float load_ms = 0.0f;
    std::uint32_t cam_moves = 0;
    bool all = false;
    bool staged = false;  // a frozen run for a picture: the frame steps leave it be
    bool profile = false;
};

struct Idle {};
struct Choosing {
    std::optional<std::string> message;
};
// The phase with its payload; `PHASE` holds its kind for the folders below.
using State = std::variant<Idle, Choosing, std::unique_ptr<Run>, std::unique_ptr<Report>>;

// What the test asks of the app; the shell answers for the real one.
class Port {
  public:
    virtual ~Port() = default;
    // The app holds an install of the older game.
    virtual bool install() const = 0;
    virtual const std::vector<ScenarioEntry>& scenarios() const = 0;
    // The install's content.
    virtual std::shared_ptr<const rules::content::Content> content() const = 0;
    virtual audio::Settings& settings() = 0;
    virtual GameSlot& game() = 0;
    virtual std::deque<dialog::Dialog>& dialogs() = 0;
    virtual std::optional<std::string>& notice() = 0;
    virtual Screen& screen() = 0;
    // A mod switch is under way.
    virtual bool mod_switching() const { return false; }
    // Opens the map view around the hero of the app's game and forgets its
    // camera target, LAST_CAM and its other transient state.
    virtual void open_map_view() = 0;
    // The pan path at the view's zoom; none without one.
    virtual std::optional<PanPath> pan_path() = 0;
    virtual void pan_look(float x, float y) = 0;
    // The renderer's name and the window's size in pixels.
    virtual std::string gpu() const = 0;
    virtual std::array<float, 2> window_size() const = 0;
    // The profiler's summary lines for the report's head.
    virtual std::vector<std::string> header_lines(const audio::Settings& settings) const = 0;
    // The test started from the trigger file ended: the saved report's path,
    // or why there is none.
    virtual void from_file_finished(const bench_autorun::Outcome& outcome) = 0;
};

// --- the phase ---------------------------------------------------------
State take_state();
// Puts the state back and sets PHASE to its kind.
void put_state(State state);
void put_run(std::unique_ptr<Run> run);
void put_done(Report report);
// Sets Choosing with the message only while Choosing.
void put_choosing_message(std::optional<std::string> message);
// Opens the first page when the window is closed.
void open_choosing();
// true unless the phase is Idle.
bool window_open();
bool running();

// What the progress page shows of a run.
struct Progress {
    std::string name;  // empty past the last cell
    std::size_t cell = 0;
    std::size_t cells = 0;
    double seconds = 0.0;
    bool measuring = false;
};
std::optional<Progress> progress();
// A copy of the shown report.
std::optional<Report> shown_report();
std::optional<std::string> choosing_message();
// Keeps a save's outcome in the shown report.
void note_saved(const std::filesystem::path* path, const std::string* error);

// --- the run -------------------------------------------------------------
// The stock maps a run prefers, in order.
std::array<std::string_view, 2> stock_maps();
// Starts a run; the error text when it cannot.
std::optional<std::string> start_run(Port& app, bool all, const std::optional<std::string>& map,
                                     bool profile, bool pan);
// The step before each frame: opens a due cell, keeps dialogs and map-event
// windows away, pans the camera.
void before_frame(Port& app);
// The step after each presented frame, with the frame's work and whole time.
void after_frame(Port& app, Clock::duration cpu, Clock::duration frame);
void cancel(Port& app);
void abort(Port& app);
void restore(Port& app, std::optional<Saved> saved);
// The Esc gesture of this frame: true when the test took it.
bool handle_escape(Port& app);
// The Esc gesture alone: Esc, Back or a tap outside the window.
bool escape_gesture();

// The pan's distance from `from` after t seconds along a path of `span`.
float pan_offset(double t, float span);

// --- statistics and pictures ---------------------------------------------
CellStats stats(std::vector<Sample> samples, std::size_t n, double secs, float load_ms,
                std::optional<float> rss_mb);
// MORVEK_BENCH_MID_CELL's value as a cell index.
std::optional<std::uint64_t> mid_cell(std::string_view text);
// The middle picture of `cell` is due now (set once a process).
bool mid_picture_due(std::uint64_t cell);
// The end picture is due now (set once a process).
bool end_picture_due();
inline constinit local::Local<bool> MID_SHOT{[] { return false; }};
inline constinit local::Local<bool> END_SHOT{[] { return false; }};

// --- the report ----------------------------------------------------------
std::string result_line(const CellResult& result, const Device& device);
std::string report_text(const Report& report);
// "morvek-bench-YYYY-MM-DD-HHMMSS.txt" of seconds since 1970 UTC.
std::string file_name(std::int64_t seconds);
// Writes the report into the program's folder; the path or the error.
base::Result<std::filesystem::path, std::string> save(const Report& report);
base::Result<std::filesystem::path, std::string> save_in(
    const Report& report, const std::optional<std::filesystem::path>& dir, std::int64_t seconds);
// The staged window of a state name: "running", "results", else the first page.
void snapshot_stage(std::string_view state);

}  // namespace ui::bench
