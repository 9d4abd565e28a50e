// The outcome of one run of the older game's map events, as the game hands
// it to the screens (the payload of a Script event) and as the event engine
// keeps its final outcome. The engine itself lives in this module too.
#pragma once

#include "record/fwd.h"
#include "record/names.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace rules::events {

// Sent when an event goes off, before the outcomes of its results. Event numbers count from 1, so
// the default 0 names no event.
struct Fired {
    std::uint16_t event = 0;
    // True when the event has message text: its window is then open, and the remaining results
    // wait for it to close.
    bool message = false;
    bool operator==(const Fired&) const = default;
};
struct ItemsLost {
    std::uint16_t event = 0;
    // Codes of the items really taken from the hero; the outcome is not sent when there are none.
    std::vector<std::uint32_t> items;
    bool operator==(const ItemsLost&) const = default;
};
struct UnitsLost {
    std::uint16_t event = 0;
    // Kinds of the units removed, not their slots. As with ItemsLost, an empty list is not sent.
    std::vector<std::uint32_t> units;
    bool operator==(const UnitsLost&) const = default;
};
// Follows Fired or Question when the army being met is the one the event names.
struct MeetingArmy {
    std::uint16_t event = 0;
    std::uint8_t army = 0;
    bool operator==(const MeetingArmy&) const = default;
};
// The variants that carry one event number.
struct Question {
    std::uint16_t event = 0;
    bool operator==(const Question&) const = default;
};
// The player said no. The refusal still counts as a firing in the event's state.
struct Declined {
    std::uint16_t event = 0;
    bool operator==(const Declined&) const = default;
};
// Sent for events of kind 3, once they are in the engine's journal.
struct QuestAdded {
    std::uint16_t event = 0;
    bool operator==(const QuestAdded&) const = default;
};
struct QuestCompleted {
    // The quest's own event number; by is the event whose results completed it. Sent even if the
    // quest was not in the journal.
    std::uint16_t quest = 0;
    std::uint16_t by = 0;
    bool operator==(const QuestCompleted&) const = default;
};
// Also stored as the engine's final outcome, like Defeat, after which no further events are
// picked.
struct Victory {
    std::uint16_t event = 0;
    bool operator==(const Victory&) const = default;
};
struct Defeat {
    std::uint16_t event = 0;
    bool operator==(const Defeat&) const = default;
};
// Carries no number, since it concerns the run as a whole: the loop reached its limit of passes.
struct LoopGuard {
    bool operator==(const LoopGuard&) const = default;
};
struct ChainCut {
    // The event that was not opened, not the one that linked to it.
    std::uint16_t event = 0;
    bool operator==(const ChainCut&) const = default;
};

using EventOutcome = std::variant<Fired, ItemsLost, UnitsLost, MeetingArmy, Question, Declined,
                                  QuestAdded, QuestCompleted, Victory, Defeat, LoopGuard, ChainCut>;
// The names stand in the order of the alternatives of EventOutcome; keep the two lists in step
// when adding one.
constexpr auto record_names(const EventOutcome*) {
    return record::names("EventOutcome", "Fired", "ItemsLost", "UnitsLost", "MeetingArmy",
                         "Question", "Declined", "QuestAdded", "QuestCompleted", "Victory",
                         "Defeat", "LoopGuard", "ChainCut");
}

void to_json(record::Writer& out, const Fired& v);
bool from_json(record::Reader& in, Fired& v);
void to_json(record::Writer& out, const ItemsLost& v);
bool from_json(record::Reader& in, ItemsLost& v);
void to_json(record::Writer& out, const UnitsLost& v);
bool from_json(record::Reader& in, UnitsLost& v);
void to_json(record::Writer& out, const MeetingArmy& v);
bool from_json(record::Reader& in, MeetingArmy& v);
void to_json(record::Writer& out, const Question& v);
bool from_json(record::Reader& in, Question& v);
void to_json(record::Writer& out, const Declined& v);
bool from_json(record::Reader& in, Declined& v);
void to_json(record::Writer& out, const QuestAdded& v);
bool from_json(record::Reader& in, QuestAdded& v);
void to_json(record::Writer& out, const QuestCompleted& v);
bool from_json(record::Reader& in, QuestCompleted& v);
void to_json(record::Writer& out, const Victory& v);
bool from_json(record::Reader& in, Victory& v);
void to_json(record::Writer& out, const Defeat& v);
bool from_json(record::Reader& in, Defeat& v);
void to_json(record::Writer& out, const ChainCut& v);
bool from_json(record::Reader& in, ChainCut& v);

}  // namespace rules::events
