// The telemetry messages: the daily ping, play events and link-outs, the
// device and performance reports, crash reports, battle uploads and the
// request to delete an install's data.
//
// Every message but `LinkOut` begins with some of the common head's fields,
// always in this order and checked so: `schema` (1), `install_id` (the
// InstallId rule), `morvek` (a text of at most 32 characters), `platform`
// (a text of at most 256), `game` (a key of at most 128), `lang` (a key of
// at most 32). Messages are written compactly with their keys in the
// members' order and read back with the keys in any order (the program
// reads `BattleOutcome` and `DeviceInfo` from its own stores; the others are
// read by whoever receives them). At-most limits are inclusive; an error names
// the field's key, or the label its check gives.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"
#include "wire/wire.h"

namespace morvek_wire::analytics {

// The server's paths.
inline constexpr std::string_view PING_PATH = "/v1/ping";
inline constexpr std::string_view OUT_PATH = "/v1/out";
inline constexpr std::string_view EVENTS_PATH = "/v1/events";
inline constexpr std::string_view PERF_PATH = "/v1/perf";
inline constexpr std::string_view CRASH_PATH = "/v1/crash";      // -> Ack with its id
inline constexpr std::string_view BATTLES_PATH = "/v1/battles";  // a frame
inline constexpr std::string_view DELETE_PATH = "/v1/install/delete";

// --- Shared pieces ---

// A list of experiment names: at most 64, each a key of at most 128
// characters; errors name "experiments".
Checked names(const std::vector<std::string>& list);

// A short hash: exactly 16 lower-case hexadecimal digits (more gives
// TooLong, fewer "too short", another byte "not lowercase hex").
Checked short_hash(std::string_view field, std::string_view value);

// --- The daily ping ---

struct Ping {
    std::uint32_t schema = 1;
    std::string install_id;
    std::string morvek;
    std::string platform;
    std::string game;
    std::string lang;
    std::optional<std::int64_t> day;  // the UTC day number; left out when absent
    // The whole head; `day` has no rule.
    Checked validate() const;
    bool operator==(const Ping&) const = default;
};

// --- Battle outcomes ---

enum class Side : std::uint8_t { Player, Foe, Draw, None };
constexpr auto record_names(const Side*) {
    return record::names("Side", "player", "foe", "draw", "none");
}

// Written compactly inside an event, indented (record::WriteOptions::pretty)
// in the run store, and as a value inside the battle upload. Read from an
// object with the keys in any order (each required, unknown ones skipped) or
// from the array of the four values.
struct BattleOutcome {
    Side winner = Side::None;
    std::uint32_t turns = 0;          // at most 100000
    std::uint32_t player_losses = 0;  // at most 1000000
    std::uint32_t foe_losses = 0;     // at most 1000000
    Checked validate() const;
    bool operator==(const BattleOutcome&) const = default;
};

// --- Play events ---

enum class Outcome : std::uint8_t { Win, Loss, Abandoned };
constexpr auto record_names(const Outcome*) {
    return record::names("Outcome", "win", "loss", "abandoned");
}

enum class SaveSource : std::uint8_t { Manual, Auto, Quick, Session };
constexpr auto record_names(const SaveSource*) {
    return record::names("SaveSource", "manual", "auto", "quick", "session");
}

// One changed setting; "settings_changed" checks it.
struct Setting {
    std::string name;
    std::string value;
    bool operator==(const Setting&) const = default;
};

// The kinds of event, each with its own fields and checks (in the members'
// order unless said otherwise).
struct SessionStart {
    std::uint32_t screen_w = 0;  // at most 16384
    std::uint32_t screen_h = 0;  // at most 16384
    std::string graphics;        // a key
    Checked validate() const;
    bool operator==(const SessionStart&) const = default;
};

struct SessionEnd {
    std::uint64_t seconds = 0;  // at most 10000000
    Checked validate() const;
    bool operator==(const SessionEnd&) const = default;
};

struct MapStart {
    std::string map;          // a key
    std::string map_hash;     // the short hash
    std::string difficulty;   // a key
    std::string ai_strength;  // a key
    std::vector<std::string> experiments;
    Checked validate() const;
    bool operator==(const MapStart&) const = default;
};

struct Progress {
    std::uint32_t day = 0;         // at most 1000000
    std::uint32_t hero_level = 0;  // at most 1000
    std::uint32_t army_size = 0;   // at most 100000
    Checked validate() const;
    bool operator==(const Progress&) const = default;
};

struct MapEnd {
    std::string map;  // a key
    Outcome outcome = Outcome::Abandoned;
    std::uint32_t last_day = 0;                // at most 1000000
    std::string last_screen;                   // a key
    std::optional<BattleOutcome> last_battle;  // written as null when absent
    std::uint64_t seconds_in_map = 0;          // at most 10000000
    Checked validate() const;
    bool operator==(const MapEnd&) const = default;
};

struct OlderSaveLoaded {
    SaveSource source = SaveSource::Manual;
    std::uint32_t save_version = 0;  // at most 10000
    Checked validate() const;
    bool operator==(const OlderSaveLoaded&) const = default;
};

struct SettingsChanged {
    // At most 64; then each name (label "setting") and value (label
    // "setting value") as a key of at most 128 characters.
    std::vector<Setting> changed;
    Checked validate() const;
    bool operator==(const SettingsChanged&) const = default;
};

struct UiCounters {
    // At most 256; then by name: the name (label "window") as a key, the
    // count (label "window count") at most 1000000.
    std::map<std::string, std::uint32_t> windows;
    std::uint32_t hints = 0;  // at most 1000000
    Checked validate() const;
    bool operator==(const UiCounters&) const = default;
};

using EventKind = std::variant<SessionStart, SessionEnd, MapStart, Progress, MapEnd,
                               OlderSaveLoaded, SettingsChanged, UiCounters>;

// "session_start", "session_end", "map_start", "progress", "map_end",
// "older_save_loaded", "settings_changed", "ui_counters".
std::string_view tag(const EventKind& kind);
// The checks of the kind the event holds.
Checked validate(const EventKind& kind);

// Written as one flat object: `at`, `kind` (the tag), then the kind's fields.
struct Event {
    std::uint64_t at = 0;  // not 0 ("no time"), then the time rule
    EventKind kind;
    Checked validate() const;
    bool operator==(const Event&) const = default;
};

struct EventBatch {
    std::uint32_t schema = 1;
    std::string install_id;
    std::string morvek;
    std::vector<Event> events;  // at most 500, counted before any is checked
    Checked validate() const;
    bool operator==(const EventBatch&) const = default;
};

// --- Outbound links ---

// The places a link can be opened from.
inline constexpr std::string_view LINK_PLACES[] = {
    "site-popup",   "site-footer",        "site-home-list",     "site-home-button",
    "game-desktop", "game-phone-upright", "game-phone-sideways"};

// No common head. `link` is 1 to 32 bytes of "a"-"z", "0"-"9" and "-";
// `from` one of LINK_PLACES, byte for byte.
struct LinkOut {
    std::string link;
    std::string from;
    bool first = false;
    std::optional<std::int64_t> day;  // left out when absent
    Checked validate() const;
    bool operator==(const LinkOut&) const = default;
};

// --- Device and performance reports ---

// Written with its keys in the members' order, `phone` left out when absent;
// read back without checks (a missing or null `phone` is absent).
struct DeviceInfo {
    std::string os;
    std::string os_version;
    std::string gpu;
    std::string gpu_driver;
    std::uint32_t cpu_cores = 1;
    std::uint32_t ram_mb = 0;
    std::uint32_t screen_w = 0;
    std::uint32_t screen_h = 0;
    std::uint32_t scale_pct = 100;
    std::optional<std::string> phone;

    // `os` not empty; the other texts at most 256 characters without control
    // characters; then the numbers' limits in key order.
    Checked validate() const;
    bool operator==(const DeviceInfo&) const = default;
};

// The float fields follow the finite-number rule (finite, not below zero,
// at most their limit) and are written as the shortest text that reads back
// as the same 32-bit value.
struct ScreenStats {
    std::string screen;      // a key, label "screen"
    float median_ms = 0.0f;  // at most 600000
    float p99_ms = 0.0f;     // at most 600000
    float p999_ms = 0.0f;    // at most 600000
    float minutes = 0.0f;    // at most 100000
    bool operator==(const ScreenStats&) const = default;
};

struct LoadTime {
    std::string what;      // a key, label "load"
    std::uint32_t ms = 0;  // at most 3600000, label "load ms"
    bool operator==(const LoadTime&) const = default;
};

struct ProfilePart {
    std::string part;  // a key, label "profile part"
    float ms = 0.0f;   // at most 600000, label "profile ms"
    bool operator==(const ProfilePart&) const = default;
};

struct MemoryInfo {
    std::optional<std::uint32_t> peak_ram_mb;   // left out when absent
    std::optional<std::uint32_t> peak_vram_mb;  // left out when absent
    std::uint32_t low_memory_warnings = 0;      // at most 100000
    bool operator==(const MemoryInfo&) const = default;
};

struct PerfReport {
    std::uint32_t schema = 1;
    std::string install_id;
    std::string morvek;
    DeviceInfo device;
    std::map<std::string, std::string> quality;  // the settings rule, field "quality"
    std::vector<ScreenStats> screens;            // at most 16
    std::vector<LoadTime> loads;                 // at most 32
    MemoryInfo memory;
    std::vector<ProfilePart> profile;  // at most 5
    // In key order; each list's count before its entries.
    Checked validate() const;
    bool operator==(const PerfReport&) const = default;
};

// --- Crash reports, battle uploads and deletion ---

struct CrashReport {
    std::uint32_t schema = 1;
    std::string install_id;
    std::string morvek;
    std::string platform;
    std::string game;
    std::string screen;                           // a key
    std::uint64_t at = 0;                         // the time rule; 0 passes
    std::map<std::string, std::string> settings;  // the settings rule
    // At most 65536 characters; may be empty and hold control characters.
    std::string panic_text;
    // At most 200 lines of at most 2000 characters each (label "log line");
    // lines may be empty and hold control characters.
    std::vector<std::string> log;
    bool has_save = false;
    // The newest save was left out: it would not fit the send queue beside
    // the report. Never with `has_save`; written only when set.
    bool save_too_large = false;
    Checked validate() const;
    bool operator==(const CrashReport&) const = default;
};

struct InstallDelete {
    std::uint32_t schema = 1;
    std::string install_id;
    Checked validate() const;
    bool operator==(const InstallDelete&) const = default;
};

enum class BattleTag : std::uint8_t { Autobattle, ReloadBeforeEnd };
constexpr auto record_names(const BattleTag*) {
    return record::names("BattleTag", "autobattle", "reload_before_end");
}

struct BattleAi {
    bool improved = false;
    bool max = false;
    bool max_guard = false;
    bool operator==(const BattleAi&) const = default;
};

// The header of a battle's frame, whose body is the battle's record excerpt.
// Its fields in the order they are checked.
struct BattleUpload {
    std::uint32_t schema = 1;
    std::string install_id;
    std::string morvek;
    std::string platform;
    std::string game;
    std::string map;                      // a key
    std::string map_hash;                 // the short hash
    std::optional<std::string> mod_hash;  // the short hash when present
    std::uint64_t rules = 0;              // the rules' fingerprint
    std::vector<std::string> experiments;
    std::vector<BattleTag> tags;  // at most 8
    BattleOutcome outcome;
    std::uint64_t started_at = 0;  // the time rule
    std::uint64_t ended_at = 0;    // the time rule, then not before `started_at`
    std::string record_sha256;     // 64 lower-case hexadecimal digits
    std::uint64_t record_len = 0;  // at most 4194304
    // "unknown" or 7 to 40 lower-case hexadecimal digits when present.
    std::optional<std::string> commit;
    std::optional<BattleAi> ai;
    Checked validate() const;
    bool operator==(const BattleUpload&) const = default;
};

// The upload as a value tree: keys sorted by bytes at every level, the
// absent optional fields without a key. record::to_text writes it compactly
// and frame::encode takes it as the header.
record::Value to_value(const BattleUpload& upload);
// Reads the upload's header in any key order.
bool from_json(record::Reader& in, BattleUpload& v);

void to_json(record::Writer& out, const Ping& v);
bool from_json(record::Reader& in, Ping& v);
void to_json(record::Writer& out, const BattleOutcome& v);
bool from_json(record::Reader& in, BattleOutcome& v);
void to_json(record::Writer& out, const Setting& v);
bool from_json(record::Reader& in, Setting& v);
void to_json(record::Writer& out, const Event& v);
bool from_json(record::Reader& in, Event& v);
void to_json(record::Writer& out, const EventBatch& v);
bool from_json(record::Reader& in, EventBatch& v);
void to_json(record::Writer& out, const LinkOut& v);
bool from_json(record::Reader& in, LinkOut& v);
void to_json(record::Writer& out, const DeviceInfo& v);
bool from_json(record::Reader& in, DeviceInfo& v);
void to_json(record::Writer& out, const ScreenStats& v);
bool from_json(record::Reader& in, ScreenStats& v);
void to_json(record::Writer& out, const LoadTime& v);
bool from_json(record::Reader& in, LoadTime& v);
void to_json(record::Writer& out, const ProfilePart& v);
bool from_json(record::Reader& in, ProfilePart& v);
void to_json(record::Writer& out, const MemoryInfo& v);
bool from_json(record::Reader& in, MemoryInfo& v);
void to_json(record::Writer& out, const PerfReport& v);
bool from_json(record::Reader& in, PerfReport& v);
void to_json(record::Writer& out, const CrashReport& v);
bool from_json(record::Reader& in, CrashReport& v);
void to_json(record::Writer& out, const InstallDelete& v);
bool from_json(record::Reader& in, InstallDelete& v);
void to_json(record::Writer& out, const BattleAi& v);
bool from_json(record::Reader& in, BattleAi& v);

}  // namespace morvek_wire::analytics
