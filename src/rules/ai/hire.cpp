/*
 * Carries out what a world-AI army does in a building: hiring, buying garrison troops, healing the
 * hurt and raising the fallen. Both buying loops run the same round: hiring_order ranks the roles
 * by what is held, search walks the recruit places for a fitting kind, free_slot finds a cell, and
 * the troop gets its starting experience before it joins the list. A loop and search share the
 * variable cap, through which search can end the loop. Experience and upgrades draw from the
 * game's generator, so the order of the calls decides the numbers that follow.
 */
#include "rules/ai/hire.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/growth.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/content/experience.h"
#include "rules/economy/prices.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/world/world.h"

namespace rules::ai {

namespace {

using ka::data::Nature;
using world::Army;
using world::Location;
using world::Troop;

// The most troops a list may hold: 12, or fewer in a small formation.
std::size_t troop_cap(const content::Content& c) {
    const formation::Formation form = c.formation();
    return std::min<std::size_t>(12, form.capacity());
}

// A kind the content lacks counts as Normal, the same nature the hiring loops assume for an army
// without troops.
Nature nature_of(const content::Content& c, content::UnitId kind) {
    const ka::data::UnitDef* d = c.try_unit(kind);
    return d ? d->nature : Nature::Normal;
}

std::uint64_t minute_now(const game::Game& g) {
    return base::sat_cast<std::uint64_t>(g.clock.minutes);
}

// Levels below 1 are rated as level 1, so the cast to unsigned gets no negative number. The
// strength is taken with a defence of 0, which keeps the army's own defence out of the rating.
std::int64_t level_rating(const content::Content& c, content::UnitId kind, std::int32_t level) {
    const units::Stats stats =
        units::Stats::of_level(c, kind, static_cast<std::uint32_t>(std::max(level, 1)));
    return experience::strength(stats, 0, c.globals().shot_weapon_range);
}

// One run of the recruit search over (preference, place); gives the recruit
// entry that passed every test, or none when the search ended without one.
// `cap` falls to 8 past the second preference and to 0 at the end.
template <class Accept, class SpareOk>
std::optional<std::size_t> search(const content::Content& c, const Location& l,
                                  const std::array<Role, 3>& order, std::size_t& cap, Accept accept,
                                  SpareOk spare_ok) {
    // The role is the outer loop, so a recruit of the first role in place 5 is taken before one of
    // the second role in place 0.
    for (std::size_t p = 0; p < 3; ++p) {
        for (std::uint8_t q = 0; q < 6; ++q) {
            std::optional<std::size_t> taken;
            const auto it = std::find_if(l.recruits.begin(), l.recruits.end(),
                                         [&](const world::Recruit& r) { return r.slot == q; });
            // A recruit whose stock holds no number is passed over like one with stock 0, so the
            // callers can read the stock of the entry they get without a test.
            if (it != l.recruits.end() && it->stock && *it->stock > 0 &&
                role_of(c, it->unit) == order[p] && accept(it->unit)) {
                taken = static_cast<std::size_t>(it - l.recruits.begin());
            }
            // The cap changes before the find is returned. After place 5 of the second role a list
            // of 8 or more troops stops growing; after place 5 of the last role cap is 0, so the
            // caller may still take this recruit but fails its size test in the next round.
            if (q == 5 && p == 1) cap = 8;
            if (q == 5 && p == 2) {
                cap = 0;
                return taken;
            }
            if (taken) return taken;
            // Asked after a place that gave nothing. When the caller's money test fails here, the
            // search ends with cap as it stands at that moment.
            if (!spare_ok()) return std::nullopt;
        }
    }
    return std::nullopt;
}

Troop new_troop(content::UnitId kind, formation::Slot slot, content::WageKind wage,
                std::uint64_t now) {
    Troop t;
    t.unit = kind;
    t.level = 1;
    t.slot = slot;
    t.kind = wage;
    t.last_paid = now;
    return t;
}

}  // namespace

// Magic is tested first and needs to beat just half of each other attack: with magic 6, blow 10
// and shot 8 it passes 5 and 4, so the kind is a Caster although its blow is larger. The other two
// roles need a strict lead, so equal blow and shot with weak magic give no role, and neither do
// three zeros.
std::optional<Role> role_of(const content::Content& content, content::UnitId kind) {
    const ka::data::UnitDef* d = content.try_unit(kind);
    if (!d) return std::nullopt;
    const double blow = d->attack_blow;
    const double shot = d->attack_shot;
    const double magic = d->magic_power;
    if (magic > blow / 2.0 && magic > shot / 2.0) return Role::Caster;
    if (shot > blow && shot > magic) return Role::Shooter;
    if (blow > shot && blow > magic) return Role::Melee;
    return std::nullopt;
}

// The multiplier is a percentage: a rating of 200 with a multiplier of 150 gives 300, which then
// goes through adjusted.
std::int64_t troop_worth(const content::Content& content, const Troop& troop,
                         std::int32_t defence) {
    const units::Stats stats = game::troop_unit_stats(content, troop).second;
    const std::int64_t rating =
        experience::strength(stats, defence, content.globals().shot_weapon_range);
    return adjusted(rating * content.unit(troop.unit).cost_multipler / 100);
}

// Worth held by casters and shooters counts double, so these roles look filled sooner than melee.
// With casters worth 100, melee worth 150 and no shooters the totals are 200, 150 and 0, and the
// order becomes Shooter, Melee, Caster. Troops without a role add to no total.
std::array<Role, 3> hiring_order(const content::Content& content, const std::vector<Troop>& troops,
                                 std::int32_t defence) {
    std::array<std::int64_t, 3> held{};
    for (const Troop& t : troops) {
        const std::optional<Role> role = role_of(content, t.unit);
        if (!role) continue;
        const std::int64_t w = troop_worth(content, t, defence);
        auto& total = held[static_cast<std::size_t>(*role)];
        total = base::saturating_add(
            total, *role == Role::Melee ? w : base::saturating_mul(w, std::int64_t{2}));
    }
    std::array<Role, 3> order{Role::Caster, Role::Shooter, Role::Melee};
    // The sort has to be stable, since equal totals, as in an empty list, must keep the starting
    // order caster, shooter, melee.
    std::stable_sort(order.begin(), order.end(), [&](Role a, Role b) {
        return held[static_cast<std::size_t>(a)] < held[static_cast<std::size_t>(b)];
    });
    return order;
}

std::int8_t place_relation(const Location& location, const Army& army) {
    if (army.faction == 1) return location.attitude;
    if (army.faction >= 2 && army.faction <= 4) {
        // The relation bytes are indexed from faction 1, hence the minus 1. They are stored
        // unsigned and read as signed, so that dislike comes out below 0.
        return world::signed_byte(location.relations[army.faction - 1]);
    }
    return 0;
}

bool owns_place(const Location& location, const Army& army) {
    const auto* owner = std::get_if<world::ArmyOwner>(&location.owner);
    return owner && owner->id == army.id;
}

std::int32_t place_price(const Location& location, const Army& army, std::int32_t price) {
    return economy::relation_price(price, place_relation(location, army),
                                   owns_place(location, army));
}

// Adds up each squad unit's experience and its rating scaled by the cost multiplier. Dividing by
// the squad size plus 2 keeps the result below the true mean and makes an empty squad give 0
// without a division by zero: four units with 1200 in all give 200.
std::int32_t hire_base_xp(const game::Game& game, std::size_t army) {
    const Army& a = game.world.armies[army];
    if (!a.ai.exp_like_player) return 0;
    const content::Content& c = *game.content;
    std::int64_t sum = 0;
    for (const units::Unit& u : game.squad) {
        const std::int64_t worth =
            std::int64_t{c.unit(u.def).cost_multipler} * level_rating(c, u.def, u.level) / 100;
        sum = base::saturating_add(sum, base::saturating_add(std::int64_t{u.xp}, worth));
    }
    return base::sat_narrow<std::int32_t>(sum / static_cast<std::int64_t>(game.squad.size() + 2));
}

// Half the kind's own scaled rating at level 1 is taken from the base, so dearer kinds start with
// less. With base 200, no bonus, multiplier 100 and rating 120, d is 200 - 60 = 140, and the
// result is 70 plus a draw with bound 140. The early returns come before the draw and leave the
// generator untouched.
std::int32_t hire_xp(game::Game& game, std::size_t army, content::UnitId kind, std::int32_t base) {
    const std::int32_t bonus = game.world.armies[army].ai.hire_bonus_exp;
    if (base <= 0 && bonus <= 0) return 0;
    const content::Content& c = *game.content;
    const std::int64_t v = std::int64_t{c.unit(kind).cost_multipler} * level_rating(c, kind, 1);
    std::int64_t d = bonus;
    if (base > 0) d += base - ((v / 100) / 2);
    if (d <= 0) return 0;
    const auto bound = base::sat_narrow<std::int32_t>(d);
    const std::int32_t drawn = game.rng.random(bound);
    return base::sat_narrow<std::int32_t>(
        std::int64_t{static_cast<std::int32_t>(static_cast<std::uint32_t>(bound) / 2u)} + drawn);
}

// Pays the experience out level by level. The need is read again each round because ai_gain_xp may
// have changed the troop's level or its kind.
void give_start_xp(game::Game& game, Troop& troop, std::int32_t xp) {
    const content::Content& c = *game.content;
    if (xp > 0) troop.xp = base::saturating_add(troop.xp, xp);
    std::vector<content::ItemId> taken_off;
    for (int round = 0; round < 200; ++round) {
        const std::int32_t need = c.xp_to_next(troop.unit, troop.level);
        if (xp < need) {
            // The rest replaces what the troop holds instead of being added, so the sum added at
            // the top is not counted a second time.
            troop.xp = xp;
            return;
        }
        ai_gain_xp(c, game.rng, troop, need, 100, taken_off);
        if (xp == need) return;
        xp -= need;
    }
}

bool ai_hire(game::Game& game, std::size_t army, std::size_t building) {
    const content::Content& c = *game.content;
    const std::int32_t base = hire_base_xp(game, army);
    const std::uint64_t now = minute_now(game);
    // Lives outside the loop on purpose: what search does to cap in one round has to hold for the
    // next.
    std::size_t cap = troop_cap(c);
    bool hired = false;
    for (;;) {
        Army& a = game.world.armies[army];
        Location& l = game.world.locations[building];
        if (spare_gold(game, army) == 0 || a.troops.size() >= cap) break;
        const std::array<Role, 3> order = hiring_order(c, a.troops, a.mind.defence);
        // The first troop sets the nature that recruits must share, and an empty army counts as
        // Normal. A leader of kind 74 also takes other natures, apart from Undead.
        const Nature leader = a.troops.empty() ? Nature::Normal : nature_of(c, a.troops[0].unit);
        const bool open_leader = !a.troops.empty() && a.troops[0].unit.value == 74;
        const content::WageKind wage =
            owns_place(l, a) ? content::WageKind::Recruit : content::WageKind::Mercenary;
        const auto price_of = [&](content::UnitId kind) {
            return place_price(l, a, c.unit(kind).cost);
        };
        const auto accept = [&](content::UnitId kind) {
            const Nature n = nature_of(c, kind);
            if (n != leader && !(open_leader && n != Nature::Undead)) return false;
            return price_of(kind) <= spare_gold(game, army);
        };
        const std::optional<std::size_t> pick =
            search(c, l, order, cap, accept, [&] { return spare_gold(game, army) >= 1; });
        if (!pick) break;
        // The cell is looked up before stock, gold or generator are touched, so a full formation
        // ends the loop at no cost.
        const std::optional<formation::Slot> slot = free_slot(c, a.troops);
        if (!slot) break;
        world::Recruit& r = l.recruits[*pick];
        r.stock = std::max(*r.stock - 1, 0);
        Troop t = new_troop(r.unit, *slot, wage, now);
        // hire_xp is evaluated first, being an argument, so its draw comes before those that
        // upgrades make inside give_start_xp.
        give_start_xp(game, t, hire_xp(game, army, r.unit, base));
        a.gold = base::saturating_sub(a.gold, price_of(r.unit));
        a.troops.push_back(std::move(t));
        ++game.ai_stats.hired;
        hired = true;
    }
    Army& a = game.world.armies[army];
    // Runs even when nobody was hired. With no extra items it deals out what the army's pool
    // holds, so newcomers can be fitted from it.
    redistribute(c, a.troops, a.items, {}, a.mind.defence);
    return hired;
}

bool ai_buy_garrison(game::Game& game, std::size_t army, std::size_t building) {
    const content::Content& c = *game.content;
    // Fixed once at the start, so it does not shrink as gold is spent. With 900 gold the reserve
    // is 300, and buying goes on while the spare gold is above that; since accept does not look at
    // the price, a recruit for 500 is still taken at 301.
    const std::int32_t reserve = game.world.armies[army].gold / 3;
    const std::int32_t base = hire_base_xp(game, army);
    const std::uint64_t now = minute_now(game);
    std::size_t cap = troop_cap(c);
    bool bought = false;
    for (;;) {
        Army& a = game.world.armies[army];
        Location& l = game.world.locations[building];
        if (spare_gold(game, army) <= reserve || l.garrison.size() >= cap) break;
        // The roles are balanced over the garrison and with its defence, while the nature below
        // comes from the army's leader.
        const std::array<Role, 3> order = hiring_order(c, l.garrison, l.garrison_defence);
        const Nature leader = a.troops.empty() ? Nature::Normal : nature_of(c, a.troops[0].unit);
        const auto accept = [&](content::UnitId kind) {
            return nature_of(c, kind) == leader && spare_gold(game, army) > reserve;
        };
        const std::optional<std::size_t> pick =
            search(c, l, order, cap, accept, [&] { return spare_gold(game, army) >= reserve; });
        if (!pick) break;
        const std::optional<formation::Slot> slot = free_slot(c, l.garrison);
        if (!slot) break;
        world::Recruit& r = l.recruits[*pick];
        const std::int32_t price = place_price(l, a, c.unit(r.unit).cost);
        if (r.stock) r.stock = std::max(*r.stock - 1, 0);
        a.gold = base::saturating_sub(a.gold, price);
        Troop t = new_troop(r.unit, *slot, content::WageKind::Recruit, now);
        give_start_xp(game, t, hire_xp(game, army, r.unit, base));
        l.garrison.push_back(std::move(t));
        l.strengths_bare = false;
        ++game.ai_stats.hired;
        bought = true;
    }
    return bought;
}

bool ai_heal(game::Game& game, std::size_t army, std::size_t building, double now) {
    const content::Content& c = *game.content;
    const ka::data::GlobalOptions& opts = c.globals();
    Army& a = game.world.armies[army];
    const Location& l = game.world.locations[building];
    // Taken once, before anything is paid, so both cost tests below see the troops as they were on
    // arrival.
    const Totals t = totals(c, a.troops, a.mind.defence);
    bool done = false;
    const auto serve = [&](Troop& troop, std::int32_t price) {
        // A price equal to the gold is refused, so a served troop leaves at least 1 gold. The time
        // is set, not added, so serving several troops keeps the army busy for one healing_time.
        if (price >= a.gold) return false;
        a.gold -= price;
        troop.hurt = 0;
        a.mind.busy_until = opts.healing_time + now;
        done = true;
        return true;
    };
    if (t.heal_cost >= 1) {
        const bool undead_leader =
            !a.troops.empty() && nature_of(c, a.troops[0].unit) == Nature::Undead;
        // The place heals an army when some recruit entry matches its leader in being undead or
        // not. Stock plays no part, so a sold-out entry is enough.
        const bool offered =
            std::any_of(l.recruits.begin(), l.recruits.end(), [&](const world::Recruit& r) {
                return (nature_of(c, r.unit) == Nature::Undead) == undead_leader;
            });
        if (offered) {
            for (Troop& troop : a.troops) {
                if (troop.died_at) continue;
                const auto [hp, max] = troop_hp(c, troop);
                if (hp >= max) continue;
                const double per = 100.0 / static_cast<double>(opts.healing_const);
                const double cost = c.unit(troop.unit).cost;
                const std::int64_t raw =
                    fpu_round(static_cast<double>(hp) * (cost / per) / static_cast<double>(max));
                serve(troop, place_price(l, a, base::sat_narrow<std::int32_t>(raw)));
            }
        }
    }
    const bool raises =
        l.kind == world::LocationKind::Town || l.kind == world::LocationKind::Church;
    if (raises && t.revive_cost > 0 && !a.troops.empty()) {
        std::vector<bool> passed(a.troops.size(), false);
        // Each round either raises the worthiest fallen troop or marks it as passed, so the loop
        // ends. After a refusal it goes on, as a troop of less worth may have a price the army can
        // still pay. On equal worth the earlier troop comes first.
        for (;;) {
            std::optional<std::size_t> best;
            std::int64_t best_worth = 0;
            for (std::size_t k = 0; k < a.troops.size(); ++k) {
                if (!a.troops[k].died_at || passed[k]) continue;
                const std::int64_t w = troop_worth(c, a.troops[k], a.mind.defence);
                if (!best || w > best_worth) {
                    best = k;
                    best_worth = w;
                }
            }
            if (!best) break;
            Troop& troop = a.troops[*best];
            const std::int64_t raw =
                fpu_round(opts.resurect_const / 100.0 * c.unit(troop.unit).cost);
            const std::int32_t price = place_price(l, a, base::sat_narrow<std::int32_t>(raw));
            // serve has already cleared hurt, so a raised troop returns without wounds.
            if (serve(troop, price)) {
                troop.died_at.reset();
                troop.kept_death.reset();
            } else {
                passed[*best] = true;
            }
        }
    }
    return done;
}

}  // namespace rules::ai
