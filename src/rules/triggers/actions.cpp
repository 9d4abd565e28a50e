/*
 * Carries out the actions of story triggers: act picks a branch by the action's type, and the
 * branch changes armies, buildings, the squad, the journal or the trigger state in place. Targets
 * are looked up by code or number when the action runs, since lists shift between actions. The
 * caller's queue goes along with variable and faction changes, and a building the player loses
 * adds a moment to it. Spell changes on the squad and newly spawned armies also clear entries in
 * the armies' clean sets, which would otherwise describe the old state.
 */
#include "rules/triggers/actions.h"

#include "rules/ai/ai.h"
#include "rules/ai/growth.h"
#include "rules/ai/sim.h"
#include "rules/day/event_world.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/items/items.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace rules::triggers {

using ::pack::triggers::VarValue;

namespace {

// Gold is stored in 32 bits, so this is the most it can hold; give_xp uses the same cap for
// troops.
constexpr std::int64_t MAX_GOLD = std::numeric_limits<std::int32_t>::max();

// Active armies are searched first, then inactive ones, so actions also reach an army that is off
// the map. The pointer leads into the list and holds only until that list grows or shrinks.
world::Army* army_mut(game::Game& game, std::uint8_t code) {
    for (auto* list : {&game.world.armies, &game.world.inactive})
        for (auto& a : *list)
            if (a.id == code) return &a;
    return nullptr;
}

// Matches the building's id, not its position. The same limit on the pointer's life applies.
world::Location* building_mut(game::Game& game, std::uint16_t number) {
    for (auto& l : game.world.locations)
        if (l.id == number) return &l;
    return nullptr;
}

// Packs the kind into the low bits and the number above it: army 5 becomes 1 + 5 * 256 = 1281,
// building 7 becomes 2 + 7 * 65536 = 458754. The number is widened before the shift so that no
// bits are lost in a narrow type.
events::ArmyRef ref_of(const Target& target) {
    if (const auto* a = std::get_if<OfArmy>(&target))
        return events::ArmyRef{1} | (events::ArmyRef{a->code} << 8);
    return events::ArmyRef{2} | (events::ArmyRef{std::get<OfBuilding>(target).number} << 16);
}

// Player and Pack are treated alike: items go to the shared pack and experience to the first squad
// unit.
bool squad_holder(const Who& who) {
    return std::holds_alternative<Player>(who) || std::holds_alternative<Pack>(who);
}

std::string army_name(const Story& story, std::uint8_t code) {
    const auto it = story.army_names.find(code);
    return it != story.army_names.end() ? it->second : std::to_string(code);
}

// Just the unit kind is set and the order kept; the other fields keep their defaults, and
// spawn_army fills in the pay time later.
std::vector<world::Troop> new_troops(const std::vector<std::uint32_t>& units) {
    std::vector<world::Troop> out;
    for (const std::uint32_t u : units) {
        world::Troop t;
        t.unit = content::UnitId(u);
        out.push_back(std::move(t));
    }
    return out;
}

bool in_map(const map::TileMap& m, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < m.width && y < m.height;
}

std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which end
    // was passed: the maximum plus 1 stays the maximum.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

void open_dialog(game::Game& game, const Story& story, const OpenDialog& a) {
    const auto d = std::find_if(story.dialogs.begin(), story.dialogs.end(),
                                [&](const DialogDef& x) { return x.id == a.dialog; });
    // An unknown dialog leaves no note, journal entry or pending dialog.
    if (d == story.dialogs.end()) return;
    std::vector<std::string> shown;
    // Conditions are judged once, at opening, and the ids that passed are stored with the pending
    // dialog. A choice without conditions passes, and a dialog whose choices all fail is still
    // opened.
    for (const Choice& c : d->choices)
        if (std::all_of(c.conds.begin(), c.conds.end(),
                        [&](const Cond& x) { return holds(game, story, x); }))
            shown.push_back(c.id);
    // A dialog "gate" with the choices "pay" and "leave" is noted as "gate pay leave".
    std::string detail = d->id;
    for (const auto& id : shown) detail += " " + id;
    note(game, {"dialog", detail});
    game.journal.story_message(d->id, current_minute(game), d->title, d->text);
    // Comes last because it moves the list of choices away.
    game.triggers.dialogs.push_back(PendingDialog{d->id, std::move(shown)});
}

void give_item(game::Game& game, const GiveItem& a) {
    const content::ItemId item(a.item);
    if (squad_holder(a.to)) {
        game.pack.add(item);
    } else if (const auto* army = std::get_if<Army>(&a.to)) {
        // The item joins the army's own list; no troop puts it on here.
        if (auto* found = army_mut(game, army->code)) found->items.push_back(a.item);
    } else if (const auto* named = std::get_if<Named>(&a.to)) {
        const auto u = std::find_if(game.squad.begin(), game.squad.end(),
                                    [&](const units::Unit& x) { return x.named == named->code; });
        // Without such a unit in the squad the item is not given at all, not even to the pack.
        if (u == game.squad.end()) return;
        const std::uint8_t cells = game.experimental.six_cells ? 6 : 4;
        // The first empty cell takes the item, and with all cells full it goes to the pack.
        for (std::uint8_t c = 0; c < cells; ++c)
            if (!u->items[c]) {
                items::put_on(*game.content, *u, c, item);
                return;
            }
        game.pack.add(item);
    } else if (auto* l = building_mut(game, std::get<Garrison>(a.to).building)) {
        // The helper works on plain item numbers, so the treasure is copied out and then rebuilt
        // from the pool as it stands after the call.
        std::vector<std::uint32_t> pool;
        for (const auto& i : l->treasure) pool.push_back(i.value);
        ai::give_item_to(*game.content, l->garrison, pool, item);
        l->treasure.clear();
        for (const std::uint32_t i : pool) l->treasure.emplace_back(i);
    }
}

void give_xp(game::Game& game, const GiveXp& a) {
    // This limited amount is for troops of armies and garrisons; squad units get the amount as
    // given.
    const auto amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(a.amount, 0, MAX_GOLD));
    if (squad_holder(a.to)) {
        // Index 0 is the hero.
        game::unit_gains(game, 0, a.amount);
    } else if (const auto* named = std::get_if<Named>(&a.to)) {
        for (std::size_t i = 0; i < game.squad.size(); ++i)
            if (game.squad[i].named == named->code) {
                game::unit_gains(game, i, a.amount);
                // One squad unit gains at most, even if several share the code.
                return;
            }
    } else {
        std::vector<world::Troop>* troops = nullptr;
        if (const auto* army = std::get_if<Army>(&a.to)) {
            if (auto* found = army_mut(game, army->code)) troops = &found->troops;
        } else if (auto* l = building_mut(game, std::get<Garrison>(a.to).building)) {
            troops = &l->garrison;
        }
        if (troops == nullptr) return;
        // The amount is not shared out: 100 for three troops gives each of them 100.
        for (auto& t : *troops) ai::troop_gain_xp(*game.content, t, amount);
    }
}

void remove_unit(game::Game& game, const RemoveUnit& a) {
    std::vector<content::ItemId> freed;
    // Removes every unit with the code from a list, except among the first keep_first places, and
    // gathers what the removed ones wore.
    auto take = [&](auto& list, auto worn_of, std::size_t keep_first) {
        std::size_t i = 0;
        std::erase_if(list, [&](auto& u) {
            // The counter stands first in the condition so that it moves for each unit, whether or
            // not the code matches; placed second, it would lose track of the position.
            const bool gone = i++ >= keep_first && u.named == a.named;
            // The items must be collected here, as the unit is gone once the erase is done.
            if (gone)
                for (const auto& c : worn_of(u))
                    if (c) freed.push_back(*c);
            return gone;
        });
    };
    if (const auto* army = std::get_if<Army>(&a.holder)) {
        auto* found = army_mut(game, army->code);
        if (found == nullptr) return;
        take(
            found->troops, [](const world::Troop& t) { return t.worn; }, 0);
    } else if (const auto* g = std::get_if<Garrison>(&a.holder)) {
        auto* l = building_mut(game, g->building);
        if (l == nullptr) return;
        take(
            l->garrison, [](const world::Troop& t) { return t.worn; }, 0);
    } else {
        // The hero stays the first unit of the squad.
        take(
            game.squad, [](const units::Unit& u) { return u.items; }, 1);
    }
    // Freed items go to the player's pack whoever held the unit, an army or a garrison included.
    for (const auto& item : freed) game.pack.add(item);
}

void restore_army(game::Game& game) {
    for (auto& u : game.squad) {
        // Tested before healing, while the hit points still tell who was dead. Both marks of the
        // death have to go, or a living unit would keep them.
        if (u.hp <= 0) {
            u.died_at.reset();
            u.unpaid = false;
        }
        u.heal_full(*game.content);
    }
}

void cast_on_army(game::Game& game, const CastOnArmy& a) {
    const std::uint64_t now = current_minute(game);
    std::uint64_t end = PERMANENT_SPELL_END;
    // At minute 1000 a spell of 60 minutes ends at 1060. On overflow the builtin leaves a wrapped
    // value in end, which the next line replaces with the largest one.
    if (a.minutes && __builtin_add_overflow(now, *a.minutes, &end))
        end = std::numeric_limits<std::uint64_t>::max();
    for (SpellSlots* slots : slots_mut(game, a.holder)) {
        auto same = std::find_if(slots->begin(), slots->end(),
                                 [&](const auto& s) { return s && s->spell == a.spell; });
        // A spell already in a slot is renewed and never takes a second one. The new end replaces
        // the old even when it is earlier.
        if (same != slots->end()) {
            (*same)->until = end;
            continue;
        }
        // An empty slot or one whose spell has run out will do. If neither exists the unit goes
        // without the spell, and the loop moves on to the next.
        auto free = std::find_if(slots->begin(), slots->end(),
                                 [&](const auto& s) { return !s || s->until <= now; });
        if (free != slots->end()) *free = units::SpellSlot{a.spell, end};
    }
    recount_if_hero(game, a.holder);
}

void remove_spells(game::Game& game, const RemoveSpells& a) {
    // Clears permanent spells as well as timed ones.
    for (SpellSlots* slots : slots_mut(game, a.holder)) slots->fill(std::nullopt);
    recount_if_hero(game, a.holder);
}

// The coming noon: today's when the clock has not passed it.
double next_noon(double clock) {
    // At minute 2000 the noon of that day is 1440 + 720 = 2160; at 2200 it has passed and the
    // result is 3600. Exactly at 2160 the result is still 2160.
    const double noon = std::floor(clock / 1440.0) * 1440.0 + 720.0;
    return clock > noon ? noon + 1440.0 : noon;
}

void spawn_army(game::Game& game, const Story& story, const SpawnArmy& a) {
    auto& w = game.world;
    auto known = [&](const world::Army& x) { return x.id == a.army; };
    // The id must be free among active, inactive and respawning armies, since lookups by id take
    // the first match and a second army would stay hidden.
    if (std::any_of(w.armies.begin(), w.armies.end(), known) ||
        std::any_of(w.inactive.begin(), w.inactive.end(), known) ||
        std::any_of(w.respawns.begin(), w.respawns.end(),
                    [&](const ai::Respawn& r) { return known(r.army); }))
        return;
    // A first troop is needed, because its kind decides the speed below.
    if (a.troops.empty() || !in_map(w.map, a.at.x, a.at.y)) return;
    const auto& content = *game.content;
    auto troops = new_troops(a.troops);
    game::arrange_troops(content, troops, 0);
    // Goes by the first unit as the action lists it, whatever order arrange_troops has given the
    // new troops.
    const std::uint32_t speed = a.troops.front() == 2 ? 4 : 5;
    w.spawn_army(a.army, a.at.x, a.at.y, a.faction, a.figure, std::move(troops), speed);
    const std::size_t index = w.armies.size() - 1;

    {
        // This reference ends with the block and is taken again after rescoring, so nothing relies
        // on the list staying in place across that call.
        world::Army& army = w.armies[index];
        auto& mind = army.mind;
        mind.standing = w.location_covering(army.tile(w.map));
        mind.clean.clear();
        mind.strength_bd = 0;
        mind.wage_bill = ai::totals(content, army.troops, 0).wages;
        // Income and the village average are 0 while the buildings are scored; their starting
        // values are set only afterwards.
        mind.income = 0;
        mind.village_avg = 0;
    }
    ai::rescore_buildings(game, index);
    world::Army& army = w.armies[index];
    auto& mind = army.mind;
    const std::uint64_t now = current_minute(game);
    // A pay time of 0 marks a troop not yet paid; starting it now keeps the time before its
    // arrival from counting.
    for (auto& t : army.troops)
        if (t.last_paid == 0) t.last_paid = now;
    // The standing place may be empty or past the list, and the defence is then 0.
    mind.defence = mind.standing && *mind.standing < w.locations.size()
                       ? w.locations[*mind.standing].garrison_defence
                       : 0;
    mind.idle = 0;
    mind.walked = 0;
    mind.no_path = true;
    army.budget = 0.0f;
    mind.next_noon = next_noon(game.clock.minutes);
    mind.income = army.ai.extra_income;
    mind.village_avg = 50;
    mind.village_today = 50;
    if (army.patrols && army.patrol_radius == 0 && !mind.goal)
        mind.facing_none = true;
    else
        mind.stand_facing = ai::Tile{0, 1};

    game.triggers.spawned.insert(a.army);
    note(game, {"spawned", army_name(story, a.army)});
    // The new army starts with nothing in its clean set, and the others drop any entry under its
    // uid, so nothing noted earlier can be taken for this army.
    const std::uint32_t uid = army.uid;
    for (auto& other : w.armies) {
        if (other.uid == uid)
            other.mind.clean.clear();
        else
            other.mind.clean.erase(uid);
    }
}

void start_battle(game::Game& game, const StartBattle& a) {
    const auto [active, index] = game::activate(game, a.army);
    // Nothing changes unless the army is active and its position is known.
    if (!active || !index) return;
    game.path.clear();
    // The foe and the event must name the same army, since script_events keeps the foe's index
    // when it folds encounters.
    game.foe = game::Army{*index};
    game.effect_events.push_back(game::Encounter{*index});
}

void teleport_army(game::Game& game, const TeleportArmy& a) {
    map::Tile to{0, 0};
    if (const auto* c = std::get_if<Cell>(&a.to)) {
        to = {c->x, c->y};
    } else {
        const auto* l = building_mut(game, std::get<OfBuilding>(a.to).number);
        if (l == nullptr) return;
        to = {l->tile.first, l->tile.second};
    }
    const auto& m = game.world.map;
    // Checked before the army is touched, so a cell off the map leaves it where it was.
    if (!in_map(m, to.x, to.y)) return;
    auto* army = army_mut(game, a.army);
    if (army == nullptr) return;
    army->pos = m.center(to.x, to.y);
    // The post moves along with the position, and the patrol box and path are dropped; otherwise
    // the army would keep a route and an area that belong to the old place.
    army->post = {to.x, to.y};
    army->box_centre.reset();
    army->path.clear();
}

void set_faction(game::Game& game, const SetFaction& a, Queue& queue) {
    script::GameWorld world(game);
    const auto* b = std::get_if<OfBuilding>(&a.target);
    // Asked once before and once after the change, looking the building up each time. False for an
    // army target or an unknown building.
    auto players = [&] {
        const auto* l = b ? building_mut(game, b->number) : nullptr;
        return l != nullptr && std::holds_alternative<world::PlayerOwner>(l->owner);
    };
    const bool before = players();
    world.set_faction(ref_of(a.target), a.faction);
    // Only the step from the player's hands to another owner counts; a building that was not his
    // adds no moment.
    if (b && before && !players()) queue.push_back(Moment{BuildingLost{b->number}, std::nullopt});
}

void add_units(game::Game& game, const AddUnits& a) {
    const auto& content = *game.content;
    auto fresh = new_troops(a.troops);
    if (const auto* army = std::get_if<OfArmy>(&a.target)) {
        auto* found = army_mut(game, army->code);
        if (found == nullptr) return;
        found->troops.insert(found->troops.end(), fresh.begin(), fresh.end());
        // The whole list is arranged again, so new troops need not stay at the end. Armies use a
        // defence of 0, garrisons that of their building.
        game::arrange_troops(content, found->troops, 0);
        return;
    }
    auto* l = building_mut(game, std::get<OfBuilding>(a.target).number);
    if (l == nullptr) return;
    l->garrison.insert(l->garrison.end(), fresh.begin(), fresh.end());
    game::arrange_troops(content, l->garrison, l->garrison_defence);
}

void army_goal(game::Game& game, const Story& story, const SetArmyGoal& a) {
    auto* army = army_mut(game, a.army);
    if (army == nullptr) return;
    if (a.goal) {
        // A new goal starts with fresh progress instead of taking over that of the goal before it.
        army->mind.goal = ai::ArmyGoal{*a.goal, 0, false};
    } else {
        army->mind.goal.reset();
        army->mind.countdown = 0;
    }
    // Dropped when setting and when clearing alike, as the old path led towards the old goal.
    army->path.clear();
    note(game, {"goal", army_name(story, a.army) + " " +
                            (a.goal ? goal_text(story, *a.goal) : std::string("clear"))});
}

}  // namespace

// The pointers lead into the troops and squad units themselves, so use them before those lists
// change. Player and Pack give the whole squad, Named each squad unit with the code, and an
// unknown holder gives an empty list.
std::vector<SpellSlots*> slots_mut(game::Game& game, const Who& holder) {
    std::vector<SpellSlots*> out;
    if (const auto* a = std::get_if<Army>(&holder)) {
        if (auto* found = army_mut(game, a->code))
            for (auto& t : found->troops) out.push_back(&t.spells);
    } else if (const auto* g = std::get_if<Garrison>(&holder)) {
        if (auto* l = building_mut(game, g->building))
            for (auto& t : l->garrison) out.push_back(&t.spells);
    } else {
        const auto* named = std::get_if<Named>(&holder);
        for (auto& u : game.squad)
            if (named == nullptr || u.named == named->code) out.push_back(&u.spells);
    }
    return out;
}

void recount_if_hero(game::Game& game, const Who& holder) {
    // Spells on an army or a garrison do not touch the squad, so nothing about the hero has to be
    // worked out again.
    if (std::holds_alternative<Army>(holder) || std::holds_alternative<Garrison>(holder)) return;
    for (auto& a : game.world.armies) {
        // Entry 0 is the hero's: each other army forgets just him, and army uid 0 forgets
        // everything.
        if (a.uid == 0)
            a.mind.clean.clear();
        else
            a.mind.clean.erase(0);
    }
    game.hero_strength_bd = game::own_building_defence(game);
}

void act(game::Game& game, const Story& story, const Act& action, Queue& queue) {
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Set>) {
                set_var(game, story, a.var, a.value, queue);
            } else if constexpr (std::is_same_v<T, Add>) {
                const auto current = var_value(game, story, a.var);
                // A variable that is unset or not a whole number counts as 0, so the result is
                // then the added value.
                const auto* c = current ? std::get_if<std::int64_t>(&current->value) : nullptr;
                std::int64_t v = c ? add_saturating(*c, a.value) : a.value;
                // The upper bound is applied last and wins if the two cross. For example, 8 plus 5
                // with a maximum of 10 gives 10.
                if (a.min) v = std::max(v, *a.min);
                if (a.max) v = std::min(v, *a.max);
                set_var(game, story, a.var, VarValue{v}, queue);
            } else if constexpr (std::is_same_v<T, RandomVar>) {
                // The draw advances the generator kept in the game's trigger state, so the order
                // of draws decides later results.
                const std::int64_t v = range_draw(game.triggers.rng, a.min, a.max);
                set_var(game, story, a.var, VarValue{v}, queue);
            } else if constexpr (std::is_same_v<T, OpenDialog>) {
                open_dialog(game, story, a);
            } else if constexpr (std::is_same_v<T, GiveGold>) {
                // Added in 64 bits and then limited, so taking 50 from 30 leaves 0 and not a debt.
                game.gold = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(add_saturating(game.gold, a.amount), 0, MAX_GOLD));
            } else if constexpr (std::is_same_v<T, GiveItem>) {
                give_item(game, a);
            } else if constexpr (std::is_same_v<T, GiveUnit>) {
                game::add_unit(game, content::UnitId(a.unit), a.named.value_or(0), false, 0);
            } else if constexpr (std::is_same_v<T, GiveXp>) {
                give_xp(game, a);
            } else if constexpr (std::is_same_v<T, SpawnArmy>) {
                spawn_army(game, story, a);
            } else if constexpr (std::is_same_v<T, RemoveArmy>) {
                game::deactivate_army(game, a.army);
            } else if constexpr (std::is_same_v<T, StartBattle>) {
                start_battle(game, a);
            } else if constexpr (std::is_same_v<T, TeleportHero>) {
                script::GameWorld(game).teleport_player(a.at.x, a.at.y);
            } else if constexpr (std::is_same_v<T, TeleportArmy>) {
                teleport_army(game, a);
            } else if constexpr (std::is_same_v<T, SetFaction>) {
                set_faction(game, a, queue);
            } else if constexpr (std::is_same_v<T, SetRelation>) {
                // Only the low byte is passed on: 300 becomes 44 and -1 becomes 255.
                script::GameWorld(game).set_relation(ref_of(a.target), a.side,
                                                     static_cast<std::uint16_t>(a.value & 0xFF));
            } else if constexpr (std::is_same_v<T, AddUnits>) {
                add_units(game, a);
            } else if constexpr (std::is_same_v<T, CastOnArmy>) {
                cast_on_army(game, a);
            } else if constexpr (std::is_same_v<T, RemoveSpells>) {
                remove_spells(game, a);
            } else if constexpr (std::is_same_v<T, RemoveSpellFromBook>) {
                std::erase_if(game.spells, [&](std::uint8_t s) { return s == a.spell; });
            } else if constexpr (std::is_same_v<T, End>) {
                // The first ending stands; a later one is neither noted nor stored.
                if (game.triggers.ended) return;
                note(game, {"ended", a.ending == Ending::Victory ? "Victory" : "Defeat"});
                game.triggers.ended = a.ending;
            } else if constexpr (std::is_same_v<T, SetArmyGoal>) {
                army_goal(game, story, a);
            } else if constexpr (std::is_same_v<T, ArmySpeed>) {
                if (auto* army = army_mut(game, a.army))
                    army->mind.pace = a.percent == 100 ? 0 : a.percent;
            } else if constexpr (std::is_same_v<T, RemoveUnit>) {
                remove_unit(game, a);
            } else if constexpr (std::is_same_v<T, Quest>) {
                game.journal.story_quest(a.id, current_minute(game), a.title, a.text);
            } else if constexpr (std::is_same_v<T, CompleteQuest>) {
                game.journal.story_quest_done(a.id, current_minute(game));
            } else {
                // Stops the build when an action type is added without a branch of its own, which
                // would otherwise end up here.
                static_assert(std::is_same_v<T, RestoreArmy>);
                restore_army(game);
            }
        },
        action);
}

}  // namespace rules::triggers
