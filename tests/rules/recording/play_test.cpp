// The replay player's clock rules on a demo game: the moment test before the
// budget test, places already passed, the playback tables' answers.
#include "rules/recording/play.h"

#include "rules/hook/hook.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"

#include <gtest/gtest.h>

#include <optional>

namespace rules::recording::play {
namespace {

// The hook slot is shared by the whole process, so it is reset before and after each test. The
// player is built with the fixture, before SetUp runs, so the hook is cleared once the player
// already exists.
struct Playing : ::testing::Test {
    void SetUp() override { hook::HOOK.slot() = hook::Hook{}; }
    void TearDown() override { hook::HOOK.slot() = hook::Hook{}; }
    Player player{load_test::demo_game(), 1};
    const hook::ReadOnly quiet;
};

// The tests use this entry mainly for its stretch. Its hash of 0 is expected not to match the demo
// game, so an entry whose moment has come fails instead of applying.
stream::Entry state_hash_at(std::uint64_t stretch) {
    return stream::Entry{stream::StateHash{0}, stream::Stamp{stretch, 0}};
}

TEST_F(Playing, ASpentBudgetStillAppliesAnEntryWhoseMomentHasCome) {
    // The empty stamp is stretch 0, ask 0, where the new game already stands. The entry is due, so
    // it applies without spending budget or ticking.
    float budget = 0;
    auto r = player.apply_budget(stream::Entry{stream::Action{actions::LookAround{}}, {}}, budget);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, Progress::Applied);
    EXPECT_EQ(player.ticks, 0u);

    // Stretch 5 lies ahead and needs ticks. With nothing to spend, the answer is NotYet, which is
    // a success value and not an error.
    r = player.apply_budget(state_hash_at(5), budget);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, Progress::NotYet);
    EXPECT_EQ(player.ticks, 0u) << "no tick without a budget";

    // Stretch 1000 is out of reach, so the budget ends the loop: two ticks' worth of seconds gives
    // exactly two ticks.
    budget = 2 * TICK_SECONDS;
    r = player.apply_budget(state_hash_at(1000), budget);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Progress::NotYet);
    EXPECT_EQ(player.ticks, 2u);
    EXPECT_LE(budget, 0.0f);
}

TEST_F(Playing, PlacesAlreadyPassedFail) {
    player.game.stretches = 10;
    player.game.asks = 3;
    float budget = 1;
    auto r = player.apply_budget(state_hash_at(9), budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "the game passed the recorded stretch 9 (now Stamp { stretch: 10, ask: 3 })");

    // Same stretch, but ask 1 is behind ask 3. This error names the whole stamp, while the one for
    // a state hash names only the stretch.
    r = player.apply_budget(stream::Entry{stream::Music{2}, stream::Stamp{10, 1}}, budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "the game passed the recorded place Stamp { stretch: 10, ask: 1 } (now Stamp { "
              "stretch: 10, ask: 3 })");
}

TEST_F(Playing, BattleEntriesWithoutABattleFail) {
    float budget = 1;
    const struct {
        actions::PlayerAction action;
        const char* error;
    } cases[] = {
        {actions::ResolveBattle{}, "a battle to resolve, none under way"},
        {actions::RetreatBattle{}, "a retreat, none under way"},
        {actions::Battle{actions::Pass{}}, "a battle's action, none under way"},
    };
    for (const auto& c : cases) {
        auto r = player.apply_budget(stream::Entry{stream::Action{c.action}, {}}, budget);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

// The reasons are texts of the game, in the language of its thread.
TEST_F(Playing, ReasonsReadInTheLanguageOfTheGame) {
    // The fixture resets only the hook, so the language override is kept here and put back at the
    // end.
    const std::optional<i18n::Lang> before = i18n::OVERRIDE.slot();
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    float budget = 1;
    auto r = player.apply_budget(state_hash_at(0), budget);
    ASSERT_FALSE(r);
    // Only the start of the text is compared, since the rest depends on the hash values.
    EXPECT_EQ(r.error().rfind("расхождение в Stamp { stretch: 0, ask: 0 }: хеш состояния ", 0), 0u)
        << r.error();
    r = player.apply_budget(stream::Entry{stream::Action{actions::ResolveBattle{}}, {}}, budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "нужно подвести итог битвы, а битвы нет");
    player.game.stretches = 10;
    r = player.apply_budget(state_hash_at(9), budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "игра уже миновала записанный промежуток 9 (сейчас Stamp { stretch: 10, ask: 0 })");
    i18n::OVERRIDE.slot() = before;
}

TEST_F(Playing, RecordedMaxMoveAsksTheInstalledTables) {
    battle::Battle b;
    b.ordinal = 2;
    b.max_count = 1;
    EXPECT_FALSE(recorded_max_move(b)) << "no playback installed";
    hook::Playback p;
    // The key is the battle's ordinal, then its max_count. With {2, 1} filed, a max_count of 2
    // finds nothing.
    p.decisions[{2, 1}] = stream::MaxCode{3, 0, 0, 0};
    hook::HOOK.slot().playback = p;
    EXPECT_TRUE(recorded_max_move(b));
    b.max_count = 2;
    EXPECT_FALSE(recorded_max_move(b));
}

}  // namespace
}  // namespace rules::recording::play
