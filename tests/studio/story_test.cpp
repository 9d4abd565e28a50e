// The story rows: the vocabulary, new rows and their defaults, the garrison
// form, the row check against the package's parsers, and the options.
#include "studio/story.h"

#include <gtest/gtest.h>

#include "pack/aliases/aliases.h"
#include "pack/triggers/action.h"
#include "pack/triggers/cond.h"
#include "pack/triggers/event.h"
#include "story_pack.h"

namespace {
namespace story_rows_test {

using namespace studio::story;
using story_test::package_of;

// Takes any TOML value, not only a table, so tests can also pass rows of the wrong shape. ASSERT
// works only in functions that return void, so a failed parse does not stop here: callers must
// pass text that parses.
Row row_of(const std::string& text) {
    auto v = studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

// One entry in every list; the dialog has two choices.
Options full() {
    Options o;
    // The flag is true for a number variable and false for a true/false one. "count" comes first,
    // so new variable rows start with it and take 0.
    o.vars = {{"count", true}, {"gold_seen", false}};
    o.armies = {"guard"};
    o.buildings = {"keep"};
    o.maps = {"north"};
    o.dialogs = {"gate"};
    // Keyed by the dialog id. "pay" is the first choice, so it is the one a new row picks.
    o.choices = {{"gate", {"pay", "fight"}}};
    o.items = {"ka:item/ring"};
    o.units = {"ka:knight"};
    o.spells = {"ka:spell/haste"};
    o.named = {"bran"};
    return o;
}

TEST(StudioStory, TheVocabularyHasItsThreeLists) {
    // These counts change with the vocabulary: a new kind needs its number raised here and a row
    // in NEW_ROWS below.
    EXPECT_EQ(specs(Section::Event).size(), 14u);
    EXPECT_EQ(specs(Section::Condition).size(), 10u);
    EXPECT_EQ(specs(Section::Action).size(), 31u);
    // Every kind the package parsers know is in the vocabulary.
    for (const auto word : pack::triggers::EVENTS) EXPECT_TRUE(spec(Section::Event, word)) << word;
    for (const auto word : pack::triggers::CONDITIONS)
        EXPECT_TRUE(spec(Section::Condition, word)) << word;
    for (const auto word : pack::triggers::ACTIONS)
        EXPECT_TRUE(spec(Section::Action, word)) << word;
    // "gold" is a condition, so the event list does not know it: a word is looked up in its own
    // section only.
    EXPECT_EQ(spec(Section::Event, "gold"), nullptr);
    // An unknown kind gives no row rather than an empty one.
    EXPECT_FALSE(new_row(Section::Action, "fly", full(), std::nullopt));
}

// `row` is compared as exact text, so the order of the keys and the spacing are part of what is
// expected.
struct NewCase {
    Section section;
    std::string_view kind;
    std::string_view row;
};

// The rows the vocabulary gives, with one entry in every options list.
constexpr NewCase NEW_ROWS[] = {
    {Section::Event, "game_start", R"({ event = "game_start" })"},
    {Section::Event, "day_start", R"({ event = "day_start" })"},
    {Section::Event, "week_start", R"({ event = "week_start" })"},
    {Section::Event, "new_moon", R"({ event = "new_moon" })"},
    {Section::Event, "hero_enters", R"({ event = "hero_enters", at = [0, 0] })"},
    {Section::Event, "hero_enters_building",
     R"({ event = "hero_enters_building", building = "keep" })"},
    {Section::Event, "army_defeated", R"({ event = "army_defeated", army = "guard" })"},
    {Section::Event, "building_captured", R"({ event = "building_captured", building = "keep" })"},
    {Section::Event, "building_lost", R"({ event = "building_lost", building = "keep" })"},
    {Section::Event, "sim_victory", R"({ event = "sim_victory" })"},
    {Section::Event, "dialog_choice",
     R"({ event = "dialog_choice", dialog = "gate", choice = "pay" })"},
    {Section::Event, "var_changed", R"({ event = "var_changed", var = "count" })"},
    {Section::Event, "army_arrives", R"({ event = "army_arrives", army = "guard" })"},
    {Section::Event, "hero_meets_army", R"({ event = "hero_meets_army", army = "guard" })"},
    {Section::Condition, "var", R"({ var = "count", value = 0 })"},
    {Section::Condition, "random", R"({ random = 0 })"},
    {Section::Condition, "hero_at", R"({ hero_at = [0, 0] })"},
    {Section::Condition, "army_at", R"({ army_at = "guard", at = [0, 0] })"},
    {Section::Condition, "has_named_unit",
     R"({ has_named_unit = "bran", unit = "ka:knight", in = "player" })"},
    {Section::Condition, "has_item", R"({ has_item = "ka:item/ring", in = "player" })"},
    {Section::Condition, "gold", R"({ gold = 0 })"},
    {Section::Condition, "army_alive", R"({ army_alive = "guard" })"},
    {Section::Condition, "building_owner", R"({ building_owner = "keep", faction = "enemy" })"},
    {Section::Condition, "has_spell", R"({ has_spell = "ka:spell/haste", in = "player" })"},
    {Section::Action, "set", R"({ set = "count", value = 0 })"},
    {Section::Action, "add", R"({ add = "count", value = 0 })"},
    {Section::Action, "random_var", R"({ random_var = "count", min = 0, max = 0 })"},
    {Section::Action, "dialog", R"({ dialog = "gate" })"},
    {Section::Action, "give_gold", R"({ give_gold = 0 })"},
    {Section::Action, "give_item", R"({ give_item = "ka:item/ring", to = "pack" })"},
    {Section::Action, "give_unit", R"({ give_unit = "ka:knight" })"},
    {Section::Action, "give_xp", R"({ give_xp = 0, to = "pack" })"},
    {Section::Action, "spawn_army",
     R"({ spawn_army = "army_new", at = [0, 0], faction = "enemy", troops = ["ka:knight"] })"},
    {Section::Action, "remove_army", R"({ remove_army = "guard" })"},
    {Section::Action, "start_battle", R"({ start_battle = "guard", rules = "ka" })"},
    {Section::Action, "teleport_hero", R"({ teleport_hero = [0, 0] })"},
    {Section::Action, "teleport_army", R"({ teleport_army = "guard", at = [0, 0] })"},
    {Section::Action, "set_faction", R"({ set_faction = "guard", faction = "enemy" })"},
    {Section::Action, "set_relation",
     R"({ set_relation = "guard", towards = "enemy", value = 0 })"},
    {Section::Action, "add_units", R"({ add_units = "guard", troops = ["ka:knight"] })"},
    {Section::Action, "cast_on_army",
     R"({ cast_on_army = "ka:spell/haste", in = "player", minutes = 1 })"},
    {Section::Action, "remove_spells", R"({ remove_spells = "player" })"},
    {Section::Action, "remove_spell_from_book", R"({ remove_spell_from_book = "ka:spell/haste" })"},
    {Section::Action, "victory", R"({ victory = true })"},
    {Section::Action, "defeat", R"({ defeat = true })"},
    {Section::Action, "army_goal", R"({ army_goal = "guard", go_to = [0, 0] })"},
    {Section::Action, "army_speed", R"({ army_speed = "guard", percent = 10 })"},
    {Section::Action, "hero_figure", R"({ hero_figure = "default" })"},
    {Section::Action, "army_figure", R"({ army_figure = "guard", unit = "ka:knight" })"},
    {Section::Action, "remove_unit", R"({ remove_unit = "bran", in = "player" })"},
    {Section::Action, "travel", R"({ travel = "north" })"},
    {Section::Action, "ending", R"({ ending = "gate" })"},
    {Section::Action, "quest", R"({ quest = "new_quest", title = "", text = "" })"},
    {Section::Action, "complete_quest", R"({ complete_quest = "new_quest" })"},
    {Section::Action, "restore_army", R"({ restore_army = "player" })"},
};

TEST(StudioStory, NewRowsHoldWhatTheirKindMustHold) {
    // Indexed by the value of Section, so it relies on Event, Condition and Action being 0, 1 and
    // 2.
    std::size_t per_section[3] = {};
    for (const NewCase& c : NEW_ROWS) {
        const auto row = new_row(c.section, c.kind, full(), std::nullopt);
        // Stops before the row is read through the pointer syntax below, which needs a value.
        ASSERT_TRUE(row) << c.kind;
        // Options supply the first entry of their list, such as "guard" for an army. Arguments
        // with no list take a fixed start, such as "army_new" or the cell [0, 0].
        EXPECT_EQ(row->text(), c.row);
        // The way back: the kind read from the finished row must be the one it was made from,
        // otherwise a row could turn into another kind once it is stored.
        EXPECT_EQ(kind_key(c.section, *row), std::string(c.kind));
        ++per_section[static_cast<int>(c.section)];
    }
    // The table covers every kind.
    EXPECT_EQ(per_section[0], specs(Section::Event).size());
    // Comparing counts is enough because the table names no kind twice.
    EXPECT_EQ(per_section[1], specs(Section::Condition).size());
    EXPECT_EQ(per_section[2], specs(Section::Action).size());
}

TEST(StudioStory, NewRowsWithEmptyOptionsTakeEmptyTexts) {
    const Options none;
    // A fixed default such as "army_new" or "enemy" stays, while the list of troops, which would
    // hold the first unit, becomes empty.
    EXPECT_EQ(new_row(Section::Action, "spawn_army", none, std::nullopt)->text(),
              R"({ spawn_army = "army_new", at = [0, 0], faction = "enemy", troops = [] })");
    // The variable's type is unknown without options, and the value falls back to the number 0.
    EXPECT_EQ(new_row(Section::Condition, "var", none, std::nullopt)->text(),
              R"({ var = "", value = 0 })");
    // Without a dialog there is no list of choices to look in, so both texts are empty.
    EXPECT_EQ(new_row(Section::Event, "dialog_choice", none, std::nullopt)->text(),
              R"({ event = "dialog_choice", dialog = "", choice = "" })");
    // A variable row's value fits the variable it starts with: false for a
    // flag, 0 for a number; the checks take both.
    Options flag_first = full();
    // The same two variables as in full(), turned round, so that the first one is a flag.
    flag_first.vars = {{"gold_seen", false}, {"count", true}};
    for (const Section section : {Section::Condition, Section::Action}) {
        // Both sections have a row that holds a variable and its value, under different words:
        // `var` tests it and `set` writes it.
        const std::string_view kind = section == Section::Condition ? "var" : "set";
        const auto flag_row = new_row(section, kind, flag_first, std::nullopt);
        const auto number_row = new_row(section, kind, full(), std::nullopt);
        EXPECT_EQ(flag_row->text(),
                  "{ " + std::string(kind) + R"( = "gold_seen", value = false })");
        EXPECT_EQ(number_row->text(), "{ " + std::string(kind) + R"( = "count", value = 0 })");
        // An empty result means that the parser found no problem.
        EXPECT_FALSE(validate(section, *flag_row)) << kind;
    }
    // A first dialog without choices gives an empty choice.
    Options o = full();
    // The dialog is still there, so it is filled in. Only its choice stays empty, unlike the case
    // above where both did.
    o.choices = {{"gate", {}}};
    EXPECT_EQ(new_row(Section::Event, "dialog_choice", o, std::nullopt)->text(),
              R"({ event = "dialog_choice", dialog = "gate", choice = "" })");
}

// Each new row, with base-game names in the options, read by the package
// parsers: none is refused.
TEST(StudioStory, NewRowsAgainstThePackageParsers) {
    // full() uses names that only need to look right. The parsers are given real ones here, the
    // first of each alias table, so that no name is the cause of a refusal.
    Options o = full();
    o.units = {"ka:" + pack::aliases::table().unit.begin()->first};
    o.items = {"ka:item/" + pack::aliases::table().item.begin()->first};
    o.spells = {"ka:spell/" + pack::aliases::table().spell.begin()->first};
    // Collects the refusals instead of stopping at the first, so one run names all the kinds that
    // fail.
    std::map<std::string, std::string> refused;
    for (const NewCase& c : NEW_ROWS) {
        const auto problem = validate(c.section, *new_row(c.section, c.kind, o, std::nullopt));
        if (problem) refused[std::string(c.kind)] = problem->message;
    }
    // The lambda runs only when the comparison fails and prints one line for each refused kind
    // with the parser's message.
    EXPECT_EQ(refused, (std::map<std::string, std::string>{})) << [&] {
        std::string all;
        for (const auto& [k, m] : refused) all += k + ": " + m + "\n";
        return all;
    }();
}

TEST(StudioStory, KindKeyFollowsTheListOrder) {
    // An empty `kind` means that the row shows no kind known to its section.
    struct Case {
        Section section;
        std::string_view row;
        std::optional<std::string> kind;
    };
    // The first row writes `add` before `set`, but `set` stands earlier in the vocabulary and
    // wins. An `event` that is not text gives no kind, while `gold` counts even with a value of
    // the wrong type. `give_gold` is an action, so it says nothing in a condition, and a list has
    // no keys to look at.
    const Case cases[] = {
        {Section::Action, R"({ add = "a", set = "b", value = 1 })", "set"},
        {Section::Event, R"({ event = 3 })", std::nullopt},
        {Section::Event, R"({ army = "x" })", std::nullopt},
        {Section::Condition, R"({ value = 1, gold = "x" })", "gold"},
        {Section::Condition, R"({ give_gold = 1 })", std::nullopt},
        {Section::Action, R"([1])", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_key(c.section, row_of(std::string(c.row))), c.kind);
}

// Some arguments form a group of which a row holds one member at most. Writing several would give
// the parser a row that contradicts itself, so a new row takes one default member or none.
TEST(StudioStory, GroupsWithALeftOutMemberAddNothing) {
    // has_named_unit: `in` of the group holder, not `garrison` nor `value`.
    EXPECT_EQ(new_row(Section::Condition, "has_named_unit", full(), std::nullopt)->text(),
              R"({ has_named_unit = "bran", unit = "ka:knight", in = "player" })");
    // cast_on_army: `minutes` 1 of the group until, not `permanent`.
    EXPECT_EQ(new_row(Section::Action, "cast_on_army", full(), std::nullopt)->text(),
              R"({ cast_on_army = "ka:spell/haste", in = "player", minutes = 1 })");
    // Here the group is left out entirely: the row names the army and no place.
    EXPECT_EQ(new_row(Section::Event, "army_arrives", full(), std::nullopt)->text(),
              R"({ event = "army_arrives", army = "guard" })");
}

TEST(StudioStory, DefaultsByKindAndName) {
    const Options o = full();
    // `d` is the dialog whose choices are looked up; only the Choice cases below pass it.
    const auto text = [&](ValueKind k, std::string_view name,
                          std::optional<std::string_view> d = std::nullopt) {
        return default_value(k, name, o, d).text();
    };
    // A number starts at 0, moved to the nearest end when 0 is outside its range: 1 to 1000000
    // gives 1, 10 to 1000 gives 10, -9 to -2 gives -2, and -3 to 3 keeps 0.
    EXPECT_EQ(text({ArgKind::Number, 1, 1000000}, "minutes"), "1");
    EXPECT_EQ(text({ArgKind::Number, 10, 1000}, "percent"), "10");
    EXPECT_EQ(text({ArgKind::Number, -9, -2}, "x"), "-2");
    EXPECT_EQ(text({ArgKind::Number, -3, 3}, "value"), "0");
    // The name decides as well as the type: a flag called `value` starts as true, one called `all`
    // as false.
    EXPECT_EQ(text({ArgKind::Bool}, "value"), "true");
    EXPECT_EQ(text({ArgKind::Bool}, "all"), "false");
    // Two different neighbouring cells, so that the patrol has somewhere to go.
    EXPECT_EQ(text({ArgKind::Patrol}, "patrol"), "[[0, 0], [1, 0]]");
    // A holder named `to` receives something and starts as the pack; the one below, under another
    // name, starts as the player.
    EXPECT_EQ(text({ArgKind::Holder}, "to"), "\"pack\"");
    EXPECT_EQ(text({ArgKind::HolderOrGarrison}, "remove_spells"), "\"player\"");
    // The name `rules` has a default of its own. Another plain name, such as `at` below, starts
    // empty.
    EXPECT_EQ(text({ArgKind::Name}, "rules"), "\"ka\"");
    EXPECT_EQ(text({ArgKind::Name}, "at"), "\"\"");
    // The same kind and name three times: a known dialog gives its first choice, while an unknown
    // dialog and no dialog both give an empty text.
    EXPECT_EQ(text({ArgKind::Choice}, "choice", "gate"), "\"pay\"");
    EXPECT_EQ(text({ArgKind::Choice}, "choice", "nowhere"), "\"\"");
    EXPECT_EQ(text({ArgKind::Choice}, "choice"), "\"\"");
    EXPECT_EQ(text({ArgKind::Model}, "model"), "\"bandits\"");
    EXPECT_EQ(text({ArgKind::Compare}, "op"), "\"==\"");
}

TEST(StudioStory, GarrisonFormStaysApart) {
    struct Case {
        std::string_view before, after;
    };
    // When add_units or remove_spells is "garrison", the row needs a `garrison` key and loses
    // `of`. A missing key is added last with the fallback "castle", but "mill", already there, is
    // kept. With any other target the key is dropped. The give_item rows stay as they are even
    // when the item is called "garrison", since that word is an item there and not a target.
    const Case cases[] = {
        {R"({ add_units = "garrison", of = "army", troops = [] })",
         R"({ add_units = "garrison", troops = [], garrison = "castle" })"},
        {R"({ add_units = "garrison", garrison = "mill", of = "army" })",
         R"({ add_units = "garrison", garrison = "mill" })"},
        {R"({ add_units = "rebels", garrison = "castle" })", R"({ add_units = "rebels" })"},
        {R"({ remove_spells = "garrison" })",
         R"({ remove_spells = "garrison", garrison = "castle" })"},
        {R"({ remove_spells = "player", garrison = "castle" })", R"({ remove_spells = "player" })"},
        {R"({ give_item = "garrison", garrison = "x", of = "army" })",
         R"({ give_item = "garrison", garrison = "x", of = "army" })"},
        {R"({ give_item = "ring" })", R"({ give_item = "ring" })"},
    };
    for (const Case& c : cases) {
        // A fresh row for each case, because fix_garrison changes it in place.
        Row row = row_of(std::string(c.before));
        // "castle" is the fallback; it shows up only in the rows that asked for a garrison without
        // naming one.
        fix_garrison(Section::Action, row, "castle");
        EXPECT_EQ(row.text(), c.after) << c.before;
    }
}

TEST(StudioStory, ValidateGivesTheParsersWords) {
    // No value means the row is accepted, so callers test for a problem and not for success.
    EXPECT_EQ(validate(Section::Condition, row_of(R"({ gold = 100, op = ">=" })")), std::nullopt);
    // 300 is outside 0 to 100. Message and hint are compared in full because they are shown as the
    // parser words them.
    const auto random = validate(Section::Condition, row_of(R"({ random = 300 })"));
    ASSERT_TRUE(random);
    EXPECT_EQ(random->message, "`random` is a percent, 0 to 100");
    EXPECT_EQ(random->hint, "e.g. `random = 30`");
    const auto unknown = validate(Section::Event, row_of(R"({ event = "sunrise" })"));
    ASSERT_TRUE(unknown);
    // Only checks that there is a message, so the parser's wording for an unknown event can change
    // without breaking this test.
    EXPECT_FALSE(unknown->message.empty());
    // A list has no keys, so it gets the general message and no hint.
    const auto not_table = validate(Section::Action, row_of("[1, 2]"));
    ASSERT_TRUE(not_table);
    EXPECT_EQ(not_table->message, "a row is a table");
    EXPECT_EQ(not_table->hint, "");
}

TEST(StudioStory, AreaFromTwoCorners) {
    // The corners may come in any order. Both ends count: x runs from 2 to 5, which is 4 cells,
    // and y from 3 to 7, which is 5, giving the origin [2, 3] and the size 4 by 5.
    EXPECT_EQ(area_value(5, 7, 2, 3).text(), "[2, 3, 4, 5]");
    // The origin is held at 0, but the width still counts the corners as given: -2 to 1 is 4
    // cells.
    EXPECT_EQ(area_value(-2, 0, 1, 0).text(), "[0, 0, 4, 1]");
    // Equal corners make an area of one cell, not an empty one.
    EXPECT_EQ(area_value(4, 4, 4, 4).text(), "[4, 4, 1, 1]");
    const std::int64_t cell[] = {3, 9};
    EXPECT_EQ(cell_value(cell).text(), "[3, 9]");
}

TEST(StudioStory, OptionsOfAPackage) {
    // Names are out of order and some are repeated, so the checks below can tell sorted lists from
    // those in file order, and lists that drop repeats from those that keep them.
    const auto p = package_of({
        {"maps/north/map.toml",
         story_test::map_text(story_test::army("rebels") + story_test::army("guard") +
                              story_test::building("mill") + story_test::building("keep") +
                              story_test::building("mill"))},
        {"maps/south/map.toml", story_test::map_text(story_test::army("south_army"))},
        {"units/u.toml",
         "[[unit]]\nid = \"zed\"\nbase = \"ka:knight\"\nname = \"n\"\n"
         "[[unit]]\nid = \"archer\"\nbase = \"ka:knight\"\nname = \"n\"\n"},
        {"triggers/a.toml",
         "[vars]\nzeal = 1\nflag = true\n\n"
         "[[trigger]]\nid = \"t1\"\nmap = \"south\"\nwhen = { event = \"game_start\" }\n"
         "if = [{ has_named_unit = \"tom\", unit = \"ka:knight\" }]\n"
         "then = [{ spawn_army = \"rebels\", at = [1, 1], faction = \"enemy\", troops = [] },\n"
         "        { spawn_army = \"rebels\", at = [1, 1], faction = \"enemy\", troops = [] },\n"
         "        { give_unit = \"ka:knight\", named = \"bran\" }, { remove_unit = \"tom\" }]\n"},
        {"dialogs/d.toml",
         "[[dialog]]\nid = \"zeta\"\ntitle = \"t\"\ntext = \"t\"\n"
         "[[dialog.choice]]\nid = \"b\"\ntext = \"t\"\n"
         "[[dialog.choice]]\nid = \"a\"\ntext = \"t\"\nthen = [{ give_unit = \"ka:knight\", "
         "named = \"amy\" }]\n"
         "[[dialog]]\nid = \"alpha\"\ntitle = \"t\"\ntext = \"t\"\n"},
    });
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    // The map chooses the armies and buildings. The other lists come from the whole package.
    const Options o = Options::of(p, "north");
    using V = std::vector<std::string>;
    // Sorted by name, although the file has "zeal" first. The flag beside a name says whether it
    // is a number.
    EXPECT_EQ(o.vars, (std::vector<std::pair<std::string, bool>>{{"flag", false}, {"zeal", true}}));
    // "rebels" stands on the map and is spawned twice, but is listed once. The trigger that spawns
    // it belongs to south and still counts for north, while "south_army", placed on the other map,
    // does not.
    EXPECT_EQ(o.armies, (V{"guard", "rebels"}));
    // Sorted like the armies, but a repeated id stays: "mill" is on the map twice.
    EXPECT_EQ(o.buildings, (V{"keep", "mill", "mill"}));
    EXPECT_EQ(o.maps, (V{"north", "south"}));
    // Dialogs and their choices keep the order of the file, unlike the lists above: "zeta" before
    // "alpha", "b" before "a".
    EXPECT_EQ(o.dialogs, (V{"zeta", "alpha"}));
    EXPECT_EQ(o.choices_of("zeta"), (V{"b", "a"}));
    EXPECT_EQ(o.choices_of("alpha"), V{});
    // An unknown dialog gives the same empty list as a dialog without choices, so a caller cannot
    // tell the two apart from this alone.
    EXPECT_EQ(o.choices_of("none"), V{});
    // Gathered from conditions and actions of triggers and from the actions of dialog choices,
    // then sorted, each name once: "tom" occurs in a condition and in an action.
    EXPECT_EQ(o.named, (V{"amy", "bran", "tom"}));
    const auto& aliases = pack::aliases::table();
    // The package's own 2 units plus the base ones. The test stops if the count is off, because
    // indexes 0 to 2 are read next.
    ASSERT_EQ(o.units.size(), 2 + aliases.unit.size());
    // The package's units come first and in file order, which is why "zed" stands before "archer".
    EXPECT_EQ(o.units[0], "zed");
    EXPECT_EQ(o.units[1], "archer");
    EXPECT_EQ(o.units[2], "ka:" + aliases.unit.begin()->first);
    // Skips the package's two units; only the base units behind them are in sorted order.
    EXPECT_TRUE(std::is_sorted(o.units.begin() + 2, o.units.end()));
    // This package defines no items or spells, so those lists hold the base names alone.
    EXPECT_EQ(o.items.size(), aliases.item.size());
    EXPECT_EQ(o.items.front(), "ka:item/" + aliases.item.begin()->first);
    ASSERT_EQ(o.spells.size(), aliases.spell.size());
    EXPECT_EQ(o.spells.front(), "ka:spell/" + aliases.spell.begin()->first);
    EXPECT_EQ(o.var_is_int("zeal"), true);
    EXPECT_EQ(o.var_is_int("flag"), false);
    // Three answers: a number, a flag, or no value when the package has no such variable.
    EXPECT_EQ(o.var_is_int("nope"), std::nullopt);

    // A map the package lacks: only the spawned armies.
    const Options other = Options::of(p, "west");
    // "rebels" comes from the spawn actions, which are not tied to a known map.
    EXPECT_EQ(other.armies, V{"rebels"});
    EXPECT_TRUE(other.buildings.empty());
}

TEST(StudioStory, VarsOfEqualNamesPutTrueFalseFirst) {
    // "x" is a number in one file and a flag in the other. Both entries are kept, and pairs sort
    // by name first and then false before true, so the flag leads although its file comes second.
    const auto p = package_of({{"triggers/a.toml", "[vars]\nx = 1\n"},
                               {"triggers/b.toml", "[vars]\nx = false\na = 2\n"}});
    // The package has no map "m", which makes no difference to the variables.
    EXPECT_EQ(Options::of(p, "m").vars,
              (std::vector<std::pair<std::string, bool>>{{"a", true}, {"x", false}, {"x", true}}));
}

}  // namespace story_rows_test
}  // namespace
