/*
 * Checks how a trigger's event and its conditions are read from TOML tables. The reading and
 * refusal tests run lists of texts through parse_event or parse_cond, with the wanted value or
 * refusal beside each text. Texts with more than one mistake fix the order of the checks. The
 * codes T001 and T002 are wanted where the event or condition word cannot be settled, and not for
 * bad keys or values. The closing tests cover conds_of over a list and the agreement of EVENTS and
 * CONDITIONS with the vocabulary.
 */
#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "pack/triggers/cond.h"
#include "pack/triggers/event.h"
#include "pack/vocab/vocab.h"

namespace {
namespace parse_test {

using namespace pack::triggers;
using pack::refs::Alias;
using rules::triggers::Area;

// "message | hint", and " | code" when there is one.
template <class T>
std::string refusal(const Read<T>& r) {
    // A text that should be refused but reads well yields this word, so the failure shows it next
    // to the wanted message.
    if (r) return "ok";
    std::string out = r.error().message + " | " + r.error().hint;
    if (r.error().code) out += " | " + *r.error().code;
    return out;
}

// Takes the inside of the `when` table, not a whole trigger. The table parsed here is gone on
// return, so the Event must own its strings.
Read<Event> event_of(std::string_view text) {
    return parse_event(toml::parse(text));
}

Read<Cond> cond_of(std::string_view text) {
    return parse_cond(toml::parse(text));
}

// Written out by hand, so a new event needs an edit here too. It is wanted in two refusals: for a
// table with no `event` key, which has no code, and for an event name that gets no guess, which
// has T001.
const std::string EVENT_LIST =
    "events are: game_start, day_start, week_start, new_moon, hero_enters, hero_enters_building, "
    "army_defeated, building_captured, building_lost, sim_victory, dialog_choice, var_changed, "
    "army_arrives, hero_meets_army";

// The length of the place decides the type held: `at = [12, 7]` gives a Cell, and `at = [10, 5, 4,
// 3]` an Area. army_arrives reads with a cell, with a building or with neither, and what is left
// out is nullopt.
TEST(PackTriggerEvent, ReadsEachEvent) {
    struct Case {
        std::string text;
        Event want;
    };
    const std::vector<Case> cases = {
        {"event = 'game_start'", event::GameStart{}},
        {"event = 'new_moon'", event::NewMoon{}},
        {"event = 'sim_victory'", event::SimVictory{}},
        {"event = 'hero_enters'\nat = [12, 7]", event::HeroEnters{Cell{12, 7}}},
        {"event = 'hero_enters'\nat = [10, 5, 4, 3]", event::HeroEnters{Area{10, 5, 4, 3}}},
        {"event = 'hero_enters_building'\nbuilding = 'castle'",
         event::HeroEntersBuilding{"castle"}},
        {"event = 'army_defeated'\narmy = 'guard'", event::ArmyDefeated{"guard"}},
        {"event = 'building_captured'\nbuilding = 'castle'", event::BuildingCaptured{"castle"}},
        {"event = 'building_lost'\nbuilding = 'mill'", event::BuildingLost{"mill"}},
        {"event = 'dialog_choice'\ndialog = 'gate'\nchoice = 'pay'",
         event::DialogChoice{"gate", "pay"}},
        {"event = 'var_changed'\nvar = 'dread'", event::VarChanged{"dread"}},
        {"event = 'army_arrives'\narmy = 'guard'\nat = [4, 5]",
         event::ArmyArrives{"guard", Cell{4, 5}, std::nullopt}},
        {"event = 'army_arrives'\narmy = 'guard'\nbuilding = 'gate'",
         event::ArmyArrives{"guard", std::nullopt, "gate"}},
        {"event = 'army_arrives'\narmy = 'guard'",
         event::ArmyArrives{"guard", std::nullopt, std::nullopt}},
        {"event = 'hero_meets_army'\narmy = 'patrol'", event::HeroMeetsArmy{"patrol"}},
    };
    for (const Case& c : cases) {
        const auto r = event_of(c.text);
        // Ends the test at the first refused text, as the `*r` below needs a value. r.error() is
        // evaluated only when the check fails.
        ASSERT_TRUE(r) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.want) << c.text;
    }
}

// The event name is judged first, then stray keys, then the values. hero_enters with `att` lacks
// `at` as well, but the unknown key is what gets reported. Names are matched with their case, so
// Game_start is unknown and game_start is merely suggested.
TEST(PackTriggerEvent, Refusals) {
    struct Case {
        std::string text, want;
    };
    // An arrival takes one cell, so [10, 5, 4, 3] is refused here although hero_enters reads the
    // same numbers as an area. The allowed keys depend on the event: `army` is refused for
    // game_start and read for army_arrives.
    const std::vector<Case> cases = {
        {"army = 'guard'\nat = [1, 2]",
         "a trigger needs `when = { event = \"\u2026\" }` | " + EVENT_LIST},
        {"event = 3", "`event` must be text in quotes | write it as a string"},
        {"event = 'Game_start'", "unknown event `Game_start` | did you mean `game_start`? | T001"},
        {"event = 'hero_enter'\nat = [1, 2]",
         "unknown event `hero_enter` | did you mean `hero_enters`? | T001"},
        {"event = 'moonrise_at_dusk'",
         "unknown event `moonrise_at_dusk` | " + EVENT_LIST + " | T001"},
        {"event = 'game_start'\narmy = 'guard'",
         "`army` is not a key of `event` | `event` takes no other keys"},
        {"event = 'hero_enters'\natt = [1, 2]",
         "`att` is not a key of `event` | did you mean `at`?"},
        {"event = 'army_arrives'\narmy = 'guard'\nrally = 1",
         "`rally` is not a key of `event` | `event` takes: army, at, building"},
        {"event = 'hero_enters'", "`hero_enters` needs `at` | add `at = \u2026` to the table"},
        {"event = 'army_defeated'",
         "`army_defeated` needs `army` | add `army = \u2026` to the table"},
        {"event = 'var_changed'\nvar = 'Dread'",
         "`Dread` is not a valid variable name | use lowercase letters, digits and _"},
        {"event = 'army_arrives'\narmy = 'guard'\nat = [10, 5, 4, 3]",
         "an arrival is at one cell | give `at = [x, y]`"},
        {"event = 'army_arrives'\narmy = 'guard'\nat = [4, 5]\nbuilding = 'gate'",
         "`army_arrives` takes `at` or `building`, not both | a cell, or the building the goal "
         "names"},
        // The army's id is read first.
        {"event = 'army_arrives'\narmy = 'Guard'\nat = [4, 5]\nbuilding = 'gate'",
         "`Guard` is not a valid army name | use lowercase letters, digits and _"},
        {"event = 'army_arrives'\nat = [4, 5]",
         "`army_arrives` needs `army` | add `army = \u2026` to the table"},
        // The dialog is read before the missing choice.
        {"event = 'dialog_choice'\ndialog = 'gate'",
         "`dialog_choice` needs `choice` | add `choice = \u2026` to the table"},
        {"event = 'dialog_choice'\ndialog = 'Gate'",
         "`Gate` is not a valid dialog name | use lowercase letters, digits and _"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(event_of(c.text)), c.want) << c.text;
}

// `op` defaults to == for var but to >= for gold, so `gold = 100` alone means at least 100. The
// holder defaults to the player, also for has_item, where give_item falls back to the pack.
// `value` defaults to true in army_alive and has_named_unit, and `all` to false.
TEST(PackTriggerCond, ReadsEachConditionWithItsDefaults) {
    const auto unit = [](std::string alias) {
        return pack::refs::Ref(Alias{Alias::Kind::Unit, std::move(alias)});
    };
    struct Case {
        std::string text;
        Cond want;
    };
    // Both ends of `random`, 0 and 100, must read. `faction = 4` and `faction = 'enemy'` give the
    // same BuildingOwner, as the name is turned into its number.
    const std::vector<Case> cases = {
        {"var = 'dread'\nvalue = 3", cond::Var{"dread", Compare::Eq, VarValue{std::int64_t{3}}}},
        {"var = 'held'\nop = '!='\nvalue = true", cond::Var{"held", Compare::Ne, VarValue{true}}},
        {"random = 0", cond::Random{0}},
        {"random = 100", cond::Random{100}},
        {"hero_at = [3, 4, 2, 2]", cond::HeroAt{Area{3, 4, 2, 2}}},
        {"army_at = 'guard'\nat = [5, 6]", cond::ArmyAt{"guard", Cell{5, 6}}},
        // An area too, though the vocabulary documents a cell.
        {"army_at = 'guard'\nat = [5, 6, 2, 2]", cond::ArmyAt{"guard", Area{5, 6, 2, 2}}},
        {"has_named_unit = 'kord'\nunit = 'ka:swordsman'",
         cond::HasNamedUnit{"kord", unit("swordsman"), holder::Player{}, true}},
        {"has_named_unit = 'kord'\nunit = 'squire'\ngarrison = 'keep'\nvalue = false",
         cond::HasNamedUnit{"kord", pack::refs::Own{"squire"}, holder::Garrison{"keep"}, false}},
        {"has_item = 'ka:item/ring'\nin = 'pack'",
         cond::HasItem{Alias{Alias::Kind::Item, "ring"}, holder::Pack{}}},
        {"has_item = 'ring'", cond::HasItem{pack::refs::Own{"ring"}, holder::Player{}}},
        {"gold = 100", cond::Gold{100, Compare::Ge}},
        {"gold = -1\nop = '<'", cond::Gold{-1, Compare::Lt}},
        {"army_alive = 'guard'", cond::ArmyAlive{"guard", true}},
        {"army_alive = 'guard'\nvalue = false", cond::ArmyAlive{"guard", false}},
        {"building_owner = 'castle'\nfaction = 4", cond::BuildingOwner{"castle", 4}},
        {"building_owner = 'castle'\nfaction = 'enemy'", cond::BuildingOwner{"castle", 4}},
        {"has_spell = 'ka:spell/haste'\nin = 'rebels'\nall = true",
         cond::HasSpell{Alias{Alias::Kind::Spell, "haste"}, holder::Army{"rebels"}, true}},
        {"has_spell = 'ka:spell/haste'",
         cond::HasSpell{Alias{Alias::Kind::Spell, "haste"}, holder::Player{}, false}},
    };
    for (const Case& c : cases) {
        const auto r = cond_of(c.text);
        ASSERT_TRUE(r) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.want) << c.text;
    }
}

TEST(PackTriggerCond, Refusals) {
    const std::string percent = "`random` is a percent, 0 to 100 | e.g. `random = 30`";
    // Wanted for `in = 'pack'` and for a `named:` holder. has_item differs: it reads `in = 'pack'`
    // and refuses the `named:` form with a text of its own.
    const std::string named_unit_holder =
        "`has_named_unit` looks in the player's army, an army or a garrison | use `in = \"<army "
        "id>\"`, `garrison = \"<building>\"` or leave both out";
    struct Case {
        std::string text, want;
    };
    // Type and range are told apart: `random = '30'` must be a whole number, while 101 and -5
    // break the rule of 0 to 100. The number 1 does not stand for true, so `all = 1` is refused,
    // and so is `value = 1` in has_named_unit. A place has two or four numbers, so the three given
    // to hero_at are refused.
    const std::vector<Case> cases = {
        {"var = 'dread'\nop = '=<'\nvalue = 3",
         "`=<` is not a comparison | use ==, !=, <, <=, >, or >="},
        {"gold = 5\nop = 3", "`op` must be text in quotes | write it as a string"},
        // `op` is read before the variable's name.
        {"var = 'Dread'\nop = 3\nvalue = 3", "`op` must be text in quotes | write it as a string"},
        {"var = 'Dread'\nvalue = 3",
         "`Dread` is not a valid variable name | use lowercase letters, digits and _"},
        {"var = 'dread'", "`var` needs `value` | add `value = \u2026` to the table"},
        {"var = 'dread'\nvalue = 'high'",
         "a variable's value is a whole number or true/false | e.g. `value = 3` or `value = true`"},
        {"random = 101", percent},
        {"random = -5", percent},
        {"random = '30'", "`random` must be a whole number | write e.g. ``random` = 3`"},
        {"hero_at = [3, 4, 2]",
         "a place is [x, y] (not negative) or [x, y, w, h] (w and h at least 1) | e.g. `at = "
         "[12, 7]` or `at = [10, 5, 4, 3]`"},
        {"army_at = 'guard'", "`army_at` needs `at` | add `at = \u2026` to the table"},
        {"has_named_unit = 'kord'\nunit = 'ka:swordsman'\nin = 'pack'", named_unit_holder},
        {"has_named_unit = 'kord'\nunit = 'ka:swordsman'\nin = 'named:kord'", named_unit_holder},
        {"has_named_unit = 'kord'\nunit = 'ka:swordsman'\nin = 'guard'\ngarrison = 'keep'",
         "`has_named_unit` takes `in` or `garrison`, not both | pick one holder"},
        // The holder, then `value`, then the name, then `unit`.
        {"has_named_unit = 'Kord'\nin = 'pack'\nvalue = 1", named_unit_holder},
        {"has_named_unit = 'Kord'\nvalue = 1",
         "`has_named_unit`'s `value` is true or false | `value = false` for the absence"},
        {"has_named_unit = 'Kord'",
         "`Kord` is not a valid named character name | use lowercase letters, digits and _"},
        {"has_named_unit = 'kord'",
         "`has_named_unit` needs `unit` | add `unit = \u2026` to the table"},
        {"has_named_unit = 'kord'\nunit = 'ka:item/ring'",
         "`ka:item/ring` is not a unit | use ka:<alias> for a unit"},
        {"has_item = 'ka:item/ring'\nin = 'named:kord'",
         "`has_item` looks in the player's pack and army, an army or a garrison | use `in = "
         "\"player\"`, an army id or `garrison = \"<building>\"`"},
        {"has_item = 'ka:knight'", "`ka:knight` is not an item | use ka:item/<alias> for an item"},
        {"gold = '100'", "`gold` must be a whole number | write e.g. ``gold` = 3`"},
        {"army_alive = 'guard'\nvalue = 'no'",
         "`army_alive`'s `value` is true or false | `value = false` for the absence"},
        {"building_owner = 'castle'\nfaction = 0",
         "a faction is 1 to 4 | use one of player, ally, neighbour, enemy"},
        {"building_owner = 'castle'",
         "`building_owner` needs `faction` | add `faction = \u2026` to the table"},
        {"has_spell = 'ka:spell/haste'\nall = 1", "`all` is true or false | e.g. `all = true`"},
        {"has_spell = 'haste'",
         "`haste` is not a base spell | spells of a package are not in format 1: use "
         "ka:spell/<alias>"},
        // The key check carries no code.
        {"var = 'dread'\nopp = '=='\nvalue = 1",
         "`opp` is not a key of `var` | did you mean `op`?"},
        {"hero_at = [1, 2]\nat = [1, 2]",
         "`at` is not a key of `hero_at` | `hero_at` takes no other keys"},
        // Only finding the kind does.
        {"gold = 100\nrandom = 30",
         "a condition names one kind, not gold and random | split it into one table per "
         "condition | T002"},
        {"golf = 100", "unknown condition `golf` | did you mean `gold`? | T002"},
        {"value = 1", "unknown condition `` | did you mean `var`? | T002"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(cond_of(c.text)), c.want) << c.text;
}

// The list holds a good table, one out of range and one with an unknown word. The answer is the
// message of the second, with no T002 from golf, so a later table does not get ahead of an earlier
// refusal.
TEST(PackTriggerCond, AListStopsAtItsFirstRefusal) {
    const std::vector<toml::table> conds = {toml::parse("gold = 5"), toml::parse("random = 101"),
                                            toml::parse("golf = 1")};
    EXPECT_EQ(refusal(conds_of(conds)), "`random` is a percent, 0 to 100 | e.g. `random = 30`");
    // The parentheses around the vector keep the macro from splitting its arguments at the comma
    // inside Gold{5, Compare::Ge}, as the preprocessor does not count braces.
    EXPECT_EQ(conds_of(std::span(conds).first(1)).value(),
              (std::vector<Cond>{cond::Gold{5, Compare::Ge}}));
}

// Both lists must match their vocabulary sections in content and in order, with no exception for
// moved words such as the actions have. An event or condition added in one place alone fails here.
TEST(PackTriggerParse, TheWordsAreTheVocabularys) {
    std::vector<std::string_view> events, conditions;
    // One pass fills both lists in the order of ENTRIES, which the comparisons below depend on;
    // entries of other sections are passed over.
    for (const auto& e : pack::vocab::ENTRIES) {
        if (e.section == pack::vocab::Section::Event) events.push_back(e.name);
        if (e.section == pack::vocab::Section::Condition) conditions.push_back(e.name);
    }
    EXPECT_EQ(events, std::vector<std::string_view>(EVENTS.begin(), EVENTS.end()));
    EXPECT_EQ(conditions, std::vector<std::string_view>(CONDITIONS.begin(), CONDITIONS.end()));
}

}  // namespace parse_test
}  // namespace
