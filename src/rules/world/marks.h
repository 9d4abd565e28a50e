// Run marks: how a game was played and why, and the best mark recorded per
// won scenario in "marks.json" in the save folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace rules::marks {

// Grades in order; a later grade is a worse one.
enum class Level : std::uint8_t { Green, Fixes, Grey, Yellow, Red };

constexpr auto record_names(const Level*) {
    return record::names("Level", "green", "fixes", "grey", "yellow", "red");
}

// Why a mark has its level.
struct Honest {
    bool operator==(const Honest&) const = default;
};
// The cheat command that lowered the mark; empty for the game's own flag.
struct Cheat {
    std::string name;
    bool operator==(const Cheat&) const = default;
};
// The rule switch that lowered the mark.
struct Rule {
    std::string name;
    bool operator==(const Rule&) const = default;
};
// The setting that lowered the mark.
struct Setting {
    std::string name;
    bool operator==(const Setting&) const = default;
};
// The game's history is missing.
struct Unknown {
    bool operator==(const Unknown&) const = default;
};

using Reason = std::variant<Honest, Cheat, Rule, Setting, Unknown>;

constexpr auto record_names(const Reason*) {
    return record::names("Reason", "Honest", "Cheat", "Rule", "Setting", "Unknown");
}

void to_json(record::Writer& out, const Cheat& v);
bool from_json(record::Reader& in, Cheat& v);
void to_json(record::Writer& out, const Rule& v);
bool from_json(record::Reader& in, Rule& v);
void to_json(record::Writer& out, const Setting& v);
bool from_json(record::Reader& in, Setting& v);

// One game's mark.
struct RunMark {
    Level level = Level::Green;
    Reason reason = Honest{};
    // (name, value) pairs, each name once, in the order first noted.
    std::vector<std::pair<std::string, std::string>> settings;

    // Replaces the value of a setting already noted (keeping its place), or
    // appends the pair. Level and reason stay.
    void note_setting(std::string_view name, std::string_view value);
    // Takes the other mark's level and reason when they are worse; adds the
    // other's settings whose names are new.
    void absorb(const RunMark& other);

    bool operator==(const RunMark&) const = default;
};

// "level" is read tolerantly (an unknown level reads as yellow); "reason" is
// strict; "settings" may be missing and is left out when empty.
void to_json(record::Writer& out, const RunMark& v);
bool from_json(record::Reader& in, RunMark& v);

// A mark of level grey re-graded to green or fixes by its settings; any
// other mark unchanged.
RunMark regrade(RunMark mark);

// One recorded victory.
struct Record {
    RunMark mark;
    std::string date;  // as `today` writes it
    bool operator==(const Record&) const = default;
};

void to_json(record::Writer& out, const Record& v);
bool from_json(record::Reader& in, Record& v);

// The contents of "marks.json", by key bytes.
class Records {
  public:
    // Reads "marks.json" from the save folder; empty when there is no folder
    // or no readable file. A record that cannot be read is skipped; a file
    // that cannot be read as a whole is moved aside to "marks.json.bad" so
    // that the next save does not overwrite it.
    static Records load();
    // The save folder joined with "marks.json"; none without a save folder.
    static std::optional<std::filesystem::path> path();
    // Writes the records through a temporary sibling file and a rename, so a
    // crash mid-write leaves the earlier file whole. Failures go to the log.
    void save() const;

    // Keys compared after lower-casing.
    const Record* get(std::string_view key) const;
    // Stores under the key as given.
    void put_key(std::string key, Record record);
    // Stores the mark unless the key's record is at least as good; answers
    // whether the records changed.
    bool record_victory(std::string_view key, const RunMark& mark, std::string_view date);
    // The worst record among the keys; none for no keys or when one of them
    // has no record.
    std::optional<Record> campaign(std::span<const std::string> keys) const;

    // {"maps": {key: record, ...}} with two-space indents.
    std::string to_json() const;
    // Empty records when the text cannot be read; each record re-graded.
    static Records from_json(std::string_view text);
    // None when the text is not a records file at all; records that cannot
    // be read are skipped.
    static std::optional<Records> parse(std::string_view text);

    const std::map<std::string, Record>& maps() const { return maps_; }
    bool operator==(const Records&) const = default;

  private:
    std::map<std::string, Record> maps_;
};

// Held by whoever loads, changes and saves "marks.json", so that two writers
// of this process (the victory step and the cloud store) do not lose each
// other's records. `load`, `save` and `record_victory` take it themselves.
std::unique_lock<std::recursive_mutex> lock_file();

// The whole victory step: load, record with today's date, save when changed.
void record_victory(std::string_view key, const RunMark& mark);

struct Date {
    std::int64_t year = 0;
    std::uint32_t month = 1;  // 1 to 12
    std::uint32_t day = 1;    // 1 to 31
    bool operator==(const Date&) const = default;
};

// The proleptic Gregorian date `days` after 1970-01-01.
Date civil(std::int64_t days);
// Today's UTC date as "2025-03-07".
std::string today();
// The text `today` writes for a count of seconds since 1970 (before it as 0).
std::string date_text(std::int64_t unix_seconds);

}  // namespace rules::marks
