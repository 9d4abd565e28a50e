// The per-step state record of a runner's game and its JSON form.
#include "rules/difftest/state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "record/record.h"
#include "rules/content/content.h"
#include "rules/difftest/runner.h"
#include "rules/game/start.h"

namespace difftest {

namespace {

using record::key;

// Every table lists its keys in ascending byte order: the written order.
constexpr auto HERO_UNIT = record::table<HeroUnit>(
    "HeroUnit", key("hp", &HeroUnit::hp), key("items", &HeroUnit::items),
    key("level", &HeroUnit::level), key("type", &HeroUnit::type), key("xp", &HeroUnit::xp));
// Reading and writing both go through this table, so a field added to HeroState is missing from
// the JSON until it has a key here, at its place in byte order.
constexpr auto HERO_STATE = record::table<HeroState>(
    "HeroState", key("book", &HeroState::book), key("gold", &HeroState::gold),
    key("mana", &HeroState::mana), key("pack", &HeroState::pack), key("units", &HeroState::units),
    key("x", &HeroState::x), key("y", &HeroState::y));
constexpr auto ARMY_UNIT =
    record::table<ArmyUnit>("ArmyUnit", key("hp", &ArmyUnit::hp), key("level", &ArmyUnit::level),
                            key("type", &ArmyUnit::type));
constexpr auto ARMY_STATE = record::table<ArmyState>(
    "ArmyState", key("active", &ArmyState::active), key("alive", &ArmyState::alive),
    key("gold", &ArmyState::gold), key("id", &ArmyState::id), key("units", &ArmyState::units),
    key("x", &ArmyState::x), key("y", &ArmyState::y));
constexpr auto BUILDING_STATE = record::table<BuildingState>(
    "BuildingState", key("gold", &BuildingState::gold), key("goods", &BuildingState::goods),
    key("id", &BuildingState::id), key("mana", &BuildingState::mana),
    key("owner", &BuildingState::owner));
constexpr auto BATTLE_UNIT = record::table<BattleUnit>(
    "BattleUnit", key("actions", &BattleUnit::actions), key("col", &BattleUnit::col),
    key("hp", &BattleUnit::hp), key("row", &BattleUnit::row), key("type", &BattleUnit::type));
constexpr auto BATTLE_STATE =
    record::table<BattleState>("BattleState", key("actor", &BattleState::actor),
                               key("sides", &BattleState::sides), key("turn", &BattleState::turn));
// Read only: the written form may carry "look" (see write_state).
constexpr auto STATE = record::table<State>(
    "State", key("armies", &State::armies), key("battle", &State::battle).omit_empty(),
    key("buildings", &State::buildings), key("clock", &State::clock),
    key("events_done", &State::events_done), key("hero", &State::hero), key("map", &State::map),
    key("rng", &State::rng), key("step", &State::step));

// Writes the keys by hand because "look" has to fall between "hero" and "map" to keep byte order.
// The other keys must match the STATE table, which from_json reads with: a new field of State
// needs an entry in both, placed in order.
void write_state(record::Writer& out, const State& v, const record::Value* look) {
    out.begin_object();
    out.key("armies");
    out.write(v.armies);
    // Mirrors omit_empty() on this key in STATE: outside a battle the key is absent.
    if (v.battle) {
        out.key("battle");
        out.write(*v.battle);
    }
    out.key("buildings");
    out.write(v.buildings);
    out.key("clock");
    out.write_u64(v.clock);
    out.key("events_done");
    out.write(v.events_done);
    out.key("hero");
    out.write(v.hero);
    if (look) {
        out.key("look");
        record::write_value(out, *look);
    }
    out.key("map");
    out.write_string(v.map);
    out.key("rng");
    out.write_u64(v.rng);
    out.key("step");
    out.write_u64(v.step);
    out.end_object();
}

std::int32_t hp_floor(std::int32_t hp) {
    return std::max(hp, 0);
}

// Levels are recorded less 1, so level 1 gives 0. The subtraction is done in 64 bits and clamped,
// since INT32_MIN - 1 in 32 bits would be signed overflow; INT32_MIN therefore stays as it is.
std::int32_t less_one(std::int32_t level) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{level} - 1, INT32_MIN));
}

// Keeps every troop in the army's own order. A dead one stays in the list with 0 hit points from
// troop_hp.
std::vector<ArmyUnit> army_units(const rules::content::Content& content,
                                 const rules::world::Army& army) {
    std::vector<ArmyUnit> out;
    out.reserve(army.troops.size());
    for (const rules::world::Troop& t : army.troops) {
        out.push_back(ArmyUnit{static_cast<std::int32_t>(t.unit.value), less_one(t.level),
                               troop_hp(content, t)});
    }
    return out;
}

ArmyState army_state(const rules::content::Content& content, const rules::map::TileMap& map,
                     const rules::world::Army& army, bool alive, bool active) {
    const rules::map::Tile t = army.tile(map);
    // The values are positional: ArmyState declares active before alive, the reverse of this
    // function's parameters, and swapping the two would still compile.
    return ArmyState{army.id, t.x, t.y, active, alive, army.gold, army_units(content, army)};
}

// Tests the owner variant for an army, then for the player; whatever else it holds falls through
// to 255.
std::int32_t owner_number(const rules::world::Owner& owner) {
    if (const auto* a = std::get_if<rules::world::ArmyOwner>(&owner)) return a->id;
    if (std::holds_alternative<rules::world::PlayerOwner>(owner)) return 0;
    return 255;
}

// A shop takes precedence over the kind of location: raw treasure is read only for Ruins without a
// shop, and other places give an empty list. Empty shelf places are dropped, so goods at places 0
// and 2 come out as entries 0 and 1.
std::vector<std::int32_t> goods_of(const rules::world::Location& l) {
    std::vector<std::int32_t> out;
    if (l.shop) {
        for (const auto& place : l.shop->places) {
            if (place) out.push_back(static_cast<std::int32_t>(place->item.value));
        }
    } else if (l.kind == rules::world::LocationKind::Ruins) {
        for (const std::uint32_t id : l.raw_treasure) out.push_back(static_cast<std::int32_t>(id));
    }
    return out;
}

// Lists only the fighters still standing, split by team and in fighter order. Rows and columns
// count from 0 in the battle and from 1 in the record.
BattleState battle_state(const rules::battle::Battle& b) {
    using rules::battle::Team;
    BattleState s;
    s.turn = b.round;
    for (const rules::battle::Fighter& f : b.fighters) {
        if (!f.standing()) continue;
        s.sides[f.team == Team::Player ? 0 : 1].push_back(
            BattleUnit{static_cast<std::int32_t>(f.def), f.row + 1, f.col + 1, hp_floor(f.hp),
                       f.actions_left});
    }
    // The actor stays empty unless all of these hold. The side checks need the loop above to have
    // filled both lists, and the last test guards the index used on the next line.
    if (!b.arranging && !s.sides[0].empty() && !s.sides[1].empty() && b.end == 4 && b.active &&
        *b.active < b.fighters.size()) {
        const rules::battle::Fighter& f = b.fighters[*b.active];
        // Sides are numbered 1 and 2 here but indexed 0 and 1 in s.sides. A player's fighter at
        // row 0, column 2 gives {1, 1, 3}.
        if (f.hp >= 1) s.actor = {{f.team == Team::Player ? 1 : 2, f.row + 1, f.col + 1}};
    }
    return s;
}

}  // namespace

// State is absent from this list: its pair is spelled out below, because it is written by
// write_state and read through the STATE table.
RECORD_CODEC(HeroUnit, HERO_UNIT)
RECORD_CODEC(HeroState, HERO_STATE)
RECORD_CODEC(ArmyUnit, ARMY_UNIT)
RECORD_CODEC(ArmyState, ARMY_STATE)
RECORD_CODEC(BuildingState, BUILDING_STATE)
RECORD_CODEC(BattleUnit, BATTLE_UNIT)
RECORD_CODEC(BattleState, BATTLE_STATE)

void to_json(record::Writer& out, const State& v) {
    write_state(out, v, nullptr);
}
bool from_json(record::Reader& in, State& v) {
    return STATE.read(in, v);
}

void append_state_line(std::string& out, const State& state, const record::Value* look) {
    // A writer grows its string by doubling it, filling the new room: each
    // line is written apart, so that a long text is not refilled per line.
    thread_local std::string line;
    // The string outlives the call, so the previous line must be dropped first or it would be
    // written again.
    line.clear();
    {
        record::Writer w(line);
        write_state(w, state, look);
    }
    out += line;
    out.push_back('\n');
}

// The death mark wins: stats are not looked up for a dead troop. For a living one the value is
// passed on without the floor at 0 that hp_floor gives the squad and the fighters.
std::int32_t troop_hp(const rules::content::Content& content, const rules::world::Troop& troop) {
    if (troop.died_at) return 0;
    return rules::game::troop_unit_stats(content, troop).first.hp;
}

std::uint64_t clock_minutes(double minutes) {
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (!(minutes > 0)) return 0;
    // 2^64 is the first double past the range.
    if (minutes >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    // Both guards above are needed, since converting a double outside the target's range is
    // undefined behaviour. Here 59.9 becomes 59.
    return static_cast<std::uint64_t>(minutes);
}

// Builds a snapshot without changing the game, or returns std::nullopt when there is none. The
// step number is recorded as the caller gives it.
std::optional<State> Runner::state(std::uint64_t step) const {
    if (!game) return std::nullopt;
    const rules::game::Game& g = *game;
    const rules::content::Content& content = *g.content;
    const rules::map::TileMap& map = g.world.map;

    State s;
    s.step = step;
    s.map = map_name;
    s.clock = clock_minutes(g.clock.minutes);
    s.rng = g.rng.state;

    const rules::map::Tile at = map.tile_at(g.pos.first, g.pos.second);
    s.hero.x = at.x;
    s.hero.y = at.y;
    s.hero.gold = g.gold;
    s.hero.mana = g.mana;
    const std::size_t cells = content.rules().six_cells ? 6 : 4;
    s.hero.units.reserve(g.squad.size());
    for (const rules::units::Unit& u : g.squad) {
        HeroUnit h{
            static_cast<std::int32_t>(u.def.value), less_one(u.level), hp_floor(u.hp), u.xp, {}};
        h.items.reserve(cells);
        // Empty cells become 0, so an item's index is its cell. The pack below drops empty cells
        // instead, so an index there does not tell the cell.
        for (std::size_t i = 0; i < cells; ++i) {
            h.items.push_back(u.items[i] ? static_cast<std::int32_t>(u.items[i]->value) : 0);
        }
        s.hero.units.push_back(std::move(h));
    }
    for (const auto& cell : g.pack.cells) {
        if (cell) s.hero.pack.push_back(static_cast<std::int32_t>(cell->value));
    }
    s.hero.book.assign(g.spells.begin(), g.spells.end());

    // Without a scenario there is no roster to follow: the armies come in world order, all marked
    // alive and active.
    if (!scenario) {
        s.armies.reserve(g.world.armies.size());
        for (const rules::world::Army& a : g.world.armies) {
            s.armies.push_back(army_state(content, map, a, true, true));
        }
    } else {
        const auto find = [](const std::vector<rules::world::Army>& list, std::uint8_t id) {
            const auto it = std::find_if(list.begin(), list.end(),
                                         [id](const rules::world::Army& a) { return a.id == id; });
            return it == list.end() ? nullptr : &*it;
        };
        s.armies.reserve(scenario->armies.size());
        // The scenario's roster sets the number and order of entries, so an army keeps its index
        // while it moves between the world's lists. The first list that holds the id decides the
        // flags: armies gives alive and active, inactive gives alive only, respawns gives neither.
        for (const ka::kam::Army& record : scenario->armies) {
            const std::uint8_t id = record.unknown_4;
            if (const auto* a = find(g.world.armies, id)) {
                s.armies.push_back(army_state(content, map, *a, true, true));
            } else if (const auto* b = find(g.world.inactive, id)) {
                s.armies.push_back(army_state(content, map, *b, true, false));
            } else {
                const auto r =
                    std::find_if(g.world.respawns.begin(), g.world.respawns.end(),
                                 [id](const rules::ai::Respawn& w) { return w.army.id == id; });
                if (r != g.world.respawns.end()) {
                    s.armies.push_back(army_state(content, map, r->army, false, false));
                } else {
                    // Found in none of the lists: only the id is set, alive stays false and the
                    // optional fields stay empty. An army waiting in respawns still has its tile,
                    // gold and units.
                    ArmyState gone;
                    gone.id = id;
                    s.armies.push_back(std::move(gone));
                }
            }
        }
    }

    s.buildings.reserve(g.world.locations.size());
    for (const rules::world::Location& l : g.world.locations) {
        s.buildings.push_back(BuildingState{l.id, owner_number(l.owner), l.tribute_gold,
                                            l.tribute_mana, goods_of(l)});
    }

    if (g.script && scenario) {
        const auto events = static_cast<std::uint16_t>(scenario->events.size());
        // Event numbers start at 1. The counter is wider than the event count because at 65535
        // events a 16-bit counter would wrap to 0 and the loop would not end.
        for (std::uint32_t n = 1; n <= events; ++n) {
            if ((*g.script)->times_fired(static_cast<std::uint16_t>(n)) > 0) {
                s.events_done.push_back(static_cast<std::int32_t>(n));
            }
        }
    }

    // The battle is taken from the screen, not the world, so the record has one only while the
    // battle screen is the current one.
    if (const auto* b = std::get_if<Screen::Battle>(&screen.now))
        s.battle = battle_state(b->battle);
    return s;
}

}  // namespace difftest
