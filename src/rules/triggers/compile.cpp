/*
 * Turns a loaded package of triggers, dialogs and variables into a Story whose armies, buildings,
 * units and characters are plain numbers, or into a list of errors with their places. One Builder
 * walks the whole package just to number the named characters; a second one takes over those
 * numbers and compiles only the triggers of the requested map and the dialogs that can be opened
 * from them. Every Builder method that comes back empty has recorded an error on the way, so
 * callers pass the empty result up and record nothing more. A trigger or dialog stops at its first
 * error, but the next one is still tried, and one recorded error is enough to withhold the story.
 */
#include "rules/triggers/compile.h"

#include <set>
#include <utility>

#include "base/overload.h"

namespace rules::triggers::compile {

namespace {

namespace pt = ::pack::triggers;
namespace pa = ::pack::triggers::action;

// T004 marks a name that resolves to nothing, T005 an action refused by `cut`, V001 a variable
// that no declaration names. Errors about limits carry an empty code.
constexpr std::string_view T004 = "T004";
constexpr std::string_view T005 = "T005";
constexpr std::string_view V001 = "V001";
// Starts with a space because `cut` puts the feature's name directly in front: "travel" becomes
// "travel is not supported yet" and so on.
constexpr std::string_view NOT_YET = " is not supported yet (Morvek Studio round 2026-12-01)";

// Adds no quote marks of its own: the backticks in messages belong to the callers' `before` and
// `after`. `named_text` relies on that to build a plain text key.
std::string quoted(std::string_view before, std::string_view name, std::string_view after) {
    std::string out;
    out.reserve(before.size() + name.size() + after.size());
    out.append(before).append(name).append(after);
    return out;
}

// Every dialog id that the actions open: "dialog" and "ending" alike.
void add_opened(const std::vector<pt::Action>& acts, std::vector<std::string>& out) {
    for (const pt::Action& a : acts) {
        if (const auto* d = std::get_if<pa::OpenDialog>(&a)) out.push_back(d->id);
        // An ending is refused later by `act`, yet its dialog counts as opened, so the errors
        // inside that dialog are reported in the same run.
        if (const auto* e = std::get_if<pa::Ending>(&a)) out.push_back(e->dialog);
    }
}

// The spawned armies' codes, fixed before the first pass.
std::map<std::string, std::uint8_t> spawned_codes(const ::pack::load::StoryParts& package) {
    // Codes must exist before anything is compiled, since a trigger may refer to an army that a
    // later trigger or a dialog choice spawns. Triggers of every map are counted here, not just
    // those of the requested one.
    std::map<std::string, std::uint8_t> spawned;
    const auto take = [&](const std::vector<pt::Action>& acts) {
        for (const pt::Action& a : acts) {
            const auto* s = std::get_if<pa::SpawnArmy>(&a);
            // An id spawned in several places keeps the code of its first appearance. Once the
            // codes run out, further ids are left out of the table, and `Builder::army` then
            // treats them like any other id and looks for a scenario army.
            if (s == nullptr || spawned.contains(s->id) || spawned.size() >= MAX_STORY_CODES) {
                continue;
            }
            // The size before insertion is the next free offset: the first id gets
            // FIRST_STORY_CODE, the third distinct id FIRST_STORY_CODE + 2. Reading the size after
            // the insertion would shift every code by one.
            const auto code = static_cast<std::uint8_t>(FIRST_STORY_CODE + spawned.size());
            spawned.emplace(s->id, code);
        }
    };
    // Triggers come before dialogs, each in package order. This order decides the codes, so
    // changing it renumbers the armies.
    for (const auto& t : package.triggers) take(t.value.then);
    for (const auto& d : package.dialogs) {
        for (const pt::Choice& c : d.value.choice) take(c.then);
    }
    return spawned;
}

// Gives "file:line", for example "a.toml:12", the form in which an error names its origin.
std::string place_of(const std::string& file, std::uint32_t line) {
    return file + ":" + std::to_string(line);
}

}  // namespace

Builder::Builder(const ::pack::load::StoryParts& package, const ::pack::resolve::Resolve& resolve,
                 const ::pack::aliases::Table& aliases,
                 const std::map<std::string, std::uint8_t>& spawned)
    : package_(package), resolve_(resolve), aliases_(aliases), spawned_(spawned) {}

// Copies the current `place` into the error, so `place` has to be set before a trigger or dialog
// is compiled; otherwise the error points at the one before it.
void Builder::fail(std::string code, std::string message) {
    errors.push_back(StoryError{place, std::move(message), std::move(code)});
}

// Spawned armies are looked up first, so an id that is both spawned and in the scenario means the
// spawned one. Only scenario armies are noted in `army_names` here; `compile` adds the spawned
// ones at the end.
std::optional<std::uint8_t> Builder::army(const std::string& id) {
    if (const auto it = spawned_.find(id); it != spawned_.end()) return it->second;
    if (const auto code = resolve_.army(id)) {
        army_names.emplace(*code, id);
        return code;
    }
    fail(std::string(T004),
         quoted("no army `", id, "`: a spawn_army of this package or a scenario army"));
    return std::nullopt;
}

// Remembers the id behind each number that was used, for `story.building_names`. With `emplace`,
// the first id met for a number stays if a second id resolves to the same one.
std::optional<std::uint16_t> Builder::building(const std::string& id) {
    if (const auto number = resolve_.building(id)) {
        building_names.emplace(*number, id);
        return number;
    }
    fail(std::string(T004), quoted("no building `", id, "` in the scenario"));
    return std::nullopt;
}

// Unlike armies and buildings, a named character needs no declaration: the first mention creates
// it. It fails only when a new name finds all codes taken; names already known still resolve then.
std::optional<std::uint8_t> Builder::named(const std::string& name) {
    if (const auto it = named_codes.find(name); it != named_codes.end()) return it->second;
    if (names.size() >= MAX_STORY_CODES) {
        fail("", "more named characters than the package can hold (56)");
        return std::nullopt;
    }
    // `names` and `named_codes` grow together, so the name at index i always has code
    // FIRST_STORY_CODE + i. `compile` depends on this when it fills `story.named` by position.
    const auto code = static_cast<std::uint8_t>(FIRST_STORY_CODE + names.size());
    named_codes.emplace(name, code);
    names.push_back(name);
    return code;
}

// Accepts a unit alias from the table or a unit of the package's own. An alias of another kind,
// such as an item, leaves `id` empty and ends as "does not resolve".
std::optional<std::uint32_t> Builder::unit(const ::pack::refs::Ref& ref) {
    std::optional<std::uint32_t> id;
    if (const auto* a = std::get_if<::pack::refs::Alias>(&ref)) {
        if (a->kind == ::pack::refs::Alias::Kind::Unit) {
            if (const auto it = aliases_.unit.find(a->alias); it != aliases_.unit.end()) {
                id = it->second;
            }
        }
    } else if (const auto* o = std::get_if<::pack::refs::Own>(&ref)) {
        id = resolve_.unit(o->id);
    }
    if (!id) {
        fail(std::string(T004),
             quoted("unit `", ::pack::refs::to_string(ref), "` does not resolve"));
        return std::nullopt;
    }
    // The resolved number has to fit in one byte: 255 passes, 256 is refused.
    if (*id >= 256) {
        fail("", quoted("unit `", ::pack::refs::to_string(ref),
                        "` has an id above 255: not supported yet"));
        return std::nullopt;
    }
    return id;
}

// Works like `unit`, but without an upper limit on the number.
std::optional<std::uint32_t> Builder::item(const ::pack::refs::Ref& ref) {
    std::optional<std::uint32_t> id;
    if (const auto* a = std::get_if<::pack::refs::Alias>(&ref)) {
        if (a->kind == ::pack::refs::Alias::Kind::Item) {
            if (const auto it = aliases_.item.find(a->alias); it != aliases_.item.end()) {
                id = it->second;
            }
        }
    } else if (const auto* o = std::get_if<::pack::refs::Own>(&ref)) {
        id = resolve_.item(o->id);
    }
    // After the error is recorded, `id` is still empty, so the shared return below serves failure
    // and success alike.
    if (!id) {
        fail(std::string(T004),
             quoted("item `", ::pack::refs::to_string(ref), "` does not resolve"));
    }
    return id;
}

// Only aliases of the spell kind are accepted; a reference to something of the package's own is
// refused. The two messages tell a wrong kind of reference from a spell alias missing from the
// table.
std::optional<std::uint32_t> Builder::spell(const ::pack::refs::Ref& ref) {
    const auto* a = std::get_if<::pack::refs::Alias>(&ref);
    if (a == nullptr || a->kind != ::pack::refs::Alias::Kind::Spell) {
        fail(std::string(T004),
             quoted("spell `", ::pack::refs::to_string(ref), "` is not a base spell"));
        return std::nullopt;
    }
    if (const auto it = aliases_.spell.find(a->alias); it != aliases_.spell.end()) {
        return it->second;
    }
    fail(std::string(T004), quoted("spell `", ::pack::refs::to_string(ref), "` does not resolve"));
    return std::nullopt;
}

// Searches the package's declarations and not the story's table, so it gives the same answer in
// the first pass, when no Story exists yet.
bool Builder::declared(const std::string& var) {
    for (const auto& located : package_.vars) {
        const pt::Var& v = located.value;
        if (v.name == var) return true;
    }
    fail(std::string(V001), quoted("variable `", var, "` is not declared"));
    return false;
}

// The player and the pack need no lookup and cannot fail. The other holders go through `army`,
// `named` or `building`, so calling this may record an error or number a new character.
std::optional<Who> Builder::who(const pt::Holder& holder) {
    // `std::visit` needs one return type from all branches, hence the spelled-out type on each
    // lambda. A holder kind without a matching lambda stops the build instead of being ignored at
    // run time.
    return std::visit(base::Overload{
                          [](const pt::holder::Player&) -> std::optional<Who> { return Player{}; },
                          [](const pt::holder::Pack&) -> std::optional<Who> { return Pack{}; },
                          [&](const pt::holder::Army& h) -> std::optional<Who> {
                              if (const auto code = army(h.id)) return Army{*code};
                              return std::nullopt;
                          },
                          [&](const pt::holder::Named& h) -> std::optional<Who> {
                              if (const auto code = named(h.name)) return Named{*code};
                              return std::nullopt;
                          },
                          [&](const pt::holder::Garrison& h) -> std::optional<Who> {
                              if (const auto number = building(h.building))
                                  return Garrison{*number};
                              return std::nullopt;
                          },
                      },
                      holder);
}

std::optional<ai::GoalTarget> Builder::goal_target(const pt::goal::Target& target) {
    // A target is either the hero or an army id held as a string. With a third alternative in the
    // variant, the `std::get` below would throw, so that case would have to be handled before it.
    if (std::holds_alternative<pt::goal::Hero>(target)) return ai::HeroTarget{};
    if (const auto code = army(std::get<std::string>(target))) return ai::ArmyTarget{*code};
    return std::nullopt;
}

// Returns `nullopt_t` so that a branch can write `return cut(...)` whatever optional it has to
// produce; the error and the empty result then cannot come apart.
std::nullopt_t Builder::cut(const std::string& feature) {
    fail(std::string(T005), feature + std::string(NOT_YET));
    return std::nullopt;
}

// Events that name a building, an army or a variable are resolved here; the plain ones are carried
// over as they are. An empty result makes `trigger` give up before it looks at conditions or
// actions.
std::optional<When> Builder::event(const pt::Event& e) {
    namespace ev = pt::event;
    using R = std::optional<When>;
    return std::visit(
        base::Overload{
            [](const ev::GameStart&) -> R { return GameStart{}; },
            [](const ev::DayStart&) -> R { return DayStart{}; },
            [](const ev::WeekStart&) -> R { return WeekStart{}; },
            [](const ev::NewMoon&) -> R { return NewMoon{}; },
            [](const ev::HeroEnters& v) -> R { return HeroEnters{v.at}; },
            [&](const ev::HeroEntersBuilding& v) -> R {
                if (const auto n = building(v.building)) return HeroEntersBuilding{*n};
                return std::nullopt;
            },
            [&](const ev::ArmyDefeated& v) -> R {
                if (const auto c = army(v.army)) return ArmyDefeated{*c};
                return std::nullopt;
            },
            [&](const ev::BuildingCaptured& v) -> R {
                if (const auto n = building(v.building)) return BuildingCaptured{*n};
                return std::nullopt;
            },
            [&](const ev::BuildingLost& v) -> R {
                if (const auto n = building(v.building)) return BuildingLost{*n};
                return std::nullopt;
            },
            [&](const ev::SimVictory&) -> R {
                fail("", "sim_victory is not supported yet (Morvek Studio round 2026-12-01)");
                return std::nullopt;
            },
            [](const ev::DialogChoice& v) -> R {
                return DialogChoice{v.dialog, v.choice};
            },
            [&](const ev::VarChanged& v) -> R {
                if (!declared(v.var)) return std::nullopt;
                return VarChanged{v.var};
            },
            [&](const ev::ArmyArrives& v) -> R {
                // The place is optional: with neither a building nor a cell given, arrival
                // anywhere counts. If both are given, the building wins and the cell is ignored.
                Where where = Anywhere{};
                if (v.building) {
                    const auto n = building(*v.building);
                    if (!n) return std::nullopt;
                    where = OfBuilding{*n};
                } else if (v.at) {
                    where = *v.at;
                }
                // Resolved after the place, so when both the building and the army are unknown,
                // only the building is reported.
                const auto c = army(v.army);
                if (!c) return std::nullopt;
                return ArmyArrives{*c, where};
            },
            [&](const ev::HeroMeetsArmy& v) -> R {
                if (const auto c = army(v.army)) return HeroMeetsArmy{*c};
                return std::nullopt;
            },
        },
        e);
}

// Conditions with several references resolve them one by one and stop at the first failure, so a
// condition yields at most one error.
std::optional<Cond> Builder::cond(const pt::Cond& c) {
    namespace pc = pt::cond;
    using R = std::optional<Cond>;
    return std::visit(base::Overload{
                          [&](const pc::Var& v) -> R {
                              if (!declared(v.name)) return std::nullopt;
                              return Var{v.name, v.compare, v.value};
                          },
                          [](const pc::Random& v) -> R { return Random{v.percent}; },
                          [](const pc::HeroAt& v) -> R { return HeroAt{v.at}; },
                          [&](const pc::ArmyAt& v) -> R {
                              if (const auto a = army(v.army)) return ArmyAt{*a, v.at};
                              return std::nullopt;
                          },
                          [&](const pc::HasNamedUnit& v) -> R {
                              // The name is resolved first and so receives its code even if the
                              // unit or the holder then fails. Reordering these steps can change
                              // the numbering of characters.
                              const auto n = named(v.name);
                              if (!n) return std::nullopt;
                              const auto u = unit(v.unit);
                              if (!u) return std::nullopt;
                              const auto h = who(v.in);
                              if (!h) return std::nullopt;
                              return HasNamedUnit{*n, *u, *h, v.value};
                          },
                          [&](const pc::HasItem& v) -> R {
                              const auto i = item(v.item);
                              if (!i) return std::nullopt;
                              const auto h = who(v.in);
                              if (!h) return std::nullopt;
                              return HasItem{*i, *h};
                          },
                          [](const pc::Gold& v) -> R {
                              return Gold{v.amount, v.compare};
                          },
                          [&](const pc::ArmyAlive& v) -> R {
                              if (const auto a = army(v.army)) return ArmyAlive{*a, v.value};
                              return std::nullopt;
                          },
                          [&](const pc::BuildingOwner& v) -> R {
                              if (const auto b = building(v.building))
                                  return BuildingOwner{*b, v.faction};
                              return std::nullopt;
                          },
                          [&](const pc::HasSpell& v) -> R {
                              const auto s = spell(v.spell);
                              if (!s) return std::nullopt;
                              const auto h = who(v.in);
                              if (!h) return std::nullopt;
                              return HasSpell{*s, *h, v.all};
                          },
                      },
                      c);
}

// Resolves every reference an action holds and builds its story form. Actions without references,
// such as giving gold or ending in victory, pass straight through; unsupported ones go to `cut`.
std::optional<Act> Builder::act(const pt::Action& a) {
    using R = std::optional<Act>;
    // All or nothing: one unknown unit discards the whole list, so an army is never built with
    // some of its troops missing. An empty list is valid and stays empty.
    const auto units = [&](const std::vector<::pack::refs::Ref>& refs)
        -> std::optional<std::vector<std::uint32_t>> {
        std::vector<std::uint32_t> out;
        out.reserve(refs.size());
        for (const ::pack::refs::Ref& r : refs) {
            const auto u = unit(r);
            if (!u) return std::nullopt;
            out.push_back(*u);
        }
        return out;
    };
    // Reads the same id as a building or as an army depending on `of`. A building id that is not
    // found is not tried again as an army.
    const auto target = [&](const std::string& id, pa::Of of) -> std::optional<Target> {
        if (of == pa::Of::Building) {
            if (const auto b = building(id)) return OfBuilding{*b};
        } else if (const auto c = army(id)) {
            return OfArmy{*c};
        }
        return std::nullopt;
    };
    return std::visit(
        base::Overload{
            [&](const pa::Set& v) -> R {
                if (!declared(v.var)) return std::nullopt;
                return Set{v.var, v.value};
            },
            [&](const pa::Add& v) -> R {
                if (!declared(v.var)) return std::nullopt;
                return Add{v.var, v.value, v.min, v.max};
            },
            [&](const pa::RandomVar& v) -> R {
                if (!declared(v.var)) return std::nullopt;
                return RandomVar{v.var, v.min, v.max};
            },
            [&](const pa::OpenDialog& v) -> R {
                // Looks through all dialogs of the package, whether or not their own contents
                // compile. The id stays a string in the story, so this check is what ties it to a
                // dialog.
                for (const auto& d : package_.dialogs) {
                    if (d.value.id == v.id) return OpenDialog{v.id};
                }
                fail(std::string(T004), quoted("no dialog `", v.id, "`"));
                return std::nullopt;
            },
            [](const pa::GiveGold& v) -> R { return GiveGold{v.amount}; },
            [&](const pa::GiveItem& v) -> R {
                const auto i = item(v.item);
                if (!i) return std::nullopt;
                const auto h = who(v.to);
                if (!h) return std::nullopt;
                return GiveItem{*i, *h};
            },
            [&](const pa::GiveUnit& v) -> R {
                const auto u = unit(v.unit);
                if (!u) return std::nullopt;
                // Stays empty for an ordinary unit. A given name that cannot get a code fails the
                // action, so a named unit never turns silently into an unnamed one.
                std::optional<std::uint8_t> n;
                if (v.named) {
                    n = named(*v.named);
                    if (!n) return std::nullopt;
                }
                return GiveUnit{*u, n};
            },
            [&](const pa::GiveXp& v) -> R {
                const auto h = who(v.to);
                if (!h) return std::nullopt;
                return GiveXp{v.amount, *h};
            },
            [&](const pa::SpawnArmy& v) -> R {
                // `spawned_codes` has already numbered this id, so this normally finds the code
                // fixed there and does not create one.
                const auto c = army(v.id);
                if (!c) return std::nullopt;
                auto troops = units(v.troops);
                if (!troops) return std::nullopt;
                return SpawnArmy{*c, v.at, v.faction, v.figure, std::move(*troops)};
            },
            [&](const pa::RemoveArmy& v) -> R {
                if (const auto c = army(v.army)) return RemoveArmy{*c};
                return std::nullopt;
            },
            [&](const pa::StartBattle& v) -> R {
                // Only an absent rule set or "ka" goes on to the army lookup. Any other value is
                // refused before the army is checked, so an unknown army is not reported as well.
                if (!v.rules.empty() && v.rules != "ka") {
                    return cut("start_battle with rules = \"" + v.rules + "\" (a field battle)");
                }
                if (const auto c = army(v.army)) return StartBattle{*c};
                return std::nullopt;
            },
            [](const pa::TeleportHero& v) -> R { return TeleportHero{v.at}; },
            [&](const pa::TeleportArmy& v) -> R {
                const auto c = army(v.army);
                if (!c) return std::nullopt;
                // A building in `to` takes precedence over the cell in `at`. An unknown building
                // fails the action; it does not fall back to the cell.
                if (v.to) {
                    const auto b = building(*v.to);
                    if (!b) return std::nullopt;
                    return TeleportArmy{*c, OfBuilding{*b}};
                }
                return TeleportArmy{*c, v.at};
            },
            [&](const pa::SetFaction& v) -> R {
                if (const auto t = target(v.id, v.of)) return SetFaction{*t, v.faction};
                return std::nullopt;
            },
            [&](const pa::SetRelation& v) -> R {
                if (const auto t = target(v.id, v.of)) return SetRelation{*t, v.side, v.value};
                return std::nullopt;
            },
            [&](const pa::AddUnits& v) -> R {
                const auto t = target(v.id, v.of);
                if (!t) return std::nullopt;
                auto troops = units(v.troops);
                if (!troops) return std::nullopt;
                return AddUnits{*t, std::move(*troops)};
            },
            [&](const pa::CastOnArmy& v) -> R {
                const auto s = spell(v.spell);
                if (!s) return std::nullopt;
                const auto h = who(v.holder);
                if (!h) return std::nullopt;
                return CastOnArmy{*s, *h, v.minutes};
            },
            [&](const pa::RemoveSpells& v) -> R {
                if (const auto h = who(v.holder)) return RemoveSpells{*h};
                return std::nullopt;
            },
            [&](const pa::RemoveSpellFromBook& v) -> R {
                if (const auto s = spell(v.spell)) return RemoveSpellFromBook{*s};
                return std::nullopt;
            },
            [](const pa::Victory&) -> R { return End{Ending::Victory}; },
            [&](const pa::VictoryTo&) -> R { return cut("victory_to"); },
            [](const pa::Defeat&) -> R { return End{Ending::Defeat}; },
            [&](const pa::ArmyGoal& v) -> R {
                namespace pg = pt::goal;
                const auto c = army(v.army);
                if (!c) return std::nullopt;
                using G = std::optional<std::optional<ai::Goal>>;  // outer none: failed
                // The two levels of optional carry three outcomes: outer empty means a target
                // failed to resolve, inner empty means the goal is to be cleared, and a full value
                // is a new goal.
                const G goal =
                    std::visit(base::Overload{
                                   [](const pg::GoTo& g) -> G {
                                       return ai::GoTo{{g.at.x, g.at.y}};
                                   },
                                   [&](const pg::GoToBuilding& g) -> G {
                                       if (const auto b = building(g.building))
                                           return ai::GoToBuilding{*b};
                                       return std::nullopt;
                                   },
                                   [&](const pg::Follow& g) -> G {
                                       if (const auto t = goal_target(g.target))
                                           return ai::Follow{*t};
                                       return std::nullopt;
                                   },
                                   [&](const pg::Attack& g) -> G {
                                       if (const auto t = goal_target(g.target))
                                           return ai::Attack{*t};
                                       return std::nullopt;
                                   },
                                   [](const pg::Patrol& g) -> G {
                                       ai::Patrol p;
                                       p.points.reserve(g.cells.size());
                                       for (const pt::Cell& at : g.cells)
                                           p.points.emplace_back(at.x, at.y);
                                       return p;
                                   },
                                   [](const pg::Clear&) -> G { return std::optional<ai::Goal>{}; },
                               },
                               v.goal);
                // Tests the outer level only. A cleared goal has a filled outer level, so it
                // passes and becomes a SetArmyGoal without a goal; testing the inner value here
                // would drop every clear.
                if (!goal) return std::nullopt;
                return SetArmyGoal{*c, *goal};
            },
            [&](const pa::ArmySpeed& v) -> R {
                if (const auto c = army(v.army)) return ArmySpeed{*c, v.percent};
                return std::nullopt;
            },
            [&](const pa::HeroFigure&) -> R { return cut("hero_figure"); },
            [&](const pa::ArmyFigure&) -> R { return cut("army_figure"); },
            [&](const pa::RemoveUnit& v) -> R {
                // The name comes before the holder, and an unknown name is no error: it simply
                // gets a new code, like any first mention.
                const auto n = named(v.name);
                if (!n) return std::nullopt;
                const auto h = who(v.in);
                if (!h) return std::nullopt;
                return RemoveUnit{*n, *h};
            },
            [&](const pa::Travel&) -> R { return cut("travel"); },
            [&](const pa::Ending&) -> R { return cut("end_campaign"); },
            [](const pa::Quest& v) -> R {
                return Quest{v.id, v.title, v.text};
            },
            [](const pa::CompleteQuest& v) -> R { return CompleteQuest{v.id}; },
            [](const pa::RestoreArmy&) -> R { return RestoreArmy{}; },
        },
        a);
}

// Compiles the event, then the conditions, then the actions, and drops the whole trigger at the
// first failure. With bad references in a condition and in an action, only the condition's is
// reported. The trigger's map is not stored here; `compile` deals with it.
std::optional<Trigger> Builder::trigger(const pt::Trigger& t) {
    auto when = event(t.when);
    if (!when) return std::nullopt;
    Trigger out{.id = t.id, .when = std::move(*when), .once = t.once, .chance = t.chance};
    out.conds.reserve(t.if_.size());
    for (const pt::Cond& c : t.if_) {
        auto compiled = cond(c);
        if (!compiled) return std::nullopt;
        out.conds.push_back(std::move(*compiled));
    }
    out.acts.reserve(t.then.size());
    for (const pt::Action& a : t.then) {
        auto compiled = act(a);
        if (!compiled) return std::nullopt;
        out.acts.push_back(std::move(*compiled));
    }
    return out;
}

// Follows the same scheme as `trigger`, without an event. One bad condition or action fails the
// choice, and through it the dialog.
std::optional<Choice> Builder::choice(const pt::Choice& c) {
    Choice out{.id = c.id, .text = c.text};
    out.conds.reserve(c.if_.size());
    for (const pt::Cond& k : c.if_) {
        auto compiled = cond(k);
        if (!compiled) return std::nullopt;
        out.conds.push_back(std::move(*compiled));
    }
    out.acts.reserve(c.then.size());
    for (const pt::Action& a : c.then) {
        auto compiled = act(a);
        if (!compiled) return std::nullopt;
        out.acts.push_back(std::move(*compiled));
    }
    return out;
}

// A dialog is kept whole or not at all: a single choice that fails to compile discards it, and the
// choices after that one are not checked.
std::optional<DialogDef> Builder::dialog(const pt::Dialog& d) {
    DialogDef out{.id = d.id, .title = d.title, .text = d.text};
    if (d.speaker) {
        // Having no speaker is allowed and leaves the field empty; a speaker that is given but
        // does not resolve is an error.
        out.speaker = unit(*d.speaker);
        if (!out.speaker) return std::nullopt;
    }
    out.choices.reserve(d.choice.size());
    for (const pt::Choice& c : d.choice) {
        auto compiled = choice(c);
        if (!compiled) return std::nullopt;
        out.choices.push_back(std::move(*compiled));
    }
    return out;
}

// Finds the display text of a character from the most general key to the loosest match. For the
// name "ana" and the map "north" it tries "named.ana", then "north.named.ana", then any key ending
// in ".named.ana", and finally returns "ana" itself, so there is always a result.
std::string named_text(const std::map<std::string, std::string>& texts, std::string_view name,
                       std::string_view map) {
    // The leading dot belongs to the pattern: "south.named.ana" matches, "unnamed.ana" does not.
    const std::string tail = quoted(".named.", name, "");
    if (const auto it = texts.find("named." + std::string(name)); it != texts.end()) {
        return it->second;
    }
    if (const auto it = texts.find(std::string(map) + tail); it != texts.end()) return it->second;
    // Takes the first match in key order, so with "a.named.ana" and "b.named.ana" the text of "a"
    // is used.
    for (const auto& [key, text] : texts) {
        if (key.size() >= tail.size() && key.ends_with(tail)) return text;
    }
    return std::string(name);
}

// Returns either a complete story or all errors recorded for this map, never a partial story.
base::Result<Story, std::vector<StoryError>> compile(const ::pack::load::StoryParts& package,
                                                     std::string_view lang, std::string_view map,
                                                     const ::pack::resolve::Resolve& resolve,
                                                     std::uint32_t seed,
                                                     const ::pack::aliases::Table& aliases) {
    const std::map<std::string, std::uint8_t> spawned = spawned_codes(package);

    // The first pass meets every name of the package and numbers the named
    // characters; nothing else of it is kept.
    Builder first(package, resolve, aliases, spawned);
    // Takes in triggers of every map and dialogs that nothing opens, so their characters get codes
    // too. Errors met here vanish with `first`; those that concern the requested map come up again
    // in the second pass.
    for (const auto& t : package.triggers) (void)first.trigger(t.value);
    for (const auto& d : package.dialogs) (void)first.dialog(d.value);

    Builder b(package, resolve, aliases, spawned);
    // The two tables must move together: `named_codes` finds known names, while the length of
    // `names` gives the next code. Moving only one would hand out codes twice or lose names.
    b.names = std::move(first.names);
    b.named_codes = std::move(first.named_codes);

    Story story;
    // The story never carries a zero seed: 0 is stored as 1, so seeds 0 and 1 start alike.
    story.seed = seed == 0 ? 1 : seed;
    for (const auto& located : package.vars) {
        const pt::Var& v = located.value;
        // The kind follows from the initial value: a boolean makes a Bool variable, anything else
        // an Int. If a name is declared twice, the later declaration replaces the earlier one.
        const VarKind kind =
            std::holds_alternative<bool>(v.initial.value) ? VarKind::Bool : VarKind::Int;
        story.vars.insert_or_assign(v.name, VarDecl{kind, v.initial});
    }
    // Without texts in the requested language, the first language in the package serves instead.
    // With no texts at all the table stays empty, and characters are shown under their plain
    // names.
    if (const auto it = package.texts.find(std::string(lang)); it != package.texts.end()) {
        story.texts = it->second;
    } else if (!package.texts.empty()) {
        story.texts = package.texts.begin()->second;
    }

    std::vector<std::string> open;
    for (const auto& t : package.triggers) {
        // A trigger without a map belongs to every map. One for another map is skipped entirely,
        // so dialogs opened only from there do not become reachable.
        if (t.value.map && *t.value.map != map) continue;
        // Done before compiling, so a trigger that fails still makes its dialogs reachable and
        // their errors appear in the same list.
        add_opened(t.value.then, open);
        b.place = place_of(t.file, t.line);
        if (auto compiled = b.trigger(t.value)) {
            // The id has to be read before the next line moves the compiled trigger away.
            if (t.value.map) story.map_bound.insert(compiled->id);
            story.triggers.push_back(std::move(*compiled));
        }
    }

    // Follows the dialogs from the triggers through their choices. An id is expanded only the
    // first time it is inserted, so circles end: if A opens B and B opens A, the second A is
    // skipped. An id without a dialog just leads nowhere.
    std::set<std::string, std::less<>> reachable;
    while (!open.empty()) {
        std::string id = std::move(open.back());
        open.pop_back();
        if (!reachable.insert(id).second) continue;
        for (const auto& d : package.dialogs) {
            if (d.value.id != id) continue;
            for (const pt::Choice& c : d.value.choice) add_opened(c.then, open);
            break;
        }
    }
    // Runs over the package and not over the set, so the story keeps the package's order of
    // dialogs. Dialogs that cannot be reached are not compiled, and their errors are not reported.
    for (const auto& d : package.dialogs) {
        if (!reachable.contains(d.value.id)) continue;
        b.place = place_of(d.file, d.line);
        if (auto compiled = b.dialog(d.value)) story.dialogs.push_back(std::move(*compiled));
    }

    // Position is meaning here: entry i is the character with code FIRST_STORY_CODE + i, so
    // nothing may be skipped or sorted. The texts must already be chosen, since the names are
    // looked up in them.
    story.named.reserve(b.names.size());
    for (const std::string& name : b.names)
        story.named.push_back(named_text(story.texts, name, map));
    story.army_names = std::move(b.army_names);
    // Adds every spawned army, even one that no compiled trigger mentions. If a code is already
    // present from a scenario army, the spawned army's id replaces it.
    for (const auto& [id, code] : spawned) story.army_names.insert_or_assign(code, id);
    story.building_names = std::move(b.building_names);

    // Checked last, so that one run gathers the errors of all triggers and dialogs of this map.
    if (!b.errors.empty()) return base::err(std::move(b.errors));
    return story;
}

}  // namespace rules::triggers::compile
