/*
 * Gives map events their hold on the game: GameQuestions reads it through view_, GameWorld changes
 * it through game_, and GameReader panics when asked for a change. Holders arrive packed in one
 * number, which is_squad and troops_of take apart. An army lives in one of three lists, active,
 * inactive or waiting to return, and activate and deactivate_army move it between them, so indices
 * and pointers into those lists do not outlast such a move. What the player should be shown is
 * queued in effect_events and reveals. Squad index 0 is the hero.
 */
#include "rules/day/event_world.h"

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/growth.h"
#include "rules/ai/step_run.h"
#include "rules/battle/ai.h"
#include "rules/content/experience.h"
#include "rules/day/wait.h"
#include "rules/game/contacts.h"
#include "rules/game/start.h"
#include "rules/items/items.h"
#include "rules/magic/effects.h"
#include "rules/map/map_queries.h"
#include "rules/world/grid_placement.h"

#include <algorithm>
#include <limits>

namespace rules::game {
namespace {

constexpr std::int64_t MAX_TOTAL = std::numeric_limits<std::int32_t>::max();
// How long after the map's start spells set by an event last, in minutes.
constexpr std::uint64_t EVENT_SPELL_SPAN = 156'588;

// Takes a 64-bit value so that callers can add before clamping: 50 gold with a change of -80 ends
// at 0, and a sum past the 32-bit range stops at the top.
std::int32_t clamp_total(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, MAX_TOTAL));
}

}  // namespace

// A negative amount counts as 0. One LevelUp is queued with the level reached, and only the hero's
// goes into the chronicle. The event is queued before the promotion, which may change the unit's
// kind.
void unit_gains(Game& game, std::size_t index, std::int64_t amount) {
    if (index >= game.squad.size()) return;
    auto& unit = game.squad[index];
    if (unit.gain_xp(*game.content, clamp_total(amount)) == 0) return;
    game.effect_events.push_back(LevelUp{index, unit.level});
    if (index == 0) game.chronicle.record(game.clock.whole(), chronicle::LevelUp{unit.level});
    auto_promote_unit(game, index);
}

void reveal_area(Game& game, std::int32_t column, std::int32_t row, std::int32_t radius) {
    radius = std::max(1, radius);
    // Noted even when the fog is off, so this must stay above the early return.
    game.pending_reveals.push_back({column, row, radius});
    if (!game.fog.enabled) return;
    const auto& m = game.world.map;
    std::vector<map::Tile> hidden;
    // Lists the unexplored tiles before the reveal, one ring wider than the radius; a radius of 3
    // scans 9 by 9 tiles. Those explored afterwards are the newly shown ones, which could not be
    // told apart once the fog had changed.
    for (std::int32_t y = row - (radius + 1); y <= row + radius + 1; ++y)
        for (std::int32_t x = column - (radius + 1); x <= column + radius + 1; ++x)
            if (m.inside(x, y) && !game.fog.explored(x, y)) hidden.push_back({x, y});
    game.fog.reveal(column, row, radius);
    Shown note;
    note.centre = {column, row};
    note.radius = radius;
    for (const auto& t : hidden)
        if (game.fog.explored(t.x, t.y)) note.cells.push_back(t);
    // The note is queued even when no new tile came to light.
    game.reveals.push_back(std::move(note));
}

std::int64_t strength_of(const content::Content& content, const units::Unit& unit) {
    return unit.tactical(content, 0);
}

// Weak means below half the median. The two middle values are equal for an odd count, and
// multiplying by 4 avoids fractions: for 10, 20, 40 and 60 the test is 4s < 60, so 10 is weak and
// 20 is not. The list is taken by value because it gets sorted.
bool is_weak(std::int64_t s, std::vector<std::int64_t> strengths) {
    if (strengths.empty()) return false;
    std::sort(strengths.begin(), strengths.end());
    const std::size_t n = strengths.size();
    const std::int64_t a = strengths[(n - 1) / 2];
    const std::int64_t b = strengths[n / 2];
    return 4 * s < a + b;
}

namespace {

// A unit at full health stays at full health; a hurt one keeps its hit points, held between 1 and
// the new maximum. From 30 to 50, 30 becomes 50 but 20 stays 20; from 30 to 15, 20 becomes 15.
std::int32_t carried_hp(std::int32_t h, std::int32_t old_max, std::int32_t new_max) {
    if (h == old_max) return new_max;
    return std::max(1, std::min(new_max, h));
}

// The lookups below serve a changeable and a read-only game alike.
template <class G>
auto find_army(G& game, std::uint8_t id) -> decltype(&game.world.armies.front()) {
    // Active armies are searched before inactive ones. Armies waiting to return are not searched,
    // so callers that want them look through the respawns themselves. The pointer goes stale once
    // either list gains or loses an army.
    for (auto* list : {&game.world.armies, &game.world.inactive})
        for (auto& a : *list)
            if (a.id == id) return &a;
    return nullptr;
}

template <class G>
auto find_location(G& game, std::uint16_t id) -> decltype(&game.world.locations.front()) {
    // Searches by the building's id, which is not its index in the list.
    for (auto& l : game.world.locations)
        if (l.id == id) return &l;
    return nullptr;
}

// The troops of an army or building holder; none for the squad or an
// unknown holder.
template <class G>
auto troops_of(G& game, events::ArmyRef holder) -> decltype(&game.world.armies.front().troops) {
    // The low byte names the kind of holder. An army's id sits in bits 8 to 15 and a building's in
    // bits 16 to 31, so 0x0501 is army 5 and 0x00070002 is building 7.
    switch (holder & 0xFF) {
        case 1:
            if (auto* a = find_army(game, static_cast<std::uint8_t>(holder >> 8)))
                return &a->troops;
            return nullptr;
        case 2:
            if (auto* l = find_location(game, static_cast<std::uint16_t>(holder >> 16)))
                return &l->garrison;
            return nullptr;
        default:
            return nullptr;
    }
}

// The squad's and an army's capacity: 12 for the six-column, three-row
// formation, else rows times columns.
std::size_t capacity_of(const content::Content& content) {
    // Six columns by three rows have 18 places, so a force at this limit can still have free slots
    // there. Being full and having no free slot are separate tests.
    if (content.three_rows() && content.columns() == 6) return 12;
    return std::size_t{content.three_rows() ? 3u : 2u} * content.columns();
}

// An army's attitude from its own first relation and its faction's
// relation to the hero.
void recompute_attitude(const world::World& w, world::Army& a) {
    // Any negative side makes the army hostile: own 4 with theirs -3 gives -3, own -5 with theirs
    // 0 gives -1. Otherwise the two are averaged, so 3 and 4 give 3. A faction outside 1 to 4
    // counts as 0.
    const std::int32_t own = world::signed_byte(a.ai.relations[0]);
    const std::int32_t theirs = a.faction >= 1 && a.faction <= 4 ? w.relation(1, a.faction) : 0;
    if (own < 0 || theirs < 0)
        a.attitude = static_cast<std::int8_t>(theirs <= -2 ? theirs : -1);
    else
        a.attitude = static_cast<std::int8_t>((own + theirs) / 2);
}

bool is_squad(events::ArmyRef holder) {
    return (holder & 0xFF) == 0;
}

}  // namespace

// Changes a unit's kind and carries its health over. The old maximum has to be read before the
// kind changes, since it is worked out from the kind. An unknown holder or index changes nothing,
// and the dead change kind without coming back to life.
void retype_unit(Game& game, events::ArmyRef holder, std::size_t index, content::UnitId kind) {
    const auto& content = *game.content;
    if (is_squad(holder)) {
        if (index >= game.squad.size()) return;
        auto& u = game.squad[index];
        const std::int32_t old_max = u.max_hp(content);
        u.def = kind;
        if (u.hp > 0) u.hp = carried_hp(u.hp, old_max, u.max_hp(content));
        return;
    }
    auto* troops = troops_of(game, holder);
    if (troops == nullptr || index >= troops->size()) return;
    auto& t = (*troops)[index];
    const std::int32_t old_max = ai::troop_hp(content, t).second;
    t.unit = kind;
    if (t.died_at) return;
    const std::int32_t new_max = ai::troop_hp(content, t).second;
    // Troops store damage, so health is worked out, carried and turned back. With an old maximum
    // of 30, 10 hurt and a new maximum of 50, the 20 hit points stay and hurt becomes 30.
    t.hurt = new_max - carried_hp(old_max - t.hurt, old_max, new_max);
}

// Brings an army onto the map from the inactive or the waiting list. The result tells whether it
// is active now and at which index; an army that was active already is a success too.
std::pair<bool, std::optional<ArmyIndex>> activate(Game& game, std::uint8_t army) {
    auto& w = game.world;
    for (std::size_t i = 0; i < w.armies.size(); ++i)
        if (w.armies[i].id == army) return {true, i};
    std::optional<std::size_t> inactive;
    for (std::size_t i = 0; i < w.inactive.size() && !inactive; ++i)
        if (w.inactive[i].id == army) inactive = i;
    // A ship marker stands for the ship and never becomes an army. The ship is put at the marker's
    // post unless the hero is aboard, and the entry stays in the inactive list.
    if (inactive && w.inactive[*inactive].ship_marker) {
        if (!(game.ship && game.ship->aboard)) {
            const auto post = w.inactive[*inactive].post;
            game.ship = ships::Ship{map::Tile{post.first, post.second}, false};
        }
        return {false, std::nullopt};
    }
    std::optional<std::size_t> waiting;
    if (!inactive)
        for (std::size_t i = 0; i < w.respawns.size() && !waiting; ++i)
            if (w.respawns[i].army.id == army) waiting = i;
    if (!inactive && !waiting) return {false, std::nullopt};
    const world::Army& found = inactive ? w.inactive[*inactive] : w.respawns[*waiting].army;
    // The cell is looked for before anything moves, so an army that finds no place stays in its
    // list untouched.
    const auto cell = world::placement(w, found);
    if (!cell) return {false, std::nullopt};

    world::Army a;
    if (inactive) {
        // The army is moved out before its old entry is erased; `found` must not be used from here
        // on.
        a = std::move(w.inactive[*inactive]);
        w.inactive.erase(w.inactive.begin() + static_cast<std::ptrdiff_t>(*inactive));
    } else {
        a = std::move(w.respawns[*waiting].army);
        w.respawns.erase(w.respawns.begin() + static_cast<std::ptrdiff_t>(*waiting));
        // An army back from the waiting list no longer counts as beaten, by the player or by
        // another army.
        game.beaten_armies.erase(army);
        game.ai_beaten.erase(army);
    }
    a.pos = w.map.center(cell->x, cell->y);
    a.path.clear();
    a.chasing = false;
    const auto building = w.location_covering(*cell);
    const std::int32_t defence = building ? w.locations[*building].garrison_defence : 0;
    // A building on the cell lends its garrison defence to the choice of places for the troops.
    arrange_troops(*game.content, a.troops, defence);
    // Armies outside the world AI need no more than a place in the list. The rest of the function
    // sets up what the AI keeps about an army.
    if (!a.ai.enabled) {
        w.armies.push_back(std::move(a));
        return {true, w.armies.size() - 1};
    }
    const std::uint64_t now = game.clock.whole();
    for (auto& t : a.troops) t.last_paid = now;
    a.mind.walked = 0;
    a.mind.no_path = true;
    a.mind.free_step = true;
    a.mind.standing = building;
    a.mind.defence = defence;
    // An army appearing in its own home takes the building over, with its faction and relations.
    // The first test matters: without it, an army with no home on open ground would match too, as
    // both values are empty.
    if (building && a.home == building) {
        auto& l = w.locations[*building];
        l.owner = world::ArmyOwner{a.id};
        l.faction = a.faction;
        l.attitude = world::signed_byte(a.ai.relations[0]);
        l.relations = a.ai.relations;
    }
    // The uid is kept because the army is moved into insert_army, which may put it anywhere in the
    // list. The loop finds it again and removes this uid from the other armies' `clean` records,
    // so nothing noted there before its return remains.
    const std::uint32_t uid = a.uid;
    a.mind.clean.clear();
    ai::insert_army(game, std::move(a));
    std::optional<ArmyIndex> index;
    for (std::size_t i = 0; i < w.armies.size(); ++i) {
        if (w.armies[i].uid == uid)
            index = i;
        else
            w.armies[i].mind.clean.erase(uid);
    }
    if (!index) return {false, std::nullopt};
    ai::ai_wander(game, *index);
    return {true, index};
}

}  // namespace rules::game

namespace rules::script {

// How many tiles an event-given army route may search.
constexpr std::size_t ARMY_TARGET_LIMIT = 4'000;
// How many rings around a teleport's target are searched for land.
constexpr std::int32_t TELEPORT_RINGS = 8;

using game::find_army;
using game::find_location;
using game::is_squad;
using game::troops_of;

namespace {

// A troop's record says only whether it lives, 1 or 0, where the squad's records in player_units
// carry real hit points.
events::UnitRecord troop_record(const world::Troop& t) {
    return {t.unit.value, t.died_at ? 0u : 1u, t.named,
            static_cast<std::uint8_t>(t.kind == content::WageKind::Event ? 1 : 0)};
}

// Every army of the faction: active, inactive, then waiting to return.
template <class G, class F>
void for_faction(G& game, std::uint8_t faction, F&& f) {
    for (auto& a : game.world.armies)
        if (a.faction == faction) f(a);
    for (auto& a : game.world.inactive)
        if (a.faction == faction) f(a);
    for (auto& r : game.world.respawns)
        if (r.army.faction == faction) f(r.army);
}

bool knows_spells(const std::array<std::optional<units::SpellSlot>, 4>& cells,
                  std::span<const std::uint8_t> spells) {
    // The order of the cells does not matter, and asking for no spells at all is answered with
    // yes. The end time of a spell is not looked at.
    return std::all_of(spells.begin(), spells.end(), [&](std::uint8_t s) {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const auto& c) { return c && c->spell == s; });
    });
}

}  // namespace

std::uint64_t GameQuestions::now() {
    return view_.clock.whole();
}
std::uint8_t GameQuestions::hero_archetype() {
    return view_.archetype;
}
std::int32_t GameQuestions::hero_level() {
    // Events count levels from 0, so a unit of level 1 answers 0. The hero must be in the squad,
    // as front() needs an entry.
    return view_.squad.front().level - 1;
}
std::uint32_t GameQuestions::hero_hp() {
    // Raised to 0 first, since a negative value would turn into a huge unsigned number.
    return static_cast<std::uint32_t>(std::max(0, view_.squad.front().hp));
}
std::int32_t GameQuestions::gold() {
    return view_.gold;
}
std::int32_t GameQuestions::mana() {
    return view_.mana;
}
std::uint32_t GameQuestions::squad_count() {
    return static_cast<std::uint32_t>(view_.squad.size());
}
// Sums the squad's tactical strength with the defence of the building the hero is in or stands on.
// That defence counts in the player's own building or in one with an attitude above 0; a neutral
// building of another owner gives nothing.
std::int64_t GameQuestions::army_strength() {
    const auto& w = view_.world;
    std::optional<std::size_t> at = view_.location;
    if (!at) at = w.location_covering(w.map.tile_at(view_.pos.first, view_.pos.second));
    std::int32_t bonus = 0;
    if (at && *at < w.locations.size()) {
        const auto& l = w.locations[*at];
        const bool mine = std::holds_alternative<world::PlayerOwner>(l.owner);
        bonus = !mine && l.attitude <= 0 ? 0 : l.garrison_defence;
    }
    std::int64_t total = 0;
    for (const auto& u : view_.squad) total += u.tactical(*view_.content, bonus);
    return total;
}

std::optional<events::BuildingState> GameQuestions::building_state(std::uint16_t building) {
    const auto* l = find_location(view_, building);
    if (l == nullptr) return std::nullopt;
    return events::BuildingState{std::holds_alternative<world::PlayerOwner>(l->owner), l->faction};
}

std::vector<events::UnitRecord> GameQuestions::player_units() {
    std::vector<events::UnitRecord> out;
    for (const auto& u : view_.squad)
        out.push_back({u.def.value, static_cast<std::uint32_t>(std::max(0, u.hp)), u.named,
                       static_cast<std::uint8_t>(u.wage_kind == content::WageKind::Event ? 1 : 0)});
    return out;
}

std::vector<std::vector<events::UnitRecord>> GameQuestions::faction_units(std::uint8_t faction) {
    std::vector<std::vector<events::UnitRecord>> out;
    // Each army gets its own list, even an empty one, so that a question can be asked of one army
    // at a time.
    for_faction(view_, faction, [&](const world::Army& a) {
        auto& list = out.emplace_back();
        for (const auto& t : a.troops) list.push_back(troop_record(t));
    });
    return out;
}

events::PlayerItems GameQuestions::player_items() {
    events::PlayerItems out;
    for (const auto& c : view_.pack.cells)
        if (c) out.pack.push_back(static_cast<std::uint8_t>(c->value));
    for (const auto& u : view_.squad)
        for (const auto& c : u.items)
            if (c) out.worn.push_back(static_cast<std::uint8_t>(c->value));
    return out;
}

// Runs the items of all the faction's armies together, without telling which army or troop wears
// them.
std::vector<std::uint8_t> GameQuestions::faction_worn_items(std::uint8_t faction) {
    std::vector<std::uint8_t> out;
    for_faction(view_, faction, [&](const world::Army& a) {
        for (const auto& t : a.troops)
            for (const auto& c : t.worn)
                if (c) out.push_back(static_cast<std::uint8_t>(c->value));
    });
    return out;
}

bool GameQuestions::player_defeated(std::uint8_t army) {
    return view_.beaten_armies.contains(army);
}
bool GameQuestions::army_beaten_by_anyone(std::uint8_t army) {
    return view_.beaten_armies.contains(army) || view_.ai_beaten.contains(army);
}
bool GameQuestions::army_active(std::uint8_t army) {
    return std::any_of(view_.world.armies.begin(), view_.world.armies.end(),
                       [&](const auto& a) { return a.id == army; });
}
// An army waiting to return is neither active nor inactive to these two questions.
bool GameQuestions::army_inactive(std::uint8_t army) {
    return std::any_of(view_.world.inactive.begin(), view_.world.inactive.end(),
                       [&](const auto& a) { return a.id == army; });
}
// An army that cannot be found or has no home counts as being at home. Otherwise the building it
// stands in must be its home.
bool GameQuestions::army_at_home(std::uint8_t army) {
    const world::Army* found = find_army(view_, army);
    if (found == nullptr)
        for (const auto& r : view_.world.respawns)
            if (r.army.id == army) {
                found = &r.army;
                break;
            }
    if (found == nullptr || !found->home) return true;
    return found->mind.standing == found->home;
}

// The first match wins: the building the hero is in, if it has an id other than 0, then the bridge
// under the hero, then a map point.
std::optional<events::Place> GameQuestions::place() {
    const auto& locations = view_.world.locations;
    if (view_.location && *view_.location < locations.size() && locations[*view_.location].id != 0)
        return events::Building{locations[*view_.location].id};
    if (view_.bridge_stood_on && *view_.bridge_stood_on < locations.size())
        return events::Building{locations[*view_.bridge_stood_on].id};
    return point();
}

std::optional<events::Place> GameQuestions::point() {
    if (view_.point_zeroed) return std::nullopt;
    const auto cell = view_.world.map.tile_at(view_.pos.first, view_.pos.second);
    const auto& points = view_.world.points;
    // Runs from the end, so that of several points on one tile the last one answers.
    for (std::size_t i = points.size(); i-- > 0;)
        if (std::int64_t{points[i].x} == cell.x && std::int64_t{points[i].y} == cell.y)
            return events::Point{game::point_number(i)};
    return std::nullopt;
}

void GameWorld::add_experience(std::int32_t amount) {
    game::unit_gains(game_, 0, amount);
}
void GameWorld::add_gold(std::int32_t change) {
    game_.gold = game::clamp_total(std::int64_t{game_.gold} + change);
}
void GameWorld::add_mana(std::int32_t change) {
    game_.mana = game::clamp_total(std::int64_t{game_.mana} + change);
}
void GameWorld::add_unit(std::uint8_t kind, std::uint8_t named, bool from_army, std::uint8_t army) {
    game::add_unit(game_, content::UnitId(kind), named, from_army, army);
}
bool GameQuestions::hero_alone() {
    return view_.squad.size() == 1;
}
// After units have joined a hero who was alone, arranges the whole squad afresh and then sends
// weak living units to the reserve. was_alone has to be asked before the joining, because the
// squad has grown by now.
void GameWorld::arrange_joined(bool was_alone) {
    const auto& content = *game_.content;
    auto& squad = game_.squad;
    if (!was_alone || squad.size() <= 1 || !game_.experimental.arrange_new_units) return;
    std::vector<std::pair<std::uint32_t, units::Unit>> numbered;
    for (std::size_t i = 0; i < squad.size(); ++i)
        numbered.emplace_back(static_cast<std::uint32_t>(i), squad[i]);
    for (const auto& [i, slot] : game::arranged(content, numbered, 0))
        if (i < squad.size()) squad[i].slot = slot;
    std::vector<std::int64_t> strengths;
    // The hero's strength counts towards the median too, but the loop below starts at 1, so the
    // hero is never sent to the reserve.
    for (const auto& u : squad)
        if (u.hp > 0) strengths.push_back(game::strength_of(content, u));
    const auto shape = content.formation();
    for (std::size_t i = 1; i < squad.size(); ++i) {
        auto& u = squad[i];
        if (u.hp <= 0 || !game::is_weak(game::strength_of(content, u), strengths)) continue;
        // Built anew for each unit, because an earlier pass may have filled or freed a slot. With
        // no free reserve slot the unit stays where it is.
        std::vector<formation::Slot> taken;
        for (std::size_t j = 0; j < squad.size(); ++j)
            if (j != i) taken.push_back(squad[j].slot);
        if (auto free = shape.free_in_row(taken, formation::Row::Reserve)) u.slot = *free;
    }
}
// Takes a unit out of the squad and, when to_army is set, rebuilds it as a troop of that army. The
// hero at index 0 cannot be removed. Without to_army the unit leaves with the items it wears;
// nothing goes to the pack.
void GameWorld::remove_unit(std::size_t slot, bool first, bool to_army, std::uint8_t army) {
    const auto& content = *game_.content;
    if (slot == 0 || slot >= game_.squad.size()) return;
    const units::Unit u = game_.squad[slot];
    game_.squad.erase(game_.squad.begin() + static_cast<std::ptrdiff_t>(slot));
    if (!to_army) return;
    auto* a = find_army(game_, army);
    if (a == nullptr) return;

    world::Troop t;
    t.unit = u.def;
    t.level = u.level;
    t.xp = u.xp;
    t.worn = u.items;
    t.spells = u.spells;
    t.drain = u.drain;
    t.carry = u.carry;
    t.unpaid = u.unpaid;
    t.last_paid = u.last_paid;
    t.kind = u.wage_kind;
    t.named = u.named;
    t.personal = u.personal;
    if (u.hp > 0) {
        // The squad stores hit points left and a troop stores damage: 20 of 30 become 10 hurt. A
        // dead unit needs a time of death instead, its own if it has one, else now.
        t.hurt = std::max(0, u.max_hp(content) - u.hp);
    } else {
        t.died_at = u.died_at.value_or(now());
    }

    auto& troops = a->troops;
    const bool full = troops.size() >= game::capacity_of(content);
    const auto shape = content.formation();
    auto free_slot = [&]() {
        std::vector<formation::Slot> taken;
        for (const auto& x : troops) taken.push_back(x.slot);
        return shape.first_free(taken, shape.col_order());
    };
    if (first) {
        // In a full army the newcomer takes the slot of the last troop, which is dropped. It is
        // then put at the head of the list, as `first` asks.
        if (full) {
            if (!troops.empty()) {
                t.slot = troops.back().slot;
                troops.pop_back();
            }
        } else if (auto s = free_slot()) {
            t.slot = *s;
        } else {
            return;
        }
        troops.insert(troops.begin(), std::move(t));
        return;
    }
    // Joining at the end of a full army replaces the last troop in its own slot, so the size stays
    // the same.
    if (full) {
        t.slot = troops.back().slot;
        troops.back() = std::move(t);
    } else if (auto s = free_slot()) {
        t.slot = *s;
        troops.push_back(std::move(t));
    }
}

void GameWorld::give_item(std::uint8_t artefact) {
    const content::ItemId item(artefact);
    // An id the content lacks is ignored, so neither the pack nor the chronicle ever gets it from
    // here.
    if (game_.content->try_item(item) == nullptr) return;
    game_.pack.add(item);
    game_.chronicle.record(now(), chronicle::ArtefactFound{artefact});
}

// Removes one copy: the pack is searched first, then what the squad wears, from the hero on. The
// result tells whether a copy was found.
bool GameWorld::take_item(std::uint8_t artefact) {
    const content::ItemId item(artefact);
    for (std::size_t i = 0; i < game_.pack.cells.size(); ++i)
        if (game_.pack.cells[i] == item) {
            game_.pack.set(i, std::nullopt);
            return true;
        }
    for (auto& u : game_.squad)
        for (auto& c : u.items)
            if (c == item) {
                // A worn item may raise the maximum, so the old one is read before the cell is
                // emptied, and follow_max then adjusts the hit points.
                const std::int32_t old_max = u.max_hp(*game_.content);
                c.reset();
                u.follow_max(*game_.content, old_max);
                return true;
            }
    return false;
}

void GameWorld::learn_spell(std::uint8_t spell) {
    // Spell 0 and spells already in the book are passed over, so the chronicle notes a spell when
    // it is new to the book.
    if (spell == 0 ||
        std::find(game_.spells.begin(), game_.spells.end(), spell) != game_.spells.end())
        return;
    game_.spells.push_back(spell);
    game_.chronicle.record(now(), chronicle::SpellLearned{spell});
}

void GameWorld::apply_spell(std::uint8_t spell) {
    const auto& content = *game_.content;
    // Ids beyond the end are lowered to the number of spells: 200 with 60 spells becomes 60.
    const std::uint32_t id =
        std::min<std::uint32_t>(spell, static_cast<std::uint32_t>(content.spells().size()));
    if (game_.reading) {
        // While the hero is reading, the spell is queued with the lowered id and takes no effect
        // in this call.
        game_.queued_casts.push_back(id);
        return;
    }
    const auto* def = content.spell(id);
    if (def == nullptr) return;
    magic::spell_on_player(game_, *def, true);
    game_.effect_events.push_back(game::EventSpell{id});
}
void GameWorld::activate_army(std::uint8_t army) {
    // The result is not needed here: an army that finds no place simply stays off the map.
    game::activate(game_, army);
}
void GameWorld::deactivate_army(std::uint8_t army) {
    game::deactivate_army(game_, army);
}
void GameWorld::show_army(std::uint8_t army) {
    const world::Army* found = find_army(game_, army);
    // Armies waiting to return can be shown as well; the area is uncovered around the tile they
    // hold now.
    if (found == nullptr)
        for (const auto& r : game_.world.respawns)
            if (r.army.id == army) {
                found = &r.army;
                break;
            }
    if (found == nullptr) return;
    const auto cell = found->tile(game_.world.map);
    game::reveal_area(game_, cell.x, cell.y, 3);
}

// Puts the army on the best of the eight tiles around the hero, where the lowest score wins and a
// tie goes to the earlier one in the list. While the hero is aboard, water costs are used in place
// of land costs.
void GameWorld::move_army_to_hero(std::uint8_t army) {
    auto* a = find_army(game_, army);
    if (a == nullptr) return;
    const auto& w = game_.world;
    const auto& m = w.map;
    const auto hero = m.tile_at(game_.pos.first, game_.pos.second);
    const bool aboard = game_.ship && game_.ship->aboard;
    constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> around = {
        {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
    std::optional<std::pair<std::int64_t, map::Tile>> best;
    for (const auto& [dx, dy] : around) {
        const map::Tile c{hero.x + dx, hero.y + dy};
        if (!m.inside(c.x, c.y)) continue;
        const auto cost = aboard ? m.water_cost(c.x, c.y) : m.cost(c.x, c.y);
        // The penalties rank the tiles: with a cost of 4, open ground scores 4, a building's tile
        // 50,004 and a taken tile 100,004. The limit below accepts a building's tile as a last
        // resort but refuses taken and impassable ones.
        std::int64_t score = cost && *cost != 0 ? std::int64_t{*cost} : 100'000;
        if (w.location_covering(c)) score += 50'000;
        bool taken = game_.ship && !aboard && game_.ship->tile == c;
        for (const auto& other : w.armies) taken = taken || other.tile(m) == c;
        if (taken) score += 100'000;
        if (!best || score < best->first) best = {score, c};
    }
    if (!best || best->first > 99'999) return;
    // The old post is kept as the patrol's centre before the post changes, so the army goes on
    // patrolling its former ground. A centre set earlier is not overwritten.
    if (!a->box_centre) a->box_centre = a->post;
    a->pos = m.center(best->second.x, best->second.y);
    a->post = {best->second.x, best->second.y};
    a->path.clear();
}

void GameWorld::light_lantern(std::uint16_t lantern) {
    const auto& points = game_.world.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        // A point with radius 0 is not a lantern. The radius is capped before the cast, since a
        // larger unsigned value could turn negative.
        if (game::point_number(i) == lantern && p.radius > 0) {
            game::reveal_area(
                game_, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                static_cast<std::int32_t>(std::min<std::uint32_t>(p.radius, INT32_MAX)));
            return;
        }
    }
}

void GameWorld::shown_by(std::uint16_t event) {
    // Ties the reveals that have no window yet to this event. It has to be called after the
    // event's own reveals and before those of the next event, or they would go to the wrong
    // window.
    for (auto& note : game_.reveals)
        if (!note.after_window) note.after_window = event;
}

void GameWorld::change_patrol(std::uint8_t army, std::int8_t change) {
    auto* a = find_army(game_, army);
    if (a == nullptr) return;
    // A radius of 3 changed by -5 stops at 0 and ends the patrol. Clearing the centre makes the
    // army circle its present post from now on.
    a->patrol_radius = std::max<std::int32_t>(0, a->patrol_radius + change);
    a->patrols = a->patrol_radius > 0;
    a->box_centre.reset();
}

void GameWorld::set_hero_class(std::uint8_t class_code) {
    const content::UnitId kind(class_code);
    if (game_.content->try_unit(kind) == nullptr) return;
    // Holder 0 is the squad and index 0 the hero.
    game::retype_unit(game_, 0, 0, kind);
}

void GameWorld::start_battle(std::uint8_t army) {
    // The army may still be off the map, so it is activated first. Without an index there is
    // nobody to fight, and the hero's route stays as it was.
    const auto [active, index] = game::activate(game_, army);
    if (!active || !index) return;
    game_.path.clear();
    game_.foe = game::Army{*index};
    game_.back_to.reset();
    game_.effect_events.push_back(game::Encounter{*index});
}
void GameWorld::delay_player(std::uint32_t minutes) {
    // The route is dropped before the time passes. What happens meanwhile joins the event's other
    // effects.
    game_.path.clear();
    game::pass_time(game_, static_cast<float>(minutes), game_.effect_events);
}

// Four item ids come packed one to a byte, the lowest byte first: 0x00000C05 puts item 5 in cell 0
// and item 12 in cell 1 and leaves the next two empty. An id the content lacks counts as empty.
void GameWorld::equip_unit(events::ArmyRef holder, std::uint8_t slot, std::uint32_t artefacts) {
    const auto& content = *game_.content;
    auto known = [&](std::uint32_t shift) -> std::optional<content::ItemId> {
        const std::uint32_t n = (artefacts >> shift) & 0xFF;
        if (n == 0 || content.try_item(content::ItemId(n)) == nullptr) return std::nullopt;
        return content::ItemId(n);
    };
    if (is_squad(holder)) {
        if (slot >= game_.squad.size()) return;
        auto& u = game_.squad[slot];
        // The old items are kept aside and go to the pack after the new set is on, so nothing worn
        // is lost. Cells 4 and 5 are emptied too, as the packed number has no place for them.
        const auto before = u.items;
        const std::int32_t old_max = u.max_hp(content);
        for (std::uint32_t i = 0; i < 4; ++i) u.items[i] = known(8 * i);
        u.items[4].reset();
        u.items[5].reset();
        u.follow_max(content, old_max);
        for (const auto& c : before)
            if (c) game_.pack.add(*c);
        return;
    }
    // An army gets the items in its common store, whatever the slot says. Buildings get none.
    if ((holder & 0xFF) != 1) return;
    auto* a = find_army(game_, static_cast<std::uint8_t>(holder >> 8));
    if (a == nullptr) return;
    for (std::uint32_t i = 0; i < 4; ++i)
        if (auto item = known(8 * i)) a->items.push_back(item->value);
}

void GameWorld::replace_unit(events::ArmyRef holder, std::uint8_t slot, std::uint8_t kind) {
    if (game_.content->try_unit(content::UnitId(kind)) == nullptr) return;
    game::retype_unit(game_, holder, slot, content::UnitId(kind));
}

void GameWorld::set_army_speed(events::ArmyRef holder, std::int32_t change) {
    // The value multiplies the cost of a step, so a larger change makes a faster army: 2 gives 3,
    // and from 4 upwards it stays at 1.
    const std::int32_t s = std::max(1, 5 - change);
    if (is_squad(holder)) {
        game_.speed_set = static_cast<std::uint32_t>(s);
        return;
    }
    if ((holder & 0xFF) != 1) return;
    auto* a = find_army(game_, static_cast<std::uint8_t>(holder >> 8));
    if (a == nullptr) return;
    // An army led by unit 2 gets one less, again not below 1: a change of 2 gives it 2 instead of
    // 3.
    const bool slow = !a->troops.empty() && a->troops.front().unit == content::UnitId(2);
    a->speed = static_cast<std::uint32_t>(std::max(1, slow ? s - 1 : s));
}

void GameWorld::set_faction(events::ArmyRef holder, std::uint8_t faction) {
    if ((holder & 0xFF) == 1) {
        if (auto* a = find_army(game_, static_cast<std::uint8_t>(holder >> 8))) {
            a->faction = faction;
            // The attitude depends on the faction, so it is worked out again at once. For a
            // building, only the faction changes.
            game::recompute_attitude(game_.world, *a);
        }
    } else if ((holder & 0xFF) == 2) {
        if (auto* l = find_location(game_, static_cast<std::uint16_t>(holder >> 16)))
            l->faction = faction;
    }
}

void GameWorld::set_relation(events::ArmyRef holder, std::uint8_t towards, std::uint16_t attitude) {
    if (towards > 3) return;
    // The low byte is kept and later read as signed: 0xFFFE is stored as 0xFE and means -2.
    const auto value = static_cast<std::uint8_t>(attitude & 0xFF);
    auto& w = game_.world;
    switch (holder & 0xFF) {
        case 0:
            w.relations[0][towards] = value;
            // The hero's relations enter every army's attitude, so the inactive and waiting armies
            // are worked out again as well. Otherwise they would come back with an outdated one.
            for (auto& a : w.armies) game::recompute_attitude(w, a);
            for (auto& a : w.inactive) game::recompute_attitude(w, a);
            for (auto& r : w.respawns) game::recompute_attitude(w, r.army);
            return;
        case 1:
            if (auto* a = find_army(game_, static_cast<std::uint8_t>(holder >> 8))) {
                a->ai.relations[towards] = value;
                game::recompute_attitude(w, *a);
            }
            return;
        case 2:
            if (auto* l = find_location(game_, static_cast<std::uint16_t>(holder >> 16))) {
                l->relations[towards] = value;
                // A building's attitude is its first relation as it stands, without the averaging
                // used for armies.
                l->attitude = world::signed_byte(l->relations[0]);
            }
            return;
        default:
            return;
    }
}

// Replaces all four spell cells of one unit, or of the holder's whole force when no slot is given.
// A 0 empties its cell, so spells already there are taken away.
void GameWorld::set_spells(events::ArmyRef holder, std::optional<std::uint8_t> slot,
                           std::array<std::uint8_t, 4> spells) {
    const auto& content = *game_.content;
    // The end is counted from the map's start and not from now, so a later event gives spells with
    // less time left. With no map start and start day 1, that is 1440 + 156,588 = 158,028.
    const std::uint64_t until =
        game_.map_start.value_or(game_.start_day * 1440) + game::EVENT_SPELL_SPAN;
    std::array<std::optional<units::SpellSlot>, 4> cells{};
    for (std::size_t i = 0; i < 4; ++i)
        if (spells[i] != 0) cells[i] = units::SpellSlot{spells[i], until};
    auto chosen = [&](std::size_t i) { return !slot || *slot == i; };
    if (is_squad(holder)) {
        for (std::size_t i = 0; i < game_.squad.size(); ++i) {
            if (!chosen(i)) continue;
            auto& u = game_.squad[i];
            // Spells can change the maximum, so the old one is read first and the hit points
            // follow the new one.
            const std::int32_t old_max = u.max_hp(content);
            u.spells = cells;
            u.follow_max(content, old_max);
        }
        return;
    }
    auto* troops = troops_of(game_, holder);
    if (troops == nullptr) return;
    for (std::size_t i = 0; i < troops->size(); ++i) {
        if (!chosen(i)) continue;
        auto& t = (*troops)[i];
        // A troop is turned into a unit for the change, and the results are written back. Hit
        // points stay as they were and the damage is worked out anew: 20 of 30 with a new maximum
        // of 40 gives 20 hurt.
        auto u = game::troop_unit_stats(content, t).first;
        u.spells = cells;
        t.spells = u.spells;
        t.drain = u.drain;
        t.carry = u.carry;
        if (u.hp > 0) {
            t.died_at.reset();
            t.kept_death.reset();
            t.hurt = std::max(0, u.max_hp(content) - u.hp);
        } else if (!t.died_at) {
            // A troop that was dead already keeps its time of death; this branch is for one that
            // has none yet.
            t.died_at = now();
            t.kept_death.reset();
        }
    }
}

// Names a unit of the squad or an army and may change its kind as well. In a building the name is
// not set but the kind still changes; code 0 leaves the kind alone.
void GameWorld::set_named_unit(events::ArmyRef holder, std::uint8_t slot, std::uint8_t character,
                               std::uint8_t code) {
    if (is_squad(holder)) {
        if (slot < game_.squad.size()) game_.squad[slot].named = character;
    } else if ((holder & 0xFF) == 1) {
        auto* troops = troops_of(game_, holder);
        if (troops != nullptr && slot < troops->size()) (*troops)[slot].named = character;
    }
    if (code != 0 && game_.content->try_unit(content::UnitId(code)) != nullptr)
        game::retype_unit(game_, holder, slot, content::UnitId(code));
}

void GameWorld::give_unit_xp(events::ArmyRef holder, std::optional<std::uint8_t> slot,
                             std::int16_t experience) {
    auto chosen = [&](std::size_t i) { return !slot || *slot == i; };
    if (is_squad(holder)) {
        for (std::size_t i = 0; i < game_.squad.size(); ++i)
            if (chosen(i)) game::unit_gains(game_, i, experience);
        return;
    }
    auto* troops = troops_of(game_, holder);
    if (troops == nullptr) return;
    for (std::size_t i = 0; i < troops->size(); ++i)
        if (chosen(i))
            ai::troop_gain_xp(*game_.content, (*troops)[i], game::clamp_total(experience));
}

bool GameQuestions::build() {
    // Answered from the content's settings, so nothing that happens in play changes it.
    return view_.content->globals().drain_rule_a;
}

// Tests one slot or the whole force. A slot outside the list answers yes, and so does an empty
// force when all are asked; a holder that cannot be found answers no.
bool GameQuestions::has_spells(events::ArmyRef holder, bool one_slot, std::int32_t slot,
                               std::span<const std::uint8_t> spells) {
    auto test = [&](const auto& list, auto cells_of) {
        if (one_slot) {
            if (slot < 0 || static_cast<std::size_t>(slot) >= list.size()) return true;
            return knows_spells(cells_of(list[static_cast<std::size_t>(slot)]), spells);
        }
        return std::all_of(list.begin(), list.end(),
                           [&](const auto& u) { return knows_spells(cells_of(u), spells); });
    };
    if (is_squad(holder)) return test(view_.squad, [](const units::Unit& u) { return u.spells; });
    auto* troops = troops_of(view_, holder);
    if (troops == nullptr) return false;
    return test(*troops, [](const world::Troop& t) { return t.spells; });
}

void GameWorld::forget_spell(std::uint8_t spell) {
    std::erase(game_.spells, spell);
}

void GameWorld::set_army_model(events::ArmyRef holder, std::uint8_t figure) {
    if (is_squad(holder)) {
        game_.hero_figure = figure;
    } else if ((holder & 0xFF) == 1) {
        if (auto* a = find_army(game_, static_cast<std::uint8_t>(holder >> 8))) a->figure = figure;
    }
}

std::int32_t GameWorld::random(std::int32_t lo, std::int32_t hi) {
    // Events draw from their own generator, so a draw here does not shift the numbers that patrols
    // and midnights take from the game's rng.
    return events::random_draw(game_.event_rng, lo, hi);
}

// Gives an active army a new post and a route to it. The post changes even when the tile cannot be
// walked or no route is found; the army then has an empty path. An inactive army gets just the
// post.
void GameWorld::set_army_target(std::uint8_t army, std::int32_t column, std::int32_t row) {
    const auto& m = game_.world.map;
    for (auto& a : game_.world.armies) {
        if (a.id != army) continue;
        std::vector<world::TilePair> path;
        const auto cost = m.cost(column, row);
        if (cost && *cost != 0) {
            const auto from = a.tile(m);
            for (const auto& t : m.path_where(from.x, from.y, column, row, ARMY_TARGET_LIMIT,
                                              [](std::int32_t, std::int32_t) { return true; }))
                path.emplace_back(t.x, t.y);
        }
        a.post = {column, row};
        // If this stayed set, walk_army would take the new route for the remains of a chase and
        // clear it once the hero was out of reach.
        a.chasing = false;
        a.path = std::move(path);
        return;
    }
    for (auto& a : game_.world.inactive)
        if (a.id == army) {
            a.post = {column, row};
            return;
        }
}

bool GameQuestions::army_at(std::uint8_t army, std::int32_t column, std::int32_t row) {
    for (const auto& a : view_.world.armies)
        if (a.id == army) return a.tile(view_.world.map) == map::Tile{column, row};
    // Only active armies are on the map, so any other answers no.
    return false;
}

void GameWorld::teleport_player(std::int32_t column, std::int32_t row) {
    const auto& w = game_.world;
    const auto& m = w.map;
    auto land = [&](std::int32_t x, std::int32_t y) {
        const auto cost = m.cost(x, y);
        return cost && *cost != 0;
    };
    std::optional<map::Tile> target;
    // Tries the rings from 0 to 8 outwards and stops at the first with walkable land, so the hero
    // lands as near the target as possible. If none has any, nothing changes.
    for (std::int32_t k = 0; k <= TELEPORT_RINGS && !target; ++k)
        target = map::on_ring(m, {column, row}, k, land);
    if (!target) return;
    game_.pos = m.center(target->x, target->y);
    // The route, the goal, the building and the bridge belong to the old position and must be
    // cleared, or place() would go on naming the building the hero has left.
    game_.path.clear();
    game_.goal.reset();
    game_.location.reset();
    game_.bridge_stood_on.reset();
    const bool aboard = game_.ship && game_.ship->aboard;
    const std::uint32_t cost = aboard ? ships::mixed_cost(w, target->x, target->y)
                                      : m.cost(target->x, target->y).value_or(0);
    // A speed set by an event comes before the archetype's own. Pace 5 on a tile of cost 4 gives a
    // step of 20, and the product stops at the type's limit instead of wrapping.
    const std::uint32_t pace = game_.speed_set.value_or(game_.archetype == 3 ? 4u : 5u);
    game_.step_base = base::saturating_mul(pace, cost);
    game::look_around(game_);
}

}  // namespace rules::script

namespace rules::game {

// Brings a unit into the squad, new or taken from an army. It stands below the script part of this
// code because it uses troop_record from there. An id the content lacks is refused before anything
// changes.
void add_unit(Game& game, content::UnitId kind, std::uint8_t named, bool from_army,
              std::uint8_t army) {
    const auto& content = *game.content;
    const content::UnitId id = kind;
    if (content.try_unit(id) == nullptr) return;
    auto& squad = game.squad;
    // A full squad makes room by dismissing its weakest unit, never the hero at index 0. The value
    // comes from kind and level alone, so items do not protect a unit; on a tie the earlier one
    // goes. Its items return to the pack.
    if (squad.size() >= game::capacity_of(content) && squad.size() > 1) {
        std::size_t weakest = 1;
        std::int64_t lowest = 0;
        for (std::size_t i = 1; i < squad.size(); ++i) {
            const auto& u = squad[i];
            const auto stats =
                units::Stats::of_level(content, u.def, static_cast<std::uint32_t>(u.level));
            const std::int64_t v =
                std::int64_t{content.unit(u.def).cost_multipler} *
                experience::strength(stats, 0, content.globals().shot_weapon_range) / 100;
            if (i == 1 || v < lowest) {
                weakest = i;
                lowest = v;
            }
        }
        for (const auto& c : squad[weakest].items)
            if (c) game.pack.add(*c);
        squad.erase(squad.begin() + static_cast<std::ptrdiff_t>(weakest));
    }
    const auto shape = content.formation();
    // Read after the dismissal, so the slot just freed can be given out again.
    std::vector<formation::Slot> taken;
    for (const auto& u : squad) taken.push_back(u.slot);
    const auto cols = shape.col_order();
    const auto slot = shape.first_free(taken, cols);
    if (!slot) return;

    // The newcomer starts as a bare troop, is turned into a unit and then healed to the full,
    // since its maximum is known only after that.
    world::Troop fresh;
    fresh.unit = id;
    fresh.slot = *slot;
    fresh.named = named;
    fresh.kind = content::WageKind::Event;
    fresh.last_paid = game.clock.whole();
    auto joining = game::troop_unit_stats(content, fresh).first;
    joining.from_event = true;
    joining.heal_full(content);

    bool emptied = false;
    if (from_army) {
        if (auto* a = find_army(game, army)) {
            std::vector<events::UnitRecord> records;
            for (const auto& t : a->troops) records.push_back(script::troop_record(t));
            // Event records hold 8-bit kinds, so a larger id cannot match. With no matching troop
            // in the army, the fresh unit made above joins instead.
            if (auto i = kind.value <= 0xFF
                             ? events::find_unit(records, static_cast<std::uint8_t>(kind.value),
                                                 named, 0)
                             : std::nullopt) {
                // Copied before the erase. The joining unit takes over this troop's state, wounds
                // included, in place of the fresh one.
                const world::Troop taken_troop = a->troops[*i];
                a->troops.erase(a->troops.begin() + static_cast<std::ptrdiff_t>(*i));
                joining = game::troop_unit_stats(content, taken_troop).first;
                joining.slot = *slot;
                joining.wage_kind = taken_troop.kind;
                joining.from_event = taken_troop.kind == content::WageKind::Event;
                emptied = a->troops.empty();
            }
        }
    }

    if (game.experimental.arrange_new_units) {
        const auto stats = items::rebuild_stats(content, joining, {});
        const std::int64_t s = game::strength_of(content, joining);
        std::vector<std::int64_t> strengths;
        for (const auto& u : squad)
            if (u.hp > 0) strengths.push_back(game::strength_of(content, u));
        // The newcomer is part of the median it is measured against. A weak one tries the reserve
        // before the rows its role prefers.
        strengths.push_back(s);
        std::vector<formation::Row> rows;
        if (game::is_weak(s, strengths)) rows.push_back(formation::Row::Reserve);
        if (battle::ai_power_role(stats, false).second != 0)
            rows.insert(rows.end(),
                        {formation::Row::Back, formation::Row::Reserve, formation::Row::Front});
        else
            rows.insert(rows.end(),
                        {formation::Row::Front, formation::Row::Reserve, formation::Row::Back});
        // The first row with a free slot wins; if none has one, the slot found earlier stays.
        for (auto row : rows)
            if (auto free = shape.free_in_row(taken, row)) {
                joining.slot = *free;
                break;
            }
    }

    squad.push_back(std::move(joining));
    // Promotion works on a squad index, so the unit has to be in the squad first.
    game::auto_promote_unit(game, squad.size() - 1);
    // An army left without troops goes off the map, last of all, because this moves entries in the
    // army lists.
    if (emptied) deactivate_army(game, army);
}

// Takes an army off the map or out of the waiting list and stores it as inactive. For a ship
// marker it removes the ship instead and leaves the lists alone.
void deactivate_army(Game& game, std::uint8_t army) {
    auto& w = game.world;
    for (const auto& a : w.inactive)
        if (a.id == army && a.ship_marker) {
            game.ship.reset();
            // Only an engine held in the game's slot hears of it: during an
            // engine step the engine is out of the slot and keeps its flag.
            if (game.script) (*game.script)->set_engine_flag("EnterShipyard", false);
            game.ship_yard.reset();
            return;
        }
    for (std::size_t i = 0; i < w.armies.size(); ++i) {
        if (w.armies[i].id != army) continue;
        // The foe is kept as an index, so erasing an army shifts it: with foe 4, removing army 2
        // makes it 3. If the foe itself leaves, there is no foe any more.
        if (game.foe)
            if (auto* f = std::get_if<Army>(&*game.foe)) {
                if (f->army == i)
                    game.foe.reset();
                else if (f->army > i)
                    --f->army;
            }
        world::Army moved = std::move(w.armies[i]);
        w.armies.erase(w.armies.begin() + static_cast<std::ptrdiff_t>(i));
        // An army coming back later must not go on with an old route or chase.
        moved.path.clear();
        moved.chasing = false;
        w.inactive.push_back(std::move(moved));
        return;
    }
    for (std::size_t i = 0; i < w.respawns.size(); ++i) {
        if (w.respawns[i].army.id != army) continue;
        w.inactive.push_back(std::move(w.respawns[i].army));
        w.respawns.erase(w.respawns.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
}  // namespace rules::game

namespace rules::script {

namespace {

// Marked as not returning, so the methods below that promise a value can end with this call.
[[noreturn]] void changed() {
    base::panic("map events: a read-only game asked to change");
}

}  // namespace

// From here on, every change asked of a read-only game ends in the panic above instead of being
// ignored, so a wrong call shows at once.
void GameReader::add_experience(std::int32_t) {
    changed();
}
void GameReader::add_gold(std::int32_t) {
    changed();
}
void GameReader::add_mana(std::int32_t) {
    changed();
}
void GameReader::add_unit(std::uint8_t, std::uint8_t, bool, std::uint8_t) {
    changed();
}
void GameReader::arrange_joined(bool) {
    changed();
}
void GameReader::remove_unit(std::size_t, bool, bool, std::uint8_t) {
    changed();
}
void GameReader::give_item(std::uint8_t) {
    changed();
}
bool GameReader::take_item(std::uint8_t) {
    changed();
}
void GameReader::learn_spell(std::uint8_t) {
    changed();
}
void GameReader::apply_spell(std::uint8_t) {
    changed();
}
void GameReader::activate_army(std::uint8_t) {
    changed();
}
void GameReader::deactivate_army(std::uint8_t) {
    changed();
}
void GameReader::show_army(std::uint8_t) {
    changed();
}
void GameReader::move_army_to_hero(std::uint8_t) {
    changed();
}
void GameReader::light_lantern(std::uint16_t) {
    changed();
}
void GameReader::shown_by(std::uint16_t) {
    changed();
}
void GameReader::change_patrol(std::uint8_t, std::int8_t) {
    changed();
}
void GameReader::set_hero_class(std::uint8_t) {
    changed();
}
void GameReader::start_battle(std::uint8_t) {
    changed();
}
void GameReader::delay_player(std::uint32_t) {
    changed();
}
void GameReader::equip_unit(events::ArmyRef, std::uint8_t, std::uint32_t) {
    changed();
}
void GameReader::replace_unit(events::ArmyRef, std::uint8_t, std::uint8_t) {
    changed();
}
void GameReader::set_army_speed(events::ArmyRef, std::int32_t) {
    changed();
}
void GameReader::set_faction(events::ArmyRef, std::uint8_t) {
    changed();
}
void GameReader::set_relation(events::ArmyRef, std::uint8_t, std::uint16_t) {
    changed();
}
void GameReader::set_spells(events::ArmyRef, std::optional<std::uint8_t>,
                            std::array<std::uint8_t, 4>) {
    changed();
}
void GameReader::set_named_unit(events::ArmyRef, std::uint8_t, std::uint8_t, std::uint8_t) {
    changed();
}
void GameReader::give_unit_xp(events::ArmyRef, std::optional<std::uint8_t>, std::int16_t) {
    changed();
}
void GameReader::forget_spell(std::uint8_t) {
    changed();
}
void GameReader::set_army_model(events::ArmyRef, std::uint8_t) {
    changed();
}
std::int32_t GameReader::random(std::int32_t, std::int32_t) {
    changed();
}
void GameReader::set_army_target(std::uint8_t, std::int32_t, std::int32_t) {
    changed();
}
void GameReader::teleport_player(std::int32_t, std::int32_t) {
    changed();
}

}  // namespace rules::script
