// A scripted play in the army window records exactly its rule inputs, and
// replaying them on the starting game gives the same game.
#include <gtest/gtest.h>

#include "rules/day/actions.h"
#include "rules/game/hero_pack.h"
#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "support/game_record.h"
#include "ui/windows/army/army_fixture.h"

namespace army_test {
namespace {

namespace act = rules::recording::actions;

class ArmyState : public ArmyWindow {
  protected:
    void drag(rules::game::Game& g, gfx::Vec2 from, gfx::Vec2 to) {
        input(from, true);
        run(g);
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            input({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            run(g);
        }
        input(to, false, true);
        run(g);
    }
    // The row of a checkbox by its label this frame.
    gfx::Vec2 row_of(std::string_view label) const {
        const ui::paint::Shape* s = last_text(label);
        EXPECT_TRUE(s) << label;
        return s ? gfx::Vec2{s->rect.x, s->rect.y - 2} : away();
    }
};

TEST_F(ArmyState, AScriptedPlayRecordsItsInputsAndReplays) {
    rules::game::Game g = squad_game();
    g.squad[2].hp = 8;
    const rules::game::Game start = g;
    ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;

    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        // Frames without a click record nothing.
        for (std::size_t i = 0; i < g.squad.size(); ++i) hover(g, card(g, i));
        EXPECT_TRUE(log.actions().empty());

        // A move by clicks: the pikeman picked, then a free cell.
        const Slot free = far_cell(g, g.squad[2].slot);
        click(g, card(g, 2));
        click(g, cell(g, free));
        ASSERT_EQ(g.squad[2].slot, free);
        later(g, 250);
        // A swap by clicks, then a move by drag.
        click(g, card(g, 2));
        click(g, card(g, 3));
        ASSERT_EQ(g.squad[3].slot, free);
        const Slot other = far_cell(g, g.squad[1].slot);
        drag(g, card(g, 1), cell(g, other));
        ASSERT_EQ(g.squad[1].slot, other);

        // A potion given to the wounded pikeman, a helm put on the ghoul.
        g.pack.cells.push_back(rules::content::ItemId(POTION));
        g.pack.cells.push_back(rules::content::ItemId(HELM));
        ASSERT_FALSE(rules::items::press_pack(g, 0).index() == 4);
        click(g, card(g, 2));
        ASSERT_EQ(g.squad[2].hp, 13);
        later(g, 450);
        ASSERT_FALSE(rules::items::press_pack(g, 1).index() == 4);
        click(g, card(g, 3));
        ASSERT_FALSE(g.held_item);

        // The squire promoted into a knight.
        page = {};
        page.selected_unit = 1;
        click(g, centre(option_box(0)));
        later(g, 1800);
        later(g, 10);
        ASSERT_EQ(g.squad[1].def, rules::content::UnitId(KNIGHT));

        // The ghoul kept out of battles, the pikeman dismissed.
        page.selected_unit = 3;
        hover(g, away());
        click(g, row_of("Exclude from battles"));
        ASSERT_TRUE(g.squad[3].battle_disabled);
        page.selected_unit = 2;
        hover(g, away());
        click(g, dismiss_button());
        click(g, confirm_button(true));
        later(g, 400);
        ASSERT_EQ(g.squad.size(), 3u);
        tape = log.actions();
    }
    // The test's own press_pack calls record too.
    auto is = [&](std::size_t i, auto tag) {
        return i < tape.size() && std::holds_alternative<decltype(tag)>(tape[i]);
    };
    ASSERT_EQ(tape.size(), 10u);
    EXPECT_TRUE(is(0, act::MoveUnit{}));
    EXPECT_TRUE(is(1, act::MoveUnit{}));
    EXPECT_TRUE(is(2, act::MoveUnit{}));
    EXPECT_TRUE(is(3, act::PressPack{}));
    EXPECT_TRUE(is(4, act::GiveHeld{}));
    EXPECT_TRUE(is(5, act::PressPack{}));
    EXPECT_TRUE(is(6, act::GiveHeld{}));
    EXPECT_TRUE(is(7, act::Promote{}));
    EXPECT_TRUE(is(8, act::SetUnitBattleDisabled{}));
    EXPECT_TRUE(is(9, act::Dismiss{}));

    rules::game::Game replayed = start;
    replayed.pack.cells.push_back(rules::content::ItemId(POTION));
    replayed.pack.cells.push_back(rules::content::ItemId(HELM));
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace army_test
