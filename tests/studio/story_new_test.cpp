// New triggers, dialogs and choices: their free names, the files they go
// to, their steps, and those steps applied through the workspace.
#include "studio/story_new.h"

#include <gtest/gtest.h>

#include "story_pack.h"

namespace {
namespace story_new_test {

using namespace studio::story;
using story_test::package_of;

// The event is fixed because these tests look only at ids, maps and files.
std::string trigger(const std::string& id, const std::string& map) {
    return "[[trigger]]\nid = \"" + id + "\"\nmap = \"" + map +
           "\"\nwhen = { event = \"game_start\" }\n";
}

// Takes at most 6 choices, the length of `names`. Any count from 1 up uses the id "choice", so the
// next free name for a choice is then "choice_2".
std::string dialog(const std::string& id, int choices) {
    std::string out = "[[dialog]]\nid = \"" + id + "\"\ntitle = \"t\"\ntext = \"t\"\n";
    const char* names[] = {"choice", "yes", "c3", "c4", "c5", "c6"};
    for (int i = 0; i < choices; ++i)
        out += "[[dialog.choice]]\nid = \"" + std::string(names[i]) + "\"\ntext = \"t\"\n";
    return out;
}

// Shows a step as its sort and its path, in order, so a test can check that a file is created
// before it is edited.
std::vector<std::string> paths(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const Step& s : steps)
        out.push_back((std::holds_alternative<Step::NewFile>(s.change) ? "new " : "edit ") +
                      s.path());
    return out;
}

TEST(StudioStoryNew, FreeNamesAndTriggerIds) {
    // The gap at 3 is what matters: the search takes the first free number, not one past the
    // highest, so the answer is "gate_3" and not "gate_5".
    const std::vector<std::string> taken = {"gate", "gate_2", "gate_4"};
    EXPECT_EQ(free_name(taken, "gate"), "gate_3");
    EXPECT_EQ(free_name(taken, "inn"), "inn");
    EXPECT_EQ(free_name({}, "choice"), "choice");
    // Trigger ids carry a number from the start, unlike free_name, which first tries the bare
    // word.
    EXPECT_EQ(free_trigger_id(package_of({})), "trigger_1");
    EXPECT_EQ(free_trigger_id(package_of({{"triggers/a.toml", trigger("trigger_1", "north") +
                                                                  trigger("trigger_3", "south")}})),
              "trigger_2");
}

TEST(StudioStoryNew, TheTriggersFileOfAMap) {
    using V = std::vector<std::string>;
    // The map's triggers stand in story.toml: a new one goes there too.
    const auto in_story = package_of({{"triggers/story.toml", trigger("a", "north")},
                                      {"triggers/north.toml", trigger("b", "south")}});
    // The map named inside the triggers decides, not the file name: triggers/north.toml exists but
    // holds only a trigger of south, so it is passed over.
    EXPECT_EQ(trigger_file(in_story, "north").first, "triggers/story.toml");
    // The second value is false here, where the file already exists and needs no creation.
    EXPECT_FALSE(trigger_file(in_story, "north").second);
    // Neither triggers nor the file: its creation, then the trigger.
    const auto bare = package_of({});
    const auto [id, steps] = new_trigger_steps(bare, "north");
    EXPECT_EQ(id, "trigger_1");
    // The order is binding: steps are applied one by one, and the edit needs the file that the
    // first step makes.
    EXPECT_EQ(paths(steps), (V{"new triggers/north.toml", "edit triggers/north.toml"}));
    EXPECT_EQ(std::get<Step::NewFile>(steps[0].change).text,
              "# The triggers of the map north: when the story moves, and what it does.\n");
    // The file there, empty of triggers: the trigger alone.
    const auto empty = package_of({{"triggers/north.toml", "# nothing yet\n"}});
    // A file that holds only a comment still counts as existing, so no creation step comes and its
    // text is kept.
    EXPECT_EQ(paths(new_trigger_steps(empty, "north").second), (V{"edit triggers/north.toml"}));
}

TEST(StudioStoryNew, NewDialogSteps) {
    using V = std::vector<std::string>;
    // "ru" is listed before "en", yet the steps below take en first. The .txt file in the same
    // folder is no language file and gets no step.
    const story_test::Files two_langs = {{"texts/ru.toml", "a = \"б\"\n"},
                                         {"texts/en.toml", "a = \"b\"\n"},
                                         {"texts/notes.txt", "x"}};
    // A copy, so that `two_langs` can be used again below without the dialogs file.
    story_test::Files with_file = two_langs;
    with_file.push_back(
        {"dialogs/north.toml", dialog("new_dialog", 0) + dialog("new_dialog_2", 0)});
    const auto [id, steps] = new_dialog_steps(package_of(with_file), "north");
    // "new_dialog" and "new_dialog_2" are taken, which leaves 3 as the first free number.
    EXPECT_EQ(id, "new_dialog_3");
    // Two edits for each language, one for the title and one for the text, and the dialog itself
    // last.
    EXPECT_EQ(paths(steps), (V{"edit texts/en.toml", "edit texts/en.toml", "edit texts/ru.toml",
                               "edit texts/ru.toml", "edit dialogs/north.toml"}));
    const auto without = new_dialog_steps(package_of(two_langs), "north");
    EXPECT_EQ(without.first, "new_dialog");
    // The same steps as above, with the creation of the dialogs file put in front.
    EXPECT_EQ(paths(without.second),
              (V{"new dialogs/north.toml", "edit texts/en.toml", "edit texts/en.toml",
                 "edit texts/ru.toml", "edit texts/ru.toml", "edit dialogs/north.toml"}));
    EXPECT_EQ(std::get<Step::NewFile>(without.second[0].change).text,
              "# The dialogs of the map north: windows the story opens, with their choices.\n");
}

TEST(StudioStoryNew, NewChoiceSteps) {
    using V = std::vector<std::string>;
    // The three dialogs stand around the limit of 5 choices: two and four leave room for one more,
    // five does not.
    const auto p =
        package_of({{"texts/en.toml", "a = \"b\"\n"},
                    {"dialogs/d.toml", dialog("gate", 2) + dialog("four", 4) + dialog("five", 5)}});
    const auto gate = add_choice_steps(p, "gate");
    ASSERT_TRUE(gate);
    // The dialog has "choice" and "yes"; only the first is in the way of the new name, so the
    // number follows the name and not the count of choices.
    EXPECT_EQ(gate->first, "choice_2");
    EXPECT_EQ(paths(gate->second), (V{"edit texts/en.toml", "edit dialogs/d.toml"}));
    const auto four = add_choice_steps(p, "four");
    ASSERT_TRUE(four);
    EXPECT_EQ(four->first, "choice_2");
    const auto five = add_choice_steps(p, "five");
    // Must stop the test here, because error() may be read only when there is no value.
    ASSERT_FALSE(five);
    EXPECT_EQ(five.error(), "a window shows at most 5 choices");
    const auto none = add_choice_steps(p, "hall");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no dialog `hall`");
    // Without language files only the dialog changes.
    const auto no_texts = package_of({{"dialogs/d.toml", dialog("gate", 0)}});
    const auto bare = add_choice_steps(no_texts, "gate");
    ASSERT_TRUE(bare);
    // With no choices yet, the bare word is free and takes no number.
    EXPECT_EQ(bare->first, "choice");
    EXPECT_EQ(paths(bare->second), (V{"edit dialogs/d.toml"}));
}

// The steps applied through the workspace change only what they add.
TEST(StudioStoryNew, StepsAppliedThroughTheWorkspace) {
    // Comments, an inline comment, blank lines and non-ASCII text are in the input so that the
    // full-text comparisons below show whether an edit disturbs them.
    story_test::Folder f({
        {"texts/en.toml", "# English.\nintro = \"Hello\"\n"},
        {"texts/ru.toml", "intro = \"Привет\"\n"},
        {"triggers/story.toml",
         "# The story.\n[[trigger]]\nid = \"trigger_1\"\nmap = \"north\"  # the first map\n"
         "when = { event = \"day_start\" }\n"},
        {"dialogs/north.toml",
         "# North.\n[[dialog]]\nid = \"gate\"\ntitle = \"gate.title\"\n"
         "text = \"gate.text\"\n\n[[dialog.choice]]\nid = \"choice\"\n"
         "text = \"gate.choice\"\n"},
    });
    auto p = f.package();
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;

    // "trigger_1" is taken in story.toml, and since north's trigger stands there, the new one is
    // added to that file.
    const auto [tid, tsteps] = new_trigger_steps(p, "north");
    EXPECT_EQ(tid, "trigger_2");
    ASSERT_EQ(f.apply(tsteps), "");
    EXPECT_EQ(f.text("triggers/story.toml"),
              "# The story.\n[[trigger]]\nid = \"trigger_1\"\nmap = \"north\"  # the first map\n"
              "when = { event = \"day_start\" }\n\n[[trigger]]\nid = \"trigger_2\"\n"
              "map = \"north\"\nwhen = { event = \"game_start\" }\n");

    // `p` was read before the trigger was added. That does no harm here, since the trigger step
    // touched neither the dialogs nor the texts.
    const auto choice = add_choice_steps(p, "gate");
    ASSERT_TRUE(choice);
    ASSERT_EQ(f.apply(choice->second), "");
    // "gate" is the last dialog of the file, so its new choice lands at the end. The choice's
    // `text` is a key into the language files, made of the dialog id and the choice id.
    EXPECT_EQ(f.text("dialogs/north.toml"),
              "# North.\n[[dialog]]\nid = \"gate\"\ntitle = \"gate.title\"\n"
              "text = \"gate.text\"\n\n[[dialog.choice]]\nid = \"choice\"\n"
              "text = \"gate.choice\"\n\n[[dialog.choice]]\nid = \"choice_2\"\n"
              "text = \"gate.choice_2\"\n");

    // Read again, because the language files have changed since `p` was built and the next steps
    // edit them.
    p = f.package();
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    const auto [did, dsteps] = new_dialog_steps(p, "south");
    EXPECT_EQ(did, "new_dialog");
    ASSERT_EQ(f.apply(dsteps), "");
    EXPECT_EQ(f.text("dialogs/south.toml"),
              "# The dialogs of the map south: windows the story opens, with their choices.\n"
              "\n[[dialog]]\nid = \"new_dialog\"\ntitle = \"new_dialog.title\"\n"
              "text = \"new_dialog.text\"\n");
    // The key "gate.choice_2" is stored as `choice_2` in a table `[gate]`, and its first text is
    // the bare id. The title and text of the new dialog share one table.
    EXPECT_EQ(f.text("texts/en.toml"),
              "# English.\nintro = \"Hello\"\n\n[gate]\nchoice_2 = \"choice_2\"\n\n"
              "[new_dialog]\ntitle = \"new_dialog\"\ntext = \"new_dialog\"\n");
    // The same placeholder goes into the second language, and the Cyrillic line stays as it was.
    EXPECT_EQ(f.text("texts/ru.toml"),
              "intro = \"Привет\"\n\n[gate]\nchoice_2 = \"choice_2\"\n\n"
              "[new_dialog]\ntitle = \"new_dialog\"\ntext = \"new_dialog\"\n");
    // A map without a triggers file: the file is made with its header.
    ASSERT_EQ(f.apply(new_trigger_steps(f.package(), "south").second), "");
    // The id is "trigger_3" although south had no trigger before: ids are counted over the whole
    // package, where north already holds 1 and 2.
    EXPECT_EQ(f.text("triggers/south.toml"),
              "# The triggers of the map south: when the story moves, and what it does.\n"
              "\n[[trigger]]\nid = \"trigger_3\"\nmap = \"south\"\n"
              "when = { event = \"game_start\" }\n");
    // What was written reads back as the package expects.
    p = f.package();
    EXPECT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    // The table and its key read back as one dotted key, the form in which the dialog names its
    // title.
    EXPECT_EQ(p.texts.at("en").at("new_dialog.title"), "new_dialog");
    // dialogs/south.toml comes after dialogs/north.toml, so the new dialog is the last one.
    EXPECT_EQ(p.dialogs.back().value.id, "new_dialog");
    ASSERT_EQ(p.triggers.size(), 3u);
    // "south.toml" sorts before "story.toml", since "o" comes before "t".
    EXPECT_EQ(p.triggers.front().value.id, "trigger_3");  // triggers/south.toml comes first
}

}  // namespace story_new_test
}  // namespace
