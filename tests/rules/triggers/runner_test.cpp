/*
 * Attaches small hand-made stories to a field game, raises events and checks which triggers fired
 * and what they left behind. The story is shared and const; what changes while it runs, such as
 * variables, fired ids, the random state and waiting arrivals, lives in the game under triggers.
 * Some tests raise one event through story_events, others let slice_tail or drain_story_moments
 * raise them from passing days and queued arrivals. Many triggers just count into a variable, so a
 * firing shows as a number. The table tests call matches() and holds() directly, without attaching
 * a story.
 */
#include "rules/triggers/runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../game/field.h"
#include "rules/day/day.h"

namespace story_runner_test {

using namespace rules::triggers;
using ::pack::triggers::VarValue;
using rules::game::Game;
using rules_test::field::field_game;

// Filled by position: the record has conditions before actions, the reverse of the parameters
// here. The last two values are once and chance, so by default a trigger may fire again and does
// so at 100 percent.
Trigger on(std::string id, When when, std::vector<Act> acts, std::vector<Cond> conds = {}) {
    return Trigger{std::move(id), std::move(when), std::move(conds), std::move(acts), false, 100};
}

VarValue integer(std::int64_t v) {
    return VarValue{v};
}

// Throws if the variable is not there or holds a truth value, so a trigger that did not fire fails
// the test instead of reading as 0.
std::int64_t int_var(const Game& g, const std::string& name) {
    return std::get<std::int64_t>(g.triggers.vars.at(name).value);
}

// A game with the story attached and the trace kept.
Game with_story(Story story) {
    Game g = field_game();
    // The trace is optional and must exist before events are raised, or no firing would be
    // recorded.
    g.triggers.trace.emplace();
    attach_story(g, std::make_shared<const Story>(std::move(story)));
    return g;
}

// Events of other kinds are skipped, and the order of the dialogs is kept, since several tests are
// about just that order.
std::vector<std::string> dialog_ids(const std::vector<rules::game::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (const auto* d = std::get_if<PendingDialog>(&e)) out.push_back(d->id);
    return out;
}

DialogDef dialog(std::string id) {
    return DialogDef{std::move(id), "Title", "Text", {}, std::nullopt};
}

TEST(StoryRunner, AttachSeedsOnlyWhatIsMissing) {
    Story story;
    story.triggers = {on("t", GameStart{}, {})};
    story.vars = {{"a", VarDecl{VarKind::Int, integer(3)}}, {"b", VarDecl{VarKind::Bool, {true}}}};
    story.seed = 9;
    // Not with_story(): the variable has to be in place before the story is attached, as it would
    // be in a loaded game.
    Game g = field_game();
    g.triggers.vars["a"] = integer(40);  // as loaded
    attach_story(g, std::make_shared<const Story>(story));
    ASSERT_TRUE(g.story);
    EXPECT_EQ(g.triggers.vars.at("a"), integer(40));
    EXPECT_EQ(g.triggers.vars.at("b"), VarValue{true});
    EXPECT_EQ(g.triggers.rng, 9u);
    // Stands for a generator that has moved on since the first attach. The seed of 9 must not put
    // it back.
    g.triggers.rng = 5;
    attach_story(g, std::make_shared<const Story>(story));
    EXPECT_EQ(g.triggers.rng, 5u);  // a running generator is kept

    attach_story(g, std::make_shared<const Story>(Story{}));  // empty: detaches
    EXPECT_FALSE(g.story);
    // Detaching drops the story and keeps both variables, and events raised afterwards find no
    // trigger to run.
    EXPECT_EQ(g.triggers.vars.size(), 2u);
    EXPECT_TRUE(story_events(g, GameStart{}).empty());
}

// The start sets "x" to 1, and each change of "x" adds 1, which is again a change. The guard stops
// this after 200 moments: the start and 199 changes, which leaves "x" at 1 + 199 = 200 and one
// change still waiting.
TEST(StoryRunner, AVariableLoopStopsAtTheGuard) {
    Story story;
    story.triggers = {on("start", GameStart{}, {Set{"x", integer(1)}}),
                      on("grow", VarChanged{"x"}, {Add{"x", 1, std::nullopt, std::nullopt}})};
    Game g = with_story(story);
    // The warning goes to stderr, so the capture has to surround the call that trips the guard.
    testing::internal::CaptureStderr();
    const auto events = story_events(g, GameStart{});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(int_var(g, "x"), 200);
    EXPECT_NE(log.find("package triggers: loop guard reached, 1 moments left for the next"),
              std::string::npos)
        << log;
}

TEST(StoryRunner, AnEqualValueRaisesNothing) {
    Story story;
    // Declared as 1, the value that the start trigger sets again, so nothing changes and no
    // VarChanged is raised.
    story.vars = {{"x", VarDecl{VarKind::Int, integer(1)}}};
    story.triggers = {on("start", GameStart{}, {Set{"x", integer(1)}}),
                      on("seen", VarChanged{"x"}, {Set{"seen", VarValue{true}}})};
    Game g = with_story(story);
    story_events(g, GameStart{});
    EXPECT_FALSE(g.triggers.vars.contains("seen"));
    ASSERT_EQ(g.triggers.trace->size(), 1u);  // only the firing
    EXPECT_EQ(g.triggers.trace->front().second.what, "fired");

    // The same number as a truth value is another value.
    story.triggers[0].acts = {Set{"x", VarValue{true}}};
    Game h = with_story(story);
    story_events(h, GameStart{});
    EXPECT_EQ(h.triggers.vars.at("seen"), VarValue{true});
}

// Both triggers listen to the same event and the slice crosses two midnights, so the counters end
// at 1 for the once trigger and 2 for the other. Neither variable is declared: Add starts from 0.
TEST(StoryRunner, OnceOnlyTriggersFireOnTheFirstMidnightOnly) {
    Story story;
    Trigger first = on("first", DayStart{}, {Add{"a", 1, std::nullopt, std::nullopt}});
    first.once = true;
    story.triggers = {first, on("second", DayStart{}, {Add{"b", 1, std::nullopt, std::nullopt}})};
    Game g = with_story(story);
    std::vector<rules::game::Event> out;
    rules::game::slice_tail(g, 30, 0, {2, 3}, {2, 3}, std::nullopt, {{0, 3}, {0, 4}}, {}, false,
                            out);
    EXPECT_EQ(int_var(g, "a"), 1);
    EXPECT_EQ(int_var(g, "b"), 2);
    EXPECT_TRUE(g.triggers.fired.contains("first"));
}

TEST(StoryRunner, DayTwentyEightRaisesDayWeekAndMoonInOrder) {
    Story story;
    story.dialogs = {dialog("day"), dialog("week"), dialog("moon")};
    // Listed in the reverse of the expected order, so day, week and moon must come from the order
    // in which the events are raised and not from the list.
    story.triggers = {on("m", NewMoon{}, {OpenDialog{"moon"}}),
                      on("w", WeekStart{}, {OpenDialog{"week"}}),
                      on("d", DayStart{}, {OpenDialog{"day"}})};
    Game g = with_story(story);
    std::vector<rules::game::Event> out;
    rules::game::slice_tail(g, 30, 0, {2, 3}, {2, 3}, std::nullopt, {{0, 28}}, {}, false, out);
    EXPECT_EQ(dialog_ids(out), (std::vector<std::string>{"day", "week", "moon"}));
    // The vector is used again, and the three dialogs of the first slice must not be counted in
    // the second.
    out.clear();
    // Day 35 is a multiple of 7 but not of 28, so it opens a week and no moon. The two entries
    // together give a single day.
    rules::game::slice_tail(g, 30, 0, {2, 3}, {2, 3}, std::nullopt, {{1, 29}, {0, 35}}, {}, false,
                            out);
    EXPECT_EQ(dialog_ids(out), (std::vector<std::string>{"day", "week"}));
}

TEST(StoryRunner, AFailedChanceUsesItsDrawAndLeavesTheTriggerUnfired) {
    Story story;
    Trigger t = on("rare", DayStart{}, {Add{"n", 1, std::nullopt, std::nullopt}});
    t.once = true;
    // A roll has to stay within the chance: 25 and 58 fail against 20, and 15 passes at the third
    // event.
    t.chance = 20;  // rolls from state 1: 25, 58, 15
    story.triggers = {t};
    story.seed = 1;
    Game g = with_story(story);
    // A second generator started from the same seed and moved on one draw per event. Equal states
    // prove that each attempt, failed or not, takes exactly one draw.
    std::uint32_t expected = 1;
    for (int i = 0; i < 2; ++i) {
        story_events(g, DayStart{});
        story_draw(expected);
        EXPECT_EQ(g.triggers.rng, expected);
        EXPECT_FALSE(g.triggers.fired.contains("rare"));
    }
    story_events(g, DayStart{});
    story_draw(expected);
    EXPECT_EQ(int_var(g, "n"), 1);
    story_events(g, DayStart{});  // fired once: no further draw
    EXPECT_EQ(g.triggers.rng, expected);
}

TEST(StoryRunner, AFailingConditionStopsTheLaterDraws) {
    Story story;
    // The gold condition fails first, so the random one is never asked. The unchanged generator
    // also shows that a chance of 100 takes no draw. Swapping the two conditions would change the
    // random sequence.
    story.triggers = {on("t", DayStart{}, {Set{"hit", VarValue{true}}},
                         {Gold{1'000'000, Compare::Ge}, Random{50}})};
    Game g = with_story(story);
    const std::uint32_t before = g.triggers.rng;
    story_events(g, DayStart{});
    EXPECT_EQ(g.triggers.rng, before);
    EXPECT_FALSE(g.triggers.vars.contains("hit"));
}

TEST(StoryRunner, ArrivalsMatchTheirCellOrBuilding) {
    Story story;
    story.triggers = {
        on("cell", ArmyArrives{7, Cell{4, 5}}, {Add{"cell", 1, std::nullopt, std::nullopt}}),
        on("building", ArmyArrives{7, OfBuilding{9}},
           {Add{"building", 1, std::nullopt, std::nullopt}}),
        on("any", ArmyArrives{7, Anywhere{}}, {Quest{"q", "Title", "Text"}}),
        on("other", ArmyArrives{8, Anywhere{}}, {Set{"other", VarValue{true}}})};
    Game g = with_story(story);
    const double clock = g.clock.minutes;
    // Two arrivals of army 7: at (4, 6) in minute 5000 with no building, and at (4, 5) in minute
    // 5100 at building 9. The cell and building triggers each match the second alone, while "any"
    // matches both.
    g.triggers.arrivals = {PendingArrival{4, 6, 5000, std::nullopt, 7},
                           PendingArrival{4, 5, 5100, std::uint16_t{9}, 7}};
    g.triggers.lost_buildings = {3};
    std::vector<rules::game::Event> out;
    drain_story_moments(g, out);
    EXPECT_EQ(int_var(g, "cell"), 1);
    EXPECT_EQ(int_var(g, "building"), 1);
    EXPECT_FALSE(g.triggers.vars.contains("other"));
    // The quest of the first arrival was written at that arrival's minute.
    ASSERT_FALSE(g.journal.entries.empty());
    EXPECT_EQ(g.journal.entries.front().minutes, 5000u);
    // The journal entry carries the arrival's own minute, but the game's clock must read the same
    // after the queue has been worked through as before.
    EXPECT_EQ(g.clock.minutes, clock);
    EXPECT_TRUE(g.triggers.arrivals.empty());
    // The loss of building 3 has no trigger waiting for it and is taken from the queue
    // nonetheless, so it cannot be raised again later.
    EXPECT_TRUE(g.triggers.lost_buildings.empty());
}

TEST(StoryRunner, DialogsComeOutInTheOrderTheyOpened) {
    Story story;
    story.dialogs = {dialog("one"), dialog("two")};
    // The conditions of a choice are checked when the dialog opens. The hero has less than 1000
    // gold, so "rich" is left out and the event offers "yes" alone.
    story.dialogs[1].choices = {Choice{"yes", "Yes", {}, {}},
                                Choice{"rich", "Rich", {Gold{1000, Compare::Ge}}, {}}};
    story.triggers = {on("t", HeroEntersBuilding{5}, {OpenDialog{"one"}, OpenDialog{"two"}})};
    Game g = with_story(story);
    EXPECT_TRUE(story_events(g, HeroEntersBuilding{6}).empty());
    const auto events = story_events(g, HeroEntersBuilding{5});
    EXPECT_EQ(dialog_ids(events), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(std::get<PendingDialog>(events[1]).choices, std::vector<std::string>{"yes"});
    // Opened dialogs wait in the game until the event is done and are then handed out, so the
    // queue ends empty. The journal keeps one entry for each.
    EXPECT_TRUE(g.triggers.dialogs.empty());
    EXPECT_EQ(g.journal.entries.size(), 2u);
}

TEST(StoryRunner, MatchingTable) {
    struct Case {
        When trigger;
        Moment moment;
        bool matches;
    };
    // The second member of a moment is the building at an arrival, if there is one. An area is x,
    // y, width and height with its far edges outside: {2, 3, 2, 1} covers (2, 3) and (3, 3), but
    // not (4, 3) or (2, 4).
    const std::vector<Case> cases = {
        {HeroEnters{Cell{2, 3}}, {HeroEnters{Cell{2, 3}}, {}}, true},
        {HeroEnters{Cell{2, 3}}, {HeroEnters{Cell{3, 3}}, {}}, false},
        {HeroEnters{Area{2, 3, 2, 1}}, {HeroEnters{Cell{3, 3}}, {}}, true},
        {HeroEnters{Area{2, 3, 2, 1}}, {HeroEnters{Cell{4, 3}}, {}}, false},
        {HeroEnters{Area{2, 3, 2, 1}}, {HeroEnters{Cell{2, 4}}, {}}, false},
        {BuildingLost{4}, {BuildingLost{4}, {}}, true},
        {BuildingLost{4}, {BuildingCaptured{4}, {}}, false},
        {HeroMeetsArmy{9}, {HeroMeetsArmy{8}, {}}, false},
        {ArmyArrives{7, OfBuilding{9}}, {ArmyArrives{7, Cell{1, 1}}, std::uint16_t{9}}, true},
        {ArmyArrives{7, OfBuilding{9}}, {ArmyArrives{7, Cell{1, 1}}, {}}, false},
        {ArmyArrives{7, Cell{4, 5}}, {ArmyArrives{7, Cell{4, 6}}, {}}, false},
        {DialogChoice{"d", "a"}, {DialogChoice{"d", "b"}, {}}, false},
        {VarChanged{"x"}, {VarChanged{"x"}, {}}, true},
        {NewMoon{}, {NewMoon{}, {}}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(matches(cases[i].trigger, cases[i].moment), cases[i].matches) << "case " << i;
}

// One game serves the whole table, so it is set up with a case for each kind of holder: a named
// unit with a ring, an army without troops, an inactive army and a castle with a treasure.
TEST(StoryRunner, ConditionTable) {
    using rules_test::field::troop;
    Game g = field_game();  // the hero stands at (2, 3)
    Story story;
    story.vars = {{"flag", VarDecl{VarKind::Bool, {true}}},
                  {"n", VarDecl{VarKind::Int, integer(5)}}};
    g.gold = 300;
    g.squad[1].named = 201;
    g.squad[1].items[0] = rules::content::ItemId(rules_test::field::RING);
    rules_test::field::add_army(g, {6, 6}, {}, 7, 3);  // no troops
    rules::world::Army resting;
    resting.id = 4;
    resting.troops = {troop(rules_test::field::SOLDIER)};
    resting.troops[0].named = 202;
    // An inactive army counts as alive and its troops can be found, but it stands at no cell.
    g.world.inactive.push_back(resting);
    auto keep = rules_test::field::place(rules::world::LocationKind::Castle, {8, 1}, 12);
    keep.faction = 2;
    // What lies in a castle's treasure counts as held by its garrison, so an item condition on
    // building 12 finds the furs.
    keep.treasure = {rules::content::ItemId(rules_test::field::FURS)};
    rules_test::field::add_place(g, keep);
    const std::uint32_t soldier = rules_test::field::SOLDIER;

    struct Case {
        Cond cond;
        bool holds;
    };
    // Watch the negated cases. An unknown variable satisfies no comparison here, not even Ne, and
    // a number never equals a truth value. A unit asked to be absent from an unknown army is
    // absent, so that holds, while a spell condition on an army without troops fails both ways.
    const std::vector<Case> cases = {
        {Var{"n", Compare::Lt, integer(6)}, true},
        {Var{"n", Compare::Ge, integer(6)}, false},
        {Var{"n", Compare::Eq, VarValue{true}}, false},
        {Var{"flag", Compare::Eq, VarValue{true}}, true},
        {Var{"flag", Compare::Ne, VarValue{false}}, true},
        {Var{"flag", Compare::Lt, VarValue{true}}, false},
        {Var{"missing", Compare::Ne, integer(0)}, false},
        {HeroAt{Cell{2, 3}}, true},
        {HeroAt{Area{0, 0, 2, 8}}, false},
        {ArmyAt{3, Cell{6, 6}}, true},
        {ArmyAt{4, Cell{0, 0}}, false},  // inactive
        {ArmyAt{3, Area{5, 5, 2, 2}}, true},
        {ArmyAt{3, Area{7, 6, 2, 2}}, false},
        {HasNamedUnit{201, soldier, Named{201}, true}, true},
        {HasNamedUnit{201, soldier, Player{}, false}, false},
        {HasNamedUnit{202, soldier, Army{4}, true}, true},
        {HasNamedUnit{202, soldier, Army{5}, false}, true},  // no such army: absent
        {HasItem{rules_test::field::RING, Pack{}}, true},
        {HasItem{rules_test::field::RING, Named{201}}, true},
        {HasItem{rules_test::field::FURS, Garrison{12}}, true},
        {HasItem{rules_test::field::FURS, Army{3}}, false},
        {Gold{300, Compare::Le}, true},
        {Gold{300, Compare::Gt}, false},
        {ArmyAlive{4, true}, true},
        {ArmyAlive{5, false}, true},
        {BuildingOwner{12, 2}, true},
        {BuildingOwner{13, 2}, false},
        {HasSpell{1, Army{3}, true}, false},  // no troops
        {HasSpell{1, Army{3}, false}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(holds(g, story, cases[i].cond), cases[i].holds) << "case " << i;
}

TEST(StoryRunner, HasSpellCountsOnlyRunningSlots) {
    Game g = field_game();
    const std::uint64_t now = g.clock.whole();
    Story story;
    // The whole squad gets the spell, because the condition on the player asks for it on every
    // unit and not just on one.
    for (auto& u : g.squad) u.spells[2] = rules::units::SpellSlot{3, now + 10};
    EXPECT_TRUE(holds(g, story, HasSpell{3, Player{}, true}));
    // The end minute itself no longer counts: a slot that runs until now has ended. One unit
    // without the spell is enough to turn the answer around.
    g.squad[1].spells[2]->until = now;  // ends this minute
    EXPECT_FALSE(holds(g, story, HasSpell{3, Player{}, true}));
    EXPECT_TRUE(holds(g, story, HasSpell{3, Player{}, false}));
    // Nobody is named 250, and with no unit to look at even the negated condition fails.
    EXPECT_FALSE(holds(g, story, HasSpell{3, Named{250}, false}));
}

}  // namespace story_runner_test
