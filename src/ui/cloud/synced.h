// The options that follow the player from device to device: the language,
// three speeds, the hints switch, the key bindings and the AI strength. Each
// is sent as its value text, stamped with the time a sync first saw it;
// "synced.json" in the cloud folder keeps what was last seen. Values taken
// over from the cloud go to the settings files and, through a hand-over
// list, to the running game.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/cloud.h"

namespace ui::audio {
struct Settings;
}
namespace ui::language {
struct Settings;
}

namespace ui::cloud_store {

inline constexpr std::string_view SYNCED_FILE = "synced.json";

// The last value seen for a key, and when it was first seen.
struct Seen {
    std::string value;
    std::uint64_t changed_at = 0;
    bool operator==(const Seen&) const = default;
};

struct SyncState {
    std::map<std::string, Seen> values;

    // {"values":{key:{"value":…,"changed_at":…}}}; a one-element array of
    // that object reads too. None for anything else.
    static std::optional<SyncState> parse(std::string_view text);
    std::string text() const;
    // "synced.json" of the cloud folder, or the state whose write last failed
    // there; empty on any failure.
    static SyncState load();
    // Writes the whole file through the atomic writer. A failure is logged and
    // the state kept in memory, so that the next sync keeps its times and
    // writes it again.
    static void save(const SyncState& state);
    bool operator==(const SyncState&) const = default;
};

// The number's value text: the shortest that reads back, or "null" when it
// is absent or not finite.
std::string js(std::optional<float> v);
// Takes a number or null; anything else leaves the field as it was.
void set_json(std::string_view text, std::optional<float>& field);

// The seven synced keys with their value texts, in key order.
std::map<std::string, std::string> synced_values(const audio::Settings& settings,
                                                 const language::Settings& language);
// Stamps the values against the state (a value unchanged since the state
// saw it keeps its time; any other is stamped `now`) and records them.
morvek_wire::cloud::SyncedSettings stamp(SyncState& state,
                                         const std::map<std::string, std::string>& values,
                                         std::uint64_t now);

// Applies one synced value to the record when the key is one of its synced
// keys and the value reads; anything else changes nothing.
void apply_synced_audio(audio::Settings& settings, const std::string& key,
                        const std::string& value);
// A "language" value: the JSON string's code, or none.
std::optional<std::string> language_code(std::string_view value);

// The pulled (key, value text) pairs waiting for the running game, oldest
// first; the list is left empty.
std::vector<std::pair<std::string, std::string>> take_pulled();

// Takes the values over: into the settings files and "synced.json", and onto
// the hand-over list for the running game.
void write_settings(const morvek_wire::cloud::SyncedSettings& settings);
// While the pull is held, keeps the values (newer ones over older) for
// `flush_parked` and says so.
bool park_settings(const morvek_wire::cloud::SyncedSettings& settings);
// The values parked so far, none when nothing waits.
std::optional<morvek_wire::cloud::SyncedSettings> parked_settings();

}  // namespace ui::cloud_store
