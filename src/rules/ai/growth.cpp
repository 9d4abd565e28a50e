/*
 * Raises army troops and stationed units through experience and upgrades, and places items on
 * troops. A percentage of the experience is spent on levels first, then an upgrade may be picked
 * for the level reached; it restarts the unit at level 1 and hands its worn items to the caller.
 * An army troop's hit points are scaled in proportion at both changes, so the old values are read
 * before each one.
 */
#include "rules/ai/growth.h"

#include <cmath>
#include <limits>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/sim.h"
#include "rules/content/units.h"
#include "rules/items/items.h"
#include "rules/world/army.h"
#include "rules/world/world.h"

namespace rules::ai {

// Both hp0 and max0 must be read before the troop changes, since the new maximum comes from its
// present state. The carry keeps the fraction that truncation cuts off: 5 of 8 with carry 0 and a
// new maximum of 10 gives 6.25, so hp is 6, carry 0.25 and hurt 4.
void rescale_hp(const content::Content& content, world::Troop& troop, std::int32_t hp0,
                std::int32_t max0) {
    const std::int32_t max1 = troop_max_hp(content, troop);
    std::int32_t hp;
    if (hp0 <= 0) {
        hp = hp0;
        troop.carry = 0.0f;
    } else if (hp0 < max0) {
        const auto v = static_cast<float>(static_cast<double>(max1) *
                                          (static_cast<double>(troop.carry) + hp0) /
                                          static_cast<double>(max0));
        const float w = std::trunc(v);
        const std::int32_t n = base::sat_cast<std::int32_t>(w);
        // A living troop keeps at least 1 point: 1 of 30 scaled to a maximum of 10 gives 0.33,
        // which becomes 1, and the carry is cleared because the troop already got more than its
        // share.
        const std::int32_t floor1 = std::max(n, 1);
        hp = std::min(floor1, max1);
        troop.carry = (n != 0 && max1 >= floor1) ? v - w : 0.0f;
    } else {
        hp = max1;
        troop.carry = 0.0f;
    }
    troop.hurt = base::sat_narrow<std::int32_t>(std::max<std::int64_t>(std::int64_t{max1} - hp, 0));
}

std::int32_t troop_gain_xp(const content::Content& content, world::Troop& troop,
                           std::int32_t amount) {
    // Read before the level rises, as rescale_hp needs the old state.
    const auto [hp0, max0] = troop_hp(content, troop);
    if (amount <= 0) return 0;
    std::int32_t xp = base::saturating_add(troop.xp, amount);
    // Without growth every step is the start experience itself while the
    // running sums stay exact: take those steps in one go.
    constexpr std::int32_t TOP = std::numeric_limits<std::int32_t>::max();
    const bool flat = content.unit(troop.unit).level_multipler == 100;
    std::int32_t levels = 0;
    std::int32_t level = troop.level;
    while (level < TOP) {
        const std::int32_t step = content.xp_to_next(troop.unit, level);
        // A step of 0 or less ends the loop, which also protects the division below.
        if (step <= 0 || xp < step) break;
        std::int64_t n = 1;
        if (flat) {
            // Bounds n so that (level + 1 + n) * step stays within 2^53, up to which a double
            // holds every integer. With step 100, level 1 and 350 experience, n is 3, leaving
            // level 4 and 50 experience. The outer max keeps n at 1 or more, so the loop still
            // advances when the bound runs out.
            const std::int64_t exact = (std::int64_t{1} << 53) / step - level - 1;
            n = std::max<std::int64_t>(
                1, std::min<std::int64_t>({xp / step, std::int64_t{TOP} - level, exact}));
        }
        xp = static_cast<std::int32_t>(xp - n * step);
        level = static_cast<std::int32_t>(level + n);
        levels = base::sat_narrow<std::int32_t>(std::int64_t{levels} + n);
    }
    troop.xp = xp;
    if (levels == 0) return 0;
    troop.level = level;
    // A troop marked as dead gains the levels, but its hit points stay untouched.
    if (!troop.died_at) rescale_hp(content, troop, hp0, max0);
    return levels;
}

// The branch is drawn before the level is checked, so a refused upgrade still uses up random
// numbers; checking earlier would shift later draws from the same generator.
std::optional<content::UnitId> ai_pick(const content::Content& content, rng::Rng& rng,
                                       content::UnitId kind, std::int32_t level) {
    const ka::data::UnitDef& def = content.unit(kind);
    std::array<const ka::data::Upgrade*, 3> candidates{};
    for (const ka::data::Upgrade& u : def.upgrades) {
        if (!u.target || u.slot < 1 || u.slot > 3) continue;
        // The first upgrade listed for a slot wins.
        if (!candidates[u.slot - 1]) candidates[u.slot - 1] = &u;
    }
    // Without this exit the redraw loop below would never end for a kind with no upgrades.
    if (!candidates[0] && !candidates[1] && !candidates[2]) return std::nullopt;

    std::size_t branch;
    // Kind 4 takes branch 3 on two of the three values and kind 8 on one. Neither redraws, so the
    // slot may be empty, hence the null check below.
    if (kind.value == 4) {
        branch = rng.random(3) != 0 ? 3 : 1;
    } else if (kind.value == 8) {
        branch = rng.random(3) == 0 ? 3 : 1;
    } else {
        do {
            branch = static_cast<std::size_t>(rng.random(3)) + 1;
        } while (!candidates[branch - 1]);
    }
    const ka::data::Upgrade* picked = candidates[branch - 1];
    if (!picked) return std::nullopt;
    const content::UnitId target(*picked->target);
    if (!content.try_unit(target)) return std::nullopt;
    // The level must be above the upgrade's own: one listed at 5 needs level 6.
    if (!(picked->level < level)) return std::nullopt;
    return target;
}

namespace {

template <class Cells>
void take_off_all(Cells& cells, std::vector<content::ItemId>& taken_off) {
    for (auto& cell : cells) {
        if (cell) taken_off.push_back(*cell);
        cell.reset();
    }
}

// Multiplies in 64 bits to avoid overflow and cuts the fraction: 50 percent of 15 is 7.
std::int32_t share_of(std::int32_t amount, std::int32_t percent) {
    return base::sat_narrow<std::int32_t>(std::int64_t{amount} * percent / 100);
}

}  // namespace

void ai_gain_xp(const content::Content& content, rng::Rng& rng, world::Troop& troop,
                std::int32_t amount, std::int32_t percent,
                std::vector<content::ItemId>& taken_off) {
    troop_gain_xp(content, troop, share_of(amount, percent));
    const std::optional<content::UnitId> target = ai_pick(content, rng, troop.unit, troop.level);
    if (!target) return;
    // Read again because the levels just gained may have changed both values.
    const auto [hp0, max0] = troop_hp(content, troop);
    troop.unit = *target;
    troop.level = 1;
    troop.xp = 0;
    // Comes before rescale_hp, so the new maximum is that of a troop wearing nothing.
    take_off_all(troop.worn, taken_off);
    if (!troop.died_at) rescale_hp(content, troop, hp0, max0);
}

void stationed_gain_xp(const content::Content& content, rng::Rng& rng, units::Unit& unit,
                       std::int32_t amount, std::int32_t percent,
                       std::vector<content::ItemId>& taken_off) {
    unit.gain_xp(content, share_of(amount, percent));
    const std::optional<content::UnitId> target = ai_pick(content, rng, unit.def, unit.level);
    if (!target) return;
    // Taken while the unit is still its old kind, so follow_max can compare the two maximums.
    const std::int32_t max0 = unit.max_hp(content);
    unit.def = *target;
    unit.level = 1;
    unit.xp = 0;
    take_off_all(unit.items, taken_off);
    unit.follow_max(content, max0);
}

// Tries the item on a copy of each troop and compares the two values tactical_modes gives. Only a
// strictly larger gain replaces the best, so gains of 5, 8 and 8 pick the second troop, and a gain
// of 0 picks none. An item nobody gains from goes to the pool, or is dropped when the pool is
// full.
void give_item_to(const content::Content& content, std::vector<world::Troop>& troops,
                  std::vector<std::uint32_t>& pool, content::ItemId item) {
    std::optional<std::size_t> best;
    std::int64_t best_gain = 0;
    for (std::size_t i = 0; i < troops.size(); ++i) {
        world::Troop copy = troops[i];
        if (!wear(content, copy, item)) continue;
        const auto [bare, now] = tactical_modes(content, copy, 0);
        const std::int64_t gain = std::int64_t{now} - bare;
        if (gain > best_gain) {
            best_gain = gain;
            best = i;
        }
    }
    if (best) {
        wear(content, troops[*best], item);
    } else if (pool.size() < POOL_SIZE) {
        pool.push_back(item.value);
    }
}

// An unknown item is worth 0. Widening before taking the absolute value keeps the lowest 32-bit
// cost from overflowing.
std::int64_t item_value(const content::Content& content, content::ItemId item) {
    const ka::data::ArtefactDef* def = content.try_item(item);
    return def ? std::llabs(std::int64_t{def->cost}) : 0;
}

void redistribute(const content::Content& content, std::vector<world::Troop>& troops,
                  std::vector<std::uint32_t>& pool, const std::vector<content::ItemId>& extra,
                  std::int32_t defence) {
    hand_out(content, std::span<world::Troop>(troops), pool, extra, defence);
}

std::vector<std::pair<std::size_t, content::ItemId>> random_goods(const world::Location& location) {
    if (!location.shop) return {};
    return location.shop->drawn_goods();
}

std::optional<formation::Slot> free_slot(const content::Content& content,
                                         const std::vector<world::Troop>& troops) {
    const formation::Formation form = content.formation();
    std::vector<formation::Slot> used;
    used.reserve(troops.size());
    // Dead troops still hold their slots here.
    for (const world::Troop& t : troops) used.push_back(t.slot);
    const std::vector<std::uint8_t> order = form.col_order();
    return form.first_free(used, order);
}

}  // namespace rules::ai
