// The running state of an attached package story, saved with the game.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace pack::triggers {

// The value of a story variable: a signed integer or a truth value.
struct VarValue {
    std::variant<std::int64_t, bool> value;

    friend bool operator==(const VarValue&, const VarValue&) = default;
};

// {"Int": n} or {"Bool": b}.
void to_json(record::Writer& out, const VarValue& v);
bool from_json(record::Reader& in, VarValue& v);

}  // namespace pack::triggers

namespace rules::triggers {

enum class Ending : std::uint8_t { Victory, Defeat };
constexpr auto record_names(const Ending*) {
    return record::names("Ending", "Victory", "Defeat");
}

// A story dialog waiting to be shown: its id and the ids of the choices whose
// conditions held when it opened.
struct PendingDialog {
    std::string id;
    std::vector<std::string> choices;

    friend bool operator==(const PendingDialog&, const PendingDialog&) = default;
};

void to_json(record::Writer& out, const PendingDialog& v);
bool from_json(record::Reader& in, PendingDialog& v);

// A story-steered army that arrived during the current time slice.
struct PendingArrival {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint64_t minutes = 0;
    std::optional<std::uint16_t> building;  // none when it reached a cell
    std::uint8_t army = 0;

    friend bool operator==(const PendingArrival&, const PendingArrival&) = default;
};

// One line of the optional trace for outside tools.
struct Trace {
    std::string what;    // "fired", "var", "dialog", ...
    std::string detail;  // the trigger id, variable name and so on

    friend bool operator==(const Trace&, const Trace&) = default;
};

struct TriggerState {
    // Not saved:
    std::vector<PendingArrival> arrivals;
    std::vector<std::uint16_t> lost_buildings;
    std::optional<std::vector<std::pair<std::uint64_t, Trace>>> trace;

    // Saved:
    std::vector<PendingDialog> dialogs;
    std::map<std::string, ::pack::triggers::VarValue> vars;
    std::set<std::string> fired;
    std::set<std::uint8_t> spawned;
    std::uint32_t rng = 0;
    std::optional<Ending> ended;

    // Whether every saved field holds its empty value (the game then leaves
    // the record out).
    bool saved_empty() const;

    friend bool operator==(const TriggerState&, const TriggerState&) = default;
};

// {"vars":{…},"fired":[…],"rng":n,"dialogs":[…],"spawned":[…],"ended":…};
// every key may be missing and takes its empty value. Reading leaves the
// unsaved fields empty.
void to_json(record::Writer& out, const TriggerState& v);
bool from_json(record::Reader& in, TriggerState& v);

// The story's own generator: a 32-bit linear congruential generator kept in
// `TriggerState::rng`. One draw replaces the state by
// state * 1103515245 + 12345 (mod 2^32) and yields the new state.
std::uint32_t story_draw(std::uint32_t& rng);

// One draw made into a percent roll, 0 to 99: the upper 32 bits of s * 100.
std::uint32_t percent_roll(std::uint32_t& rng);

// One draw; true when its percent roll is below `percent`.
bool chance_holds(std::uint32_t& rng, std::uint32_t percent);

// One draw made into a value from min to max: min + ((s * n) >> 32) with
// n = max - min + 1 when n >= 2, else min (also when max < min). Exact for
// any 64-bit bounds.
std::int64_t range_draw(std::uint32_t& rng, std::int64_t min, std::int64_t max);

// The generator state when a story with `seed` is attached: a non-zero state
// stays; else the seed, or 1 for a seed of 0.
std::uint32_t attached_rng(std::uint32_t rng, std::uint32_t seed);

}  // namespace rules::triggers
