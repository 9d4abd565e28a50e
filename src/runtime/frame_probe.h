// The frame profiler: where each frame's time goes while profiling is on.
//
// Per-frame work is wrapped in `time` under one of the stages; drawing counts
// arrive through small recorders. `end_frame` turns a frame into a `Sample`;
// samples collect in windows of at least 5 seconds, whose rows go to the frame
// CSV file and whose samples go to the summary lines of the log. With
// profiling off every recorder returns after one test and `time` only runs
// the work. The state is per thread; only the thread that ends frames closes
// windows.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "local.h"

namespace frame_probe {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = std::chrono::nanoseconds;

enum class Stage : std::uint8_t {
    Tick,
    Terrain,
    World,
    Fog,
    Minimap,
    Route,
    Look,
    Armies,
    Script,
    Day,
    Snap,
    Autosave,
    Session,
    AiMove,
    AiPlan,
    AiScan,
    AiRescore,
    AiFlood,
    AiFloodWait,
    AiSettle,
    AiRules,
    Backdrop,
    BattleWindow,
    Effect,
    GpuBackdrop,
    GpuWindow,
    GpuSky,
    GpuTerrain,
    GpuMarks,
    GpuSprites,
    GpuFog,
    GpuUi,
    Water,
    Mist,
    Light,
    SunShadow,
    Weather,
    GroundCache,
    Freeze,
    GpuWater,
    GpuMist,
    GpuLight,
    GpuSunShadow,
    GpuWeather,
    GpuGroundCache,
    GpuFreeze,
    GpuMinimap,
    Flush,
    Submit,
    Finish,
    Replay,
    MenuBackground,
    MenuLogo,
    MenuButtons,
    MenuWidgets,
    MenuFlames,
    AdCapsule,
    AdLoad,
    HubPoll,
    TextureWarm,
    ScreenBody,
    ScreenTextures,
};
inline constexpr std::size_t STAGES = 62;
inline constexpr std::size_t GPU_SLOTS = 16;

// "tick", "gpu_backdrop", ...: the CSV columns and summary keys.
std::string_view name(Stage stage);
// The GPU timer slot: s - 24 for stages 24 to 31, s - 31 for 39 to 46.
std::optional<std::size_t> gpu_slot(Stage stage);

enum class FrameKind : std::uint8_t { Idle, Walk, WalkStep, Battle, BattleEffect, Other };
// "idle", "walk", "walk-step", "battle", "battle-effect", "other".
std::string_view name(FrameKind kind);
// Idle, walk and walk-step.
bool is_map(FrameKind kind);
// "flat" when the view's lowest bit is 0, else "25d".
std::string_view view_text(std::uint8_t view);

// A frame's kind with its view (0 flat, 1 tilted; none for "other").
struct KindView {
    FrameKind kind = FrameKind::Other;
    std::uint8_t view = 0;
    bool operator==(const KindView&) const = default;
};

// One finished frame.
struct Sample {
    std::string_view screen;             // a static name, empty if none was set
    std::array<float, STAGES> stages{};  // milliseconds by stage id
    std::uint64_t gl_bytes = 0;
    float work_ms = 0;
    float total_ms = 0;
    std::uint32_t rebuilds = 0;
    std::uint32_t sprites = 0;
    float sprite_area = 0;
    float terrain_area = 0;
    std::uint32_t draws = 0;
    std::uint32_t verts = 0;
    std::uint32_t plans = 0;
    std::uint32_t rescores = 0;
    std::uint32_t floods = 0;
    std::uint32_t fights = 0;
    std::uint32_t fight_hits = 0;
    std::uint32_t gl_draws = 0;
    FrameKind kind = FrameKind::Other;
    std::uint8_t view = 0;
    bool gpu_sampled = false;
    bool replayed = false;

    float stage(Stage s) const { return stages[static_cast<std::size_t>(s)]; }
};

// One GPU terrain measurement.
struct GpuRecord {
    FrameKind kind = FrameKind::Other;
    std::uint8_t view = 0;
    float ms = 0;
};

// A frame's GPU timer results by slot, in milliseconds; NaN: no result.
using GpuEntry = std::array<float, GPU_SLOTS>;
using GpuByFrame = std::map<std::uint64_t, GpuEntry>;
using Row = std::pair<std::uint64_t, Sample>;

// The per-thread profiler state.
struct State {
    std::optional<std::uint64_t> last_key;
    std::vector<Sample> window_samples;
    std::vector<Row> window_rows;
    std::vector<GpuRecord> gpu_records;
    std::optional<std::vector<Sample>> cell_samples;
    std::array<Duration, STAGES> stage_times{};
    std::optional<Instant> window_start;
    std::optional<Instant> last_gpu_sample;
    std::optional<Sample> last;
    std::string_view screen;
    std::uint64_t frame = 0;
    GpuByFrame gpu_by_frame;
    std::uint64_t gl_bytes = 0;
    std::uint32_t rebuilds = 0;
    std::uint32_t sprites = 0;
    float sprite_area = 0;
    float terrain_area = 0;
    std::uint32_t draws = 0;
    std::uint32_t verts = 0;
    std::uint32_t plans = 0;
    std::uint32_t rescores = 0;
    std::uint32_t floods = 0;
    std::uint32_t fights = 0;
    std::uint32_t fight_hits = 0;
    std::uint32_t gl_draws = 0;
    std::uint32_t batch_verts = 0;
    KindView kind;
    bool effect = false;
    bool batch_break = false;
    bool gpu_sampled = false;
    bool gpu_allowed = true;
    bool replayed = false;
};

inline constinit local::Local<State> STATE{[] { return State{}; }};

// Profiling is on (`diag::profiling`).
bool on();

// Adds a measured duration to a stage of the current frame, as `time` does.
// A sum that does not fit is a panic.
void add(Stage stage, Duration elapsed);

namespace detail {
Instant now();
// Times a stage from its construction to its end.
class Span {
  public:
    explicit Span(Stage stage) : stage_(stage), start_(now()) {}
    ~Span() noexcept(false) { add(stage_, now() - start_); }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

  private:
    Stage stage_;
    Instant start_;
};
}  // namespace detail

// Runs the work and returns its result; while profiling is on, its wall
// time is added to the stage. The state is not held while the work runs, so
// stages nest.
template <class F>
decltype(auto) time(Stage stage, F&& work) {
    if (!on()) return std::forward<F>(work)();
    detail::Span span(stage);
    return std::forward<F>(work)();
}

enum class AiEvent : std::uint8_t { Plan, Rescore, Flood, Fight, FightHit };
// One more of the world AI's events in this frame's counters.
void count(AiEvent event);

// Counts vertices and draw batches: a batch starts on a break, on the first
// draw of the frame, on a key change or when it would pass 10000 vertices.
void draw(std::uint64_t key, std::uint32_t vertices);
void batch_break();
void sprite(float width, float height);
void terrain(float width, float height);
void tex_rebuilt();
void mark_effect();
void replayed();
void set_kind(FrameKind kind, std::uint8_t view);
// `name` must outlive the run (a screen's fixed name).
void set_screen(std::string_view name);
// Submission time of the drawing framework, added to `stage`, with its draw
// calls and uploaded bytes.
void submitted(Stage stage, std::uint64_t draw_calls, std::uint64_t bytes, double seconds);
// Closes the frame; hands over a window at least 5 whole seconds long.
void end_frame(Duration work, Duration total);
// Hands over the current window whatever its length (at exit).
void flush();

// No profiling test.
KindView current_kind();
// The number the current frame will get; no profiling test.
std::uint64_t current_frame();
bool map_frame_now();
bool gpu_sampled_now();
// MORVEK_GPU_STAGES is exactly "1" (read once) while profiling.
bool gpu_timers_on();
inline bool gpu_waits_on() {
    return gpu_timers_on();
}
// MORVEK_NO_SHARP is exactly "1" (read once; logs once); no profiling test.
bool sharp_off();
// True without a last instant or when `interval` has passed since it (a
// last instant after now counts as no time passed).
bool due(std::optional<Instant> last, Instant now, Duration interval);
// The first text stays.
void set_map_options(std::string text);
std::optional<std::string> map_options();

// A switch value counts only when it is exactly "1".
bool exactly_one(const char* value);

// Whether the next frame is GPU-sampled: sampling still allowed, debug mode
// or a forced profile, and no sample yet or the interval (1 s forced, else
// 10 s) passed in whole seconds.
bool sample_next(bool allowed, bool debug, bool forced, std::optional<Instant> last, Instant now);

// --- GPU stage timing ---
void record_gpu_stage(std::uint64_t frame, Stage stage, float ms);
void record_gpu(FrameKind kind, std::uint8_t view, float ms);

// --- frame CSV ---
inline constinit local::Local<bool> CSV_STARTED{[] { return false; }};
// MORVEK_PROFILE_FRAMES when set and not empty, read once.
const std::optional<std::filesystem::path>& csv_path();
std::string csv_header();
void write_csv(const std::vector<Row>& rows, const GpuByFrame& gpu);
std::string csv_row_gpu(std::uint64_t frame, const Sample& sample, const GpuEntry* gpu);

// --- summary lines ---
struct Dist {
    float p50 = 0, p90 = 0, p99 = 0, max = 0;
};
// Percentiles of sorted-on-the-fly values; zeros for none.
Dist dist_of(std::vector<float> values);
Dist dist(const std::vector<Sample>& samples, Stage stage);
std::vector<std::pair<std::string_view, std::vector<Sample>>> by_screen(
    const std::vector<Sample>& samples);
std::string kind_line(float secs, FrameKind kind, std::uint8_t view, std::string_view screen,
                      const std::vector<Sample>& samples, const std::vector<float>& gpu_ms,
                      std::string_view prefix);
std::vector<std::string> summary_lines(float secs, const std::vector<Sample>& samples,
                                       const std::vector<GpuRecord>& gpu);
void log_lines(float secs, const std::vector<Sample>& samples, const std::vector<GpuRecord>& gpu);

// --- benchmark cells ---
void cell_begin();
std::vector<Sample> cell_end();
std::string stages_payload(std::string_view label, const std::vector<Sample>& samples);
std::string stage_breakdown(const Sample& sample);
std::string last_frame_stages();

// --- terrain options ---
struct TerrainOptions {
    bool new_terrain = true;
    bool ground_cache = true;
    bool vrs = false;
    bool mediump = false;
    bool cheap = false;
    bool operator==(const TerrainOptions&) const = default;

    // MORVEK_TERRAIN_OLD, _NOCACHE, _VRS, _MEDIUMP, _CHEAP, each exactly "1".
    static TerrainOptions from(const char* old_, const char* nocache, const char* vrs,
                               const char* mediump, const char* cheap);
    // "opt=1+opt=2", or "opt=none".
    std::string label() const;
};
// The terrain options of the run, read once; the first read stores the label
// in the map options and logs it.
const TerrainOptions& terrain_options();

namespace testing {
// A clock in place of the monotonic one (nullptr: the real one again).
void set_clock(Instant (*now)());
// A log in place of `diag::log` (nullptr: the real one again).
void set_log(void (*log)(std::string_view));
// Replaces the once-read switches.
void set_csv_path(std::optional<std::filesystem::path> path);
void set_gpu_stages(bool on);
void set_map_options(std::optional<std::string> text);
}  // namespace testing

}  // namespace frame_probe
