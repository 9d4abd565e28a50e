// The Triggers tab's trigger making through the real workspace: a new
// trigger and one from each template, each selected once made; a making
// that fails at its second step keeping the first step's change and
// logging one message; and the template titles.
#include "ui/studio/story_ws.h"

#include <gtest/gtest.h>

#include "../../studio/story_pack.h"
#include "runtime/i18n.h"
#include "studio/story_new.h"
#include "studio/templates.h"
#include "studio/vars.h"

namespace {
namespace studio_story_ws_test {

using namespace ui::studio;
using story_test::Folder;

// The lookup goes by the exact English title. The lower-case spelling comes back unchanged even in
// Russian, so a template title edited without its translation would show in English. The first
// check asks for a difference only, leaving the Russian wording free to change.
TEST(StudioStoryWs, TemplateTitles) {
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_NE(story_ws::template_title("Every week: message"), "Every week: message");
    EXPECT_EQ(story_ws::template_title("every week: message"), "every week: message");
    i18n::OVERRIDE.slot() = std::nullopt;
    EXPECT_EQ(story_ws::template_title("Every week: message"), "Every week: message");
}

TEST(StudioStoryWs, NewTriggersAreMadeAndSelected) {
    Folder f({{"maps/north/map.toml", story_test::map_text(story_test::army("raiders"))},
              {"texts/en.toml", "a = \"A\"\n"}});
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    // The package is not const because it is read again before each template. Steps are worked out
    // from the package handed in, so one read before the last making would not contain the trigger
    // just added.
    auto p = f.package();
    story_ws::create_trigger({f.ws, &p, map, chosen, output}, "New trigger",
                             story_ws::Made(::studio::story::new_trigger_steps(p, "north")));
    ASSERT_TRUE(output.empty()) << output.front();
    ASSERT_TRUE(chosen);
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test. The selection is the trigger's id behind "t:".
    EXPECT_EQ(chosen->rfind("t:", 0), 0u);
    for (const auto& t : ::studio::templates::TEMPLATES) {
        p = f.package();
        // Without the reset, the selection left by the previous template would satisfy the check
        // even if this making selected nothing.
        chosen.reset();
        story_ws::create_trigger({f.ws, &p, map, chosen, output}, "From template",
                                 ::studio::story::template_steps(p, "north", t.text));
        ASSERT_TRUE(output.empty()) << t.title << ": " << output.front();
        ASSERT_TRUE(chosen) << t.title;
        // The new trigger is in the package read again.
        const auto again = f.package();
        bool found = false;
        // The sum is formed first, then compared, then or-ed into found, so one match anywhere in
        // the list is enough.
        for (const auto& trig : again.triggers) found |= "t:" + trig.value.id == *chosen;
        EXPECT_TRUE(found) << t.title << " " << *chosen;
    }
    EXPECT_EQ(f.ws.history.undo.back().label, "From template");
}

// The header in broken.toml lacks its second closing bracket, so the file is not valid TOML and an
// edit of it must fail. The step before it creates a separate file and can succeed alone.
TEST(StudioStoryWs, AFailingStepKeepsTheEarlierOnes) {
    Folder f({{"maps/north/map.toml", story_test::map_text()},
              {"triggers/broken.toml", "[[trigger]\n"}});
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    const auto p = f.package();
    using Step = ::studio::story::Step;
    // Order matters here: the good step goes first, so that there is a change to keep when the
    // second one fails.
    std::vector<Step> steps{
        Step{Step::NewFile{"triggers/new.toml", "# new\n"}},
        Step{Step::EditFile{"triggers/broken.toml", {::studio::vars::declare_edit("x")}}}};
    story_ws::create_trigger({f.ws, &p, map, chosen, output}, "New trigger",
                             story_ws::Made(std::pair{std::string("t"), steps}));
    EXPECT_EQ(output.size(), 1u);
    // The outcome names the id "t", yet nothing is selected, because the selection is made only
    // when the steps have gone through.
    EXPECT_FALSE(chosen);
    EXPECT_EQ(f.text("triggers/new.toml"), "# new\n");
    // An outcome that is an error only logs it.
    story_ws::create_trigger({f.ws, &p, map, chosen, output}, "New trigger",
                             story_ws::Made(base::err(std::string("no free id"))));
    EXPECT_EQ(output.back(), "no free id");
}

::studio::toml::Value row_of(const std::string& text) {
    auto v = ::studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

// The arguments after the id are the edits of `when`, `if` and `then` in that order. Each is one
// of three things: unchanged, a new list of rows, or a message for the log that yields no edit.
TEST(StudioStoryWs, AFramesFormEditsAreOneChange) {
    const std::string triggers =
        "[[trigger]]\nid = \"gate\"\nwhen = { event = \"game_start\" }\n"
        "if = [{ random = 30 }]\nthen = [{ give_gold = 5 }]  # the reward\n";
    Folder f({{"maps/north/map.toml", story_test::map_text()}, {"triggers/north.toml", triggers}});
    namespace forms = story_forms;
    std::vector<std::string> output;
    // Two rows changed in one frame: one "trigger form" step.
    const auto edits = story_ws::form_edits(
        "gate", forms::row_edit::Unchanged{}, forms::list_edit::Rows{{row_of("{ random = 40 }")}},
        forms::list_edit::Rows{{row_of("{ give_gold = 7 }")}}, output);
    // Both lists travel in one apply_doc call, and that is what makes them one undo step. Two
    // calls would leave the user undoing a single frame's work twice.
    const std::size_t steps = f.ws.history.undo.size();
    ASSERT_TRUE(f.ws.apply_doc("triggers/north.toml", "trigger form", edits));
    EXPECT_EQ(f.ws.history.undo.size(), steps + 1);
    EXPECT_EQ(f.ws.history.undo.back().label, "trigger form");
    const std::string now = f.text("triggers/north.toml");
    EXPECT_NE(now.find("random = 40"), std::string::npos) << now;
    EXPECT_NE(now.find("give_gold = 7"), std::string::npos) << now;
    // The only action removed: the trigger loses `then`; a message is only
    // logged.
    const auto emptied =
        story_ws::form_edits("gate", forms::row_edit::Message{"`x` is wrong"},
                             forms::list_edit::Unchanged{}, forms::list_edit::Rows{}, output);
    // The earlier form_edits call shared this vector and had nothing to say, so the message stands
    // alone. An empty Rows differs from Unchanged: the first takes the key out of the trigger, the
    // second leaves it as it is.
    EXPECT_EQ(output, std::vector<std::string>{"`x` is wrong"});
    ASSERT_TRUE(f.ws.apply_doc("triggers/north.toml", "trigger form", emptied));
    // A search of the whole file is enough, since no other word in it contains "then"; the comment
    // "# the reward" has a space after "the".
    EXPECT_EQ(f.text("triggers/north.toml").find("then"), std::string::npos)
        << f.text("triggers/north.toml");
}

}  // namespace studio_story_ws_test
}  // namespace
