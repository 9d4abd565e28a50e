// The army window drawn for real under the offscreen driver with the
// embedded faces and no art, read back and compared with reviewed
// screenshots: a full formation with the pack, and a promotion midway.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/windows/army/army_fixture.h"
#include "ui/windows/town/shots_fixture.h"

namespace army_test {
namespace {

class ArmyShots : public town_test::ShotsWindow {
  protected:
    void SetUp() override {
        ShotsWindow::SetUp();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 1024);
        ui::clock::FRAMES.store(10240);
        reset_statics();
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }
    void TearDown() override {
        reset_statics();
        ui::clock::SHOT.store(false);
        ui::clock::STEP.store(1.0 / 60);
        ui::clock::FRAMES.store(0);
        ShotsWindow::TearDown();
    }
    gfx::Image shot(rules::game::Game& g) {
        assets.content = g.content;
        gfx::next_frame();
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        ui::chrome::BIGGEST.slot().reset();
        EXPECT_FALSE(iv::squad(iv::ArmyFrame{g, assets, scroll, notice, side}, page));
        gfx::flush();
        return gfx::read_screen();
    }

    ui::assets::Assets assets;
    FakeSide side;
    ui::screens::Army page;
    std::uint64_t scroll = 0;
};

// Twelve units in every cell of the formation, some wounded, dead, unpaid,
// kept out of battles or with potions drunk, and a pack.
rules::game::Game full_game() {
    rules::game::Game g = army_game({HELM, RING, POTION, ELIXIR, HELM, std::nullopt, RING});
    g.squad.clear();
    const std::uint32_t kinds[] = {LORD,    SQUIRE, PIKEMAN, KNIGHT, GHOUL,  RANGER,
                                   PALADIN, SQUIRE, PIKEMAN, GHOUL,  KNIGHT, RANGER};
    std::size_t i = 0;
    for (const Slot s : bv::grid_slots(g.content->formation())) {
        if (i == 12) break;
        g.squad.push_back(member(g, kinds[i], s.row, s.col));
        ++i;
    }
    g.squad[1].level = 2;
    g.squad[2].hp = 7;
    g.squad[3].potions = {rules::content::ItemId(POTION)};
    g.squad[4].hp = 0;
    g.squad[5].unpaid = true;
    g.squad[6].battle_disabled = true;
    g.squad[8].named = 1;
    return g;
}

TEST_F(ArmyShots, AFullFormationAndThePack) {
    rules::game::Game g = full_game();
    ASSERT_EQ(g.squad.size(), 12u);
    page.picked_unit = 2;
    gfx_test::same_as_reviewed(shot(g), "ui/windows/army-formation.png");
}

TEST_F(ArmyShots, APromotionMidway) {
    rules::game::Game g = full_game();
    page.selected_unit = 1;
    const std::int64_t now = iv::now_ms();
    iv::PROMO.slot() = iv::Promotion{1,
                                     1,
                                     now - 1351,
                                     1501,
                                     rules::content::UnitId(SQUIRE),
                                     rules::content::UnitId(PALADIN),
                                     iv::Promotion::WAITING};
    gfx_test::same_as_reviewed(shot(g), "ui/windows/army-promotion.png");
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::WAITING);
}

}  // namespace
}  // namespace army_test
