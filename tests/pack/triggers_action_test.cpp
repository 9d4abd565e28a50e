/*
 * Runs short TOML texts through parse_action and compares the outcome with the exact Action or the
 * exact refusal that is wanted. Texts that must read go through expect_reads, refused ones through
 * expect_refusals, which uses refusal() to fold an error into one string. Several refused texts
 * hold two mistakes at once, so they also fix the order in which the reader makes its checks. The
 * later tests cover actions_of, which reads a list of tables, and the order of the words in
 * ACTIONS.
 */
#include "pack/triggers/action.h"

#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "pack/vocab/vocab.h"

namespace {
namespace action_test {

using namespace pack::triggers;
using pack::refs::Alias;
using pack::refs::Own;

// "message | hint", and " | code" when there is one; "ok" for a success.
template <class T>
std::string refusal(const Read<T>& r) {
    if (r) return "ok";
    std::string out = r.error().message + " | " + r.error().hint;
    // The code part is left out whole when the error has none. A wanted string of two parts
    // therefore also checks that no code was set, and one that ends in T003 checks that it was.
    if (r.error().code) out += " | " + *r.error().code;
    return out;
}

// The text has to be valid TOML, because toml::parse handles the syntax and the refusals under
// test come from parse_action. The parsed table is a temporary that is gone once this returns, so
// the Action must hold its own strings and not views into the table.
Read<Action> action_of(std::string_view text) {
    return parse_action(toml::parse(text));
}

// The wanted form of a reference with a `ka:` prefix: the prefix becomes the kind and only the
// alias is kept. `ka:swordsman` is a Unit with alias swordsman, and `ka:item/viking_sword` an Item
// with alias viking_sword. A bare name such as squire is wanted as Own instead.
pack::refs::Ref unit(std::string alias) {
    return Alias{Alias::Kind::Unit, std::move(alias)};
}
pack::refs::Ref item(std::string alias) {
    return Alias{Alias::Kind::Item, std::move(alias)};
}
// Spells have no Own form in these cases: a bare haste is refused with a hint to write
// `ka:spell/<alias>`.
pack::refs::Ref spell(std::string alias) {
    return Alias{Alias::Kind::Spell, std::move(alias)};
}

struct Reads {
    std::string text;
    Action want;
};

// Stops at the first text that is refused, but goes on after one that reads to a wrong value. The
// ASSERT leaves this helper only, not the TEST that called it, and it needs the void return type.
void expect_reads(const std::vector<Reads>& cases) {
    for (const Reads& c : cases) {
        const auto r = action_of(c.text);
        // r.error() is evaluated only when the check fails, since gtest builds the streamed
        // message on failure alone. The check must stay ahead of the `*r` below, which is valid
        // only for a success.
        ASSERT_TRUE(r) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.want) << c.text;
    }
}

// want is the full string that refusal() builds and not a fragment of it, so a change of wording
// in the reader has to be made here as well. A text that reads after all shows up as ok.
struct Refused {
    std::string text, want;
};

void expect_refusals(const std::vector<Refused>& cases) {
    for (const Refused& c : cases) EXPECT_EQ(refusal(action_of(c.text)), c.want) << c.text;
}

// Wanted for three texts: `minutes` together with `permanent = true`, neither key, and `permanent
// = false` alone. So `permanent = false` counts as not given, and next to `minutes = 120` it reads
// as 120.
const std::string NEEDS_DURATION =
    "`cast_on_army` needs `minutes = n` or `permanent = true` | pick how long the spell lasts";
const std::string RESTORE_PLAYER_ONLY =
    "`restore_army` takes the hero's army only | use `restore_army = \"player\"`";
// Shared by hero_figure and army_figure, which look a model up by name. The place in this list is
// not the model's number: bandits stands fifth and reads as 5, but zombies stands ninth and reads
// as 12.
const std::string NOT_A_MODEL =
    "`dragons` is not an army model | use one of knight, archmage, ranger, feudal, bandits, "
    "peasants, necromancer, ghosts, zombies";

// Pins what a left-out key means. give_item falls back to the pack, while give_xp, cast_on_army
// and remove_unit fall back to holder::Player. A permanent spell is stored as an empty duration,
// so nullopt in CastOnArmy means that it does not run out, not that the duration was forgotten.
TEST(PackTriggerAction, ReadsEachStoryAction) {
    // A holder comes from one of two keys: `to` or `in` names it in text, and `garrison` names a
    // building. So `to = 'named:kord'` gives holder::Named and `garrison = 'keep'` gives
    // holder::Garrison. Edge values that must read include random_var with `min` equal to `max`, a
    // gift of -20 gold, a spell of one minute and an empty `travel`.
    expect_reads({
        {"set = 'held'\nvalue = true", action::Set{"held", VarValue{true}}},
        {"set = 'dread'\nvalue = -2", action::Set{"dread", VarValue{std::int64_t{-2}}}},
        {"add = 'crown'\nvalue = 1\nmin = -5\nmax = 5", action::Add{"crown", 1, -5, 5}},
        // With one bound there is nothing to compare.
        {"add = 'crown'\nvalue = 1\nmax = -5", action::Add{"crown", 1, std::nullopt, -5}},
        {"add = 'crown'\nvalue = -3", action::Add{"crown", -3, std::nullopt, std::nullopt}},
        {"random_var = 'dice'\nmin = 1\nmax = 6", action::RandomVar{"dice", 1, 6}},
        {"random_var = 'dice'\nmin = 4\nmax = 4", action::RandomVar{"dice", 4, 4}},
        {"dialog = 'gate'", action::OpenDialog{"gate"}},
        {"give_gold = -20", action::GiveGold{-20}},
        {"give_item = 'ka:item/viking_sword'",
         action::GiveItem{item("viking_sword"), holder::Pack{}}},
        {"give_item = 'ring'\nto = 'named:kord'",
         action::GiveItem{Own{"ring"}, holder::Named{"kord"}}},
        {"give_item = 'ring'\ngarrison = 'keep'",
         action::GiveItem{Own{"ring"}, holder::Garrison{"keep"}}},
        {"give_unit = 'ka:swordsman'\nnamed = 'kord'", action::GiveUnit{unit("swordsman"), "kord"}},
        {"give_unit = 'squire'", action::GiveUnit{Own{"squire"}, std::nullopt}},
        {"give_xp = 50", action::GiveXp{50, holder::Player{}}},
        {"give_xp = 50\nto = 'rebels'", action::GiveXp{50, holder::Army{"rebels"}}},
        {"teleport_hero = [10, 5]", action::TeleportHero{Cell{10, 5}}},
        {"cast_on_army = 'ka:spell/haste'\npermanent = true",
         action::CastOnArmy{spell("haste"), holder::Player{}, std::nullopt}},
        {"cast_on_army = 'ka:spell/haste'\nminutes = 120\npermanent = false\nin = 'rebels'",
         action::CastOnArmy{spell("haste"), holder::Army{"rebels"}, 120}},
        {"cast_on_army = 'ka:spell/haste'\nminutes = 1\ngarrison = 'keep'",
         action::CastOnArmy{spell("haste"), holder::Garrison{"keep"}, 1}},
        {"remove_spells = 'garrison'\ngarrison = 'keep'",
         action::RemoveSpells{holder::Garrison{"keep"}}},
        {"remove_spells = 'rebels'", action::RemoveSpells{holder::Army{"rebels"}}},
        {"remove_spells = 'player'", action::RemoveSpells{holder::Player{}}},
        {"remove_spell_from_book = 'ka:spell/fireball'",
         action::RemoveSpellFromBook{spell("fireball")}},
        {"victory = true", action::Victory{}},
        // `next`, `travel` and its `at` take any text.
        {"victory = true\nnext = 'Gavan Ford'", action::VictoryTo{"Gavan Ford"}},
        {"defeat = true", action::Defeat{}},
        {"travel = 'Gavan'\nat = 'North gate'", action::Travel{"Gavan", "North gate"}},
        {"travel = ''", action::Travel{"", std::nullopt}},
        {"hero_figure = 'default'", action::HeroFigure{action::DefaultFigure{}}},
        {"hero_figure = 'ka:swordsman'", action::HeroFigure{unit("swordsman")}},
        {"hero_figure = { model = 'bandits' }", action::HeroFigure{action::Model{5}}},
        {"remove_unit = 'kord'", action::RemoveUnit{"kord", holder::Player{}}},
        {"remove_unit = 'kord'\nin = 'guard'", action::RemoveUnit{"kord", holder::Army{"guard"}}},
        {"remove_unit = 'kord'\ngarrison = 'keep'",
         action::RemoveUnit{"kord", holder::Garrison{"keep"}}},
        {"ending = 'end_free'", action::Ending{"end_free"}},
        {"quest = 'ford'\ntitle = 'ford.quest.title'\ntext = ''",
         action::Quest{"ford", "ford.quest.title", ""}},
        {"complete_quest = 'ford'", action::CompleteQuest{"ford"}},
        {"restore_army = 'player'", action::RestoreArmy{}},
    });
}

// A faction may be written as a name or a number, so 'enemy' gives faction::ENEMY and 2 gives
// faction::ALLY. The ends of the accepted ranges are read here (model 0 and 12, relation -3 and 3,
// percent 10 and 1000), and ArmyActionRefusals has the values one step outside them.
TEST(PackTriggerAction, ReadsEachArmyAction) {
    // The one value wanted for two spellings: `add_units = 'garrison'` with `garrison = 'castle'`,
    // and `add_units = 'castle'` with `of = 'building'`. Both end as a building target, so the
    // Action does not tell which was written.
    const auto castle_troops = action::AddUnits{"castle", action::Of::Building, {unit("archer")}};
    // spawn_army without `model` is wanted with model 5 for the enemy army, and an empty troops
    // list reads too. When teleport_army has `to`, its cell stays a default Cell{} and says
    // nothing about the destination, so look at the building before the cell. In `follow`, the
    // word hero gives goal::Hero and guard is kept as an army id.
    expect_reads({
        {"spawn_army = 'rebels'\nat = [5, 6]\nfaction = 'enemy'\ntroops = ['ka:swordsman']",
         action::SpawnArmy{"rebels", Cell{5, 6}, faction::ENEMY, 5, {unit("swordsman")}}},
        {"spawn_army = 'rebels'\nat = [5, 6]\nfaction = 2\nmodel = 12\ntroops = []",
         action::SpawnArmy{"rebels", Cell{5, 6}, faction::ALLY, 12, {}}},
        {"spawn_army = 'rebels'\nat = [0, 0]\nfaction = 1\nmodel = 0\ntroops = ['squire']",
         action::SpawnArmy{"rebels", Cell{0, 0}, faction::PLAYER, 0, {Own{"squire"}}}},
        {"remove_army = 'rebels'", action::RemoveArmy{"rebels"}},
        {"start_battle = 'guard'\nrules = 'ka'", action::StartBattle{"guard", "ka"}},
        {"start_battle = 'guard'\nrules = 'lua:siege'", action::StartBattle{"guard", "lua:siege"}},
        {"start_battle = 'guard'\nrules = 'lua:siege_2'",
         action::StartBattle{"guard", "lua:siege_2"}},
        {"teleport_army = 'rebels'\nat = [3, 4]",
         action::TeleportArmy{"rebels", Cell{3, 4}, std::nullopt}},
        {"teleport_army = 'rebels'\nto = 'castle'",
         action::TeleportArmy{"rebels", Cell{}, "castle"}},
        {"set_faction = 'castle'\nof = 'building'\nfaction = 'enemy'",
         action::SetFaction{"castle", action::Of::Building, faction::ENEMY}},
        // `of = "army"` is the same as no `of`.
        {"set_faction = 'rebels'\nof = 'army'\nfaction = 3",
         action::SetFaction{"rebels", action::Of::Army, faction::NEIGHBOUR}},
        {"set_faction = 'rebels'\nfaction = 3",
         action::SetFaction{"rebels", action::Of::Army, faction::NEIGHBOUR}},
        // A side counts from 0, a faction from 1.
        {"set_relation = 'rebels'\ntowards = 'enemy'\nvalue = -3",
         action::SetRelation{"rebels", action::Of::Army, side::ENEMY, -3}},
        {"set_relation = 'mill'\nof = 'building'\ntowards = 'player'\nvalue = 3",
         action::SetRelation{"mill", action::Of::Building, side::PLAYER, 3}},
        {"add_units = 'garrison'\ngarrison = 'castle'\ntroops = ['ka:archer']", castle_troops},
        {"add_units = 'castle'\nof = 'building'\ntroops = ['ka:archer']", castle_troops},
        {"add_units = 'rebels'\ntroops = ['ka:archer']",
         action::AddUnits{"rebels", action::Of::Army, {unit("archer")}}},
        {"army_goal = 'ghost'\ngo_to = [4, 5]", action::ArmyGoal{"ghost", goal::GoTo{Cell{4, 5}}}},
        {"army_goal = 'ghost'\ngo_to_building = 'mill'",
         action::ArmyGoal{"ghost", goal::GoToBuilding{"mill"}}},
        {"army_goal = 'ghost'\nfollow = 'hero'",
         action::ArmyGoal{"ghost", goal::Follow{goal::Hero{}}}},
        {"army_goal = 'ghost'\nfollow = 'guard'",
         action::ArmyGoal{"ghost", goal::Follow{std::string("guard")}}},
        {"army_goal = 'ghost'\nattack = 'hero'",
         action::ArmyGoal{"ghost", goal::Attack{goal::Hero{}}}},
        {"army_goal = 'ghost'\npatrol = [[4, 5], [9, 5], [9, 9]]",
         action::ArmyGoal{"ghost", goal::Patrol{{Cell{4, 5}, Cell{9, 5}, Cell{9, 9}}}}},
        {"army_goal = 'ghost'\nclear = true", action::ArmyGoal{"ghost", goal::Clear{}}},
        {"army_speed = 'ghost'\npercent = 10", action::ArmySpeed{"ghost", 10}},
        {"army_speed = 'ghost'\npercent = 100", action::ArmySpeed{"ghost", 100}},
        {"army_speed = 'ghost'\npercent = 1000", action::ArmySpeed{"ghost", 1000}},
        {"army_figure = 'rebels'\nunit = 'ka:bandit'",
         action::ArmyFigure{"rebels", unit("bandit")}},
        {"army_figure = 'rebels'\nmodel = 'zombies'",
         action::ArmyFigure{"rebels", action::Model{12}}},
    });
}

// Where a text has two mistakes, the wanted message shows which check runs first. quest checks its
// name before `title`, so 'Ford' with `title = 5` reports the name. give_unit reads `named` before
// the unit, so 'Kord' is reported ahead of the item that stands in a unit's place. Moving a check
// in the reader changes the message and breaks such cases.
TEST(PackTriggerAction, StoryActionRefusals) {
    // A missing key, a wrong type and a broken rule each have their own message. For `add`,
    // leaving out `value` asks for the key, while `value = true` must be a whole number, so a
    // boolean is not taken as 1. victory accepts neither false nor 'yes'. The word default is
    // matched in lower case: 'Default' is judged as a unit id and fails there.
    expect_refusals({
        // The bounds are judged before the name.
        {"add = 'Crown'\nvalue = 1\nmin = 5\nmax = -5", "`min` is above `max` | swap them"},
        {"add = 'Crown'\nvalue = 1\nmin = 'low'",
         "`min` must be a whole number | write e.g. ``min` = 3`"},
        {"add = 'Crown'\nvalue = 1",
         "`Crown` is not a valid variable name | use lowercase letters, digits and _"},
        {"add = 'crown'", "`add` needs `value` | add `value = \u2026` to the table"},
        {"add = 'crown'\nvalue = true",
         "`value` must be a whole number | write e.g. ``value` = 3`"},
        {"random_var = 'dice'\nmax = 6",
         "`random_var` needs `min` | add `min = \u2026` to the table"},
        {"random_var = 'Dice'\nmin = 6\nmax = 1", "`min` is above `max` | swap them"},
        {"random_var = 'Dice'\nmin = 1\nmax = 6",
         "`Dice` is not a valid variable name | use lowercase letters, digits and _"},
        {"set = 'held'", "`set` needs `value` | add `value = \u2026` to the table"},
        {"set = 'held'\nvalue = 'yes'",
         "a variable's value is a whole number or true/false | e.g. `value = 3` or `value = true`"},
        {"give_gold = '50'", "`give_gold` must be a whole number | write e.g. ``give_gold` = 3`"},
        {"give_item = 'ring'\nto = 'kord'\ngarrison = 'keep'",
         "`give_item` takes `to` or `garrison`, not both | pick one holder"},
        {"give_item = 'ka:swordsman'",
         "`ka:swordsman` is not an item | use ka:item/<alias> for an item"},
        // The holder is read before the own value.
        {"give_xp = 'lots'\nto = 'Rebels'",
         "`Rebels` is not a valid army name | use lowercase letters, digits and _"},
        {"give_unit = 'ka:item/ring'\nnamed = 'Kord'",
         "`Kord` is not a valid named character name | use lowercase letters, digits and _"},
        {"cast_on_army = 'ka:spell/haste'\nminutes = 0",
         "`minutes` is at least 1 | e.g. `minutes = 120`"},
        {"cast_on_army = 'ka:spell/haste'\nminutes = 120\npermanent = true", NEEDS_DURATION},
        {"cast_on_army = 'ka:spell/haste'", NEEDS_DURATION},
        {"cast_on_army = 'ka:spell/haste'\npermanent = false", NEEDS_DURATION},
        {"cast_on_army = 'ka:spell/haste'\npermanent = 'yes'\nminutes = 5",
         "`permanent` is true or false | e.g. `permanent = true`"},
        {"cast_on_army = 'haste'\nminutes = 5",
         "`haste` is not a base spell | spells of a package are not in format 1: use "
         "ka:spell/<alias>"},
        {"remove_spells = 'rebels'\ngarrison = 'keep'",
         "`remove_spells` with `garrison` is written `remove_spells = \"garrison\"` | the building "
         "goes in `garrison = \"<id>\"`"},
        {"remove_spells = 'garrison'",
         "`remove_spells = \"garrison\"` needs `garrison = \"<building>\"` | name the building in "
         "`garrison = \"<id>\"`"},
        {"teleport_hero = [10, 5, 2, 2]",
         "the hero stands on one cell | give `teleport_hero = [x, y]`"},
        {"victory = false", "`victory` is written `victory = true` | the scenario ends with it"},
        {"victory = 'yes'", "`victory` is written `victory = true` | the scenario ends with it"},
        {"victory = true\nnext = 3", "`next` must be text in quotes | write it as a string"},
        {"defeat = false", "`defeat` is written `defeat = true` | the scenario ends with it"},
        {"travel = 'gavan'\nat = [1, 2]", "`at` must be text in quotes | write it as a string"},
        {"travel = 3", "`travel` must be text in quotes | write it as a string"},
        {"hero_figure = { model = 'dragons' }", NOT_A_MODEL},
        {"hero_figure = { unit = 'ka:swordsman' }",
         "`unit` is not a key of `hero_figure` | a figure table takes only `model`, e.g. "
         "`hero_figure = { model = \"bandits\" }`"},
        // The keys of a figure are visited in byte order, before `model` is read.
        {"hero_figure = { model = 3, zz = 1, aa = 2 }",
         "`aa` is not a key of `hero_figure` | a figure table takes only `model`, e.g. "
         "`hero_figure = { model = \"bandits\" }`"},
        {"hero_figure = {}", "`hero_figure` needs `model` | add `model = \u2026` to the table"},
        {"hero_figure = { model = 5 }", "`model` must be text in quotes | write it as a string"},
        {"hero_figure = 3", "a unit must be text in quotes | write it as a string"},
        {"hero_figure = 'Default'",
         "`Default` is not an id: use lowercase letters, digits and _ only | a unit is "
         "ka:<alias> or a package's unit id"},
        {"remove_unit = 'kord'\nin = 'pack'",
         "`remove_unit` takes the player's army, an army or a garrison | use `in = \"<army "
         "id>\"`, `garrison = \"<building>\"` or leave both out"},
        {"remove_unit = 'kord'\nin = 'named:kord'",
         "`remove_unit` takes the player's army, an army or a garrison | use `in = \"<army "
         "id>\"`, `garrison = \"<building>\"` or leave both out"},
        {"quest = 'ford'\ntitle = 5\ntext = 't'",
         "`title` must be text in quotes | write it as a string"},
        {"quest = 'ford'\ntitle = 't'", "`quest` needs `text` | add `text = \u2026` to the table"},
        {"quest = 'Ford'\ntitle = 5",
         "`Ford` is not a valid quest name | use lowercase letters, digits and _"},
        {"complete_quest = 'ford-1'",
         "`ford-1` is not a valid quest name | use lowercase letters, digits and _"},
        {"dialog = 3", "dialog must be text in quotes | write it as a string"},
        {"restore_army = 'rebels'", RESTORE_PLAYER_ONLY},
        {"restore_army = 'pack'", RESTORE_PLAYER_ONLY},
        {"restore_army = 1", "`restore_army` must be text in quotes | write it as a string"},
    });
}

// The order of checks differs between actions. start_battle and army_speed judge their value
// before the army's id, so 'Guard' with `rules = 3` reports the rules. teleport_army, set_faction
// and army_goal judge the id first, so 'Rebels' with no destination reports the id and not the
// missing destination.
TEST(PackTriggerAction, ArmyActionRefusals) {
    // Wanted for 13 and -1, one step past each end. Here the model is a number, unlike the `model`
    // of army_figure and hero_figure, which is a name.
    const std::string model =
        "`model` is a figure, 0 to 12 | the figure a map army shows, e.g. "
        "`model = 5`";
    // One message for several bad forms: nothing after `lua:`, a capital in the script name, KA in
    // capitals, and the number 3, which for a key such as `towards` gets the message about quotes.
    // A missing `rules` key is told apart.
    const std::string rules =
        "`rules` is `ka` or `lua:<script>` (a script of the package, in `scripts/`) | e.g. "
        "`rules = \"lua:siege\"`";
    // Wanted both when `at` and `to` stand together and when neither is given, as the action needs
    // exactly one of them.
    const std::string one_destination =
        "`teleport_army` needs `at = [x, y]` or `to = \"<building>\"`, not both | pick one "
        "destination";
    const std::string relation = "a relation is -3 to 3 | e.g. `value = -3`";
    // Wanted for 9 and 1001. The percent is kept as written and not turned into a factor: `percent
    // = 100`, the normal pace, reads as 100.
    const std::string percent =
        "`percent` is 10 to 1000 (100 is the normal pace) | e.g. `percent = 150`";
    const std::string patrol_hint = "e.g. `patrol = [[4, 5], [9, 5]]`";
    // The rest of a complete spawn_army table, so that only the part put before it is wrong. It
    // starts with a line break because TOML wants each key on its own line, and it is a
    // std::string so that a literal can be joined to it with +.
    const std::string spawn = "\nat = [5, 6]\nfaction = 'enemy'\ntroops = ['ka:swordsman']";
    // The `garrison` key goes with the word garrison as the target and excludes `of`; one without
    // the other is refused. `towards` refuses the number 4, though `faction` takes 1 to 4 as
    // numbers. `follow = 'Hero'` is not the word hero, so it is judged as an army id and fails
    // there. The area form with four numbers is refused for spawn_army, teleport_army, `go_to` and
    // the points of a patrol.
    expect_refusals({
        {"spawn_army = 'rebels'\nmodel = 13" + spawn, model},
        {"spawn_army = 'rebels'\nmodel = -1" + spawn, model},
        // `model` comes before the army's id.
        {"spawn_army = 'Rebels'\nmodel = 13" + spawn, model},
        {"spawn_army = 'Rebels'" + spawn,
         "`Rebels` is not a valid army name | use lowercase letters, digits and _"},
        {"spawn_army = 'rebels'\nat = [5, 6, 1, 1]\nfaction = 'enemy'\ntroops = []",
         "a spawned army stands on one cell | give `at = [x, y]`"},
        {"spawn_army = 'rebels'\nat = [5, 6]\ntroops = []",
         "`spawn_army` needs `faction` | add `faction = \u2026` to the table"},
        {"spawn_army = 'rebels'\nat = [5, 6]\nfaction = 'enemy'",
         "`spawn_army` needs `troops` | add `troops = \u2026` to the table"},
        {"spawn_army = 'rebels'\nat = [5, 6]\nfaction = 'enemy'\ntroops = ['ka:swordsman', 3]",
         "a unit must be text in quotes | write it as a string"},
        {"start_battle = 'guard'\nrules = 'lua:'", rules},
        {"start_battle = 'guard'\nrules = 'lua:Siege'", rules},
        {"start_battle = 'guard'\nrules = 'KA'", rules},
        {"start_battle = 'guard'\nrules = 3", rules},
        {"start_battle = 'Guard'\nrules = 3", rules},
        {"start_battle = 'guard'",
         "`start_battle` needs `rules` | add `rules = \u2026` to the table"},
        {"teleport_army = 'rebels'\nat = [3, 4]\nto = 'castle'", one_destination},
        {"teleport_army = 'rebels'", one_destination},
        {"teleport_army = 'Rebels'",
         "`Rebels` is not a valid army name | use lowercase letters, digits and _"},
        {"teleport_army = 'rebels'\nat = [3, 4, 2, 2]",
         "an army stands on one cell | give `at = [x, y]`"},
        {"set_faction = 'castle'\nof = 'town'\nfaction = 4",
         "`of` is army or building, not `town` | e.g. `of = \"building\"`"},
        {"set_faction = 'Castle'\nof = 'town'\nfaction = 4",
         "`Castle` is not a valid set_faction name | use lowercase letters, digits and _"},
        {"set_faction = 'castle'\nfaction = 5",
         "a faction is 1 to 4 | use one of player, ally, neighbour, enemy"},
        {"set_relation = 'rebels'\ntowards = 'player'\nvalue = 4", relation},
        {"set_relation = 'rebels'\ntowards = 'player'\nvalue = -4", relation},
        // `value` comes before the target.
        {"set_relation = 'Rebels'\ntowards = 'player'\nvalue = 4", relation},
        {"set_relation = 'rebels'\nvalue = 0",
         "`set_relation` needs `towards` | add `towards = \u2026` to the table"},
        {"set_relation = 'rebels'\ntowards = 4\nvalue = 0",
         "`towards` must be text in quotes | write it as a string"},
        {"add_units = 'garrison'\ngarrison = 'castle'\nof = 'building'\ntroops = []",
         "`add_units` takes `of` or `garrison`, not both | a garrison is `add_units = "
         "\"garrison\", garrison = \"<building>\"`"},
        {"add_units = 'rebels'\ngarrison = 'castle'\ntroops = []",
         "`add_units` with `garrison` is written `add_units = \"garrison\"` | the building goes "
         "in `garrison = \"<id>\"`"},
        {"add_units = 'garrison'\ntroops = []",
         "`add_units = \"garrison\"` needs `garrison = \"<building>\"` | name the building in "
         "`garrison = \"<id>\"`"},
        {"add_units = 'Rebels'\ntroops = []",
         "`Rebels` is not a valid add_units name | use lowercase letters, digits and _"},
        {"add_units = 'rebels'", "`add_units` needs `troops` | add `troops = \u2026` to the table"},
        // The goal list's order, not the keys'.
        {"army_goal = 'ghost'\nattack = 'hero'\nfollow = 'hero'",
         "`army_goal` takes one goal, not follow and attack | split it into one action per goal"},
        {"army_goal = 'ghost'",
         "`army_goal` needs one goal | one of: go_to, go_to_building, follow, patrol, attack, "
         "clear"},
        {"army_goal = 'Ghost'",
         "`Ghost` is not a valid army name | use lowercase letters, digits and _"},
        {"army_goal = 'ghost'\npatrol = [[4, 5]]",
         "a patrol has at least two cells | " + patrol_hint},
        {"army_goal = 'ghost'\npatrol = [[4, 5], [9, 5, 2, 2], [1, 1]]",
         "a patrol point is one cell | " + patrol_hint},
        {"army_goal = 'ghost'\npatrol = 'north'", "`patrol` is a list of cells | " + patrol_hint},
        {"army_goal = 'ghost'\nclear = false",
         "`clear` is written `clear = true` | it sends the army back to the original AI"},
        {"army_goal = 'ghost'\ngo_to = [4, 5, 1, 1]",
         "`go_to` is one cell | give `go_to = [x, y]`"},
        {"army_goal = 'ghost'\nfollow = 'Hero'",
         "`Hero` is not a valid army name | use lowercase letters, digits and _"},
        {"army_goal = 'ghost'\ngo_to_building = 3",
         "building must be text in quotes | write it as a string"},
        {"army_speed = 'ghost'\npercent = 9", percent},
        {"army_speed = 'ghost'\npercent = 1001", percent},
        {"army_speed = 'Ghost'\npercent = 1001", percent},
        {"army_speed = 'ghost'",
         "`army_speed` needs `percent` | add `percent = \u2026` to the table"},
        {"army_figure = 'rebels'\nmodel = 'dragons'", NOT_A_MODEL},
        {"army_figure = 'rebels'\nmodel = 'bandits'\nunit = 'ka:bandit'",
         "`army_figure` takes `unit` or `model`, not both | pick one: a unit's picture or an "
         "army model"},
        {"army_figure = 'rebels'",
         "`army_figure` needs `unit` or `model` | e.g. `unit = \"ka:bandit\"` or `model = "
         "\"bandits\"`"},
        // The figure comes before the army's id.
        {"army_figure = 'Rebels'\nunit = 'ka:item/ring'",
         "`ka:item/ring` is not a unit | use ka:<alias> for a unit"},
    });
}

// Finding the kind comes first and marks its refusals T003; then the other keys are checked
// against that kind. The spawn_army case lacks `at`, `faction` and `troops`, yet the stray
// `colour` is what gets reported, so the key check runs ahead of the search for missing keys.
TEST(PackTriggerAction, KindAndKeyRefusals) {
    std::string all;
    // Joins the words in the order of ACTIONS, with no comma ahead of the first one, so a new
    // action needs no edit of the wanted text.
    for (const std::string_view a : ACTIONS) all += (all.empty() ? "" : ", ") + std::string(a);
    // An unknown word gets either a guess or the full list: victori is answered with victory,
    // while summon_dragon_now gets the list. Keys follow the same pattern: `too` is answered with
    // `to`, and `colour` with the keys that spawn_army takes.
    expect_refusals({
        {"heal_army = 'player'",
         "unknown action `heal_army` | did you mean `restore_army`? | T003"},
        // The kind detection's wording is "a {noun}", whatever the noun.
        {"give_gold = 5\ngive_xp = 5",
         "a action names one kind, not give_gold and give_xp | split it into one table per "
         "action | T003"},
        {"summon_dragon_now = 1",
         "unknown action `summon_dragon_now` | the actions are: " + all + " | T003"},
        {"victori = true", "unknown action `victori` | did you mean `victory`? | T003"},
        // The key check carries no code.
        {"give_gold = 5\nto = 'rebels'",
         "`to` is not a key of `give_gold` | `give_gold` takes no other keys"},
        {"give_xp = 5\ntoo = 'rebels'", "`too` is not a key of `give_xp` | did you mean `to`?"},
        {"spawn_army = 'rebels'\ncolour = 'red'",
         "`colour` is not a key of `spawn_army` | `spawn_army` takes: at, faction, model, troops"},
        {"army_goal = 'ghost'\nwander = true",
         "`wander` is not a key of `army_goal` | `army_goal` takes: go_to, go_to_building, "
         "follow, patrol, attack, clear"},
    });
}

// The three tables are a good one, a refused one and one with an unknown word. A reader that
// looked at all the kinds first would report give_golf with T003 instead of the refusal of the
// second table.
TEST(PackTriggerAction, AListStopsAtItsFirstRefusal) {
    const std::vector<toml::table> then = {
        toml::parse("give_gold = 5"), toml::parse("victory = false"), toml::parse("give_golf = 1")};
    const std::string victory = "`victory` is written `victory = true` | the scenario ends with it";
    EXPECT_EQ(refusal(actions_of(then)), victory);
    EXPECT_EQ(actions_of(std::span(then).first(1)).value(),
              (std::vector<Action>{action::GiveGold{5}}));
    // The same over tables kept whole.
    std::vector<pack::map::Ext> kept;
    for (const toml::table& t : then) kept.push_back(*pack::map::Ext::copy_of(t));
    // The element type is written out because kept is not const: std::span(kept) would deduce a
    // span of plain Ext, not of const Ext.
    EXPECT_EQ(refusal(actions_of(std::span<const pack::map::Ext>(kept))), victory);
    EXPECT_EQ(actions_of(std::span<const pack::map::Ext>(kept).first(1)).value(),
              (std::vector<Action>{action::GiveGold{5}}));
    // An empty list reads as no actions and is not refused.
    EXPECT_EQ(actions_of(std::span<const pack::map::Ext>()).value(), std::vector<Action>{});
}

// ACTIONS must hold the same words as the Action section of the vocabulary, in the same order,
// apart from the place of victory and defeat. An action added or moved in one of them alone fails
// here. The order is also visible to users, since the refusal of an unknown action prints the
// list.
TEST(PackTriggerAction, TheWordsAreTheVocabularysWithTheEndingsMoved) {
    std::vector<std::string_view> vocab;
    for (const auto& e : pack::vocab::ENTRIES)
        if (e.section == pack::vocab::Section::Action) vocab.push_back(e.name);
    std::vector<std::string_view> words(ACTIONS.begin(), ACTIONS.end());
    const auto moved = [](std::vector<std::string_view> v) {
        // Both words have to be in each list, because erase needs an iterator to a real element.
        // Only the first match is removed, so a word listed twice would still upset the
        // comparison.
        for (const std::string_view w : {"victory", "defeat"})
            v.erase(std::find(v.begin(), v.end(), w));
        return v;
    };
    EXPECT_EQ(moved(words), moved(vocab));
    const auto after = std::find(words.begin(), words.end(), "remove_spell_from_book");
    // Has to end the test on failure, since the checks below index from this iterator and would
    // read past the end.
    ASSERT_NE(after, words.end());
    // The comparison above erases the endings and cannot see where they stand, so their place is
    // pinned here: directly after remove_spell_from_book, victory before defeat.
    EXPECT_EQ(after[1], "victory");
    EXPECT_EQ(after[2], "defeat");
}

}  // namespace action_test
}  // namespace
