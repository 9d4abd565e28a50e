// Story variables: their uses, the rename across the story files and the
// declaration of a new one.
#include "studio/vars.h"

#include <gtest/gtest.h>

#include "story_pack.h"

namespace {
namespace vars_test {

using namespace studio::vars;

// Uses of gold in the forms that matter for a rename: a declaration, inline rows, a `when` and a
// `then` with headers of their own, and a row for "Gold", which differs only in case. The comments
// and the odd line break in `then` show whether formatting survives.
const std::string TRIGGERS =
    "[vars]\n"
    "gold = 5  # starting purse\n"
    "met = false\n"
    "\n"
    "[[trigger]]\n"
    "id = \"watch\"\n"
    "map = \"north\"\n"
    "when = { event = \"var_changed\", var = \"gold\" }\n"
    "if = [{ var = \"gold\", op = \">\", value = 3 }, { var = \"gold\", value = 9 }]\n"
    "then = [{ set = \"gold\", value = 1 }  # spend it\n"
    "       , { add = \"met\", value = 1 }]\n"
    "\n"
    "[[trigger]]\n"
    "id = \"headed\"\n"
    "[trigger.when]\n"
    "event = \"var_changed\"\n"
    "var = \"gold\"\n"
    "[[trigger.then]]\n"
    "set = \"gold\"\n"
    "value = 2\n"
    "\n"
    "[[trigger]]\n"
    "id = \"other\"\n"
    "when = { event = \"game_start\" }\n"
    "then = [{ random_var = \"gold\", min = 0, max = 3 }, { set = \"Gold\", value = 1 }]\n";

// One choice that reads gold. The variable met does not occur here, which the case without any use
// relies on.
const std::string DIALOGS =
    "[[dialog]]\n"
    "id = \"gate\"\n"
    "title = \"t\"\n"
    "text = \"t\"\n"
    "\n"
    "[[dialog.choice]]\n"
    "id = \"pay\"\n"
    "text = \"t\"\n"
    "if = [{ var = \"gold\", value = 1 }]\n";

TEST(StudioVars, UsesAreSortedWithoutRepeats) {
    // The package reader refuses a `when` with its own header: the uses
    // come from a package whose triggers all read.
    std::string readable = TRIGGERS.substr(0, TRIGGERS.find("[[trigger]]\nid = \"headed\""));
    readable += TRIGGERS.substr(TRIGGERS.find("[[trigger]]\nid = \"other\""));
    // The 29 characters are exactly the row that sets "Gold", with its leading comma. No file here
    // declares that name, and the report has to be empty below.
    readable.replace(readable.find(", { set = \"Gold\", value = 1 }"), 29, "");
    const auto p = story_test::package_of({{"triggers/a.toml", readable},
                                           {"dialogs/d.toml", DIALOGS},
                                           {"triggers/b.toml", "[vars]\ngold = 1\n"}});
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    const auto uses = variable_uses(p, "gold");
    const std::vector<VarUse> expected = {
        {"dialogs/d.toml", "dialog `gate`, choice `pay`", holder::Choice{"gate", "pay"}, 1,
         UseRole::Read},
        {"triggers/a.toml", "the variable's declaration", holder::Declaration{}, 2,
         UseRole::Declared},
        {"triggers/a.toml", "trigger `watch` (map `north`)", holder::Trigger{"watch"}, 5,
         UseRole::Read},
        {"triggers/a.toml", "trigger `watch` (map `north`)", holder::Trigger{"watch"}, 5,
         UseRole::Written},
        {"triggers/a.toml", "trigger `other`", holder::Trigger{"other"}, 13, UseRole::Written},
        {"triggers/b.toml", "the variable's declaration", holder::Declaration{}, 2,
         UseRole::Declared},
    };
    EXPECT_EQ(uses, expected);
    // An unknown name gives an empty list and not an error.
    EXPECT_TRUE(variable_uses(p, "nothing").empty());
}

TEST(StudioVars, RenameInStoryKeepsEverythingButTheNames) {
    const auto out = rename_in_story(TRIGGERS, "gold", "coins");
    // Two levels of result: the outer one fails when the text does not parse, the inner one is
    // empty when there was nothing to rename. Both have to be checked before the text is used.
    ASSERT_TRUE(out && *out);
    std::string expected = TRIGGERS;
    // Only the inline rows and the declaration's key change; the headed
    // `when` and the array of tables `then` keep the old name, and "Gold"
    // differs in case.
    const auto replace = [&](std::string_view from, std::string_view to) {
        // Replaces the first match only, so each pattern has to be long enough to hit the intended
        // row and not an earlier one.
        const std::size_t at = expected.find(from);
        // ASSERT_NE returns from the lambda, not from the test. A pattern that is not found leaves
        // `expected` as it was, and the comparison after the calls runs anyway.
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("gold = 5  # starting purse", "coins = 5  # starting purse");
    replace("var = \"gold\" }", "var = \"coins\" }");
    replace("{ var = \"gold\", op", "{ var = \"coins\", op");
    replace("{ var = \"gold\", value = 9", "{ var = \"coins\", value = 9");
    replace("{ set = \"gold\", value = 1 }  # spend it",
            "{ set = \"coins\", value = 1 }  # spend it");
    replace("random_var = \"gold\"", "random_var = \"coins\"");
    EXPECT_EQ(**out, expected);

    // A declaration alone.
    const auto decl =
        rename_in_story("# vars\n[vars]\ngold = 5 # five\nmet = 1\n", "gold", "coins");
    ASSERT_TRUE(decl && *decl);
    EXPECT_EQ(**decl, "# vars\n[vars]\ncoins = 5 # five\nmet = 1\n");
    // The variable is the last part of the dotted key; `vars.` in front of it has to stay.
    const auto dotted = rename_in_story("vars.gold = 5\n", "gold", "coins");
    ASSERT_TRUE(dotted && *dotted);
    EXPECT_EQ(**dotted, "vars.coins = 5\n");
    // In an inline table the key is renamed as well and keeps the quotes it was written with.
    const auto inline_vars = rename_in_story("vars = { \"gold\" = 5 }\n", "gold", "coins");
    ASSERT_TRUE(inline_vars && *inline_vars);
    EXPECT_EQ(**inline_vars, "vars = { \"coins\" = 5 }\n");

    // Choices written inline are renamed like choice tables.
    const auto inline_choices = rename_in_story(
        "[[dialog]]\nid = \"gate\"\nchoice = [{ id = \"pay\", then = [{ set = \"gold\", "
        "value = 0 }] },\n  { id = \"no\", if = [{ var = \"gold\", value = 1 }] }]\n",
        "gold", "coins");
    ASSERT_TRUE(inline_choices && *inline_choices);
    EXPECT_EQ(**inline_choices,
              "[[dialog]]\nid = \"gate\"\nchoice = [{ id = \"pay\", then = [{ set = \"coins\", "
              "value = 0 }] },\n  { id = \"no\", if = [{ var = \"coins\", value = 1 }] }]\n");

    // No use: no change; a text that does not parse: its error.
    const auto none = rename_in_story(DIALOGS, "met", "seen");
    // A name that is not used is a success without a text, so a caller can tell "leave the file
    // alone" from a failure.
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
    EXPECT_FALSE(rename_in_story("[[trigger]\n", "gold", "coins"));
}

TEST(StudioVars, RenamePlanChecksInOrder) {
    // ghost is set by a trigger but declared nowhere, so it does not count as a variable that can
    // be renamed. The report of this package is not checked, unlike in the other tests.
    const auto p = story_test::package_of({{"triggers/a.toml", "[vars]\ngold = 5\n"},
                                           {"triggers/b.toml", "[vars]\nmet = true\n"},
                                           {"triggers/c.toml",
                                            "[[trigger]]\nid = \"t\"\nwhen = { event = "
                                            "\"game_start\" }\nthen = [{ set = \"ghost\", value = "
                                            "1 }]\n"}});
    // A source that has no text for any path: the errors below must come from the package and the
    // two names alone.
    const auto none = [](std::string_view) { return std::optional<std::string>(); };
    struct Case {
        std::string_view old_name, new_name, error;
    };
    // For gold to gold both of the last two errors would fit, since a variable of the new name
    // exists. The expected text shows that sameness is checked before the clash with another
    // variable.
    const Case cases[] = {
        {"gold", "Gold", "`Gold` is not a name: use lowercase letters, digits and _ only"},
        {"gold", "my gold", "`my gold` is not a name: use lowercase letters, digits and _ only"},
        {"gold", "my-gold", "`my-gold` is not a name: use lowercase letters, digits and _ only"},
        {"gold", "", "`` is not a name: use lowercase letters, digits and _ only"},
        {"ghost", "spirit", "no variable `ghost`"},
        {"gold", "gold", "the new name is the same"},
        {"gold", "met", "a variable `met` already exists"},
    };
    for (const Case& c : cases) {
        const auto plan = rename_plan(p, c.old_name, c.new_name, none);
        ASSERT_FALSE(plan) << c.new_name;
        EXPECT_EQ(plan.error(), c.error);
    }
    ASSERT_TRUE(rename_plan(p, "gold", "gold_2", none));
    // Files that the source cannot supply are left out, so a valid rename may give an empty plan
    // without an error.
    EXPECT_TRUE(rename_plan(p, "gold", "gold_2", none)->empty());
}

TEST(StudioVars, RenamePlanOverTheStoryFiles) {
    // The language file has gold both as key and as value, but texts are not story files and must
    // not show up in the plan. triggers/none.toml is read but has no use of gold.
    const story_test::Files files = {
        {"triggers/a.toml", "[vars]\ngold = 5\n"},
        {"triggers/b.toml",
         "[[trigger]]\nid = \"t\"\nwhen = { event = \"game_start\" }\n"
         "then = [{ add = \"gold\", value = 1 }]\n"},
        {"triggers/none.toml", "[[trigger]]\nid = \"u\"\nwhen = { event = \"game_start\" }\n"},
        {"triggers/gone.toml", "[vars]\nx = 1\n"},
        {"dialogs/d.toml",
         "[[dialog]]\nid = \"g\"\ntitle = \"t\"\ntext = \"t\"\n"
         "[[dialog.choice]]\nid = \"c\"\ntext = \"t\"\n"
         "then = [{ set = \"gold\", value = 2 }]\n"},
        {"texts/en.toml", "gold = \"gold\"\n"},
    };
    const auto p = story_test::package_of(files);
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    std::map<std::string, std::string> texts(files.begin(), files.end());
    texts.erase("triggers/gone.toml");  // unreadable: skipped
    // The source captures the map by reference, so the text changed at the end of the test is seen
    // by the second call without building a new source.
    const TextSource source = [&](std::string_view path) -> std::optional<std::string> {
        const auto it = texts.find(std::string(path));
        if (it == texts.end()) return std::nullopt;
        return it->second;
    };
    const auto plan = rename_plan(p, "gold", "coins", source);
    ASSERT_TRUE(plan) << plan.error();
    // Each entry is a file with its complete new text, in path order. Files without a change are
    // absent, so whoever applies the plan writes only what differs.
    EXPECT_EQ(*plan, (RenamePlan{
                         {"dialogs/d.toml",
                          "[[dialog]]\nid = \"g\"\ntitle = \"t\"\ntext = \"t\"\n"
                          "[[dialog.choice]]\nid = \"c\"\ntext = \"t\"\n"
                          "then = [{ set = \"coins\", value = 2 }]\n"},
                         {"triggers/a.toml", "[vars]\ncoins = 5\n"},
                         {"triggers/b.toml",
                          "[[trigger]]\nid = \"t\"\nwhen = { event = \"game_start\" }\n"
                          "then = [{ add = \"coins\", value = 1 }]\n"},
                     }));
    // A story file that no longer parses stops the whole plan.
    texts["triggers/none.toml"] = "[[trigger]\n";
    // The broken file has nothing to do with gold, and the package p was read while it was still
    // valid. The plan fails all the same, so no rename is handed out that covers only some of the
    // files.
    EXPECT_FALSE(rename_plan(p, "gold", "coins", source));
}

TEST(StudioVars, RowRewriteKeepsDecoration) {
    // Two keys of one row may hold the name, and both are renamed. The blank before the comma
    // stays, but the value is made anew, so 'gold' in single quotes becomes "coins" in double
    // quotes.
    auto row = *studio::toml::parse_value("{ set = \"gold\" , value = 1, var = 'gold' }");
    bool changed = false;
    rename_row(row, "gold", "coins", changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(row.text(), "{ set = \"coins\" , value = 1, var = \"coins\" }");
    // The array holds a 3 between the rows: an element that is no table is passed over and written
    // back as it was.
    auto rows = *studio::toml::parse_value("[{ add = \"x\" }, 3, { add = \"gold\" }]");
    changed = false;
    rename_rows(rows, "gold", "coins", changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rows.text(), "[{ add = \"x\" }, 3, { add = \"coins\" }]");
    // The flag is passed by reference and shared between calls, so it is cleared before each one;
    // otherwise the true from the previous call would hide the result.
    changed = false;
    // The row is a table and not an array of rows, and no value in it is x either, so nothing is
    // renamed and the flag stays false.
    rename_rows(row, "x", "y", changed);
    EXPECT_FALSE(changed);
}

TEST(StudioVars, DeclareEditMakesOrSetsTheKey) {
    EXPECT_EQ(*studio::doc::apply_all("# story\n", {declare_edit("my_var")}),
              "# story\n\n[vars]\nmy_var = 0\n");
    // The edit sets the key and does not just add a missing one: a declared 4 becomes 0, with the
    // comment kept. Code that wants to keep an existing start value has to check for the variable
    // before using this edit.
    EXPECT_EQ(*studio::doc::apply_all("[vars]\nmy_var = 4  # kept\n", {declare_edit("my_var")}),
              "[vars]\nmy_var = 0  # kept\n");
}

}  // namespace vars_test
}  // namespace
