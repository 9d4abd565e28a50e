/*
 * Turns the analytics messages (pings, event batches, link clicks, device, performance and crash
 * reports, delete requests, battle uploads) into records and back, and checks their contents
 * against fixed limits. Key tables drive most of the reading and writing, while events have a
 * hand-written flat form in which the kind's fields sit beside `at` and `kind`. Reading and
 * checking are separate steps: a decoded message has its shape but not its limits confirmed until
 * `validate` is called on it. The checks run in a chain that stops at the first failure, so the
 * caller gets one error, for the earliest bad field in the order of the checks.
 */
#include "wire/analytics.h"

#include <algorithm>

#include "record/record.h"
#include "wire/check.h"
#include "wire/ids.h"

namespace morvek_wire::analytics {

namespace {

using record::key;

// The limits are inclusive: a batch of 500 events passes and one of 501 is refused.
constexpr std::size_t DEVICE_TEXT_MAX = 256;
constexpr std::size_t EVENTS_MAX = 500;
constexpr std::size_t NAMES_MAX = 64;
constexpr std::size_t CHANGED_MAX = 64;
constexpr std::size_t WINDOWS_MAX = 256;
// Ten million seconds is a little under 116 days.
constexpr std::uint64_t SECONDS_MAX = 10000000;
constexpr std::uint64_t DAY_MAX = 1000000;
constexpr std::uint64_t COUNT_MAX = 1000000;
constexpr std::uint64_t SCREEN_MAX = 16384;
constexpr std::uint64_t TURNS_MAX = 100000;
constexpr std::uint64_t LOSSES_MAX = 1000000;

// The strings in these tables are the keys on the wire, so renaming a member is harmless but
// changing its string changes the format. An `omit_empty` key is left out of the output when its
// member is empty.
constexpr auto PING = record::table<Ping>(
    "Ping", key("schema", &Ping::schema), key("install_id", &Ping::install_id),
    key("morvek", &Ping::morvek), key("platform", &Ping::platform), key("game", &Ping::game),
    key("lang", &Ping::lang), key("day", &Ping::day).omit_empty());
constexpr auto BATTLE_OUTCOME = record::table<BattleOutcome>(
    "BattleOutcome", key("winner", &BattleOutcome::winner), key("turns", &BattleOutcome::turns),
    key("player_losses", &BattleOutcome::player_losses),
    key("foe_losses", &BattleOutcome::foe_losses));
constexpr auto SETTING =
    record::table<Setting>("Setting", key("name", &Setting::name), key("value", &Setting::value));
constexpr auto EVENT_BATCH = record::table<EventBatch>(
    "EventBatch", key("schema", &EventBatch::schema), key("install_id", &EventBatch::install_id),
    key("morvek", &EventBatch::morvek), key("events", &EventBatch::events));
constexpr auto LINK_OUT =
    record::table<LinkOut>("LinkOut", key("link", &LinkOut::link), key("from", &LinkOut::from),
                           key("first", &LinkOut::first), key("day", &LinkOut::day).omit_empty());
constexpr auto DEVICE_INFO = record::table<DeviceInfo>(
    "DeviceInfo", key("os", &DeviceInfo::os), key("os_version", &DeviceInfo::os_version),
    key("gpu", &DeviceInfo::gpu), key("gpu_driver", &DeviceInfo::gpu_driver),
    key("cpu_cores", &DeviceInfo::cpu_cores), key("ram_mb", &DeviceInfo::ram_mb),
    key("screen_w", &DeviceInfo::screen_w), key("screen_h", &DeviceInfo::screen_h),
    key("scale_pct", &DeviceInfo::scale_pct), key("phone", &DeviceInfo::phone).omit_empty());
constexpr auto SCREEN_STATS = record::table<ScreenStats>(
    "ScreenStats", key("screen", &ScreenStats::screen), key("median_ms", &ScreenStats::median_ms),
    key("p99_ms", &ScreenStats::p99_ms), key("p999_ms", &ScreenStats::p999_ms),
    key("minutes", &ScreenStats::minutes));
constexpr auto LOAD_TIME =
    record::table<LoadTime>("LoadTime", key("what", &LoadTime::what), key("ms", &LoadTime::ms));
constexpr auto PROFILE_PART = record::table<ProfilePart>(
    "ProfilePart", key("part", &ProfilePart::part), key("ms", &ProfilePart::ms));
// The two peaks are left out when empty, but the warning count is written even at zero.
constexpr auto MEMORY_INFO = record::table<MemoryInfo>(
    "MemoryInfo", key("peak_ram_mb", &MemoryInfo::peak_ram_mb).omit_empty(),
    key("peak_vram_mb", &MemoryInfo::peak_vram_mb).omit_empty(),
    key("low_memory_warnings", &MemoryInfo::low_memory_warnings));
constexpr auto PERF_REPORT = record::table<PerfReport>(
    "PerfReport", key("schema", &PerfReport::schema), key("install_id", &PerfReport::install_id),
    key("morvek", &PerfReport::morvek), key("device", &PerfReport::device),
    key("quality", &PerfReport::quality), key("screens", &PerfReport::screens),
    key("loads", &PerfReport::loads), key("memory", &PerfReport::memory),
    key("profile", &PerfReport::profile));
// `save_too_large` is written only when set, and a report without the key reads as the default,
// false. The two options belong together: without `or_default`, a report written with the flag
// clear would lack a key the reader asks for.
constexpr auto CRASH_REPORT = record::table<CrashReport>(
    "CrashReport", key("schema", &CrashReport::schema), key("install_id", &CrashReport::install_id),
    key("morvek", &CrashReport::morvek), key("platform", &CrashReport::platform),
    key("game", &CrashReport::game), key("screen", &CrashReport::screen),
    key("at", &CrashReport::at), key("settings", &CrashReport::settings),
    key("panic_text", &CrashReport::panic_text), key("log", &CrashReport::log),
    key("has_save", &CrashReport::has_save),
    key("save_too_large", &CrashReport::save_too_large)
        .or_default()
        .omit_if([](const bool& set, const record::WriteOptions&) { return !set; }));
constexpr auto INSTALL_DELETE =
    record::table<InstallDelete>("InstallDelete", key("schema", &InstallDelete::schema),
                                 key("install_id", &InstallDelete::install_id));
constexpr auto BATTLE_AI =
    record::table<BattleAi>("BattleAi", key("improved", &BattleAi::improved),
                            key("max", &BattleAi::max), key("max_guard", &BattleAi::max_guard));
// Written only into the value tree, which sorts the keys.
constexpr auto BATTLE_UPLOAD = record::table<BattleUpload>(
    "BattleUpload", key("schema", &BattleUpload::schema),
    key("install_id", &BattleUpload::install_id), key("morvek", &BattleUpload::morvek),
    key("platform", &BattleUpload::platform), key("game", &BattleUpload::game),
    key("map", &BattleUpload::map), key("map_hash", &BattleUpload::map_hash),
    key("mod_hash", &BattleUpload::mod_hash).omit_empty(), key("rules", &BattleUpload::rules),
    key("experiments", &BattleUpload::experiments), key("tags", &BattleUpload::tags),
    key("outcome", &BattleUpload::outcome), key("started_at", &BattleUpload::started_at),
    key("ended_at", &BattleUpload::ended_at), key("record_sha256", &BattleUpload::record_sha256),
    key("record_len", &BattleUpload::record_len), key("commit", &BattleUpload::commit).omit_empty(),
    key("ai", &BattleUpload::ai).omit_empty());

// The upload's codec, reached only through to_value: written by itself its
// keys would not be sorted.
struct UploadFields {
    // Borrowed: the upload has to outlive this wrapper, which holds for the temporary made in
    // `to_value`.
    const BattleUpload* upload;
};
void to_json(record::Writer& out, const UploadFields& v) {
    BATTLE_UPLOAD.write(out, *v.upload);
}

// Passes when `found` equals `limit`. The caller does the counting, so the same check serves list
// entries as well as characters.
Checked too_long(std::string_view field, std::size_t found, std::size_t limit) {
    if (found > limit) return base::err(error::TooLong{field, found, limit});
    return {};
}

// The check for names with the usual key limit; `lang` calls `check::key` itself because its limit
// is 32.
Checked name_key(std::string_view field, std::string_view value) {
    return check::key(field, value, check::KEY_MAX);
}

// The common head: each message passes the fields it has, in this order.
Checked head(std::uint32_t schema, std::string_view install_id, std::string_view morvek) {
    // Each step runs only while `ok` still holds, so the first error is kept and the later checks
    // are skipped. The validators below are chained the same way; a new check needs its own `if
    // (ok)`, or it would overwrite an earlier error.
    Checked ok = check::schema(schema);
    if (ok) ok = ids::InstallId::check(install_id);
    if (ok) ok = check::text("morvek", morvek, 32);
    return ok;
}

Checked platform_and_game(std::string_view platform, std::string_view game) {
    // The platform is checked as text of up to 256, the game as a name key.
    Checked ok = check::text("platform", platform, 256);
    if (ok) ok = name_key("game", game);
    return ok;
}

// --- The flat form of an event ---

template <class T>
void field(record::Writer& w, std::string_view k, const T& v) {
    // Writes into an object the caller has already opened; the key must come directly before its
    // value.
    w.key(k);
    w.write(v);
}

// The `fields` overloads add their keys to the object opened by the event's `to_json`, so they
// neither begin nor end one. The overload is picked by the type held in the variant, and a new
// event kind does not compile until it has one.
void fields(record::Writer& w, const SessionStart& k) {
    field(w, "screen_w", k.screen_w);
    field(w, "screen_h", k.screen_h);
    field(w, "graphics", k.graphics);
}

void fields(record::Writer& w, const SessionEnd& k) {
    field(w, "seconds", k.seconds);
}

void fields(record::Writer& w, const MapStart& k) {
    field(w, "map", k.map);
    field(w, "map_hash", k.map_hash);
    field(w, "difficulty", k.difficulty);
    field(w, "ai_strength", k.ai_strength);
    field(w, "experiments", k.experiments);
}

void fields(record::Writer& w, const Progress& k) {
    field(w, "day", k.day);
    field(w, "hero_level", k.hero_level);
    field(w, "army_size", k.army_size);
}

void fields(record::Writer& w, const MapEnd& k) {
    field(w, "map", k.map);
    field(w, "outcome", k.outcome);
    field(w, "last_day", k.last_day);
    field(w, "last_screen", k.last_screen);
    // The key is written whether or not there was a battle, unlike the `omit_empty` keys of the
    // tables.
    field(w, "last_battle", k.last_battle);
    field(w, "seconds_in_map", k.seconds_in_map);
}

void fields(record::Writer& w, const OlderSaveLoaded& k) {
    field(w, "source", k.source);
    field(w, "save_version", k.save_version);
}

void fields(record::Writer& w, const SettingsChanged& k) {
    field(w, "changed", k.changed);
}

void fields(record::Writer& w, const UiCounters& k) {
    field(w, "windows", k.windows);
    field(w, "hints", k.hints);
}

// The kinds' fields, as `fields` writes them; read from the event's flat
// object, whose `at` and `kind` they skip.
constexpr auto SESSION_START = record::table<SessionStart>(
    "SessionStart", key("screen_w", &SessionStart::screen_w),
    key("screen_h", &SessionStart::screen_h), key("graphics", &SessionStart::graphics));
constexpr auto SESSION_END =
    record::table<SessionEnd>("SessionEnd", key("seconds", &SessionEnd::seconds));
constexpr auto MAP_START = record::table<MapStart>(
    "MapStart", key("map", &MapStart::map), key("map_hash", &MapStart::map_hash),
    key("difficulty", &MapStart::difficulty), key("ai_strength", &MapStart::ai_strength),
    key("experiments", &MapStart::experiments));
constexpr auto PROGRESS = record::table<Progress>("Progress", key("day", &Progress::day),
                                                  key("hero_level", &Progress::hero_level),
                                                  key("army_size", &Progress::army_size));
constexpr auto MAP_END = record::table<MapEnd>(
    "MapEnd", key("map", &MapEnd::map), key("outcome", &MapEnd::outcome),
    key("last_day", &MapEnd::last_day), key("last_screen", &MapEnd::last_screen),
    key("last_battle", &MapEnd::last_battle), key("seconds_in_map", &MapEnd::seconds_in_map));
constexpr auto OLDER_SAVE_LOADED =
    record::table<OlderSaveLoaded>("OlderSaveLoaded", key("source", &OlderSaveLoaded::source),
                                   key("save_version", &OlderSaveLoaded::save_version));
constexpr auto SETTINGS_CHANGED =
    record::table<SettingsChanged>("SettingsChanged", key("changed", &SettingsChanged::changed));
constexpr auto UI_COUNTERS = record::table<UiCounters>(
    "UiCounters", key("windows", &UiCounters::windows), key("hints", &UiCounters::hints));

// Events are read through these tables but written through `fields`, so a key added or renamed in
// one has to be changed in the other too, or an event will no longer read back what was written.
bool read_fields(record::Reader& in, SessionStart& k) {
    return SESSION_START.read(in, k);
}
bool read_fields(record::Reader& in, SessionEnd& k) {
    return SESSION_END.read(in, k);
}
bool read_fields(record::Reader& in, MapStart& k) {
    return MAP_START.read(in, k);
}
bool read_fields(record::Reader& in, Progress& k) {
    return PROGRESS.read(in, k);
}
bool read_fields(record::Reader& in, MapEnd& k) {
    return MAP_END.read(in, k);
}
bool read_fields(record::Reader& in, OlderSaveLoaded& k) {
    return OLDER_SAVE_LOADED.read(in, k);
}
bool read_fields(record::Reader& in, SettingsChanged& k) {
    return SETTINGS_CHANGED.read(in, k);
}
bool read_fields(record::Reader& in, UiCounters& k) {
    return UI_COUNTERS.read(in, k);
}

// The alternative of index I when its tag is `name`.
template <std::size_t I = 0>
bool kind_of(std::string_view name, EventKind& out);

// In the order of EventKind's alternatives.
constexpr std::string_view TAGS[] = {"session_start",    "session_end", "map_start",
                                     "progress",         "map_end",     "older_save_loaded",
                                     "settings_changed", "ui_counters"};
// Catches a missing or extra tag, but not two tags in the wrong order: swapping them would still
// compile and would label events with each other's names.
static_assert(std::size(TAGS) == std::variant_size_v<EventKind>);

template <std::size_t I>
bool kind_of(std::string_view name, EventKind& out) {
    // Ends the recursion one past the last alternative. It must be `if constexpr`, since the other
    // branch would otherwise be compiled for an index that has neither a tag nor an alternative.
    if constexpr (I == std::variant_size_v<EventKind>) {
        return false;
    } else {
        if (TAGS[I] != name) return kind_of<I + 1>(name, out);
        out.emplace<I>();
        return true;
    }
}

// Compares against ASCII ranges directly, so the result does not depend on the locale; capitals,
// underscores and the bytes of non-ASCII characters are refused.
bool link_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Ten minutes in milliseconds.
constexpr float MS_MAX = 600000.0f;

Checked screen_stats(const ScreenStats& s) {
    Checked ok = name_key("screen", s.screen);
    if (ok) ok = check::finite("median_ms", s.median_ms, MS_MAX);
    if (ok) ok = check::finite("p99_ms", s.p99_ms, MS_MAX);
    if (ok) ok = check::finite("p999_ms", s.p999_ms, MS_MAX);
    // A hundred thousand minutes is a little over 69 days.
    if (ok) ok = check::finite("minutes", s.minutes, 100000.0f);
    return ok;
}

Checked load_time(const LoadTime& l) {
    Checked ok = name_key("load", l.what);
    // The limit is one hour in milliseconds. The first argument is the name given in the error,
    // which here differs from the wire key `ms`.
    if (ok) ok = check::at_most("load ms", l.ms, 3600000);
    return ok;
}

Checked profile_part(const ProfilePart& p) {
    Checked ok = name_key("profile part", p.part);
    if (ok) ok = check::finite("profile ms", p.ms, MS_MAX);
    return ok;
}

// A list's count, then each entry in order.
template <class T>
Checked each(std::string_view field, const std::vector<T>& list, std::size_t limit,
             Checked (*entry)(const T&)) {
    // The count is checked first, so an oversized list is refused without walking its entries. An
    // empty list passes.
    if (auto ok = too_long(field, list.size(), limit); !ok) return ok;
    for (const T& e : list) {
        if (auto ok = entry(e); !ok) return ok;
    }
    return {};
}

}  // namespace

// Ties each type to its table. Event and BattleUpload are not in these lines: the first needs its
// flat form, and the second may be written only through the sorted tree.
RECORD_CODEC(BattleOutcome, BATTLE_OUTCOME)
RECORD_CODEC(DeviceInfo, DEVICE_INFO)

RECORD_CODEC(ScreenStats, SCREEN_STATS)

RECORD_CODEC(LoadTime, LOAD_TIME)

RECORD_CODEC(ProfilePart, PROFILE_PART)

RECORD_CODEC(MemoryInfo, MEMORY_INFO)

RECORD_CODEC(PerfReport, PERF_REPORT)

RECORD_CODEC(CrashReport, CRASH_REPORT)

RECORD_CODEC(InstallDelete, INSTALL_DELETE)

RECORD_CODEC(BattleAi, BATTLE_AI)

record::Value to_value(const BattleUpload& upload) {
    // The way to write an upload: the wrapper's `to_json` writes the table's keys in table order,
    // and the resulting tree puts them in sorted order.
    return record::to_value(UploadFields{&upload});
}

RECORD_CODEC(Ping, PING)

RECORD_CODEC(Setting, SETTING)

void to_json(record::Writer& out, const Event& v) {
    // The kind's fields are not nested. A SessionEnd of 90 seconds at time 5 gives `at` 5, `kind`
    // "session_end" and `seconds` 90, all in one object. No kind may therefore have a field called
    // `at` or `kind`.
    out.begin_object();
    field(out, "at", v.at);
    out.key("kind");
    out.write_string(tag(v.kind));
    std::visit([&](const auto& k) { fields(out, k); }, v.kind);
    out.end_object();
}

// The flat object read whole, then its kind's fields from it.
bool from_json(record::Reader& in, Event& v) {
    // The kind decides which fields to expect, but its key may come after them in the input.
    // Reading the whole object first makes the order of the keys irrelevant.
    record::Value object;
    if (!in.read(object)) return false;
    const record::Value* at = object.find("at");
    const record::Value* kind = object.find("kind");
    if (!at || !at->as_u64()) return in.fail("an event needs `at`, an unsigned number");
    // `kind_of` does more than test the tag: it also puts the matching empty alternative into
    // `v.kind`, which the visit below then fills. A failure after this point leaves `v` partly
    // changed, so callers should not use it when the result is false.
    if (!kind || !kind->as_string() || !kind_of(*kind->as_string(), v.kind))
        return in.fail("an event needs `kind`, one of the event tags");
    v.at = *at->as_u64();
    // The object is turned back into text so that the kind's table can read it with an ordinary
    // reader. The text is kept in a named variable so that it outlives the reader made from it.
    const std::string text = record::to_text(object);
    record::Reader fields(text);
    if (std::visit([&](auto& k) { return read_fields(fields, k); }, v.kind)) return true;
    // The inner reader's error would be lost with it, so its message is passed on to the caller's
    // reader.
    return in.fail(record::message(fields.error()));
}

bool from_json(record::Reader& in, BattleUpload& v) {
    // Reading needs no sorted keys, so the table is used directly here, without the detour through
    // the tree.
    return BATTLE_UPLOAD.read(in, v);
}

RECORD_CODEC(EventBatch, EVENT_BATCH)

RECORD_CODEC(LinkOut, LINK_OUT)

Checked names(const std::vector<std::string>& list) {
    // Shared by MapStart and BattleUpload, so both accept the same experiment lists: up to 64
    // names, possibly none.
    if (auto ok = too_long("experiments", list.size(), NAMES_MAX); !ok) return ok;
    for (const std::string& name : list) {
        if (auto ok = name_key("experiments", name); !ok) return ok;
    }
    return {};
}

Checked short_hash(std::string_view field, std::string_view value) {
    // Minimum and maximum are both 16, so the hash must have exactly 16 hex digits.
    return check::hex(field, value, 16, 16);
}

Checked Ping::validate() const {
    Checked ok = head(schema, install_id, morvek);
    if (ok) ok = platform_and_game(platform, game);
    if (ok) ok = check::key("lang", lang, 32);
    return ok;
}

Checked BattleOutcome::validate() const {
    Checked ok = check::at_most("turns", turns, TURNS_MAX);
    if (ok) ok = check::at_most("player_losses", player_losses, LOSSES_MAX);
    if (ok) ok = check::at_most("foe_losses", foe_losses, LOSSES_MAX);
    return ok;
}

Checked SessionStart::validate() const {
    Checked ok = check::at_most("screen_w", screen_w, SCREEN_MAX);
    if (ok) ok = check::at_most("screen_h", screen_h, SCREEN_MAX);
    if (ok) ok = name_key("graphics", graphics);
    return ok;
}

Checked SessionEnd::validate() const {
    return check::at_most("seconds", seconds, SECONDS_MAX);
}

Checked MapStart::validate() const {
    Checked ok = name_key("map", map);
    if (ok) ok = short_hash("map_hash", map_hash);
    if (ok) ok = name_key("difficulty", difficulty);
    if (ok) ok = name_key("ai_strength", ai_strength);
    if (ok) ok = names(experiments);
    return ok;
}

Checked Progress::validate() const {
    Checked ok = check::at_most("day", day, DAY_MAX);
    if (ok) ok = check::at_most("hero_level", hero_level, 1000);
    if (ok) ok = check::at_most("army_size", army_size, 100000);
    return ok;
}

Checked MapEnd::validate() const {
    Checked ok = name_key("map", map);
    if (ok) ok = check::at_most("last_day", last_day, DAY_MAX);
    if (ok) ok = name_key("last_screen", last_screen);
    // The battle is optional; when there is one, it has to meet the same limits as the outcome of
    // an upload.
    if (ok && last_battle) ok = last_battle->validate();
    if (ok) ok = check::at_most("seconds_in_map", seconds_in_map, SECONDS_MAX);
    return ok;
}

Checked OlderSaveLoaded::validate() const {
    return check::at_most("save_version", save_version, 10000);
}

Checked SettingsChanged::validate() const {
    if (auto ok = too_long("changed", changed.size(), CHANGED_MAX); !ok) return ok;
    for (const Setting& s : changed) {
        // Values are held to the same key rule as names, so free text does not pass as a setting's
        // value.
        if (auto ok = name_key("setting", s.name); !ok) return ok;
        if (auto ok = name_key("setting value", s.value); !ok) return ok;
    }
    return {};
}

Checked UiCounters::validate() const {
    if (auto ok = too_long("windows", windows.size(), WINDOWS_MAX); !ok) return ok;
    for (const auto& [name, count] : windows) {
        if (auto ok = name_key("window", name); !ok) return ok;
        if (auto ok = check::at_most("window count", count, COUNT_MAX); !ok) return ok;
    }
    return check::at_most("hints", hints, COUNT_MAX);
}

std::string_view tag(const EventKind& kind) {
    // The reverse of `kind_of`: both rely on TAGS following the order of the variant's
    // alternatives.
    return TAGS[kind.index()];
}

Checked validate(const EventKind& kind) {
    // Every alternative of EventKind needs a `validate` member, or this does not compile.
    return std::visit([](const auto& k) { return k.validate(); }, kind);
}

Checked Event::validate() const {
    // Zero means that no time was set, and it gets its own message before the general time check.
    if (at == 0) return base::err(error::Invalid{"at", "no time"});
    if (auto ok = check::time("at", at); !ok) return ok;
    // The namespace has to be named: inside the member function, plain `validate` would find
    // Event's own, which takes no argument.
    return analytics::validate(kind);
}

Checked EventBatch::validate() const {
    Checked ok = head(schema, install_id, morvek);
    if (ok) ok = too_long("events", events.size(), EVENTS_MAX);
    // The loop below has its own early return, so an error from the head or the count has to leave
    // here first.
    if (!ok) return ok;
    for (const Event& e : events) {
        if (auto bad = e.validate(); !bad) return bad;
    }
    return {};
}

Checked LinkOut::validate() const {
    // The test for an empty link is needed because `all_of` is true for an empty range.
    if (link.empty() || link.size() > 32 || !std::all_of(link.begin(), link.end(), link_byte)) {
        return base::err(error::Invalid{"link", "not [a-z0-9-]{1,32}"});
    }
    // The place must equal one of LINK_PLACES exactly.
    if (std::find(std::begin(LINK_PLACES), std::end(LINK_PLACES), from) == std::end(LINK_PLACES)) {
        return base::err(error::Invalid{"from", "unknown place"});
    }
    return {};
}

Checked DeviceInfo::validate() const {
    const auto text_or_empty = [](std::string_view field, const std::string& v) {
        return check::text_or_empty(field, v, DEVICE_TEXT_MAX);
    };
    // The system's name is the one text required here; version, graphics card and driver may be
    // empty.
    Checked ok = check::text("os", os, DEVICE_TEXT_MAX);
    if (ok) ok = text_or_empty("os_version", os_version);
    if (ok) ok = text_or_empty("gpu", gpu);
    if (ok) ok = text_or_empty("gpu_driver", gpu_driver);
    if (ok) ok = check::at_most("cpu_cores", cpu_cores, 1024);
    if (ok) ok = check::at_most("ram_mb", ram_mb, 4000000);
    if (ok) ok = check::at_most("screen_w", screen_w, SCREEN_MAX);
    if (ok) ok = check::at_most("screen_h", screen_h, SCREEN_MAX);
    if (ok) ok = check::at_most("scale_pct", scale_pct, 1000);
    // A missing phone and an empty one both pass.
    if (ok && phone) ok = text_or_empty("phone", *phone);
    return ok;
}

Checked PerfReport::validate() const {
    Checked ok = head(schema, install_id, morvek);
    if (ok) ok = device.validate();
    if (ok) ok = check::settings("quality", quality);
    // A report may have up to 16 screens, 32 load times and 5 profile parts, and the entries are
    // checked in order, so the first bad one gives the error.
    if (ok) ok = each("screens", screens, 16, &screen_stats);
    if (ok) ok = each("loads", loads, 32, &load_time);
    if (ok) ok = check::at_most("low_memory_warnings", memory.low_memory_warnings, 100000);
    if (ok) ok = each("profile", profile, 5, &profile_part);
    return ok;
}

Checked CrashReport::validate() const {
    Checked ok = head(schema, install_id, morvek);
    if (ok) ok = platform_and_game(platform, game);
    if (ok) ok = name_key("screen", screen);
    if (ok) ok = check::time("at", at);
    if (ok) ok = check::settings("settings", settings);
    // The panic text and the log lines are measured with `check::chars` rather than by `size()`,
    // while the log itself is limited by its number of lines.
    if (ok) ok = too_long("panic_text", check::chars(panic_text), 65536);
    if (ok) ok = too_long("log", log.size(), 200);
    if (!ok) return ok;
    for (const std::string& line : log) {
        if (auto bad = too_long("log line", check::chars(line), 2000); !bad) return bad;
    }
    // The two flags exclude each other: a report either has its save or says it was too large.
    // Both clear is allowed.
    if (has_save && save_too_large)
        return base::err(error::Invalid{"save_too_large", "set with has_save"});
    return {};
}

Checked InstallDelete::validate() const {
    // `head` cannot be used because this message has no `morvek` field.
    Checked ok = check::schema(schema);
    if (ok) ok = ids::InstallId::check(install_id);
    return ok;
}

Checked BattleUpload::validate() const {
    Checked ok = head(schema, install_id, morvek);
    if (ok) ok = platform_and_game(platform, game);
    if (ok) ok = name_key("map", map);
    if (ok) ok = short_hash("map_hash", map_hash);
    // Only a hash that is present is checked, and then to the same 16 digits as the map's.
    if (ok && mod_hash) ok = short_hash("mod_hash", *mod_hash);
    if (ok) ok = names(experiments);
    if (ok) ok = too_long("tags", tags.size(), 8);
    if (ok) ok = outcome.validate();
    if (ok) ok = check::time("started_at", started_at);
    if (ok) ok = check::time("ended_at", ended_at);
    // A battle that ends at the moment it starts passes; only an earlier end is refused. Both
    // times have passed their own checks by now.
    if (ok && ended_at < started_at) {
        ok = base::err(WireError{error::Invalid{"ended_at", "before the start"}});
    }
    // Exactly 64 hex digits, the length of a SHA-256 digest of 32 bytes.
    if (ok) ok = check::hex("record_sha256", record_sha256, 64, 64);
    // The limit is 4 x 1024 x 1024.
    if (ok) ok = check::at_most("record_len", record_len, 4194304);
    // "unknown" is let through by name, since it would fail as hex. Otherwise 7 to 40 digits are
    // needed, so a 6-digit commit is refused; a missing commit passes.
    if (ok && commit && *commit != "unknown") ok = check::hex("commit", *commit, 7, 40);
    return ok;
}

}  // namespace morvek_wire::analytics
