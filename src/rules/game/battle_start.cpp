/*
 * Gathers what a battle starts from into one BattleStart and defines its record form. The foe is
 * read first, because whether it is an army decides if unpaid squad units may fight. The squad is
 * then split into fighters and bench, the building defence of both sides is worked out, and the
 * rule switches are copied from the game.
 */
#include "rules/hook/battle_start.h"

#include "base/num.h"
#include "record/record.h"
#include "rules/game/game.h"
#include "rules/game/start.h"

#include <algorithm>
#include <variant>

namespace rules::recording::battle_start {

namespace {

constexpr auto BATTLE_START = record::table<BattleStart>(
    "BattleStart", record::key("ordinal", &BattleStart::ordinal),
    record::key("attacker", &BattleStart::attacker), record::key("player", &BattleStart::player),
    record::key("enemy", &BattleStart::enemy), record::key("bench", &BattleStart::bench),
    record::key("xp_correction", &BattleStart::xp_correction),
    record::key("improved_ai", &BattleStart::improved_ai),
    record::key("max_ai", &BattleStart::max_ai), record::key("max_guard", &BattleStart::max_guard),
    record::key("god", &BattleStart::god), record::key("bare_enemy", &BattleStart::bare_enemy),
    record::key("building_defence", &BattleStart::building_defence),
    record::key("patch", &BattleStart::patch),
    record::key("max_stakes", &BattleStart::max_stakes).or_default(),
    record::key("day", &BattleStart::day).or_default(),
    record::key("formation_cols", &BattleStart::formation_cols).omit_empty());

// The units of the troops that have not died, in order.
std::vector<units::Unit> living_units(const game::Game& g,
                                      const std::vector<world::Troop>& troops) {
    std::vector<units::Unit> out;
    if (!g.content) return out;
    // died_at decides here, not hit points; troop_unit_stats gives a pair, of which only the unit
    // is kept.
    for (const world::Troop& t : troops)
        if (!t.died_at) out.push_back(game::troop_unit_stats(*g.content, t).first);
    return out;
}

bool has_owner(const world::Location& l) {
    return !std::holds_alternative<world::NeutralOwner>(l.owner);
}

}  // namespace

RECORD_CODEC(BattleStart, BATTLE_START)

BattleStart battle_start(const game::Game& g) {
    const world::World& w = g.world;
    BattleStart out;
    std::int32_t own = 0;    // the foe's own defence
    std::int32_t under = 0;  // the defence of a hostile location under an army foe
    bool army_foe = false;
    if (g.foe) {
        if (const auto* a = std::get_if<game::Army>(&*g.foe)) {
            if (a->army < w.armies.size()) {
                const world::Army& army = w.armies[a->army];
                // Set only once the index proves valid. A foe naming an army past the end leaves
                // the enemy list empty and counts as no army below.
                army_foe = true;
                out.enemy = living_units(g, army.troops);
                out.xp_correction = army.ai.exp_correction;
                out.attacker = battle::Team::Enemy;
                if (const auto at = w.location_covering(army.tile(w.map));
                    at && *at < w.locations.size()) {
                    const world::Location& l = w.locations[*at];
                    if (has_owner(l) && l.attitude < 0) under = l.garrison_defence;
                }
            }
        } else {
            const auto& at = std::get<game::Garrison>(*g.foe);
            if (at.location < w.locations.size()) {
                const world::Location& l = w.locations[at.location];
                out.enemy = living_units(g, l.garrison);
                own = l.garrison_defence;
                out.bare_enemy = l.strengths_bare;
            }
        }
    }

    std::vector<bool> fights(g.squad.size(), false);
    for (std::size_t i = 0; i < g.squad.size(); ++i) {
        const units::Unit& u = g.squad[i];
        // The hero in slot 0 fights whatever his state. Others need at least 1 hit point and must
        // not be benched while benching is allowed; an unpaid unit joins only against an army,
        // never against a garrison.
        const bool in = i == 0 || (u.hp >= 1 && !(u.battle_disabled && g.allow_unit_benching) &&
                                   (army_foe || !u.unpaid));
        if (!in) continue;
        fights[i] = true;
        // The squad index travels with the unit, since the fighters' own positions shift when
        // someone is left out: with unit 1 benched, unit 2 is second in the list but keeps index
        // 2.
        out.player.emplace_back(static_cast<std::uint32_t>(i), u);
    }
    for (std::size_t i = 0; i < g.squad.size(); ++i)
        if (!fights[i]) out.bench.push_back(g.squad[i].slot);

    std::optional<std::size_t> here = g.location;
    // Without a current location, the one covering the tile under the hero counts.
    if (!here) here = w.location_covering(w.map.tile_at(g.pos.first, g.pos.second));
    std::int32_t mine = 0;
    if (here && *here < w.locations.size()) {
        const world::Location& l = w.locations[*here];
        // An owned location with attitude 0 or below gives the player no defence; an ownerless one
        // does, whatever its attitude.
        if (!(has_owner(l) && l.attitude <= 0)) mine = l.garrison_defence;
    }
    // At most one of `own` and `under` is set, as the foe is either a garrison or an army. A
    // garrison with defence 10 gives max(10, 0) = 10.
    out.building_defence = {mine, std::max(own, under)};

    out.patch = battle::patch_globals();
    out.ordinal = base::sat_narrow<std::uint32_t>(g.battles + 1);
    // Days count from 0: minute 1439 is still day 0, minute 1440 is day 1.
    out.day = base::sat_cast<std::uint64_t>(g.clock.minutes) / 1440;
    out.improved_ai = g.improved_ai;
    out.max_ai = g.max_ai;
    out.max_guard = g.max_guard;
    out.god = g.cheats.god;
    out.max_stakes = battle::MaxStakes::Campaign;
    if (g.content) out.formation_cols = g.content->columns();
    return out;
}

}  // namespace rules::recording::battle_start
