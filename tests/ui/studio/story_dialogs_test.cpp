// The Dialogs tab's preview helpers and the Triggers list's search, as
// tables over rows written as TOML.
#include "ui/studio/story_dialogs.h"

#include <gtest/gtest.h>

#include "runtime/i18n.h"
#include "ui/studio/icons.h"
#include "ui/studio/story_ws.h"

namespace {
namespace studio_story_dialogs_test {

using namespace ui::studio::story_dialogs;
namespace toml = ::studio::toml;

// Returns the parsed value by copy, so the tables below can build a row in place from one line of
// text; the text itself goes into the failure message.
toml::Value row(const std::string& text) {
    auto v = toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

// A dialog beats an ending wherever the two stand: of give_gold, ending "win" and dialog "next",
// the target shown is "next". With neither, the word for the end is shown in the current language.
TEST(StudioStoryDialogs, TargetAndConditionTexts) {
    const std::string arrow = ui::studio::icons::text(0xE06C) + " ";
    const std::vector<toml::Value> to_dialog{row("{ give_gold = 5 }"), row("{ ending = \"win\" }"),
                                             row("{ dialog = \"next\" }")};
    EXPECT_EQ(target_text(to_dialog), arrow + "next") << "a dialog before an ending";
    EXPECT_EQ(target_text(std::vector<toml::Value>{row("{ ending = \"win\" }")}), arrow + "win");
    EXPECT_EQ(target_text({}), arrow + "end");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(target_text({}), arrow + "конец");
    // The override outlives the test, so it is cleared here; otherwise later tests would read
    // Russian texts.
    i18n::OVERRIDE.slot() = std::nullopt;
    EXPECT_EQ(cond_text(row("{ var = \"gold_found\", op = \">=\", value = 3 }")),
              "gold_found >= 3");
    EXPECT_EQ(cond_text(row("{ var = \"met\", value = true }")), "met = true");
    EXPECT_EQ(cond_text(row("{ var = \"name\", value = \"x\" }")), "name = x");
    // A condition without `op` reads as "=", and one without `value` keeps the trailing space
    // after it. A row with no `var` falls back to its own text.
    EXPECT_EQ(cond_text(row("{ var = \"bare\" }")), "bare = ");
    EXPECT_EQ(cond_text(row("{ random = 30 }")), "{ random = 30 }");
}

TEST(StudioStoryDialogs, HoldsAtTheStartingValues) {
    // The types matter as much as the values: gold is held as an integer and met as a bool, and
    // the cases below compare across the two.
    const std::map<std::string, Start> starts{{"gold", std::int64_t{5}}, {"met", false}};
    struct Case {
        const char* row;
        // Empty when the starting values cannot decide the row: an unknown operator, a value of
        // another type, an undeclared variable, or a condition that reads no variable.
        std::optional<bool> holds;
    };
    // A missing `op` means equality, so gold at 5 holds for `value = 5`. Bools take only equality
    // and inequality here: `>` on met has no answer, and 0 does not count as false.
    for (const Case& c : {
             Case{"{ var = \"gold\", value = 5 }", true},
             Case{"{ var = \"gold\", op = \"==\", value = 4 }", false},
             Case{"{ var = \"gold\", op = \"!=\", value = 4 }", true},
             Case{"{ var = \"gold\", op = \"<\", value = 5 }", false},
             Case{"{ var = \"gold\", op = \"<=\", value = 5 }", true},
             Case{"{ var = \"gold\", op = \">\", value = 4 }", true},
             Case{"{ var = \"gold\", op = \">=\", value = 6 }", false},
             Case{"{ var = \"gold\", op = \"~\", value = 5 }", std::nullopt},
             Case{"{ var = \"gold\", value = true }", std::nullopt},
             Case{"{ var = \"met\", value = false }", true},
             Case{"{ var = \"met\", op = \"!=\", value = false }", false},
             Case{"{ var = \"met\", op = \">\", value = false }", std::nullopt},
             Case{"{ var = \"met\", value = 0 }", std::nullopt},
             Case{"{ var = \"undeclared\", value = 1 }", std::nullopt},
             Case{"{ random = 30 }", std::nullopt},
         })
        EXPECT_EQ(holds(row(c.row), starts), c.holds) << c.row;
}

TEST(StudioStoryDialogs, TextsAndTheShownDialog) {
    pack::load::Package p;
    p.texts["en"] = {{"gate.title", "The gate"}};
    EXPECT_EQ(text_or_key(p, "en", "gate.title"), "The gate");
    EXPECT_EQ(text_or_key(p, "en", "gate.text"), "gate.text");
    // The text exists in English only, and asking for Russian gives the key, not the English text.
    EXPECT_EQ(text_or_key(p, "ru", "gate.title"), "gate.title");
    const std::vector<std::string> listed{"gate", "king"};
    EXPECT_EQ(shown_dialog(listed, std::string("king")), "king");
    EXPECT_EQ(shown_dialog(listed, std::string("gone")), "gate") << "no longer listed";
    EXPECT_EQ(shown_dialog(listed, std::nullopt), "gate");
    // With nothing listed there is no first dialog to fall back to, so even a remembered choice
    // gives none.
    EXPECT_EQ(shown_dialog({}, std::string("gate")), std::nullopt);
    // Both files declare gold, first as 1 and then as 7; the order in `vars` decides, not the
    // file.
    p.vars.push_back({"a.toml", {"gold", {std::int64_t{1}}}, 1});
    p.vars.push_back({"b.toml", {"gold", {std::int64_t{7}}}, 1});
    EXPECT_EQ(starting_values(p).at("gold"), Start(std::int64_t{7})) << "the later one wins";
}

TEST(StudioStoryTriggers, TheSearchIsFolded) {
    using ui::studio::story_ws::trigger_shown;
    // Case is ignored and a match may start anywhere in the id, as "wak" does; an empty search
    // shows the trigger.
    EXPECT_TRUE(trigger_shown("GUARD", "guard_wakes"));
    EXPECT_TRUE(trigger_shown("", "guard_wakes"));
    EXPECT_TRUE(trigger_shown("wak", "guard_wakes"));
    EXPECT_FALSE(trigger_shown("gate", "guard_wakes"));
}

}  // namespace studio_story_dialogs_test
}  // namespace
