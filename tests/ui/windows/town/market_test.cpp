// The market tab through the building window's frame: the automatic first
// row, Enter, re-sorting by the titles, trades and the selection after
// them, side switches, tab visits and the phone layout.
#include <gtest/gtest.h>

#include "rules/day/buildings.h"
#include "rules/economy/prices.h"
#include "runtime/i18n.h"
#include "ui/input/focus.h"
#include "ui/windows/town/market_fixture.h"

namespace town_test {
namespace {

// The goods of market_game by buy price, cheapest first (as found):
// 0 Potion of health (source 3), 1 Iron helm (1), 2 Sword (0), 3 Axe of the
// north (4), 4 Ring of life (2), 5 Amulet of kings (5).
class MarketTab : public Market {
  protected:
    // The focus slot outlives a test. A search field left focused by one test would change the
    // titles and the typing in the next, so it is emptied before and after.
    void SetUp() override {
        Market::SetUp();
        ui::widgets::FOCUS.slot().reset();
    }
    void TearDown() override {
        ui::widgets::FOCUS.slot().reset();
        Market::TearDown();
    }
    // Leads a chosen row back to its item id: the row picks a list index from the sorted order,
    // and the index picks the item. In market_game's order 0, row 1 gives index 1, the helm 11. It
    // needs a chosen row, and uses EXPECT because ASSERT cannot stand in a function that returns a
    // value.
    std::uint32_t selected_item(const rules::game::Game& g, const bv::BuildingView& view) {
        EXPECT_TRUE(view.selected_row);
        const auto lists = bv::market_lists(g, view.trade_side);
        const auto sorted = bv::sorted_rows(lists.base, lists.names, lists.prices, view.order);
        return lists.items[sorted[static_cast<std::size_t>(*view.selected_row)]].value;
    }
};

// A plain visit chooses row 0 in its first frame. A search or a group stops that automatic choice,
// even when matches are shown, and the pane then asks for a pick.
TEST_F(MarketTab, TheFirstRowIsChosenOnlyWithoutSearchOrGroup) {
    rules::game::Game g = market_game();
    bv::BuildingView plain = market_view();
    input(away());
    EXPECT_FALSE(run(g, plain));
    EXPECT_EQ(plain.selected_row, std::optional<std::uint64_t>(0));
    EXPECT_FALSE(drew("Pick an item from the list."));

    bv::BuildingView searched = market_view();
    searched.search_text = "ring";
    input(away());
    run(g, searched);
    EXPECT_FALSE(searched.selected_row);
    EXPECT_TRUE(drew("Pick an item from the list."));

    bv::BuildingView grouped = market_view();
    grouped.group = rules::pack_order::ItemGroup::RINGS;
    input(away());
    run(g, grouped);
    EXPECT_FALSE(grouped.selected_row);

    // Blanks only count as no search.
    bv::BuildingView blank = market_view();
    blank.search_text = "  ";
    input(away());
    run(g, blank);
    EXPECT_EQ(blank.selected_row, std::optional<std::uint64_t>(0));
}

// Calls shown_rows directly on the frame's rows, without drawing. The words of a search may be
// spread over the name and the kind line, but the mark is a range in the name alone.
TEST_F(MarketTab, ASearchReadsTheNameAndTheKindLine) {
    rules::game::Game g = market_game();
    const auto f = bv::market_frame(g, market_view());
    struct Case {
        std::string search;
        std::uint8_t group;
        // Positions in the unfiltered list, cheapest first, so a match keeps the number it has
        // without a search.
        std::vector<std::size_t> rows;
        // Start and end of the highlight in the first shown name, the end not included.
        std::optional<search::Range> first_mark;
    };
    // In "weapon axe" the kind line answers the first word and the name the second, so the sword
    // drops out and the mark covers "Axe", 0 to 3. With "o" the group leaves just the helm, whose
    // "o" in "Iron" is the range 2 to 3.
    const Case cases[] = {
        {"ring", 0, {4}, search::Range{0, 4}},
        {"melee weapon", 0, {2, 3}, std::nullopt},  // the kind line alone: no highlight
        {"weapon axe", 0, {3}, search::Range{0, 3}},
        {"o", rules::pack_order::ItemGroup::HELMS, {1}, search::Range{2, 3}},
        {"", rules::pack_order::ItemGroup::WEAPONS, {2, 3}, std::nullopt},
        {"zz", 0, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Receives how many rows the group lets through before the search is applied.
        std::size_t grouped = 0;
        const auto shown = bv::shown_rows(g, f.rows, c.group, c.search, &grouped);
        std::vector<std::size_t> rows;
        for (const auto& s : shown) rows.push_back(s.row);
        EXPECT_EQ(rows, c.rows) << c.search;
        // A case without matches has no first row whose mark could be read.
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].mark, c.first_mark) << c.search;
        }
        // Six rows for all groups, two for the weapons, one for the helms. "zz" still counts six,
        // although it shows none.
        EXPECT_EQ(grouped, c.group == 0 ? 6u : c.group == 1 ? 2u : 1u) << c.search;
    }
}

// The choice is dropped, not merely hidden: once the search is emptied, the next frame makes the
// automatic choice of row 0 and does not return to the sword.
TEST_F(MarketTab, ASearchHidingTheChosenRowClearsIt) {
    rules::game::Game g = market_game();
    bv::BuildingView view = market_view();
    view.selected_row = 2;  // the sword
    view.search_text = "ring";
    input(away());
    run(g, view);
    EXPECT_FALSE(view.selected_row);
    view.search_text.clear();
    input(away());
    run(g, view);
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(0)) << "the first row, not the sword";
}

// The letters reach the search without a click on its field. Enter then acts on the current
// matches: it chooses the first one, or clears the choice when there is none.
TEST_F(MarketTab, EnterPicksTheFirstMatchOrClears) {
    rules::game::Game g = market_game();
    bv::BuildingView view = market_view();
    input(away());
    run(g, view);
    // One letter a frame, as a keyboard gives them; each frame must also leave the window open.
    for (const char32_t c : std::u32string(U"ring")) {
        type(std::u32string(1, c));
        EXPECT_FALSE(run(g, view));
    }
    EXPECT_EQ(view.search_text, "ring");
    type(U"", {gfx::Key::Enter});
    run(g, view);
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(4)) << "the ring's row";
    EXPECT_FALSE(drew("Pick an item from the list."));

    // The search is now "ringq", which matches nothing, so Enter has to remove the ring chosen
    // before.
    type(U"q");
    run(g, view);
    type(U"", {gfx::Key::Enter});
    run(g, view);
    EXPECT_FALSE(view.selected_row);
    EXPECT_TRUE(drew("Pick an item from the list."));

    // Escape empties the search and leaves the window open; the next closes.
    type(U"", {gfx::Key::Escape});
    EXPECT_FALSE(run(g, view));
    EXPECT_EQ(view.search_text, "");
    EXPECT_EQ(view.tab, bv::BuildingTab::Market);
}

// The choice is kept by item and not by row number: after each click on a title the row may
// differ, but it must still lead to the helm, item 11.
TEST_F(MarketTab, TheChosenItemFollowsEachReSorting) {
    rules::game::Game g = market_game();
    bv::BuildingView view = market_view();
    view.selected_row = 1;  // the helm
    input(away());
    run(g, view);
    const MarketAt at(0);
    struct Step {
        bool price;
        std::uint8_t order;
        std::uint64_t row;
    };
    // The price title goes through orders 3, 4 and 0, the name title through 1, 2 and 0. Order 3
    // is dearest first, with amulet, ring, sword and axe above the helm, hence row 4; order 4 is
    // cheapest first, hence row 1. By name the helm follows Amulet and Axe, row 2, and in reverse
    // it follows Sword, Ring and Potion, row 3.
    const Step steps[] = {{true, 3, 4},  {true, 4, 1},  {true, 0, 1},
                          {false, 1, 2}, {false, 2, 3}, {false, 0, 1}};
    for (const Step& s : steps) {
        click(g, view, s.price ? at.price_title() : at.name_title());
        EXPECT_EQ(view.order, s.order);
        EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(s.row)) << int(s.order);
        EXPECT_EQ(selected_item(g, view), 11u);
    }
    // A price order, then a name title starts the name orders.
    click(g, view, at.price_title());
    click(g, view, at.name_title());
    EXPECT_EQ(view.order, 1);
}

// Checks the two conditions apart: first a search text without the focus set here, then the focus
// on the filter field with an empty search. A click where the price title lies must leave order 0
// in both.
TEST_F(MarketTab, TitlesAreInertWhileASearchOrTheFocusIsThere) {
    rules::game::Game g = market_game();
    const MarketAt at(0);
    bv::BuildingView searched = market_view();
    searched.search_text = "o";
    input(away());
    run(g, searched);
    click(g, searched, at.price_title());
    EXPECT_EQ(searched.order, 0);

    bv::BuildingView focused = market_view();
    input(away());
    run(g, focused);
    ui::widgets::FOCUS.slot() = ui::widgets::Focus{"", ui::widgets::field_id("market:filter")};
    input(at.price_title(), true);
    run(g, focused);
    EXPECT_EQ(focused.order, 0);
    // With the field focused the title is not even drawn.
    EXPECT_FALSE(drew("Price"));
}

TEST_F(MarketTab, ABuyCostsExactlyTheBuyPrice) {
    rules::game::Game g = market_game();
    const std::int32_t ring = rules::economy::buy_price(g, rules::content::ItemId(12));
    // Gold exactly equal to the price is the limit at which a purchase must still succeed, leaving
    // 0.
    g.gold = ring;
    g.pack.cells = {rules::content::ItemId(7), std::nullopt};
    bv::BuildingView view = market_view();
    const MarketAt at(0);
    input(away());
    run(g, view);
    click(g, view, at.row(4));
    ASSERT_EQ(view.selected_row, std::optional<std::uint64_t>(4));
    click(g, view, at.action());
    EXPECT_EQ(g.gold, 0);
    EXPECT_EQ(g.pack.cells[1], rules::content::ItemId(12)) << "the first free cell";
    EXPECT_EQ(notice, std::optional<std::string>("Bought Ring of life. It is in your pack."));
    EXPECT_EQ(rules::game::market_here(g)->size(), 5u);
    // Five goods remain, rows 0 to 4, so row 4 is still valid and now holds the amulet.
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(4)) << "kept within the goods";

    // Everything is too dear now: coloured, still clickable, never bought.
    click(g, view, at.row(0));
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(0));
    // With 0 gold the click changes neither the goods nor the notice, which still speaks of the
    // ring.
    click(g, view, at.action());
    EXPECT_EQ(rules::game::market_here(g)->size(), 5u);
    EXPECT_EQ(notice, std::optional<std::string>("Bought Ring of life. It is in your pack."));
}

// The one row is gone after the purchase, so the choice must be emptied; the automatic choice of
// the next frame finds no row to take either.
TEST_F(MarketTab, BuyingTheLastGoodLeavesNoSelection) {
    rules::game::Game g = market_game({13});
    bv::BuildingView view = market_view();
    const MarketAt at(0);
    input(away());
    run(g, view);
    ASSERT_EQ(view.selected_row, std::optional<std::uint64_t>(0));
    click(g, view, at.action());
    EXPECT_TRUE(rules::game::market_here(g)->empty());
    EXPECT_FALSE(view.selected_row);
    input(away());
    run(g, view);
    EXPECT_FALSE(view.selected_row);
    EXPECT_TRUE(drew("Pick an item from the list."));
}

// After a sale the same row number stays chosen, which moves the choice on to the following item.
// When the last row is sold the number is lowered to the new last row.
TEST_F(MarketTab, ASaleKeepsTheListPosition) {
    rules::game::Game g = market_game();
    // Five sellable items and a personal one the shop never lists.
    g.pack.cells = {rules::content::ItemId(10), rules::content::ItemId(16),
                    rules::content::ItemId(11), rules::content::ItemId(12),
                    rules::content::ItemId(13), rules::content::ItemId(14)};
    bv::BuildingView view = market_view(1);
    const MarketAt at(1);
    input(away());
    run(g, view);
    // Six cells are filled but five are listed: the personal item 16 is left out, so list indexes
    // and pack cells differ from the second cell on.
    ASSERT_EQ(bv::sellable_cells(g).size(), 5u);
    // Potion, helm, sword, axe (equal to the sword, later in the pack), ring.
    click(g, view, at.row(2));
    ASSERT_EQ(selected_item(g, view), 10u);
    const std::int32_t price = rules::economy::sell_price(g, rules::content::ItemId(10));
    const std::int32_t gold = g.gold;
    click(g, view, at.action());
    EXPECT_EQ(g.gold, gold + price);
    EXPECT_EQ(notice,
              std::optional<std::string>("Sold Sword for " + std::to_string(price) + " gold."));
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(2));
    EXPECT_EQ(selected_item(g, view), 14u) << "the item after the sold one";

    // Rows are now potion, helm, axe, ring, so row 3 is the last one; selling it leaves rows 0 to
    // 2.
    click(g, view, at.row(3));
    click(g, view, at.action());
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(2)) << "the new last row";
    EXPECT_EQ(selected_item(g, view), 14u);
    // Item 16 is still in cell 1 though cell 0 was sold: a sale does not move the other items up.
    EXPECT_EQ(g.pack.cells[1], rules::content::ItemId(16));
}

// Calls market_trade itself on a town whose shop is taken away. The refusal must change the notice
// and leave the choice and the pack as they were.
TEST_F(MarketTab, ARefusedTradeOnlyWritesTheMessage) {
    rules::game::Game g = market_game();
    g.world.locations[1].shop.reset();
    bv::BuildingView view = market_view(1);
    g.pack.cells = {rules::content::ItemId(10)};
    view.selected_row = 0;
    // Hand-made lists for one item: row 0 leads to list index 0, and that to pack cell 0.
    const std::vector<std::size_t> sorted{0};
    const std::vector<std::uint64_t> cells{0};
    bv::market_trade(g, view, notice, sorted, cells);
    EXPECT_EQ(notice, std::optional<std::string>("There is no market here."));
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(0));
    EXPECT_EQ(g.pack.cells[0], rules::content::ItemId(10));
}

// Switching sides clears the row and the scroll position, which belong to one side's list, and
// keeps the search, group and order.
TEST_F(MarketTab, SideSwitchesKeepSearchAndGroup) {
    rules::game::Game g = market_game();
    g.pack.cells = {rules::content::ItemId(12), rules::content::ItemId(10)};
    bv::BuildingView view = market_view();
    view.search_text = "ring";
    view.group = rules::pack_order::ItemGroup::RINGS;
    view.order = 3;
    view.selected_row = 4;
    view.market_top = 1;
    input(away());
    run(g, view);
    click(g, view, MarketAt(0).inventory());
    EXPECT_EQ(view.trade_side, 1);
    EXPECT_FALSE(view.selected_row);
    EXPECT_EQ(view.market_top, 0u);
    EXPECT_EQ(view.search_text, "ring");
    EXPECT_EQ(view.group, rules::pack_order::ItemGroup::RINGS);
    EXPECT_EQ(view.order, 3);
    click(g, view, MarketAt(1).trading());
    EXPECT_EQ(view.trade_side, 0);
    EXPECT_EQ(view.search_text, "ring");

    // With no search and all groups the other side's first row is chosen.
    view.search_text.clear();
    view.group = 0;
    click(g, view, MarketAt(0).inventory());
    input(away());
    run(g, view);
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(0));
}

// Every field is first given a value other than its default, so that a reset left out shows up.
// Leaving for the hall and coming back must restore side 0, order 0, no search, all groups and no
// focus.
TEST_F(MarketTab, ANewTabVisitResetsEverything) {
    rules::game::Game g = market_game();
    const auto tabs = rules::town::tabs_here(g);
    // tabs.count means the tab was not found; both are asserted before they are used as indexes
    // into the column.
    std::size_t hall = tabs.count;
    std::size_t market = tabs.count;
    for (std::size_t i = 0; i < tabs.count; ++i) {
        if (tabs.list[i] == rules::town::Tab::Market) market = i;
        if (tabs.list[i] == rules::town::Tab::Hall) hall = i;
    }
    ASSERT_LT(market, tabs.count);
    ASSERT_LT(hall, tabs.count);
    bv::BuildingView view = market_view(1);
    view.search_text = "ring";
    view.group = 5;
    view.order = 2;
    view.selected_row = 1;
    view.market_top = 2;
    ui::widgets::FOCUS.slot() = ui::widgets::Focus{"", ui::widgets::field_id("market:filter")};
    input(away());
    run(g, view);
    click(g, view, centre(column(tabs.count).tabs[hall]));
    click(g, view, centre(column(tabs.count).tabs[market]));
    EXPECT_EQ(view.tab, bv::BuildingTab::Market);
    EXPECT_EQ(view.trade_side, 0);
    EXPECT_EQ(view.search_text, "");
    EXPECT_EQ(view.group, 0);
    EXPECT_EQ(view.order, 0);
    // The old row 1 is not kept: with search and group empty again, the frame chooses row 0.
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(0)) << "chosen again on the visit";
    EXPECT_EQ(view.market_top, 0u);
    EXPECT_FALSE(ui::widgets::FOCUS.slot());
}

// Draws one view first in the tall layout and then in the wide one. The ring matches both the
// search and the group, so its row 1 must survive each frame.
TEST_F(MarketTab, ThePhoneLayoutAndBackKeepTheState) {
    rules::game::Game g = market_game();
    ui::display::DP.store(2.75f);
    ui::frame_state::SCREEN.slot() = {1080.0f, 2340.0f, 1.0f};
    ui::window_layout::STACK.slot() = 3;
    bv::BuildingView view = market_view();
    view.search_text = "ring";
    view.group = rules::pack_order::ItemGroup::RINGS;
    view.order = 3;
    view.selected_row = 1;  // price order 3: the ring
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(bv::tall_layout());
    EXPECT_EQ(view.selected_row, std::optional<std::uint64_t>(1));
    // A copy taken after the portrait frame, so the comparison below shows what the landscape
    // frame alone changed.
    const bv::BuildingView phone = view;

    ui::frame_state::SCREEN.slot() = {2340.0f, 1080.0f, 1.0f};
    input(away());
    run(g, view);
    EXPECT_FALSE(bv::tall_layout());
    EXPECT_EQ(view, phone) << "the landscape layout reads the same view";
    // Density and stack are shared by the whole process; left set, they would change the layout in
    // later tests.
    ui::display::DP.store(0.0f);
    ui::window_layout::STACK.slot() = 0;
}

// Checks the pane's texts and the purchase notice in Russian. The item's name comes from the
// content and stays as it is there, so the notice mixes both languages.
TEST_F(MarketTab, InRussian) {
    i18n::set_lang(i18n::Lang::Ru);
    rules::game::Game g = market_game({13});
    bv::BuildingView view = market_view();
    input(away());
    run(g, view);
    for (const char* text :
         {"Описание предмета", "Название", "Цена", "Инвентарь", "Купить", "Лавка", "Деньги"})
        EXPECT_TRUE(drew(text)) << text;
    // Buys the one good, which empties the list and so brings up the request to pick an item in
    // the next frame.
    click(g, view, MarketAt(0).action());
    EXPECT_EQ(notice,
              std::optional<std::string>("Куплено: Potion of health. Предмет в вашем рюкзаке."));
    input(away());
    run(g, view);
    EXPECT_TRUE(drew("Выберите предмет из списка."));
    // The language is shared by the process, and the other tests expect English texts.
    i18n::set_lang(i18n::Lang::En);
}

TEST_F(MarketTab, ThePhoneListKeepsFourRows) {
    // market_panes_in gives the rows; a short window still shows four.
    ui::display::DP.store(2.0f);
    ui::frame_state::SCREEN.slot() = {600.0f, 900.0f, 1.0f};
    const auto m = ui::window_layout::market_panes_in(ui::window_layout::Frame::now(),
                                                      gfx::Rect{0, 0, 590, 700}, 1);
    EXPECT_EQ(m.rows, 4u);
    // Four row heights fill the list pane exactly, so no part of a fifth row is left at its foot.
    EXPECT_FLOAT_EQ(m.row_h * 4, m.panes[3].h);
    ui::display::DP.store(0.0f);
}

}  // namespace
}  // namespace town_test
