// What happened in play: the events the rules hand to the screens, the day
// report of a new day, a village's tribute and the other side of a battle.
// All are plain values with fixed JSON forms (saves, snapshots, hashes).
#pragma once

#include "record/fwd.h"
#include "record/names.h"
#include "rules/content/spell_records.h"
#include "rules/events/state.h"
#include "rules/records/news.h"
#include "rules/records/trigger_state.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rules::game {

// --- Tribute ---

struct Gold {
    std::int32_t amount = 0;
    bool operator==(const Gold&) const = default;
};
struct Item {
    std::uint32_t id = 0;
    bool operator==(const Item&) const = default;
};
using Tribute = std::variant<Gold, Item>;
constexpr auto record_names(const Tribute*) {
    return record::names("Tribute", "Gold", "Item");
}
// "Gold(150)", "Item(12)".
std::string debug(const Tribute& t);

// --- Foe ---

struct Garrison {
    std::uint64_t location = 0;
    bool operator==(const Garrison&) const = default;
};
struct Army {
    std::uint64_t army = 0;
    bool operator==(const Army&) const = default;
};
using Foe = std::variant<Garrison, Army>;
constexpr auto record_names(const Foe*) {
    return record::names("Foe", "Garrison", "Army");
}

// --- Day report ---

struct DayReport {
    std::uint64_t day = 0;
    std::int32_t income = 0;
    std::int32_t wages = 0;
    std::int32_t mana_wages = 0;
    std::uint64_t unpaid = 0;
    std::vector<std::uint32_t> deserted;  // unit ids
    std::int32_t gold = 0;                // before the payday
    std::int32_t mana_total = 0;          // before the payday
    bool operator==(const DayReport&) const = default;
};

// --- Event ---

struct Arrived {
    std::uint64_t location = 0;
    bool operator==(const Arrived&) const = default;
};
struct Encounter {
    std::uint64_t army = 0;
    bool operator==(const Encounter&) const = default;
};
struct Met {
    std::uint64_t army = 0;
    bool operator==(const Met&) const = default;
};
struct Captured {
    std::uint64_t location = 0;
    bool operator==(const Captured&) const = default;
};
struct LevelUp {
    std::uint64_t squad = 0;  // index in the squad
    std::int32_t level = 0;
    bool operator==(const LevelUp&) const = default;
};
// A village paid its tribute; `mana` is the location's tribute mana.
struct Tributed {
    std::uint64_t at = 0;  // location index
    Tribute paid;
    std::int32_t mana = 0;
    bool operator==(const Tributed&) const = default;
};
struct SpellCast {
    std::uint32_t spell = 0;
    magic::CastTarget target;
    magic::CastOutcome outcome;
    bool operator==(const SpellCast&) const = default;
};
struct EventSpell {
    std::uint32_t spell = 0;
    bool operator==(const EventSpell&) const = default;
};

// Variant order is fixed: the index is part of the stored form's meaning.
using Event =
    std::variant<Arrived, Encounter, Met, Captured, DayReport, events::EventOutcome, ai::AiNews,
                 LevelUp, Tributed, SpellCast, EventSpell, triggers::PendingDialog>;
constexpr auto record_names(const Event*) {
    return record::names("Event", "Arrived", "Encounter", "Met", "Captured", "NewDay", "Script",
                         "Battle", "LevelUp", "Tribute", "SpellCast", "EventSpell", "Package");
}

void to_json(record::Writer& out, const Gold& v);
bool from_json(record::Reader& in, Gold& v);
void to_json(record::Writer& out, const Item& v);
bool from_json(record::Reader& in, Item& v);
void to_json(record::Writer& out, const Garrison& v);
bool from_json(record::Reader& in, Garrison& v);
void to_json(record::Writer& out, const Army& v);
bool from_json(record::Reader& in, Army& v);
void to_json(record::Writer& out, const DayReport& v);
bool from_json(record::Reader& in, DayReport& v);
void to_json(record::Writer& out, const Arrived& v);
bool from_json(record::Reader& in, Arrived& v);
void to_json(record::Writer& out, const Encounter& v);
bool from_json(record::Reader& in, Encounter& v);
void to_json(record::Writer& out, const Met& v);
bool from_json(record::Reader& in, Met& v);
void to_json(record::Writer& out, const Captured& v);
bool from_json(record::Reader& in, Captured& v);
void to_json(record::Writer& out, const LevelUp& v);
bool from_json(record::Reader& in, LevelUp& v);
void to_json(record::Writer& out, const Tributed& v);
bool from_json(record::Reader& in, Tributed& v);
void to_json(record::Writer& out, const SpellCast& v);
bool from_json(record::Reader& in, SpellCast& v);
void to_json(record::Writer& out, const EventSpell& v);
bool from_json(record::Reader& in, EventSpell& v);

}  // namespace rules::game
