// The saved state of the older game's map-event engine: what the engine keeps
// of one map's events between runs, and its JSON form.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace rules::events {

enum class Answer : std::uint8_t { Yes, No };
constexpr auto record_names(const Answer*) {
    return record::names("Answer", "Yes", "No");
}

// Where events are attached: a building (1-based position in the scenario's
// building list) or a map point (its id).
struct Building {
    std::uint16_t number = 0;
    friend bool operator==(const Building&, const Building&) = default;
    friend auto operator<=>(const Building&, const Building&) = default;
};
struct Point {
    std::uint8_t id = 0;
    friend bool operator==(const Point&, const Point&) = default;
    friend auto operator<=>(const Point&, const Point&) = default;
};
using Place = std::variant<Building, Point>;
constexpr auto record_names(const Place*) {
    return record::names("Place", "Building", "Point");
}

// What a run of the map events produced.
struct Fired {
    std::uint16_t event = 0;
    bool message = false;  // the event shows a message window
    friend bool operator==(const Fired&, const Fired&) = default;
};
struct ItemsLost {
    std::uint16_t event = 0;
    std::vector<std::uint8_t> items;
    friend bool operator==(const ItemsLost&, const ItemsLost&) = default;
};
struct UnitsLost {
    std::uint16_t event = 0;
    std::vector<std::uint32_t> units;
    friend bool operator==(const UnitsLost&, const UnitsLost&) = default;
};
struct MeetingArmy {
    std::uint16_t event = 0;
    std::uint8_t army = 0;
    friend bool operator==(const MeetingArmy&, const MeetingArmy&) = default;
};
struct Question {
    std::uint16_t event = 0;
    friend bool operator==(const Question&, const Question&) = default;
};
struct Declined {
    std::uint16_t event = 0;
    friend bool operator==(const Declined&, const Declined&) = default;
};
struct QuestAdded {
    std::uint16_t event = 0;
    friend bool operator==(const QuestAdded&, const QuestAdded&) = default;
};
struct QuestCompleted {
    std::uint16_t quest = 0;  // the quest event
    std::uint16_t by = 0;     // the event that completed it
    friend bool operator==(const QuestCompleted&, const QuestCompleted&) = default;
};
struct Victory {
    std::uint16_t event = 0;
    friend bool operator==(const Victory&, const Victory&) = default;
};
struct Defeat {
    std::uint16_t event = 0;
    friend bool operator==(const Defeat&, const Defeat&) = default;
};
struct LoopGuard {
    friend bool operator==(const LoopGuard&, const LoopGuard&) = default;
};
struct ChainCut {
    std::uint16_t event = 0;  // the event that was not opened
    friend bool operator==(const ChainCut&, const ChainCut&) = default;
};

using EventOutcome = std::variant<Fired, ItemsLost, UnitsLost, MeetingArmy, Question, Declined,
                                  QuestAdded, QuestCompleted, Victory, Defeat, LoopGuard, ChainCut>;
constexpr auto record_names(const EventOutcome*) {
    return record::names("EventOutcome", "Fired", "ItemsLost", "UnitsLost", "MeetingArmy",
                         "Question", "Declined", "QuestAdded", "QuestCompleted", "Victory",
                         "Defeat", "LoopGuard", "ChainCut");
}

// The run state of one event.
struct EventState {
    std::optional<Answer> answer;
    std::uint32_t times = 0;                  // how often it has fired
    std::optional<std::uint64_t> start;       // game minute overriding its start time
    std::optional<std::uint64_t> last_fired;  // one minute after the last firing
    std::optional<std::uint8_t> odd_answer;   // an answer value other than 0 and 1
    friend bool operator==(const EventState&, const EventState&) = default;
};

// A value written into one field of one event.
struct Edit {
    std::uint16_t event = 0;
    std::uint16_t field = 0;  // the field's code
    std::int64_t value = 0;
    friend bool operator==(const Edit&, const Edit&) = default;
};

// The engine's saved fields, in their saved order.
struct EngineState {
    std::vector<EventState> state;         // one per event, in event order
    std::string flags;                     // the flag string: cp1251 bytes
    std::vector<std::uint16_t> journal;    // quests taken, not yet completed
    std::vector<std::uint16_t> completed;  // quests completed
    std::optional<std::uint16_t> pending;  // the event whose question waits
    std::optional<Place> last_place;
    bool fresh_visit = false;
    std::optional<std::uint8_t> meeting;
    std::optional<std::uint8_t> last_met;
    std::optional<EventOutcome> ended;
    std::vector<Edit> edits;
    std::optional<std::pair<std::int16_t, std::int16_t>> branch;  // map number, variant
    std::optional<std::uint8_t> random_digit;
    bool tutorial_done = false;
    std::optional<std::uint16_t> window;  // the event whose window is open
    friend bool operator==(const EngineState&, const EngineState&) = default;
};

// The flag bytes as text: every byte is one character of Windows-1251 (0x98
// as U+0098), so that any bytes come back unchanged.
std::string flags_text(std::string_view bytes);
// Text back to flag bytes: characters of Windows-1251 become their bytes; a
// text holding any other character is kept as its UTF-8 bytes, which is how
// earlier writers that read such bytes as UTF-8 saved them.
std::string flags_bytes(std::string_view text);

void to_json(record::Writer& out, const Building& v);
bool from_json(record::Reader& in, Building& v);
void to_json(record::Writer& out, const Point& v);
bool from_json(record::Reader& in, Point& v);
// The variants of one event number are written as that number.
void to_json(record::Writer& out, const Question& v);
bool from_json(record::Reader& in, Question& v);
void to_json(record::Writer& out, const Declined& v);
bool from_json(record::Reader& in, Declined& v);
void to_json(record::Writer& out, const QuestAdded& v);
bool from_json(record::Reader& in, QuestAdded& v);
void to_json(record::Writer& out, const Victory& v);
bool from_json(record::Reader& in, Victory& v);
void to_json(record::Writer& out, const Defeat& v);
bool from_json(record::Reader& in, Defeat& v);
void to_json(record::Writer& out, const ChainCut& v);
bool from_json(record::Reader& in, ChainCut& v);
void to_json(record::Writer& out, const Fired& v);
bool from_json(record::Reader& in, Fired& v);
void to_json(record::Writer& out, const ItemsLost& v);
bool from_json(record::Reader& in, ItemsLost& v);
void to_json(record::Writer& out, const UnitsLost& v);
bool from_json(record::Reader& in, UnitsLost& v);
void to_json(record::Writer& out, const MeetingArmy& v);
bool from_json(record::Reader& in, MeetingArmy& v);
void to_json(record::Writer& out, const QuestCompleted& v);
bool from_json(record::Reader& in, QuestCompleted& v);
// {"answer":…,"times":n,"start":…,"last_fired":…,"odd_answer":…}; only
// "times" is required.
void to_json(record::Writer& out, const EventState& v);
bool from_json(record::Reader& in, EventState& v);
// [event, field, value], the value as its 64-bit two's complement.
void to_json(record::Writer& out, const Edit& v);
bool from_json(record::Reader& in, Edit& v);
// The 15 keys in order; "state", "flags", "journal" and "completed" are
// required. "flags" is read from a text or from a list of texts, each
// followed by the byte 0xA0.
void to_json(record::Writer& out, const EngineState& v);
bool from_json(record::Reader& in, EngineState& v);

}  // namespace rules::events
