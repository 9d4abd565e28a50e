/*
 * Drives the story checks on packages built in memory and compares their reports as plain text.
 * Story fills a Package and hands out line numbers; check walks it without a map, check_map_refs
 * tests names and cells against one map, and check_greeters looks for greeting armies that may
 * block a building. shown turns each finding into one string, and many tests compare whole lists,
 * so order is pinned too: a trigger's event, then its conditions, then its actions, with dialogs
 * after triggers. Moving or adding a Story call shifts the line numbers expected after it.
 */
#include "pack/story_check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/story_check/check_map.h"

namespace {
namespace check_test {

using namespace pack::triggers;
using pack::load::Package;
using rules::triggers::Area;

// The parameter type turns a literal such as 0 into std::int64_t before VarValue is built, so a
// test picks a whole number or a truth value by the helper it calls.
VarValue whole(std::int64_t v) {
    return VarValue{v};
}
VarValue truth(bool v) {
    return VarValue{v};
}

// The kind is Unit whatever the alias. Item and spell references that must resolve are therefore
// spelled out as Alias in the tests; the map tests pass `ka("x")` as an item because
// check_map_refs reports nothing about it.
pack::refs::Ref ka(std::string alias) {
    return pack::refs::Alias{pack::refs::Alias::Kind::Unit, std::move(alias)};
}
pack::refs::Ref own(std::string id) {
    return pack::refs::Own{std::move(id)};
}

// A package built from records: each trigger and dialog on a line of its own.
struct Story {
    Package p;
    std::uint32_t next_line = 1;

    // Appends without looking for an earlier variable of the same name, so that a test can declare
    // one twice. Returning the story lets calls be chained.
    Story& var(std::string name, VarValue v, std::string file = "triggers/vars.toml") {
        p.vars.push_back({std::move(file), Var{std::move(name), v}, next_line++});
        return *this;
    }
    Story& on(Trigger t, std::string file = "triggers/main.toml") {
        p.triggers.push_back({std::move(file), std::move(t), next_line++});
        return *this;
    }
    Story& dialog(Dialog d, std::string file = "dialogs/talk.toml") {
        p.dialogs.push_back({std::move(file), std::move(d), next_line++});
        return *this;
    }
    // Takes no line number, so adding maps leaves the lines of triggers and dialogs as they were.
    // Maps are keyed by id: a second call with the same id replaces the entry.
    Story& map(std::string id) {
        p.maps[id] = pack::map::MapEntry{id, "maps/" + id + "/map.toml", std::nullopt, nullptr};
        return *this;
    }
};

// `once` is true unless a test says otherwise, which matters for greetings, where a true value
// brings a warning. No map is set, so the trigger applies to each map; tests that tie a trigger to
// one map build Trigger directly.
Trigger trigger(std::string id, Event when, std::vector<Action> then = {},
                std::vector<Cond> conds = {}, bool once = true) {
    return Trigger{.id = std::move(id),
                   .when = std::move(when),
                   .if_ = std::move(conds),
                   .then = std::move(then),
                   .once = once};
}

// Title and text are fixed fillers that no expected message depends on. The speaker stays unset,
// so a test that needs one assigns it afterwards.
Dialog dialog(std::string id, std::vector<Choice> choices = {}) {
    return Dialog{.id = std::move(id), .title = "t", .text = "x", .choice = std::move(choices)};
}

Choice choice(std::string id, std::vector<Action> then = {}, std::vector<Cond> conds = {}) {
    return Choice{
        .id = std::move(id), .text = "x", .if_ = std::move(conds), .then = std::move(then)};
}

// "E file:line [key] message | hint | code"; W for warnings.
std::vector<std::string> shown(const pack::diag::Report& report) {
    std::vector<std::string> out;
    for (const auto& d : report.items) {
        std::string s = d.severity == pack::diag::Severity::Error ? "E " : "W ";
        s += d.file;
        // Line, key, hint and code are optional and vanish with their separators. Hint and code
        // share the same ` | `, so a finding without a code ends in its hint, as the duplicate
        // trigger id does.
        if (d.line) s += ":" + std::to_string(*d.line);
        if (d.key) s += " [" + *d.key + "]";
        s += " " + d.message;
        if (d.hint) s += " | " + *d.hint;
        if (d.code) s += " | " + *d.code;
        out.push_back(std::move(s));
    }
    return out;
}

// Runs the check that needs no map. A fresh report for each call keeps findings of an earlier call
// out, so one story can be checked, changed and checked again.
std::vector<std::string> checked(const Story& s) {
    pack::diag::Report report;
    check(s.p, report);
    return shown(report);
}

// Follows directly after the name of the refused feature, hence the leading space. The hint and
// code that complete the line are in NOT_YET_HINT, which begins with its own separator.
constexpr const char* NOT_YET =
    " is not supported yet in Morvek packages (Studio round 2026-12-01)";
const std::string NOT_YET_HINT =
    " | remove it, or use one that is supported (see `morvek-pack schema`) | T005";
// Has to be a std::string: the tests append it to a bare string literal, and adding two character
// arrays or pointers would not compile.
const std::string OPENED = " | no trigger or choice has `dialog = \"…\"` for it: it can never show";

TEST(PackStoryCheck, DuplicatesAreReportedAndStillWalked) {
    Story s;
    s.var("dread", whole(0)).var("dread", truth(false));
    // `fear` gets the general hint instead of a suggestion, because it is 3 edits away from
    // `dread` and a name of 4 characters allows 2. The second trigger repeats the id and the
    // mistake, which shows that a duplicate is reported and its contents are still examined.
    s.on(trigger("gate", event::VarChanged{"fear"}));
    s.on(trigger("gate", event::VarChanged{"fear"}));
    // The later declaration gives the kind.
    s.on(trigger("bump", event::DayStart{}, {action::Add{"dread", 1, {}, {}}}));
    EXPECT_EQ(checked(s),
              (std::vector<std::string>{
                  "E triggers/vars.toml:2 variable `dread` is declared twice | declare each "
                  "variable once, in one triggers/*.toml file",
                  "E triggers/main.toml:3 [vars.fear] variable `fear` is not declared | declare it "
                  "under [vars] in a triggers/*.toml file, e.g. `dread = 0` | V001",
                  "E triggers/main.toml:4 duplicate trigger id `gate` | trigger ids are unique in "
                  "the package",
                  "E triggers/main.toml:4 [vars.fear] variable `fear` is not declared | declare it "
                  "under [vars] in a triggers/*.toml file, e.g. `dread = 0` | V001",
                  "E triggers/main.toml:5 [vars.dread] `dread` is true or false: it cannot be "
                  "added to or randomised | use set = … with true or false | V002",
              }));
    EXPECT_TRUE(checked(Story{}).empty());
}

TEST(PackStoryCheck, TriggerMapsAndDialogChoices) {
    Story s;
    s.map("coast").map("hills");
    s.on(Trigger{.id = "m", .when = event::DayStart{}, .map = "marsh"});
    s.on(Trigger{.id = "ok", .when = event::DayStart{}, .map = "hills"});
    s.dialog(dialog("gate", {choice("pay"), choice("fight")}));
    // Opening `gate` here keeps the never-opened warning out of the expected list. The choice
    // `run` is missing from the dialog, so the hint lists the ones it has.
    s.on(trigger("run", event::DialogChoice{"gate", "run"}, {action::OpenDialog{"gate"}}));
    s.on(trigger("pay", event::DialogChoice{"gate", "pay"}));
    // `gaet` is 2 edits from `gate`, close enough for a suggestion. As the dialog is unknown, its
    // choice `pay` is not reported as well.
    s.on(trigger("where", event::DialogChoice{"gaet", "pay"}));
    EXPECT_EQ(checked(s),
              (std::vector<std::string>{
                  "E triggers/main.toml:1 [trigger[m]] no map `marsh` in the package | its maps "
                  "are: coast, hills | T004",
                  "E triggers/main.toml:4 [trigger[run]] dialog `gate` has no choice `run` | its "
                  "choices are: pay, fight | T004",
                  "E triggers/main.toml:6 [trigger[where]] no dialog `gaet` | did you mean "
                  "`gate`? | T004",
              }));
    // With no maps the hint keeps its wording and the list is empty, which leaves two spaces
    // before the next separator.
    Story none;
    none.on(Trigger{.id = "m", .when = event::DayStart{}, .map = "marsh"});
    EXPECT_EQ(checked(none), (std::vector<std::string>{"E triggers/main.toml:1 [trigger[m]] no map "
                                                       "`marsh` in the package | its maps are:  | "
                                                       "T004"}));
}

TEST(PackStoryCheck, DialogsChoicesAndSpeakers) {
    std::vector<Choice> five;
    for (const char* id : {"a", "b", "c", "d", "e"}) five.push_back(choice(id));
    std::vector<Choice> six = five;
    // The sixth choice breaks two rules at once: it goes over the limit of 5 and repeats the id
    // `a`. The dialog with exactly five choices draws no finding.
    six.push_back(choice("a"));
    Story s;
    // An ending opens its dialog just as OpenDialog does, so `six` counts as opened. `nowhere`
    // resembles no dialog, and the hint then lists them by name, not in the order they were added:
    // five, lonely, six.
    s.on(trigger(
        "open", event::GameStart{},
        {action::OpenDialog{"five"}, action::Ending{"six"}, action::OpenDialog{"nowhere"}}));
    s.dialog(dialog("five", five));
    Dialog speaking = dialog("six", six);
    speaking.speaker = own("elder");
    s.dialog(speaking);
    s.dialog(dialog("lonely"));
    // Waiting for a choice of `lonely` does not open it, so the dialog is still warned about,
    // besides the error for the choice it lacks.
    s.on(trigger("pick", event::DialogChoice{"lonely", "x"}));
    EXPECT_EQ(checked(s),
              (std::vector<std::string>{
                  "E triggers/main.toml:1 [trigger[open].then[2]] no dialog `nowhere` | the "
                  "dialogs are: five, lonely, six | T004",
                  "E triggers/main.toml:5 [trigger[pick]] dialog `lonely` has no choice `x` | its "
                  "choices are:  | T004",
                  "E dialogs/talk.toml:3 [dialog[six]] dialog `six` has 6 choices | a window shows "
                  "at most 5: split the dialog | D002",
                  "E dialogs/talk.toml:3 duplicate choice `a` in dialog `six` | choice ids are "
                  "unique within a dialog",
                  "E dialogs/talk.toml:3 [dialog[six].speaker] no unit `elder` in the package | "
                  "define it in units/*.toml, or use a ka: unit | T004",
                  "W dialogs/talk.toml:4 dialog `lonely` is never opened" + OPENED,
              }));
    // No dialogs at all gives a hint of its own in place of an empty list.
    Story empty;
    empty.on(trigger("open", event::GameStart{}, {action::OpenDialog{"gate"}}));
    EXPECT_EQ(checked(empty),
              (std::vector<std::string>{"E triggers/main.toml:1 [trigger[open].then[0]] no dialog "
                                        "`gate` | the package has no dialogs: write them in "
                                        "dialogs/*.toml | T004"}));
    // The reader refused the dialog its file defines: the hint sends there.
    empty.p.refused_dialogs.push_back({"dialogs/gate.toml", "gate", 3});
    // Only the refused record was added, so the story still has no loaded dialogs. The hint that
    // points to the refused file comes before the one about having none.
    EXPECT_EQ(checked(empty),
              (std::vector<std::string>{"E triggers/main.toml:1 [trigger[open].then[0]] no dialog "
                                        "`gate` | dialogs/gate.toml:3 defines it, but it does not "
                                        "load: mend the error reported there | T004"}));
}

TEST(PackStoryCheck, GreetingsWarnOnlyWhenOnce) {
    Story s;
    // The helper's default makes this greeting fire once, so it is warned about, while `wave`
    // passes false and stays silent. No finding mentions that `guard` is not an army anywhere:
    // army names are left to the check against a map.
    s.on(trigger("hail", event::HeroMeetsArmy{"guard"}));
    s.on(trigger("wave", event::HeroMeetsArmy{"guard"}, {}, {}, false));
    EXPECT_EQ(checked(s), (std::vector<std::string>{
                              "W triggers/main.toml:1 `once` is true on the `hero_meets_army` "
                              "trigger `hail`: the second meeting with `guard` becomes a battle | "
                              "write `once = false` so that each meeting greets (once is true "
                              "when it is not written)"}));
}

TEST(PackStoryCheck, StartCopiesWarnOncePerVariableAndTrigger) {
    const Cond gold = cond::Gold{10, Compare::Ge};
    const Action ready = action::Set{"ready", truth(true)};
    const Cond reads_ready = cond::Var{"ready", Compare::Eq, truth(true)};
    const std::string warning =
        "W triggers/main.toml:2 `ready` is set when the story starts, from a condition, and only "
        "later triggers read it: it keeps its value from the start | read the condition where "
        "`ready` is needed, or set `ready` where what it copies changes";
    // Each case adds to a base of one variable, one start trigger that sets `ready` and one later
    // trigger that reads it. Only the plain copy under a condition warns; setting it without a
    // condition, setting it again elsewhere or reading it in the start trigger itself silences the
    // warning.
    struct Case {
        const char* what;
        std::vector<Trigger> more;
        std::vector<Choice> choices;
        std::vector<Cond> start_conds;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"copied", {}, {}, {gold}, {warning}},
        {"no condition", {}, {}, {}, {}},
        {"set later too", {trigger("later", event::DayStart{}, {ready})}, {}, {gold}, {}},
        {"set in a choice", {}, {choice("c", {ready})}, {gold}, {}},
        {"read at the start", {}, {}, {gold, reads_ready}, {}},
    };
    for (const auto& c : cases) {
        Story s;
        s.var("ready", truth(false));
        s.on(trigger("start", event::GameStart{}, {ready, ready}, c.start_conds));
        s.on(trigger("use", event::DayStart{}, {}, {reads_ready}));
        for (const auto& t : c.more) s.on(t);
        // The dialog needs a trigger that opens it; otherwise the never-opened warning would join
        // the result and the case would fail for an unrelated reason.
        if (!c.choices.empty()) {
            s.dialog(dialog("d", c.choices));
            s.on(trigger("open", event::DayStart{}, {action::OpenDialog{"d"}}));
        }
        EXPECT_EQ(checked(s), c.expected) << c.what;
    }
}

TEST(PackStoryCheck, QuestsAndOpenedDialogs) {
    Story s;
    s.on(trigger("give", event::GameStart{},
                 {action::Quest{"ford", "q.t", "q.x"}, action::Ending{"end"}}));
    // `frod` is 2 edits from `ford` and earns a suggestion, `castle` is close to nothing and gets
    // the general hint, and the third id matches the quest added by `give`. The findings follow
    // the order of the actions.
    s.on(trigger("done", event::DayStart{},
                 {action::CompleteQuest{"frod"}, action::CompleteQuest{"castle"},
                  action::CompleteQuest{"ford"}}));
    s.dialog(dialog("end"));
    s.dialog(dialog("asked", {choice("yes")}));
    // A trigger may share its id with a dialog: nothing is reported for that. It waits for a
    // choice of `asked` without opening it, so the warning stays, whereas `end` was opened by the
    // ending above.
    s.on(trigger("asked", event::DialogChoice{"asked", "yes"}));
    EXPECT_EQ(checked(s),
              (std::vector<std::string>{
                  "E triggers/main.toml:2 `complete_quest` of quest `frod`, which no `quest` "
                  "action adds | did you mean `ford`?",
                  "E triggers/main.toml:2 `complete_quest` of quest `castle`, which no `quest` "
                  "action adds | a `quest` action with this id adds it: check the spelling",
                  "W dialogs/talk.toml:4 dialog `asked` is never opened" + OPENED,
              }));
}

TEST(PackStoryCheck, WhatPackagesMayNotUseYet) {
    Story s;
    // Accepted and refused forms alternate, so the indexes show that neither hides the other: 0,
    // 2, 3, 5, 7 and 9 are refused, while rules `ka`, figures given as a reference and a plain
    // victory at 1, 4, 6 and 8 pass.
    s.on(
        trigger("sim", event::SimVictory{},
                {action::StartBattle{"guard", "lua:siege"}, action::StartBattle{"guard", "ka"},
                 action::HeroFigure{action::DefaultFigure{}}, action::HeroFigure{action::Model{3}},
                 action::HeroFigure{ka("swordsman")}, action::ArmyFigure{"guard", action::Model{2}},
                 action::ArmyFigure{"guard", ka("swordsman")}, action::VictoryTo{"next"},
                 action::Victory{}, action::Travel{"isle", std::nullopt}}));
    // The outer bracket of the key is left open here; each expected line adds its own part, such
    // as `.then[0]`, and closes it.
    const std::string at = "E triggers/main.toml:1 [trigger[sim]";
    EXPECT_EQ(checked(s),
              (std::vector<std::string>{
                  at + ".when] sim_victory" + NOT_YET + NOT_YET_HINT,
                  at + ".then[0]] start_battle with rules = \"lua:siege\"" + NOT_YET + NOT_YET_HINT,
                  at + ".then[2]] hero_figure" + NOT_YET + NOT_YET_HINT,
                  at + ".then[3]] hero_figure" + NOT_YET + NOT_YET_HINT,
                  at + ".then[5]] army_figure" + NOT_YET + NOT_YET_HINT,
                  at + ".then[7]] victory_to" + NOT_YET + NOT_YET_HINT,
                  at + ".then[9]] travel" + NOT_YET + NOT_YET_HINT,
              }));
}

TEST(PackStoryCheck, VariableHintsCountCharacters) {
    struct Case {
        std::vector<std::string> declared;
        std::string used;
        std::string hint;
    };
    const std::string declare =
        "declare it under [vars] in a triggers/*.toml file, e.g. `dread = 0`";
    // The first two rows declare the same names in opposite order. Both are 1 edit from `dreadz`,
    // and `dread` wins each time, so the suggestion does not depend on the order of declaration.
    // For two characters the limit is 1 edit: `ax` finds `ab`, but `xy`, 2 edits away, does not.
    const std::vector<Case> cases = {
        {{"dread", "dreadx"}, "dreadz", "did you mean `dread`?"},
        {{"dreadx", "dread"}, "dreadz", "did you mean `dread`?"},
        {{"ab"}, "ax", "did you mean `ab`?"},
        {{"ab"}, "xy", declare},
        {{"страх"}, "страж", "did you mean `страх`?"},
        // 4 characters (8 bytes) allow 2 edits, not 3.
        {{"ябвгдеж"}, "ябвг", declare},
        {{"dreadful"}, "dread", declare},
        {{}, "dread", declare},
    };
    for (const auto& c : cases) {
        Story s;
        for (const auto& name : c.declared) s.var(name, whole(0));
        s.on(trigger("t", event::VarChanged{c.used}));
        const auto lines = checked(s);
        // Exactly one finding also means that the declared variables, which nothing reads, are not
        // reported. An assertion stops the test here, since the next line indexes the list.
        ASSERT_EQ(lines.size(), 1u) << c.used;
        EXPECT_TRUE(lines[0].ends_with(" | " + c.hint + " | V001")) << lines[0];
    }
}

TEST(PackStoryCheck, VariableKinds) {
    Story s;
    s.var("flag", truth(false)).var("count", whole(0));
    // Valid uses are mixed in with wrong ones to show that they stay silent: of five conditions
    // three are reported, of six actions four. The conditions are passed last but reported first.
    // A truth value takes only == and !=, and both kinds refuse a value of the other kind, whether
    // compared or set.
    s.on(trigger(
        "t", event::DayStart{},
        {action::Set{"flag", whole(3)}, action::Set{"count", truth(true)},
         action::Set{"flag", truth(true)}, action::RandomVar{"flag", 1, 2},
         action::Add{"nothing", 1, {}, {}}, action::Add{"count", 1, {}, {}}},
        {cond::Var{"flag", Compare::Lt, truth(true)}, cond::Var{"flag", Compare::Ne, truth(true)},
         cond::Var{"flag", Compare::Eq, whole(1)}, cond::Var{"count", Compare::Ge, truth(false)},
         cond::Var{"count", Compare::Gt, whole(2)}}));
    const std::string at = "E triggers/main.toml:3 [vars.";
    EXPECT_EQ(checked(s), (std::vector<std::string>{
                              at + "flag] `flag` is true or false: only == and != compare it | "
                                   "use == or != | V002",
                              at + "flag] `flag` is true or false, not a whole number | compare "
                                   "with a value of the variable's type | V002",
                              at + "count] `count` is a whole number, not true or false | compare "
                                   "with a value of the variable's type | V002",
                              at + "flag] `flag` is true or false, not a whole number | set it to "
                                   "a value of its type | V002",
                              at + "count] `count` is a whole number, not true or false | set it "
                                   "to a value of its type | V002",
                              at + "flag] `flag` is true or false: it cannot be added to or "
                                   "randomised | use set = … with true or false | V002",
                              at + "nothing] variable `nothing` is not declared | declare it "
                                   "under [vars] in a triggers/*.toml file, e.g. `dread = 0` | "
                                   "V001",
                          }));
}

TEST(PackStoryCheck, ContentReferences) {
    Story s;
    s.p.units.push_back({"units/a.toml", pack::content::UnitSpec{.id = "guard"}, 1});
    s.p.items.push_back({"items/a.toml", pack::content::ItemSpec{.id = "ring"}, 1});
    s.p.manifest = pack::manifest::Manifest{};
    // The package name is the part before `@`, or the whole entry when there is none, so `other`
    // and `plain` both count as required. The field ends in an underscore because `requires` is a
    // C++ keyword; the manifest must be assigned first, as it is optional.
    s.p.manifest->requires_ = {"other@^1.0", "plain", "third@2"};
    const pack::refs::Ref foreign = pack::refs::Foreign{"other", "anything"};
    // Each kind of reference is checked differently: an own id against the package's units or
    // items, an alias against the built-in table, and a foreign one only by its package name. That
    // is why `anything` and `x` pass wherever the package is required. In the last action one of
    // two units is unknown, and the key names the action, not the unit.
    s.on(trigger(
        "t", event::DayStart{},
        {action::GiveUnit{own("guard"), {}}, action::GiveUnit{own("gaurd"), {}},
         action::GiveItem{own("ring"), holder::Pack{}},
         action::GiveItem{own("sword"), holder::Pack{}}, action::GiveUnit{foreign, {}},
         action::GiveUnit{pack::refs::Foreign{"plain", "x"}, {}},
         action::GiveUnit{pack::refs::Foreign{"elsewhere", "x"}, {}},
         action::GiveUnit{ka("swordsman"), {}}, action::GiveUnit{ka("swordsmann"), {}},
         action::CastOnArmy{
             pack::refs::Alias{pack::refs::Alias::Kind::Spell, "healing"}, holder::Player{}, {}},
         action::RemoveSpellFromBook{pack::refs::Alias{pack::refs::Alias::Kind::Spell, "qqqqqqqq"}},
         action::SpawnArmy{"raid", {1, 1}, 4, 5, {ka("swordsman"), own("nobody")}}},
        {cond::HasItem{pack::refs::Alias{pack::refs::Alias::Kind::Item, "ringg"},
                       holder::Player{}}}));
    const auto lines = checked(s);
    const std::string at = "E triggers/main.toml:1 [trigger[t].";
    // The lines are read by index below, so a wrong count has to stop the test; printing the list
    // shows which finding is extra or lacking.
    ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
    // Only the beginning is compared, since the other suggestions depend on which aliases the
    // table holds.
    EXPECT_TRUE(
        lines[0].starts_with(at + "cond[0]] unknown item `ka:item/ringg` | closest: ka:item/"))
        << lines[0];
    EXPECT_EQ(lines[1],
              at + "then[1]] no unit `gaurd` in the package | define it in units/*.toml, or "
                   "use a ka: unit | T004");
    EXPECT_EQ(lines[2], at + "then[3]] no item `sword` in the package | define it in items/*.toml, "
                             "or use a ka: item | T004");
    EXPECT_EQ(lines[3],
              "E triggers/main.toml:1 package `elsewhere` is not in requires | add "
              "\"elsewhere@^1.0\" to requires in package.toml");
    EXPECT_TRUE(lines[4].starts_with(at + "then[8]] unknown unit `ka:swordsmann` | closest: "
                                          "ka:swordsman"))
        << lines[4];
    EXPECT_EQ(lines[5], at + "then[10]] unknown spell `ka:spell/qqqqqqqq` | no alias is close; the "
                             "table is data/pack/ka-aliases.toml | T004");
    EXPECT_EQ(lines[6], at + "then[11]] no unit `nobody` in the package | define it in "
                             "units/*.toml, or use a ka: unit | T004");

    // Without a manifest no package is required.
    Story bare;
    bare.on(trigger("t", event::DayStart{}, {action::GiveUnit{foreign, {}}}));
    EXPECT_EQ(checked(bare), (std::vector<std::string>{
                                 "E triggers/main.toml:1 package `other` is not in requires | add "
                                 "\"other@^1.0\" to requires in package.toml"}));
}

TEST(PackStoryCheck, ActionsAreListedTriggersFirst) {
    Story s;
    s.dialog(dialog("d", {choice("a", {action::GiveGold{1}}), choice("b", {action::GiveGold{2}})}));
    s.on(trigger("t", event::DayStart{}, {action::GiveGold{3}, action::GiveGold{4}}));
    const auto listed = actions(s.p);
    ASSERT_EQ(listed.size(), 4u);
    std::vector<std::int64_t> amounts;
    // std::get throws if an entry holds another action, so this also checks that each listed one
    // is a GiveGold.
    for (const auto& a : listed) amounts.push_back(std::get<action::GiveGold>(*a.action).amount);
    EXPECT_EQ(amounts, (std::vector<std::int64_t>{3, 4, 1, 2}));
    EXPECT_EQ(listed[0].file, "triggers/main.toml");
    EXPECT_EQ(listed[0].line, 2u);
    EXPECT_EQ(listed[2].file, "dialogs/talk.toml");
    EXPECT_EQ(listed[2].line, 1u);
}

// --- Against a map --------------------------------------------------------------

std::vector<std::string> map_checked(const Story& s, const std::string& map,
                                     std::set<std::string> armies, std::set<std::string> buildings,
                                     std::int32_t size = 50) {
    pack::diag::Report report;
    // One size serves as both width and height, so the test maps are square, 50 by 50 unless a
    // test passes another size. Army and building names come from the caller, not from the
    // package's map entries, so no story.map call is needed.
    check_map_refs(s.p, map, size, size, armies, buildings, report);
    return shown(report);
}

TEST(PackMapCheck, TriggersWorkOnTheirMaps) {
    Story s;
    // Tied to `coast`, so it is skipped when `hills` is checked; the next trigger names no map and
    // is examined on both. `nobody` on `moon` is never reported, as neither check is for that map.
    s.on(Trigger{.id = "c", .when = event::ArmyDefeated{"pirates"}, .map = "coast"});
    s.on(trigger("all", event::ArmyDefeated{"pirates"}));
    s.on(Trigger{.id = "u", .when = event::ArmyDefeated{"nobody"}, .map = "moon"});
    // A spawned army counts as known on each map, so removing `raiders` is fine although no map
    // declares it.
    s.on(trigger("spawn", event::DayStart{},
                 {action::SpawnArmy{"raiders", {1, 1}, 4, 5, {}}, action::RemoveArmy{"raiders"}}));
    EXPECT_TRUE(map_checked(s, "coast", {"pirates"}, {}).empty());
    EXPECT_EQ(map_checked(s, "hills", {"guard"}, {}),
              (std::vector<std::string>{"E triggers/main.toml:2 no army `pirates` in map `hills` | "
                                        "the armies of map `hills` are: guard"}));
    EXPECT_EQ(map_checked(s, "hills", {}, {}),
              (std::vector<std::string>{"E triggers/main.toml:2 no army `pirates` in map `hills` | "
                                        "map `hills` has no armies: name a spawn_army of the "
                                        "package"}));
    // `pirate` is 1 edit from `pirates`, and a close name replaces the list of the map's armies in
    // the hint.
    EXPECT_EQ(map_checked(s, "hills", {"pirate", "raiders2"}, {}),
              (std::vector<std::string>{"E triggers/main.toml:2 no army `pirates` in map `hills` | "
                                        "did you mean `pirate`?"}));
}

TEST(PackMapCheck, AMapArmyThatTheStoryAlsoSpawns) {
    Story s;
    // No trigger opens this dialog, and its spawn still clashes with the map's army: spawned names
    // are gathered from the whole package. The finding points to the map's file and has no line.
    s.dialog(dialog("d", {choice("c", {action::SpawnArmy{"raiders", {1, 1}, 4, 5, {}}})}));
    s.on(trigger("t", event::HeroMeetsArmy{"raiders"}));
    EXPECT_EQ(map_checked(s, "coast", {"guard", "raiders"}, {}),
              (std::vector<std::string>{
                  "E maps/coast/map.toml army `raiders` is declared on map `coast` and also "
                  "spawned by a trigger (spawn_army) | spawned names are package-wide: rename the "
                  "spawn, or the map's army, so that each name is one army"}));
}

TEST(PackMapCheck, CellsAndAreasAgainstTheMapSize) {
    struct Case {
        std::variant<Cell, Area> at;
        std::vector<std::string> expected;
    };
    const std::string hint = " | cells count from 0 at the top left: x to the right, y down";
    // On a map of 50 cells the valid coordinates are 0 to 49. An area is tested by its first and
    // last cell: x 10 and width 45 end at 10 + 45 - 1 = 54. In the final row the last cell is
    // 2147483999, above the 32-bit maximum of 2147483647, so the sum has to be made in a wider
    // type to be reported correctly.
    const std::vector<Case> cases = {
        {Cell{49, 49}, {}},
        {Cell{50, 0},
         {"E triggers/main.toml:1 hero_at at (50, 0) is outside map `coast` (50×50)" + hint}},
        {Cell{0, -1},
         {"E triggers/main.toml:1 hero_at at (0, -1) is outside map `coast` (50×50)" + hint}},
        {Area{48, 48, 3, 3},
         {"E triggers/main.toml:1 hero_at at (50, 50) is outside map `coast` (50×50)" + hint}},
        {Area{10, 10, 45, 1},
         {"E triggers/main.toml:1 hero_at at (54, 10) is outside map `coast` (50×50)" + hint}},
        {Area{2147483000, 0, 1000, 1},
         {"E triggers/main.toml:1 hero_at at (2147483000, 0) is outside map `coast` (50×50)" + hint,
          "E triggers/main.toml:1 hero_at at (2147483999, 0) is outside map `coast` (50×50)" +
              hint}},
    };
    for (const auto& c : cases) {
        Story s;
        s.on(trigger("t", event::DayStart{}, {}, {cond::HeroAt{c.at}}));
        EXPECT_EQ(map_checked(s, "coast", {}, {}), c.expected);
    }
    // The army's area runs from x 49 to 50, so only its last cell is outside. The condition is
    // reported before the action, and the teleport to (49, 49) is accepted.
    Story teleport;
    teleport.on(trigger("t", event::DayStart{},
                        {action::TeleportHero{{50, 0}}, action::TeleportHero{{49, 49}}},
                        {cond::ArmyAt{"guard", Area{49, 0, 2, 1}}}));
    EXPECT_EQ(map_checked(teleport, "coast", {"guard"}, {}),
              (std::vector<std::string>{
                  "E triggers/main.toml:1 army_at at (50, 0) is outside map `coast` (50×50)" + hint,
                  "E triggers/main.toml:1 teleport_hero at (50, 0) is outside map `coast` (50×50)" +
                      hint}));
}

TEST(PackMapCheck, OpenedDialogsAreExaminedOncePerMap) {
    Story s;
    // `ping` is opened by two triggers, and `ping` and `pong` open each other. The walk must
    // remember the dialogs it has seen: without that it would repeat findings or never end.
    s.on(trigger("a", event::DayStart{}, {action::OpenDialog{"ping"}}));
    // `none` does not exist, and this check passes over it in silence; unknown dialogs are
    // reported by the check without a map.
    s.on(trigger("b", event::DayStart{}, {action::OpenDialog{"ping"}, action::OpenDialog{"none"}}));
    // Only this trigger opens the dialog `far`, and it belongs to `hills`. The missing army in
    // that dialog is therefore not reported for `coast`.
    s.on(Trigger{.id = "far",
                 .when = event::DayStart{},
                 .then = {action::OpenDialog{"far"}},
                 .map = "hills"});
    s.dialog(
        dialog("ping", {choice("x", {action::OpenDialog{"pong"}, action::RemoveArmy{"gone"}})}));
    s.dialog(dialog("pong",
                    {choice("y", {action::OpenDialog{"ping"}}, {cond::BuildingOwner{"mil", 1}})}));
    s.dialog(dialog("far", {choice("z", {action::RemoveArmy{"gone"}})}));
    EXPECT_EQ(
        map_checked(s, "coast", {}, {"mill"}),
        (std::vector<std::string>{
            "E dialogs/talk.toml:4 no army `gone` in map `coast` | map `coast` has no "
            "armies: name a spawn_army of the package",
            "E dialogs/talk.toml:5 no building `mil` in map `coast` | did you mean `mill`?"}));
    Story building;
    building.on(trigger("t", event::HeroEntersBuilding{"keep"}));
    // Unlike armies, buildings have no separate wording for an empty map: the hint ends in an
    // empty list.
    EXPECT_EQ(
        map_checked(building, "coast", {}, {}),
        (std::vector<std::string>{"E triggers/main.toml:1 no building `keep` in map `coast` | "
                                  "the buildings of map `coast` are: "}));
}

TEST(PackMapCheck, HoldersGoalsAndTargets) {
    Story s;
    // Each checked field has a name of its own, so a field that the walk forgets shows up as one
    // absent line. `ok` is the only name that exists. A hero to follow and a named holder such as
    // `bran` refer to no army or building of the map and add nothing; of the two patrol points
    // only (99, 1) is outside.
    s.on(trigger(
        "t", event::ArmyArrives{"a1", Cell{60, 1}, "b1"},
        {action::GiveItem{ka("x"), holder::Army{"a2"}}, action::GiveXp{5, holder::Garrison{"b2"}},
         action::GiveItem{ka("x"), holder::Named{"bran"}},
         action::SetFaction{"b3", action::Of::Building, 1},
         action::AddUnits{"a3", action::Of::Army, {}},
         action::TeleportArmy{"a4", {1, 1}, std::string("b4")},
         action::ArmyGoal{"a5", goal::Follow{goal::Hero{}}},
         action::ArmyGoal{"a6", goal::Attack{std::string("a7")}},
         action::ArmyGoal{"ok", goal::Patrol{{{1, 1}, {99, 1}}}}},
        {cond::HasSpell{pack::refs::Alias{}, holder::Army{"a8"}, false}, cond::ArmyAlive{"a9"}}));
    std::vector<std::string> names;
    // Cuts off the map name and the hint, which other tests cover. Lines about cells say `outside
    // map` and never ` in map`, so find returns npos and substr keeps them whole.
    for (const auto& line : map_checked(s, "coast", {"ok"}, {"keep"}))
        names.push_back(line.substr(0, line.find(" in map")));
    const std::string at = "E triggers/main.toml:1 ";
    EXPECT_EQ(names, (std::vector<std::string>{
                         at + "no army `a1`",
                         at + "army_arrives at (60, 1) is outside map `coast` (50×50) | cells "
                              "count from 0 at the top left: x to the right, y down",
                         at + "no building `b1`", at + "no army `a8`", at + "no army `a9`",
                         at + "no army `a2`", at + "no building `b2`", at + "no building `b3`",
                         at + "no army `a3`", at + "no army `a4`", at + "no building `b4`",
                         at + "no army `a5`", at + "no army `a6`", at + "no army `a7`",
                         at + "army_goal patrol at (99, 1) is outside map `coast` (50×50) | cells "
                              "count from 0 at the top left: x to the right, y down"}));
}

TEST(PackMapCheck, GreetersThatNeverMoveWarn) {
    // Builds a greeting whose own action only opens a dialog; the order to an army sits in a
    // choice, so the check has to follow the dialog to find it. The choice `stay` opens the same
    // dialog again, which must not trap the walk.
    const auto story = [](std::string goal_army) {
        Story s;
        s.on(trigger("hail", event::HeroMeetsArmy{"guard"}, {action::OpenDialog{"talk"}}, {},
                     false));
        s.dialog(dialog("talk", {choice("stay", {action::OpenDialog{"talk"}}),
                                 choice("go", {action::ArmyGoal{goal_army, goal::Clear{}}})}));
        return s;
    };
    // The number is the line shown in the warning, and the flag says whether the army stands on or
    // next to a building. `idle` stands there but no trigger greets with it, and `far` stands
    // clear, so neither is reported.
    const std::vector<Greeter> greeters = {
        {"guard", 7, true}, {"idle", 9, true}, {"far", 11, false}};
    const auto run = [&](const Story& s) {
        pack::diag::Report report;
        check_greeters(s.p, "coast", greeters, "maps/coast/map.toml", report);
        return shown(report);
    };
    EXPECT_TRUE(run(story("guard")).empty());
    // An order to some other army does not free the way, so the greeting counts only if it moves
    // the greeter itself.
    EXPECT_EQ(run(story("other")),
              (std::vector<std::string>{
                  "W maps/coast/map.toml:7 army `guard` stands on or next to a building, and its "
                  "greeting never moves it: it may block the way | let a greeting choice move it "
                  "(army_goal, remove_army, start_battle or teleport_army), or stand it off the "
                  "building's approach"}));
    // With its only trigger moved to `hills`, the story has no greeting on `coast`, the map that
    // run checks.
    Story elsewhere = story("other");
    elsewhere.p.triggers[0].value.map = "hills";
    EXPECT_TRUE(run(elsewhere).empty());
}

}  // namespace check_test
}  // namespace
