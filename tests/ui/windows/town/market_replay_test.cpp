// Buying, selling and taking from the store through the building window
// are recorded rules input: the tape holds exactly those inputs, and
// replaying them on the starting game gives the same game record.
#include <gtest/gtest.h>

#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "support/game_record.h"
#include "ui/windows/town/market_fixture.h"

namespace town_test {
namespace {

namespace act = rules::recording::actions;

TEST_F(Market, BuysSalesAndStoreTakesReplay) {
    // An own castle with a shop and a store, the store rule on.
    rules::game::Game g = market_game();
    rules::world::Location& l = g.world.locations[1];
    l.kind = LocationKind::Castle;
    l.treasure = {rules::content::ItemId(11), rules::content::ItemId(14)};
    rules::content::ExperimentalRules store;
    store.building_store = true;
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(store));
    g.pack.cells = {rules::content::ItemId(7), rules::content::ItemId(16)};
    const rules::game::Game start = g;

    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        bv::BuildingView view = market_view();
        const MarketAt buy(0);
        input(away());
        run(g, view);
        click(g, view, buy.row(1));  // the helm
        click(g, view, buy.action());
        click(g, view, buy.row(0));  // the potion
        click(g, view, buy.action());
        click(g, view, buy.inventory());
        const MarketAt sell(1);
        click(g, view, sell.row(0));  // the potion, the cheapest sellable
        click(g, view, sell.action());

        // The store tab: its first item.
        view.tab = bv::BuildingTab::Store;
        const gfx::Rect up = ui::window_layout::upper(ui::window_layout::Frame::now(), 0,
                                                      ui::window_layout::window());
        const bv::CellGrid grid = bv::cell_grid(up, 1);
        click(g, view, {grid.inner.x + grid.cell / 2, grid.inner.y + grid.cell / 2});
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<act::Buy>(tape[0]));
    EXPECT_TRUE(std::holds_alternative<act::Buy>(tape[1]));
    EXPECT_TRUE(std::holds_alternative<act::Sell>(tape[2]));
    EXPECT_TRUE(std::holds_alternative<act::TakeFromStore>(tape[3]));
    EXPECT_EQ(rules::game::market_here(g)->size(), 4u);
    EXPECT_EQ(rules::town::store_here(g).size(), 1u);

    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace town_test
