// Story templates: their placeholders, the trigger's keys, and the steps
// that add a template's trigger with what it needs.
#include "studio/templates.h"

#include <gtest/gtest.h>

#include "pack/aliases/aliases.h"
#include "rules/game/game.h"
#include "rules/triggers/compile.h"
#include "rules/triggers/runner.h"
#include "story_pack.h"
#include "studio/story_drafts.h"

namespace {
namespace templates_test {

using namespace studio::templates;
using studio::story::Step;
using studio::story::template_steps;

// Finds a template by its exact title and returns a view of its text. A title that matches nothing
// records a non-fatal failure and yields an empty view, so the calling test runs on and fails
// again at its own check of the result.
std::string_view text_of(std::string_view title) {
    for (const Template& t : TEMPLATES)
        if (t.title == title) return t.text;
    ADD_FAILURE() << title;
    return {};
}

// Flattens steps into "new <path>" or "edit <path>", keeping order and repeats. Two edits of one
// file stay two entries, so a comparison with this list also pins how the work is split and that a
// file is made before it is edited.
std::vector<std::string> paths(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const Step& s : steps)
        out.push_back((std::holds_alternative<Step::NewFile>(s.change) ? "new " : "edit ") +
                      s.path());
    return out;
}

TEST(StudioTemplates, DialogChoiceOnABarePackage) {
    // Nothing but a text file with one comment and a map: no trigger, dialog or variable that the
    // template could borrow, so it has to bring all of them.
    story_test::Folder f(
        {{"texts/en.toml", "# English.\n"}, {"maps/north/map.toml", story_test::map_text()}});
    const auto p = f.package();
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty list. The same holds for the other checks of this form.
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    const auto made = template_steps(p, "north", text_of("Dialog choice: set a variable"));
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made->first, "trigger_1");
    // Both new files come first, since later steps edit them. Two text edits stand before the
    // first dialog edit and one before the second. The files end up with three text keys, a dialog
    // with one choice, a variable and a trigger, which accounts for the seven edits.
    EXPECT_EQ(
        paths(made->second),
        (std::vector<std::string>{
            "new triggers/north.toml", "new dialogs/north.toml", "edit texts/en.toml",
            "edit texts/en.toml", "edit dialogs/north.toml", "edit texts/en.toml",
            "edit dialogs/north.toml", "edit triggers/north.toml", "edit triggers/north.toml"}));
    // An empty string from apply means every step went in. The steps change the folder and not p,
    // so the result has to be read from f.
    ASSERT_EQ(f.apply(made->second), "");
    // With no variable in the package the placeholder name my_var is kept and declared as 0, while
    // the trigger sets it to 1. The declaration has to be there for the package to read back
    // without a report.
    EXPECT_EQ(f.text("triggers/north.toml"),
              "# The triggers of the map north: when the story moves, and what it does.\n"
              "\n[vars]\nmy_var = 0\n"
              "\n[[trigger]]\nid = \"trigger_1\"\nmap = \"north\"\n"
              "when = { event = \"dialog_choice\", dialog = \"new_dialog\", choice = \"choice\" }\n"
              "then = [{ set = \"my_var\", value = 1 }]\n");
    // The title, the text and the choice's text are dotted keys, not words to show.
    // new_dialog.title, for example, leads to the key title under [new_dialog] in the language
    // file checked below.
    EXPECT_EQ(f.text("dialogs/north.toml"),
              "# The dialogs of the map north: windows the story opens, with their choices.\n"
              "\n[[dialog]]\nid = \"new_dialog\"\ntitle = \"new_dialog.title\"\n"
              "text = \"new_dialog.text\"\n\n[[dialog.choice]]\nid = \"choice\"\n"
              "text = \"new_dialog.choice\"\n");
    EXPECT_EQ(f.text("texts/en.toml"),
              "# English.\n\n[new_dialog]\ntitle = \"new_dialog\"\ntext = \"new_dialog\"\n"
              "choice = \"choice\"\n");
    // The package reads what was written, with no problem.
    const auto after = f.package();
    EXPECT_TRUE(after.report.items.empty()) << after.report.items.front().message;
    // An empty report alone would also fit a package that skipped the new tables, so the trigger
    // and the variable are counted too.
    ASSERT_EQ(after.triggers.size(), 1u);
    ASSERT_EQ(after.vars.size(), 1u);
}

TEST(StudioTemplates, TheOtherTemplates) {
    const std::string gate =
        "[[dialog]]\nid = \"gate\"\ntitle = \"t\"\ntext = \"t\"\n"
        "[[dialog.choice]]\nid = \"pay\"\ntext = \"t\"\n[[dialog.choice]]\nid = \"fight\"\n"
        "text = \"t\"\n";
    // This dialog has no choice, and its file dialogs/a.toml sorts before dialogs/north.toml,
    // which makes it the first dialog of the whole package.
    const std::string bare = "[[dialog]]\nid = \"quiet\"\ntitle = \"t\"\ntext = \"t\"\n";
    // The file is not named after a map, yet it holds a trigger of north, so new triggers for
    // north are added here and no triggers/north.toml is made. The id trigger_1 is taken, and seen
    // is written before alpha so that file order and name order differ.
    const std::string triggers =
        "[vars]\nseen = false\nalpha = 1\n\n[[trigger]]\nid = \"trigger_1\"\nmap = \"north\"\n"
        "when = { event = \"game_start\" }\n";
    // South has two armies and north has none, which gives the army template one map with a
    // candidate and one without.
    story_test::Folder f({{"maps/north/map.toml", story_test::map_text()},
                          {"maps/south/map.toml", story_test::map_text(story_test::army("wolves") +
                                                                       story_test::army("bears"))},
                          {"dialogs/a.toml", bare},
                          {"dialogs/north.toml", gate},
                          {"triggers/story.toml", triggers}});
    // Every template_steps call below works from this one reading. What f.apply writes later is
    // not seen by p, so the cases do not depend on each other.
    const auto p = f.package();
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;

    // The map's dialogs file holds gate with its choices: no dialog step.
    const auto hero = template_steps(p, "north", text_of("Hero enters an area: dialog"));
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->first, "trigger_2");
    EXPECT_EQ(paths(hero->second), (std::vector<std::string>{"edit triggers/story.toml"}));
    ASSERT_EQ(f.apply(hero->second), "");
    // The old content must come back unchanged as a prefix, with the new trigger after one blank
    // line. Only my_dialog, the id and the map were filled in; the position [10, 10] is the
    // template's own.
    EXPECT_EQ(f.text("triggers/story.toml"),
              triggers +
                  "\n[[trigger]]\nid = \"trigger_2\"\nmap = \"north\"\n"
                  "when = { event = \"hero_enters\", at = [10, 10] }\n"
                  "then = [{ dialog = \"gate\" }]\n");

    // South has no dialogs file: the package's first dialog, without
    // choices, gets one though the trigger only opens it.
    const auto week = template_steps(p, "south", text_of("Every week: message"));
    ASSERT_TRUE(week);
    EXPECT_EQ(paths(week->second),
              (std::vector<std::string>{"new triggers/south.toml", "edit dialogs/a.toml",
                                        "edit triggers/south.toml"}));
    // The trigger is appended by the last step, so back() reaches it. Its fields stand in the
    // template's order id, map, when, then, which makes index 3 the actions and, further down,
    // index 2 the event.
    const auto& pushed = std::get<Step::EditFile>(week->second.back().change).edits;
    const auto& fields = std::get<studio::doc::Append>(pushed[0]).fields;
    EXPECT_EQ(fields[3].second.text(), "[{ dialog = \"quiet\" }]");

    // Armies: the map's first; without armies the placeholder stays.
    const auto won = template_steps(p, "south", text_of("Army defeated: victory"));
    ASSERT_TRUE(won);
    const auto& won_fields =
        std::get<studio::doc::Append>(std::get<Step::EditFile>(won->second.back().change).edits[0])
            .fields;
    EXPECT_EQ(won_fields[2].second.text(), "{ event = \"army_defeated\", army = \"wolves\" }");
    // A map without armies is no error: the steps are still made, and the author is left with the
    // placeholder name to replace.
    const auto north_won = template_steps(p, "north", text_of("Army defeated: victory"));
    const auto& north_fields =
        std::get<studio::doc::Append>(
            std::get<Step::EditFile>(north_won->second.back().change).edits[0])
            .fields;
    EXPECT_EQ(north_fields[2].second.text(), "{ event = \"army_defeated\", army = \"my_army\" }");

    // A package with variables: the first declared one, nothing declared.
    const auto choice = template_steps(p, "north", text_of("Dialog choice: set a variable"));
    ASSERT_TRUE(choice);
    // gate already has a choice and the package already has variables, so neither a dialog, a text
    // nor a declaration is added. One edit remains, against nine steps on the bare package.
    EXPECT_EQ(paths(choice->second), (std::vector<std::string>{"edit triggers/story.toml"}));
    const auto& choice_fields = std::get<studio::doc::Append>(
                                    std::get<Step::EditFile>(choice->second.back().change).edits[0])
                                    .fields;
    // Again trigger_2, although the hero template has already written a trigger with that id into
    // the folder: p was read before that.
    EXPECT_EQ(choice_fields[0].second.text(), "\"trigger_2\"");
    EXPECT_EQ(choice_fields[1].second.text(), "\"north\"");
    EXPECT_EQ(choice_fields[2].second.text(),
              "{ event = \"dialog_choice\", dialog = \"gate\", choice = \"pay\" }");
    // (a file's variables stand in the package in byte order of their names)
    EXPECT_EQ(choice_fields[3].second.text(), "[{ set = \"alpha\", value = 1 }]");
}

// The weekly template's trigger, as written into the package, read back,
// compiled and run: it opens its dialog at every week's start, not only the
// first.
TEST(StudioTemplates, TheWeeklyMessageOpensEveryWeek) {
    story_test::Folder f(
        {{"maps/north/map.toml", story_test::map_text()},
         {"dialogs/north.toml", "[[dialog]]\nid = \"news\"\ntitle = \"t\"\ntext = \"t\"\n"}});
    // The dialog news has no choices, so these steps also give it one, as in the case of south
    // above.
    const auto made = template_steps(f.package(), "north", text_of("Every week: message"));
    ASSERT_TRUE(made) << made.error();
    ASSERT_EQ(f.apply(made->second), "");
    const auto p = f.package();
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    // The story is compiled from the package as read back from the files, so the test covers the
    // written text and not just the steps in memory.
    auto story = rules::triggers::compile::compile(
        p.story(), "en", "north", pack::resolve::Resolve{}, 1, pack::aliases::table());
    ASSERT_TRUE(story);
    rules::game::Game g;
    rules::triggers::attach_story(g, std::make_shared<const rules::triggers::Story>(*story));
    // One pass would not tell a repeating trigger from one that fires a single time; the second
    // week does. Both passes use the same game, so whatever the first leaves behind is still
    // there.
    for (int week = 1; week <= 2; ++week) {
        const auto events = rules::triggers::story_events(g, rules::triggers::WeekStart{});
        // The list starts empty each week, so the comparison asks for exactly one opened dialog
        // per week, not for a running total.
        std::vector<std::string> opened;
        for (const auto& e : events)
            if (const auto* d = std::get_if<rules::triggers::PendingDialog>(&e))
                opened.push_back(d->id);
        EXPECT_EQ(opened, std::vector<std::string>{"news"}) << "week " << week;
    }
}

TEST(StudioTemplates, PlaceholdersAreFilledAsStrings) {
    const std::string_view text = text_of("Dialog choice: set a variable");
    // Ordinary ids: the values between the quotes, byte for byte.
    EXPECT_EQ(fill_placeholders(text, {"gate", "pay", std::nullopt, "gold"}),
              "[[trigger]]\nid = \"my_trigger\"\nmap = \"my_map\"\n"
              "when = { event = \"dialog_choice\", dialog = \"gate\", choice = \"pay\" }\n"
              "then = [{ set = \"gold\", value = 1 }]\n");
    // Unknown values and unquoted names stay.
    EXPECT_EQ(fill_placeholders("a = my_dialog\nb = \"my_dialog\"\n", {}),
              "a = my_dialog\nb = \"my_dialog\"\n");
    // Only a name that fills a whole quoted string counts as a placeholder, so the first line
    // keeps my_dialog and the second becomes "x".
    EXPECT_EQ(fill_placeholders("a = my_dialog\nb = \"my_dialog\"\n", {"x"}),
              "a = my_dialog\nb = \"x\"\n");

    // An army id read from a map file may hold anything: it stays one
    // string and adds no key, even when it holds another placeholder.
    const std::string odd = "x\", once = true, a = \"\nb\\ \"my_var\"";
    const std::string filled = fill_placeholders(
        text_of("Army defeated: victory"), {std::nullopt, std::nullopt, odd, std::string("gold")});
    const auto fields = trigger_fields(filled, "trigger_1", "north");
    ASSERT_TRUE(fields) << fields.error();
    ASSERT_EQ(fields->size(), 4u);
    EXPECT_EQ((*fields)[2].first, "when");
    const auto& when = *(*fields)[2].second.table;
    // Exactly event and army: a third key would mean that part of the id had been read as TOML.
    // The next check also shows that the "my_var" inside the id was not turned into gold.
    ASSERT_EQ(when->size(), 2u);
    EXPECT_EQ(when->get("army")->kv.value.string, odd);
}

TEST(StudioTemplates, TriggerFieldsAndTheirErrors) {
    // The id and map are replaced where they stand, whatever they held, even the number 3. The
    // other keys keep their order and spelling, so 0x10 is not rewritten as 16. The comment after
    // `when` is dropped, and the second [[trigger]] is ignored.
    const auto fields = trigger_fields(
        "[[trigger]]\nid = 3\nwhen = { event = \"game_start\" }  # start\nmap = \"x\"\n"
        "chance = 0x10\n[[trigger]]\nid = \"second\"\n",
        "trigger_4", "north");
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 4u);
    EXPECT_EQ((*fields)[0].first, "id");
    EXPECT_EQ((*fields)[0].second.text(), "\"trigger_4\"");
    EXPECT_EQ((*fields)[1].second.text(), "{ event = \"game_start\" }");
    EXPECT_EQ((*fields)[2].second.text(), "\"north\"");
    EXPECT_EQ((*fields)[3].second.text(), "0x10");

    struct Case {
        std::string_view text, error;
    };
    // `trigger = 1` has the right name but is no array of tables, so it counts as missing.
    // [trigger.when] is valid TOML, but a table with its own header is not a value that could be
    // copied into a field.
    const Case cases[] = {
        {"[[trigger]\n", "the template does not parse: "},
        {"id = 1\n", "the template has no [[trigger]] table"},
        {"trigger = 1\n", "the template has no [[trigger]] table"},
        {"[[trigger]]\nid = \"a\"\n[trigger.when]\nevent = \"game_start\"\n",
         "the template key `when` is not a value"},
    };
    for (const Case& c : cases) {
        const auto r = trigger_fields(c.text, "t", "m");
        ASSERT_FALSE(r) << c.text;
        // Only the start is compared, because the parse error goes on with the parser's own
        // message.
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }
}

}  // namespace templates_test
}  // namespace
