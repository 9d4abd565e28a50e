/*
 * Checks the names and coordinates that a package's story uses against one map. `check_map_refs`
 * builds a `Scope` around the map's armies and buildings and runs the event, conditions and
 * actions of each trigger that works on the map through it. `Scope::action` does not enter a
 * dialog but queues its id in `opened`, and `check_map_refs` empties that queue afterwards, so a
 * dialog is judged only against maps where something opens it. `check_greeters` stands apart: it
 * follows greetings through their dialogs without a `Scope`, looking for an action that moves the
 * army.
 */
#include "pack/story_check/check_map.h"

#include <algorithm>

#include "pack/triggers/spawned.h"
#include "pack/vocab/closest.h"

namespace pack::triggers {

namespace {

std::string comma_list(const std::set<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

std::optional<std::string> nearest(const std::string& word, const std::set<std::string>& names) {
    const std::vector<std::string_view> list(names.begin(), names.end());
    const auto found = closest(word, list);
    if (!found) return std::nullopt;
    return std::string(*found);
}

const Dialog* first_dialog(const load::Package& package, const std::string& id) {
    for (const auto& d : package.dialogs)
        if (d.value.id == id) return &d.value;
    return nullptr;
}

// The army an action moves out of the way, or none.
const std::string* moved_army(const Action& a) {
    // `army_goal` counts whatever the goal is; the goal itself is not looked at.
    if (const auto* x = std::get_if<action::ArmyGoal>(&a)) return &x->army;
    if (const auto* x = std::get_if<action::RemoveArmy>(&a)) return &x->army;
    if (const auto* x = std::get_if<action::StartBattle>(&a)) return &x->army;
    if (const auto* x = std::get_if<action::TeleportArmy>(&a)) return &x->army;
    return nullptr;
}

// The dialog an action opens, or none.
const std::string* opened_dialog(const Action& a) {
    if (const auto* x = std::get_if<action::OpenDialog>(&a)) return &x->id;
    if (const auto* x = std::get_if<action::Ending>(&a)) return &x->dialog;
    return nullptr;
}

}  // namespace

// Spawned names are accepted on every map because they hold for the whole package. The hint draws
// only on the map's own armies: a close spelling first, then, if the map has none, the advice to
// name a spawn, and otherwise the full list.
void Scope::army(std::string_view file, std::uint32_t line, const std::string& name) const {
    if (armies.contains(name) || spawned.contains(name)) return;
    std::string hint;
    if (const auto near = nearest(name, armies))
        hint = "did you mean `" + *near + "`?";
    else if (armies.empty())
        hint = "map `" + map + "` has no armies: name a spawn_army of the package";
    else
        hint = "the armies of map `" + map + "` are: " + comma_list(armies);
    report.error_hint(file, line, "no army `" + name + "` in map `" + map + "`", hint);
}

void Scope::building(std::string_view file, std::uint32_t line, const std::string& name) const {
    if (buildings.contains(name)) return;
    const auto near = nearest(name, buildings);
    report.error_hint(file, line, "no building `" + name + "` in map `" + map + "`",
                      near ? "did you mean `" + *near + "`?"
                           : "the buildings of map `" + map + "` are: " + comma_list(buildings));
}

// Valid cells run from 0 to one less than the size: on a map 40 wide, x = 39 passes and x = 40 is
// reported.
void Scope::cell(std::string_view file, std::uint32_t line, std::string_view label, std::int64_t x,
                 std::int64_t y) const {
    if (x >= 0 && x < width && y >= 0 && y < height) return;
    report.error_hint(file, line,
                      std::string(label) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") is outside map `" + map + "` (" + std::to_string(width) + "\u00d7" +
                          std::to_string(height) + ")",
                      "cells count from 0 at the top left: x to the right, y down");
}

void Scope::place(std::string_view file, std::uint32_t line, std::string_view label,
                  const CellOrArea& at) const {
    if (const auto* c = std::get_if<Cell>(&at)) {
        cell(file, line, label, c->x, c->y);
        return;
    }
    const auto& a = std::get<rules::triggers::Area>(at);
    cell(file, line, label, a.x, a.y);
    // Both the area and the map are rectangles, so two opposite corners settle whether the area
    // fits. With width 40, x = 36 and w = 4 end at 36 + 4 - 1 = 39 and pass, while w = 5 ends at
    // 40 and is reported. The widening to 64 bits comes before the sum, so a large x plus w does
    // not overflow 32 bits. An area with both corners outside is reported twice, once for each.
    cell(file, line, label, std::int64_t(a.x) + a.w - 1, std::int64_t(a.y) + a.h - 1);
}

namespace {

void look_up_holder(const Scope& scope, std::string_view file, std::uint32_t line,
                    const Holder& h) {
    if (const auto* a = std::get_if<holder::Army>(&h)) scope.army(file, line, a->id);
    if (const auto* g = std::get_if<holder::Garrison>(&h)) scope.building(file, line, g->building);
}

// The same id field names a building or an army depending on `of`; a value other than `Building`
// is taken as an army.
void target_of(const Scope& scope, std::string_view file, std::uint32_t line, const std::string& id,
               action::Of of) {
    if (of == action::Of::Building)
        scope.building(file, line, id);
    else
        scope.army(file, line, id);
}

void event_of(const Scope& scope, std::string_view file, std::uint32_t line, const Event& e) {
    if (const auto* x = std::get_if<event::HeroEnters>(&e)) {
        scope.place(file, line, "hero_enters", x->at);
        return;
    }
    if (const auto* x = std::get_if<event::HeroEntersBuilding>(&e)) {
        scope.building(file, line, x->building);
        return;
    }
    if (const auto* x = std::get_if<event::BuildingCaptured>(&e)) {
        scope.building(file, line, x->building);
        return;
    }
    if (const auto* x = std::get_if<event::BuildingLost>(&e)) {
        scope.building(file, line, x->building);
        return;
    }
    if (const auto* x = std::get_if<event::ArmyDefeated>(&e)) {
        scope.army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<event::HeroMeetsArmy>(&e)) {
        scope.army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<event::ArmyArrives>(&e)) {
        scope.army(file, line, x->army);
        // The cell and the building are independent options: an event that gives both has both
        // checked, besides the army.
        if (x->at) scope.cell(file, line, "army_arrives", x->at->x, x->at->y);
        if (x->building) scope.building(file, line, *x->building);
    }
}

}  // namespace

// Kinds not listed here fall through without a finding, so a new condition that names an army,
// building or cell needs its own branch to be checked against the map.
void Scope::cond(std::string_view file, std::uint32_t line, const Cond& c) const {
    if (const auto* x = std::get_if<cond::HeroAt>(&c)) {
        place(file, line, "hero_at", x->at);
        return;
    }
    if (const auto* x = std::get_if<cond::ArmyAt>(&c)) {
        army(file, line, x->army);
        place(file, line, "army_at", x->at);
        return;
    }
    if (const auto* x = std::get_if<cond::HasNamedUnit>(&c)) {
        look_up_holder(*this, file, line, x->in);
        return;
    }
    if (const auto* x = std::get_if<cond::HasItem>(&c)) {
        look_up_holder(*this, file, line, x->in);
        return;
    }
    if (const auto* x = std::get_if<cond::HasSpell>(&c)) {
        look_up_holder(*this, file, line, x->in);
        return;
    }
    if (const auto* x = std::get_if<cond::ArmyAlive>(&c)) {
        army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<cond::BuildingOwner>(&c)) {
        building(file, line, x->building);
    }
}

// Not const like `cond`, because it queues dialogs. A dialog is queued even if it does not exist
// or was queued before; `check_map_refs` sorts that out.
void Scope::action(std::string_view file, std::uint32_t line, const Action& a) {
    if (const std::string* dialog = opened_dialog(a)) {
        opened.push_back(*dialog);
        return;
    }
    if (const auto* x = std::get_if<action::GiveItem>(&a)) {
        look_up_holder(*this, file, line, x->to);
        return;
    }
    if (const auto* x = std::get_if<action::GiveXp>(&a)) {
        look_up_holder(*this, file, line, x->to);
        return;
    }
    if (const auto* x = std::get_if<action::RemoveUnit>(&a)) {
        look_up_holder(*this, file, line, x->in);
        return;
    }
    if (const auto* x = std::get_if<action::RemoveSpells>(&a)) {
        look_up_holder(*this, file, line, x->holder);
        return;
    }
    if (const auto* x = std::get_if<action::CastOnArmy>(&a)) {
        look_up_holder(*this, file, line, x->holder);
        return;
    }
    if (const auto* x = std::get_if<action::SpawnArmy>(&a)) {
        // Only the cell is checked: the action itself brings the army's name into being, so the
        // name is not looked up.
        cell(file, line, "spawn_army", x->at.x, x->at.y);
        return;
    }
    if (const auto* x = std::get_if<action::RemoveArmy>(&a)) {
        army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<action::StartBattle>(&a)) {
        army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<action::ArmySpeed>(&a)) {
        army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<action::ArmyFigure>(&a)) {
        army(file, line, x->army);
        return;
    }
    if (const auto* x = std::get_if<action::TeleportHero>(&a)) {
        cell(file, line, "teleport_hero", x->at.x, x->at.y);
        return;
    }
    if (const auto* x = std::get_if<action::TeleportArmy>(&a)) {
        army(file, line, x->army);
        // `to` takes precedence: when a building is given, `at` is not looked at.
        if (x->to)
            building(file, line, *x->to);
        else
            cell(file, line, "teleport_army", x->at.x, x->at.y);
        return;
    }
    if (const auto* x = std::get_if<action::SetFaction>(&a)) {
        target_of(*this, file, line, x->id, x->of);
        return;
    }
    if (const auto* x = std::get_if<action::SetRelation>(&a)) {
        target_of(*this, file, line, x->id, x->of);
        return;
    }
    if (const auto* x = std::get_if<action::AddUnits>(&a)) {
        target_of(*this, file, line, x->id, x->of);
        return;
    }
    if (const auto* x = std::get_if<action::ArmyGoal>(&a)) {
        army(file, line, x->army);
        if (const auto* g = std::get_if<goal::GoTo>(&x->goal)) {
            cell(file, line, "army_goal go_to", g->at.x, g->at.y);
            return;
        }
        if (const auto* g = std::get_if<goal::GoToBuilding>(&x->goal)) {
            building(file, line, g->building);
            return;
        }
        if (const auto* g = std::get_if<goal::Follow>(&x->goal)) {
            // The target is a variant, and only its string form names an army to look up.
            if (const auto* id = std::get_if<std::string>(&g->target)) army(file, line, *id);
            return;
        }
        if (const auto* g = std::get_if<goal::Attack>(&x->goal)) {
            if (const auto* id = std::get_if<std::string>(&g->target)) army(file, line, *id);
            return;
        }
        if (const auto* g = std::get_if<goal::Patrol>(&x->goal)) {
            for (const Cell& c : g->cells) cell(file, line, "army_goal patrol", c.x, c.y);
        }
    }
}

bool works_on(const Trigger& trigger, std::string_view map) {
    return !trigger.map || *trigger.map == map;
}

// Works for one map per call. A trigger that names no map is examined in each call, so one wrong
// name can be reported once for every map that lacks it. `armies`, `buildings` and `report` are
// held by reference in `Scope`, which lives only inside this call.
void check_map_refs(const load::Package& package, std::string_view map, std::int32_t width,
                    std::int32_t height, const std::set<std::string>& armies,
                    const std::set<std::string>& buildings, diag::Report& report) {
    // The values follow the order of the members of `Scope`, starting with the empty `opened`.
    // `armies` and `buildings` have the same type, so swapping them would still compile.
    Scope scope{
        {},    std::string(map), armies, buildings, spawned_armies(package.story()), report, width,
        height};
    const std::string map_file = "maps/" + std::string(map) + "/map.toml";
    // A name that is both still passes `Scope::army`, so the clash comes to light only in this
    // loop. The armies arrive as bare names, so the error gives the map file without a line.
    for (const std::string& id : armies)
        if (scope.spawned.contains(id))
            report.error_hint(map_file, std::nullopt,
                              "army `" + id + "` is declared on map `" + std::string(map) +
                                  "` and also spawned by a trigger (spawn_army)",
                              "spawned names are package-wide: rename the spawn, or the map's "
                              "army, so that each name is one army");
    for (const auto& t : package.triggers) {
        if (!works_on(t.value, map)) continue;
        event_of(scope, t.file, t.line, t.value.when);
        for (const Cond& c : t.value.if_) scope.cond(t.file, t.line, c);
        for (const Action& a : t.value.then) scope.action(t.file, t.line, a);
    }
    // Dialogs may open each other in a circle, and `taken` ends it. Example: A opens B and B opens
    // A; A is examined and queues B, B queues A again, and the second A is dropped.
    std::set<std::string> taken;
    while (!scope.opened.empty()) {
        // The id is moved out before the pop because `scope.action` below may push to `opened`,
        // which could leave a reference into it dangling.
        const std::string id = std::move(scope.opened.back());
        scope.opened.pop_back();
        if (!taken.insert(id).second) continue;
        const auto it =
            std::find_if(package.dialogs.begin(), package.dialogs.end(),
                         [&](const load::Located<Dialog>& d) { return d.value.id == id; });
        if (it == package.dialogs.end()) continue;
        for (const Choice& c : it->value.choice) {
            for (const Cond& cond : c.if_) scope.cond(it->file, it->line, cond);
            for (const Action& a : c.then) scope.action(it->file, it->line, a);
        }
    }
}

// For each army at a building, gathers the actions of all its greeting triggers on this map and
// follows the dialogs they open. One action that moves the army, on any branch, is enough to drop
// the warning, even if the player could pick a choice without it.
void check_greeters(const load::Package& package, std::string_view map,
                    const std::vector<Greeter>& greeters, std::string_view map_file,
                    diag::Report& report) {
    for (const Greeter& g : greeters) {
        if (!g.at_building) continue;
        std::vector<const Action*> stack;
        bool greets = false;
        for (const auto& t : package.triggers) {
            const auto* meets = std::get_if<event::HeroMeetsArmy>(&t.value.when);
            if (!meets || meets->army != g.army || !works_on(t.value, map)) continue;
            greets = true;
            for (const Action& a : t.value.then) stack.push_back(&a);
        }
        if (!greets) continue;
        std::set<std::string> met;
        bool moves = false;
        while (!stack.empty()) {
            // The reference is to the action in the package, not to the stack slot, so it stays
            // valid after the pop and the pushes below.
            const Action& a = *stack.back();
            stack.pop_back();
            if (const std::string* army = moved_army(a); army && *army == g.army) moves = true;
            const std::string* dialog = opened_dialog(a);
            // `met` keeps each dialog from being followed twice for this army, which also ends
            // circles of dialogs.
            if (!dialog || !met.insert(*dialog).second) continue;
            if (const Dialog* d = first_dialog(package, *dialog))
                for (const Choice& c : d->choice)
                    for (const Action& next : c.then) stack.push_back(&next);
        }
        if (moves) continue;
        report.warning_hint(map_file, g.line,
                            "army `" + g.army +
                                "` stands on or next to a building, and its greeting never moves "
                                "it: it may block the way",
                            "let a greeting choice move it (army_goal, remove_army, start_battle "
                            "or teleport_army), or stand it off the building's approach");
    }
}

}  // namespace pack::triggers
