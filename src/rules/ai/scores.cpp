/*
 * Rates how much an AI army wants each place or opponent, from its gold, its relations, its
 * strength and simulated battles. Troops become battle sides and running costs become spare gold;
 * the place score combines these into a village, a purchase, an attack and a garrison value and
 * keeps the smallest positive one. Zero means nothing to do there and -1 means stay away. Battles
 * run through the game's shared simulation cache, so the scoring functions take a mutable game. A
 * full rescore prepares the army's inputs once, then stores one score per location in the army's
 * mind.
 */
#include "rules/ai/scores.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <variant>

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/growth.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/start.h"
#include "rules/records/sim_cell.h"

namespace rules::ai {

using world::LocationKind;

// Each option holds five columns, one per AI model. Models above 4 share the last column, so model
// 7 reads column 4, and an option that is not set counts as 0.
Priorities Priorities::of(const ka::data::GlobalOptions& o, std::uint64_t model) {
    const std::size_t col = static_cast<std::size_t>(std::min<std::uint64_t>(model, 4));
    const auto at = [col](const ka::data::IntArray5& v) { return v ? (*v)[col] : 0; };
    Priorities p;
    p.min_atack_army_target = at(o.min_atack_army_target);
    p.min_atack_castle_target = at(o.min_atack_castle_target);
    p.min_random_target = at(o.min_random_target);
    p.min_talking_target = at(o.min_talking_target);
    p.min_healing_target = at(o.min_healing_target);
    p.max_healing_target = at(o.max_healing_target);
    p.min_garrison_target = at(o.min_garrison_target);
    p.max_garrison_target = at(o.max_garrison_target);
    p.min_purchase_target = at(o.min_purchase_target);
    p.max_purchase_target = at(o.max_purchase_target);
    p.gold_purchase_target = at(o.gold_purchase_target);
    p.min_village_target = at(o.min_village_target);
    p.max_village_target = at(o.max_village_target);
    p.gold_village_target = at(o.gold_village_target);
    return p;
}

std::array<std::int32_t, 4> scan_ranges(const content::Content& content) {
    const ka::data::GlobalOptions& g = content.globals();
    return {g.ai_distance[0], g.ai_distance[1], g.ai_distance[2], g.ai_get_path_distance};
}

std::int32_t upkeep_days(const content::Content& content) {
    return content.globals().need_upkeep_day;
}

// A leader hires units of its own nature; a leader of unit 74 also hires every other nature except
// Undead.
bool may_hire(const content::Content& content, content::UnitId leader, content::UnitId unit) {
    const ka::data::Nature nature = content.unit(unit).nature;
    if (nature == content.unit(leader).nature) return true;
    return leader.value == 74 && nature != ka::data::Nature::Undead;
}

// The hero comes first, and its index 0 is no army index, so readers must test the hero flag
// before using it. The other entries are positions in the world's army list and go stale if that
// list is reordered.
std::vector<SideRef> sides(const game::Game& game) {
    std::vector<SideRef> out{{true, 0}};
    const auto& armies = game.world.armies;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        if (armies[i].ai.enabled && !armies[i].battle_mark) out.push_back({false, i});
    }
    return out;
}

namespace {

std::int32_t narrow32(std::int64_t v) {
    return base::sat_narrow<std::int32_t>(v);
}

const world::Army& army_at(const game::Game& game, std::size_t army) {
    if (army >= game.world.armies.size()) base::panic("no army at that index");
    return game.world.armies[army];
}

const world::Location& location_at(const game::Game& game, std::size_t location) {
    if (location >= game.world.locations.size()) base::panic("no location at that index");
    return game.world.locations[location];
}

// What the army can spend after keeping a reserve, never more than the gold it holds; the result
// may be negative. With upkeep 90 and wages 60 the reserve is (180 + 60) / 3 = 80.
std::int64_t spare_of(const game::Game& game, const world::Army& a, const Totals& t) {
    const std::int64_t reserve = (2 * std::int64_t{t.upkeep} + t.wages) / 3;
    const std::int64_t daily = std::int64_t{a.mind.income} + a.mind.village_avg;
    std::int64_t spare;
    if (a.ai.style == Style::Feudal) {
        const std::int64_t days = upkeep_days(*game.content);
        // Feudal armies look a whole upkeep period ahead, counting one day less of income than of
        // reserve. Gold 500, daily income 40, reserve 80 and 3 days give 500 + 80 - 240 = 340,
        // where the other styles get 500 + 40 - 80 = 460.
        spare = std::int64_t{a.gold} + (days - 1) * daily - days * reserve;
    } else {
        spare = std::int64_t{a.gold} + daily - reserve;
    }
    return std::min<std::int64_t>(a.gold, spare);
}

bool owns(const world::Location& l, const world::Army& a) {
    const auto* owner = std::get_if<world::ArmyOwner>(&l.owner);
    return owner && owner->id == a.id;
}

// The location's attitude to an army of the faction: its own for faction
// 1, its relation byte for 2 to 4, none for others.
std::optional<std::int8_t> place_attitude(const world::Location& l, std::uint8_t faction) {
    if (faction == 1) return l.attitude;
    if (faction >= 2 && faction <= 4) return world::signed_byte(l.relations[faction - 1]);
    return std::nullopt;
}

// Factions 1 to 4 sit at indexes 0 to 3; any other faction counts as neutral, 0.
std::int8_t relation_to(const world::Army& a, std::uint8_t faction) {
    if (faction < 1 || faction > 4) return 0;
    return world::signed_byte(a.ai.relations[faction - 1]);
}

// A patrol of radius 0 without a goal: the army holds its spot, which makes it a guard for the
// place it stands at.
bool standing_still(const world::Army& a) {
    return a.patrols && a.patrol_radius == 0 && !a.mind.goal;
}

bool fortified(LocationKind k) {
    return k == LocationKind::Town || k == LocationKind::Castle || k == LocationKind::Fort ||
           k == LocationKind::Ruins;
}

// The loan is held until the outcome has been returned by value, so callers keep nothing that
// points into the cache.
SimOutcome simulate(game::Game& game, const Side& a, const Side& b) {
    const auto loan = game.sim_cache.borrow();
    return loan->get(game.content, a, b);
}

}  // namespace

std::int32_t spare_gold_raw(const game::Game& game, std::size_t army) {
    const world::Army& a = army_at(game, army);
    return narrow32(spare_of(game, a, totals(*game.content, a.troops, a.mind.defence)));
}

// For callers that already have the army's totals; they must belong to this army's present troops
// and defence.
std::int32_t spare_gold_raw(const game::Game& game, std::size_t army, const Totals& totals) {
    return narrow32(spare_of(game, army_at(game, army), totals));
}

std::int32_t spare_gold(const game::Game& game, std::size_t army) {
    return std::max(spare_gold_raw(game, army), 0);
}

// The living garrison plus the stationed units. Only garrison units get an entry in the troop
// index list, so they must come first: entry n then belongs to unit n, and units past the end of
// that list are stationed ones.
Side defenders(const game::Game& game, const world::Location& l) {
    Side s;
    for (std::size_t i = 0; i < l.garrison.size(); ++i) {
        if (l.garrison[i].died_at) continue;
        s.units.push_back(game::troop_unit_stats(*game.content, l.garrison[i]).first);
        s.troops.push_back(i);
    }
    for (const world::Stationed& st : l.stationed) {
        if (st.unit.hp <= 0) continue;
        s.units.push_back(st.unit);
    }
    s.defence = l.garrison_defence;
    s.strength = l.garrison_defence;
    s.flag = l.strengths_bare;
    return s;
}

// With `own` set, unpaid troops are left out too, so an army judges its own chances without them
// while an opponent is counted with all its living troops.
Side army_side(const game::Game& game, std::size_t army, bool own) {
    const world::Army& a = army_at(game, army);
    Side s;
    for (std::size_t i = 0; i < a.troops.size(); ++i) {
        const world::Troop& t = a.troops[i];
        if (t.died_at || (own && t.unpaid)) continue;
        s.units.push_back(game::troop_unit_stats(*game.content, t).first);
        s.troops.push_back(i);
    }
    s.defence = a.mind.defence;
    s.strength = a.mind.strength_bd;
    return s;
}

// Scores one opponent, either another army or the hero's squad; for the hero `object` is not read.
// The planner's side is passed in so that one build serves many opponents.
std::int32_t army_score_of(game::Game& game, std::size_t planner, bool is_army, std::size_t object,
                           const Side& own) {
    const world::Army& a = army_at(game, planner);
    Side other;
    std::uint32_t speed;
    std::int8_t mine;
    std::int8_t theirs = 0;
    if (is_army) {
        const world::Army& o = army_at(game, object);
        other = army_side(game, object, false);
        speed = std::max<std::uint32_t>(o.speed, 1);
        mine = relation_to(a, o.faction);
        theirs = relation_to(o, a.faction);
    } else {
        for (std::size_t i = 0; i < game.squad.size(); ++i) {
            if (game.squad[i].hp <= 0) continue;
            other.units.push_back(game.squad[i]);
            other.troops.push_back(i);
        }
        std::optional<std::size_t> at = game.location;
        if (!at) at = game.world.location_covering(game::tile(game));
        if (at && *at < game.world.locations.size()) {
            const world::Location& l = game.world.locations[*at];
            // The hero gets the place's defence bonus only where the place is neutral or well
            // disposed to him; elsewhere his defence stays at the side's default.
            if (std::holds_alternative<world::NeutralOwner>(l.owner) || l.attitude >= 1) {
                other.defence = std::max(l.garrison_defence, 0);
            }
        }
        other.strength = game.hero_strength_bd;
        speed = game.speed_set ? *game.speed_set : (game.archetype == 3 ? 4u : 5u);
        mine = world::signed_byte(a.ai.relations[0]);
    }

    const SimOutcome sim = simulate(game, own, other);

    std::int8_t attitude;
    // Hostility from either side makes the pair hostile, but its depth comes from the planner
    // alone: 2 against -3 gives -1, while -3 against 2 gives -3.
    if (mine < 0 || theirs < 0) {
        attitude = mine < -1 ? mine : std::int8_t{-1};
    } else {
        // Friendly pairs take the rounded-down mean, 3 and 2 giving 2. The hero has no feeling of
        // his own here, so a relation of 4 to him counts as 2.
        attitude = static_cast<std::int8_t>(((std::int32_t{mine} + theirs) / 2) & 0x7F);
    }
    const content::Content& c = *game.content;
    const Priorities p = Priorities::of(c.globals(), a.ai.model);
    return army_score(sim, a.ai.aggression, attitude, p.min_atack_army_target,
                      c.globals().zero_density, narrow32(std::max<std::uint32_t>(a.speed, 1)),
                      narrow32(std::int64_t{speed}), c.globals().battle_end_turn);
}

std::int32_t building_score(game::Game& game, std::size_t army, std::size_t location) {
    const world::Army& a = army_at(game, army);
    const Side own = army_side(game, army, true);
    const std::vector<SideRef> list = sides(game);
    const std::int32_t spare = spare_gold(game, army);
    const Totals t = totals(*game.content, a.troops, a.mind.defence);
    return building_score_with(game, army, location, spare, t.strength, own, list);
}

// Expects inputs made for this same army: spare gold of at least 0, the strength of all its
// troops, its side without unpaid troops, and the current side list. Stale inputs give a wrong
// score without any error.
std::int32_t building_score_with(game::Game& game, std::size_t army, std::size_t location,
                                 std::int32_t spare, std::int32_t strength, const Side& own,
                                 const std::vector<SideRef>& list) {
    const world::Army& a = army_at(game, army);
    const world::Location& l = location_at(game, location);
    const content::Content& c = *game.content;
    const ka::data::GlobalOptions& g = c.globals();

    if (l.kind == LocationKind::StoneBridge || l.kind == LocationKind::WoodenBridge) return 0;
    if (a.battle_mark) return 0;
    const bool own_place = owns(l, a);
    const Priorities p = Priorities::of(g, a.ai.model);

    // Village.
    std::int64_t village = 0;
    if (l.tribute_gold != 0 && (l.kind == LocationKind::Village || own_place)) {
        // A larger tribute lowers the value and so makes the place more attractive. Tribute 50,
        // spare 100 and a gold target of 100 give a share of 0.75; with bounds 20 and 100 the
        // value is 20 + 60 = 80.
        const double share =
            1.0 - static_cast<double>(l.tribute_gold) /
                      (static_cast<double>(spare) + static_cast<double>(p.gold_village_target));
        const double span = static_cast<double>(p.max_village_target) - p.min_village_target;
        // A tribute above the sum makes the share negative, so the floor of 0 keeps the value from
        // falling below the minimum.
        village =
            std::int64_t{p.min_village_target} + std::max<std::int64_t>(0, fpu_round(span * share));
        if (a.ai.style != Style::Feudal) village *= 3;
    }

    // Purchase.
    std::int64_t purchase = 0;
    const std::optional<std::int8_t> toward = place_attitude(l, a.faction);
    // Only a known negative attitude rules out buying; a faction without an attitude here may
    // still buy.
    if (spare > 0 && !(toward && *toward < 0)) {
        std::int64_t goods = 0;
        const std::int64_t troops = static_cast<std::int64_t>(a.troops.size());
        if (troops <= 11) {
            std::int64_t cost_sum = 0;
            std::int64_t count_sum = 0;
            for (const world::Recruit& r : l.recruits) {
                if (!a.troops.empty() && !may_hire(c, a.troops.front().unit, r.unit)) continue;
                // An unlimited stock offers as many as any army can take.
                const std::int64_t count = std::max<std::int64_t>(r.stock.value_or(12), 0);
                cost_sum += count * c.unit(r.unit).cost;
                count_sum += count;
            }
            // The average price times the troops that fit. Four recruits at 50 and two at 80
            // average 60; an army of 9 has room for 3, so the goods are worth 180.
            if (count_sum >= 1) goods = cost_sum / count_sum * std::min(12 - troops, count_sum);
        }
        if (l.shop) {
            std::int64_t price_sum = 0;
            std::int64_t count = 0;
            for (const auto& place : l.shop->places) {
                if (!place) continue;
                const std::int64_t price = item_value(c, place->item);
                if (price > spare) continue;
                price_sum += price;
                ++count;
            }
            // Free equipment cells across the whole army cap how many shop items count, just as
            // free troop places cap recruits.
            std::int64_t empty = 0;
            for (const world::Troop& t : a.troops) {
                for (const auto& cell : t.worn) empty += cell ? 0 : 1;
            }
            const std::int64_t goods2 = count > 0 ? price_sum / count * std::min(empty, count) : 0;
            // Recruits and shop goods are not added up; the larger of the two stands for the
            // place.
            if (goods == 0 || goods2 > goods) goods = goods2;
        }
        if (goods >= 1) {
            const double gold = p.gold_purchase_target;
            // More spare gold or more goods lower the value. A gold target of 100, bounds 10 and
            // 50, spare 200 and goods 200 give 25 + 5 = 30. Both divisors are at least 1 here.
            purchase = fpu_round(gold * p.max_purchase_target / static_cast<double>(spare) +
                                 p.min_purchase_target * gold / static_cast<double>(goods));
        }
    }

    // Attack.
    std::int64_t attack = 0;
    if (fortified(l.kind)) {
        const std::int8_t byte = relation_to(a, l.faction);
        bool enemy =
            (byte < 0 || (toward && *toward < 0)) && !own_place && a.ai.style != Style::Peasant;
        // A town needs a faction relation below -2; its own bad attitude is not enough to make it
        // a target.
        if (l.kind == LocationKind::Town && byte >= -2) enemy = false;
        if (enemy) {
            // Richer places get a lower base: a target of 40 with income 19 gives 2000 / 20 = 100.
            // The floor of 1 matters because 0 would read as no attack at all.
            std::int64_t base =
                std::max<std::int64_t>(fpu_round(static_cast<double>(p.min_atack_castle_target) *
                                                 50.0 / (static_cast<double>(l.gold_income) + 1.0)),
                                       1);
            const bool defended = !l.garrison.empty() || !l.stationed.empty();
            bool barred = false;
            if (defended) {
                const SimOutcome sim = simulate(game, own, defenders(game, l));
                // A simulated battle without losses, or one that ran to the turn limit, decides
                // nothing, so the base stays as it is.
                if ((sim.a_after < sim.a_before || sim.b_after < sim.b_before) &&
                    sim.turns != g.battle_end_turn) {
                    const std::int64_t d1 = std::min(sim.b_before, sim.b_after);
                    const std::int64_t a1 = std::min(sim.a_before, sim.a_after);
                    const auto raise = [&] {
                        // Surviving defenders and the attacker's own losses both add to the value.
                        // With density 2, a fifth of the defenders left and half the attackers
                        // left, 60 * (0.2 + 1 - 0.5) + 1 adds 43.
                        const double v =
                            g.zero_density * 30.0 *
                                (static_cast<double>(d1) / static_cast<double>(sim.b_before) + 1.0 -
                                 static_cast<double>(a1) / static_cast<double>(sim.a_before)) +
                            1.0;
                        base = std::max<std::int64_t>(base + fpu_round(v), 1);
                    };
                    if (a.ai.style == Style::Feudal) {
                        // Aggression is a percentage of the starting strength added to the
                        // survivors. At 0 the army must have something left; at 10, a start of 200
                        // adds 20 and the attack stands even with no survivors.
                        const std::int64_t push =
                            fpu_round(static_cast<double>(sim.a_before) * a.ai.aggression / 100.0);
                        if (a1 + push > 0) {
                            raise();
                        } else {
                            barred = true;
                        }
                    } else if (d1 > sim.b_before / 2) {
                        // Other styles hold back when more than half of the defence would survive:
                        // of 100, 51 bars the attack and 50 does not.
                        barred = true;
                    } else {
                        raise();
                    }
                }
            } else {
                base = base / 4 + 1;
            }
            // An empty place without income becomes a last resort: a target of 40 gives a base of
            // 2000, cut to 501 for lack of defenders, then raised to 25050.
            attack = barred ? -100000 : (!defended && l.gold_income == 0 ? base * 50 : base);

            for (const SideRef& s : list) {
                if (s.hero || s.army >= game.world.armies.size()) continue;
                const world::Army& guard = game.world.armies[s.army];
                if (!standing_still(guard) || guard.mind.standing != location) continue;
                // A stored negative score settles the matter without a simulation; otherwise the
                // guard is scored afresh. One guard the army should avoid bars the place, however
                // weak the garrison.
                const auto score = a.mind.scores.find(guard.uid);
                if (score != a.mind.scores.end() && score->second < 0) {
                    attack = -100000;
                } else if (army_score_of(game, army, true, s.army, own) < 0) {
                    attack = -100000;
                }
            }
        }
    }

    // Garrison.
    std::int64_t garrison = 0;
    if (own_place && fortified(l.kind)) {
        const std::int64_t gs = totals(c, l.garrison, l.garrison_defence).strength;
        const std::int64_t s = strength;
        const double span = static_cast<double>(p.max_garrison_target) - p.min_garrison_target;
        // The value grows with the ratio of the weaker side to the stronger: bounds 10 and 50 with
        // strengths 30 and 60 give 10 + 20 = 30. Equal strengths, both zero included, give no
        // garrison value, so neither division meets a zero.
        if (s < gs) {
            garrison = p.min_garrison_target +
                       fpu_round(span * static_cast<double>(s) / static_cast<double>(gs));
        } else if (s > gs) {
            garrison = p.min_garrison_target +
                       fpu_round(static_cast<double>(gs) * span / static_cast<double>(s));
        }
    }

    // A barred attack overrides the rest, even a good purchase at the same place.
    if (attack < 0) return -1;
    std::int64_t best = 0;
    for (const std::int64_t v : {village, purchase, attack, garrison}) {
        // Zero marks a value that does not apply and must not win: village 80, purchase 30, attack
        // 0 and garrison 0 give 30.
        if (v > 0 && (best == 0 || v < best)) best = v;
    }
    return narrow32(best);
}

// Scores every location against one snapshot of the army's gold, strength and sides.
void rescore_buildings(game::Game& game, std::size_t army) {
    const world::Army& a = army_at(game, army);
    const std::int32_t spare = spare_gold(game, army);
    const Totals t = totals(*game.content, a.troops, a.mind.defence);
    const Side own = army_side(game, army, true);
    const std::vector<SideRef> list = sides(game);
    std::vector<std::int32_t> scores;
    scores.reserve(game.world.locations.size());
    for (std::size_t i = 0; i < game.world.locations.size(); ++i) {
        scores.push_back(building_score_with(game, army, i, spare, t.strength, own, list));
    }
    // Entry n belongs to location n, which is why bridges and other places scoring 0 keep their
    // entry.
    game.world.armies[army].mind.buildings = std::move(scores);
}

}  // namespace rules::ai
