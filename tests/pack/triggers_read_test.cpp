/*
 * Checks how small pieces of TOML become trigger values: places, factions, names, references,
 * holders, patrols and the word that names a condition or action. A test passes its text through
 * `on` or `table` to one reader, then compares the value read or, through `outcome`, the whole
 * wording of the refusal, so a reworded message fails here. Where an input breaks two rules, the
 * expected text fixes which one is reported. The last three tests parse no TOML: they cover the
 * nearest-name search, the equality of events and the set of armies a package spawns. The tests
 * share constants but no mutable state, so their order does not matter.
 */
#include "pack/triggers/read.h"

#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "pack/load/package.h"
#include "pack/triggers/spawned.h"
#include "pack/vocab/closest.h"

namespace {
namespace read_test {

using namespace pack::triggers;
using rules::triggers::Area;

// "message | hint", or "ok".
template <class T>
std::string outcome(const Read<T>& r) {
    // Success collapses to "ok" whatever was read, so a test that cares about the value has to
    // compare it separately.
    if (r) return "ok";
    // The errors of these readers must carry no code. The check is not fatal, so the text is still
    // returned and the caller's comparison runs as well.
    EXPECT_FALSE(r.error().code) << r.error().message;
    return r.error().message + " | " + r.error().hint;
}

// Reads the TOML value `text` with `read`.
template <class F>
auto on(const std::string& text, F read) {
    // A bare value is not a TOML document, so it is given the key `v` first: `[3, 4]` is parsed as
    // `v = [3, 4]`. The table lives only until `on` returns, so what `read` returns must not point
    // into the node.
    const toml::table t = toml::parse("v = " + text);
    return read(*t.get("v"));
}

// For the readers that look at several keys at once. The text must be valid TOML, since a syntax
// error is not what these tests are about and would never reach the reader.
toml::table table(std::string_view text) {
    return toml::parse(text);
}

// One refusal serves a wrong count of numbers, a negative coordinate, a width or height below 1
// and a number beyond 32 bits. An element that is no whole number gets COORDINATE instead.
const std::string LONG_PLACE =
    "a place is [x, y] (not negative) or [x, y, w, h] (w and h at least 1) | e.g. `at = [12, 7]` "
    "or `at = [10, 5, 4, 3]`";
// The reader puts the name it was given into both halves, which is why the hint reads `a
// coordinate = 3`. In the same way the name "`gold`", passed with its backquotes, comes out as
// ``gold` = 3` further down.
const std::string COORDINATE =
    "a coordinate must be a whole number | write e.g. `a coordinate = 3`";

TEST(PackTriggerRead, Places) {
    struct Case {
        std::string text;
        // Empty when the text must be refused; `refusal` is looked at only then.
        std::optional<CellOrArea> place;
        std::string refusal;
    };
    // 2147483647 is the largest signed 32-bit number and is accepted for x and for the height. The
    // limit is put on the numbers one by one: x = 2147483647 with w = 1 passes although their sum
    // no longer fits. Cut to 32 bits, 4294967296 would become 0 and 4294967297 would become 1,
    // both of them valid, so the range has to be checked before the number is narrowed.
    const std::vector<Case> cases = {
        {"[3, 4]", Cell{3, 4}, ""},
        {"[3, 4, 2, 2]", Area{3, 4, 2, 2}, ""},
        {"[2147483647, 0, 1, 2147483647]", Area{2147483647, 0, 1, 2147483647}, ""},
        {"[3, 4, 0, 2]", std::nullopt, LONG_PLACE},
        {"[-1, 4]", std::nullopt, LONG_PLACE},
        {"[3]", std::nullopt, LONG_PLACE},
        {"[]", std::nullopt, LONG_PLACE},
        {"[1, 2, 3]", std::nullopt, LONG_PLACE},
        // Beyond 32 bits a number would wrap round to another cell.
        {"[2147483648, 0]", std::nullopt, LONG_PLACE},
        {"[4294967296, 0]", std::nullopt, LONG_PLACE},
        {"[0, 0, 1, 4294967297]", std::nullopt, LONG_PLACE},
        {"\"3, 4\"", std::nullopt, "a place is [x, y] or [x, y, w, h] | e.g. `at = [12, 7]`"},
        {"[3, \"x\"]", std::nullopt, COORDINATE},
        {"[3, 7.5]", std::nullopt, COORDINATE},
        // Every element is read before the count.
        {"[1, 2, 3, 4, true]", std::nullopt, COORDINATE},
    };
    for (const Case& c : cases) {
        const auto r = on(c.text, place_of);
        if (c.place) {
            // Fatal, because the next line dereferences the result. A place wrongly refused
            // therefore ends the test, and the rows after it are not tried.
            ASSERT_TRUE(r) << c.text << ": " << r.error().message;
            EXPECT_EQ(*r, *c.place) << c.text;
        } else {
            EXPECT_EQ(outcome(r), c.refusal) << c.text;
        }
    }
    // `at_of` takes the whole table and finds `at` itself. The second argument serves the message,
    // which has to say what needed the place.
    EXPECT_EQ(outcome(at_of(table("x = 1"), "army_at")),
              "`army_at` needs `at` | add `at = \u2026` to the table");
    EXPECT_EQ(at_of(table("at = [1, 2]"), "army_at").value(), CellOrArea(Cell{1, 2}));
}

TEST(PackTriggerRead, ScalarsAndWords) {
    struct Case {
        // `got` is filled in while the array is built, so rows that call different readers can
        // share one comparison loop.
        std::string got, want;
    };
    // Two views of the same reader: `faction` keeps the result so that its value can be compared,
    // `value` turns it into text for the table of refusals.
    const auto faction = [](const std::string& t) { return on(t, faction_of); };
    const auto value = [](const std::string& t) {
        return on(t, [](const toml::node& n) { return outcome(faction_of(n)); });
    };
    // A faction may be written as a number or as a word, and both spellings must give the same
    // value: 4 and "enemy" are one faction.
    EXPECT_EQ(faction("4").value(), faction::ENEMY);
    EXPECT_EQ(faction("\"enemy\"").value(), faction::ENEMY);
    EXPECT_EQ(faction("\"player\"").value(), faction::PLAYER);
    // `towards` takes the same four words but no number: `3`, a valid faction, is refused in the
    // table below.
    EXPECT_EQ(on("\"enemy\"", towards_of).value(), side::ENEMY);
    EXPECT_EQ(on("\"player\"", towards_of).value(), side::PLAYER);
    EXPECT_EQ(model_code("bandits").value(), model::BANDITS);
    EXPECT_EQ(model_code("zombies").value(), model::ZOMBIES);
    EXPECT_EQ(cmp_of("<=").value(), Compare::Le);
    EXPECT_EQ(cmp_of("!=").value(), Compare::Ne);
    // 0 and 5 are the nearest numbers outside the range 1 to 4. Words are matched with their case,
    // so `Enemy` is refused although `enemy` is read. A wrong type and an unknown word have
    // separate messages: `true` as a faction is told to be a whole number, while `foe` gets the
    // list of words. `name_of` takes the bare noun and adds "name" to it, and an empty name is
    // refused like one with a capital letter, leaving an empty pair of backquotes in the message.
    const Case cases[] = {
        {value("0"), "a faction is 1 to 4 | use one of player, ally, neighbour, enemy"},
        {value("5"), "a faction is 1 to 4 | use one of player, ally, neighbour, enemy"},
        {value("\"Enemy\""),
         "`Enemy` is not a faction | use one of player, ally, neighbour, enemy"},
        {value("true"), "a faction must be a whole number | write e.g. `a faction = 3`"},
        {on("3", [](const toml::node& n) { return outcome(towards_of(n)); }),
         "`towards` must be text in quotes | write it as a string"},
        {on("\"foe\"", [](const toml::node& n) { return outcome(towards_of(n)); }),
         "`foe` is not a side | use one of player, ally, neighbour, enemy"},
        {outcome(model_code("dragons")),
         "`dragons` is not an army model | use one of knight, archmage, ranger, feudal, bandits, "
         "peasants, necromancer, ghosts, zombies"},
        {outcome(cmp_of("=<")), "`=<` is not a comparison | use ==, !=, <, <=, >, or >="},
        {on("1", [](const toml::node& n) { return outcome(str_of(n, "`title`")); }),
         "`title` must be text in quotes | write it as a string"},
        {on("\"1\"", [](const toml::node& n) { return outcome(int_of(n, "`gold`")); }),
         "`gold` must be a whole number | write e.g. ``gold` = 3`"},
        {on("\"Guard\"", [](const toml::node& n) { return outcome(name_of(n, "army")); }),
         "`Guard` is not a valid army name | use lowercase letters, digits and _"},
        {on("\"\"", [](const toml::node& n) { return outcome(name_of(n, "army")); }),
         "`` is not a valid army name | use lowercase letters, digits and _"},
        {outcome(flag_of(table("value = 1"), "army_alive")),
         "`army_alive`'s `value` is true or false | `value = false` for the absence"},
        {outcome(need(table("x = 1"), "random_var", "min")),
         "`random_var` needs `min` | add `min = \u2026` to the table"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // A missing `value` means true, so a bare `army_alive` asks that the army is alive. A `value`
    // of another type is not taken for a missing one: `value = 1` is refused above.
    EXPECT_EQ(flag_of(table("x = 1"), "army_alive").value(), true);
    EXPECT_EQ(flag_of(table("value = false"), "army_alive").value(), false);
}

TEST(PackTriggerRead, References) {
    using pack::refs::Alias;
    // `read` is `auto` because the readers passed in return different result types; `outcome`
    // brings them all to text.
    const auto text = [](const std::string& t, auto read) {
        return on(t, [&](const toml::node& n) { return outcome(read(n)); });
    };
    // After `ka:` a plain alias means a unit, and other kinds are named before a slash, as in
    // `ka:spell/haste`. A name with no prefix belongs to the package itself, and any other prefix
    // names a foreign package: `elves:ring` is `ring` in `elves`.
    EXPECT_EQ(on("\"ka:swordsman\"", unit_ref).value(),
              pack::refs::Ref(Alias{Alias::Kind::Unit, "swordsman"}));
    EXPECT_EQ(on("\"squire\"", unit_ref).value(), pack::refs::Ref(pack::refs::Own{"squire"}));
    EXPECT_EQ(on("\"elves:ring\"", item_ref).value(),
              pack::refs::Ref(pack::refs::Foreign{"elves", "ring"}));
    EXPECT_EQ(on("\"ka:spell/haste\"", spell_ref).value(),
              pack::refs::Ref(Alias{Alias::Kind::Spell, "haste"}));
    struct Case {
        std::string got, want;
    };
    // A well-formed reference of the wrong kind is refused in the form the code prints, not as it
    // was typed: `ka:unit/knight` comes back as `ka:knight`, because unit is the kind that needs
    // no word. A reference that cannot be read at all is quoted as written, such as `ka:Ring` or
    // `ka:spell/`. The name `haste` is valid as an id, yet it is refused as a spell because it
    // lacks the `ka:` prefix.
    const Case cases[] = {
        {text("\"ka:item/ring\"", unit_ref),
         "`ka:item/ring` is not a unit | use ka:<alias> for a unit"},
        {text("\"ka:spell/haste\"", unit_ref),
         "`ka:spell/haste` is not a unit | use ka:<alias> for a unit"},
        {text("\"Squire\"", unit_ref),
         "`Squire` is not an id: use lowercase letters, digits and _ only | a unit is ka:<alias> "
         "or "
         "a package's unit id"},
        {text("3", unit_ref), "a unit must be text in quotes | write it as a string"},
        {text("\"ka:unit/knight\"", item_ref),
         "`ka:knight` is not an item | use ka:item/<alias> for an item"},
        {text("\"ka:Ring\"", item_ref),
         "`ka:Ring`: the alias must be lowercase letters, digits and _ | an item is "
         "ka:item/<alias> or a package's item id"},
        // Spells are the base game's only.
        {text("\"ka:unit/knight\"", spell_ref),
         "`ka:knight` is not a base spell | spells of a package are not in format 1: use "
         "ka:spell/<alias>"},
        {text("\"haste\"", spell_ref),
         "`haste` is not a base spell | spells of a package are not in format 1: use "
         "ka:spell/<alias>"},
        {text("\"ka:spell/\"", spell_ref),
         "`ka:spell/`: the alias must be lowercase letters, digits and _ | a spell is "
         "ka:spell/<alias>"},
        {text("1", spell_ref), "a spell must be text in quotes | write it as a string"},
        {text("\"ka:archer\"", units_of),
         "`troops` is a list of units | e.g. `troops = [\"ka:swordsman\", \"ka:archer\"]`"},
        // A list stops at its first refused element.
        {text("[\"ka:archer\", 3, \"Bad\"]", units_of),
         "a unit must be text in quotes | write it as a string"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // A list may mix base units and the package's own, and keeps one entry for each element.
    EXPECT_EQ(on("[\"ka:archer\", \"bowman\"]", units_of).value().size(), 2u);
}

// Covers the three ways to name a holder: one word, the pair of keys `to` and `garrison`, and a
// word in the action's own key that may point on to `garrison`.
TEST(PackTriggerRead, Holders) {
    struct Case {
        std::string text;
        std::optional<Holder> holder;
        std::string refusal;
    };
    // `player` and `pack` are matched as whole words, so `packs` is an ordinary army name. Text
    // that is neither of them and does not start with `named:` is judged as an army name; that is
    // why `Player` and `Named:kord` are refused as armies. `named:` with nothing after it is
    // recognised, and then the empty name is refused.
    const std::vector<Case> cases = {
        {"\"player\"", holder::Player{}, ""},
        {"\"pack\"", holder::Pack{}, ""},
        {"\"packs\"", holder::Army{"packs"}, ""},
        {"\"named:kord\"", holder::Named{"kord"}, ""},
        {"\"Player\"", std::nullopt,
         "`Player` is not a valid army name | use lowercase letters, digits and _"},
        {"\"named:\"", std::nullopt,
         "`` is not a valid named character name | use lowercase letters, digits and _"},
        {"\"Named:kord\"", std::nullopt,
         "`Named:kord` is not a valid army name | use lowercase letters, digits and _"},
        {"3", std::nullopt, "`in` must be text in quotes | write it as a string"},
    };
    for (const Case& c : cases) {
        const auto r = on(c.text, [](const toml::node& n) { return holder_of(n, "`in`"); });
        if (c.holder)
            EXPECT_EQ(r.value(), *c.holder) << c.text;
        else
            EXPECT_EQ(outcome(r), c.refusal) << c.text;
    }

    // The last argument is the holder to use when the table has neither `to` nor `garrison`.
    const auto key = [](std::string_view text) {
        return holder_key(table(text), "give_item", "to", holder::Pack{});
    };
    // The item's own key has no say in the holder: with neither key present the default comes
    // back.
    EXPECT_EQ(key("give_item = 'ka:item/ring'").value(), Holder(holder::Pack{}));
    EXPECT_EQ(key("to = 'rebels'").value(), Holder(holder::Army{"rebels"}));
    EXPECT_EQ(key("garrison = 'castle'").value(), Holder(holder::Garrison{"castle"}));
    // Two holders are refused even though each would be valid alone, so neither key silently wins
    // over the other.
    EXPECT_EQ(outcome(key("to = 'pack'\ngarrison = 'castle'")),
              "`give_item` takes `to` or `garrison`, not both | pick one holder");
    EXPECT_EQ(outcome(key("to = 1")), "`to` must be text in quotes | write it as a string");
    EXPECT_EQ(outcome(key("garrison = 'Castle'")),
              "`Castle` is not a valid building name | use lowercase letters, digits and _");

    // The holder stands in the action's own key here, so the node is passed along with its table.
    // The key must be in the text because the pointer is dereferenced unchecked, and `t` keeps the
    // node alive during the call.
    const auto own = [](std::string_view text) {
        const toml::table t = table(text);
        return positional_holder(t, "remove_spells", *t.get("remove_spells"));
    };
    // The word `garrison` is a pointer to the key of that name, not an army called garrison. The
    // two must come together: the key beside another holder is refused, and so is the word without
    // the key.
    EXPECT_EQ(own("remove_spells = 'garrison'\ngarrison = 'castle'").value(),
              Holder(holder::Garrison{"castle"}));
    EXPECT_EQ(own("remove_spells = 'rebels'").value(), Holder(holder::Army{"rebels"}));
    EXPECT_EQ(outcome(own("remove_spells = 'rebels'\ngarrison = 'castle'")),
              "`remove_spells` with `garrison` is written `remove_spells = \"garrison\"` | the "
              "building goes in `garrison = \"<id>\"`");
    EXPECT_EQ(
        outcome(own("remove_spells = 'garrison'")),
        "`remove_spells = \"garrison\"` needs `garrison = \"<building>\"` | name the building "
        "in `garrison = \"<id>\"`");
    EXPECT_EQ(outcome(own("remove_spells = 3")),
              "`remove_spells` must be text in quotes | write it as a string");
}

TEST(PackTriggerRead, VariableValuesAndTargets) {
    // The type written in the file is kept: a whole number stays an integer, also below zero, and
    // true stays a boolean.
    EXPECT_EQ(on("-5", value2_of).value(), VarValue{std::int64_t{-5}});
    EXPECT_EQ(on("true", value2_of).value(), VarValue{true});
    // Nothing is converted: the quoted "3" is not taken as 3, and 1.5 is not rounded. Array, table
    // and date get the same message, which names the two types that are accepted.
    for (const std::string t : {"\"3\"", "1.5", "[1]", "{ a = 1 }", "1979-05-27"})
        EXPECT_EQ(on(t, [](const toml::node& n) { return outcome(value2_of(n)); }),
                  "a variable's value is a whole number or true/false | e.g. `value = 3` or "
                  "`value = true`")
            << t;

    // The name comes from the node and the kind of target from `of` in the same table, so both are
    // passed.
    const auto target = [](std::string_view text) {
        const toml::table t = table(text);
        return entity_of(t, "set_faction", *t.get("set_faction"));
    };
    EXPECT_EQ(target("set_faction = 'castle'\nof = 'building'").value(),
              (Entity{action::Of::Building, "castle"}));
    // Without `of` the target is an army. Comparing the two results, not a written value, ties the
    // default to the explicit form.
    EXPECT_EQ(target("set_faction = 'rebels'\nof = 'army'").value(),
              target("set_faction = 'rebels'").value());
    // `of` is matched with its case, and the refused word is quoted in the message.
    EXPECT_EQ(outcome(target("set_faction = 'castle'\nof = 'Building'")),
              "`of` is army or building, not `Building` | e.g. `of = \"building\"`");
    EXPECT_EQ(outcome(target("set_faction = 'castle'\nof = 1")),
              "`of` must be text in quotes | write it as a string");
    // The name comes first.
    EXPECT_EQ(outcome(target("set_faction = 'Castle'\nof = 'town'")),
              "`Castle` is not a valid set_faction name | use lowercase letters, digits and _");
}

TEST(PackTriggerRead, Patrols) {
    // Shared by the refusals that concern the patrol itself. A point that is no valid place keeps
    // the hint of the place reader, as the `-1` and `[4, 5]` cases show.
    const std::string hint = " | e.g. `patrol = [[4, 5], [9, 5]]`";
    EXPECT_EQ(on("[[4, 5], [9, 5]]", patrol_points).value(), (std::vector<Cell>{{4, 5}, {9, 5}}));
    // A single point is a valid patrol.
    EXPECT_EQ(on("[[4, 5]]", patrol_points).value().size(), 1u);
    const auto refusal = [](const std::string& t) {
        return on(t, [](const toml::node& n) { return outcome(patrol_points(n)); });
    };
    // Points are read in order and the first bad one decides: the area `[9, 5, 4, 3]` is reported,
    // while `[1]`, which would give the place refusal, is not reached. An area is a valid place,
    // so the patrol has to turn it down by itself.
    EXPECT_EQ(refusal("[[4, 5], [9, 5, 4, 3], [1]]"), "a patrol point is one cell" + hint);
    EXPECT_EQ(refusal("[[4, 5], [-1, 5]]"), LONG_PLACE);
    // A pair without the outer brackets is a list whose first element is the number 4, so the
    // refusal is about a place and not about the list.
    EXPECT_EQ(refusal("[4, 5]"), "a place is [x, y] or [x, y, w, h] | e.g. `at = [12, 7]`");
    EXPECT_EQ(refusal("\"4, 5\""), "`patrol` is a list of cells" + hint);
}

TEST(PackTriggerRead, KeyCheck) {
    struct Case {
        std::string text, kind;
        // Leaves out the key that names the kind: `var` passes in the first row although it is not
        // listed here.
        std::vector<std::string_view> allowed;
        std::string want;
    };
    // The hint depends on distance. `opp` is one edit from `op`, so that key is suggested; nothing
    // is near `xyz`, so the allowed keys are listed in the order given. With no allowed keys the
    // hint says so instead of printing an empty list. `zz` is written before `ab`, but `ab` is the
    // one reported. In UTF-8 the three Cyrillic letters take six bytes; `абг` is one letter away
    // and is suggested, `агд` is two away and is not.
    const std::vector<Case> cases = {
        {"var = 'x'\nvalue = 1", "var", {"op", "value"}, "ok"},
        {"var = 'x'\nopp = '=='\nvalue = 1",
         "var",
         {"op", "value"},
         "`opp` is not a key of `var` | did you mean `op`?"},
        {"var = 'x'\nxyz = 1",
         "var",
         {"op", "value"},
         "`xyz` is not a key of `var` | `var` takes: op, value"},
        {"random = 3\nat = 1",
         "random",
         {},
         "`at` is not a key of `random` | `random` takes no other keys"},
        // Keys are taken in byte order.
        {"var = 'x'\nzz = 1\nab = 1",
         "var",
         {"at"},
         "`ab` is not a key of `var` | did you mean `at`?"},
        // The limit counts characters: three of them allow one edit.
        {"var = 'x'\n\"абв\" = 1",
         "var",
         {"абг"},
         "`абв` is not a key of `var` | did you mean `абг`?"},
        {"var = 'x'\n\"абв\" = 1",
         "var",
         {"агд"},
         "`абв` is not a key of `var` | `var` takes: агд"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(check_args(table(c.text), c.kind, c.allowed)), c.want) << c.text;
}

// The order shows in messages: the list of conditions is printed in this order.
constexpr std::array<std::string_view, 10> CONDITIONS = {
    "var",      "random", "hero_at",    "army_at",        "has_named_unit",
    "has_item", "gold",   "army_alive", "building_owner", "has_spell"};

// The action words in the order the kind detection takes them.
constexpr std::array<std::string_view, 31> ACTIONS = {"set",
                                                      "add",
                                                      "random_var",
                                                      "dialog",
                                                      "give_gold",
                                                      "give_item",
                                                      "give_unit",
                                                      "give_xp",
                                                      "spawn_army",
                                                      "remove_army",
                                                      "start_battle",
                                                      "teleport_hero",
                                                      "teleport_army",
                                                      "set_faction",
                                                      "set_relation",
                                                      "add_units",
                                                      "cast_on_army",
                                                      "remove_spells",
                                                      "remove_spell_from_book",
                                                      "victory",
                                                      "defeat",
                                                      "army_goal",
                                                      "army_speed",
                                                      "hero_figure",
                                                      "army_figure",
                                                      "remove_unit",
                                                      "travel",
                                                      "ending",
                                                      "quest",
                                                      "complete_quest",
                                                      "restore_army"};

TEST(PackTriggerRead, KindDetection) {
    // Must name the conditions in the order of CONDITIONS, since it is the end of an expected
    // hint.
    const std::string conditions =
        "var, random, hero_at, army_at, has_named_unit, has_item, gold, army_alive, "
        "building_owner, has_spell";
    struct Case {
        std::string text;
        std::span<const std::string_view> names;
        std::string_view noun;
        std::string want;
    };
    // Keys such as `op` and `value` are arguments and do not count as a kind, so `gold` with `op`
    // names one kind. When two kinds are present they are named in key order, not in the order of
    // the list: `gold` comes before `random` although CONDITIONS has `random` first. By edits
    // alone `heal_army` is nearer to `remove_army` (five) than to `restore_army` (six), so the
    // suggestion for it cannot come from distance alone.
    const std::vector<Case> cases = {
        {"gold = 1\nop = '<'", CONDITIONS, "condition", "ok"},
        {"random = 3\ngold = 1", CONDITIONS, "condition",
         "a condition names one kind, not gold and random | split it into one table per condition"},
        {"give_xp = 1\ngive_gold = 1", ACTIONS, "action",
         "a action names one kind, not give_gold and give_xp | split it into one table per action"},
        {"golf = 100", CONDITIONS, "condition", "unknown condition `golf` | did you mean `gold`?"},
        // With argument keys only the word is empty, and `var` is three edits away.
        {"value = 1", CONDITIONS, "condition", "unknown condition `` | did you mean `var`?"},
        {"", CONDITIONS, "condition", "unknown condition `` | did you mean `var`?"},
        {"value = 1\nzzzzzzzzz = 1\nop = 1", CONDITIONS, "condition",
         "unknown condition `zzzzzzzzz` | the conditions are: " + conditions},
        {"heal_army = 'player'", ACTIONS, "action",
         "unknown action `heal_army` | did you mean `restore_army`?"},
        {"heal_squad = 'player'", ACTIONS, "action",
         "unknown action `heal_squad` | did you mean `restore_army`?"},
        {"restore_squad = 'player'", ACTIONS, "action",
         "unknown action `restore_squad` | did you mean `restore_army`?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(kind_of(table(c.text), c.names, c.noun)), c.want) << c.text;
    EXPECT_EQ(kind_of(table("gold = 1\nop = '<'"), CONDITIONS, "condition").value(), "gold");
}

TEST(PackTriggerRead, ClosestNameKeepsTheFirstOfTheNearest) {
    // Both names are one edit from `gard`: `guard` adds a letter and `ward` changes one. The tie
    // goes to the earlier name, so swapping the two here would change the answer.
    const std::vector<std::string_view> names = {"guard", "ward"};
    EXPECT_EQ(closest("gard", names), "guard");
    EXPECT_EQ(closest("xyz", names), std::nullopt);
}

TEST(PackTriggerRead, EventsEqualOnlyWithTheSameValues) {
    // A one-by-one area at the same corner is still not equal to the cell: the kind of place
    // counts, not the ground it covers.
    const Event cell = event::HeroEnters{Cell{3, 4}};
    EXPECT_NE(cell, Event(event::HeroEnters{Area{3, 4, 1, 1}}));
    EXPECT_EQ(cell, Event(event::HeroEnters{Cell{3, 4}}));
    EXPECT_EQ(Event(event::GameStart{}), Event(event::GameStart{}));
    // Events without any fields are told apart by their type alone.
    EXPECT_NE(Event(event::GameStart{}), Event(event::SimVictory{}));
    // An absent place differs from a present one, and a place in one optional field does not stand
    // for a value in the other.
    const Event arrives = event::ArmyArrives{"guard", Cell{4, 5}, std::nullopt};
    EXPECT_NE(arrives, Event(event::ArmyArrives{"guard", std::nullopt, std::nullopt}));
    EXPECT_NE(arrives, Event(event::ArmyArrives{"guard", std::nullopt, "gate"}));
    EXPECT_EQ(arrives, Event(event::ArmyArrives{"guard", Cell{4, 5}, std::nullopt}));
    // The same id in two kinds of event does not make them equal.
    EXPECT_NE(Event(event::BuildingCaptured{"mill"}), Event(event::BuildingLost{"mill"}));
}

TEST(PackTriggerRead, SpawnedArmiesOfTriggersAndDialogChoices) {
    // Only the id matters to this test; the other values are there to make a complete action.
    const auto spawn = [](std::string id) {
        return Action(action::SpawnArmy{std::move(id), Cell{1, 1}, 4, 5, {}});
    };
    pack::load::Package p;
    Trigger t;
    t.then = {Action(action::GiveGold{5}), spawn("rebels")};
    p.triggers.push_back({"triggers/a.toml", t, 1});
    // `rebels` is spawned by both triggers but must appear once in the result. The gold action of
    // the first trigger adds nothing.
    t.then = {spawn("rebels"), spawn("bandits")};
    p.triggers.push_back({"triggers/a.toml", t, 9});
    Dialog d;
    // Armies can also come from a dialog: the first choice has no actions, and the second one
    // brings `ghosts`.
    d.choice = {Choice{"no", "No", {}, {}}, Choice{"yes", "Yes", {}, {spawn("ghosts")}}};
    p.dialogs.push_back({"dialogs/a.toml", d, 1});
    // The expected value is a set, so neither the order of the triggers nor a repeated id can show
    // in it. A package without triggers and dialogs gives an empty set.
    EXPECT_EQ(spawned_armies(p.story()), (std::set<std::string>{"bandits", "ghosts", "rebels"}));
    EXPECT_TRUE(spawned_armies(pack::load::Package{}.story()).empty());
}

}  // namespace read_test
}  // namespace
