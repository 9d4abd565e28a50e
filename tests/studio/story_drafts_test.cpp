// Triggers and dialogs read from their file text into drafts, and the edits
// of the story forms applied through the workspace.
#include "studio/story_drafts.h"

#include <gtest/gtest.h>

#include "story_pack.h"

namespace {
namespace story_drafts_test {

using namespace studio::story;

// The parse result is dereferenced unchecked, so pass only valid TOML values.
Row row_of(const std::string& text) {
    return *studio::toml::parse_value(text);
}

// Each entry stands for one case: a complete trigger with stray elements in its lists, a second
// one with the same id, a numeric id, values of the wrong type, and a `when` written as a section
// of its own. Tests count lines in this text, so adding one moves the expected numbers.
const std::string TRIGGERS =
    "# The story of the north.\n"
    "# Two comment lines.\n"
    "[[trigger]]\n"
    "id = \"gate\"\n"
    "map = \"north\"\n"
    "when = { event = \"hero_enters\", at = [3, 4] }\n"
    "if = [{ gold = 10 }, 7, { random = 50 }]\n"
    "then = [{ dialog = \"hello\" }, \"plain\"]\n"
    "once = false\n"
    "chance = 40\n"
    "\n"
    "[[trigger]]\n"
    "id = \"gate\"\n"
    "when = { event = \"game_start\" }\n"
    "\n"
    "[[trigger]]\n"
    "id = 5\n"
    "when = { event = \"game_start\" }\n"
    "\n"
    "[[trigger]]\n"
    "id = \"texty\"\n"
    "once = \"yes\"\n"
    "map = 3\n"
    "when = { event = \"day_start\" }\n"
    "\n"
    "[[trigger]]\n"
    "id = \"headed\"\n"
    "[trigger.when]\n"
    "event = \"day_start\"\n";

TEST(StudioStoryDrafts, TriggerDraftsAndTheirFallbacks) {
    const auto gate = trigger_draft(TRIGGERS, "gate");
    ASSERT_TRUE(gate);
    // The first of two equal ids, on line 3 after two comment lines.
    EXPECT_EQ(gate->line, 3u);
    EXPECT_EQ(gate->map, "north");
    // The value's text is its source spelling, so a form can show it and write it back without
    // reformatting.
    EXPECT_EQ(gate->when.text(), R"({ event = "hero_enters", at = [3, 4] })");
    // The list has three elements, but the bare 7 is not a table and is left out, so the `random`
    // row moves up to index 1. The string in `then` is dropped in the same way.
    ASSERT_EQ(gate->if_rows.size(), 2u);
    EXPECT_EQ(gate->if_rows[1].text(), "{ random = 50 }");
    ASSERT_EQ(gate->then_rows.size(), 1u);
    EXPECT_EQ(gate->then_rows[0].text(), R"({ dialog = "hello" })");
    EXPECT_EQ(gate->once, false);
    EXPECT_EQ(gate->chance, 40);

    const auto texty = trigger_draft(TRIGGERS, "texty");
    ASSERT_TRUE(texty);
    // A text for `once` and a number for `map` read as not set, just like the missing `chance`. A
    // value of the wrong type does not cost the whole draft.
    EXPECT_EQ(texty->once, std::nullopt);
    EXPECT_EQ(texty->chance, std::nullopt);
    EXPECT_EQ(texty->map, std::nullopt);
    EXPECT_TRUE(texty->if_rows.empty() && texty->then_rows.empty());
    // The line is that of the entry's [[trigger]] header, counted from one and including comments
    // and blank lines.
    EXPECT_EQ(texty->line, 20u);

    // A numeric id is never found; a `when` with a header of its own, an
    // unknown id and a file that does not parse give no draft.
    EXPECT_FALSE(trigger_draft(TRIGGERS, "5"));
    EXPECT_FALSE(trigger_draft(TRIGGERS, "headed"));
    EXPECT_FALSE(trigger_draft(TRIGGERS, "none"));
    EXPECT_FALSE(trigger_draft("[[trigger]\nid = \"gate\"\n", "gate"));
    // This text does parse, but `trigger` is a number and not a list of tables, so there is
    // nothing to search.
    EXPECT_FALSE(trigger_draft("trigger = 3\n", "gate"));
}

// In TOML a [[dialog.choice]] section belongs to the last [[dialog]] above it, so both choices are
// gate's and inn has none.
const std::string DIALOGS =
    "[[dialog]]\n"
    "id = \"gate\"\n"
    "title = \"gate.title\"\n"
    "speaker = \"ka:knight\"\n"
    "\n"
    "[[dialog.choice]]\n"
    "id = \"pay\"\n"
    "text = \"gate.pay\"\n"
    "if = [{ gold = 10 }]\n"
    "then = [{ give_gold = -10 }, { dialog = \"inn\" }]\n"
    "\n"
    "[[dialog.choice]]\n"
    "text = 4\n"
    "\n"
    "[[dialog]]\n"
    "id = \"inn\"\n"
    "title = \"inn.title\"\n"
    "text = \"inn.text\"\n";

TEST(StudioStoryDrafts, DialogDraftsAndTheirChoices) {
    const auto gate = dialog_draft(DIALOGS, "gate");
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->title, "gate.title");
    // A missing text reads as an empty string, whereas a missing speaker, as on inn below, reads
    // as no value. Only for the speaker can a form tell missing from empty.
    EXPECT_EQ(gate->text, "");
    EXPECT_EQ(gate->speaker, "ka:knight");
    EXPECT_EQ(gate->line, 1u);
    ASSERT_EQ(gate->choices.size(), 2u);
    EXPECT_EQ(gate->choices[0].id, "pay");
    EXPECT_EQ(gate->choices[0].text, "gate.pay");
    EXPECT_EQ(gate->choices[0].if_rows.size(), 1u);
    EXPECT_EQ(gate->choices[0].then_rows.size(), 2u);
    // The second choice has no id and a number as its text. It is kept with both fields empty, so
    // the positions in the draft still match those in the file.
    EXPECT_EQ(gate->choices[1].id, "");
    EXPECT_EQ(gate->choices[1].text, "");

    const auto inn = dialog_draft(DIALOGS, "inn");
    ASSERT_TRUE(inn);
    EXPECT_TRUE(inn->choices.empty());
    EXPECT_EQ(inn->speaker, std::nullopt);
    EXPECT_EQ(inn->line, 15u);
    EXPECT_FALSE(dialog_draft(DIALOGS, "gone"));
}

TEST(StudioStoryDrafts, FindEntryByTextId) {
    auto doc = studio::toml::Document::parse(TRIGGERS);
    ASSERT_TRUE(doc);
    EXPECT_NE(find_entry(doc->root(), "trigger", "gate"), nullptr);
    // The file has the integer 5 as an id. Ids are compared as strings, so it does not match "5".
    EXPECT_EQ(find_entry(doc->root(), "trigger", "5"), nullptr);
    EXPECT_EQ(find_entry(doc->root(), "dialog", "gate"), nullptr);
    // An inline table with a fitting id is still no match: the key must hold an array of tables.
    auto plain = studio::toml::Document::parse("trigger = { id = \"gate\" }\n");
    EXPECT_EQ(find_entry(plain->root(), "trigger", "gate"), nullptr);
}

TEST(StudioStoryDrafts, ListEditWritesRowsInlineOrOnePerLine) {
    const std::string base = "[[trigger]]\nid = \"t\"\nwhen = { event = \"game_start\" }\n";
    // The edits run on a `then` line with a comment behind it, to show what happens to that
    // comment. The result is dereferenced, so edits that cannot be applied must not be passed
    // here.
    const auto run = [&](const std::vector<Row>& rows, bool remove) {
        const auto edits = set_trigger_list("t", "then", rows, remove);
        return *studio::doc::apply_all(base + "then = [{ victory = true }]  # ends\n", edits);
    };
    // One row stays on the key's line. Three rows get a line each, with four spaces of indent and
    // a comma after the last, and the comment moves behind the closing bracket.
    EXPECT_EQ(run({row_of("{ give_gold = 5 }")}, false),
              base + "then = [{ give_gold = 5 }]  # ends\n");
    EXPECT_EQ(run({row_of("{ give_gold = 5 }"), row_of("{ defeat = true }"),
                   row_of("{ dialog = \"x\" }")},
                  false),
              base +
                  "then = [\n    { give_gold = 5 },\n    { defeat = true },\n"
                  "    { dialog = \"x\" },\n]  # ends\n");
    // Removing the key takes its whole line, comment included, and leaves the rest of the entry as
    // it was.
    EXPECT_EQ(run({}, true), base);
    // With no rows and no wish to remove the key there is nothing to do, so the edit list is empty
    // and no empty array is written.
    EXPECT_TRUE(set_trigger_list("t", "then", {}, false).empty());
}

// The edits of the forms, applied through the workspace: only the named
// trigger's or dialog's lines change.
TEST(StudioStoryDrafts, EditsTouchOnlyTheNamedEntry) {
    // Both dialogs have the same speaker line, so an edit that looked for the text instead of the
    // entry would change the wrong one.
    const std::string dialogs =
        "# Dialogs.\n"
        "[[dialog]]\n"
        "id = \"gate\"\n"
        "title = \"gate.title\"  # shown on top\n"
        "text = \"gate.text\"\n"
        "speaker = \"ka:knight\"\n"
        "\n"
        "[[dialog]]\n"
        "id = \"inn\"\n"
        "title = \"inn.title\"\n"
        "text = \"inn.text\"\n"
        "speaker = \"ka:knight\"\n";
    story_test::Folder f({{"triggers/t.toml", TRIGGERS}, {"dialogs/d.toml", dialogs}});

    // `apply` returns the error message, and an empty string means the step went through.
    ASSERT_EQ(f.apply({Step{Step::EditFile{
                  "triggers/t.toml",
                  {set_when("texty", row_of(R"({ event = "army_defeated", army = "guard" })"))}}}}),
              "");
    std::string expected = TRIGGERS;
    // The first match in the text is texty's `when`. The headed trigger has the same event, but in
    // a section of its own, so it does not contain this inline form.
    const std::string day = R"({ event = "day_start" })";
    expected.replace(expected.find(day), day.size(),
                     R"({ event = "army_defeated", army = "guard" })");
    EXPECT_EQ(f.text("triggers/t.toml"), expected);

    // One step carries three edits for two entries of the file, and their order does not follow
    // the file. No value for the speaker means that the key is removed.
    ASSERT_EQ(f.apply({Step{Step::EditFile{
                  "dialogs/d.toml",
                  {set_dialog_key("inn", "speaker", std::nullopt),
                   set_dialog_key("gate", "title", studio::toml::Value::of_string("gate.top")),
                   add_choice("inn", "stay", "inn.stay")}}}}),
              "");
    // Gate keeps its speaker and the comment behind its title, while inn loses its speaker. The
    // new choice becomes a section at the end of inn, set off by a blank line.
    EXPECT_EQ(f.text("dialogs/d.toml"),
              "# Dialogs.\n"
              "[[dialog]]\n"
              "id = \"gate\"\n"
              "title = \"gate.top\"  # shown on top\n"
              "text = \"gate.text\"\n"
              "speaker = \"ka:knight\"\n"
              "\n"
              "[[dialog]]\n"
              "id = \"inn\"\n"
              "title = \"inn.title\"\n"
              "text = \"inn.text\"\n"
              "\n"
              "[[dialog.choice]]\n"
              "id = \"stay\"\n"
              "text = \"inn.stay\"\n");
    // Reading the result back shows that the appended section is taken as inn's choice and not as
    // gate's.
    const auto inn = dialog_draft(f.text("dialogs/d.toml"), "inn");
    ASSERT_TRUE(inn);
    ASSERT_EQ(inn->choices.size(), 1u);
    EXPECT_EQ(inn->choices[0].id, "stay");

    ASSERT_EQ(f.apply({Step{Step::EditFile{"dialogs/d.toml", {drop_choice("inn", "stay")}}}}), "");
    EXPECT_TRUE(dialog_draft(f.text("dialogs/d.toml"), "inn")->choices.empty());
}

// Choices written as an inline array are read like `[[dialog.choice]]`
// sections, and added and removed in place, in the array's own layout.
TEST(StudioStoryDrafts, InlineChoicesKeepTheirForm) {
    // The first dialog spreads its array over two lines, with the second element aligned under the
    // first. The second dialog has a number among its choices, which makes its array unfit for
    // editing.
    const std::string welcome =
        "[[dialog]]\n"
        "id = \"welcome\"\n"
        "title = \"welcome.title\"\n"
        "choice = [{ id = \"yes\", text = \"welcome.yes\", then = [{ give_gold = 50 }] },\n"
        "          { id = \"later\", text = \"welcome.later\", if = [{ gold = 5 }] }]\n"
        "\n"
        "[[dialog]]\n"
        "id = \"one\"\n"
        "choice = [{ id = \"a\", text = \"one.a\" }, 7]  # kept\n";
    const auto d = dialog_draft(welcome, "welcome");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->choices.size(), 2u);
    EXPECT_EQ(d->choices[0].id, "yes");
    EXPECT_EQ(d->choices[0].text, "welcome.yes");
    EXPECT_EQ(d->choices[0].then_rows.size(), 1u);
    EXPECT_EQ(d->choices[1].id, "later");
    EXPECT_EQ(d->choices[1].if_rows.size(), 1u);

    // A refusal is turned into text as well, so success and failure can both be compared as plain
    // strings.
    const auto applied = [&](const studio::doc::DocEdit& e) {
        auto out = studio::doc::apply_text(welcome, e);
        return out ? *out : "refused: " + out.error();
    };
    // This starts at the line feed that ends the array's last line. Everything from there on must
    // come out unchanged, whichever choice of the first dialog is edited.
    const std::string second_dialog = welcome.substr(welcome.find("\n\n"));
    // The old last element gets a comma, and the new one goes on a line of its own, indented like
    // the one above it.
    EXPECT_EQ(applied(add_choice("welcome", "choice", "welcome.choice")),
              "[[dialog]]\n"
              "id = \"welcome\"\n"
              "title = \"welcome.title\"\n"
              "choice = [{ id = \"yes\", text = \"welcome.yes\", then = [{ give_gold = 50 }] },\n"
              "          { id = \"later\", text = \"welcome.later\", if = [{ gold = 5 }] },\n"
              "          { id = \"choice\", text = \"welcome.choice\" }]" +
                  second_dialog);
    const std::string first_dialog = welcome.substr(0, welcome.find("\n\n"));
    for (
        const auto& [id, left] : std::vector<std::pair<std::string, std::string>>{
            {"yes", "choice = [{ id = \"later\", text = \"welcome.later\", if = [{ gold = 5 }] }]"},
            {"later",
             "choice = [{ id = \"yes\", text = \"welcome.yes\", then = [{ give_gold = 50 }] }]"}}) {
        // Dropping the first or the last of two elements must also take the comma and the line
        // break between them, so either way one element is left on the key's line.
        const std::string out = applied(drop_choice("welcome", id));
        EXPECT_EQ(out, first_dialog.substr(0, first_dialog.find("choice =")) + left + second_dialog)
            << id;
    }
    // An array holding something else than inline tables is not edited.
    EXPECT_EQ(applied(add_choice("one", "b", "one.b")),
              "refused: `choice` is not an array of tables");
    // Dropping a choice that does not exist is an error naming the id, not an edit that quietly
    // does nothing.
    EXPECT_EQ(applied(drop_choice("welcome", "gone")), "refused: no `choice` with id \"gone\"");
    // One element: the next one follows it on the line.
    const std::string single = "[[dialog]]\nid = \"s\"\nchoice = [{ id = \"a\" }]\n";
    EXPECT_EQ(
        *studio::doc::apply_text(single, add_choice("s", "b", "s.b")),
        "[[dialog]]\nid = \"s\"\nchoice = [{ id = \"a\" }, { id = \"b\", text = \"s.b\" }]\n");
}

}  // namespace story_drafts_test
}  // namespace
