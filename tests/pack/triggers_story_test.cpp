/*
 * Checks how `[[trigger]]` and `[[dialog]]` records and the `[vars]` table turn into checked
 * values, and which Problem is reported when one record has several faults. Text passes through
 * two stages: `read_triggers` or `read_dialogs` yields raw records with their spans, then
 * `parse_trigger` or `parse_dialog` judges one raw record at a time. The reading stage must
 * succeed even for bad cases, so a refusal seen here comes from the second stage. `outcome`
 * flattens a result to one string, which lets the case tables compare message, hint and code
 * together. The last test runs both stages over whole files and ties the results to line numbers.
 */
#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "pack/load/load.h"
#include "pack/triggers/parse.h"

namespace {
namespace story_test {

using namespace pack::triggers;
using pack::refs::Alias;

// "message | hint", and " | code" when there is one; "ok" for a success.
template <class T>
std::string outcome(const Read<T>& r) {
    // A success says nothing of the value, so tests that care about the parsed record compare it
    // separately.
    if (r) return "ok";
    std::string out = r.error().message + " | " + r.error().hint;
    // The code is optional: an unknown event ends in " | T001", while a bad `chance` stops after
    // its hint.
    if (r.error().code) out += " | " + *r.error().code;
    return out;
}

// The one trigger of a triggers file holding `[[trigger]]` and `body`.
RawTrigger raw_trigger(const std::string& body) {
    // The header stands in front of `body`, so the keys in `body` fall into that one table and a
    // case need not write the header itself.
    const auto f = read_triggers("[[trigger]]\n" + body);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a record.
    EXPECT_TRUE(f) << body << ": " << (f ? "" : f.error().message);
    // After a failed read, or a count other than one, an empty record is returned. The case then
    // goes on and usually fails a second time on its outcome; the message above tells the real
    // cause.
    if (!f || f->trigger.size() != 1) return {};
    return f->trigger[0].value;
}

// Unlike `raw_trigger`, the text carries its own `[[dialog]]` header, so a case can also hold
// `[[dialog.choice]]` tables below it. The text must hold exactly one dialog.
RawDialog raw_dialog(const std::string& text) {
    const auto f = read_dialogs(text);
    EXPECT_TRUE(f) << text << ": " << (f ? "" : f.error().message);
    if (!f || f->dialog.size() != 1) return {};
    return f->dialog[0].value;
}

// A valid event, so that a case using it is refused for what it adds and not for its `when`.
const std::string WHEN = "when = { event = 'game_start' }\n";
const std::string ID_HINT = "use lowercase letters, digits and _";
// Message and hint in one, since the wording does not repeat the bad value: 101 and -1 give the
// same string. The `_HINT` constants hold just the part after the first bar.
const std::string CHANCE = "`chance` is a percent, 0 to 100 | e.g. `chance = 50`";
const std::string MAP_HINT =
    "a map id is the name of its folder: maps/<id>/, lowercase letters, digits and -";
// The hint names the `ka:` form, yet plain `elder` and `other-pack:elder` are accepted too, as the
// dialog cases show.
const std::string SPEAKER_HINT = "a speaker is a unit: ka:<alias>";

// One fault is reported per trigger, the first in a fixed order, so several bodies are wrong in
// more than one place on purpose. Swapping two checks in `parse_trigger` changes which string
// comes back and fails here.
TEST(PackStoryParse, Triggers) {
    struct Case {
        std::string body, want;
    };
    // Ids and map ids have opposite rules for their separators: `ford_2` is a good id and `ford-2`
    // is not, while `old-ford-2` is a good map and `old_ford` is not. For `chance`, both ends 0
    // and 100 pass. The case -9223372036854775808 is the smallest 64-bit integer; its low 32 bits
    // are all zero, so narrowing it before the range check would turn it into an allowed 0.
    const std::vector<Case> cases = {
        {"id = 'ford_2'\n" + WHEN, "ok"},
        {"id = ''\n" + WHEN, "trigger id `` is not valid | " + ID_HINT},
        {"id = 'Ford'\n" + WHEN, "trigger id `Ford` is not valid | " + ID_HINT},
        {"id = 'ford-2'\n" + WHEN, "trigger id `ford-2` is not valid | " + ID_HINT},
        // The id comes first, then the chance, the map and the event.
        {"id = 'Ford'\nwhen = {}\nchance = 101\n", "trigger id `Ford` is not valid | " + ID_HINT},
        {"id = 'a'\n" + WHEN + "chance = 100\n", "ok"},
        {"id = 'a'\n" + WHEN + "chance = 0\n", "ok"},
        {"id = 'a'\nwhen = {}\nchance = 101\nmap = 'X'\n", CHANCE},
        {"id = 'a'\n" + WHEN + "chance = -1\n", CHANCE},
        {"id = 'a'\n" + WHEN + "chance = -9223372036854775808\n", CHANCE},
        {"id = 'a'\n" + WHEN + "map = 'old-ford-2'\n", "ok"},
        {"id = 'a'\nwhen = {}\nmap = 'old_ford'\n", "map `old_ford` is not a map id | " + MAP_HINT},
        {"id = 'a'\n" + WHEN + "map = 'Ford'\n", "map `Ford` is not a map id | " + MAP_HINT},
        {"id = 'a'\n" + WHEN + "map = ''\n", "map `` is not a map id | " + MAP_HINT},
        {"id = 'a'\n" + WHEN + "map = 'f\u00f6rd'\n",
         "map `f\u00f6rd` is not a map id | " + MAP_HINT},
        // The event's Problem comes unchanged, then the conditions', then the actions'.
        {"id = 'a'\nwhen = { event = 'game_stat' }\nif = [{ golf = 1 }]\n",
         "unknown event `game_stat` | did you mean `game_start`? | T001"},
        {"id = 'a'\n" + WHEN + "if = [{ gold = 1 }, { golf = 1 }]\nthen = [{ give_golf = 1 }]\n",
         "unknown condition `golf` | did you mean `gold`? | T002"},
        {"id = 'a'\n" + WHEN + "then = [{ give_gold = 1 }, { give_golf = 1 }]\n",
         "unknown action `give_golf` | did you mean `give_gold`? | T003"},
    };
    // The body is printed on failure because the loop gives every case the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(parse_trigger(raw_trigger(c.body))), c.want) << c.body;
}

// Covers the values a success carries, which "ok" in the table above cannot show.
TEST(PackStoryParse, ATriggerKeepsItsRecordsValues) {
    const auto t = parse_trigger(raw_trigger(
        "id = 'ford'\nwhen = { event = 'hero_enters', at = [3, 4] }\nif = [{ gold = 5 }]\n"
        "then = [{ give_gold = -5 }, { victory = true }]\nchance = 30\nmap = 'ford'\n"));
    // ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(t) << t.error().message;
    // `gold = 5` has no `op` and comes out as `Compare::Ge`, that is, at least 5. The two actions
    // keep their written order, and `victory = true` leaves no value behind, just the action.
    // `once` is not written, so the `true` here is its default.
    EXPECT_EQ(*t, (Trigger{"ford",
                           event::HeroEnters{Cell{3, 4}},
                           {cond::Gold{5, Compare::Ge}},
                           {action::GiveGold{-5}, action::Victory{}},
                           true,
                           30,
                           "ford"}));
    // Without `once`, `if`, `then` and `chance`.
    const auto bare = parse_trigger(raw_trigger("id = 'a'\n" + WHEN));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->once);
    // The default is the top of the 0 to 100 range, not 0, so a trigger that leaves `chance` out
    // is not held back by it.
    EXPECT_EQ(bare->chance, 100);
    EXPECT_TRUE(bare->if_.empty());
    EXPECT_TRUE(bare->then.empty());
    // A missing map is an empty optional, unlike `map = ''`, which is refused as a bad id.
    EXPECT_EQ(bare->map, std::nullopt);
    EXPECT_FALSE(parse_trigger(raw_trigger("id = 'a'\n" + WHEN + "once = false\n"))->once);
}

// `parse_vars` takes a TOML table, so these cases skip `read_triggers` and its `[vars]` header.
TEST(PackStoryParse, Vars) {
    // The parsed table is a temporary that is gone once the lambda returns, so the comparisons
    // below rely on a result that does not point into it.
    const auto vars_of = [](std::string_view text) { return parse_vars(toml::parse(text)); };
    const auto two = vars_of("b = 1\na = true\n");
    ASSERT_TRUE(two);
    // Written as b, a and returned as a, b: the result is ordered by name, not by place in the
    // file. `true` must stay a bool and 1 a 64-bit integer.
    EXPECT_EQ(*two, (std::vector<Var>{{"a", VarValue{true}}, {"b", VarValue{std::int64_t{1}}}}));
    // No variables is a success with an empty list, not a Problem.
    EXPECT_EQ(vars_of("").value(), std::vector<Var>{});
    const std::string value_hint = "e.g. `dread = 0` or `ford_held = false`";
    struct Case {
        std::string text, want;
    };
    // Names are taken in byte order, and one entry is judged whole before the next. `D` is 0x44
    // and `c` is 0x63, so `Dread` is refused before `crown` is looked at. With `crown = 'x'` and
    // `dread-2`, the bad value of `crown` wins over the later bad name, which a first pass over
    // the names alone would report instead.
    const std::vector<Case> cases = {
        {"dread = 0.5\n", "variable `dread` is a whole number or true/false | " + value_hint},
        {"dread = 'high'\n", "variable `dread` is a whole number or true/false | " + value_hint},
        {"dread = [1]\n", "variable `dread` is a whole number or true/false | " + value_hint},
        {"Dread = 0\n", "`Dread` is not a valid variable name | " + ID_HINT},
        // In byte order: `Dread` before `crown`, and a name before its value.
        {"crown = 'x'\nDread = 0\n", "`Dread` is not a valid variable name | " + ID_HINT},
        {"crown = 'x'\n\"dread-2\" = 0\n",
         "variable `crown` is a whole number or true/false | " + value_hint},
        {"\"Bad\" = 'x'\n", "`Bad` is not a valid variable name | " + ID_HINT},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(vars_of(c.text)), c.want) << c.text;
}

TEST(PackStoryParse, Dialogs) {
    // The smallest dialog that passes. It ends inside the `[[dialog]]` table, so a line appended
    // to it becomes another key of the same dialog.
    const std::string head = "[[dialog]]\nid = 'gate'\ntitle = 't'\ntext = 'x'\n";
    struct Case {
        std::string text, want;
    };
    // The order pinned here is id, speaker, then choices, and inside a choice its id, conditions
    // and actions. The `Gate` case also has an item as speaker, yet the id is what gets reported;
    // likewise `golf` in `if` hides the unknown action `x` in `then`.
    const std::vector<Case> cases = {
        {head, "ok"},
        {"[[dialog]]\nid = 'Gate'\ntitle = 't'\ntext = 'x'\nspeaker = 'ka:item/ring'\n",
         "dialog id `Gate` is not valid | " + ID_HINT},
        {"[[dialog]]\nid = ''\ntitle = 't'\ntext = 'x'\n",
         "dialog id `` is not valid | " + ID_HINT},
        {head + "speaker = 'ka:item/viking_sword'\n",
         "`ka:item/viking_sword` is not a unit | " + SPEAKER_HINT},
        {head + "speaker = 'ka:spell/haste'\n", "`ka:spell/haste` is not a unit | " + SPEAKER_HINT},
        {head + "speaker = 'ka:Elder'\n",
         "`ka:Elder`: the alias must be lowercase letters, digits and _ | " + SPEAKER_HINT},
        {head + "speaker = ''\n", "empty reference | " + SPEAKER_HINT},
        // Its own units and another package's pass here; the checks judge their kinds.
        {head + "speaker = 'elder'\n", "ok"},
        {head + "speaker = 'other-pack:elder'\n", "ok"},
        {head + "speaker = 'ka:unit/elder'\n", "ok"},
        // The speaker comes before the choices.
        {head + "speaker = 'ka:item/ring'\nchoice = [{ id = 'Pay', text = 'y' }]\n",
         "`ka:item/ring` is not a unit | " + SPEAKER_HINT},
        {head + "choice = [{ id = 'pay', text = 'y' }, { id = 'Leave', text = 'y' }]\n",
         "choice id `Leave` is not valid | " + ID_HINT},
        {head + "choice = [{ id = '', text = 'y' }]\n", "choice id `` is not valid | " + ID_HINT},
        {head + "choice = [{ id = 'pay', text = 'y', if = [{ golf = 1 }], then = [{ x = 1 }] }]\n",
         "unknown condition `golf` | did you mean `gold`? | T002"},
        {head + "choice = [{ id = 'pay', text = 'y', then = [{ defeat = false }] }]\n",
         "`defeat` is written `defeat = true` | the scenario ends with it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(parse_dialog(raw_dialog(c.text))), c.want) << c.text;

    // Choices are written here as `[[dialog.choice]]` tables, while the cases above use an inline
    // array. Both spellings must lead to the same kind of record.
    const auto d = parse_dialog(raw_dialog(
        "[[dialog]]\nid = 'gate'\ntitle = 'gate.title'\ntext = 'gate.text'\nspeaker = "
        "'ka:elder'\n[[dialog.choice]]\nid = 'pay'\ntext = 'gate.pay'\nif = [{ gold = 10 }]\n"
        "then = [{ give_gold = -10 }]\n[[dialog.choice]]\nid = 'leave'\ntext = 'gate.leave'\n"));
    ASSERT_TRUE(d) << d.error().message;
    // `ka:elder` names no kind, and the speaker still comes out as `Kind::Unit`. The second choice
    // has neither `if` nor `then` and keeps two empty lists.
    EXPECT_EQ(
        *d,
        (Dialog{"gate",
                "gate.title",
                "gate.text",
                {Choice{"pay", "gate.pay", {cond::Gold{10, Compare::Ge}}, {action::GiveGold{-10}}},
                 Choice{"leave", "gate.leave", {}, {}}},
                Alias{Alias::Kind::Unit, "elder"}}));
    // Choices and speaker may both be left out.
    const auto plain = parse_dialog(raw_dialog(head));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->choice.empty());
    EXPECT_EQ(plain->speaker, std::nullopt);
}

// What the loader keeps of one file: each entry's line with its record, or
// with its Problem.
template <class T>
struct Entry {
    // Counted from 1.
    std::uint32_t line = 0;
    // Empty when the record was refused.
    std::optional<T> value;
    // Holds "ok", not an empty string, when the record was accepted.
    std::string problem;  // as `outcome` gives it
};

// Parses the records one by one in file order. A refused record becomes an entry with its Problem
// and does not stop those after it, so the result is as long as `raws`.
template <class T, class Raw, class Parse>
std::vector<Entry<T>> entries(std::string_view text,
                              const std::vector<pack::toml::Spanned<Raw>>& raws, Parse parse) {
    std::vector<Entry<T>> out;
    for (const auto& raw : raws) {
        const auto r = parse(raw.value);
        // `text` has to be the very string `raws` was read from, because the span is a position in
        // it.
        Entry<T> e{pack::load::line_of(text, raw.span.begin), std::nullopt, outcome(r)};
        if (r) e.value = *r;
        out.push_back(std::move(e));
    }
    return out;
}

// Good and bad records are mixed in one file, to show that a refusal stays with its own record and
// that lines are still right after blank lines, a comment and indented keys.
TEST(PackStoryParse, AFixturesEntriesWithTheirLines) {
    const std::string triggers =
        "# The ford\n"
        "[vars]\n"
        "ford_held = false\n"
        "dread = 0\n"
        "\n"
        "[[trigger]]\n"
        "id = 'start'\n"
        "when = { event = 'game_start' }\n"
        "then = [{ dialog = 'gate' }]\n"
        "\n"
        "[[trigger]]\n"
        "id = 'toll'\n"
        "when = { event = 'hero_enters', at = [3, 4] }\n"
        "if = [{ var = 'dread', op = '<', value = 3 }, { gold = 5, op = '=<' }]\n"
        "then = [{ summon = 'dragon' }]\n"
        "\n"
        "[[trigger]]\n"
        "id = 'dusk'\n"
        "when = { event = 'nightfall' }\n"
        "\n"
        "[[trigger]]\n"
        "  id = 'held'\n"
        "  when = { event = 'building_captured', building = 'ford_tower' }\n"
        "  then = [{ set = 'ford_held', value = true }, { add = 'dread', value = 1, max = 5 }]\n"
        "  once = false\n";
    // Reading succeeds although two of the four triggers are refused later: a bad `op` or event
    // name is not a reading fault.
    const auto file = read_triggers(triggers);
    ASSERT_TRUE(file) << file.error().message;
    const auto vars = parse_vars(file->vars.table());
    ASSERT_TRUE(vars);
    EXPECT_EQ(*vars, (std::vector<Var>{{"dread", VarValue{std::int64_t{0}}},
                                       {"ford_held", VarValue{false}}}));
    EXPECT_EQ(pack::load::key_line(triggers, "dread"), 4u);
    const auto got = entries<Trigger>(triggers, file->trigger, parse_trigger);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].line, 6u);
    EXPECT_EQ(got[0].value, (Trigger{"start",
                                     event::GameStart{},
                                     {},
                                     {action::OpenDialog{"gate"}},
                                     true,
                                     100,
                                     std::nullopt}));
    // Refused at its second condition; its `then`, whose action is unknown
    // too, is never read.
    EXPECT_EQ(got[1].line, 11u);
    EXPECT_EQ(got[1].value, std::nullopt);
    EXPECT_EQ(got[1].problem, "`=<` is not a comparison | use ==, !=, <, <=, >, or >=");
    EXPECT_EQ(got[2].line, 17u);
    // No event name is close enough to `nightfall` to suggest, so the hint lists all fourteen.
    // `game_stat` in the table above gets a suggestion instead. A new event changes this string.
    EXPECT_EQ(got[2].problem,
              "unknown event `nightfall` | events are: game_start, day_start, week_start, "
              "new_moon, hero_enters, hero_enters_building, army_defeated, building_captured, "
              "building_lost, sim_victory, dialog_choice, var_changed, army_arrives, "
              "hero_meets_army | T001");
    EXPECT_EQ(got[3].line, 21u);
    // The action gives `max` and nothing for the place before it, so `Add` holds `nullopt` there
    // and 5 at the end.
    EXPECT_EQ(got[3].value, (Trigger{"held",
                                     event::BuildingCaptured{"ford_tower"},
                                     {},
                                     {action::Set{"ford_held", VarValue{true}},
                                      action::Add{"dread", 1, std::nullopt, 5}},
                                     false,
                                     100,
                                     std::nullopt}));

    const std::string dialogs =
        "[[dialog]]\n"
        "id = 'gate'\n"
        "title = 'gate.title'\n"
        "text = 'gate.text'\n"
        "speaker = 'ka:elder'\n"
        "\n"
        "  [[dialog.choice]]\n"
        "  id = 'pay'\n"
        "  text = 'gate.pay'\n"
        "  then = [{ give_gold = -5 }, { complete_quest = 'toll' }]\n"
        "\n"
        "[[dialog]]\n"
        "id = 'warn'\n"
        "title = 'warn.title'\n"
        "text = 'warn.text'\n"
        "speaker = 'ka:item/horn'\n"
        "\n"
        "[[dialog]]\n"
        "id = 'farewell'\n"
        "title = 'bye.title'\n"
        "text = 'bye.text'\n"
        "choice = [{ id = 'ok', text = 'bye.ok', then = [{ heal_army = 'player' }] }]\n";
    const auto dfile = read_dialogs(dialogs);
    ASSERT_TRUE(dfile) << dfile.error().message;
    const auto dgot = entries<Dialog>(dialogs, dfile->dialog, parse_dialog);
    // Three, though the text has four double-bracket headers: `[[dialog.choice]]` belongs to the
    // dialog above it, indented or not.
    ASSERT_EQ(dgot.size(), 3u);
    EXPECT_EQ(dgot[0].line, 1u);
    EXPECT_EQ(
        dgot[0].value,
        (Dialog{
            "gate",
            "gate.title",
            "gate.text",
            {Choice{"pay", "gate.pay", {}, {action::GiveGold{-5}, action::CompleteQuest{"toll"}}}},
            Alias{Alias::Kind::Unit, "elder"}}));
    EXPECT_EQ(dgot[1].line, 12u);
    EXPECT_EQ(dgot[1].problem, "`ka:item/horn` is not a unit | " + SPEAKER_HINT);
    EXPECT_EQ(dgot[2].line, 18u);
    // `heal_army` is an alias of `restore_army` in the vocabulary, which is how two words so far
    // apart in letters come together.
    EXPECT_EQ(dgot[2].problem, "unknown action `heal_army` | did you mean `restore_army`? | T003");
}

}  // namespace story_test
}  // namespace
