/*
 * Turns this device's audio and language settings into keyed JSON texts with change times for the
 * cloud, and writes received ones back. On the way out, `Store::settings` compares each text with
 * the last one seen, kept in a sync state file, to decide whether its time is old or new. On the
 * way in, `write_settings` updates the settings files and that state together, then queues the
 * pairs for `take_pulled`. Two process-wide cells, each under its own mutex, hold that queue and a
 * state whose write failed.
 */
#include "ui/cloud/synced.h"

#include <cmath>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "record/number.h"
#include "record/record.h"
#include "record/value.h"
#include "rules/save/files.h"
#include "runtime/diag.h"
#include "settings/settings.h"
#include "telemetry/hub.h"
#include "ui/audio/file.h"
#include "ui/cloud/store.h"
#include "ui/text/language.h"

namespace ui::cloud_store {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Pulled {
    std::mutex mutex;
    Pairs list;
};

Pulled& pulled() {
    static Pulled p;
    return p;
}

// None without a cloud folder. `load` then gives an empty state and `save` does nothing, so
// `stamp` gives every value the current time.
std::optional<Path> synced_path() {
    auto dir = cloud_dir();
    if (!dir) return std::nullopt;
    return *dir / SYNCED_FILE;
}

// The state whose write failed, for the file at `path`: the next load takes
// it over the older file and the next save writes it again.
struct Unwritten {
    std::mutex mutex;
    Path path;
    std::optional<SyncState> state;
};

Unwritten& unwritten() {
    static Unwritten u;
    return u;
}

std::optional<SyncState> unwritten_for(const Path& path) {
    Unwritten& u = unwritten();
    std::lock_guard lock(u.mutex);
    if (!u.state || u.path != path) return std::nullopt;
    return u.state;
}

std::string flag_text(std::optional<bool> v) {
    if (!v) return "null";
    return *v ? "true" : "false";
}

// true, false or null into `out`; false for anything else.
bool flag_of(const record::Value& v, std::optional<bool>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    const std::optional<bool> b = v.as_bool();
    if (!b) return false;
    out = *b;
    return true;
}

}  // namespace

std::optional<SyncState> SyncState::parse(std::string_view text) {
    auto tree = record::parse(text);
    if (!tree) return std::nullopt;
    const record::Value* top = &*tree;
    // The object may also come wrapped in an array of exactly one element, so {"values":{}} and
    // [{"values":{}}] read alike.
    if (const auto* array = top->as_array()) {
        if (array->size() != 1) return std::nullopt;
        top = &(*array)[0];
    }
    if (!top->as_object()) return std::nullopt;
    SyncState state;
    const record::Value* values = top->find("values");
    // A missing "values" is an empty state, while a "values" that is not an object makes the whole
    // text invalid.
    if (values == nullptr) return state;
    const auto* members = values->as_object();
    if (members == nullptr) return std::nullopt;
    for (const auto& member : *members) {
        const record::Value* value = member.value.find("value");
        const record::Value* at = member.value.find("changed_at");
        // One incomplete or mistyped entry rejects the whole text. `load` turns that into an empty
        // state, after which every setting counts as changed now.
        if (value == nullptr || at == nullptr || value->as_string() == nullptr || !at->as_u64()) {
            return std::nullopt;
        }
        state.values[member.key] = {*value->as_string(), *at->as_u64()};
    }
    return state;
}

std::string SyncState::text() const {
    std::string out = "{\"values\":{";
    bool first = true;
    for (const auto& [key, seen] : values) {
        if (!first) out += ",";
        first = false;
        out += record::to_text(key) + ":{\"value\":" + record::to_text(seen.value) +
               ",\"changed_at\":" + std::to_string(seen.changed_at) + "}";
    }
    return out + "}}";
}

SyncState SyncState::load() {
    const auto path = synced_path();
    if (!path) return {};
    // The kept state must come before the file: the older file would bring back old texts, and
    // unchanged settings would get new times.
    if (auto kept = unwritten_for(*path)) return std::move(*kept);
    const auto text = base::read_text(*path, base::RECORD_CAP);
    if (!text) return {};
    return parse(*text).value_or(SyncState{});
}

void SyncState::save(const SyncState& state) {
    const auto path = synced_path();
    if (!path) return;
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    std::optional<std::string> failed;
    if (ec) {
        failed = "creating the folder " + path->parent_path().string() + ": " + ec.message();
    } else if (auto written = base::write_atomically(*path, state.text()); !written) {
        failed = written.error().text;
    }
    Unwritten& u = unwritten();
    std::lock_guard lock(u.mutex);
    if (!failed) {
        // A successful write makes the kept state obsolete, but only for the same path; one kept
        // for another folder stays.
        if (u.path == *path) u.state.reset();
        return;
    }
    diag::log("cloud: " + std::string(SYNCED_FILE) + " is not written (" + *failed +
              "); the next sync writes it again");
    u.path = *path;
    u.state = state;
}

// An unset, NaN or infinite number becomes null, since JSON has no text for the last two;
// `set_json` reads null back as unset.
std::string js(std::optional<float> v) {
    if (!v || !std::isfinite(*v)) return "null";
    char buf[record::FLOAT_TEXT_MAX];
    char* end = record::format_f32(*v, buf);
    return std::string(buf, end);
}

// Null clears the field and a number sets it; text that does not parse, or a value of another
// kind, leaves it as it was.
void set_json(std::string_view text, std::optional<float>& field) {
    const auto tree = record::parse(text);
    if (!tree) return;
    if (tree->is_null()) {
        field.reset();
        return;
    }
    if (tree->kind() != record::Value::Kind::Int && tree->kind() != record::Value::Kind::Float) {
        return;
    }
    if (auto number = tree->as_f64()) field = static_cast<float>(*number);
}

// `stamp` compares these texts byte for byte, so equal settings must always give equal text: a
// change of format here would look like a change by the player. The forms must also stay readable
// by `apply_synced_audio` and `language_code`. With `expert_ai` unset and `max_ai` true,
// "ai_strength" is [null,true].
std::map<std::string, std::string> synced_values(const audio::Settings& settings,
                                                 const language::Settings& language) {
    return {
        {"language", record::to_text(language.language)},
        {"anim_speed", js(settings.anim_speed)},
        {"walk_speed", js(settings.walk_speed)},
        {"scroll_speed", js(settings.scroll_speed)},
        {"hints_off", flag_text(settings.hints_off)},
        {"keys", record::to_text(settings.keys)},
        {"ai_strength",
         "[" + flag_text(settings.expert_ai) + "," + (settings.max_ai ? "true" : "false") + "]"},
    };
}

// A text equal to the one last seen keeps its time; a new or different one gets `now`. With "2"
// seen at 100 and `now` 500, "2" goes out with 100 and "3" with 500. The state is updated in
// place, so the caller has to save it for the times to last. Keys in the state but not in `values`
// stay there and are not sent.
wire::SyncedSettings stamp(SyncState& state, const std::map<std::string, std::string>& values,
                           std::uint64_t now) {
    wire::SyncedSettings out;
    for (const auto& [key, text] : values) {
        const auto seen = state.values.find(key);
        const std::uint64_t at = seen != state.values.end() && seen->second.value == text
                                     ? seen->second.changed_at
                                     : now;
        state.values[key] = {text, at};
        out.values[key] = {text, at};
    }
    return out;
}

// A value that does not fit its key leaves the setting unchanged, and an unknown key does nothing.
void apply_synced_audio(audio::Settings& settings, const std::string& key,
                        const std::string& value) {
    if (key == "anim_speed") return set_json(value, settings.anim_speed);
    if (key == "walk_speed") return set_json(value, settings.walk_speed);
    if (key == "scroll_speed") return set_json(value, settings.scroll_speed);
    if (key == "keys") {
        using Keys = std::vector<std::pair<std::string, std::string>>;
        if (auto keys = record::from_text<Keys>(value)) settings.keys = std::move(*keys);
        return;
    }
    if (key != "hints_off" && key != "ai_strength") return;
    const auto tree = record::parse(value);
    if (!tree) return;
    if (key == "hints_off") {
        std::optional<bool> flag;
        if (flag_of(*tree, flag)) settings.hints_off = flag;
        return;
    }
    const auto* pair = tree->as_array();
    if (pair == nullptr || pair->size() != 2) return;
    std::optional<bool> expert;
    const std::optional<bool> max = (*pair)[1].as_bool();
    // Both halves are checked before either is assigned, so a bad pair never applies by half. The
    // first may be null, the second must be true or false: [null,true] passes, [true,null] does
    // not.
    if (!flag_of((*pair)[0], expert) || !max) return;
    settings.expert_ai = expert;
    settings.max_ai = *max;
}

std::optional<std::string> language_code(std::string_view value) {
    auto code = record::from_text<std::string>(value);
    if (!code) return std::nullopt;
    return std::move(*code);
}

// Hands over the queue and leaves it empty, so each pair is delivered once. Pairs come in the
// order they were added, and a key pulled twice appears twice with the later value last.
std::vector<std::pair<std::string, std::string>> take_pulled() {
    Pulled& p = pulled();
    std::lock_guard lock(p.mutex);
    return std::exchange(p.list, {});
}

wire::SyncedSettings Store::settings() {
    const std::uint64_t now = telemetry::now_secs();
    SyncState state = SyncState::load();
    const audio::Settings audio_settings = audio::Settings::load();
    const language::Settings language_settings = language::Settings::load();
    wire::SyncedSettings out = stamp(state, synced_values(audio_settings, language_settings), now);
    SyncState::save(state);
    // Values a held pull took are this device's already: a push sends them.
    if (const auto waiting = parked_settings()) {
        // This follows the save on purpose: parked values go out with their own times, but the
        // state file does not record them as seen while the settings files still lack them.
        for (const auto& [key, value] : waiting->values) out.values[key] = value;
    }
    return out;
}

void Store::set_settings(const wire::SyncedSettings& settings) {
    // When the values are parked, neither the files nor the queue change here.
    if (park_settings(settings)) return;
    write_settings(settings);
}

void write_settings(const wire::SyncedSettings& settings) {
    Pairs taken;
    {
        // Each file is read and written under its own lock, so a change the
        // player makes meanwhile is either read here or written after.
        const std::lock_guard language_lock(language::file_lock());
        const std::lock_guard audio_lock(audio::file_lock());
        audio::Settings audio_settings = audio::Settings::load();
        language::Settings language_settings = language::Settings::load();
        SyncState state = SyncState::load();
        for (const auto& [key, value] : settings.values) {
            if (key == "language") {
                if (auto code = language_code(value.value)) language_settings.language = *code;
            } else {
                apply_synced_audio(audio_settings, key, value.value);
            }
            taken.emplace_back(key, value.value);
            // The received time is stored with the text, so the next `stamp` finds the same text
            // and keeps that time instead of sending the value back as a fresh change.
            state.values[key] = {value.value, value.changed_at};
        }
        audio::Settings::save(audio_settings);
        language::Settings::save(language_settings);
        SyncState::save(state);
    }
    // The queue is filled only after the files are saved and their locks released, so whoever
    // takes a pair finds the save already attempted, and the queue's mutex is never held together
    // with the file locks here.
    Pulled& p = pulled();
    std::lock_guard lock(p.mutex);
    for (auto& pair : taken) p.list.push_back(std::move(pair));
}

}  // namespace ui::cloud_store
