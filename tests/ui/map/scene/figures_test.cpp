// Which frame an army's figure shows: its idle clock while the hero is idle,
// kept while he walks or waits, the walking frame without an idle entry or
// while its mind stands it in a place.
#include "ui/map/scene/figures.h"

#include <gtest/gtest.h>

#include "rules/world/world.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace figures_tests {

namespace wv = ui::world_view;

class ArmyFrame : public testing::Test {
  protected:
    void SetUp() override {
        game = scene_test::game_of(10, 10);
        army.uid = 7;
        army.figure = 5;
        army.pos = {3.0f, 2.0f};
    }
    void TearDown() override { wv::IDLE.slot().clear(); }

    rules::game::Game game;
    rules::world::Army army;
};

TEST_F(ArmyFrame, TheIdleClockWhileTheHeroIsIdleElseTheFrameKept) {
    EXPECT_EQ(wv::army_frame(game, army, 1750), 0u) << "no entry: the walking frame, none as 0";
    wv::IDLE.slot()[7] = wv::IdleSprite{0, 0, 0};
    EXPECT_EQ(wv::army_frame(game, army, 1750), 2u);  // figure 5, step 7
    EXPECT_EQ(wv::IDLE.slot()[7].frame, 2u);
    game.path = {{2, 2}};  // the hero walks: the frame is kept
    EXPECT_EQ(wv::army_frame(game, army, 5000), 2u);
    game.path.clear();
    game.wait_ticks = 3;  // so while he waits
    EXPECT_EQ(wv::army_frame(game, army, 5000), 2u);
    game.wait_ticks = 0;
    EXPECT_EQ(wv::army_frame(game, army, 250), 1u);
    army.ship = 2;  // a ship rows: step 1 of 200 ms
    EXPECT_EQ(wv::army_frame(game, army, 200), 1u);
    EXPECT_EQ(wv::army_frame(game, army, 199), 0u);
    army.ship = 0;
    army.mind.standing = 1;  // standing in a place: the walking frame
    EXPECT_EQ(wv::army_frame(game, army, 1750), 0u);
}

}  // namespace figures_tests
}  // namespace
