/*
 * Keeps the best mark each map was won with, in a JSON file in the save directory. A RunMark
 * gathers a run's level, reason and settings, and a victory stores it under the lower-cased map
 * key when it beats the stored one. Loading parses the file and regrades each grey mark on the way
 * in, while saving replaces the file as a whole. One process-wide recursive mutex covers load,
 * change and save, so callers that do all three should hold lock_file throughout.
 */
#include "rules/world/marks.h"

#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "record/record.h"
#include "rules/save/files.h"
#include "runtime/diag.h"

namespace rules::marks {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view FILE_NAME = "marks.json";
constexpr std::string_view BAD_SUFFIX = ".bad";

// "level": the four names other than "yellow" give their levels; anything
// else, of any JSON type, reads as yellow.
bool read_level(record::Reader& in, Level& v) {
    // Set before anything is read, so a value of another type and an unknown name both end as
    // yellow. A value that is not a string is skipped, which lets the rest of the record still be
    // read.
    v = Level::Yellow;
    if (in.peek() != record::Reader::Kind::String) return in.skip();
    std::string_view name;
    if (!in.read_string_view(name)) return false;
    if (name == "green") {
        v = Level::Green;
    } else if (name == "fixes") {
        v = Level::Fixes;
    } else if (name == "grey") {
        v = Level::Grey;
    } else if (name == "red") {
        v = Level::Red;
    }
    return true;
}

void write_level(record::Writer& out, const Level& v) {
    out.write(v);
}

constexpr auto RUN_MARK = record::table<RunMark>(
    "RunMark", record::key("level", &RunMark::level).with(read_level, write_level),
    record::key("reason", &RunMark::reason),
    record::key("settings", &RunMark::settings).or_default().omit_empty());

constexpr auto RECORD = record::table<Record>("Record", record::key("mark", &Record::mark),
                                              record::key("date", &Record::date));

fs::path sibling(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    // += appends to the file name itself, giving "marks.json.bad", where / would name a child of
    // the file.
    out += std::string(suffix);
    return out;
}

// Recursive because record_victory holds the lock while it calls load and save, which both take it
// again; a plain mutex would deadlock there.
std::recursive_mutex& file_mutex() {
    static std::recursive_mutex m;
    return m;
}

// The setting names that stand for the program's own fixes: the two
// experience settings, and the battle AI at its strongest.
bool is_fix_setting(std::string_view name, std::string_view value) {
    return name == "Experience on promotion: kept" || name == "Experience on promotion" ||
           (name == "Battle AI strength" && value == "Maximum (Morvek)");
}

// Settings that never lower a mark.
bool is_neutral_setting(std::string_view name) {
    // "Battle AI strength" is here as well as among the fix settings. regrade asks for fixes
    // first, so only its weaker values count as neutral.
    static constexpr std::string_view NEUTRAL[] = {
        "Battle AI strength",
        "Unit battle participation",
        "Keep formation after battle",
        "Automatically pursue the chosen army",
        "Impossible difficulty (needs a restart)",
        "Wide front row in battle (for new games)",
    };
    for (std::string_view n : NEUTRAL) {
        if (n == name) return true;
    }
    return false;
}

}  // namespace

void to_json(record::Writer& out, const Cheat& v) {
    // Cheat, Rule and Setting are each stored as a bare string, not as an object.
    out.write_string(v.name);
}
bool from_json(record::Reader& in, Cheat& v) {
    return in.read_string(v.name);
}
void to_json(record::Writer& out, const Rule& v) {
    out.write_string(v.name);
}
bool from_json(record::Reader& in, Rule& v) {
    return in.read_string(v.name);
}
void to_json(record::Writer& out, const Setting& v) {
    out.write_string(v.name);
}
bool from_json(record::Reader& in, Setting& v) {
    return in.read_string(v.name);
}

void to_json(record::Writer& out, const RunMark& v) {
    RUN_MARK.write(out, v);
}
bool from_json(record::Reader& in, RunMark& v) {
    return RUN_MARK.read(in, v);
}
void to_json(record::Writer& out, const Record& v) {
    RECORD.write(out, v);
}
bool from_json(record::Reader& in, Record& v) {
    return RECORD.read(in, v);
}

void RunMark::note_setting(std::string_view name, std::string_view value) {
    // A name is held once: a later value replaces the earlier one in its old place.
    for (auto& [n, v] : settings) {
        if (n == name) {
            v = value;
            return;
        }
    }
    settings.emplace_back(std::string(name), std::string(value));
}

void RunMark::absorb(const RunMark& other) {
    // Level and reason move together, so the reason explains the level shown. On equal levels this
    // mark keeps its own reason.
    if (other.level > level) {
        level = other.level;
        reason = other.reason;
    }
    for (const auto& [name, value] : other.settings) {
        bool present = false;
        for (const auto& own : settings) {
            if (own.first == name) {
                present = true;
                break;
            }
        }
        // For a setting both marks hold, the value already here wins, unlike in note_setting,
        // where the newer one does.
        if (!present) settings.emplace_back(name, value);
    }
}

RunMark regrade(RunMark mark) {
    // Other levels pass through unchanged. Since a grey mark leaves here as Fixes or Green,
    // regrading twice changes nothing more.
    if (mark.level != Level::Grey) return mark;
    if (!mark.settings.empty()) {
        // The whole list is searched for a fix setting before the neutral test starts, so a fix
        // names the reason even when another setting precedes it.
        for (const auto& [name, value] : mark.settings) {
            if (is_fix_setting(name, value)) {
                mark.level = Level::Fixes;
                mark.reason = Setting{name};
                return mark;
            }
        }
        for (const auto& pair : mark.settings) {
            if (!is_neutral_setting(pair.first)) {
                // The reason stays as it was; only a fix setting replaces it.
                mark.level = Level::Fixes;
                return mark;
            }
        }
        mark.level = Level::Green;
        mark.reason = Honest{};
        return mark;
    }
    // With no settings listed, the reason is all there is to judge by. It carries a name but no
    // value, so "Battle AI strength" counts as a fix here at any strength.
    if (const auto* s = std::get_if<Setting>(&mark.reason)) {
        if (s->name == "Experience on promotion: kept" || s->name == "Experience on promotion" ||
            s->name == "Battle AI strength") {
            mark.level = Level::Fixes;
        } else if (is_neutral_setting(s->name)) {
            mark.level = Level::Green;
            mark.reason = Honest{};
        } else {
            mark.level = Level::Fixes;
        }
    } else if (std::holds_alternative<Unknown>(mark.reason)) {
        mark.level = Level::Green;
    } else {
        mark.level = Level::Fixes;
    }
    return mark;
}

std::unique_lock<std::recursive_mutex> lock_file() {
    // The caller must keep the returned lock in a variable; a discarded one unlocks at once.
    return std::unique_lock<std::recursive_mutex>(file_mutex());
}

std::optional<fs::path> Records::path() {
    auto dir = save::default_dir();
    if (!dir) return std::nullopt;
    return *dir / FILE_NAME;
}

Records Records::load() {
    const auto lock = lock_file();
    const auto file = path();
    if (!file) return {};
    std::error_code exists_ec;
    const auto text = base::read_text(*file, base::RECORD_CAP);
    // A missing file is the normal first run and gives empty records without a log entry. A file
    // that exists but cannot be read goes on to be set aside, like one that does not parse.
    if (!text && fs::symlink_status(*file, exists_ec).type() == fs::file_type::not_found) return {};
    if (text) {
        if (auto records = parse(*text)) return std::move(*records);
    }
    // Keep the unreadable file for the player instead of writing over it.
    const fs::path aside = sibling(*file, BAD_SUFFIX);
    std::error_code ec;
    // Moving the file frees its name, so the next save cannot overwrite it. A ".bad" file left
    // from an earlier failure is replaced.
    fs::rename(*file, aside, ec);
    if (ec) {
        diag::log(fmt::format("{}: {}", file->string(), ec.message()));
    } else {
        diag::log(fmt::format("marks: {} could not be read; kept as {}", file->string(),
                              aside.filename().string()));
    }
    return {};
}

void Records::save() const {
    const auto lock = lock_file();
    const auto file = path();
    if (!file) return;
    std::error_code ec;
    // Failures here and in the write are logged and not returned, so the caller does not learn
    // that nothing was stored.
    fs::create_directories(file->parent_path(), ec);
    if (ec) {
        diag::log(fmt::format("{}: {}", file->string(), ec.message()));
        return;
    }
    if (auto written = base::write_atomically(*file, to_json(), save::beside_tmp(*file));
        !written) {
        diag::log(fmt::format("{}: {}", file->string(), written.error().text));
    }
}

const Record* Records::get(std::string_view key) const {
    const auto it = maps_.find(base::unicode::lower_full(key));
    return it == maps_.end() ? nullptr : &it->second;
}

void Records::put_key(std::string key, Record record) {
    // The key goes in as given, while get lower-cases its argument. The caller must pass a key
    // already lower-cased, or get will not find it.
    maps_.insert_or_assign(std::move(key), std::move(record));
}

bool Records::record_victory(std::string_view key, const RunMark& mark, std::string_view date) {
    std::string k = base::unicode::lower_full(key);
    const auto it = maps_.find(k);
    // Only a strictly lower level replaces a record, so winning again at the same level keeps the
    // first date and returns false.
    if (it != maps_.end() && !(mark.level < it->second.mark.level)) return false;
    maps_.insert_or_assign(std::move(k), Record{mark, std::string(date)});
    return true;
}

std::optional<Record> Records::campaign(std::span<const std::string> keys) const {
    if (keys.empty()) return std::nullopt;
    const Record* worst = nullptr;
    for (const auto& key : keys) {
        const Record* r = get(key);
        // One map without a record means the campaign has none. Otherwise the highest level
        // counts, and among equals the first key's record is returned, with its date.
        if (r == nullptr) return std::nullopt;
        if (worst == nullptr || r->mark.level > worst->mark.level) worst = r;
    }
    return *worst;
}

std::string Records::to_json() const {
    std::string out;
    {
        record::Writer w(out, {.pretty = true});
        w.begin_object();
        w.key("maps");
        w.write(maps_);
        w.end_object();
    }
    return out;
}

std::optional<Records> Records::parse(std::string_view text) {
    auto tree = record::parse(text);
    if (!tree || tree->as_object() == nullptr) return std::nullopt;
    Records out;
    const record::Value* maps = tree->find("maps");
    // An object without "maps" is valid and empty. Text that is not an object, or a "maps" that is
    // not one, gives none, which makes load set the file aside.
    if (maps == nullptr) return out;
    const auto* entries = maps->as_object();
    if (entries == nullptr) return std::nullopt;
    for (const auto& [key, value] : *entries) {
        auto record = record::from_value<Record>(value);
        // An entry that cannot be read is dropped alone and the other maps are kept.
        if (!record) continue;
        record->mark = regrade(std::move(record->mark));
        out.maps_.insert_or_assign(key, std::move(*record));
    }
    return out;
}

Records Records::from_json(std::string_view text) {
    auto records = parse(text);
    return records ? std::move(*records) : Records{};
}

void record_victory(std::string_view key, const RunMark& mark) {
    // Held from load to save, so a victory recorded by another thread in between is not lost.
    // Nothing is written when the stored mark stands.
    const auto lock = lock_file();
    Records records = Records::load();
    if (records.record_victory(key, mark, today())) records.save();
}

Date civil(std::int64_t days) {
    // Counts from 1 March of year 0, so a leap day is the last day of its year. Day 0 gives z =
    // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
    const std::int64_t z = days + 719468;
    // Division truncates toward 0, so negative values are shifted first to round down: z = -1
    // gives era -1 and doe 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;                             // [1, 31]
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;                                // [1, 12]
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Date{y, static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d)};
}

std::string date_text(std::int64_t unix_seconds) {
    // Times before 1970 are held at 1970-01-01. Second 86399 is still that day and 86400 is
    // 1970-01-02.
    const Date d = civil(std::max<std::int64_t>(unix_seconds, 0) / 86400);
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

std::string today() {
    // The system clock counts in UTC, so the date can differ from the player's local one around
    // midnight.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return date_text(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace rules::marks
