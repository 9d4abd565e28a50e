// The package's parsed story as the story compiler reads it: the parsed
// trigger and dialog records, references to content, the located entries
// and the view of a package's story parts, the older game's alias table and a map's
// name resolver.
//
// Plain types only, kept in the rules library so that the rules do not
// depend on the package library. The package readers (pack::triggers,
// pack::load, pack::refs), the alias file reader (pack::aliases, whose
// `table()` is the built-in table) and the map compiler (pack::resolve's
// MapNames) fill and implement them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/records/trigger_state.h"
#include "rules/triggers/story.h"

namespace pack::refs {

// A reference to content as a package writes it.
struct Alias {
    enum class Kind : std::uint8_t { Unit, Item, Spell };
    Kind kind = Kind::Unit;
    std::string alias;  // "ka:" / "ka:item/" / "ka:spell/" and this
    bool operator==(const Alias&) const = default;
};
struct Own {
    std::string id;  // a bare id of the package's own unit or item
    bool operator==(const Own&) const = default;
};
struct Foreign {
    std::string package;  // written package ":" name
    std::string name;
    bool operator==(const Foreign&) const = default;
};
using Ref = std::variant<Alias, Own, Foreign>;

// The written form: "ka:wolf", "ka:item/ring", "ka:spell/haste", "wolf",
// "other:wolf".
std::string to_string(const Ref& ref);

}  // namespace pack::refs

namespace pack::triggers {

using rules::triggers::Cell;
using rules::triggers::CellOrArea;
using rules::triggers::Compare;

// The holder a condition or action names.
namespace holder {
struct Player {
    bool operator==(const Player&) const = default;
};
struct Pack {
    bool operator==(const Pack&) const = default;
};
struct Army {
    std::string id;
    bool operator==(const Army&) const = default;
};
struct Named {
    std::string name;  // written "named:" and this
    bool operator==(const Named&) const = default;
};
struct Garrison {
    std::string building;  // given with the key `garrison`
    bool operator==(const Garrison&) const = default;
};
}  // namespace holder
using Holder =
    std::variant<holder::Player, holder::Pack, holder::Army, holder::Named, holder::Garrison>;

// The goal of "army_goal".
namespace goal {
struct Hero {
    bool operator==(const Hero&) const = default;
};
using Target = std::variant<Hero, std::string>;  // the hero or an army id
struct GoTo {
    Cell at;
    bool operator==(const GoTo&) const = default;
};
struct GoToBuilding {
    std::string building;
    bool operator==(const GoToBuilding&) const = default;
};
struct Follow {
    Target target;
    bool operator==(const Follow&) const = default;
};
struct Attack {
    Target target;
    bool operator==(const Attack&) const = default;
};
struct Patrol {
    std::vector<Cell> cells;
    bool operator==(const Patrol&) const = default;
};
struct Clear {
    bool operator==(const Clear&) const = default;
};
}  // namespace goal
using GoalSpec = std::variant<goal::GoTo, goal::GoToBuilding, goal::Follow, goal::Attack,
                              goal::Patrol, goal::Clear>;

// One variant per event keyword.
namespace event {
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
    CellOrArea at;
    bool operator==(const HeroEnters&) const = default;
};
struct HeroEntersBuilding {
    std::string building;
    bool operator==(const HeroEntersBuilding&) const = default;
};
struct ArmyDefeated {
    std::string army;
    bool operator==(const ArmyDefeated&) const = default;
};
struct BuildingCaptured {
    std::string building;
    bool operator==(const BuildingCaptured&) const = default;
};
struct BuildingLost {
    std::string building;
    bool operator==(const BuildingLost&) const = default;
};
struct SimVictory {
    bool operator==(const SimVictory&) const = default;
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
// At most one of `at` and `building`.
struct ArmyArrives {
    std::string army;
    std::optional<Cell> at;
    std::optional<std::string> building;
    bool operator==(const ArmyArrives&) const = default;
};
struct HeroMeetsArmy {
    std::string army;
    bool operator==(const HeroMeetsArmy&) const = default;
};
}  // namespace event
using Event =
    std::variant<event::GameStart, event::DayStart, event::WeekStart, event::NewMoon,
                 event::HeroEnters, event::HeroEntersBuilding, event::ArmyDefeated,
                 event::BuildingCaptured, event::BuildingLost, event::SimVictory,
                 event::DialogChoice, event::VarChanged, event::ArmyArrives, event::HeroMeetsArmy>;

// One variant per condition keyword.
namespace cond {
struct Var {
    std::string name;
    Compare compare = Compare::Eq;
    VarValue value;
    bool operator==(const Var&) const = default;
};
struct Random {
    std::uint8_t percent = 0;
    bool operator==(const Random&) const = default;
};
struct HeroAt {
    CellOrArea at;
    bool operator==(const HeroAt&) const = default;
};
struct ArmyAt {
    std::string army;
    CellOrArea at;
    bool operator==(const ArmyAt&) const = default;
};
struct HasNamedUnit {
    std::string name;
    refs::Ref unit;
    Holder in = holder::Player{};
    bool value = true;
    bool operator==(const HasNamedUnit&) const = default;
};
struct HasItem {
    refs::Ref item;
    Holder in = holder::Player{};
    bool operator==(const HasItem&) const = default;
};
struct Gold {
    std::int64_t amount = 0;
    Compare compare = Compare::Ge;
    bool operator==(const Gold&) const = default;
};
struct ArmyAlive {
    std::string army;
    bool value = true;
    bool operator==(const ArmyAlive&) const = default;
};
struct BuildingOwner {
    std::string building;
    std::uint8_t faction = 1;
    bool operator==(const BuildingOwner&) const = default;
};
struct HasSpell {
    refs::Ref spell;
    Holder in = holder::Player{};
    bool all = false;
    bool operator==(const HasSpell&) const = default;
};
}  // namespace cond
using Cond =
    std::variant<cond::Var, cond::Random, cond::HeroAt, cond::ArmyAt, cond::HasNamedUnit,
                 cond::HasItem, cond::Gold, cond::ArmyAlive, cond::BuildingOwner, cond::HasSpell>;

// One variant per action keyword; "victory" is two.
namespace action {
// Whether `of` (or the key of "add_units") names an army or a building.
enum class Of : std::uint8_t { Army, Building };
struct Set {
    std::string var;
    VarValue value;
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
struct OpenDialog {  // "dialog"
    std::string id;
    bool operator==(const OpenDialog&) const = default;
};
struct GiveGold {
    std::int64_t amount = 0;
    bool operator==(const GiveGold&) const = default;
};
struct GiveItem {
    refs::Ref item;
    Holder to = holder::Pack{};
    bool operator==(const GiveItem&) const = default;
};
struct GiveUnit {
    refs::Ref unit;
    std::optional<std::string> named;
    bool operator==(const GiveUnit&) const = default;
};
struct GiveXp {
    std::int64_t amount = 0;
    Holder to = holder::Player{};
    bool operator==(const GiveXp&) const = default;
};
struct SpawnArmy {
    std::string id;
    Cell at;
    std::uint8_t faction = 4;
    std::uint8_t figure = 5;
    std::vector<refs::Ref> troops;
    bool operator==(const SpawnArmy&) const = default;
};
struct RemoveArmy {
    std::string army;
    bool operator==(const RemoveArmy&) const = default;
};
struct StartBattle {
    std::string army;
    std::string rules;  // "" or "ka": the older game's; "lua:" and a script of the package
    bool operator==(const StartBattle&) const = default;
};
struct TeleportHero {
    Cell at;
    bool operator==(const TeleportHero&) const = default;
};
struct TeleportArmy {
    std::string army;
    Cell at;
    std::optional<std::string> to;  // a building id, instead of `at`
    bool operator==(const TeleportArmy&) const = default;
};
struct SetFaction {
    std::string id;
    Of of = Of::Army;
    std::uint8_t faction = 1;
    bool operator==(const SetFaction&) const = default;
};
struct SetRelation {
    std::string id;
    Of of = Of::Army;
    std::uint8_t side = 0;
    std::int32_t value = 0;
    bool operator==(const SetRelation&) const = default;
};
struct AddUnits {
    std::string id;  // the army, or the garrison's building
    Of of = Of::Army;
    std::vector<refs::Ref> troops;
    bool operator==(const AddUnits&) const = default;
};
struct CastOnArmy {
    refs::Ref spell;
    Holder holder = holder::Player{};
    std::optional<std::uint64_t> minutes;  // none: permanent
    bool operator==(const CastOnArmy&) const = default;
};
struct RemoveSpells {
    Holder holder;
    bool operator==(const RemoveSpells&) const = default;
};
struct RemoveSpellFromBook {
    refs::Ref spell;
    bool operator==(const RemoveSpellFromBook&) const = default;
};
struct Victory {
    bool operator==(const Victory&) const = default;
};
struct VictoryTo {
    std::string next;
    bool operator==(const VictoryTo&) const = default;
};
struct Defeat {
    bool operator==(const Defeat&) const = default;
};
struct ArmyGoal {
    std::string army;
    GoalSpec goal;
    bool operator==(const ArmyGoal&) const = default;
};
struct ArmySpeed {
    std::string army;
    std::uint32_t percent = 100;
    bool operator==(const ArmySpeed&) const = default;
};
// The figure a map army model draws: its code (0 to 12).
struct Model {
    std::uint8_t code = 0;
    bool operator==(const Model&) const = default;
};
// The hero's own figure.
struct DefaultFigure {
    bool operator==(const DefaultFigure&) const = default;
};
struct HeroFigure {
    std::variant<DefaultFigure, refs::Ref, Model> figure;  // a unit's map figure, or a model's
    bool operator==(const HeroFigure&) const = default;
};
struct ArmyFigure {
    std::string army;
    std::variant<refs::Ref, Model> figure;
    bool operator==(const ArmyFigure&) const = default;
};
struct RemoveUnit {
    std::string name;
    Holder in = holder::Player{};
    bool operator==(const RemoveUnit&) const = default;
};
struct Travel {
    std::string map;
    std::optional<std::string> at;  // a point of that map; none: its start
    bool operator==(const Travel&) const = default;
};
struct Ending {
    std::string dialog;  // the dialog it opens
    bool operator==(const Ending&) const = default;
};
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
struct RestoreArmy {
    bool operator==(const RestoreArmy&) const = default;
};
}  // namespace action
using Action = std::variant<
    action::Set, action::Add, action::RandomVar, action::OpenDialog, action::GiveGold,
    action::GiveItem, action::GiveUnit, action::GiveXp, action::SpawnArmy, action::RemoveArmy,
    action::StartBattle, action::TeleportHero, action::TeleportArmy, action::SetFaction,
    action::SetRelation, action::AddUnits, action::CastOnArmy, action::RemoveSpells,
    action::RemoveSpellFromBook, action::Victory, action::VictoryTo, action::Defeat,
    action::ArmyGoal, action::ArmySpeed, action::HeroFigure, action::ArmyFigure, action::RemoveUnit,
    action::Travel, action::Ending, action::Quest, action::CompleteQuest, action::RestoreArmy>;

// A parsed `[[trigger]]` entry.
struct Trigger {
    std::string id;
    Event when;
    std::vector<Cond> if_;
    std::vector<Action> then;
    bool once = false;
    std::uint8_t chance = 100;
    std::optional<std::string> map;
    bool operator==(const Trigger&) const = default;
};

struct Choice {
    std::string id;
    std::string text;
    std::vector<Cond> if_;
    std::vector<Action> then;
    bool operator==(const Choice&) const = default;
};

struct Dialog {
    std::string id;
    std::string title;
    std::string text;
    std::vector<Choice> choice;
    std::optional<refs::Ref> speaker;
    bool operator==(const Dialog&) const = default;
};

// A declared story variable.
struct Var {
    std::string name;
    VarValue initial;
    bool operator==(const Var&) const = default;
};

}  // namespace pack::triggers

namespace pack::load {

// A parsed entry with the file it comes from (relative to the package) and
// the line where it starts.
template <class T>
struct Located {
    std::string file;
    T value;
    std::uint32_t line = 0;
};

// The story parts of a parsed package, each list in package order (files in
// order, entries in file order): a view of the package's own lists, which
// must outlive it.
struct StoryParts {
    const std::vector<Located<triggers::Trigger>>& triggers;
    const std::vector<Located<triggers::Dialog>>& dialogs;
    const std::vector<Located<triggers::Var>>& vars;
    // language code -> text key -> text
    const std::map<std::string, std::map<std::string, std::string>>& texts;
};

}  // namespace pack::load

namespace pack::aliases {

// The older game's numeric ids by alias, one section per kind.
struct Table {
    std::map<std::string, std::uint32_t, std::less<>> unit;
    std::map<std::string, std::uint32_t, std::less<>> item;
    std::map<std::string, std::uint32_t, std::less<>> spell;
};

}  // namespace pack::aliases

namespace pack::resolve {

// A map's name resolver: exact, case-sensitive names, or nothing. This
// default answers nothing; the map compiler's MapNames implements it.
class Resolve {
  public:
    virtual ~Resolve() = default;
    virtual std::optional<std::uint32_t> unit(std::string_view) const { return std::nullopt; }
    virtual std::optional<std::uint32_t> item(std::string_view) const { return std::nullopt; }
    virtual std::optional<std::uint8_t> army(std::string_view) const { return std::nullopt; }
    virtual std::optional<std::uint16_t> building(std::string_view) const { return std::nullopt; }
};

}  // namespace pack::resolve
