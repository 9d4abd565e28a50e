// The compiled story of a package map: every name of the package files
// resolved to a number, ready for the story runner. Built only by the story
// compiler (rules/triggers/compile.h); copies are deep.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "rules/records/trigger_state.h"
#include "rules/world/profile.h"

namespace rules::triggers {

// A map cell; x and y are never negative.
struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Cell&) const = default;
};

// A rectangle of cells from (x, y), w by h (both at least 1).
struct Area {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 1;
    std::int32_t h = 1;
    bool operator==(const Area&) const = default;
};

// Written [x, y] or [x, y, w, h] in the package files.
using CellOrArea = std::variant<Cell, Area>;

// "==", "!=", "<", "<=", ">", ">=".
enum class Compare : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// An army by its code, a building by its number: the two kinds of target
// some actions take.
struct OfArmy {
    std::uint8_t code = 0;
    bool operator==(const OfArmy&) const = default;
};
struct OfBuilding {
    std::uint16_t number = 0;
    bool operator==(const OfBuilding&) const = default;
};
using Target = std::variant<OfArmy, OfBuilding>;

// --- Events that start a trigger ---------------------------------------

struct GameStart {
    bool operator==(const GameStart&) const = default;
};
struct DayStart {
    bool operator==(const DayStart&) const = default;
};
struct WeekStart {
    bool operator==(const WeekStart&) const = default;
};
struct NewMoon {
    bool operator==(const NewMoon&) const = default;
};
struct HeroEnters {
    CellOrArea place;  // raised with the hero's new cell
    bool operator==(const HeroEnters&) const = default;
};
struct HeroEntersBuilding {
    std::uint16_t building = 0;
    bool operator==(const HeroEntersBuilding&) const = default;
};
struct ArmyDefeated {
    std::uint8_t army = 0;
    bool operator==(const ArmyDefeated&) const = default;
};
struct BuildingCaptured {
    std::uint16_t building = 0;
    bool operator==(const BuildingCaptured&) const = default;
};
struct BuildingLost {
    std::uint16_t building = 0;
    bool operator==(const BuildingLost&) const = default;
};
// Where an arrival counts: anywhere, at a cell, or at a building.
struct Anywhere {
    bool operator==(const Anywhere&) const = default;
};
using Where = std::variant<Anywhere, Cell, OfBuilding>;
struct ArmyArrives {
    std::uint8_t army = 0;
    Where where;
    bool operator==(const ArmyArrives&) const = default;
};
struct DialogChoice {
    std::string dialog;
    std::string choice;
    bool operator==(const DialogChoice&) const = default;
};
struct VarChanged {
    std::string var;
    bool operator==(const VarChanged&) const = default;
};
struct HeroMeetsArmy {
    std::uint8_t army = 0;
    bool operator==(const HeroMeetsArmy&) const = default;
};

using When = std::variant<GameStart, DayStart, WeekStart, NewMoon, HeroEnters, HeroEntersBuilding,
                          ArmyDefeated, BuildingCaptured, BuildingLost, ArmyArrives, DialogChoice,
                          VarChanged, HeroMeetsArmy>;

// --- Holders of units, items and spells ----------------------------------

struct Player {
    bool operator==(const Player&) const = default;
};
struct Pack {
    bool operator==(const Pack&) const = default;
};
struct Army {
    std::uint8_t code = 0;
    bool operator==(const Army&) const = default;
};
struct Named {
    std::uint8_t code = 0;  // a named character, 200 to 255
    bool operator==(const Named&) const = default;
};
struct Garrison {
    std::uint16_t building = 0;
    bool operator==(const Garrison&) const = default;
};

using Who = std::variant<Player, Pack, Army, Named, Garrison>;

// --- Conditions ----------------------------------------------------------

struct Var {
    std::string name;
    Compare compare = Compare::Eq;
    ::pack::triggers::VarValue value;
    bool operator==(const Var&) const = default;
};
struct Random {
    std::uint8_t percent = 0;
    bool operator==(const Random&) const = default;
};
struct HeroAt {
    CellOrArea place;
    bool operator==(const HeroAt&) const = default;
};
struct ArmyAt {
    std::uint8_t army = 0;
    CellOrArea at;  // the army's cell, or an area it lies in
    bool operator==(const ArmyAt&) const = default;
};
struct HasNamedUnit {
    std::uint8_t named = 0;
    std::uint32_t unit = 0;
    Who holder = Player{};
    bool value = true;  // false asks that he is not there
    bool operator==(const HasNamedUnit&) const = default;
};
struct HasItem {
    std::uint32_t item = 0;
    Who holder = Player{};
    bool operator==(const HasItem&) const = default;
};
struct Gold {
    std::int64_t amount = 0;
    Compare compare = Compare::Ge;
    bool operator==(const Gold&) const = default;
};
struct ArmyAlive {
    std::uint8_t army = 0;
    bool value = true;  // false asks that the army is gone
    bool operator==(const ArmyAlive&) const = default;
};
struct BuildingOwner {
    std::uint16_t building = 0;
    std::uint8_t faction = 1;  // 1 player, 2 ally, 3 neighbour, 4 enemy
    bool operator==(const BuildingOwner&) const = default;
};
struct HasSpell {
    std::uint32_t spell = 0;
    Who holder = Player{};
    bool all = false;  // true asks it of every unit
    bool operator==(const HasSpell&) const = default;
};

using Cond = std::variant<Var, Random, HeroAt, ArmyAt, HasNamedUnit, HasItem, Gold, ArmyAlive,
                          BuildingOwner, HasSpell>;

// --- Actions -------------------------------------------------------------

struct Set {
    std::string var;
    ::pack::triggers::VarValue value;
    bool operator==(const Set&) const = default;
};
struct Add {
    std::string var;
    std::int64_t value = 0;
    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;
    bool operator==(const Add&) const = default;
};
struct RandomVar {
    std::string var;
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool operator==(const RandomVar&) const = default;
};
struct OpenDialog {
    std::string dialog;
    bool operator==(const OpenDialog&) const = default;
};
struct GiveGold {
    std::int64_t amount = 0;  // negative takes gold
    bool operator==(const GiveGold&) const = default;
};
struct GiveItem {
    std::uint32_t item = 0;
    Who to = Pack{};
    bool operator==(const GiveItem&) const = default;
};
struct GiveUnit {
    std::uint32_t unit = 0;
    std::optional<std::uint8_t> named;
    bool operator==(const GiveUnit&) const = default;
};
struct GiveXp {
    std::int64_t amount = 0;
    Who to = Player{};
    bool operator==(const GiveXp&) const = default;
};
struct SpawnArmy {
    std::uint8_t army = 0;
    Cell at;
    std::uint8_t faction = 4;
    std::uint8_t figure = 5;  // 0 to 12
    std::vector<std::uint32_t> troops;
    bool operator==(const SpawnArmy&) const = default;
};
struct RemoveArmy {
    std::uint8_t army = 0;
    bool operator==(const RemoveArmy&) const = default;
};
// Always a battle by the older game's rules.
struct StartBattle {
    std::uint8_t army = 0;
    bool operator==(const StartBattle&) const = default;
};
struct TeleportHero {
    Cell at;
    bool operator==(const TeleportHero&) const = default;
};
struct TeleportArmy {
    std::uint8_t army = 0;
    std::variant<Cell, OfBuilding> to;
    bool operator==(const TeleportArmy&) const = default;
};
struct SetFaction {
    Target target;
    std::uint8_t faction = 1;
    bool operator==(const SetFaction&) const = default;
};
struct SetRelation {
    Target target;
    std::uint8_t side = 0;   // towards: 0 player, 1 ally, 2 neighbour, 3 enemy
    std::int32_t value = 0;  // -3 to 3
    bool operator==(const SetRelation&) const = default;
};
struct AddUnits {
    Target target;  // a building: its garrison
    std::vector<std::uint32_t> troops;
    bool operator==(const AddUnits&) const = default;
};
struct CastOnArmy {
    std::uint32_t spell = 0;
    Who holder = Player{};
    std::optional<std::uint64_t> minutes;  // at least 1; none: permanent
    bool operator==(const CastOnArmy&) const = default;
};
struct RemoveSpells {
    Who holder;
    bool operator==(const RemoveSpells&) const = default;
};
struct RemoveSpellFromBook {
    std::uint32_t spell = 0;
    bool operator==(const RemoveSpellFromBook&) const = default;
};
struct End {
    Ending ending = Ending::Victory;
    bool operator==(const End&) const = default;
};
struct SetArmyGoal {
    std::uint8_t army = 0;
    std::optional<ai::Goal> goal;  // none gives the army back to the world AI
    bool operator==(const SetArmyGoal&) const = default;
};
struct ArmySpeed {
    std::uint8_t army = 0;
    std::uint32_t percent = 100;  // 10 to 1000
    bool operator==(const ArmySpeed&) const = default;
};
struct RemoveUnit {
    std::uint8_t named = 0;
    Who holder = Player{};
    bool operator==(const RemoveUnit&) const = default;
};
// Title and text as written: text keys or plain texts.
struct Quest {
    std::string id;
    std::string title;
    std::string text;
    bool operator==(const Quest&) const = default;
};
struct CompleteQuest {
    std::string id;
    bool operator==(const CompleteQuest&) const = default;
};
// Always the hero's squad.
struct RestoreArmy {
    bool operator==(const RestoreArmy&) const = default;
};

using Act = std::variant<Set, Add, RandomVar, OpenDialog, GiveGold, GiveItem, GiveUnit, GiveXp,
                         SpawnArmy, RemoveArmy, StartBattle, TeleportHero, TeleportArmy, SetFaction,
                         SetRelation, AddUnits, CastOnArmy, RemoveSpells, RemoveSpellFromBook, End,
                         SetArmyGoal, ArmySpeed, RemoveUnit, Quest, CompleteQuest, RestoreArmy>;

// --- Records ---------------------------------------------------------------

struct Trigger {
    std::string id;
    When when;
    std::vector<Cond> conds;
    std::vector<Act> acts;
    bool once = false;
    std::uint8_t chance = 100;  // percent
    bool operator==(const Trigger&) const = default;
};

struct Choice {
    std::string id;
    std::string text;  // as written
    std::vector<Cond> conds;
    std::vector<Act> acts;
    bool operator==(const Choice&) const = default;
};

struct DialogDef {
    std::string id;
    std::string title;  // as written
    std::string text;   // as written
    std::vector<Choice> choices;
    std::optional<std::uint32_t> speaker;  // a unit id
    bool operator==(const DialogDef&) const = default;
};

// A declared variable: its kind is always that of its initial value.
enum class VarKind : std::uint8_t { Int, Bool };
struct VarDecl {
    VarKind kind = VarKind::Int;
    ::pack::triggers::VarValue initial;
    bool operator==(const VarDecl&) const = default;
};

struct Story {
    std::vector<Trigger> triggers;   // those of this map, in package order
    std::vector<DialogDef> dialogs;  // those this map's triggers can open
    std::vector<std::string> named;  // display names; entry i is code 200 + i
    std::map<std::string, VarDecl> vars;
    std::map<std::string, std::string> texts;  // in one language
    std::map<std::uint8_t, std::string> army_names;
    std::map<std::uint16_t, std::string> building_names;
    std::set<std::string> map_bound;  // ids of the triggers with a map restriction
    std::uint32_t seed = 1;           // never 0

    bool operator==(const Story&) const = default;
};

// The first code of a spawned army or a named character.
inline constexpr std::uint8_t FIRST_STORY_CODE = 200;
// How many spawned armies, and how many named characters, a package holds.
inline constexpr std::size_t MAX_STORY_CODES = 56;

// One line describing an army goal with the story's name tables, as
// "go_to [3, 4]", "follow hero", "attack #7" or "patrol through 2 cells".
std::string goal_text(const Story& story, const ai::Goal& goal);

}  // namespace rules::triggers
