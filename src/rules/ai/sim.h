// How the world AI judges troops and armies without showing anything: money
// and strength totals, whole battles fought by the built-in battle AI, the
// cache of such battles and the scores built on them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "rules/content/content.h"
#include "rules/content/units.h"

namespace rules::battle {
class Battle;
}
namespace rules::world {
struct Army;
struct Location;
struct Troop;
}  // namespace rules::world

namespace rules::ai {

// Round to nearest, ties to even; a value that is not finite or whose
// magnitude is 9.2e18 or more gives 0.
std::int64_t fpu_round(double v);

// A strength product p below 1 becomes 1 - p (so 0 gives 1).
constexpr std::int64_t adjusted(std::int64_t p) {
    return p < 1 ? 1 - p : p;
}

// Money and strength sums of a list of troops.
struct Totals {
    std::int32_t wages = 0;
    std::int32_t upkeep = 0;
    std::int32_t heal_cost = 0;
    std::int32_t revive_cost = 0;
    std::int32_t max_hp = 0;
    std::int32_t missing_hp = 0;
    std::int32_t strength = 0;
    bool operator==(const Totals&) const = default;
};

Totals totals(const content::Content& content, const std::vector<world::Troop>& troops,
              std::int32_t defence);

// The troop's maximum hit points from its current stats, at least 1.
std::int32_t troop_max_hp(const content::Content& content, const world::Troop& troop);

// One side of a simulated battle.
struct Side {
    std::vector<units::Unit> units;
    std::int32_t defence = 0;           // building defence
    std::int32_t strength = 0;          // strength setting
    bool flag = false;                  // rated by the bare stats of the kinds
    std::vector<std::uint64_t> troops;  // the troop each unit came from
};

// The hit points of each side's first 12 units, side 0 first.
using SlotRecords = std::array<std::array<std::int32_t, 12>, 2>;

// Copies up to 12 values into that side's array from slot 0 on; the slots
// beyond the values keep theirs.
void fill_records(SlotRecords& records, std::size_t side, const std::vector<std::int32_t>& values);

// One test of a slot record that the battle AI made: true when the record
// was at most the threshold.
struct Probe {
    std::uint8_t side = 0;
    std::uint8_t slot = 0;
    std::int32_t threshold = 0;
    bool outcome = false;
    bool operator==(const Probe&) const = default;
};

// The slot-record tests a finished battle logged. The built-in battle AI
// makes none, so the log is always empty; a battle AI that reads the slot
// records extends it.
std::vector<Probe> probe_log(const battle::Battle& battle);

// Whether every probe comes out the same on the records.
bool probes_agree(const std::vector<Probe>& probes, const SlotRecords& records);

// Fights a whole battle of A (side 0) against B with the built-in battle AI,
// at most 20000 steps, and gives it as it stands. `keep` keeps the forecast.
// The battle reads this thread's rule-patch counters (PatchGlobals), so
// simulations run on the rules thread only.
battle::Battle fight(std::shared_ptr<const content::Content> content, const Side& a, const Side& b,
                     bool keep, const SlotRecords& records);

// The worth (experience::side_strength) of a side's fighters (side 0 or 1)
// still standing.
std::int64_t standing_strength(const battle::Battle& battle, std::size_t side);

struct SimOutcome {
    std::int64_t a_before = 0;
    std::int64_t a_after = 0;
    std::int64_t b_before = 0;
    std::int64_t b_after = 0;
    std::int32_t turns = 0;
    bool lost = false;  // side 0 ended with fewer standing fighters
    bool operator==(const SimOutcome&) const = default;
};

// What a battle depends on, side by side.
struct SimKey {
    struct KeyUnit {
        std::uint32_t def = 0;
        std::int32_t level = 0;
        std::int32_t hp = 0;
        std::int32_t drain = 0;
        std::array<std::optional<content::ItemId>, 6> items{};
        std::array<std::optional<units::SpellSlot>, 4> spells{};
        bool operator==(const KeyUnit&) const = default;
    };
    struct KeySide {
        std::vector<KeyUnit> units;
        std::int32_t defence = 0;
        std::int32_t strength = 0;
        bool flag = false;
        bool operator==(const KeySide&) const = default;
    };
    std::array<KeySide, 2> sides;

    static SimKey of(const Side& a, const Side& b);
    bool operator==(const SimKey&) const = default;
};

struct SimKeyHash {
    std::size_t operator()(const SimKey& key) const;
};

// One cached battle.
struct Played {
    std::vector<Probe> probes;
    SimOutcome outcome;
    SlotRecords records{};
    std::array<std::uint32_t, 2> counts{};  // records stored per side
};

// The frame profiler's counters of simulated battles; nothing is counted
// until a profiler installs its counter.
using FightCounter = void (*)(bool hit);
void set_fight_counter(FightCounter counter);

// Simulated battles by what they depend on; transient.
struct SimCache {
    // Emptied wholesale when a new key must be fought over this many keys.
    static constexpr std::size_t MAX_KEYS = 49'999;

    std::unordered_map<SimKey, std::vector<Played>, SimKeyHash> map;
    SlotRecords records{};

    // The battle of A against B, from the cache or fought; the battle's slot
    // records are left in `records`.
    SimOutcome get(std::shared_ptr<const content::Content> content, const Side& a, const Side& b);
};

// The score of an attack from its simulated battle.
std::int32_t army_score(const SimOutcome& sim, std::int32_t aggression, std::int8_t attitude,
                        std::int32_t bonus, std::int32_t factor, std::int32_t multiplier,
                        std::int32_t divisor, std::int32_t turn_limit);

// Whether the army assaults the location it arrives at.
bool assaults(const world::Army& army, const world::Location& location);

// The code of the kind's main attack: 17 magic, 7 shot, 4 blow, 0 none.
std::uint8_t attack_kind(const content::Content& content, content::UnitId kind);

}  // namespace rules::ai
