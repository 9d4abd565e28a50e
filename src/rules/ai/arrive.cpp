/*
 * Plays out an AI army's arrival on a tile and answers with a stance towards the hero. ai_arrive
 * runs ai_arrive_rules, which does the noon work, the meetings and then the building underfoot;
 * afterwards it follows up an attack goal and hands an army wiped out on the way to army_beaten. A
 * battle can move or remove armies, so the uid is carried through and indexes are looked up again
 * afterwards. The stance starts at 2; 0 comes from hostility to the hero, 1 from a talk.
 */
#include "rules/ai/arrive.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/arrive_battle.h"
#include "rules/ai/beaten.h"
#include "rules/ai/hire.h"
#include "rules/ai/report.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/ai/step_run.h"
#include "rules/ai/trade.h"
#include "rules/ai/upkeep.h"
#include "rules/game/game.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::ai {

namespace {

using game::Game;
using world::Army;
using world::Location;
using world::LocationKind;

// A counter restarts here after a talk. At neutral attitudes a meeting adds 1, so the hero can be
// talked to again at the 501st.
constexpr std::int32_t TALKED = -500;
constexpr std::int32_t SCORE_CAP = 10000;

bool adjacent(map::Tile a, map::Tile b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

bool bridge(const Location& l) {
    return l.kind == LocationKind::StoneBridge || l.kind == LocationKind::WoodenBridge;
}

bool on_bridge(const Game& g, map::Tile t) {
    const std::optional<std::size_t> at = g.world.location_covering(t);
    return at && bridge(g.world.locations[*at]);
}

// The army's attitude to a faction; 0 outside factions 1 to 4.
std::int8_t attitude_to(const Army& a, std::uint8_t faction) {
    if (faction < 1 || faction > 4) return 0;
    return world::signed_byte(a.ai.relations[faction - 1]);
}

// The army still in play: on the map and not wiped out.
std::optional<std::size_t> alive(const Game& g, std::uint32_t uid) {
    const std::optional<std::size_t> i = army_by_uid(g, uid);
    if (!i || g.world.armies[*i].battle_mark) return std::nullopt;
    return i;
}

// The hero's counter is a field of the army; other armies have theirs by uid, made at 0 when first
// asked for.
std::int32_t& counter_of(Army& a, std::uint32_t other_uid, bool hero) {
    return hero || other_uid == 0 ? a.talk : a.mind.talk[other_uid];
}

// Must run before a write by location index, as the list may be shorter than the world's. It never
// shrinks, and new entries are 0.
void grow_buildings(const Game& g, Army& a) {
    if (a.mind.buildings.size() < g.world.locations.size()) {
        a.mind.buildings.resize(g.world.locations.size(), 0);
    }
}

// Absent, zero and negative scores stay as they are. The product is taken in 64 bits before the
// cap: 300 becomes 900, 4000 becomes 10000.
void triple(std::map<std::uint32_t, std::int32_t>& scores, std::uint32_t uid) {
    const auto it = scores.find(uid);
    if (it == scores.end() || it->second <= 0) return;
    it->second =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{it->second} * 3, SCORE_CAP));
}

std::int32_t score_of(const Army& a, std::uint32_t uid) {
    const auto it = a.mind.scores.find(uid);
    return it == a.mind.scores.end() ? 0 : it->second;
}

// A talk: the army's plan settled, its counter of the other reset.
void talked(Game& g, std::size_t i, std::uint32_t other_uid, bool hero) {
    settle_index(g, i);
    Army& a = g.world.armies[i];
    a.mind.countdown = 0;
    counter_of(a, other_uid, hero) = TALKED;
}

// The meeting army's index and tile, looked up once until a battle, the only
// meeting that may move or remove armies.
struct Meeter {
    // False at the start and after a battle, which makes meet look the army up again.
    bool known = false;
    std::size_t index = 0;
    map::Tile here{};
    // Where the army's next talk counter is looked for first: the scan lists
    // the others in world order, and uids mostly rise with it. Valid while
    // the army is known.
    std::map<std::uint32_t, std::int32_t>::iterator next;
};

// The counter of the other as counter_of gives it, looked for after the last
// one this meeting round reached.
std::int32_t& next_counter(Army& a, std::uint32_t other_uid, bool hero, Meeter& me) {
    if (hero || other_uid == 0) return a.talk;
    // The iterator is a hint: a wrong guess costs time, not correctness, and an existing count is
    // kept.
    const auto it = a.mind.talk.try_emplace(me.next, other_uid, 0);
    me.next = std::next(it);
    return it->second;
}

// Meets the hero or another army of the scan; gives false when this army is
// gone afterwards.
bool meet(Game& g, std::uint32_t uid, const HeroGuard& guard, bool hero, std::uint32_t other_uid,
          std::uint8_t& stance, Meeter& me) {
    if (!me.known) {
        const std::optional<std::size_t> at = alive(g, uid);
        if (!at) return false;
        Army& own = g.world.armies[*at];
        me = {true, *at, own.tile(g.world.map), own.mind.talk.begin()};
    }
    const std::optional<std::size_t> i = me.index;
    std::optional<std::size_t> j;
    if (!hero) {
        j = alive(g, other_uid);
        if (!j || *j == *i) return true;
    }
    Army& a = g.world.armies[*i];
    const map::Tile here = me.here;
    std::int8_t mine = 0;
    std::int8_t theirs = 0;
    map::Tile there = guard.hero;
    if (hero) {
        mine = attitude_to(a, 1);
        if (a.faction >= 1 && a.faction <= 4) theirs = g.world.relation(1, a.faction);
    } else {
        const Army& o = g.world.armies[*j];
        mine = attitude_to(a, o.faction);
        theirs = attitude_to(o, a.faction);
        there = o.tile(g.world.map);
    }
    const bool hostile = mine < 0 || theirs < 0;
    if (!hostile) {
        std::int32_t& count = next_counter(a, other_uid, hero, me);
        // Counted before the distance test, so others in the scan who are out of reach add up too.
        // Attitudes 1 and 2 give 3 / 2 + 1 = 2.
        count = base::saturating_add(count, (std::int32_t{mine} + theirs) / 2 + 1);
    }
    if (!adjacent(here, there)) return true;

    const std::uint32_t key = hero ? 0 : other_uid;
    if (hostile) {
        // A foe inside a place it does not own is not fought here but made a better target: both
        // armies' scores of each other triple, or this army's score of the hero. Bridges do not
        // count as such places.
        const std::optional<std::size_t> held = g.world.location_covering(there);
        bool intruder = false;
        if (held && !bridge(g.world.locations[*held])) {
            const world::Owner& owner = g.world.locations[*held].owner;
            if (hero) {
                intruder = !std::holds_alternative<world::PlayerOwner>(owner);
            } else {
                intruder = !owns_place(g.world.locations[*held], g.world.armies[*j]);
            }
        }
        if (intruder) {
            triple(a.mind.scores, key);
            if (!hero) triple(g.world.armies[*j].mind.scores, uid);
            return true;
        }
        if (score_of(a, key) < 1) return true;
        if (hero) {
            // An army on a bridge does not turn on a hero aboard a ship; the check further down
            // does the same for armies with a ship.
            if (!(on_bridge(g, here) && g.ship && g.ship->aboard)) stance = 0;
            return true;
        }
        if (g.world.armies[*j].ai.ignored) return true;
        if (on_bridge(g, here) && g.world.armies[*j].ship != 0) return true;
        // The battle can renumber armies, so the cached index and counter position are dropped
        // before the uid is asked for again.
        arrival_battle(g, *i, Defender::Army, *j);
        me.known = false;
        return alive(g, uid).has_value();
    }
    if (!hero || guard.meetings) {
        if (hero && a.talk >= 1) stance = 1;
        // Between armies a talk happens at once; the hero's waits for the counter to reach 1 and
        // for guard.meetings. Both armies' counters restart, but this one alone is sent wandering.
        if (!hero || a.talk >= 1) {
            talked(g, *i, key, hero);
            ai_wander(g, *i);
            if (!hero) talked(g, *j, uid, false);
        }
    }
    return true;
}

// Takes the stormed building for the army, as its kind allows.
void take(Game& g, std::size_t i, std::size_t b) {
    Army& a = g.world.armies[i];
    Location& l = g.world.locations[b];
    switch (l.kind) {
        case LocationKind::Town:
            // A town changes hands only when this army's attitude to its faction is exactly -3;
            // otherwise a win changes nothing here.
            if (l.faction < 1 || l.faction > 4 || attitude_to(a, l.faction) != -3) return;
            break;
        case LocationKind::Village:
        case LocationKind::Castle:
        case LocationKind::Fort:
            break;
        case LocationKind::Altar:
        case LocationKind::Ruins:
            // The winner does not hold these: they turn neutral and skip the capture count, the
            // home and the report.
            l.owner = world::NeutralOwner{};
            l.faction = 3;
            l.attitude = 0;
            l.relations = {0, 0, 0, 0};
            return;
        default:
            return;
    }
    const bool was_player = std::holds_alternative<world::PlayerOwner>(l.owner);
    l.faction = a.faction;
    l.attitude = world::signed_byte(a.ai.relations[0]);
    l.relations = a.ai.relations;
    l.owner = world::ArmyOwner{a.id};
    l.cleared = false;
    if (!a.home) a.home = b;
    ++g.ai_stats.captures;
    if (was_player && g.story) g.triggers.lost_buildings.push_back(l.id);
    report(g,
           i18n::fill(i18n::tr("{name} took {place}."),
                      {{"name", army_name(a)}, {"place", building_name(l)}}),
           l.tile, was_player);
}

void settle_stand(Game& g, std::size_t i) {
    Army& a = g.world.armies[i];
    a.mind.wage_bill = totals(*g.content, a.troops, 0).wages;
}

// Storms the building when the army assaults it; gives false when the rules
// end here (the army attacks the hero inside, or is gone).
bool storm(Game& g, std::uint32_t uid, std::size_t b, std::uint8_t& stance) {
    // The caller has made sure the army is alive; dereferencing an empty result here would be
    // undefined.
    std::size_t i = *alive(g, uid);
    {
        Army& a = g.world.armies[i];
        Location& l = g.world.locations[b];
        if (!assaults(a, l)) {
            a.mind.standing = b;
            return true;
        }
        if (std::holds_alternative<world::PlayerOwner>(l.owner) && g.location == b) {
            stance = 0;
            return false;
        }
    }
    const world::Owner before = g.world.locations[b].owner;
    bool won = arrival_battle(g, i, Defender::Building, b);
    std::optional<std::size_t> at = alive(g, uid);
    if (!at) return false;
    i = *at;
    if (const auto* owner = std::get_if<world::ArmyOwner>(&before)) {
        const auto& armies = g.world.armies;
        for (std::size_t k = 0; k < armies.size(); ++k) {
            const Army& o = armies[k];
            // The owner's army standing in the place is a second fight, held whatever the first
            // one gave, and its result replaces the first. An army that is ignored, or is this
            // one, is not fought.
            if (o.id != owner->id || !o.ai.enabled || o.mind.standing != b) continue;
            if (k != i && !o.ai.ignored) {
                won = arrival_battle(g, i, Defender::Army, k);
                at = alive(g, uid);
                if (!at) return false;
                i = *at;
            }
            break;
        }
    }
    Army& a = g.world.armies[i];
    // A win makes the army stand here even when take leaves the owner as it was; a loss that it
    // survives leaves it standing nowhere.
    if (won) {
        take(g, i, b);
        a.mind.standing = b;
        a.mind.defence = g.world.locations[b].garrison_defence;
    } else {
        a.mind.standing.reset();
    }
    return true;
}

// The services of the building the army stands in.
void serve(Game& g, std::size_t i, std::size_t b) {
    const Army& a = g.world.armies[i];
    const Location& l = g.world.locations[b];
    const bool open =
        owns_place(l, a) || a.faction < 1 || a.faction > 4 || place_relation(l, a) >= 0;
    if (!open) return;
    bool touched = false;
    if (l.has_barracks) {
        // The call comes first in the expression, so an earlier true does not skip it.
        touched = ai_heal(g, i, b, g.clock.minutes) || touched;
        touched = ai_hire(g, i, b) || touched;
    }
    if (holds_garrison(g, i, b)) {
        touched = true;
        ai_buy_garrison(g, i, b);
        // Asked again in case buying changed the answer; the reshuffle needs a score still above
        // zero.
        if (holds_garrison(g, i, b)) arrival_reshuffle(g, i, b);
    }
    if (touched) mark_dirty(g.world.armies, g.world.armies[i].uid);
}

// Everything the building on the army's tile means; gives false when the
// rules end early (the army attacks the hero inside, or is gone).
bool arrive_at(Game& g, std::uint32_t uid, std::size_t b, std::uint8_t& stance) {
    if (!storm(g, uid, b, stance)) return false;
    const std::size_t i = *alive(g, uid);
    {
        Army& a = g.world.armies[i];
        const Location& l = g.world.locations[b];
        if (owns_place(l, a)) a.mind.defence = l.garrison_defence;
    }
    // A failed storm has cleared standing, so the beaten army gets no trade or services here, and
    // bridges are left out altogether.
    if (g.world.armies[i].mind.standing && !bridge(g.world.locations[b])) {
        Army& a = g.world.armies[i];
        if (a.ai.style != Style::Peasant) {
            Location& l = g.world.locations[b];
            if (a.ai.style == Style::Feudal && l.kind == LocationKind::Village &&
                l.tribute_gold != 0) {
                a.gold = base::saturating_add(a.gold, l.tribute_gold);
                a.mind.village_today = base::saturating_add(a.mind.village_today, l.tribute_gold);
                l.tribute_gold = 0;
                l.tribute_mana = 0;
            }
            ai_trade(g, i, b);
            serve(g, i, b);
        }
        settle_stand(g, i);
        settle_index(g, i);
        Army& after = g.world.armies[i];
        after.mind.strength_bd = after.mind.defence;
        after.mind.countdown = 0;
    }
    Army& a = g.world.armies[i];
    grow_buildings(g, a);
    // Zeroed last: holds_garrison reads this score while serving, and an earlier reset would stop
    // the garrison buying. It happens after a lost assault too, provided the army lives.
    a.mind.buildings[b] = 0;
    return true;
}

// An attack goal whose target is not an army sets hero and still gives nothing, so a caller has to
// test both.
std::optional<ArmyTarget> attack_goal(const Army& a, bool& hero) {
    hero = false;
    if (!a.mind.goal) return std::nullopt;
    const auto* attack = std::get_if<Attack>(&a.mind.goal->goal);
    if (!attack) return std::nullopt;
    if (const auto* target = std::get_if<ArmyTarget>(&attack->target)) return *target;
    hero = true;
    return std::nullopt;
}

}  // namespace

// Besides a nonzero garrison level and owning a town, castle or fort, the army needs a score above
// zero for the place. arrive_at zeroes that score after a visit, so the garrison is served again
// only once it has been raised.
bool holds_garrison(const Game& game, std::size_t army, std::size_t building) {
    const Army& a = game.world.armies[army];
    const Location& l = game.world.locations[building];
    if (a.ai.garrison_level == 0 || !owns_place(l, a)) return false;
    if (l.kind != LocationKind::Town && l.kind != LocationKind::Castle &&
        l.kind != LocationKind::Fort) {
        return false;
    }
    if (building >= a.mind.buildings.size()) return false;
    return a.mind.buildings[building] > 0;
}

std::uint8_t ai_arrive_rules(Game& game, std::uint32_t uid, const HeroGuard& guard,
                             std::span<const ScanEntry> scan) {
    std::optional<std::size_t> i = alive(game, uid);
    if (!i) return 2;
    {
        Army& a = game.world.armies[*i];
        // A home the army no longer owns gets a fresh score, replacing the zero a past visit may
        // have left.
        if (a.home && *a.home < game.world.locations.size() &&
            !owns_place(game.world.locations[*a.home], a)) {
            const std::size_t home = *a.home;
            const std::int32_t score = building_score(game, *i, home);
            Army& again = game.world.armies[*i];
            grow_buildings(game, again);
            again.mind.buildings[home] = score;
        }
    }
    ai_noon(game, *i);
    drop_fallen(game, *i);

    // The scan's armies by uid: battles below may remove armies.
    std::vector<std::pair<bool, std::uint32_t>> met;
    met.reserve(scan.size());
    for (const ScanEntry& e : scan) {
        if (e.hero) {
            met.emplace_back(true, 0);
        } else if (e.army < game.world.armies.size()) {
            met.emplace_back(false, game.world.armies[e.army].uid);
        }
    }
    std::uint8_t stance = 2;
    Meeter me;
    for (const auto& [hero, other] : met) {
        if (!meet(game, uid, guard, hero, other, stance, me)) return 2;
    }

    i = alive(game, uid);
    if (!i) return 2;
    const map::Tile here = game.world.armies[*i].tile(game.world.map);
    if (const std::optional<std::size_t> b = game.world.location_covering(here)) {
        arrive_at(game, uid, *b, stance);
        return alive(game, uid) ? stance : 2;
    }
    Army& a = game.world.armies[*i];
    // The army has left the place it stood in, so the defence it had there goes. Armies that stood
    // nowhere have nothing to undo.
    if (a.mind.standing) {
        a.mind.standing.reset();
        a.mind.defence = 0;
        a.mind.strength_bd = 0;
        settle_stand(game, *i);
    }
    return stance;
}

std::uint8_t ai_arrive(Game& game, std::uint32_t uid, const HeroGuard& guard,
                       std::span<const ScanEntry> scan) {
    std::uint8_t stance = ai_arrive_rules(game, uid, guard, scan);
    bool at_hero = false;
    if (const std::optional<std::size_t> i = alive(game, uid)) {
        bool hero_goal = false;
        const Army& a = game.world.armies[*i];
        const map::Tile here = a.tile(game.world.map);
        if (const std::optional<ArmyTarget> target = attack_goal(a, hero_goal)) {
            const auto& armies = game.world.armies;
            for (std::size_t k = 0; k < armies.size(); ++k) {
                // Matched by id, not uid. A match on the same tile or out of reach is passed over,
                // and the search goes on.
                if (armies[k].id != target->id) continue;
                const map::Tile there = armies[k].tile(game.world.map);
                if (there == here || !adjacent(here, there)) continue;
                if (k != *i) arrival_battle(game, *i, Defender::Army, k);
                break;
            }
        } else if (hero_goal && adjacent(here, guard.hero)) {
            at_hero = true;
        }
    }
    // An attack on the hero goes through only without the peace cheat and with meetings allowed;
    // otherwise the answer falls back to 2. A stance of 1 passes unchanged unless the hero is also
    // the attack goal and adjacent.
    if (stance == 0 || at_hero) stance = !game.cheats.peace && guard.meetings ? 0 : 2;
    // alive would hide a marked army, and this is where the mark is found, cleared and the army
    // passed to army_beaten. The early returns of the rules end up here as well.
    const std::optional<std::size_t> i = army_by_uid(game, uid);
    if (!i) return 2;
    if (game.world.armies[*i].battle_mark) {
        game.world.armies[*i].battle_mark = false;
        army_beaten(game, *i, true);
        return 2;
    }
    return stance;
}

}  // namespace rules::ai
