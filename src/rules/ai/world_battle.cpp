/*
 * Fights out a battle between an army and another army or a building's defenders, and settles its
 * results in the world. Both sides are copied into a battle, and its fighters are then matched
 * back by position to the troops and stationed units. Wounds and deaths are written first;
 * experience, gold, gear, news and the removal of a beaten army follow in that order. Later steps
 * read what earlier ones wrote, and references to the armies are used only until army_beaten is
 * called, after which armies are found by uid.
 */
#include "rules/ai/world_battle.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/beaten.h"
#include "rules/ai/growth.h"
#include "rules/ai/plan.h"
#include "rules/ai/report.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/ai/step_run.h"
#include "rules/battle/battle.h"
#include "rules/game/game.h"
#include "rules/records/clash.h"
#include "runtime/i18n.h"

namespace rules::ai {

namespace {

using content::ItemId;
using world::LocationKind;

// A garrison troop or a stationed unit, as one wearer of a building's loot.
struct PlaceWearer {
    // Exactly one of the two is set. They point into the garrison and stationed lists, which must
    // not change size while a wearer is in use.
    world::Troop* troop = nullptr;
    units::Unit* unit = nullptr;

    std::optional<std::int32_t> gain_of(const content::Content& c, ItemId item,
                                        std::int32_t defence) const {
        return troop ? troop->gain_of(c, item, defence) : unit->gain_of(c, item, defence);
    }
    void wear_item(const content::Content& c, ItemId item) {
        if (troop) {
            troop->wear_item(c, item);
        } else {
            unit->wear_item(c, item);
        }
    }
};

template <class Worn>
void take_off(Worn& worn, std::vector<ItemId>& loot) {
    for (auto& cell : worn) {
        // The cell is emptied as its item goes to the loot, so no item is in both places.
        if (cell) loot.push_back(*std::exchange(cell, std::nullopt));
    }
}

std::int32_t gold_div(const content::Content& c) {
    // A setting below 2 acts as 1, which also rules out a division by 0.
    const std::int32_t d = c.globals().victory_gold_div;
    return d < 2 ? 1 : d;
}

bool walled(LocationKind k) {
    return k == LocationKind::Town || k == LocationKind::Castle || k == LocationKind::Fort;
}

// The fighters of one side's troops: hit points written back, fallen ones
// dated.
void damage_troops(const content::Content& c, const battle::Battle& b, std::size_t first,
                   std::span<const std::uint64_t> sources, std::vector<world::Troop>& troops,
                   std::uint64_t now) {
    // Fighter first + k belongs to troops[sources[k]], so the troop list must still be in the
    // order it had when the side was made. With a maximum of 40 and 25 hit points left, the troop
    // is hurt by 15.
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const battle::Fighter& f = b.fighters[first + k];
        world::Troop& t = troops[sources[k]];
        if (f.hp > 0) {
            const std::int32_t max = troop_hp(c, t).second;
            t.hurt = std::max(base::saturating_sub(max, f.hp), 0);
        } else if (!t.died_at) {
            // A troop that already had a date of death keeps it.
            t.died_at = now;
            t.kept_death.reset();
        }
    }
}

// A surviving army's fallen leader stands again with one hit point.
void raise_leader(const content::Content& c, std::vector<world::Troop>& troops) {
    // The leader is the first troop. A maximum of 40 leaves it hurt by 39.
    if (troops.empty() || !troops.front().died_at) return;
    world::Troop& t = troops.front();
    t.died_at.reset();
    t.kept_death.reset();
    t.hurt = troop_hp(c, t).second - 1;
}

// The experience each standing fighter of a side earned, for the troop it
// came from.
void award_troops(game::Game& g, const battle::Battle& b, battle::Team team, std::size_t first,
                  std::span<const std::uint64_t> sources, std::vector<world::Troop>& troops,
                  std::vector<ItemId>& loot) {
    const content::Content& c = *g.content;
    const std::int32_t percent = c.globals().ai_expirience_percent;
    for (const auto& [fighter, xp] : b.xp_awards(team)) {
        // Awards outside this range belong to others, such as the stationed units of a stormed
        // building. Testing fighter < first first keeps the subtraction from wrapping.
        if (fighter < first || fighter - first >= sources.size()) continue;
        ai_gain_xp(c, g.rng, troops[sources[fighter - first]], xp, percent, loot);
    }
}

}  // namespace

// Returns whether the defender is out of the fight. A target with nobody in it counts as beaten at
// once, with no battle counted and no gold or news.
bool ai_battle(game::Game& g, std::size_t attacker, Target target, std::size_t defender) {
    const content::Content& c = *g.content;
    auto& armies = g.world.armies;
    const bool storm = target == Target::Building;
    if (storm) {
        const world::Location& l = g.world.locations.at(defender);
        if (l.garrison.empty() && l.stationed.empty()) return true;
    } else if (armies.at(defender).troops.empty()) {
        return true;
    }

    const Side a = army_side(g, attacker, false);
    const Side d =
        storm ? defenders(g, g.world.locations[defender]) : army_side(g, defender, false);
    // The living stationed units that fought, after the garrison troops.
    std::vector<std::size_t> stationed;
    if (storm) {
        const world::Location& l = g.world.locations[defender];
        for (std::size_t i = 0; i < l.stationed.size(); ++i) {
            // Chosen before the results are written, because the hit points tell who took part
            // only until then.
            if (l.stationed[i].unit.hp > 0) stationed.push_back(i);
        }
    }
    const battle::Battle b = [&] {
        // The loan ends with this block, so the records are held only for the fight itself.
        const auto loan = g.sim_cache.borrow();
        return fight(g.content, a, d, true, loan->records);
    }();
    ++g.ai_stats.battles;
    ++g.battles;
    const std::uint64_t now = g.clock.whole();

    const std::int64_t a_left = standing_strength(b, 0);
    const std::int64_t d_left = standing_strength(b, 1);
    // Both sides can be out at once, so the branches below test each side on its own.
    const bool a_out = a_left == 0;
    const bool d_out = d_left == 0;
    const std::size_t d_first = a.units.size();
    const std::size_t n_garrison = d.troops.size();

    world::Army& att = armies[attacker];
    world::Location* place = storm ? &g.world.locations[defender] : nullptr;
    world::Army* foe = storm ? nullptr : &armies[defender];
    std::vector<world::Troop>& d_troops = storm ? place->garrison : foe->troops;

    damage_troops(c, b, 0, a.troops, att.troops, now);
    damage_troops(c, b, d_first, d.troops, d_troops, now);
    for (std::size_t k = 0; k < stationed.size(); ++k) {
        units::Unit& u = place->stationed[stationed[k]].unit;
        // Stationed units come after the garrison in the battle: with 4 attackers and 3 garrison
        // troops the first of them is fighter 7.
        u.hp = std::max(b.fighters[d_first + n_garrison + k].hp, 0);
        if (u.hp < 1) u.died_at = now;
    }

    mark_dirty(armies, att.uid);
    if (foe) mark_dirty(armies, foe->uid);

    std::vector<ItemId> loot;
    const bool peasant = att.ai.style == Style::Peasant;
    if (!a_out) {
        award_troops(g, b, battle::Team::Player, 0, a.troops, att.troops, loot);
        // Done before the loop below, so a fallen leader of a surviving army keeps its gear.
        // Experience comes earlier still, from the battle's own result.
        raise_leader(c, att.troops);
        for (world::Troop& t : att.troops) {
            if (t.died_at) take_off(t.worn, loot);
        }
    } else {
        // A beaten peasant army loses gold only when it stormed a building. A purse below the
        // minimum is taken whole, a larger one by its share: with a minimum of 100 and a divisor
        // of 3, 80 gives 80 and 300 gives 100.
        if (storm || !peasant) {
            const std::int32_t gold = att.gold;
            const std::int32_t taken =
                gold < c.globals().min_victory_gold ? gold : gold / gold_div(c);
            att.gold = base::saturating_sub(att.gold, taken);
            std::int32_t prize = taken;
            // The wage bill is added to the prize without being taken from the attacker. It is
            // still the one from before the battle, as it is worked out again only further down.
            if (att.ai.style == Style::Feudal)
                prize = base::saturating_add(prize, att.mind.wage_bill);
            std::int32_t& to = storm ? place->treasure_gold : foe->gold;
            to = base::saturating_add(to, prize);
        }
        for (world::Troop& t : att.troops) take_off(t.worn, loot);
    }

    if (!d_out) {
        award_troops(g, b, battle::Team::Enemy, d_first, d.troops, d_troops, loot);
        if (storm) {
            const std::int32_t percent = c.globals().ai_expirience_percent;
            for (const auto& [fighter, xp] : b.xp_awards(battle::Team::Enemy)) {
                // For a fighter of the attacking side this wraps round, but the first test below
                // skips it before k is used.
                const std::size_t k = fighter - d_first;
                if (fighter < d_first + n_garrison || k - n_garrison >= stationed.size()) continue;
                stationed_gain_xp(c, g.rng, place->stationed[stationed[k - n_garrison]].unit, xp,
                                  percent, loot);
            }
        } else {
            raise_leader(c, d_troops);
        }
        for (world::Troop& t : d_troops) {
            if (t.died_at) take_off(t.worn, loot);
        }
        if (storm) {
            for (world::Stationed& s : place->stationed) {
                if (s.unit.hp < 1) take_off(s.unit.items, loot);
            }
        }
    } else {
        // A victorious peasant army takes no gold. A walled place pays its sums undivided, another
        // building a share of its treasure, and an army a share of its purse plus, unless it is
        // peasant, its wage bill.
        if (!peasant) {
            std::int32_t won = 0;
            if (storm && walled(place->kind)) {
                won = base::saturating_add(
                    base::saturating_add(place->gold_income, place->treasure_gold),
                    place->tribute_gold);
                place->tribute_gold = 0;
            } else if (storm) {
                won = place->treasure_gold / gold_div(c);
                place->treasure_gold = base::saturating_sub(place->treasure_gold, won);
            } else {
                won = foe->gold / gold_div(c);
                foe->gold = base::saturating_sub(foe->gold, won);
                if (foe->ai.style != Style::Peasant)
                    won = base::saturating_add(won, foe->mind.wage_bill);
            }
            att.gold = base::saturating_add(att.gold, won);
        }
        if (storm) {
            // The gear has to be taken off before the lists are cleared, or it would be lost with
            // its wearers.
            for (world::Troop& t : place->garrison) take_off(t.worn, loot);
            for (world::Stationed& s : place->stationed) take_off(s.unit.items, loot);
            place->garrison.clear();
            place->stationed.clear();
        } else {
            for (world::Troop& t : foe->troops) take_off(t.worn, loot);
        }
    }

    if (!loot.empty()) {
        // The loot goes to the side with more strength left standing. On a tie, also when both are
        // at 0, it goes to the defending side.
        if (a_left > d_left) {
            redistribute(c, att.troops, att.items, loot, att.mind.defence);
        } else if (storm) {
            std::vector<PlaceWearer> wearers;
            // After a lost storm both lists are empty, so there is nobody to wear anything and the
            // loot can only go to the treasure pool.
            for (world::Troop& t : place->garrison) wearers.push_back({&t, nullptr});
            for (world::Stationed& s : place->stationed) wearers.push_back({nullptr, &s.unit});
            // The treasure is the building's pool: what nobody puts on lies
            // there, the most valuable first, as many as a pool holds.
            std::vector<std::uint32_t> pool;
            pool.reserve(place->treasure.size());
            for (const ItemId item : place->treasure) pool.push_back(item.value);
            hand_out(c, std::span<PlaceWearer>(wearers), pool, loot, place->garrison_defence);
            place->treasure.clear();
            for (const std::uint32_t item : pool) place->treasure.push_back(ItemId(item));
        } else {
            redistribute(c, foe->troops, foe->items, loot, foe->mind.defence);
        }
    }

    if (storm) place->strengths_bare = false;
    for (world::Army* army : {&att, foe}) {
        if (!army) continue;
        // Worked out after the prizes, which needed the old bill, and after the loot, so that it
        // fits the troops as they now are.
        army->mind.wage_bill = totals(c, army->troops, 0).wages;
        army->mind.strength_bd = army->mind.defence;
    }

    // The news, while both sides are still on the map.
    if (a_out != d_out) {
        Clash clash;
        clash.winner = a_out ? (storm ? building_name(*place) : std::string(foe->shown_name()))
                             : std::string(att.shown_name());
        clash.loser = a_out ? std::string(att.shown_name())
                            : (storm ? building_name(*place) : std::string(foe->shown_name()));
        clash.winner_building = storm && a_out;
        clash.loser_building = storm && !a_out;
        const map::Tile at = att.tile(g.world.map);
        clash.tile = {at.x, at.y};
        clash.at = base::sat_narrow<std::uint32_t>(now);
        if (g.clashes.size() >= CLASH_LIMIT) g.clashes.erase(g.clashes.begin());
        g.clashes.push_back(std::move(clash));
    }
    if (!storm && (d_out || a_out)) {
        // If both armies are out, the attacker is named as the winner, in line with the value
        // returned.
        const map::Tile at = att.tile(g.world.map);
        const std::string winner = army_name(d_out ? att : *foe);
        const std::string loser = army_name(d_out ? *foe : att);
        report(g,
               i18n::fill(i18n::tr("{winner} defeated {loser}."),
                          {{"winner", winner}, {"loser", loser}}),
               {at.x, at.y}, false);
    } else if (storm && a_out) {
        report(g,
               i18n::fill(i18n::tr("{name} fell at the walls of {place}."),
                          {{"name", army_name(att)}, {"place", building_name(*place)}}),
               place->tile, std::holds_alternative<world::PlayerOwner>(place->owner));
    }

    // Copied now because army_beaten may shift or remove armies, after which att and foe can no
    // longer be relied on.
    const std::uint32_t uid = att.uid;
    if (a_out) {
        // The mark makes scan pass over this army, so others no longer meet it or plan because of
        // it.
        att.battle_mark = true;
        att.mind.standing.reset();
    }
    const std::optional<std::uint32_t> foe_uid =
        foe ? std::optional<std::uint32_t>(foe->uid) : std::nullopt;
    // Comes after the news and the loot, which still need the beaten army's name, troops and
    // items.
    if (foe && d_out) army_beaten(g, defender, true);

    if (!a_out) {
        if (const auto i = army_by_uid(g, uid)) rescore_buildings(g, *i);
    }
    if (foe_uid && !d_out) {
        if (const auto i = army_by_uid(g, *foe_uid)) rescore_buildings(g, *i);
    }
    if (const auto i = army_by_uid(g, uid)) {
        settle_index(g, *i);
        // Looked up again after settle_index, in case that moved or removed the army. A countdown
        // of 0 makes its next scan ask for a plan.
        if (const auto j = army_by_uid(g, uid)) g.world.armies[*j].mind.countdown = 0;
    }
    return d_out;
}

std::vector<Clash> take_clashes(game::Game& g) {
    // During a pause the caller gets nothing and the list stays; the first call after it hands
    // over everything gathered and leaves the list empty.
    if (g.pause) return {};
    return std::exchange(g.clashes, {});
}

bool army_beaten_by_anyone(const game::Game& g, std::uint8_t id) {
    return g.beaten_armies.contains(id) || g.ai_beaten.contains(id);
}

}  // namespace rules::ai
