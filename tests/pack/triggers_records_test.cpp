/*
 * Checks the first layer of reading trigger and dialog files, from text to raw records that keep
 * conditions and actions as unparsed tables. Good texts go to `read_triggers` or `read_dialogs`
 * and are compared with records built by hand, with `kept` making the expected tables. Bad texts
 * go through `failure`, which lets the loader turn the error into a diagnostic, so line, message
 * and hint are tested together. Many expected lines are counted from the text, so adding or
 * removing a line break in a text moves them.
 */
#include "pack/triggers/records.h"

#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "pack/load/load.h"

namespace {
namespace records_test {

using namespace pack::triggers;

// The keys stand in declared order, which is also the order of the values in the positional form.
// Refusals print them this way even though the keys of a file are examined in byte order.
const std::string TRIGGER_KEYS =
    "expected one of `id`, `when`, `if`, `then`, `once`, `chance`, `map`";
const std::string DIALOG_KEYS = "expected one of `id`, `title`, `text`, `speaker`, `choice`";
const std::string CHOICE_KEYS = "expected one of `id`, `text`, `if`, `then`";

// Builds an expected table from TOML text, so that records can be compared by value. The result of
// `copy_of` is dereferenced unchecked, so the text must be one it accepts.
Table kept(std::string_view text) {
    return *Table::copy_of(toml::parse(text));
}

// The one diagnostic the loader makes of a file that does not read:
// "line: message (hint)"; "ok" when the file reads.
template <class T>
std::string failure(const pack::toml::Read<T>& r, std::string_view text) {
    // The value is not looked at, so a row that expects "ok" says nothing about what was read.
    if (r) return "ok";
    pack::diag::Report report;
    // `text` has to be the very text that was read, because the reported line is found in it.
    pack::load::report_unread(report, "f.toml", text, r.error());
    // Any count other than one is returned as text: the comparison then fails with the number in
    // view, and `items[0]` is never taken from an empty list.
    if (report.items.size() != 1) return "diagnostics: " + std::to_string(report.items.size());
    const auto& d = report.items[0];
    std::string out = (d.line ? std::to_string(*d.line) : "-") + ": " + d.message;
    if (d.hint) out += " (" + *d.hint + ")";
    return out;
}

std::string trigger_failure(std::string_view text) {
    return failure(read_triggers(text), text);
}

std::string dialog_failure(std::string_view text) {
    return failure(read_dialogs(text), text);
}

// One full line with its line break. The expected line numbers below count it as one.
const std::string WHEN = "when = { event = 'game_start' }\n";

TEST(PackTriggerRecords, ReadsATriggersFile) {
    const std::string text =
        "# the ford\n[vars]\ndread = 0\nford_held = 'no'\n\n"
        "[[trigger]]\nid = 'start'\n" +
        WHEN +
        "if = [{ gold = 5 }]\nthen = [{ give_gold = 5 }, { dialog = 'gate' }]\n"
        "once = false\nchance = 150\nmap = 'Ford_1'\n\n"
        "[[trigger]]\nid = 'Seven'\nwhen = {}\nchance = -1\n";
    const auto f = read_triggers(text);
    ASSERT_TRUE(f) << f.error().message;
    // Values the parser refuses pass this layer.
    EXPECT_EQ(f->vars, kept("dread = 0\nford_held = 'no'"));
    ASSERT_EQ(f->trigger.size(), 2u);
    EXPECT_EQ(f->trigger[0].value, (RawTrigger{"start",
                                               kept("event = 'game_start'"),
                                               {kept("gold = 5")},
                                               {kept("give_gold = 5"), kept("dialog = 'gate'")},
                                               false,
                                               150,
                                               "Ford_1"}));
    EXPECT_EQ(pack::load::line_of(text, f->trigger[0].span.begin), 6u);
    // An empty `when` is present and so is accepted; leaving the key out is refused as a missing
    // field. The absent `map` stays empty, while the absent `once` becomes true.
    EXPECT_EQ(f->trigger[1].value, (RawTrigger{"Seven", Table(), {}, {}, true, -1, std::nullopt}));
    EXPECT_EQ(pack::load::line_of(text, f->trigger[1].span.begin), 15u);
}

TEST(PackTriggerRecords, AbsentKeysTakeTheirDefaults) {
    // An empty text and one with only comments are valid files and equal a default record. A file
    // may also hold `vars` and no trigger.
    const auto none = read_triggers("");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, TriggerFile{});
    const auto comments = read_triggers("# nothing yet\n\n   # still nothing\n");
    ASSERT_TRUE(comments);
    EXPECT_EQ(*comments, TriggerFile{});
    const auto vars_only = read_triggers("[vars]\na = 1\n");
    ASSERT_TRUE(vars_only);
    EXPECT_TRUE(vars_only->trigger.empty());
    // Lists written as empty give the same record as lists left out.
    const auto f = read_triggers("[[trigger]]\nid = 'a'\n" + WHEN + "if = []\nthen = []\n");
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->vars, Table());
    ASSERT_EQ(f->trigger.size(), 1u);
    // `once` is true unless written false.
    EXPECT_EQ(
        f->trigger[0].value,
        (RawTrigger{"a", kept("event = 'game_start'"), {}, {}, true, std::nullopt, std::nullopt}));
}

TEST(PackTriggerRecords, TheWrittenFormsOfATriggerAreOneRecord) {
    // Inline tables, table headers, an inline array of triggers and the positional form must all
    // come to one record, so later code need not know how a file was written. In the positional
    // form an empty `if` has to be written as `[]` to reach the fourth place, `then`.
    const std::vector<std::string> texts = {
        "[[trigger]]\nid = 'a'\nwhen = { event = 'day_start' }\nthen = [{ give_gold = 1 }, { "
        "give_xp = 2 }]\n",
        "[[trigger]]\nid = 'a'\n[trigger.when]\nevent = 'day_start'\n[[trigger.then]]\ngive_gold "
        "= 1\n[[trigger.then]]\ngive_xp = 2\n",
        "trigger = [{ id = 'a', when = { event = 'day_start' }, then = [{ give_gold = 1 }, { "
        "give_xp = 2 }] }]\n",
        // Positionally, its first two values at least.
        "trigger = [['a', { event = 'day_start' }, [], [{ give_gold = 1 }, { give_xp = 2 }]]]\n",
    };
    // The fields left out take their defaults, so this also checks that none of the forms changes
    // `once`, `chance` or `map`.
    const RawTrigger want{
        "a", kept("event = 'day_start'"), {}, {kept("give_gold = 1"), kept("give_xp = 2")}};
    for (const std::string& t : texts) {
        const auto f = read_triggers(t);
        ASSERT_TRUE(f) << t << ": " << f.error().message;
        ASSERT_EQ(f->trigger.size(), 1u) << t;
        EXPECT_EQ(f->trigger[0].value, want) << t;
    }
    // Two values are the least the positional form takes: `id` and `when`, the two keys without a
    // default.
    const auto short_form = read_triggers("trigger = [['a', { event = 'day_start' }]]\n");
    ASSERT_TRUE(short_form);
    EXPECT_EQ(short_form->trigger[0].value, (RawTrigger{"a", kept("event = 'day_start'")}));
    // Values past the seventh are not read.
    const auto long_form = read_triggers(
        "trigger = [['a', { event = 'day_start' }, [], [], false, 50, 'ford', 'past', 3]]\n");
    // The eighth and ninth values have types that fit no key, and still the record reads.
    ASSERT_TRUE(long_form) << long_form.error().message;
    EXPECT_EQ(long_form->trigger[0].value,
              (RawTrigger{"a", kept("event = 'day_start'"), {}, {}, false, 50, "ford"}));
}

TEST(PackTriggerRecords, ASpanStartsAtItsHeaderOrItsBrace) {
    const std::string good =
        "\n\n[[trigger]]\nid = 'a'\n" + WHEN + "\n\n[[trigger]]\n  id = 'b'\n" + WHEN;
    const auto f = read_triggers(good);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->trigger.size(), 2u);
    EXPECT_EQ(f->trigger[0].span.begin, 2u);
    EXPECT_EQ(pack::load::line_of(good, f->trigger[1].span.begin), 8u);
    const std::string inline_form = "trigger = [\n  { id = 'a', " + std::string("when = {} },\n") +
                                    "  { id = 'b', when = {} },\n]\n";
    const auto g = read_triggers(inline_form);
    ASSERT_TRUE(g) << g.error().message;
    ASSERT_EQ(g->trigger.size(), 2u);
    // The span starts at the brace of the trigger, not at the key `trigger` or the outer bracket.
    // The first `{` in the text is that brace, as the ones of `when` come later.
    EXPECT_EQ(g->trigger[0].span.begin, inline_form.find('{'));
    EXPECT_EQ(pack::load::line_of(inline_form, g->trigger[1].span.begin), 3u);
}

TEST(PackTriggerRecords, TriggersFileRefusals) {
    struct Case {
        std::string text, want;
    };
    // The line is that of the offending value or key; for a missing key it is that of the table
    // that lacks it. An unknown key is reported before a missing one: with `When` written for
    // `when`, the refusal names `When` and suggests the right spelling. For a bad element inside a
    // list the line is the element's own, so 'give_gold' on the second line of `then` gives 5, not
    // 4. The last row never reaches the records: the TOML parser refuses the repeated key, and its
    // message is passed on with its line.
    const std::vector<Case> cases = {
        {"[[triggers]]\nid = 'a'\n" + WHEN,
         "1: unknown field `triggers`, expected `vars` or `trigger`"},
        {"[vars]\na = 1\n\n[[dialog]]\nid = 'd'\n",
         "4: unknown field `dialog`, expected `vars` or `trigger`"},
        {"[trigger]\nid = 'a'\n" + WHEN, "1: invalid type: map, expected a sequence"},
        {"vars = [1]\n", "1: invalid type: sequence, expected a table"},
        // The first missing key in declared order, at the trigger's table.
        {"[vars]\na = 1\n\n[[trigger]]\nonce = false\n", "4: missing field `id`"},
        {"[[trigger]]\nid = 'a'\n\n[[trigger]]\nid = 'b'\n", "1: missing field `when`"},
        // Keys in byte order: `chance` before `id`, wherever they stand.
        {"[[trigger]]\nid = 5\n" + WHEN + "chance = 'high'\n",
         "4: invalid type: string \"high\", expected i64"},
        {"[[trigger]]\nid = 'a'\n" + WHEN + "\nchance = 50.0\n",
         "5: invalid type: floating point `50`, expected i64"},
        {"[[trigger]]\nid = 'a'\nWhen = { event = 'game_start' }\n",
         "3: unknown field `When`, " + TRIGGER_KEYS + " (did you mean `when`?)"},
        {"[[trigger]]\nid = 'a'\n" + WHEN + "if = { gold = 5 }\n",
         "4: invalid type: map, expected a sequence"},
        {"[[trigger]]\nid = 'a'\n" + WHEN + "then = [{ give_gold = 5 },\n  'give_gold']\n",
         "5: invalid type: string \"give_gold\", expected a table"},
        {"[[trigger]]\nid = 'a'\n" + WHEN + "once = 1\n",
         "4: invalid type: integer `1`, expected a boolean"},
        {"[[trigger]]\nid = 'a'\nwhen = 'game_start'\n",
         "3: invalid type: string \"game_start\", expected a table"},
        {"[[trigger]]\nid = 'a'\n" + WHEN + "map = 3\n",
         "4: invalid type: integer `3`, expected a string"},
        // One value short of the positional form.
        {"\ntrigger = [['a']]\n",
         "2: invalid length 1, expected struct RawTrigger with at least 2 elements"},
        {"trigger = ['a']\n", "1: invalid type: string \"a\", expected struct RawTrigger"},
        {"[[trigger]]\nid = 'a'\nid = 'b'\n",
         "3: Error while parsing key-value pair: cannot redefine existing string 'id'"},
    };
    for (const Case& c : cases) EXPECT_EQ(trigger_failure(c.text), c.want) << c.text;
}

// Covers the nested case: a dialog holds choices that carry spans of their own, so a later message
// can point at one choice and not just at its dialog.
TEST(PackDialogRecords, ReadsADialogsFile) {
    const std::string text =
        "[[dialog]]\nid = 'gate'\ntitle = 'gate.title'\ntext = 'gate.text'\nspeaker = ''\n\n"
        "  [[dialog.choice]]\n  id = 'pay'\n  text = 'gate.pay'\n"
        "  if = [{ gold = 10, op = '>=' }]\n  then = [{ give_gold = -10 }]\n\n"
        "  [[dialog.choice]]\n  id = 'leave'\n  text = 'gate.leave'\n\n"
        "[[dialog]]\nid = 'end'\ntitle = 't'\ntext = 'x'\n"
        "choice = [{ id = 'ok', text = 'y', then = [] }]\n";
    const auto f = read_dialogs(text);
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->dialog.size(), 2u);
    // Refers into `f`, which must stay alive and unchanged while `gate` is in use.
    const RawDialog& gate = f->dialog[0].value;
    EXPECT_EQ(gate.id, "gate");
    EXPECT_EQ(gate.title, "gate.title");
    EXPECT_EQ(gate.text, "gate.text");
    // An empty speaker is a speaker; the parser judges it.
    EXPECT_EQ(gate.speaker, "");
    ASSERT_EQ(gate.choice.size(), 2u);
    EXPECT_EQ(
        gate.choice[0].value,
        (RawChoice{"pay", "gate.pay", {kept("gold = 10\nop = '>='")}, {kept("give_gold = -10")}}));
    EXPECT_EQ(gate.choice[1].value, (RawChoice{"leave", "gate.leave", {}, {}}));
    EXPECT_EQ(pack::load::line_of(text, f->dialog[0].span.begin), 1u);
    EXPECT_EQ(pack::load::line_of(text, gate.choice[0].span.begin), 7u);
    EXPECT_EQ(pack::load::line_of(text, gate.choice[1].span.begin), 13u);
    EXPECT_EQ(pack::load::line_of(text, f->dialog[1].span.begin), 17u);
    const RawDialog& end = f->dialog[1].value;
    // A speaker left out is empty as an optional, unlike the `speaker = ''` above, which holds an
    // empty string.
    EXPECT_EQ(end.speaker, std::nullopt);
    ASSERT_EQ(end.choice.size(), 1u);
    EXPECT_EQ(end.choice[0].value, (RawChoice{"ok", "y", {}, {}}));
    EXPECT_EQ(pack::load::line_of(text, end.choice[0].span.begin), 21u);

    const auto empty = read_dialogs("# none yet\n");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->dialog.empty());
    // Positionally: its first three values, a choice's first two.
    const auto positional = read_dialogs(
        "dialog = [['gate', 'T', 'x'], ['end', 'T', 'x', 'ka:elder', [['ok', 'y']], "
        "'past the last']]\n");
    ASSERT_TRUE(positional) << positional.error().message;
    ASSERT_EQ(positional->dialog.size(), 2u);
    EXPECT_EQ(positional->dialog[0].value, (RawDialog{"gate", "T", "x", std::nullopt, {}}));
    EXPECT_EQ(positional->dialog[1].value.speaker, "ka:elder");
    ASSERT_EQ(positional->dialog[1].value.choice.size(), 1u);
    EXPECT_EQ(positional->dialog[1].value.choice[0].value, (RawChoice{"ok", "y", {}, {}}));
}

TEST(PackDialogRecords, DialogsFileRefusals) {
    const std::string head = "[[dialog]]\nid = 'gate'\ntitle = 't'\ntext = 'x'\n";
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {"[[dialogs]]\nid = 'gate'\n", "1: unknown field `dialogs`, expected `dialog`"},
        {"[vars]\na = 1\n", "1: unknown field `vars`, expected `dialog`"},
        {"\n[[dialog]]\nspeaker = 'ka:elder'\n", "2: missing field `id`"},
        {"\n[[dialog]]\nid = 'gate'\n", "2: missing field `title`"},
        {"[[dialog]]\nid = 'gate'\ntitle = 't'\n", "1: missing field `text`"},
        {"[[dialog]]\nid = 'gate'\n\ntitle = 5\ntext = 'x'\n",
         "4: invalid type: integer `5`, expected a string"},
        // Keys in byte order: `text` before `title`, `title` before `zzz`.
        {"[[dialog]]\nid = 'gate'\ntitle = 5\ntext = 6\n",
         "4: invalid type: integer `6`, expected a string"},
        {"[[dialog]]\nid = 'gate'\nzzz = 1\ntitle = 5\ntext = 'x'\n",
         "4: invalid type: integer `5`, expected a string"},
        {"[[dialog]]\nid = 'gate'\nTitle = 't'\ntext = 'x'\n",
         "3: unknown field `Title`, " + DIALOG_KEYS + " (did you mean `title`?)"},
        {head + "speaker = 3\n", "5: invalid type: integer `3`, expected a string"},
        {head + "choice = { id = 'c', text = 'y' }\n", "5: invalid type: map, expected a sequence"},
        {head + "[[dialog.choice]]\nid = 'c'\ntext = 'y'\nif = { gold = 5 }\n",
         "8: invalid type: map, expected a sequence"},
        {head + "[[dialog.choice]]\nid = 'c'\ntext = 'y'\nthen = [{ give_gold = 1 }, 2]\n",
         "8: invalid type: integer `2`, expected a table"},
        {head + "\n[[dialog.choice]]\ntext = 'y'\n", "6: missing field `id`"},
        {head + "[[dialog.choice]]\nid = 'c'\n", "5: missing field `text`"},
        {head + "[[dialog.choice]]\nid = 'c'\ntext = 'y'\nThen = []\n",
         "8: unknown field `Then`, " + CHOICE_KEYS + " (did you mean `then`?)"},
        {"dialog = [['gate', 't']]\n",
         "1: invalid length 2, expected struct RawDialog with at least 3 elements"},
        {"dialog = [['gate', 't', 'x', 'ka:elder', [['c']]]]\n",
         "1: invalid length 1, expected struct RawChoice with at least 2 elements"},
        {"dialog = [3]\n", "1: invalid type: integer `3`, expected struct RawDialog"},
    };
    // The text is printed with a mismatch, because several rows expect messages that differ only
    // in a line number or a name.
    for (const Case& c : cases) EXPECT_EQ(dialog_failure(c.text), c.want) << c.text;
}

}  // namespace records_test
}  // namespace
