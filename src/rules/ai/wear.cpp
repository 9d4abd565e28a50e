/*
 * Tries items on troops and rates the result by way of a squad unit built from the troop. unit_of
 * makes that unit, so the squad's rules for cells, hit points and stats serve troops as well. wear
 * writes the changed cell and wounds back to the troop, while the two rating functions leave it
 * untouched.
 */
#include "rules/ai/wear.h"

#include <algorithm>

#include "base/num.h"
#include "rules/ai/sim.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"
#include "rules/items/items.h"
#include "rules/world/army.h"

namespace rules::ai {

namespace {

// The troop as a squad unit: its kind, level, gear and marks, with the hit
// points its wounds leave (at least 1 while it lives, 0 once fallen).
units::Unit unit_of(const content::Content& content, const world::Troop& t) {
    units::Unit u;
    u.def = t.unit;
    u.level = std::max(t.level, 1);
    u.xp = t.xp;
    u.slot = t.slot;
    u.unpaid = t.unpaid;
    u.last_paid = t.last_paid;
    u.wage_kind = t.kind;
    u.items = t.worn;
    u.spells = t.spells;
    u.drain = t.drain;
    u.carry = t.carry;
    u.named = t.named;
    u.personal = t.personal;
    if (t.died_at) {
        u.hp = 0;
        u.died_at = t.died_at;
    } else {
        // A troop stores its wounds, a unit its hit points: a maximum of 40 with 15 hurt gives 25,
        // and with 50 hurt gives 1.
        const std::int64_t hp = std::int64_t{u.max_hp(content)} - t.hurt;
        u.hp = base::sat_narrow<std::int32_t>(std::max<std::int64_t>(hp, 1));
    }
    return u;
}

std::int32_t rated(const content::Content& content, const units::Stats& stats, std::int32_t defence,
                   content::UnitId kind) {
    // The unit's multiplier is a percentage: 150 turns a strength of 200 into 300 before the
    // adjustment.
    const std::int64_t s =
        experience::strength(stats, defence, content.globals().shot_weapon_range);
    return base::sat_narrow<std::int32_t>(
        ai::adjusted(std::int64_t{content.unit(kind).cost_multipler} * s / 100));
}

}  // namespace

bool wear(const content::Content& content, world::Troop& troop, content::ItemId item) {
    units::Unit u = unit_of(content, troop);
    const auto cell = items::slot_for(content, u, item);
    if (!cell) return false;
    // The old maximum is read before the item goes on, since follow_max needs it to carry the hit
    // points over to the new one.
    const std::int32_t old_max = u.max_hp(content);
    u.items[*cell] = item;
    u.follow_max(content, old_max);
    troop.worn[*cell] = item;
    // A fallen troop gets the item but keeps its wounds and carry as they were.
    if (u.hp > 0) {
        troop.hurt = std::max(u.max_hp(content) - u.hp, 0);
        troop.carry = u.carry;
    }
    return true;
}

std::int32_t tactical_now(const content::Content& content, const world::Troop& troop,
                          std::int32_t defence) {
    const units::Unit u = unit_of(content, troop);
    return rated(content, u.stats(content), defence, troop.unit);
}

std::pair<std::int32_t, std::int32_t> tactical_modes(const content::Content& content,
                                                     const world::Troop& troop,
                                                     std::int32_t defence) {
    // Raised to at least 1 as in unit_of, so that both values are for the same level.
    const std::uint32_t level = static_cast<std::uint32_t>(std::max(troop.level, 1));
    const units::Stats bare = units::Stats::of_level(content, troop.unit, level);
    return {rated(content, bare, defence, troop.unit), tactical_now(content, troop, defence)};
}

}  // namespace rules::ai
