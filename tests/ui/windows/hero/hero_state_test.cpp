// A scripted play in the hero window records exactly its item inputs, and
// replaying them on the starting game gives the same game.
#include <gtest/gtest.h>

#include "rules/day/actions.h"
#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "support/game_record.h"
#include "ui/windows/hero/hero_fixture.h"

namespace hero_test {
namespace {

namespace act = rules::recording::actions;
using gfx::Key;

class HeroState : public HeroWindow {
  protected:
    // A click on `at`: the press, then the release over the same point.
    void click(rules::game::Game& g, ui::screens::Hero& page, gfx::Vec2 at,
               std::vector<Key> held = {}) {
        input(at, true, false, {}, held);
        EXPECT_FALSE(run(g, page));
        input(at, false, true, {}, held);
        EXPECT_FALSE(run(g, page));
    }
};

TEST_F(HeroState, AScriptedPlayRecordsItsItemInputsAndReplays) {
    rules::game::Game g = hero_game({HELM, POTION, RING, CAP});
    const rules::game::Game start = g;
    const std::size_t cells = g.pack.cells.size();
    ui::screens::Hero page;

    // The helm's worn cell, as the rules choose it.
    rules::game::Game probe = g;
    ASSERT_TRUE(rules::game::equip(probe, 0, 0));
    std::size_t slot = 6;
    for (std::size_t i = 0; i < 6; ++i)
        if (probe.squad[0].items[i]) slot = i;
    ASSERT_LT(slot, 6u);
    const gfx::Vec2 helm_cell = centre(worn_cells()[slot]);

    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        // Frames without a click change nothing and record nothing.
        for (int i = 0; i < 3; ++i) {
            input(pack_cell(i, 0, cells));
            EXPECT_FALSE(run(g, page));
        }
        EXPECT_EQ(testing_support::game_record(g), testing_support::game_record(start));
        EXPECT_TRUE(log.actions().empty());

        click(g, page, pack_cell(0, 0, cells));  // the helm picked up
        ASSERT_EQ(g.held_item, HELM);
        click(g, page, helm_cell);  // and put on
        ASSERT_FALSE(g.held_item);
        ASSERT_EQ(g.squad[0].items[slot], rules::content::ItemId(HELM));
        click(g, page, pack_cell(1, 0, cells), {Key::LeftShift});  // the potion drunk
        ASSERT_EQ(g.squad[0].potions_drunk, 1u);
        click(g, page, pack_cell(3, 0, cells));  // the cap picked up
        ASSERT_EQ(g.held_item, CAP);
        click(g, page, helm_cell);  // swapped for the helm
        ASSERT_EQ(g.squad[0].items[slot], rules::content::ItemId(CAP));
        ASSERT_EQ(g.held_item, HELM);
        click(g, page, pack_cell(0, 0, cells));  // the helm put back
        ASSERT_FALSE(g.held_item);
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 6u);
    EXPECT_TRUE(std::holds_alternative<act::PressPack>(tape[0]));
    EXPECT_TRUE(std::holds_alternative<act::PressWorn>(tape[1]));
    EXPECT_TRUE(std::holds_alternative<act::Drink>(tape[2]));
    EXPECT_TRUE(std::holds_alternative<act::PressPack>(tape[3]));
    EXPECT_TRUE(std::holds_alternative<act::PressWorn>(tape[4]));
    EXPECT_TRUE(std::holds_alternative<act::PressPack>(tape[5]));

    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace hero_test
