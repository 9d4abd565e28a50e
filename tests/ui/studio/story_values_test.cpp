// The trigger form's value widget decisions: the control and entries per
// argument kind, the typed list readers, the figure entries, the group
// chooser, the optional boxes and the map pick.
#include "ui/studio/story_forms/values.h"

#include <gtest/gtest.h>

namespace {
namespace story_values_test {

using namespace ui::studio::story_forms;
using studio::story::ArgKind;
using studio::story::Options;
using studio::story::Row;
using studio::story::Section;
using V = studio::toml::Value;
using Strings = std::vector<std::string>;

// Reads one TOML value, so the tests can write rows, cells and tables as text. The text must
// parse: a failure is reported together with the text, through EXPECT because an ASSERT can't be
// used in a function that returns a value.
V value_of(const std::string& text) {
    auto v = studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

// The names every widget test draws on. Their order matters, since entries are compared as whole
// lists. The flag beside a variable marks it as a number: `count` gets an integer field and `seen`
// a checkbox. `quiet` has no choices, so that its choice argument falls back to free text, and
// `keep` is the only building, so picking a building has one possible result.
Options options() {
    Options o;
    o.vars = {{"count", true}, {"seen", false}};
    o.armies = {"guard", "wolves"};
    o.buildings = {"keep"};
    o.dialogs = {"gate", "quiet"};
    o.choices = {{"gate", {"pay", "fight"}}, {"quiet", {}}};
    o.units = {"ka:knight"};
    return o;
}

TEST(StudioStoryValues, ParseInts) {
    struct Case {
        std::string_view text;
        // How many numbers the list may have; the refusal message is worded from these counts, as
        // in "2 or 4".
        std::vector<std::size_t> allowed;
        // Empty when the text must be refused; only then is `message` compared.
        std::optional<std::vector<std::int64_t>> numbers;
        std::string_view message;
    };
    // Empty pieces are dropped before counting, so "  12 ,, 7 " is two numbers, and wide or
    // non-breaking spaces are trimmed like plain ones. Each piece is read before the count is
    // checked: "12 7" is a single piece where two are wanted, yet the message is about the piece
    // and not the count. Both ends of the 64-bit range are read, and one past the top is refused
    // instead of wrapping.
    const Case cases[] = {
        {"12, 7", {2}, std::vector<std::int64_t>{12, 7}, ""},
        {"  12 ,, 7 ", {2}, std::vector<std::int64_t>{12, 7}, ""},
        {"\u00a012,\u30007\u2003", {2}, std::vector<std::int64_t>{12, 7}, ""},
        {"+5, -3", {2}, std::vector<std::int64_t>{5, -3}, ""},
        {"-9223372036854775808, 9223372036854775807",
         {2},
         std::vector<std::int64_t>{INT64_MIN, INT64_MAX},
         ""},
        {"12", {2, 4}, std::nullopt, "write 2 or 4 numbers, e.g. `12, 7`"},
        {"4, 5, 2", {2, 4}, std::nullopt, "write 2 or 4 numbers, e.g. `12, 7`"},
        {"5", {2}, std::nullopt, "write 2 numbers, e.g. `12, 7`"},
        {"x, 3", {2}, std::nullopt, "`x` is not a whole number"},
        {"12 7", {2}, std::nullopt, "`12 7` is not a whole number"},
        {"-, 3", {2}, std::nullopt, "`-` is not a whole number"},
        {"1.5, 3", {2}, std::nullopt, "`1.5` is not a whole number"},
        {"9223372036854775808, 1",
         {2},
         std::nullopt,
         "`9223372036854775808` is not a whole number"},
    };
    for (const Case& c : cases) {
        const auto got = parse_ints(c.text, c.allowed);
        if (c.numbers) {
            // ASSERT, since the value is dereferenced on the next line; a refusal here ends the
            // whole test, so later cases don't run.
            ASSERT_TRUE(got) << c.text << ": " << got.error();
            EXPECT_EQ(*got, *c.numbers) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), c.message) << c.text;
        }
    }
    // Writing back uses a comma and a space, a form parse_ints reads; no numbers give an empty
    // text.
    const std::int64_t area[] = {4, 5, 2, 3};
    EXPECT_EQ(join_ints(area), "4, 5, 2, 3");
    EXPECT_EQ(join_ints({}), "");
}

TEST(StudioStoryValues, ParseCellsAndPatrols) {
    // The last semicolon adds no empty cell, so a list can end in one.
    EXPECT_EQ(parse_cells("3, 4; 5, 4;")->text(), "[[3, 4], [5, 4]]");
    // Empty text is an empty route and not an error.
    EXPECT_EQ(parse_cells("").value().text(), "[]");
    // One bad cell refuses the whole list: "5" holds one number where a cell needs two, and the
    // message is the one parse_ints gives.
    ASSERT_FALSE(parse_cells("3, 4; 5"));
    EXPECT_EQ(parse_cells("3, 4; 5").error(), "write 2 numbers, e.g. `12, 7`");
    // An element that is not a cell keeps its place as an empty piece between semicolons, so the
    // cells after it don't move up: the third element "x" leaves "; ;" before "5, 6".
    const V patrol = value_of(R"([[3, 4], [5, 4], "x", [5, 6]])");
    EXPECT_EQ(patrol_text(&patrol), "3, 4; 5, 4; ; 5, 6");
    EXPECT_EQ(patrol_text(nullptr), "");
}

TEST(StudioStoryValues, CellsTroopsAndWidths) {
    // A missing second number counts as 0.
    const V seven = value_of("[7]");
    EXPECT_EQ(cell_of(&seven), (std::pair<std::int64_t, std::int64_t>{7, 0}));
    // Elements that are not numbers are skipped, so the cell is the first two numbers found, 3 and
    // 4, and not the first two places.
    const V odd = value_of(R"(["a", 3, 4])");
    EXPECT_EQ(cell_of(&odd), (std::pair<std::int64_t, std::int64_t>{3, 4}));
    EXPECT_EQ(cell_of(nullptr), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    EXPECT_EQ(troops_value(" ka:knight,, archer , ").text(), R"(["ka:knight", "archer"])");
    // Troops that are not strings are left out of the text without a gap, unlike a patrol's bad
    // cells.
    const V troops = value_of(R"(["ka:knight", 3, "archer"])");
    EXPECT_EQ(troops_text(&troops), "ka:knight, archer");
    EXPECT_EQ(string_array({"a", "b"}).text(), R"(["a", "b"])");
    // The width has a floor: 300 and 50 both give 80, while 600 gives 320.
    EXPECT_EQ(area_field_width(600), 320);
    EXPECT_EQ(area_field_width(300), 80);
    EXPECT_EQ(area_field_width(50), 80);
}

TEST(StudioStoryValues, WidgetsAndEntriesPerKind) {
    const Options o = options();
    struct Case {
        Section section;
        std::string_view row;
        ArgKind kind;
        // The argument looked up in `row` for its present value; when the row lacks it, the widget
        // is asked for with none.
        std::string_view key;
        Control control;
        Strings entries;
    };
    // A declared variable's type wins over the value held: `seen` with 1 is still a checkbox and
    // `count` with true still an integer field. `ghost` is not declared, so its value decides, and
    // with no value it gets an integer field. The other rows show that the entries depend on the
    // section and the row too: an action's holder offers "pack" and a condition's doesn't, `of`
    // switches armies to buildings, and "garrison" is offered for `add_units` but not for
    // `set_faction`.
    const Case cases[] = {
        // A `var` condition's value by its variable, or by the value held.
        {Section::Condition,
         R"({ var = "seen", value = 1 })",
         ArgKind::VarValue,
         "value",
         Control::Checkbox,
         {}},
        {Section::Condition,
         R"({ var = "count", value = true })",
         ArgKind::VarValue,
         "value",
         Control::IntField,
         {}},
        {Section::Condition,
         R"({ var = "ghost", value = 3 })",
         ArgKind::VarValue,
         "value",
         Control::IntField,
         {}},
        {Section::Condition,
         R"({ var = "ghost", value = "x" })",
         ArgKind::VarValue,
         "value",
         Control::Checkbox,
         {}},
        {Section::Condition,
         R"({ var = "ghost" })",
         ArgKind::VarValue,
         "value",
         Control::IntField,
         {}},
        // A dialog without choices: a free text field.
        {Section::Event,
         R"({ event = "dialog_choice", dialog = "quiet" })",
         ArgKind::Choice,
         "choice",
         Control::TextField,
         {}},
        {Section::Event,
         R"({ event = "dialog_choice", dialog = "gate" })",
         ArgKind::Choice,
         "choice",
         Control::Choice,
         {"pay", "fight"}},
        {Section::Action,
         R"({ add_units = "guard" })",
         ArgKind::ArmyOrBuilding,
         "add_units",
         Control::Choice,
         {"guard", "wolves", "garrison"}},
        {Section::Action,
         R"({ add_units = "keep", of = "building" })",
         ArgKind::ArmyOrBuilding,
         "add_units",
         Control::Choice,
         {"keep", "garrison"}},
        {Section::Action,
         R"({ set_faction = "keep", of = "building" })",
         ArgKind::ArmyOrBuilding,
         "set_faction",
         Control::Choice,
         {"keep"}},
        {Section::Action,
         R"({ give_item = "x" })",
         ArgKind::Holder,
         "to",
         Control::Choice,
         {"player", "pack", "guard", "wolves"}},
        {Section::Condition,
         R"({ has_item = "x" })",
         ArgKind::Holder,
         "in",
         Control::Choice,
         {"player", "guard", "wolves"}},
        {Section::Action,
         R"({ remove_spells = "player" })",
         ArgKind::HolderOrGarrison,
         "remove_spells",
         Control::Choice,
         {"player", "guard", "wolves", "garrison"}},
        {Section::Action,
         R"({ army_goal = "guard" })",
         ArgKind::Target,
         "follow",
         Control::Choice,
         {"hero", "guard", "wolves"}},
        {Section::Condition,
         R"({ gold = 1 })",
         ArgKind::Compare,
         "op",
         Control::Choice,
         {"==", "!=", "<", "<=", ">", ">="}},
        {Section::Action,
         R"({ set_relation = "guard" })",
         ArgKind::Side,
         "towards",
         Control::Choice,
         {"player", "ally", "neighbour", "enemy"}},
        {Section::Action,
         R"({ army_figure = "guard" })",
         ArgKind::Model,
         "model",
         Control::Choice,
         {"knight", "archmage", "ranger", "feudal", "bandits", "peasants", "necromancer", "ghosts",
          "zombies"}},
        {Section::Action, R"({ travel = "x" })", ArgKind::Map, "travel", Control::TextField, {}},
        {Section::Action,
         R"({ victory = true })",
         ArgKind::Flag,
         "victory",
         Control::FixedTrue,
         {}},
        {Section::Action, R"({ quest = "q" })", ArgKind::TextKey, "title", Control::TextKey, {}},
    };
    for (const Case& c : cases) {
        const Row row = value_of(std::string(c.row));
        const V* current = nullptr;
        // The item is checked to be a plain value before `kv` is read; an absent key leaves
        // `current` null.
        if (const auto* item = studio::story::table_of(row)->get(c.key); item && item->is_value())
            current = &item->kv.value;
        const Widget w = widget_for({c.kind, 0, 0}, c.key, current, row, c.section, o);
        EXPECT_EQ(w.control, c.control) << c.row;
        EXPECT_EQ(w.entries, c.entries) << c.row;
    }
    // With no value held, the field still has its limits, a million either way.
    const Widget var_number = widget_for({ArgKind::VarValue}, "value", nullptr,
                                         value_of(R"({ set = "count" })"), Section::Action, o);
    EXPECT_EQ(var_number.lowest, -1000000);
    EXPECT_EQ(var_number.highest, 1000000);
    // A value of another type shows the empty text.
    const V number = value_of("3");
    EXPECT_EQ(widget_for({ArgKind::Army}, "army", &number, value_of("{}"), Section::Event, o).text,
              "");
}

TEST(StudioStoryValues, FigureEntries) {
    const Options o = options();
    const V ghosts = value_of(R"({ model = "ghosts" })");
    const Widget w =
        widget_for({ArgKind::Figure}, "hero_figure", &ghosts,
                   value_of(R"({ hero_figure = { model = "ghosts" } })"), Section::Action, o);
    EXPECT_EQ(w.text, "model ghosts");
    // "default", the one unit in the options, then the nine models the Model case above lists.
    ASSERT_EQ(w.entries.size(), 2u + 9u);
    EXPECT_EQ(w.entries[0], "default");
    EXPECT_EQ(w.entries[1], "ka:knight");
    EXPECT_EQ(w.entries[2], "model knight");
    EXPECT_EQ(committed_text(ArgKind::Figure, "ka:knight").text(), "\"ka:knight\"");
    // The "model " prefix tells a model from a unit: it is cut off and the rest becomes a table,
    // while other text is written as a string. This is the reverse of figure_text, which shows
    // that table as "model ghosts".
    EXPECT_EQ(committed_text(ArgKind::Figure, "model knight").text(), R"({ model = "knight" })");
    const V plain = value_of("\"default\"");
    EXPECT_EQ(figure_text(&plain), "default");
    const V number = value_of("4");
    EXPECT_EQ(figure_text(&number), "");
}

TEST(StudioStoryValues, GroupChooserAndOptionalBoxes) {
    const Options o = options();
    const auto* arrives = studio::story::spec(Section::Event, "army_arrives");
    Row row = value_of(R"({ event = "army_arrives", army = "guard" })");
    // "none" is offered because this group may be left out of the row.
    EXPECT_EQ(group_entries(*arrives, "where"), (Strings{"at", "building", "none"}));
    EXPECT_EQ(present_member(*arrives, "where", row), std::nullopt);
    // Picking a member fills it with a usable value, here the only building, and adds it after the
    // keys already there; "none" takes it out again and leaves the other keys as they were.
    pick_group(row, *arrives, "where", "building", o);
    EXPECT_EQ(row.text(), R"({ event = "army_arrives", army = "guard", building = "keep" })");
    EXPECT_EQ(present_member(*arrives, "where", row), "building");
    pick_group(row, *arrives, "where", "none", o);
    EXPECT_EQ(row.text(), R"({ event = "army_arrives", army = "guard" })");

    // Required alternatives offer no "none".
    const auto* has_item = studio::story::spec(Section::Condition, "has_item");
    EXPECT_EQ(group_entries(*has_item, "holder"), (Strings{"in", "garrison"}));

    const auto* var = studio::story::spec(Section::Condition, "var");
    Row cond = value_of(R"({ var = "count", value = 0 })");
    // Ticking the box writes the argument with a starting value, "==" for a comparison, at the
    // row's end; clearing it gives back the row as it was. `args[0]` must stay the `op` argument
    // in the spec for these texts to hold.
    toggle_optional(cond, var->args[0], true, o);
    EXPECT_EQ(cond.text(), R"({ var = "count", value = 0, op = "==" })");
    toggle_optional(cond, var->args[0], false, o);
    EXPECT_EQ(cond.text(), R"({ var = "count", value = 0 })");
}

TEST(StudioStoryValues, TheLastPickOfAFrameWins) {
    std::optional<PickRequest> slot;
    arm_pick(slot, Section::Condition, "at", true);
    // The second request replaces the first whole, so its `false` is what remains; the empty
    // optional says no row was given.
    arm_pick(slot, Section::Condition, "at", false);
    EXPECT_EQ(slot, (PickRequest{Section::Condition, std::nullopt, "at", false}));
    EXPECT_EQ(main_id("if-2"), "if-2-pos");
    EXPECT_EQ(arg_id("if-2", "op"), "if-2-op");
    // The chooser's id and its members' ids share the group's prefix and differ in the ending, so
    // the controls of one row stay apart.
    EXPECT_EQ(group_pick_id("then-0", "holder"), "then-0-holder-pick");
    EXPECT_EQ(member_id("then-0", "holder", "in"), "then-0-holder-in");
}

}  // namespace story_values_test
}  // namespace
