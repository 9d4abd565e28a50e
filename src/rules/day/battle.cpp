/*
 * Carries a fight between the game state and a battle::Battle: it builds the battle from the squad
 * and game.foe, copies hit points back, and closes it by rolling the state back or by settling
 * losses, spoils and captures. start_battle leaves in the game what the later steps need:
 * battle_undo for a retreat, battle_troops for finding the enemy troops again, and
 * formation_before_battle for restoring slots. A player fighter is tied to the squad by its source
 * index, an enemy fighter by its place among the enemies. Both endings take game.foe out of the
 * game, so whatever depends on the foe has to be read before that.
 */
#include "rules/day/battle.h"

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/beaten.h"
#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/day/buildings.h"
#include "rules/day/step.h"
#include "rules/game/action.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/ships.h"
#include "rules/game/start.h"
#include "rules/hook/battle_start.h"
#include "rules/hook/hook.h"
#include "rules/triggers/runner.h"
#include "runtime/diag.h"
#include "runtime/diag/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <variant>

namespace rules::game {

namespace {

using battle::Team;
using formation::Slot;
using ka::data::Stat;
using world::LocationKind;

// Minutes an army leaves the hero alone after he withdrew or retreated.
constexpr double IGNORE_MINUTES = 120;
// Passed to roll_item for a location's loot rolls and for the gang drop alike.
constexpr std::uint8_t LOOT_SOURCE = static_cast<std::uint8_t>(content::ItemSource::Loot);
// A beaten gang (army number 0) leaves an item this often in 100.
constexpr std::int32_t GANG_ITEM_CHANCE = 30;

// Every troop that still lives, by index.
std::vector<std::uint64_t> living_troops(const std::vector<world::Troop>& troops) {
    // Indexes are returned, not copies, so that results can later be written to the original
    // troops even though dead ones were skipped.
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < troops.size(); ++i) {
        if (!troops[i].died_at) out.push_back(i);
    }
    return out;
}

// The foe's troop list, or none when there is no foe or its index is stale.
std::vector<world::Troop>* foe_troops(Game& game) {
    // The result points into game.world, so it must not be kept across a change to the armies, the
    // locations or the list itself.
    if (!game.foe) return nullptr;
    if (const auto* a = std::get_if<Army>(&*game.foe)) {
        if (a->army >= game.world.armies.size()) return nullptr;
        return &game.world.armies[a->army].troops;
    }
    // With the army case gone, the foe is a garrison; std::get would throw on any other
    // alternative.
    const auto& g = std::get<Garrison>(*game.foe);
    if (g.location >= game.world.locations.size()) return nullptr;
    return &game.world.locations[g.location].garrison;
}

// Checks the index range alone: a foe whose troops are all dead still counts as in the world.
bool foe_in_world(const Game& game) {
    if (!game.foe) return false;
    if (const auto* a = std::get_if<Army>(&*game.foe)) return a->army < game.world.armies.size();
    return std::get<Garrison>(*game.foe).location < game.world.locations.size();
}

// The hero's uid (0) or an army's leaves every army's memory of clean
// contacts; the army with that uid forgets all of them.
void forget_uid(Game& game, std::uint32_t uid) {
    for (world::Army& a : game.world.armies) {
        if (a.uid == uid) {
            a.mind.clean.clear();
        } else {
            a.mind.clean.erase(uid);
        }
    }
}

// Empty cells are skipped, while an item unknown to the content still shows as an empty quoted
// name, so the number of entries matches the number of items. The comma depends on what was
// printed, not on the cell index, so a leading empty cell leaves no stray comma.
std::string item_names(const content::Content& c,
                       std::span<const std::optional<content::ItemId>> cells) {
    std::string out = "[";
    bool first = true;
    for (const auto& cell : cells) {
        if (!cell) continue;
        const auto* def = c.try_item(*cell);
        if (!first) out += ", ";
        first = false;
        out += diag::text::quoted(def != nullptr ? def->name : std::string());
    }
    return out + "]";
}

// The text starts with a line break, so that lines can be appended directly after the heading.
std::string fighter_line(const content::Content& c, const battle::Fighter& f) {
    const units::Stats& s = f.stats;
    std::string bonuses = "[";
    for (std::size_t i = 0; i < s.abilities.size(); ++i) {
        if (i > 0) bonuses += ", ";
        bonuses += diag::text::escaped(s.abilities[i].debug());
    }
    bonuses += "]";
    // The row is held to 2 before the cast, so a fighter in row 5 is shown in row 2.
    const Slot slot{static_cast<formation::Row>(std::min<std::uint8_t>(f.row, 2)), f.col};
    return fmt::format(
        "\n  {} {} {} lv{} hp {}/{} AB {} AS {} DB {} DS {} MP {} Ini {} Mnvr {} prot L/E/D "
        "{}/{}/{} regen {} vamp {} bonuses {} items {}",
        battle::debug(f.team), formation::debug(slot), diag::text::escaped(f.name), f.level, f.hp,
        f.max_hp(), s[Stat::AttackBlow], s[Stat::AttackShot], s[Stat::DefenceBlow],
        s[Stat::DefenceShot], s[Stat::MagicPower], s[Stat::Initiative], s[Stat::Manevres],
        s[Stat::ProtectLife], s[Stat::ProtectElemental], s[Stat::ProtectDeath], s[Stat::Regen],
        s[Stat::Vampirizm], bonuses, item_names(c, f.equipment));
}

// Gives "?" for a missing foe or a stale index, which makes the indexing below it valid.
std::string foe_text(const Game& game) {
    const content::Content& c = *game.content;
    if (!foe_in_world(game)) return "?";
    if (const auto* a = std::get_if<Army>(&*game.foe)) {
        const world::Army& army = game.world.armies[a->army];
        std::vector<std::optional<content::ItemId>> items;
        // An army's items are plain ids; wrapping them lets item_names serve both these and worn
        // cells.
        for (std::uint32_t id : army.items) items.emplace_back(content::ItemId(id));
        return fmt::format("army {} «{}» (items {})", army.id, diag::text::escaped(army.name),
                           item_names(c, items));
    }
    const world::Location& l = game.world.locations[std::get<Garrison>(*game.foe).location];
    return fmt::format("garrison of building {} «{}»", l.id, diag::text::escaped(l.name));
}

// The slot lies in the content's formation and is not taken yet.
bool free_and_valid(const formation::Formation& shape, const std::vector<Slot>& taken, Slot s) {
    return shape.contains(s) && std::find(taken.begin(), taken.end(), s) == taken.end();
}

// Seats the listed squad units with after-battle slots, in list order; a
// unit that gets none keeps its slot.
void seat_after_battle(Game& game, const formation::Formation& shape, std::vector<Slot>& taken,
                       const std::vector<std::size_t>& order) {
    for (std::size_t i : order) {
        // Each slot given out joins the taken list before the next request, so two units cannot
        // get the same one. When slots run short, the units early in the order win.
        if (const auto slot = shape.after_battle_slot(taken)) {
            game.squad[i].slot = *slot;
            taken.push_back(*slot);
        }
    }
}

// Takes the location over for the player.
void capture(Game& game, LocationIndex at) {
    world::Location& l = game.world.locations.at(at);
    l.owner = world::PlayerOwner{};
    l.faction = 1;
    // Relations row 0 becomes the location's own, and the first entry of that row its attitude.
    // can_retreat and start_battle read the sign of the attitude.
    l.relations = game.world.relations[0];
    l.attitude = world::signed_byte(game.world.relations[0][0]);
}

// Empties worn cells into the item list, troop by troop and cell by cell.
void strip_worn(std::vector<world::Troop>& troops, std::vector<std::uint32_t>& items) {
    for (world::Troop& t : troops) {
        for (auto& cell : t.worn) {
            if (cell) items.push_back(cell->value);
            cell.reset();
        }
    }
}

// A roll may give nothing, in which case the list stays as it is.
void append_roll(Game& game, std::vector<std::uint32_t>& items) {
    if (const auto id = roll_item(game, LOOT_SOURCE)) items.push_back(*id);
}

// Counts from the battle's own hit points, so a unit that resolve_battle raises back to 1 is still
// counted as fallen.
std::uint32_t fallen_on(const battle::Battle& b, Team team) {
    std::uint32_t n = 0;
    for (const battle::Fighter& f : b.fighters) {
        if (f.team == team && f.hp < 1) ++n;
    }
    return n;
}

// A side without fighters does not stand, since any_of over nothing is false.
bool stands(const battle::Battle& b, Team team) {
    return std::any_of(b.fighters.begin(), b.fighters.end(),
                       [&](const battle::Fighter& f) { return f.team == team && f.standing(); });
}

void append(std::vector<Event>& out, std::vector<Event> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

// A chronicle entry of the battle's end.
void note(Game& game, std::uint64_t now, chronicle::EntryKind kind) {
    game.chronicle.record(now, std::move(kind));
}

// A snapshot by id, compared with the owners after the battle to find what was newly captured.
std::set<std::uint16_t> player_location_ids(const Game& game) {
    std::set<std::uint16_t> out;
    for (const world::Location& l : game.world.locations) {
        if (std::holds_alternative<world::PlayerOwner>(l.owner)) out.insert(l.id);
    }
    return out;
}

}  // namespace

std::string battle_start_text(const Game& game, const battle::Battle& b) {
    const map::Tile at = tile(game);
    // max_ai takes precedence: with both flags set the text says max.
    const char* ai = game.max_ai ? "max" : game.improved_ai ? "expert" : "easy";
    std::string out = fmt::format(
        "BATTLE starts against {} at ({}, {}); building defence player {} / enemy {}; AI {}",
        foe_text(game), at.x, at.y, b.defence[0], b.defence[1], ai);
    for (const battle::Fighter& f : b.fighters) out += fighter_line(*game.content, f);
    return out;
}

std::string battle_end_text(const battle::Battle& b) {
    std::string out = "BATTLE log:\n  ";
    for (std::size_t i = 0; i < b.log.size(); ++i) {
        if (i > 0) out += "\n  ";
        out += diag::text::escaped(b.log[i]);
    }
    return out +
           fmt::format("\nBATTLE ends: {} after {} turns", battle::debug(b.outcome()), b.round);
}

// Order matters here: the undo copy comes first, then both sides are gathered, then the patch
// globals are set or recorded, and only then is the battle created and its settings filled in. The
// battle is returned by value; the game keeps the foe, the undo copy and the index lists, but not
// the battle.
battle::Battle start_battle(Game& game) {
    namespace hook = recording::hook;
    ActionScope scope(game, recording::actions::StartBattle{});
    // Settled once more, whether or not the scope did.
    finish_pause(game);
    // Having no foe is allowed and gives an empty enemy side; a foe with a stale index is not.
    base::check(!game.foe || foe_in_world(game), "a battle's foe is in the world");
    const content::Content& c = *game.content;

    std::optional<std::pair<LocationIndex, std::vector<world::Troop>>> garrison;
    const Army* army_foe = game.foe ? std::get_if<Army>(&*game.foe) : nullptr;
    const Garrison* garrison_foe = game.foe ? std::get_if<Garrison>(&*game.foe) : nullptr;
    // The undo copy holds the whole squad and all armies, but of the locations just this one
    // garrison, which is the one the battle can change through battle_write_back.
    if (garrison_foe)
        garrison.emplace(garrison_foe->location,
                         game.world.locations[garrison_foe->location].garrison);
    game.battle_undo = BattleUndo{game.squad, game.world.armies, std::move(garrison)};
    std::vector<Slot> slots;
    for (const units::Unit& u : game.squad) slots.push_back(u.slot);
    // Entry i belongs to squad unit i. resolve_battle relies on this and ignores the list if the
    // squad size has changed.
    game.formation_before_battle = std::move(slots);
    // Runs after the undo copy, so a retreat also rolls back whatever this changes in the armies.
    ai::armies_snap(game);

    // The enemy side, one unit per living troop, in troop order.
    const std::vector<world::Troop>* troops = foe_troops(game);
    // Maps the place of an enemy in the battle to its troop. With troops 0 and 2 alive and 1 dead
    // the list is 0, 2, so the second enemy is troop 2.
    game.battle_troops = troops ? living_troops(*troops) : std::vector<std::uint64_t>{};
    std::vector<units::Unit> enemy;
    for (std::uint64_t i : game.battle_troops)
        enemy.push_back(troop_unit_stats(c, (*troops)[i]).first);
    // A percentage that ends up in foe_percent: 100 for a garrison or no foe, the army's own
    // correction otherwise.
    std::int32_t correction = 100;
    std::int32_t enemy_defence = 0;
    if (army_foe) {
        correction = game.world.armies[army_foe->army].ai.exp_correction;
    } else if (garrison_foe) {
        enemy_defence = game.world.locations[garrison_foe->location].garrison_defence;
    }
    // Without a foe this is false too, so unpaid units then stay out just as they do against a
    // garrison.
    const bool is_army = army_foe != nullptr;

    // The player side: the hero, and every living unit that is not benched
    // and, against a garrison, not unpaid.
    std::vector<std::pair<std::uint32_t, units::Unit>> player;
    std::vector<bool> fights(game.squad.size(), false);
    for (std::size_t i = 0; i < game.squad.size(); ++i) {
        const units::Unit& u = game.squad[i];
        // The hero, index 0, takes part whatever his hit points or flags. A unit with 12 hit
        // points that is unpaid fights an army but sits out a garrison; a benched one sits out
        // both while benching is allowed.
        const bool in = i == 0 || (u.hp > 0 && !(game.allow_unit_benching && u.battle_disabled) &&
                                   (is_army || !u.unpaid));
        if (!in) continue;
        fights[i] = true;
        // The squad index travels with the unit and comes back as the fighter's source, which is
        // how results find their way home.
        player.emplace_back(static_cast<std::uint32_t>(i), u);
    }

    // Raised before it is read, so the ordinal of the first battle is one above the starting
    // count.
    ++game.battles;
    const std::uint64_t ordinal = game.battles;
    const auto mark = base::sat_narrow<std::uint32_t>(ordinal);
    {
        std::optional<recording::stream::PatchWords> replayed;
        {
            const hook::Hook& h = hook::HOOK.slot();
            if (h.playback) {
                const auto& patches = h.playback->battle_patches;
                // Recorded patches are looked up by battle ordinal and copied out, so nothing
                // refers to the playback once this block ends.
                if (const auto it = patches.find(mark); it != patches.end()) replayed = it->second;
            }
        }
        // A battle with recorded patch words starts from those; one without them records the
        // current globals under its ordinal. Either way this is finished before Battle::create
        // runs.
        if (replayed) {
            battle::set_patch_globals(recording::stream::widen(*replayed));
        } else {
            hook::record_at(std::nullopt,
                            recording::stream::BattleMark{
                                mark, recording::stream::patch_words(battle::patch_globals())});
        }
    }
    std::optional<recording::battle_start::BattleStart> record;
    bool recorder = false;
    {
        const hook::Hook& h = hook::HOOK.slot();
        recorder = h.read_only_depth == 0 && h.recorder != nullptr;
        // The start is captured before the battle is created and handed over after it. It carries
        // the same mark as the battle, so the two can be matched.
        if (h.listening()) {
            record = recording::battle_start::battle_start(game);
            record->ordinal = mark;
        }
    }

    battle::Battle b = battle::Battle::create(game.content, player, enemy, is_army);
    b.ordinal = mark;
    if (record) hook::record_battle_start(*record);
    // Asked for only when a recorder is present and no read-only section is open.
    if (recorder) hook::HOOK.slot().checkpoint_wanted = true;

    // Counts enemies alone and relies on the fighters keeping the order of the enemy list.
    // battle_write_back relies on the same order.
    std::size_t k = 0;
    for (battle::Fighter& f : b.fighters) {
        if (f.team == Team::Player) {
            f.name = scripts().squad_label(game, f.source.value_or(0));
        } else if (k < enemy.size()) {
            f.name = scripts().unit_label(game, enemy[k++]);
        }
    }
    // resolve_battle clears strengths_bare afterwards, while a retreat leaves it set for the next
    // attempt.
    if (garrison_foe && game.world.locations[garrison_foe->location].strengths_bare)
        b.level_stats[battle::side_of(Team::Enemy)] = true;
    // Squad units left out of the fight, the dead included, still have their slots passed on as
    // held cells.
    for (std::size_t i = 0; i < game.squad.size(); ++i) {
        if (fights[i]) continue;
        const Slot s = game.squad[i].slot;
        b.held_cells.push_back(battle::Cell{static_cast<std::uint8_t>(s.row), s.col});
    }
    b.foe_percent = correction;
    b.ai_level = game.improved_ai ? 2 : 1;
    b.max_ai = game.max_ai;
    b.max_guard = game.max_guard;
    b.god = game.cheats.god;

    if (army_foe) {
        const world::Army& a = game.world.armies[army_foe->army];
        // An army standing on a hostile location that is not the player's gets that location's
        // defence. It starts from 0, so a garrison_defence of 20 gives 20, and a negative one
        // changes nothing.
        if (const auto at = game.world.location_covering(a.tile(game.world.map))) {
            const world::Location& l = game.world.locations[*at];
            if (!std::holds_alternative<world::PlayerOwner>(l.owner) && l.attitude < 0)
                enemy_defence = std::max(enemy_defence, l.garrison_defence);
        }
    }
    // Written only when positive; otherwise the value from Battle::create stands.
    if (enemy_defence > 0) b.defence[battle::side_of(Team::Enemy)] = enemy_defence;
    if (const std::int32_t own = hero_building_defence(game); own > 0)
        b.defence[battle::side_of(Team::Player)] = own;
    // Done before the log text is built, so the log shows the enemies in their arranged slots.
    battle::auto_arrange(b, Team::Enemy);

    diag::play(game.clock.label(), battle_start_text(game, b));
    return b;
}

// A retreat needs a foe that is still in the world and a tile to fall back to, and is refused from
// a friendly location that has a defence.
bool can_retreat(const Game& game) {
    if (!game.foe || !game.back_to) return false;
    const world::World& w = game.world;
    std::optional<std::size_t> at = game.location;
    // The location under the hero's tile stands in when none is set as current.
    if (!at) at = w.location_covering(tile(game));
    if (at && *at < w.locations.size()) {
        const world::Location& l = w.locations[*at];
        // An attitude of 0 is not friendly. The player's own building with a garrison_defence of
        // 15 blocks the retreat; the same building with 0 does not.
        const bool friendly = std::holds_alternative<world::PlayerOwner>(l.owner) || l.attitude > 0;
        if (friendly && l.garrison_defence != 0) return false;
    }
    return foe_in_world(game);
}

// Sets a flag that start_battle reads when it picks the fighters, so a change counts from the next
// battle on. It returns true even if the flag already had that value.
bool set_unit_battle_disabled(Game& game, std::uint64_t squad, bool disabled) {
    ActionScope scope(game, recording::actions::SetUnitBattleDisabled{
                                base::sat_narrow<std::uint32_t>(squad), disabled});
    // The hero cannot be benched, which agrees with start_battle always letting him fight.
    if (squad == 0 || !game.allow_unit_benching || squad >= game.squad.size()) return false;
    units::Unit& u = game.squad[squad];
    if (u.hp <= 0) return false;
    u.battle_disabled = disabled;
    return true;
}

// Copies hit points and troop deaths only; experience, slots and the squad's death times are left
// to resolve_battle. It has to run before resolve_battle if the enemy troops are to be updated,
// because game.foe is empty afterwards and the troops can no longer be found.
void battle_write_back(Game& game, const battle::Battle& b) {
    const std::uint64_t now = game.clock.whole();
    std::vector<world::Troop>* troops = foe_troops(game);
    std::size_t k = 0;
    for (const battle::Fighter& f : b.fighters) {
        if (f.team == Team::Player) {
            if (f.source && *f.source < game.squad.size())
                game.squad[*f.source].hp = f.hp < 1 ? 0 : f.hp;
            continue;
        }
        // Counted before any skip, because a missed enemy would shift all later ones onto the
        // wrong troop.
        const std::size_t enemy = k++;
        if (troops == nullptr || enemy >= game.battle_troops.size()) continue;
        const std::uint64_t index = game.battle_troops[enemy];
        if (index >= troops->size()) continue;
        world::Troop& t = (*troops)[index];
        if (f.hp < 1) {
            // A troop already marked dead keeps its first time of death when this runs again.
            if (!t.died_at) {
                t.died_at = now;
                t.kept_death.reset();
            }
        } else {
            // Troops store damage, not hit points: with a maximum of 40, a fighter at 25 leaves
            // hurt 15, and one above its maximum leaves 0.
            const std::int32_t max = ai::troop_hp(*game.content, t).second;
            t.hurt = std::max(base::saturating_sub(max, f.hp), 0);
        }
    }
}

// Cancels the battle by putting the saved squad, armies and garrison back, then tries to move the
// hero to his fall-back tile. Losses on both sides vanish with the undo.
bool retreat_battle(Game& game) {
    ActionScope scope(game, recording::actions::RetreatBattle{});
    // Has to come before the exchanges below, since it reads both foe and back_to. Passing it also
    // guarantees that the foe dereferenced further down exists.
    if (!can_retreat(game)) return false;
    const std::optional<map::Tile> fall_back = std::exchange(game.back_to, std::nullopt);
    if (auto undo = std::exchange(game.battle_undo, std::nullopt)) {
        game.squad = std::move(undo->squad);
        game.world.armies = std::move(undo->armies);
        if (undo->garrison && undo->garrison->first < game.world.locations.size())
            game.world.locations[undo->garrison->first].garrison =
                std::move(undo->garrison->second);
    }
    const std::optional<Foe> foe = std::exchange(game.foe, std::nullopt);
    game.battle_troops.clear();
    // The saved squad already carries its slots, so the separate list is just dropped.
    game.formation_before_battle.reset();
    // Set after the armies are restored, as the restore would overwrite it. At minute 600 the army
    // ignores the hero until 720.
    if (const auto* a = std::get_if<Army>(&*foe); a && a->army < game.world.armies.size())
        game.world.armies[a->army].ignore_until = game.clock.minutes + IGNORE_MINUTES;
    game.path.clear();
    game.goal.reset();
    game.talk_to.reset();

    const map::Tile here = tile(game);
    // The hero moves only if the tile differs from his own and entering it is a plain step;
    // otherwise he stays where he fought, and the retreat still succeeds.
    if (fall_back && *fall_back != here &&
        step_contact(game, *fall_back).first == ContactKind::PlainStep) {
        const map::Tile to = *fall_back;
        game.pos = game.world.map.center(to.x, to.y);
        ships::move_to_cell(game, here, to);
        // Cleared first and set again only for a bridge on the new tile that is not the clicked
        // building, so the old bridge is not carried along.
        game.bridge_stood_on.reset();
        if (const auto at = game.world.location_covering(to)) {
            const LocationKind kind = game.world.locations[*at].kind;
            const bool bridge =
                kind == LocationKind::StoneBridge || kind == LocationKind::WoodenBridge;
            if (bridge && game.click_buildings.second != *at) game.bridge_stood_on = *at;
        }
        // Comes after the move, so that it works from the new tile.
        look_around(game);
    }
    const map::Tile now = tile(game);
    diag::play(game.clock.label(),
               fmt::format("BATTLE retreat: the hero stands at ({}, {})", now.x, now.y));
    return true;
}

// Settles the battle from b itself: first the squad's hit points, slots, experience and deaths,
// then the outcome and spoils, and last the chronicle, script and story events. Later stages read
// what earlier ones set, so the order has to hold.
BattleResult resolve_battle(Game& game, const battle::Battle& b) {
    // From here on there is no undo copy left to go back to.
    game.battle_undo.reset();
    ActionScope scope(game, recording::actions::ResolveBattle{});
    const content::Content& c = *game.content;
    const formation::Formation shape = c.formation();
    diag::play(game.clock.label(), battle_end_text(b));

    const map::Tile at = tile(game);
    // Taken now and by id, because the foe is removed from the game below and a beaten army may
    // change.
    std::optional<chronicle::FoeRef> foe_ref;
    if (foe_in_world(game)) {
        if (const auto* a = std::get_if<Army>(&*game.foe)) {
            foe_ref = chronicle::ArmyFoe{game.world.armies[a->army].id};
        } else {
            foe_ref = chronicle::Garrison{
                game.world.locations[std::get<Garrison>(*game.foe).location].id};
        }
    }
    // What was beaten and owned beforehand, so that the end of the function can raise events for
    // the difference alone.
    std::set<std::uint8_t> beaten_before;
    std::set<std::uint16_t> owned_before;
    if (game.story) {
        beaten_before = game.beaten_armies;
        owned_before = player_location_ids(game);
    }
    game.step_base.reset();

    // Hit points and the slots the fighters ended in.
    const std::size_t n = game.squad.size();
    const bool player_stands = stands(b, Team::Player);
    std::vector<Slot> taken;
    // kept marks units that hold the slot they ended in, fell those that dropped below 1 hit
    // point. Units that did not fight have neither mark.
    std::vector<bool> kept(n, false);
    std::vector<bool> fell(n, false);
    for (const battle::Fighter& f : b.fighters) {
        if (f.team != Team::Player || !f.source || *f.source >= n) continue;
        const std::size_t i = *f.source;
        units::Unit& u = game.squad[i];
        std::int32_t h = f.hp;
        // If the player's side stands, the hero, or any unit under undying_units, comes back with
        // 1 hit point. A hero at -4 gets 1, an ordinary unit 0; with nobody standing all the
        // fallen get 0.
        if (h < 1) h = player_stands && (f.hero || c.rules().undying_units) ? 1 : 0;
        u.hp = h;
        if (f.hp > 0) {
            const Slot s{static_cast<formation::Row>(std::min<std::uint8_t>(f.row, 2)), f.col};
            // The row is tested unclamped: a fighter in row 5 is not seated in row 2 but waits for
            // a slot below.
            if (f.row <= 2 && free_and_valid(shape, taken, s)) {
                u.slot = s;
                taken.push_back(s);
                kept[i] = true;
            }
        } else {
            // Stays set for a unit raised to 1 hit point, so it is seated after those that never
            // fell.
            fell[i] = true;
        }
    }
    {
        // Living units without a slot choose first, then the fallen and the dead. The two
        // conditions exclude each other, so no unit is listed twice.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < n; ++i) {
            if (!kept[i] && !fell[i] && game.squad[i].hp > 0) order.push_back(i);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!kept[i] && (fell[i] || game.squad[i].hp < 1)) order.push_back(i);
        }
        seat_after_battle(game, shape, taken, order);
    }

    // The formation as the battle began, when the player keeps it.
    if (auto before = std::exchange(game.formation_before_battle, std::nullopt)) {
        // Arrangements recorded in the battle replace the saved slots, so the restored formation
        // is the arranged one and not the one from before it.
        for (const battle::Arranged& a : b.arrangement) {
            if (a.source < before->size())
                (*before)[a.source] =
                    Slot{static_cast<formation::Row>(std::min<std::uint8_t>(a.row, 2)), a.col};
        }
        // With a different squad size the entries would no longer belong to the same units, so the
        // slots found above stay.
        if (game.keep_formation && before->size() == n) {
            std::vector<Slot> restored;
            std::vector<bool> done(n, false);
            for (std::size_t i = 0; i < n; ++i) {
                // If two units claim one slot, the lower index keeps it and the other is seated
                // afterwards, the living before the dead.
                if (!free_and_valid(shape, restored, (*before)[i])) continue;
                game.squad[i].slot = (*before)[i];
                restored.push_back((*before)[i]);
                done[i] = true;
            }
            std::vector<std::size_t> order;
            for (std::size_t i = 0; i < n; ++i) {
                if (!done[i] && game.squad[i].hp > 0) order.push_back(i);
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (!done[i] && game.squad[i].hp < 1) order.push_back(i);
            }
            seat_after_battle(game, shape, restored, order);
        }
    }

    // Potions end with the battle.
    for (units::Unit& u : game.squad) {
        // Must be read while the potions still count; follow_max needs the old maximum to adjust
        // to the new one.
        const std::int32_t old_max = u.max_hp(c);
        u.potions.clear();
        u.potions_drunk = 0;
        u.follow_max(c, old_max);
    }

    std::vector<std::pair<std::uint64_t, std::int32_t>> level_ups;
    // Keyed by fighter index, not squad index, hence the step through source. Hit points are not
    // checked, so a fallen unit listed here gets its share too.
    for (const auto& [fi, xp] : b.player_xp()) {
        if (fi >= b.fighters.size()) continue;
        const battle::Fighter& f = b.fighters[fi];
        if (f.team != Team::Player || !f.source || *f.source >= n) continue;
        units::Unit& u = game.squad[*f.source];
        if (u.gain_xp(c, xp) >= 1) level_ups.emplace_back(*f.source, u.level);
    }
    // Spells go with the last hit point; a unit brought back with 1 keeps them.
    for (units::Unit& u : game.squad) {
        if (u.hp <= 0) u.spells = {};
    }

    const std::uint64_t now = game.clock.whole();
    std::uint64_t fallen = 0;
    // Starts at 1, so the hero never gets a time of death. Units that were dead before the battle
    // are passed over, so fallen counts new deaths only.
    for (std::size_t i = 1; i < n; ++i) {
        units::Unit& u = game.squad[i];
        if (u.hp > 0 || u.died_at) continue;
        u.hp = 0;
        u.died_at = now;
        u.unpaid = false;
        ++fallen;
    }
    if (n >= 2) {
        for (std::size_t i = 1; i < n; ++i) auto_promote_unit(game, i);
    }

    const std::optional<Foe> foe = std::exchange(game.foe, std::nullopt);
    const Garrison* garrison_foe = foe ? std::get_if<Garrison>(&*foe) : nullptr;
    const Army* army_foe = foe ? std::get_if<Army>(&*foe) : nullptr;
    // A stale index is treated as no foe: a win then still pays mana, but brings no gold, items or
    // capture.
    if (garrison_foe && garrison_foe->location >= game.world.locations.size())
        garrison_foe = nullptr;
    if (army_foe && army_foe->army >= game.world.armies.size()) army_foe = nullptr;
    if (garrison_foe) game.world.locations[garrison_foe->location].strengths_bare = false;
    forget_uid(game, 0);
    game.hero_strength_bd = own_building_defence(game);
    if (army_foe) forget_uid(game, game.world.armies[army_foe->army].uid);

    // Lost stands unless the player's side still does.
    BattleResult result = Lost{};
    const bool enemy_stands = stands(b, Team::Enemy);
    // Both sides standing with no end reason is a withdrawal. With an end reason, a standing
    // player wins even if enemies remain.
    if (player_stands && enemy_stands && !b.end_reason()) {
        result = Withdrew{fallen};
        if (army_foe)
            game.world.armies[army_foe->army].ignore_until = game.clock.minutes + IGNORE_MINUTES;
    } else if (player_stands) {
        Won won;
        won.fallen = fallen;
        won.level_ups = level_ups;
        won.mana = b.surrender_value[battle::side_of(Team::Enemy)];
        game.mana = base::saturating_add(game.mana, won.mana);
        std::vector<std::uint32_t> items;
        // Summed in 64 bits, so several large amounts cannot overflow before the total is
        // narrowed.
        std::int64_t gold = 0;
        if (garrison_foe) {
            const LocationIndex li = garrison_foe->location;
            world::Location& l = game.world.locations[li];
            won.beat = BeatGarrison{l.owner_name, l.kind == LocationKind::Ruins};
            l.cleared = true;
            // Has to precede the clearing of the garrison, or the worn items would disappear with
            // the troops.
            strip_worn(l.garrison, items);
            l.garrison.clear();
            for (const content::ItemId id : l.treasure) items.push_back(id.value);
            l.treasure.clear();
            // Zeroed as it is read, so the same rolls are not made again at the next victory here.
            const std::uint32_t rolls = std::exchange(l.loot_rolls, 0);
            // Negative parts count as 0: tribute 50, treasure -10 and income 20 make 70. Tribute
            // and treasure are then zeroed, while gold_income stays.
            gold = std::int64_t{std::max(l.tribute_gold, 0)} + std::max(l.treasure_gold, 0) +
                   std::max(l.gold_income, 0);
            l.tribute_gold = 0;
            l.treasure_gold = 0;
            const bool camp = l.kind == LocationKind::Camp;
            for (std::uint32_t r = 0; r < rolls; ++r) append_roll(game, items);
            // A camp is looted and marked cleared but does not change owner.
            if (!camp) {
                capture(game, li);
                won.captured = li;
            }
        } else if (army_foe) {
            const ArmyIndex ai = army_foe->army;
            world::Army& a = game.world.armies[ai];
            // Divisors below 2 become 1, which also rules out division by zero. An army with 300
            // gold gives 100 at divisor 3 and all 300 at divisor 0.
            const std::int32_t div =
                c.globals().victory_gold_div < 2 ? 1 : c.globals().victory_gold_div;
            const std::int32_t share = std::max(a.gold, 0) / div;
            a.gold -= share;
            // Worked out before army_beaten, while the troops are still as the battle left them.
            // The stored wage bill is used for an enabled army, a fresh total otherwise.
            std::int64_t bounty =
                a.ai.enabled ? a.mind.wage_bill : ai::gold_wage_total(c, a.troops);
            // This removes the bounty only; the share of the army's purse is still paid.
            if (a.ai.style == ai::Style::Peasant || a.ai.no_money) bounty = 0;
            if (a.home && *a.home < game.world.locations.size()) {
                const world::Location& h = game.world.locations[*a.home];
                // An ungarrisoned castle or fort that is not already the player's falls together
                // with the army based there. The capture itself waits until army_beaten is done.
                if ((h.kind == LocationKind::Castle || h.kind == LocationKind::Fort) &&
                    !std::holds_alternative<world::PlayerOwner>(h.owner) && h.garrison.empty())
                    won.captured = *a.home;
            }
            won.beat = BeatArmy{std::string(a.shown_name())};
            strip_worn(a.troops, items);
            items.insert(items.end(), a.items.begin(), a.items.end());
            a.items.clear();
            // Copied because army_beaten may change the army; the reference is not used after that
            // call.
            const std::uint8_t id = a.id;
            ai::army_beaten(game, ai, false);
            gold = bounty + share;
            // The id is tested first, so other armies draw no random number here. Swapping the two
            // tests would shift the sequence for everything drawn later.
            if (id == 0 && game.rng.random(100) < GANG_ITEM_CHANCE) append_roll(game, items);
            if (won.captured) capture(game, *won.captured);
        }
        won.gold = base::sat_narrow<std::int32_t>(gold);
        // Added in 64 bits and then narrowed, so a purse near the 32-bit limit does not wrap to a
        // negative amount.
        game.gold = base::sat_narrow<std::int32_t>(std::int64_t{game.gold} + won.gold);
        won.items = take_items(game, items).first;
        result = std::move(won);
    }

    // Points into result, which must not be reassigned from here on.
    const Won* won = std::get_if<Won>(&result);
    // Written for every outcome and ahead of the capture, level and item entries, which follow a
    // win only.
    note(game, now,
         chronicle::Battle{{at.x, at.y},
                           foe_ref,
                           won != nullptr,
                           fallen_on(b, Team::Player),
                           fallen_on(b, Team::Enemy)});
    if (won) {
        if (won->captured)
            note(game, now, chronicle::Captured{game.world.locations[*won->captured].id});
        for (const auto& [i, level] : won->level_ups) {
            // Index 0 is the hero; level-ups of other units are reported in the result but not in
            // the chronicle.
            if (i == 0) note(game, now, chronicle::LevelUp{level});
        }
        for (std::uint32_t id : won->items) note(game, now, chronicle::ArtefactFound{id});
    }
    // Runs before the comparisons below, so an army beaten or a location gained through the script
    // raises its story event as well.
    append(game.pending, scripts().run_script(game));
    if (game.story) {
        for (std::uint8_t id : game.beaten_armies) {
            if (!beaten_before.contains(id))
                append(game.pending, triggers::story_events(game, triggers::ArmyDefeated{id}));
        }
        for (const world::Location& l : game.world.locations) {
            if (std::holds_alternative<world::PlayerOwner>(l.owner) && !owned_before.contains(l.id))
                append(game.pending,
                       triggers::story_events(game, triggers::BuildingCaptured{l.id}));
        }
    }
    return result;
}

}  // namespace rules::game
