/*
 * Collects timings and counters for the frame in progress, turns them into one sample per frame,
 * and reports the samples as log lines and optional CSV rows. Recording calls add to the shared
 * `STATE` slot while profiling is on; `end_frame` copies that slot into a `Sample`, clears it for
 * the next frame and decides whether the next frame gets GPU sampling. Once a window has lasted
 * five whole seconds, or when `flush` is called, `take_window` detaches its data and `hand_over`
 * writes the CSV before the summary lines. GPU results come in separately, keyed by frame number
 * or by frame kind, and are joined to the samples at that point. Benchmark cells collect copies of
 * the same samples between `cell_begin` and `cell_end`.
 */
#include "frame_probe.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "base/atomic_file.h"
#include "base/num.h"
#include "base/panic.h"
#include "diag.h"

namespace frame_probe {

namespace {

// Indexed by the number of the `Stage`, so the order must follow the enum. The positions also
// matter elsewhere: `gpu_slot` and `csv_row_gpu` use literal indexes, and `stages_payload` picks
// its frames by the "gpu_" prefix. An entry inserted in the middle shifts all of these.
constexpr std::array<std::string_view, STAGES> STAGE_NAMES{
    "tick",
    "terrain",
    "world",
    "fog",
    "minimap",
    "route",
    "look",
    "armies",
    "script",
    "day",
    "snap",
    "autosave",
    "session",
    "ai_move",
    "ai_plan",
    "ai_scan",
    "ai_rescore",
    "ai_flood",
    "ai_flood_wait",
    "ai_settle",
    "ai_rules",
    "backdrop",
    "battle_window",
    "effect",
    "gpu_backdrop",
    "gpu_window",
    "gpu_sky",
    "gpu_terrain",
    "gpu_marks",
    "gpu_sprites",
    "gpu_fog",
    "gpu_ui",
    "water",
    "mist",
    "light",
    "sun_shadow",
    "weather",
    "ground_cache",
    "freeze",
    "gpu_water",
    "gpu_mist",
    "gpu_light",
    "gpu_sun_shadow",
    "gpu_weather",
    "gpu_ground_cache",
    "gpu_freeze",
    "gpu_minimap",
    "flush",
    "submit",
    "finish",
    "replay",
    "menu_background",
    "menu_logo",
    "menu_buttons",
    "menu_widgets",
    "menu_flames",
    "ad_capsule",
    "ad_load",
    "hub_poll",
    "texture_warm",
    "screen_body",
    "screen_textures",
};

// Indexed by the number of the `FrameKind`. The first three are the map kinds, which `is_map`
// recognises by being below 3.
constexpr std::array<std::string_view, 6> KIND_NAMES{"idle",   "walk",          "walk-step",
                                                     "battle", "battle-effect", "other"};

// The most vertices `draw` puts into one estimated batch before it starts counting another.
constexpr std::uint32_t BATCH_VERTICES = 10000;

Instant real_now() {
    return Clock::now();
}
// The clock goes through a pointer so that a test can step time by hand; window lengths and
// sampling intervals both depend on it.
Instant (*NOW)() = real_now;

void real_log(std::string_view line) {
    diag::log(line);
}
void (*LOG)(std::string_view) = real_log;

// Process-wide once-read values; tests may replace them.
struct Once {
    // Empty when MORVEK_PROFILE_FRAMES is unset or an empty string; then no rows are kept and no
    // file is written.
    std::optional<std::filesystem::path> csv;
    bool gpu_stages = false;
    // Filled at run time by `set_map_options`, not from the environment, and guarded by
    // `MAP_OPTIONS_LOCK`.
    std::optional<std::string> map_options;
};
std::once_flag ONCE_FLAG;
Once ONCE_VALUES;
std::mutex MAP_OPTIONS_LOCK;

Once& once() {
    // The environment is read at the first call, whichever function makes it; later changes to the
    // variables have no effect.
    std::call_once(ONCE_FLAG, [] {
        const char* csv = std::getenv("MORVEK_PROFILE_FRAMES");
        if (csv && *csv) ONCE_VALUES.csv = std::filesystem::path(csv);
        ONCE_VALUES.gpu_stages = exactly_one(std::getenv("MORVEK_GPU_STAGES"));
    });
    return ONCE_VALUES;
}

std::size_t id(Stage s) {
    return static_cast<std::size_t>(s);
}

void add_to(State& st, Stage stage, Duration elapsed) {
    Duration& slot = st.stage_times[id(stage)];
    Duration::rep sum = 0;
    // The sum is checked before it is stored, because signed overflow is undefined behaviour in
    // C++. On overflow the slot keeps its old value and the panic is raised.
    if (__builtin_add_overflow(slot.count(), elapsed.count(), &sum))
        base::panic("overflow when adding durations");
    slot = Duration(sum);
}

float to_ms(Duration d) {
    // Whole seconds and the remainder are converted apart, with the remainder taken as
    // nanoseconds. For 1.5 s this gives 1 and 500000000, so (1 + 0.5) * 1000 = 1500 ms. The
    // arithmetic is in double and narrows to float at the end.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    auto nanos = d - secs;
    return static_cast<float>(
        (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0);
}

std::uint32_t sat_add32(std::uint32_t a, std::uint64_t b) {
    // The addition is done in 64 bits and saturates there too, so a counter stops at UINT32_MAX
    // instead of wrapping to a small number: 4294967290 + 10 gives 4294967295.
    std::uint64_t s = base::saturating_add<std::uint64_t>(a, b);
    return s > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(s);
}

// What a closed window hands over.
struct Handover {
    std::vector<Row> rows;
    GpuByFrame gpu;
    // The window's length in seconds and its samples. `take_window` fills it even when there are
    // no samples.
    std::optional<std::pair<float, std::vector<Sample>>> window;
    std::vector<GpuRecord> gpu_records;
};

// Takes the window out of the state; the GPU entries below the last row + 1
// go with the rows. Without rows (no CSV path) those entries up to the
// window's last frame are dropped, so a long run stays bounded.
Handover take_window(State& st, float secs) {
    Handover h;
    // `std::exchange` leaves empty containers behind, so the next window starts from nothing while
    // this one is reported.
    h.rows = std::exchange(st.window_rows, {});
    h.window.emplace(secs, std::exchange(st.window_samples, {}));
    h.gpu_records = std::exchange(st.gpu_records, {});
    std::uint64_t split = 0;
    if (!h.rows.empty()) {
        // With a last row for frame 120 the split is 121, and `lower_bound` leaves the entries up
        // to 120 in front of it. Results for later frames stay in the state for a later window.
        split = base::saturating_add<std::uint64_t>(h.rows.back().first, 1);
    } else {
        split = base::saturating_add<std::uint64_t>(st.frame, 1);
    }
    auto end = st.gpu_by_frame.lower_bound(split);
    // The copy has to come before the erase, which invalidates the iterators of the removed
    // entries.
    if (!h.rows.empty()) h.gpu.insert(st.gpu_by_frame.begin(), end);
    st.gpu_by_frame.erase(st.gpu_by_frame.begin(), end);
    return h;
}

void hand_over(Handover h) {
    write_csv(h.rows, h.gpu);
    // Without samples this logs nothing, since `summary_lines` skips empty groups.
    if (h.window) log_lines(h.window->first, h.window->second, h.gpu_records);
}

float window_secs(Instant start, Instant now) {
    return std::chrono::duration<float>(now - start).count();
}

bool whole_secs_at_least(std::optional<Instant> last, Instant now, std::int64_t secs) {
    // No earlier moment counts as long enough ago, so the first check succeeds.
    if (!last) return true;
    // A `last` that lies after `now` counts as no time passed.
    if (*last > now) return secs <= 0;
    // The cast drops the fraction: 4.9 s counts as 4 and does not reach a limit of 5.
    return std::chrono::duration_cast<std::chrono::seconds>(now - *last).count() >= secs;
}

}  // namespace

std::string_view name(Stage stage) {
    return STAGE_NAMES[id(stage)];
}

std::optional<std::size_t> gpu_slot(Stage stage) {
    // Two separate ranges of stages have GPU timers, and they are packed into one row of slots.
    // Stages 24 to 31 become slots 0 to 7 and stages 39 to 46 become slots 8 to 15, so "gpu_water"
    // at 39 lands in slot 8. The slot order is also the order of the GPU columns in `csv_header`.
    std::size_t s = id(stage);
    if (s >= 24 && s <= 31) return s - 24;
    if (s >= 39 && s <= 46) return s - 31;
    return std::nullopt;
}

std::string_view name(FrameKind kind) {
    return KIND_NAMES[static_cast<std::size_t>(kind)];
}

bool is_map(FrameKind kind) {
    return static_cast<std::uint8_t>(kind) < 3;
}

std::string_view view_text(std::uint8_t view) {
    // Looks at the lowest bit alone, so a value of 3 also reads as "25d".
    return (view & 1) == 0 ? "flat" : "25d";
}

bool on() {
    return diag::profiling();
}

namespace detail {
Instant now() {
    return NOW();
}
}  // namespace detail

void add(Stage stage, Duration elapsed) {
    if (!on()) return;
    // Times add up within a frame: a stage entered three times reports the total of the three.
    add_to(STATE.slot(), stage, elapsed);
}

void count(AiEvent event) {
    if (!on()) return;
    State& st = STATE.slot();
    // The switch picks the counter and the shared line below raises it. A new `AiEvent` needs its
    // own case here, or the pointer stays null and is dereferenced.
    std::uint32_t* c = nullptr;
    switch (event) {
        case AiEvent::Plan:
            c = &st.plans;
            break;
        case AiEvent::Rescore:
            c = &st.rescores;
            break;
        case AiEvent::Flood:
            c = &st.floods;
            break;
        case AiEvent::Fight:
            c = &st.fights;
            break;
        case AiEvent::FightHit:
            c = &st.fight_hits;
            break;
    }
    *c = sat_add32(*c, 1);
}

void draw(std::uint64_t key, std::uint32_t vertices) {
    if (!on()) return;
    State& st = STATE.slot();
    // Estimates how many batches a renderer would issue. A new one starts after an explicit break,
    // at the first draw of a frame, when the key changes, or when the vertices would pass the
    // limit. With 9996 vertices in the batch, 4 more still fit at exactly 10000, while 6 more
    // start a new batch. The sum is taken in 64 bits so that it cannot wrap below the limit.
    if (st.batch_break || !st.last_key || *st.last_key != key ||
        std::uint64_t{st.batch_verts} + vertices > BATCH_VERTICES) {
        st.draws = sat_add32(st.draws, 1);
        st.batch_verts = 0;
    }
    st.last_key = key;
    st.batch_break = false;
    st.batch_verts = sat_add32(st.batch_verts, vertices);
    st.verts = sat_add32(st.verts, vertices);
}

void batch_break() {
    if (!on()) return;
    // Takes effect at the next `draw`, which clears the mark; several breaks in a row therefore
    // cost one batch.
    STATE.slot().batch_break = true;
}

void sprite(float width, float height) {
    if (!on()) return;
    State& st = STATE.slot();
    st.sprites = sat_add32(st.sprites, 1);
    st.sprite_area += width * height;
}

void terrain(float width, float height) {
    if (!on()) return;
    STATE.slot().terrain_area += width * height;
}

void tex_rebuilt() {
    if (!on()) return;
    State& st = STATE.slot();
    st.rebuilds = sat_add32(st.rebuilds, 1);
}

void mark_effect() {
    if (!on()) return;
    STATE.slot().effect = true;
}

void replayed() {
    if (!on()) return;
    // Marks the frame in progress; `end_frame` copies the mark into the sample and clears it.
    STATE.slot().replayed = true;
}

void set_kind(FrameKind kind, std::uint8_t view) {
    if (!on()) return;
    // Holds for the frame in progress: `end_frame` goes back to the default `KindView`, so the
    // kind has to be set again in every frame that needs one.
    STATE.slot().kind = KindView{kind, view};
}

void set_screen(std::string_view screen) {
    if (!on()) return;
    STATE.slot().screen = screen;
}

void submitted(Stage stage, std::uint64_t draw_calls, std::uint64_t bytes, double seconds) {
    if (!on()) return;
    Duration elapsed{0};
    // Zero, negative and NaN values all fail this comparison and count as no time; the draw calls
    // and bytes are still added.
    if (seconds > 0) {
        double nanos = seconds * 1e9;
        // The range is checked before the cast, because converting a double that does not fit the
        // integer type is undefined behaviour. Infinity is caught here as well.
        if (nanos >= static_cast<double>(std::numeric_limits<Duration::rep>::max()))
            base::panic("overflow when adding durations");
        elapsed = Duration(static_cast<Duration::rep>(nanos));
    }
    State& st = STATE.slot();
    add_to(st, stage, elapsed);
    st.gl_draws = sat_add32(st.gl_draws, std::min<std::uint64_t>(draw_calls, UINT32_MAX));
    st.gl_bytes = base::saturating_add<std::uint64_t>(st.gl_bytes, bytes);
}

bool sample_next(bool allowed, bool debug, bool forced, std::optional<Instant> last, Instant now) {
    if (!allowed || !(debug || forced)) return false;
    // Forced profiling samples once a second and wins when debug mode is on too; debug mode alone
    // samples every 10 seconds.
    return whole_secs_at_least(last, now, forced ? 1 : 10);
}

void end_frame(Duration work, Duration total) {
    if (!on()) return;
    const Instant now = NOW();
    std::optional<float> slow;
    std::optional<Handover> handover;
    {
        State& st = STATE.slot();
        // The window begins at the end of its first frame. Elapsed time is then zero, so that same
        // frame cannot close it.
        if (!st.window_start) st.window_start = now;
        KindView kv = st.kind;
        // `mark_effect` may be called before or after `set_kind`, since the two are combined here.
        // An effect in a frame of another kind changes nothing.
        if (kv.kind == FrameKind::Battle && st.effect) kv.kind = FrameKind::BattleEffect;
        // Raised before the row is stored, so the row carries the number that `current_frame` gave
        // while the frame was in progress. GPU results recorded under that number find their row
        // this way.
        st.frame += 1;
        Sample s;
        s.screen = st.screen;
        for (std::size_t i = 0; i < STAGES; ++i) s.stages[i] = to_ms(st.stage_times[i]);
        s.gl_bytes = st.gl_bytes;
        s.work_ms = to_ms(work);
        s.total_ms = to_ms(total);
        s.rebuilds = st.rebuilds;
        s.sprites = st.sprites;
        s.sprite_area = st.sprite_area;
        s.terrain_area = st.terrain_area;
        s.draws = st.draws;
        s.verts = st.verts;
        s.plans = st.plans;
        s.rescores = st.rescores;
        s.floods = st.floods;
        s.fights = st.fights;
        s.fight_hits = st.fight_hits;
        s.gl_draws = st.gl_draws;
        s.kind = kv.kind;
        s.view = kv.view;
        s.gpu_sampled = st.gpu_sampled;
        s.replayed = st.replayed;
        // Rows are kept apart from the window samples because they carry the frame number and are
        // needed only for the CSV.
        if (csv_path()) st.window_rows.emplace_back(st.frame, s);
        // A benchmark cell takes its own copies, so a window closing in the middle of a cell does
        // not cut it short.
        if (st.cell_samples) st.cell_samples->push_back(s);
        st.window_samples.push_back(s);
        // Kept after the window is handed over, for `last_frame_stages`.
        st.last = s;
        // A fresh frame.
        st.screen = {};
        // The clearing must come after the copy above. A counter added to the state has to be both
        // copied and cleared in this function, or it will be missing from the samples or run on
        // from frame to frame.
        st.stage_times.fill(Duration{0});
        st.gl_bytes = 0;
        st.rebuilds = st.sprites = st.draws = st.verts = st.batch_verts = 0;
        st.sprite_area = st.terrain_area = 0;
        st.plans = st.rescores = st.floods = st.fights = st.fight_hits = 0;
        st.gl_draws = 0;
        // Without a previous key the first draw of the next frame opens a new batch, even if it
        // repeats the last key of this one.
        st.last_key.reset();
        st.batch_break = st.effect = st.replayed = false;
        st.kind = KindView{};
        // GPU sampling.
        if (s.gpu_sampled) {
            // The interval is counted from the end of the sampled frame. The elapsed time is zero
            // at the decision below, so two frames in a row are not both sampled.
            st.last_gpu_sample = now;
            if (st.gpu_allowed && total >= std::chrono::seconds(1)) {
                slow = s.total_ms;
                // A sampled frame of a second or more turns sampling off. This is cleared before
                // `sample_next` runs, so the decision for the next frame already sees it.
                st.gpu_allowed = false;
            }
        }
        // Decides for the next frame, not the one just stored; `gpu_sampled_now` reports the
        // result while that frame runs.
        st.gpu_sampled = sample_next(st.gpu_allowed, diag::debug_mode(), diag::forced_profile(),
                                     st.last_gpu_sample, now);
        if (st.gpu_sampled) st.last_gpu_sample = now;
        // The window.
        if (!whole_secs_at_least(st.window_start, now, 5)) {
            // not yet
        } else {
            // The true length is measured because a window ends at the first frame past the limit.
            // If the last frame ends at 5.3 s, the summary says 5.3 s and not 5.
            float secs = window_secs(*st.window_start, now);
            st.window_start = now;
            handover = take_window(st, secs);
        }
    }
    // Logging and file writing wait until the state has been updated, so their cost falls outside
    // the frame just measured and the sink meets a state that is already consistent.
    if (slow)
        LOG(fmt::format(
            "frame probe: GPU samples off for this run (a sampled frame took {:.0f} ms)", *slow));
    if (handover) hand_over(std::move(*handover));
}

void flush() {
    if (!on()) return;
    Handover h;
    {
        State& st = STATE.slot();
        // Without an open window the length is zero, which happens when no frame has ended since
        // the last flush.
        float secs = st.window_start ? window_secs(*st.window_start, NOW()) : 0.0f;
        // The next `end_frame` opens a new window instead of continuing this one. Values already
        // recorded for an unfinished frame stay in place for it.
        st.window_start.reset();
        h = take_window(st, secs);
    }
    hand_over(std::move(h));
}

KindView current_kind() {
    return STATE.slot().kind;
}

std::uint64_t current_frame() {
    // The stored number is that of the last finished frame, so the frame in progress is one
    // higher.
    return STATE.slot().frame + 1;
}

bool map_frame_now() {
    return on() && is_map(STATE.slot().kind.kind);
}

bool gpu_sampled_now() {
    return on() && STATE.slot().gpu_sampled;
}

bool gpu_timers_on() {
    return on() && once().gpu_stages;
}

bool sharp_off() {
    // The variable is read and the line logged at the first call, and the answer stays for the
    // whole process. `kind_line` calls this too, so the first summary may trigger the log line.
    static const bool OFF = [] {
        bool off = exactly_one(std::getenv("MORVEK_NO_SHARP"));
        if (off) LOG("sharp sampling off (profiling)");
        return off;
    }();
    return OFF;
}

bool due(std::optional<Instant> last, Instant now, Duration interval) {
    if (!last) return true;
    // A `last` in the future counts as zero time passed. The full duration is compared here,
    // without dropping fractions of a second as `whole_secs_at_least` does.
    Duration passed = *last > now ? Duration{0} : now - *last;
    return passed >= interval;
}

void set_map_options(std::string text) {
    std::lock_guard lock(MAP_OPTIONS_LOCK);
    Once& o = once();
    // The first text wins and later calls are ignored, so the label in the summary lines stays the
    // same throughout a run.
    if (!o.map_options) o.map_options = std::move(text);
}

std::optional<std::string> map_options() {
    std::lock_guard lock(MAP_OPTIONS_LOCK);
    // Returns a copy made under the lock, so the caller can use the text after another thread has
    // taken the lock.
    return once().map_options;
}

bool exactly_one(const char* value) {
    return value && std::string_view(value) == "1";
}

void record_gpu_stage(std::uint64_t frame, Stage stage, float ms) {
    auto slot = gpu_slot(stage);
    if (!slot || !on()) return;
    State& st = STATE.slot();
    // The frame's row of slots is made at its first result and filled with NaN, which stands for
    // "not measured" and differs from a measured 0.
    auto [it, fresh] = st.gpu_by_frame.try_emplace(frame);
    if (fresh) it->second.fill(std::numeric_limits<float>::quiet_NaN());
    float& v = it->second[*slot];
    // Several results for one stage add up: 1.5 ms and then 0.7 ms give 2.2 ms. NaN has to be
    // replaced rather than added to, since NaN plus any number is NaN.
    v = std::isnan(v) ? ms : v + ms;
}

void record_gpu(FrameKind kind, std::uint8_t view, float ms) {
    if (!on()) return;
    STATE.slot().gpu_records.push_back(GpuRecord{kind, view, ms});
}

// --- frame CSV ---

const std::optional<std::filesystem::path>& csv_path() {
    return once().csv;
}

std::string csv_header() {
    // The 70 names must match the order in which `csv_row_gpu` writes its values. Plain names such
    // as "gpu_backdrop" hold the sample's stage times, while the names from "gpu_backdrop_ms" to
    // "gpu_minimap_ms" hold the GPU slots.
    return "frame,kind,work_ms,total_ms,tick,terrain,world,fog,minimap,route,look,armies,script,"
           "day,snap,autosave,session,ai_move,ai_plan,rebuilds,backdrop,battle_window,effect,"
           "gpu_backdrop,gpu_window,view,draws,verts,water,mist,light,sun_shadow,weather,ground_"
           "cache,freeze,gpu_backdrop_ms,gpu_window_ms,gpu_sky_ms,gpu_terrain_ms,gpu_marks_ms,gpu_"
           "sprites_ms,gpu_fog_ms,gpu_ui_ms,gpu_water_ms,gpu_mist_ms,gpu_light_ms,gpu_sun_shadow_"
           "ms,gpu_weather_ms,gpu_ground_cache_ms,gpu_freeze_ms,gpu_minimap_ms,ai_scan_ms,ai_"
           "rescore_ms,ai_flood_ms,ai_flood_wait_ms,ai_settle_ms,ai_rules_ms,plans,rescores,floods,"
           "fights,fight_hits,flush_ms,submit_ms,finish_ms,replay_ms,gl_draws,gl_bytes,replayed,"
           "screen";
}

std::string csv_row_gpu(std::uint64_t frame, const Sample& s, const GpuEntry* gpu) {
    auto ms = [&](std::size_t i) { return s.stages[i]; };
    // The view has no meaning for the "other" kind, so its field stays empty and the comma keeps
    // the columns aligned.
    std::string_view view = s.kind == FrameKind::Other ? std::string_view{} : view_text(s.view);
    std::string out = fmt::format(
        "{},{},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},"
        "{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{},{},{}",
        frame, name(s.kind), s.work_ms, s.total_ms, ms(0), ms(1), ms(2), ms(3), ms(4), ms(5), ms(6),
        ms(7), ms(8), ms(9), ms(10), ms(11), ms(12), ms(13), ms(14), s.rebuilds, ms(21), ms(22),
        ms(23), ms(24), ms(25), view, s.draws, s.verts);
    auto push_ms = [&](float v) { fmt::format_to(std::back_inserter(out), ",{:.3f}", v); };
    for (std::size_t i = 32; i <= 38; ++i) push_ms(ms(i));
    for (std::size_t k = 0; k < GPU_SLOTS; ++k) {
        // The comma is written even without a value. A missing entry or a NaN slot gives an empty
        // field, so a reader can tell it from a measured 0.000.
        out += ',';
        if (gpu && !std::isnan((*gpu)[k]))
            fmt::format_to(std::back_inserter(out), "{:.3f}", (*gpu)[k]);
    }
    // The stages from "ai_scan" to "ai_rules" stand here, after the GPU columns, and not next to
    // "ai_plan" as their indexes would suggest.
    for (std::size_t i = 15; i <= 20; ++i) push_ms(ms(i));
    fmt::format_to(std::back_inserter(out), ",{},{},{},{},{}", s.plans, s.rescores, s.floods,
                   s.fights, s.fight_hits);
    for (std::size_t i = 47; i <= 50; ++i) push_ms(ms(i));
    fmt::format_to(std::back_inserter(out), ",{},{},{},{}", s.gl_draws, s.gl_bytes,
                   s.replayed ? 1 : 0, s.screen);
    return out;
}

void write_csv(const std::vector<Row>& rows, const GpuByFrame& gpu) {
    if (rows.empty()) return;
    const auto& path = csv_path();
    if (!path) return;
    bool& started = CSV_STARTED.slot();
    std::string buffer;
    // The header goes out with the first successful write. If that write fails, `started` stays
    // false and the next window tries again with a header and a truncated file.
    if (!started) {
        buffer = csv_header();
        buffer += '\n';
    }
    for (const auto& [frame, sample] : rows) {
        // Rows lead the join: a row without GPU data gets null and empty fields, and an entry for
        // a frame without a row is not written.
        auto it = gpu.find(frame);
        buffer += csv_row_gpu(frame, sample, it == gpu.end() ? nullptr : &it->second);
        buffer += '\n';
    }
    int flags = started ? (O_WRONLY | O_APPEND) : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd = base::open_in_place(path->c_str(), flags, 0644);
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        const char* p = buffer.data();
        std::size_t left = buffer.size();
        while (left > 0) {
            // `write` may take fewer bytes than asked, so the loop goes on from where it stopped.
            // An interruption by a signal is retried; any other error ends the loop and is
            // reported below.
            ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // A write error already found is kept, as it is the cause worth reporting. EINTR from
        // `close` is not counted as a failure.
        if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    }
    if (error == 0) {
        started = true;
    } else {
        LOG(fmt::format("MORVEK_PROFILE_FRAMES: cannot write {}: {}", path->string(),
                        std::strerror(error)));
    }
}

// --- summary lines ---

Dist dist_of(std::vector<float> v) {
    // An empty input gives a default `Dist`; without this, `v.back()` would be undefined.
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    auto pick = [&](float p) {
        // Nearest rank, so each result is a value that was really measured. With 10 values p50
        // takes rank ceil(5) = 5, which is `v[4]`, and p99 takes rank ceil(9.9) = 10, the largest.
        // The rank is held between 1 and n, whatever rounding does.
        float k = std::ceil(p * static_cast<float>(n) / 100.0f);
        std::size_t ki = std::min(base::sat_cast<std::size_t>(k), n);
        return v[ki == 0 ? 0 : ki - 1];
    };
    return Dist{pick(50.0f), pick(90.0f), pick(99.0f), v.back()};
}

Dist dist(const std::vector<Sample>& samples, Stage stage) {
    std::vector<float> v;
    v.reserve(samples.size());
    for (const Sample& s : samples) v.push_back(s.stage(stage));
    return dist_of(std::move(v));
}

std::vector<std::pair<std::string_view, std::vector<Sample>>> by_screen(
    const std::vector<Sample>& samples) {
    std::vector<std::pair<std::string_view, std::vector<Sample>>> groups;
    for (const Sample& s : samples) {
        // A linear search keeps the groups in the order in which the screens first appear, which
        // is also the order of the log lines. The keys are views, so the texts behind them must
        // outlive the groups.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == s.screen; });
        if (it == groups.end()) {
            groups.emplace_back(s.screen, std::vector<Sample>{s});
        } else {
            it->second.push_back(s);
        }
    }
    return groups;
}

namespace {

std::string d3(const Dist& d) {
    return fmt::format("p50 {:.1f} p99 {:.1f} max {:.1f}", d.p50, d.p99, d.max);
}
std::string d4(const Dist& d) {
    return fmt::format("p50 {:.1f} p90 {:.1f} p99 {:.1f} max {:.1f}", d.p50, d.p90, d.p99, d.max);
}
std::string d3g(const Dist& d) {
    return fmt::format("p50 {:.2f} p99 {:.2f} max {:.2f}", d.p50, d.p99, d.max);
}

template <class F>
Dist dist_by(const std::vector<Sample>& samples, F value) {
    std::vector<float> v;
    v.reserve(samples.size());
    for (const Sample& s : samples) v.push_back(value(s));
    return dist_of(std::move(v));
}

template <class F>
float mean_by(const std::vector<Sample>& samples, F value) {
    float sum = 0;
    for (const Sample& s : samples) sum += value(s);
    // Divides by the number of samples, so the list must not be empty; `summary_lines` skips empty
    // groups before it gets here.
    return sum / static_cast<float>(samples.size());
}

float sum_of(const Sample& s, std::initializer_list<Stage> stages) {
    float sum = 0;
    for (Stage st : stages) sum += s.stage(st);
    return sum;
}

float tick_rest(const Sample& s) {
    using S = Stage;
    // What is left of the tick after its named parts: a tick of 5 ms with 1 ms of route and 1.5 ms
    // of armies leaves 2.5 ms. Parts timed separately can add up to slightly more than the whole,
    // hence the lower bound of 0.
    return std::max(0.0f, s.stage(S::Tick) - sum_of(s, {S::Route, S::Look, S::Armies, S::Script,
                                                        S::Day, S::Snap}));
}
float objects(const Sample& s) {
    using S = Stage;
    return std::max(
        0.0f, s.stage(S::World) -
                  sum_of(s, {S::Terrain, S::GpuSky, S::GpuTerrain, S::GpuMarks, S::GpuSprites,
                             S::Water, S::Mist, S::Light, S::SunShadow, S::Weather, S::GpuMist,
                             S::GpuLight, S::GpuSunShadow, S::GpuWeather}));
}
float rest(const Sample& s) {
    using S = Stage;
    // Subtracts the large stages from the frame's work. Route, look, armies, script, day and snap
    // are left out of the list because `tick_rest` treats them as parts of the tick, and they
    // would otherwise be taken off twice.
    return std::max(
        0.0f, s.work_ms - sum_of(s, {S::Tick, S::World, S::Fog, S::Minimap, S::Autosave, S::Session,
                                     S::Backdrop, S::BattleWindow, S::GpuBackdrop, S::GpuWindow,
                                     S::GpuFog, S::GpuUi}));
}
float other_rest(const Sample& s) {
    using S = Stage;
    return std::max(0.0f, s.work_ms - sum_of(s, {S::HubPoll, S::TextureWarm, S::ScreenBody}));
}

}  // namespace

std::string kind_line(float secs, FrameKind kind, std::uint8_t view, std::string_view screen,
                      const std::vector<Sample>& samples, const std::vector<float>& gpu_ms,
                      std::string_view prefix) {
    using S = Stage;
    auto st = [&](Stage s) { return d3(dist(samples, s)); };
    std::string label;
    if (kind == FrameKind::Other) {
        // The screen's name goes into the label, since "other" frames are grouped by screen:
        // "other[menu]" for a screen named "menu".
        label = screen.empty() ? std::string("other") : fmt::format("other[{}]", screen);
    } else {
        label = fmt::format("{}[{}", name(kind), view_text(view));
        if (sharp_off()) label += " nosharp";
        // The terrain options are shown for map kinds alone; without a stored text the label
        // stays, for example, "walk[25d]".
        if (is_map(kind))
            if (auto opts = map_options()) label += " " + *opts;
        label += "]";
    }
    // One of these three is filled, depending on the kind, and the others stay empty, so the final
    // format can name all of them in a fixed order.
    std::string battle, map, other;
    if (kind == FrameKind::Battle || kind == FrameKind::BattleEffect) {
        battle = fmt::format(
            "backdrop {} | battle-window {} | effect {} | gpu-backdrop {} | gpu-window {} | ",
            st(S::Backdrop), st(S::BattleWindow), st(S::Effect), st(S::GpuBackdrop),
            st(S::GpuWindow));
    } else if (is_map(kind)) {
        // A dash means that no GPU times were recorded for this kind and view, which differs from
        // times of zero. These come from `record_gpu`, not from the stage times.
        std::string terrain_gpu = "-";
        if (!gpu_ms.empty()) {
            Dist g = dist_of(gpu_ms);
            terrain_gpu = fmt::format("p50 {:.3f} p99 {:.3f} max {:.3f} n={}", g.p50, g.p99, g.max,
                                      gpu_ms.size());
        }
        // The largest area of a single frame is shown next to the mean, because one crowded frame
        // would vanish in the average.
        float max_area = 0;
        for (const Sample& s : samples) max_area = std::max(max_area, s.sprite_area);
        map = fmt::format(
            "gpu-sky {} | gpu-terrain {} | gpu-marks {} | gpu-sprites {} | gpu-fog {} | gpu-ui {} "
            "| "
            "terrain-gpu {} | sprites n={:.0f} area={:.2f}Mpx (max {:.2f}Mpx) | terrain "
            "area={:.2f}Mpx | ",
            st(S::GpuSky), st(S::GpuTerrain), st(S::GpuMarks), st(S::GpuSprites), st(S::GpuFog),
            st(S::GpuUi), terrain_gpu,
            mean_by(samples, [](const Sample& s) { return float(s.sprites); }),
            mean_by(samples, [](const Sample& s) { return s.sprite_area; }) / 1000000.0f,
            max_area / 1000000.0f,
            mean_by(samples, [](const Sample& s) { return s.terrain_area; }) / 1000000.0f);
        auto mean = [&](Stage s) {
            return mean_by(samples, [s](const Sample& x) { return x.stage(s); });
        };
        auto g = [&](Stage s) { return d3g(dist(samples, s)); };
        map += fmt::format(
            "water {:.2f} | mist {:.2f} | light {:.2f} | sun-shadow {:.2f} | weather {:.2f} | "
            "ground-cache {:.2f} | freeze {:.2f} | gpu-water {} | gpu-mist {} | gpu-light {} | "
            "gpu-sun-shadow {} | gpu-weather {} | gpu-ground-cache {} | gpu-freeze {} | "
            "gpu-minimap {} | draws {:.0f} verts {:.0f} | ",
            mean(S::Water), mean(S::Mist), mean(S::Light), mean(S::SunShadow), mean(S::Weather),
            mean(S::GroundCache), mean(S::Freeze), g(S::GpuWater), g(S::GpuMist), g(S::GpuLight),
            g(S::GpuSunShadow), g(S::GpuWeather), g(S::GpuGroundCache), g(S::GpuFreeze),
            g(S::GpuMinimap), mean_by(samples, [](const Sample& s) { return float(s.draws); }),
            mean_by(samples, [](const Sample& s) { return float(s.verts); }));
    } else {
        other = fmt::format(
            "poll {} | texture-warm {} | screen-body {} | other-rest {} | in the body: "
            "menu-background {} | menu-logo {} | menu-buttons {} | menu-widgets {} | ad-capsule {} "
            "| ad-load {} | menu-flames {} | textures {} | submit {} | gl-draws {:.0f} gl-bytes "
            "{:.0f}KB | ",
            st(S::HubPoll), st(S::TextureWarm), st(S::ScreenBody), d3(dist_by(samples, other_rest)),
            st(S::MenuBackground), st(S::MenuLogo), st(S::MenuButtons), st(S::MenuWidgets),
            st(S::AdCapsule), st(S::AdLoad), st(S::MenuFlames), st(S::ScreenTextures),
            st(S::Submit), mean_by(samples, [](const Sample& s) { return float(s.gl_draws); }),
            mean_by(samples, [](const Sample& s) { return float(s.gl_bytes); }) / 1024.0f);
    }
    auto meanc = [&](std::uint32_t Sample::*field) {
        return mean_by(samples, [field](const Sample& s) { return float(s.*field); });
    };
    std::string ai = fmt::format(
        "ai-scan {} | ai-rescore {} | ai-flood {} | ai-flood-wait {} | ai-settle {} | ai-rules {} "
        "| plans {:.2f} | rescores {:.2f} | floods {:.2f} | fights {:.2f} (cache hits {:.2f}) | ",
        st(S::AiScan), st(S::AiRescore), st(S::AiFlood), st(S::AiFloodWait), st(S::AiSettle),
        st(S::AiRules), meanc(&Sample::plans), meanc(&Sample::rescores), meanc(&Sample::floods),
        meanc(&Sample::fights), meanc(&Sample::fight_hits));
    std::uint32_t rebuilds = 0;
    // A total over the window and not a mean per frame, unlike the other counters in the line.
    for (const Sample& s : samples) rebuilds = sat_add32(rebuilds, s.rebuilds);
    return fmt::format(
        "frame probe {:.1f} s {} n={} | total {} | work {} | present {} | tick {} | route {} | "
        "look {} | armies {} | ai-move {} | ai-plan {} | {}script {} | day {} | snap {} | "
        "tick-rest {} | terrain {} | objects {} | fog {} | minimap {} | autosave {} | rest {} | "
        "{}{}{}tex rebuilds {}",
        secs, fmt::format("{}{}", prefix, label), samples.size(),
        d4(dist_by(samples, [](const Sample& s) { return s.total_ms; })),
        d4(dist_by(samples, [](const Sample& s) { return s.work_ms; })),
        d4(dist_by(samples, [](const Sample& s) { return s.total_ms - s.work_ms; })), st(S::Tick),
        st(S::Route), st(S::Look), st(S::Armies), st(S::AiMove), st(S::AiPlan), ai, st(S::Script),
        st(S::Day), st(S::Snap), d3(dist_by(samples, tick_rest)), st(S::Terrain),
        d3(dist_by(samples, objects)), st(S::Fog), st(S::Minimap), st(S::Autosave),
        d3(dist_by(samples, rest)), battle, map, other, rebuilds);
}

std::vector<std::string> summary_lines(float secs, const std::vector<Sample>& samples,
                                       const std::vector<GpuRecord>& gpu) {
    using K = FrameKind;
    // Fixes the order of the log lines. "Other" appears once because its view is ignored when
    // frames are matched.
    static constexpr std::array<KindView, 11> PAIRS{{
        {K::WalkStep, 0},
        {K::WalkStep, 1},
        {K::Walk, 0},
        {K::Walk, 1},
        {K::Idle, 0},
        {K::Idle, 1},
        {K::Other, 0},
        {K::Battle, 0},
        {K::BattleEffect, 0},
        {K::Battle, 1},
        {K::BattleEffect, 1},
    }};
    std::vector<std::string> lines;
    // Frames with GPU sampling get lines of their own, after the plain ones, so that they do not
    // mix into the ordinary percentiles.
    for (bool sampled : {false, true}) {
        std::string_view prefix = sampled ? "gpu-sample " : "";
        for (const KindView& pair : PAIRS) {
            auto belongs = [&](FrameKind kind, std::uint8_t view) {
                return kind == pair.kind && (pair.kind == K::Other || view == pair.view);
            };
            std::vector<Sample> group;
            for (const Sample& s : samples)
                if (s.gpu_sampled == sampled && belongs(s.kind, s.view)) group.push_back(s);
            std::vector<float> gpu_ms;
            // The GPU records go with the plain lines, so the "gpu-sample" lines show a dash for
            // "terrain-gpu".
            if (!sampled)
                for (const GpuRecord& r : gpu)
                    if (belongs(r.kind, r.view)) gpu_ms.push_back(r.ms);
            // GPU records without matching frames give no line; this also keeps the means in
            // `kind_line` from dividing by zero.
            if (group.empty()) continue;
            if (pair.kind == K::Other) {
                for (const auto& [screen, part] : by_screen(group))
                    lines.push_back(
                        kind_line(secs, pair.kind, pair.view, screen, part, gpu_ms, prefix));
            } else {
                lines.push_back(kind_line(secs, pair.kind, pair.view, {}, group, gpu_ms, prefix));
            }
        }
    }
    return lines;
}

void log_lines(float secs, const std::vector<Sample>& samples, const std::vector<GpuRecord>& gpu) {
    for (const std::string& line : summary_lines(secs, samples, gpu)) LOG(line);
}

// --- benchmark cells ---

void cell_begin() {
    if (!on()) return;
    // Starting again drops the samples of a cell that was not ended.
    STATE.slot().cell_samples.emplace();
}

std::vector<Sample> cell_end() {
    // Taking the samples also ends the collecting, as `end_frame` adds to a cell only while one
    // exists. Without a cell the result is empty.
    auto cell = std::exchange(STATE.slot().cell_samples, std::nullopt);
    return cell ? std::move(*cell) : std::vector<Sample>{};
}

std::string stages_payload(std::string_view label, const std::vector<Sample>& samples) {
    std::vector<Sample> plain, sampled;
    // Splits the frames by GPU sampling; "frames" and "gpu_frames" in the payload are the two
    // sizes, and "replayed" counts plain frames alone.
    for (const Sample& s : samples) (s.gpu_sampled ? sampled : plain).push_back(s);
    std::size_t replayed_n = 0;
    for (const Sample& s : plain) replayed_n += s.replayed ? 1 : 0;
    std::string out = fmt::format("cell={} frames={} gpu_frames={} replayed={}", label,
                                  plain.size(), sampled.size(), replayed_n);
    auto entry = [&](std::string_view key, std::vector<float> values) {
        // Keys whose values are all zero are left out to keep the payload short. An empty list
        // passes this test too, so a cell without sampled frames has no "gpu_" entries.
        if (std::all_of(values.begin(), values.end(), [](float v) { return v == 0; })) return;
        Dist d = dist_of(std::move(values));
        fmt::format_to(std::back_inserter(out), " {}_p50={:.2f} {}_p90={:.2f}", key, d.p50, key,
                       d.p90);
    };
    for (std::size_t i = 0; i < STAGES; ++i) {
        auto stage = static_cast<Stage>(i);
        // The "gpu_" stages are taken from the sampled frames and the others from the plain ones,
        // so each percentile is built from one sort of frame.
        const auto& from = name(stage).starts_with("gpu_") ? sampled : plain;
        std::vector<float> values;
        for (const Sample& s : from) values.push_back(s.stages[i]);
        entry(name(stage), std::move(values));
    }
    std::vector<float> draws, bytes;
    for (const Sample& s : plain) {
        draws.push_back(static_cast<float>(s.gl_draws));
        bytes.push_back(static_cast<float>(s.gl_bytes));
    }
    entry("gl_draws", std::move(draws));
    entry("gl_bytes", std::move(bytes));
    return out;
}

std::string stage_breakdown(const Sample& sample) {
    if (sample.kind != FrameKind::Other) return {};
    std::string out;
    for (std::size_t i = 0; i < STAGES; ++i) {
        // Stages of 1 ms or less are left out, so the text names just what took noticeable time,
        // such as "texture_warm 3.2, screen_body 12.5".
        if (!(sample.stages[i] > 1.0f)) continue;
        if (!out.empty()) out += ", ";
        fmt::format_to(std::back_inserter(out), "{} {:.1f}", STAGE_NAMES[i], sample.stages[i]);
    }
    return out;
}

std::string last_frame_stages() {
    const auto& last = STATE.slot().last;
    return last ? stage_breakdown(*last) : std::string{};
}

// --- terrain options ---

TerrainOptions TerrainOptions::from(const char* old_, const char* nocache, const char* vrs,
                                    const char* mediump, const char* cheap) {
    TerrainOptions o;
    if (exactly_one(old_)) {
        // The old terrain turns off everything except `vrs`, whatever the other variables say.
        o = TerrainOptions{false, false, exactly_one(vrs), false, false};
    } else {
        // The ground cache is on unless its variable is exactly "1", while the last three are off
        // unless theirs is. With nothing set, the new terrain and the cache are on.
        o = TerrainOptions{true, !exactly_one(nocache), exactly_one(vrs), exactly_one(mediump),
                           exactly_one(cheap)};
    }
    return o;
}

std::string TerrainOptions::label() const {
    std::string out;
    // The position in this list, counted from 1, is the number in the label. The defaults give
    // "opt=1+opt=2", and the old terrain with `vrs` gives "opt=3". Reordering the flags would
    // change what existing labels mean.
    const bool flags[] = {new_terrain, ground_cache, vrs, mediump, cheap};
    for (int i = 0; i < 5; ++i) {
        if (!flags[i]) continue;
        out += out.empty() ? "opt=" : "+opt=";
        out += std::to_string(i + 1);
    }
    return out.empty() ? std::string("opt=none") : out;
}

const TerrainOptions& terrain_options() {
    // Built at the first call, which also stores the label for the summary lines and logs it once;
    // later calls return the same object.
    static const TerrainOptions OPTIONS = [] {
        TerrainOptions o = TerrainOptions::from(
            std::getenv("MORVEK_TERRAIN_OLD"), std::getenv("MORVEK_TERRAIN_NOCACHE"),
            std::getenv("MORVEK_TERRAIN_VRS"), std::getenv("MORVEK_TERRAIN_MEDIUMP"),
            std::getenv("MORVEK_TERRAIN_CHEAP"));
        std::string label = o.label();
        set_map_options(label);
        LOG(fmt::format("terrain options: {}{}", label,
                        o.vrs ? " (VRS: Android only, no-op here)" : ""));
        return o;
    }();
    return OPTIONS;
}

namespace testing {
void set_clock(Instant (*now)()) {
    // Null brings back the real clock, so a test can undo its replacement.
    NOW = now ? now : real_now;
}
void set_log(void (*log)(std::string_view)) {
    LOG = log ? log : real_log;
}
void set_csv_path(std::optional<std::filesystem::path> path) {
    // Going through `once` makes the environment be read first; a value stored before that could
    // be overwritten by the first real use.
    once().csv = std::move(path);
}
void set_gpu_stages(bool on) {
    once().gpu_stages = on;
}
void set_map_options(std::optional<std::string> text) {
    std::lock_guard lock(MAP_OPTIONS_LOCK);
    // Replaces the text even when one is already set, and an empty optional clears it, so the next
    // `set_map_options` of the outer namespace takes effect again.
    once().map_options = std::move(text);
}
}  // namespace testing

}  // namespace frame_probe
