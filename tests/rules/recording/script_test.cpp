// Recording real play: the entries a script of inputs leaves, the replay of
// recorded actions on a copy of the starting game, and recorded battles.
#include "rules/recording/actions.h"

#include "rules/battle/ai.h"
#include "rules/battle/max_ai/moves.h"
#include "rules/battle/max_ai/search.h"
#include "rules/day/actions.h"
#include "rules/day/battle.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/recording/apply_events.h"
#include "rules/recording/record.h"
#include "rules/recording/tape.h"

#include "rules/game/field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rules::recording {
namespace {

namespace act = actions;
using stream::Entry;
using stream::Stamp;

// Games are compared through their serialized text, so a difference shows only in what serialize
// writes.
std::string text_of(const game::Game& g) {
    std::string out;
    game::serialize(g, out);
    return out;
}

// Both the hook and the battle patch globals outlive a test. Starting a battle can change the
// patch, so both go back to their defaults on either side of each test.
struct Recorded : ::testing::Test {
    void SetUp() override {
        hook::HOOK.slot() = hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
    }
    void TearDown() override {
        hook::HOOK.slot() = hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
    }
};

TEST_F(Recorded, AScriptReplaysOnACopyOfTheStartingGame) {
    const auto content = std::make_shared<const content::Content>(content::Content::builtin());
    game::Game live = game::new_game(content, 0);
    live.gold = 5000;
    // Non-zero numbers that differ from each other, so a stamp with its fields left empty or
    // swapped would fail the comparison below.
    live.stretches = 12;
    live.asks = 3;
    // Copied before the first recorded call. The replay must begin from exactly this state, or the
    // final texts could not match.
    const game::Game start = live;

    std::vector<Entry> entries;
    {
        // The tape lives only in this block, so its entries are copied out before it goes and the
        // replay below runs without it.
        rules_test::TapeLog tape;
        game::RuleSettings s = game::rule_settings(live);
        s.walk_pace = 1.75f;
        // Flipped instead of set, so the settings differ from the current ones whatever the
        // default is.
        s.max_ai = !s.max_ai;
        game::set_rule_settings(live, s);
        game::set_rule_settings(live, s);  // unchanged: nothing recorded
        game::set_formation(live, true, 4);
        // The spaces around the name are deliberate. The entry must hold the input as it was
        // given, and the replay has to treat it just as the live call did.
        game::set_hero_name(live, "  Ragna  ");
        game::hire(live, content::UnitId(5));
        game::buy(live, 0);
        game::sell(live, 0);
        game::move_unit(live, 0, formation::Row::Back, 1);
        game::set_unit_battle_disabled(live, 1, true);
        game::equip(live, 0, 0);
        game::promote(live, 0, content::UnitId(2));
        entries = tape.entries();
    }
    // Nothing ticks or asks between the calls, so all ten entries carry the same stamp. The
    // repeated settings call is the eleventh call and leaves no entry.
    const Stamp at{12, 3};
    const std::vector<Entry> want{
        {stream::Action{act::SetRuleSettings{game::rule_settings(live)}}, at},
        {stream::Action{act::SetFormation{true, 4}}, at},
        {stream::Action{act::SetHeroName{"  Ragna  "}}, at},
        {stream::Action{act::Hire{5}}, at},
        {stream::Action{act::Buy{0}}, at},
        {stream::Action{act::Sell{0}}, at},
        {stream::Action{act::MoveUnit{0, {formation::Row::Back, 1}}}, at},
        {stream::Action{act::SetUnitBattleDisabled{1, true}}, at},
        {stream::Action{act::Equip{0, 0}}, at},
        {stream::Action{act::Promote{0, 2}}, at},
    };
    EXPECT_EQ(entries, want);

    // Through the stream and back, then onto the copy.
    const auto decoded = stream::decode(stream::encode(entries));
    ASSERT_TRUE(decoded) << decoded.error();
    game::Game replayed = start;
    // std::get throws if an entry holds anything but an action, so this loop relies on the
    // recording having matched the list above.
    for (const Entry& e : *decoded)
        EXPECT_TRUE(act::apply_game(replayed, std::get<stream::Action>(e.item).action));
    EXPECT_EQ(text_of(replayed), text_of(live));
    // The depth counter must be back at zero after the live calls and the replay, with no action
    // left open.
    EXPECT_EQ(hook::HOOK.slot().action_depth, 0u);
}

TEST_F(Recorded, EventWindowActionsWithoutAnEngineChangeNothing) {
    game::Game g = rules_test::field::field_game();
    // Without the script engine these replies have nobody to answer. Both ways of applying must
    // still accept them: apply_game returns true and apply_game_events returns no events.
    g.script.reset();
    const std::string before = text_of(g);
    const act::PlayerAction replies[] = {
        act::AnswerQuestion{true}, act::EventWindowClosed{}, act::ReleaseUnshownWindow{false},
        act::ForceEvent{1},        act::TakeHallEntry{3},    act::WindowClosed{},
        act::DrainEvents{}};
    for (const auto& a : replies) {
        EXPECT_TRUE(act::apply_game(g, a)) << int(act::code(a));
        EXPECT_TRUE(act::apply_game_events(g, a).empty()) << int(act::code(a));
    }
    const act::PlayerAction kept[] = {act::StartBattle{}, act::ResolveBattle{},
                                      act::RetreatBattle{}, act::Battle{act::Pass{}}};
    for (const auto& a : kept) EXPECT_TRUE(act::apply_game(g, a)) << int(act::code(a));
    // One comparison at the end covers both loops, as every action was applied to the same game.
    EXPECT_EQ(text_of(g), before);
}

TEST_F(Recorded, ABattleByTheBuiltInAi) {
    using namespace rules_test::field;
    game::Game g = field_game();
    const auto a = add_army(g, {3, 3}, {troop(BANDIT, 0), troop(BANDIT, 1)});
    g.foe = game::Army{a};
    // Two battles already fought make the next one number 3, the ordinal expected in the mark, the
    // hook and the tap.
    g.battles = 2;
    // Taken after the foe and the battle count are set, so the battle started from the copy is
    // number 3 as well and finds the patch filed under that number.
    const game::Game before = g;
    rules_test::TapeLog tape;
    // Armed before the battle starts, because the tap must also catch the set-up.
    hook::arm_battle_tap(true);
    battle::Battle b = game::start_battle(g);
    // This one call leaves two battle acts on the tape: the begin, then the auto play itself.
    battle::hero_auto_play_to_end(b);
    EXPECT_EQ(tape.actions(),
              (std::vector<act::PlayerAction>{act::StartBattle{}, act::Battle{act::Begin{}},
                                              act::Battle{act::HeroAutoPlayToEnd{}}}));
    const auto marks = tape.items<stream::BattleMark>();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].ordinal, 3u);
    EXPECT_EQ(hook::HOOK.slot().battle_starts.size(), 1u);
    EXPECT_EQ(hook::HOOK.slot().battle_starts[0].ordinal, 3u);
    EXPECT_TRUE(hook::HOOK.slot().checkpoint_wanted);
    // The tap holds the set-up and the two acts after it.
    const auto tap = hook::take_battle_tap();
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->start.ordinal, 3u);
    EXPECT_EQ(tap->entries.size(), 2u);

    // Replaying the acts on a fresh copy of the battle, under the recorded
    // patch, gives the same end.
    hook::HOOK.slot() = hook::Hook{};
    // Playback patches are filed by battle ordinal. This must be in place before start_battle,
    // since the patch is expected to be in force as soon as that call returns.
    hook::HOOK.slot().playback.emplace().battle_patches[3] = marks[0].patch;
    game::Game copy = before;
    battle::Battle again = game::start_battle(copy);
    EXPECT_EQ(battle::patch_globals(), stream::widen(marks[0].patch));
    // StartBattle is not among the acts applied here, as the direct call above has already done
    // its work. The rest runs on the new battle alone, and outcome and round must agree with the
    // first run.
    for (const auto& x : tape.acts()) act::apply_battle(again, x);
    EXPECT_EQ(again.outcome(), b.outcome());
    EXPECT_EQ(again.round, b.round);
}

TEST_F(Recorded, ABattleBySearchMovesRecordsEveryDecision) {
    using namespace rules_test::field;
    game::Game g = field_game();
    const auto a = add_army(g, {3, 3}, {troop(BANDIT, 0)});
    g.foe = game::Army{a};
    rules_test::TapeLog tape;
    battle::Battle b = game::start_battle(g);
    // Starting play is what puts the Begin act on the tape.
    b.start_play();
    int played = 0;
    // The cap of 200 moves keeps a battle that never ends from hanging the test. The check after
    // the loop that the battle is no longer running tells a real end from the cap.
    for (; played < 200 && b.running() && b.active; ++played) {
        battle::max_ai::MaxReport r;
        // Waiting is the fallback when the search returns no choice. It goes through apply_max
        // too, so it counts as a decision like any other move.
        r.chosen = battle::MaxMove::wait();
        const auto options = battle::max_ai::MaxOptions::quick();
        if (const auto c = battle::max_ai::max_choice_with(b, options, nullptr, nullptr))
            r.chosen = c->chosen;
        battle::max_ai::apply_max(b, r);
    }
    EXPECT_GT(played, 1);
    EXPECT_FALSE(b.running());
    const auto decisions = tape.items<stream::Decision>();
    // One decision per pass of the loop, numbered from 0 within the battle: three moves would give
    // indexes 0, 1 and 2, all with the same ordinal.
    ASSERT_EQ(decisions.size(), static_cast<std::size_t>(played));
    for (std::size_t i = 0; i < decisions.size(); ++i) {
        EXPECT_EQ(decisions[i].ordinal, b.ordinal);
        EXPECT_EQ(decisions[i].index, i);
    }
    // Only the start and the begin are acts: the moves played record none.
    EXPECT_EQ(tape.actions(),
              (std::vector<act::PlayerAction>{act::StartBattle{}, act::Battle{act::Begin{}}}));
    EXPECT_EQ(tape.items<stream::BattleMark>().size(), 1u);
}

}  // namespace
}  // namespace rules::recording
