// The older game's map-event engine of one map: the scenario's events as
// played, their run state and the flag string, the conditions that let an
// event fire and the running of events through the game as `EventWorld`.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/kam.h"
#include "rules/events/fields.h"
#include "rules/events/state.h"
#include "rules/events/world.h"

namespace rules::game {
struct Game;
}

namespace rules::events {

// How a condition fails: blocked by the event's history or identity, or
// waiting on the hero's present state.
enum class CheckKind : std::uint8_t { Blocked, Waiting };

// The result of `check`: holds, or fails with a label and a kind.
struct CheckResult {
    bool holds = true;
    CheckKind kind = CheckKind::Blocked;
    std::string_view label;
    friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// A compare or edit record of an event: all signed 16-bit.
struct EditRecord {
    std::int16_t operation = 0;
    std::int16_t target = 0;
    std::int16_t field = 0;
    std::int16_t value = 0;
    friend bool operator==(const EditRecord&, const EditRecord&) = default;
};

// The event's edit and compare records, for the map editor: none unless
// `no_meeting` is 1 and `patrol_delta` is 1 to 5; a second when the whole
// `squad_count` is also 1 to 5.
std::vector<EditRecord> event_edits(const ka::kam::Event& event);

struct EventEngine {
    EngineState saved;  // what a save keeps of the engine

    // Rebuilt from the scenario.
    std::vector<ka::kam::Event> events;  // the playing copies, edits applied
    std::map<Place, std::vector<std::uint16_t>> places;
    std::set<std::uint16_t> entry_buildings;  // villages and shipyards
    std::uint16_t victory_event = 0;
    std::uint16_t defeat_event = 0;
    std::vector<std::uint8_t> named_codes;        // unit kind of each named character
    std::string carried_text;                     // the campaign's next map
    std::array<std::uint8_t, 7> carried_bytes{};  // what the hero keeps from the last map
    // (event, opcode) of each event with an extended opcode, in event order.
    std::vector<std::pair<std::uint16_t, std::int8_t>> opcode_index;

    // Only while running.
    std::optional<std::uint16_t> chained;  // opened at the start of the next pass
    bool battle_halt = false;
    bool delay_halt = false;
    bool chain_opened = false;

    bool operator==(const EventEngine&) const = default;

    // --- Building, restoring and editing -------------------------------

    // The engine of a scenario's events.
    static EventEngine create(const ka::kam::Scenario& scenario);
    // Places keep each valid number once, in first-seen order; the run state
    // comes from the events' run-state bytes.
    static EventEngine from_parts(
        std::vector<ka::kam::Event> events,
        std::span<const std::pair<Place, std::vector<std::uint16_t>>> places,
        std::uint16_t victory_event, std::uint16_t defeat_event);
    // Puts the statics of `fresh` (built by `create` from the same scenario)
    // into this engine read from a save, and applies the saved edits again.
    // Fails, changing nothing, when the saved record does not fit the map.
    base::Result<void, std::string> restore_statics(EventEngine fresh);
    // Writes a field clamped to its size and records the edit; ignores
    // events out of range and codes that are no field.
    void set_event_field(std::uint16_t event, std::uint16_t code, std::int64_t value);

    // The number of events; event numbers run from 1 to it.
    std::size_t count() const;
    std::uint32_t times_fired(std::uint16_t event) const;
    std::span<const std::uint16_t> events_at(const Place& place) const;

    // --- Conditions ----------------------------------------------------

    // None when the event is due; else why not.
    std::optional<std::string> eligible(std::uint16_t event, EventWorld& world) const;
    // `eligible` without its reason.
    bool is_due(std::uint16_t event, EventWorld& world) const;
    CheckResult check(std::uint16_t event, EventWorld& world, bool meeting,
                      std::uint8_t met_army) const;
    // The extended opcode the event carries, honoured or not.
    std::optional<std::int8_t> opcode(std::uint16_t event) const;
    bool byte_compare(std::uint16_t event, const EditRecord& record) const;
    // A byte of the event's 171-byte record, run state included; none for a
    // byte in no field.
    std::optional<std::uint8_t> record_byte(std::uint16_t event, std::uint16_t byte) const;
    std::vector<std::uint16_t> candidates(EventWorld& world) const;
    // The first candidate that is due and whose conditions hold, with the
    // engine's meeting.
    std::optional<std::uint16_t> first_candidate(EventWorld& world) const;
    std::vector<std::uint16_t> hall(EventWorld& world) const;
    std::vector<std::uint8_t> meeting_marks(EventWorld& world) const;
    bool meeting_waiting(EventWorld& world, std::uint8_t army) const;
    // Whether a flag test text holds for a flag string.
    static bool flag_test(std::string_view flags, std::string_view test);

    // --- Running -------------------------------------------------------

    std::vector<EventOutcome> tick(EventWorld& world);
    std::vector<EventOutcome> answer(EventWorld& world, bool yes);
    std::vector<EventOutcome> window_closed(EventWorld& world);
    std::vector<EventOutcome> take(EventWorld& world, std::uint16_t event);
    std::vector<EventOutcome> force(EventWorld& world, std::uint16_t event);
    // "+name" or "-name"; a counter action when the text holds "^".
    void flag_action(std::string_view text);
    void set_engine_flag(std::string_view name, bool on);
    void set_flag_string(std::string_view text);

    // Helpers of the above.
    void rebuild_opcode_index();
    // Writes one record byte: run state, or merged into the field holding
    // it through `set_event_field`; a byte in no field is ignored.
    void write_record_byte(std::uint16_t event, std::uint16_t byte, std::uint8_t value);
    // The effective answer: `odd_answer`, else 1 for No, else 0.
    std::uint8_t effective_answer(std::uint16_t event) const;
};

// Text encoded to the older game's code page; characters it lacks become
// decimal numeric character references.
std::string cp1251(std::string_view text);

// The game-facing meeting checks, with the game as the map-event world.
bool meeting_waiting(const EventEngine& engine, const game::Game& game, std::uint8_t army);
std::vector<std::uint8_t> meeting_marks(const EventEngine& engine, const game::Game& game);

}  // namespace rules::events
