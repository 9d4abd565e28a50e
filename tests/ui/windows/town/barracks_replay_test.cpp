// What the barracks does to the game is recorded rules input: the tape holds
// exactly the hires, heals, raises and moves the player made, and replaying
// it on the starting game gives the same game record.
#include <gtest/gtest.h>

#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "support/game_record.h"
#include "ui/windows/town/barracks_fixture.h"

namespace town_test {
namespace {

namespace act = rules::recording::actions;
using rules::formation::Row;
using rules::formation::Slot;
using Controls = ui::unit_drag::Controls;

TEST_F(Barracks, ScriptedPlayReplaysToTheSameRecord) {
    rules::game::Game g = barracks_game(oakford({recruit(2, 3), recruit(4)}));
    g.gold = 800;
    auto pike = [&](std::uint8_t col, std::int32_t hp) {
        auto u = rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, col);
        u.hp = hp;
        return u;
    };
    g.squad.push_back(pike(3, 12));  // wounded
    g.squad.push_back(pike(4, 0));   // fallen
    const rules::game::Game start = g;

    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        input(away());
        frame(g);
        // Hire a pikeman.
        tap(g, hire_button(g, 0));
        ASSERT_EQ(g.squad.size(), 4u);
        // The Knight is too dear: its button is disabled and nothing is asked.
        later();
        tap(g, hire_button(g, 1));
        // Heal the wounded, raise the fallen.
        later();
        tap(g, service_button(g, 1));
        later();
        tap(g, service_button(g, 2));
        EXPECT_EQ(g.squad[2].hp, 30);
        // Reorder by clicks: select the hero, then press the pikeman.
        later();
        ui::unit_drag::CONTROLS.slot() = Controls::Clicks;
        tap(g, cell(g, g.squad[0].slot));
        tap(g, cell(g, g.squad[1].slot));
        EXPECT_EQ(g.squad[0].slot, (Slot{Row::Front, 3}));
        // Then by a drag to the back row.
        ui::unit_drag::CONTROLS.slot() = Controls::Drag;
        const gfx::Vec2 from = cell(g, g.squad[2].slot);
        const gfx::Vec2 to = cell(g, Slot{Row::Back, 0});
        input(from, true);
        frame(g);
        input(to);
        frame(g);
        input(to, false, true);
        frame(g);
        EXPECT_EQ(g.squad[2].slot, (Slot{Row::Back, 0}));
        tape = log.actions();
    }
    std::vector<std::size_t> kinds;
    for (const auto& a : tape) kinds.push_back(a.index());
    const std::vector<std::size_t> want = {
        act::PlayerAction(act::Hire{}).index(),      act::PlayerAction(act::Heal{}).index(),
        act::PlayerAction(act::Resurrect{}).index(), act::PlayerAction(act::MoveUnit{}).index(),
        act::PlayerAction(act::MoveUnit{}).index(),
    };
    EXPECT_EQ(kinds, want);

    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace town_test
