// The play-event tracker: session, map-run, progress and counter events
// gathered on the UI thread and handed to the hub in batches of at most 500
// for "/v1/events"; the run in progress is kept in "runs.json" so that a run
// cut short is still closed later. Nothing is kept without consent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record/fwd.h"
#include "record/value.h"
#include "telemetry/hub.h"
#include "wire/analytics.h"

namespace telemetry::events {

namespace wire = morvek_wire::analytics;

inline constexpr std::size_t FLUSH_AT = 200;
inline constexpr std::size_t BATCH_MAX = 500;
inline constexpr std::uint64_t IDLE_CLOSE_SECS = 604'800;

struct Run {
    std::string map;
    std::string map_hash;
    std::uint64_t started_at = 0;
    std::uint64_t last_active_at = 0;
    std::uint32_t last_day = 0;
    std::string last_screen;
    std::optional<wire::BattleOutcome> last_battle;
    std::uint64_t seconds_in_map = 0;
    std::optional<std::uint32_t> last_progress_day;
    bool operator==(const Run&) const = default;
};
void to_json(record::Writer& out, const Run& v);
bool from_json(record::Reader& in, Run& v);

struct MapStartFacts {
    std::string map;
    std::string map_hash;
    std::string difficulty;
    std::string ai_strength;
    std::vector<std::string> experiments;
};

class Tracker {
  public:
    // An empty tracker with the run of "runs.json" in `folder`.
    explicit Tracker(std::filesystem::path folder);

    void session_start(Hub& hub, std::uint64_t now, std::uint32_t screen_w, std::uint32_t screen_h,
                       std::string graphics);
    void session_end(Hub& hub, std::uint64_t now);
    void map_start(Hub& hub, std::uint64_t now, MapStartFacts facts);
    void progress(Hub& hub, std::uint64_t now, std::uint32_t day, std::uint32_t hero_level,
                  std::uint32_t army_size);
    // lost: a loss, else a win.
    void map_end(Hub& hub, std::uint64_t now, bool lost);
    void battle_ended(Hub& hub, std::uint64_t now, wire::BattleOutcome outcome);
    void older_save_loaded(Hub& hub, std::uint64_t now, wire::SaveSource source,
                           std::uint32_t save_version, std::uint32_t current_version);
    void settings_changed(Hub& hub, std::uint64_t now, std::vector<wire::Setting> changed);
    void count_window(Hub& hub, const std::string& name);
    void count_hint(Hub& hub);
    void set_screen(const std::string& name);
    // Once a second; `active`: in a game on a game screen.
    void tick(Hub& hub, std::uint64_t now, bool active);
    void flush(Hub& hub, std::uint64_t now);
    // Adds an event that passes the wire checks; logs and drops any other.
    void push(wire::Event event);

    const std::optional<Run>& run() const { return run_; }
    const std::vector<wire::Event>& pending() const { return pending_; }
    const std::map<std::string, std::uint32_t>& windows() const { return windows_; }
    std::uint32_t hints() const { return hints_; }

  private:
    bool gate(Hub& hub);
    void flush_if_full(Hub& hub, std::uint64_t now);
    void close_idle(std::uint64_t now);
    void close_run(std::uint64_t at, wire::Outcome outcome);
    void save_run(std::uint64_t now);

    std::optional<std::uint64_t> session_start_;
    std::filesystem::path folder_;
    std::vector<wire::Event> pending_;
    std::optional<Run> run_;
    std::uint64_t last_flush_ = 0;
    std::uint64_t last_run_save_ = 0;
    std::map<std::string, std::uint32_t> windows_;
    std::uint32_t hints_ = 0;
};

// The settings of `current` that differ from `reference`, by name: null as
// "none", flags as "on"/"off", numbers as their JSON text, short [a-z0-9_]
// texts as they are (other texts left out), lists and objects as "set".
std::vector<wire::Setting> differing_settings(const record::Value& current,
                                              const record::Value& reference);

}  // namespace telemetry::events
