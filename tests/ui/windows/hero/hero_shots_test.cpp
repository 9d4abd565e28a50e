// The hero window drawn for real under the offscreen driver with the
// embedded faces and no art, read back and compared with a reviewed
// screenshot.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/day/actions.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/windows/hero/hero_fixture.h"
#include "ui/windows/hero/hero_window.h"
#include "ui/windows/town/shots_fixture.h"

namespace hero_test {
namespace {

class HeroShots : public town_test::ShotsWindow {
  protected:
    void SetUp() override {
        ShotsWindow::SetUp();
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }

    ui::assets::Assets assets;
    FakeSide side;
};

TEST_F(HeroShots, TheWindowWithoutArt) {
    rules::game::Game g = hero_game({HELM, POTION, RING, std::nullopt, AXE, CAP});
    g.squad[0].hp = 40;
    ASSERT_TRUE(rules::game::equip(g, 0, 0));
    ASSERT_TRUE(rules::game::drink(g, 0, 1));
    rules::world::Location castle;
    castle.kind = rules::world::LocationKind::Castle;
    castle.owner = rules::world::PlayerOwner{};
    castle.gold_income = 120;
    g.world.locations.push_back(castle);
    ui::screens::Hero page;
    assets.content = g.content;
    gfx::next_frame();
    gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
    ui::chrome::BIGGEST.slot().reset();
    EXPECT_FALSE(iv::hero_window(iv::HeroFrame{g, assets, notice, side}, page));
    gfx::flush();
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/windows/hero-window.png");
}

}  // namespace
}  // namespace hero_test
