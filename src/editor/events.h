// Small pure operations on the older game's map events shared by the event
// editor, the events window, the record panels, the commands and the map
// check: titles and their "%" flag scripts, the Hearth Update's opcodes,
// time fields, thresholds, links between events and the places referring to
// one, the events window's filter, the new-event template and the event
// picture.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ka/kam.h"
#include "rules/events/engine.h"

namespace editor::events {

using rules::events::EditRecord;

// --- Labels -------------------------------------------------------------------

// "Global", "Local", "Quest", "Rumour" for kinds 1 to 4, else "Unknown type"; translated.
std::string_view kind_label(std::uint8_t kind);

// '#12 Wolves' (the title's name, trimmed), '#12' when that is empty, and
// '#99 (missing)' for 0 or a number past the list.
std::string event_label(const ka::kam::Scenario& scenario, std::uint16_t number);

// One row of an event picker: the event's number and '#12 Wolves (Quest)',
// or '#12 (Quest)' when the title's name is empty.
struct EventChoice {
    std::uint16_t value = 0;
    std::string label;
    bool operator==(const EventChoice&) const = default;
};
// A row for every event, in list order.
std::vector<EventChoice> event_choices(const ka::kam::Scenario& scenario);

// --- Titles ---------------------------------------------------------------------

// A title cut at its first "%" (the name, untrimmed) and the script after it
// at its first "=" (the action, then the test).
struct TitleParts {
    std::string name;
    std::string action;
    std::string test;
    bool operator==(const TitleParts&) const = default;
};

TitleParts split_title(std::string_view title);
// The name, then "%" and the action when it starts with + or -, then "="
// and the test (after a "%" of its own when no action was written). An
// action without a sign is not written.
std::string compose_title(const TitleParts& parts);
// The title's name with the given action and test.
std::string with_flags(std::string_view title, std::string_view action, std::string_view test);
// `name` without any "%", followed by the title's "%" and flag script.
std::string with_name(std::string_view title, std::string_view name);
// What is wrong with the title's flag script, translated; empty when nothing is.
std::vector<std::string> flag_problems(std::string_view title);
// What is wrong with one flag name, translated.
std::optional<std::string> bad_flag_name(std::string_view name);

// --- The Hearth Update's opcodes --------------------------------------------------

// Which input an opcode argument takes.
enum class ParamKind : std::uint8_t {
    ArmyOrBuilding = 0,  // an army number, 0 = the player, -N = building N
    Army = 1,            // an army number, 0 = the player
    EventOffset = 2,     // a target event, relative to this one
    Field = 3,           // a field of the target event, as a byte offset
    NamedCharacter = 4,
    Unit = 5,
    Number = 6,
    Empty = 7,  // no argument
};

// Texts are English, translated when shown.
struct OpcodeParam {
    std::string_view label;
    ParamKind kind = ParamKind::Empty;
    bool operator==(const OpcodeParam&) const = default;
};

struct OpcodeInfo {
    std::optional<std::string_view> uses;  // other fields of the event the opcode reads
    std::string_view name;
    // The arguments in `results.experience`, `results.gold`, `results.mana`.
    std::array<OpcodeParam, 3> params{};
    std::uint8_t opcode = 0;
    bool is_check = false;  // a condition: the event fires only when it holds
    bool operator==(const OpcodeInfo&) const = default;
};

// The table row of opcodes 1 to 20.
std::optional<OpcodeInfo> opcode_info(std::int32_t opcode);

// On: `no_meeting` 1 and `patrol_delta` the opcode (0 gives 1, above 20
// gives 20). Off: a `patrol_delta` of 1 to 20 with `no_meeting` 1 becomes 0.
void set_opcode(ka::kam::Event& event, bool on, std::uint8_t opcode);
// The edit the event's conditions carry besides its opcode's.
std::optional<EditRecord> second_edit(const ka::kam::Event& event);
// Stores an edit in the conditions (its operation clamped to 1 to 5), or
// with none clears a `squad_count` of 1 to 5.
void set_second_edit(ka::kam::Event& event, const std::optional<EditRecord>& edit);

// --- Time fields and thresholds -----------------------------------------------------

// `repeat` in minutes, at most 45 days.
void set_repeat_days(ka::kam::Event& event, std::uint32_t days);
// `duration` in minutes, at most 1092 hours.
void set_duration_hours(ka::kam::Event& event, std::uint32_t hours);

// A condition threshold as shown: an amount (0 = not checked) and whether it
// is the least or the most. Stored as one signed value, negative for "at most".
struct Threshold {
    std::uint16_t amount = 0;
    bool at_least = true;

    std::int16_t raw() const;
    bool operator==(const Threshold&) const = default;
};

// --- Links and references ---------------------------------------------------------

// An event named by another, with what names it (an English text).
struct Link {
    std::uint16_t target = 0;
    std::string_view what;
    bool operator==(const Link&) const = default;
};

// The events that event `number` names: its condition and result fields,
// then the targets of its Hearth edits; none of them 0.
std::vector<Link> event_links(std::uint16_t number, const ka::kam::Event& event);

namespace ref_site {
struct Event {
    std::uint16_t event = 0;
    std::string_view what;  // as in Link
    bool operator==(const Event&) const = default;
};
struct Building {
    std::uint16_t building = 0;
    bool operator==(const Building&) const = default;
};
struct Point {
    std::uint8_t point = 0;  // the point's own id
    bool operator==(const Point&) const = default;
};
struct Victory {
    bool operator==(const Victory&) const = default;
};
struct Defeat {
    bool operator==(const Defeat&) const = default;
};
}  // namespace ref_site

// A place that refers to an event.
using RefSite = std::variant<ref_site::Event, ref_site::Building, ref_site::Point,
                             ref_site::Victory, ref_site::Defeat>;

// "event 3 (chained event)", "building 2", "point 4", "the victory event",
// "the defeat event"; translated.
std::string display(const RefSite& site);

// Every place naming event k: events (itself too), buildings by their used
// local events, points by all ten slots, then the victory and defeat events.
std::vector<RefSite> references_to(const ka::kam::Scenario& scenario, std::uint16_t k);

// The buildings (numbers) and points (ids) holding an event, in list order.
struct Places {
    std::vector<std::uint16_t> buildings;
    std::vector<std::uint8_t> points;
    bool operator==(const Places&) const = default;
};
Places places_of(const ka::kam::Scenario& scenario, std::uint16_t number);

// --- The events window's filter ----------------------------------------------------

struct EventFilter {
    std::string text;
    std::optional<std::uint8_t> kind;
    std::optional<std::uint8_t> group;

    // Kind and group as set; the trimmed text found, ignoring letter case,
    // in the title's name (before its first "%").
    bool matches(const ka::kam::Event& event) const;
};

// The numbers of the events that match, in list order.
std::vector<std::uint16_t> filtered(const ka::kam::Scenario& scenario, const EventFilter& filter);

// --- New events and pictures -----------------------------------------------------------

// The template of a new event of a kind: happening once from the map's start,
// titled "New quest event" and the like.
ka::kam::Event new_event(const ka::kam::Scenario& scenario, std::uint8_t kind);

// An RGBA picture as the older game's event picture: 128 × 128 pixels picked
// nearest, four bits a colour and full alpha. None when a side is 0 or the
// pixels are fewer than width × height.
std::optional<ka::kam::Bytes> picture_from_rgba(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint8_t> rgba);

}  // namespace editor::events
