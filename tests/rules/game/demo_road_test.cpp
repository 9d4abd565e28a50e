// The built-in demo can be won by the road a new player takes: the knight
// with two spearmen from Oakford beats the bandit camp by the automatic
// battle; back home, healed and with three more spearmen, the lair falls.
#include <gtest/gtest.h>

#include <memory>

#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/day/actions.h"
#include "rules/day/battle.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"

namespace rules::game {
namespace {

constexpr std::uint64_t DEMO_CASTLE = 0;
constexpr std::uint64_t DEMO_CAMP = 6;
constexpr std::uint64_t DEMO_LAIR = 7;

void hire_spearmen(Game& g, int count) {
    g.location = DEMO_CASTLE;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(hire(g, *g.content->unit_by_key("spearman"))) << "spearman " << i;
    }
    g.location.reset();
}

battle::Outcome fight(Game& g, std::uint64_t place) {
    g.foe = Garrison{place};
    battle::Battle b = start_battle(g);
    const battle::Outcome out = battle::hero_auto_play_to_end(b);
    battle_write_back(g, b);
    resolve_battle(g, b);
    g.foe.reset();
    return out;
}

TEST(DemoRoad, TheKnightWinsBothCampsWithSpearmenFromHome) {
    auto content = std::make_shared<const content::Content>(content::Content::builtin());
    Game g = new_game(content, 0);
    ASSERT_EQ(g.gold, 100);
    hire_spearmen(g, 2);
    ASSERT_EQ(fight(g, DEMO_CAMP), battle::Outcome::Victory);
    EXPECT_TRUE(g.world.locations[DEMO_CAMP].cleared);
    EXPECT_FALSE(won(g));
    EXPECT_EQ(g.gold, 120);  // the camp's treasure

    // A few days of the castle's income pay the knight's healing.
    g.gold += 63;
    g.location = DEMO_CASTLE;
    ASSERT_TRUE(town::heal(g, 0));
    EXPECT_FALSE(economy::heal_price(g, 0));  // whole again
    hire_spearmen(g, 3);
    EXPECT_EQ(g.gold, 0);
    ASSERT_EQ(fight(g, DEMO_LAIR), battle::Outcome::Victory);
    EXPECT_TRUE(won(g));
}

}  // namespace
}  // namespace rules::game
