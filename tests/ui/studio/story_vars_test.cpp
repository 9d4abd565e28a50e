// The Variables tab: the type and start texts and the uses as tables; over
// temporary packages through the real workspace, "New variable" declaring
// the first free name in the right file, a rename across a trigger and a
// dialog file as one undoable step, and the refusals in the message log.
#include "ui/studio/story_vars.h"

#include <gtest/gtest.h>

#include "../../studio/story_pack.h"
#include "runtime/i18n.h"

namespace {
namespace studio_story_vars_test {

using namespace ui::studio;
using story_test::Folder;

// The Russian check runs under a language override that is set before it and cleared after it. The
// expectations around it are EXPECT and not ASSERT, so a mismatch still reaches the line that
// clears it and the tests that follow see the default language again.
TEST(StudioStoryVars, KindAndStart) {
    const auto var = [](pack::triggers::VarValue v) { return pack::triggers::Var{"x", v}; };
    EXPECT_EQ(story_vars::kind_and_start(var({true})), "flag: yes");
    EXPECT_EQ(story_vars::kind_and_start(var({false})), "flag: no");
    EXPECT_EQ(story_vars::kind_and_start(var({std::int64_t{3}})), "number: 3");
    EXPECT_EQ(story_vars::kind_and_start(var({std::int64_t{-40}})), "number: -40");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(story_vars::kind_and_start(var({true})), "флаг: да");
    i18n::OVERRIDE.slot() = std::nullopt;
}

// The text is laid out for the checks below. Trigger t2 stands before t1, so a list in file order
// can be told from one sorted by id. The variable gold is used by a condition, two actions and an
// event, while idle is only declared. The trailing comment on gold has to survive a rename.
const char* const TRIGGERS =
    "[vars]\n"
    "gold = 0 # the purse\n"
    "idle = false\n"
    "\n"
    "[[trigger]]\n"
    "id = \"t2\"\n"
    "when = { event = \"game_start\" }\n"
    "if = [{ var = \"gold\", op = \">=\", value = 3 }]\n"
    "then = [{ add = \"gold\", value = 1 }, { set = \"gold\", value = 2 }]\n"
    "\n"
    "[[trigger]]\n"
    "id = \"t1\"\n"
    "when = { event = \"var_changed\", var = \"gold\" }\n"
    "then = [{ give_gold = 5 }]\n";

// The use of gold sits in the `then` of a choice, two levels below the dialog, so finding or
// renaming it means walking into the choices.
const char* const DIALOGS =
    "[[dialog]]\n"
    "id = \"gate\"\n"
    "title = \"gate.title\"\n"
    "text = \"gate.text\"\n"
    "choice = [{ id = \"pay\", text = \"gate.pay\", then = [{ set = \"gold\", value = 0 }] }]\n";

// A usage holds trigger ids first and dialog ids second. The expected order is t1, t2 although t2
// comes first in the file.
TEST(StudioStoryVars, UsesByTriggerAndDialog) {
    Folder f({{"triggers/main.toml", TRIGGERS}, {"dialogs/gate.toml", DIALOGS}});
    const auto p = f.package();
    EXPECT_EQ(story_vars::usage_of(p, "gold"), (story_vars::Usage{{"t1", "t2"}, {"gate"}}))
        << "t2 uses it three times and is listed once";
    EXPECT_EQ(story_vars::usage_of(p, "idle"), story_vars::Usage{}) << "only its declaration";
}

// The same output vector goes through three calls. It has to stay empty through the first two,
// because the last check compares the whole vector with one message.
TEST(StudioStoryVars, NewVariablesTakeTheFirstFreeName) {
    Folder f({{"triggers/a.toml",
               "[[trigger]]\nid = \"t\"\nwhen = { event = \"game_start\" }\n"
               "then = [{ give_gold = 5 }]\n"},
              {"triggers/b.toml", "[vars]\nnew_var = 0\nnew_var_2 = 1\n"}});
    std::optional<std::string> trigger, dialog;
    std::vector<std::string> output;
    auto p = f.package();
    story_vars::declare_variable({f.ws, p, trigger, dialog, output});
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(output.empty()) << output.front();
    // new_var and new_var_2 are taken, so the count goes on to new_var_3. The line lands in
    // b.toml, which already has a [vars] table, although a.toml sorts before it.
    EXPECT_EQ(*f.ws.text_of("triggers/b.toml"),
              "[vars]\nnew_var = 0\nnew_var_2 = 1\nnew_var_3 = 0\n");
    EXPECT_EQ(f.ws.history.undo.back().label, "new variable");

    // No variable: the first triggers file; no triggers file: the message.
    Folder bare(story_test::Files{{"triggers/a.toml",
                                   "[[trigger]]\nid = \"t\"\nwhen = { event = \"game_start\" }\n"
                                   "then = [{ give_gold = 5 }]\n"}});
    p = bare.package();
    story_vars::declare_variable({bare.ws, p, trigger, dialog, output});
    EXPECT_NE(bare.ws.text_of("triggers/a.toml")->find("new_var = 0"), std::string::npos)
        << *bare.ws.text_of("triggers/a.toml");
    Folder none(story_test::Files{{"texts/en.toml", "a = \"A\"\n"}});
    p = none.package();
    story_vars::declare_variable({none.ws, p, trigger, dialog, output});
    EXPECT_EQ(output, std::vector<std::string>{"No triggers file in the package"});
}

// Both files must change under a single history entry, so that one undo cannot leave a trigger
// naming coins beside a dialog that still names gold.
TEST(StudioStoryVars, ARenameIsOneUndoableStepAcrossFiles) {
    Folder f({{"triggers/main.toml", TRIGGERS}, {"dialogs/gate.toml", DIALOGS}});
    std::optional<std::string> trigger, dialog;
    std::vector<std::string> output;
    const auto p = f.package();
    // The count is taken first, so the check asks for exactly one more step whatever the history
    // held at the start.
    const std::size_t steps = f.ws.history.undo.size();
    story_vars::rename_variable({f.ws, p, trigger, dialog, output}, "gold", "coins");
    ASSERT_TRUE(output.empty()) << output.front();
    ASSERT_EQ(f.ws.history.undo.size(), steps + 1);
    EXPECT_EQ(f.ws.history.undo.back().label, "rename gold to coins");
    EXPECT_NE(f.ws.text_of("triggers/main.toml")->find("coins = 0 # the purse"), std::string::npos);
    EXPECT_NE(f.ws.text_of("dialogs/gate.toml")->find("set = \"coins\""), std::string::npos);
    ASSERT_TRUE(f.ws.undo());
    // The whole text is compared and not just the name, so the undo must bring back spacing, order
    // and comments as well.
    EXPECT_EQ(*f.ws.text_of("triggers/main.toml"), TRIGGERS);
    EXPECT_EQ(*f.ws.text_of("dialogs/gate.toml"), DIALOGS);
    // A refused rename changes nothing and says why.
    story_vars::rename_variable({f.ws, p, trigger, dialog, output}, "gold", "idle");
    // The name idle is already declared in the same file, which is why the rename is refused. The
    // package read before the first rename still fits here, since the undo put the texts back.
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(*f.ws.text_of("triggers/main.toml"), TRIGGERS);
}

}  // namespace studio_story_vars_test
}  // namespace
