/*
 * Checks that a game is repeatable: one story, played twice from the same seeds through the same
 * steps, must serialize to the same text. busy_story builds triggers that set one another off,
 * play runs them and returns the finished game as text, and the test compares two such texts. play
 * begins by resetting the shared recording hook, so a hook left there earlier does not reach the
 * run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../events/fake_world.h"
#include "../game/field.h"
#include "rules/day/event_world.h"
#include "rules/day/wait.h"
#include "rules/recording/record.h"
#include "rules/triggers/runner.h"

namespace story_replay_test {

using namespace rules::triggers;
using ::pack::triggers::VarValue;
using rules::game::Game;
using rules_test::field::SOLDIER;

// The triggers form a chain. day adds 1 to days, and that change wakes counted, which wants at
// least 2: going from 0 to 1 does nothing, going from 1 to 2 sends army 200, spawned by start, to
// its goal.
Story busy_story() {
    Story s;
    s.seed = 77;
    s.vars = {{"days", VarDecl{VarKind::Int, VarValue{std::int64_t{0}}}}};
    s.dialogs = {DialogDef{"hello", "Hello", "A new day", {}, std::nullopt}};
    Trigger start{"start", GameStart{}, {}, {}, true, 100};
    start.acts = {SpawnArmy{200, {6, 5}, 4, 5, {SOLDIER, SOLDIER}},
                  Quest{"q", "Find the wolves", "They roam"}, GiveGold{250}};
    Trigger day{"day", DayStart{}, {}, {}, false, 60};
    day.acts = {Add{"days", 1, std::nullopt, std::nullopt}, RandomVar{"roll", 1, 100},
                CastOnArmy{3, Player{}, 600}, GiveXp{15, Player{}}, OpenDialog{"hello"}};
    Trigger counted{"counted",
                    VarChanged{"days"},
                    {Var{"days", Compare::Ge, VarValue{std::int64_t{2}}}},
                    {},
                    true,
                    100};
    counted.acts = {SetArmyGoal{200, rules::ai::Goal{rules::ai::GoTo{{2, 3}}}}, CompleteQuest{"q"}};
    s.triggers = {start, day, counted};
    return s;
}

// A game with map events and the story, played over three days.
std::string play() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Game g = rules_test::field::field_game();
    g.rng = rules::rng::Rng{12345};
    g.event_rng = 99;
    ka::kam::Event ev = rules::events::testing::global_event();
    ev.results.gold = 40;
    g.script.emplace(rules::events::testing::engine_of({ev}));
    attach_story(g, std::make_shared<const Story>(busy_story()));
    for (auto& e : story_events(g, GameStart{})) g.pending.push_back(std::move(e));
    // The engine steps out of its slot, as in play.
    auto engine = std::exchange(g.script, std::nullopt);
    rules::script::GameWorld world(g);
    (*engine)->tick(world);
    g.script = std::move(engine);
    std::vector<rules::game::Event> events;
    // Six steps of 720 minutes make 4320, which is three days of 1440.
    for (int i = 0; i < 6; ++i) rules::game::pass_time(g, 720.0f, events);
    EXPECT_TRUE(g.triggers.spawned.contains(200));
    // roll is not among the declared variables, so finding it shows that the day trigger ran.
    EXPECT_TRUE(g.triggers.vars.contains("roll"));
    std::string text;
    rules::game::serialize(g, text);
    return text;
}

TEST(StoryReplay, TheSameInputsGiveTheSameGame) {
    const std::string first = play();
    const std::string second = play();
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("\"spawned\":[200]"), std::string::npos);
}

}  // namespace story_replay_test
