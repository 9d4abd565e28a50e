/*
 * Gathers play events, counters and the current map run, and hands them to the hub in validated
 * batches. Each operation that takes the hub passes gate() first, which rereads consent and wipes
 * what is held unless the answer is yes. Events wait in pending_ until flush() takes them: when
 * 200 have gathered, from tick() after 60 seconds, or at a session's end. The run sits beside them
 * in run_ and save_run() mirrors it to disk, so a later process can still report its end. Nothing
 * here locks, so calls must not overlap.
 */
#include "telemetry/events.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "net/cloud_http/http.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "wire/ids.h"

namespace telemetry::events {
namespace {

namespace fs = std::filesystem;

constexpr auto RUN = record::table<Run>(
    "Run", record::key("map", &Run::map), record::key("map_hash", &Run::map_hash).or_default(),
    record::key("started_at", &Run::started_at).or_default(),
    record::key("last_active_at", &Run::last_active_at).or_default(),
    record::key("last_day", &Run::last_day).or_default(),
    record::key("last_screen", &Run::last_screen).or_default(),
    record::key("last_battle", &Run::last_battle),
    record::key("seconds_in_map", &Run::seconds_in_map).or_default(),
    record::key("last_progress_day", &Run::last_progress_day));

constexpr const char* RUN_FILE = "runs.json";

std::optional<Run> read_run(const fs::path& folder) {
    const auto text = base::read_regular(folder / RUN_FILE, base::RECORD_CAP);
    if (!text) return std::nullopt;
    auto run = record::from_text<Run>(*text);
    if (!run) return std::nullopt;
    return std::move(*run);
}

void remove_run_file(const fs::path& folder) {
    std::error_code ignored;
    fs::remove(folder / RUN_FILE, ignored);
}

// The test subtracts, so it cannot wrap itself. With a = 4294967290 and b = 10 the limit less b is
// 4294967285, a is above it, and the result stays at 4294967295 instead of wrapping to 4.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b
               ? std::numeric_limits<std::uint32_t>::max()
               : a + b;
}

// Decides which string settings differing_settings() shows as they are: "high_2" passes, while
// "High", "my map" and the empty text do not.
bool is_short_key(const std::string& text) {
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

void to_json(record::Writer& out, const Run& v) {
    RUN.write(out, v);
}
bool from_json(record::Reader& in, Run& v) {
    return RUN.read(in, v);
}

// Members are initialised in the order the class declares them: folder_ stands before run_, so
// read_run() gets a filled path. The parameter has been moved from by then and cannot be used
// instead.
Tracker::Tracker(fs::path folder) : folder_(std::move(folder)), run_(read_run(folder_)) {}

// Memory and the run file are emptied together, so events gathered before a refusal cannot go out
// after a later yes. Callers return at once on false, as run_ is then empty.
bool Tracker::gate(Hub& hub) {
    if (state::load(hub.folder()).consent == Consent::Yes) return true;
    pending_.clear();
    windows_.clear();
    hints_ = 0;
    run_.reset();
    session_start_.reset();
    remove_run_file(folder_);
    return false;
}

void Tracker::push(wire::Event event) {
    if (auto checked = event.validate(); !checked) {
        diag::log("telemetry: a play event is dropped: " +
                  morvek_wire::error::text(checked.error()));
        return;
    }
    pending_.push_back(std::move(event));
}

void Tracker::flush_if_full(Hub& hub, std::uint64_t now) {
    if (pending_.size() >= FLUSH_AT) flush(hub, now);
}

// Needs a run in run_, which callers check first. `at` is a copy, so passing run_->last_active_at
// survives the reset. The run file is left alone: the caller must call save_run() next, which
// deletes or overwrites it, or the ended run would be loaded and closed again later.
void Tracker::close_run(std::uint64_t at, wire::Outcome outcome) {
    Run run = std::move(*run_);
    run_.reset();
    wire::MapEnd end;
    end.map = run.map;
    end.outcome = outcome;
    end.last_day = run.last_day;
    end.last_screen = run.last_screen;
    end.last_battle = run.last_battle;
    end.seconds_in_map = run.seconds_in_map;
    push(wire::Event{at, end});
}

// Seven days without activity end a run, dated to its last activity and not to now. The clock test
// must come before the subtraction: after a clock set back, the unsigned difference would wrap to
// a huge number and close a live run.
void Tracker::close_idle(std::uint64_t now) {
    if (!run_ || now < run_->last_active_at || now - run_->last_active_at < IDLE_CLOSE_SECS) return;
    close_run(run_->last_active_at, wire::Outcome::Abandoned);
    save_run(now);
}

void Tracker::save_run(std::uint64_t now) {
    // Noted before the write is tried, so tick() waits 300 seconds after a failure too instead of
    // retrying each second.
    last_run_save_ = now;
    if (!run_) {
        remove_run_file(folder_);
        return;
    }
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        diag::log("telemetry: the run is not saved: " + error.message());
        return;
    }
    auto saved =
        base::write_atomically(folder_ / RUN_FILE, record::to_text(*run_, {.pretty = true}),
                               {.temp_name = "runs.json.part", .sync = false});
    if (!saved) diag::log("telemetry: the run is not saved: " + saved.error().text);
}

void Tracker::session_start(Hub& hub, std::uint64_t now, std::uint32_t screen_w,
                            std::uint32_t screen_h, std::string graphics) {
    if (!gate(hub)) return;
    close_idle(now);
    push(wire::Event{now, wire::SessionStart{screen_w, screen_h, std::move(graphics)}});
    session_start_ = now;
    // Starts the 60 second wait of tick() here; with last_flush_ still 0 the first tick would
    // flush at once.
    last_flush_ = now;
    flush_if_full(hub, now);
}

void Tracker::session_end(Hub& hub, std::uint64_t now) {
    if (!gate(hub)) return;
    // Taking the start out makes a second call do nothing.
    const auto started = std::exchange(session_start_, std::nullopt);
    if (!started) return;
    push(wire::Event{now, wire::SessionEnd{now >= *started ? now - *started : 0}});
    flush(hub, now);
}

void Tracker::map_start(Hub& hub, std::uint64_t now, MapStartFacts facts) {
    if (!gate(hub)) return;
    if (run_) close_run(run_->last_active_at, wire::Outcome::Abandoned);
    wire::MapStart start;
    // Copied, not moved, because the run below still needs both texts.
    start.map = facts.map;
    start.map_hash = facts.map_hash;
    start.difficulty = std::move(facts.difficulty);
    start.ai_strength = std::move(facts.ai_strength);
    start.experiments = std::move(facts.experiments);
    push(wire::Event{now, std::move(start)});
    Run run;
    run.map = std::move(facts.map);
    run.map_hash = std::move(facts.map_hash);
    run.started_at = now;
    run.last_active_at = now;
    run.last_screen = "world map";
    run_ = std::move(run);
    save_run(now);
    flush_if_full(hub, now);
}

void Tracker::progress(Hub& hub, std::uint64_t now, std::uint32_t day, std::uint32_t hero_level,
                       std::uint32_t army_size) {
    if (!gate(hub) || !run_) return;
    const std::uint32_t before = std::exchange(run_->last_day, day);
    // A run's first report sends an event, later ones only from five days after the last sent:
    // after day 3, days 4 to 7 just save the run and day 8 sends again. The saturating sum keeps a
    // day near the 32-bit limit from wrapping to a tiny threshold.
    if (!run_->last_progress_day || day >= saturating_add(*run_->last_progress_day, 5)) {
        run_->last_progress_day = day;
        push(wire::Event{now, wire::Progress{day, hero_level, army_size}});
        save_run(now);
    } else if (day != before) {
        save_run(now);
    }
    flush_if_full(hub, now);
}

void Tracker::map_end(Hub& hub, std::uint64_t now, bool lost) {
    if (!gate(hub) || !run_) return;
    close_run(now, lost ? wire::Outcome::Loss : wire::Outcome::Win);
    save_run(now);
    flush_if_full(hub, now);
}

// Sends nothing itself: the outcome waits in the run, replacing the previous battle's, until
// close_run() puts it in the MapEnd event.
void Tracker::battle_ended(Hub& hub, std::uint64_t now, wire::BattleOutcome outcome) {
    if (!gate(hub) || !run_) return;
    run_->last_battle = outcome;
    save_run(now);
}

void Tracker::older_save_loaded(Hub& hub, std::uint64_t now, wire::SaveSource source,
                                std::uint32_t save_version, std::uint32_t current_version) {
    if (!gate(hub)) return;
    if (save_version >= current_version) return;
    push(wire::Event{now, wire::OlderSaveLoaded{source, save_version}});
    flush_if_full(hub, now);
}

void Tracker::settings_changed(Hub& hub, std::uint64_t now, std::vector<wire::Setting> changed) {
    if (!gate(hub) || changed.empty()) return;
    push(wire::Event{now, wire::SettingsChanged{std::move(changed)}});
    flush_if_full(hub, now);
}

void Tracker::count_window(Hub& hub, const std::string& name) {
    if (!gate(hub) || name.empty()) return;
    auto& count = windows_[name];
    count = saturating_add(count, 1);
}

void Tracker::count_hint(Hub& hub) {
    if (!gate(hub)) return;
    hints_ = saturating_add(hints_, 1);
}

// Changes memory only; the name reaches the file with the next save_run().
void Tracker::set_screen(const std::string& name) {
    if (!name.empty() && run_ && run_->last_screen != name) run_->last_screen = name;
}

void Tracker::tick(Hub& hub, std::uint64_t now, bool active) {
    if (!gate(hub)) return;
    if (active && run_) {
        // One active tick credits at most 60 seconds, so a long pause is not counted as play: a
        // gap of 1 adds 1, a gap of 3600 adds 60. A clock set back adds 0.
        const std::uint64_t gap = now > run_->last_active_at ? now - run_->last_active_at : 0;
        run_->seconds_in_map += std::min<std::uint64_t>(60, gap);
        run_->last_active_at = now;
    }
    if (run_ && now >= last_run_save_ + 300) save_run(now);
    const bool something = !pending_.empty() || !windows_.empty() || hints_ > 0;
    if (something && now >= last_flush_ + 60) flush(hub, now);
}

void Tracker::flush(Hub& hub, std::uint64_t now) {
    if (!gate(hub)) return;
    // This and the counters below may add events, so both come before pending_ is taken.
    close_idle(now);
    if (hints_ > 0 || !windows_.empty()) {
        push(wire::Event{now, wire::UiCounters{std::move(windows_), hints_}});
        // A moved-from map has no promised content, so it is cleared explicitly.
        windows_.clear();
        hints_ = 0;
    }
    last_flush_ = now;
    if (run_) save_run(now);
    std::vector<wire::Event> events = std::move(pending_);
    pending_.clear();
    if (events.empty()) return;
    // Asked for only when there is something to send, since the call creates an id if none is
    // stored.
    const std::string install_id = hub.install_id();
    if (!morvek_wire::ids::InstallId::parse(install_id)) return;
    // 1100 events make batches of 500, 500 and 100. A refused batch is logged and not put back,
    // and the next one is still tried.
    for (std::size_t at = 0; at < events.size(); at += BATCH_MAX) {
        wire::EventBatch batch;
        batch.install_id = install_id;
        batch.morvek = std::string(cloud::http::VERSION);
        const std::size_t end = std::min(events.size(), at + BATCH_MAX);
        batch.events.assign(
            std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(at)),
            std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(end)));
        auto queued = hub.enqueue_token("/v1/events", queue::Class::Consent, batch, std::nullopt);
        if (!queued)
            diag::log("telemetry: a play batch is not queued: " + describe(queued.error()));
    }
}

std::vector<wire::Setting> differing_settings(const record::Value& current,
                                              const record::Value& reference) {
    std::vector<wire::Setting> out;
    const auto* now = current.as_object();
    if (!now || !reference.as_object()) return out;
    for (const auto& [key, value] : *now) {
        // A key the reference lacks counts as different; a key found only in the reference is not
        // reported.
        if (const auto* then = reference.find(key); then && *then == value) continue;
        std::string shown;
        switch (value.kind()) {
            case record::Value::Kind::Null:
                shown = "none";
                break;
            case record::Value::Kind::Bool:
                shown = *value.as_bool() ? "on" : "off";
                break;
            case record::Value::Kind::Int:
            case record::Value::Kind::Float:
                shown = record::to_text(value);
                break;
            case record::Value::Kind::String:
                // This continues the loop, not just the switch, so the setting is left out.
                if (!is_short_key(*value.as_string())) continue;
                shown = *value.as_string();
                break;
            case record::Value::Kind::Array:
            case record::Value::Kind::Object:
                shown = "set";
                break;
        }
        out.push_back(wire::Setting{key, std::move(shown)});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

}  // namespace telemetry::events
