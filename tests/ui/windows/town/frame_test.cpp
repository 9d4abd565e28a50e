// The building window's frame: which window, the tab column, closing, and
// which result wins.
#include "ui/windows/town/building_view.h"

#include <gtest/gtest.h>

#include "rules/economy/town.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using bv::BuildingTab;
using bv::BuildingView;
using bv::Selection;

// Both games run through one view, and the fixture's map object notes the event handling and the
// backdrops asked of it. That record shows which steps of the frame ran, which the returned screen
// alone would not tell.
TEST_F(Town, WhichWindowAndNoTabsGiveTheMap) {
    // No location: the world map, whatever the events asked.
    rules::game::Game nowhere = game_in(castle());
    // With no location there are no tabs to show. The pending event would lead to the Hero screen,
    // yet the result must be the world map, so having nowhere to stand outranks the events'
    // answer.
    nowhere.location.reset();
    nowhere.pending.push_back(rules::game::Event{});
    map.events = ui::ScreenId::Hero;
    BuildingView view;
    input(away());
    auto r = run(nowhere, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    ASSERT_EQ(map.handled.size(), 1u) << "the events ran before the tabs were read";

    // A castle: the general window with its title and tab labels.
    map.events.reset();
    // The first game's records go, so that the backdrop check at the end sees this frame's single
    // entry and nothing older.
    map.handled.clear();
    map.backdrops.clear();
    rules::game::Game g = game_in(castle());
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(drew("Oakhold"));
    EXPECT_TRUE(drew("Barracks"));
    EXPECT_TRUE(drew("Exit"));
    EXPECT_EQ(map.backdrops, std::vector<bool>{false});
}

// The castle has no Market tab, so the frame falls back to the first tab, Hall. The fallback works
// like a tab switch: hall_top goes from 4 to 0, while tribute_gold stays at 12.
TEST_F(Town, ALostTabIsReplacedByTheFirst) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    view.tab = BuildingTab::Market;
    view.hall_top = 4;
    view.tribute_gold = 12;
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_EQ(view.tab, BuildingTab::Hall);
    EXPECT_EQ(view.hall_top, 0u);
    EXPECT_EQ(view.tribute_gold, 12) << "switch keeps the tribute fields";
}

// The tabs share a fixed height of 463 at scale 1: 463 / 6 is 77.1667 and 463 / 5 is 92.6. A tab's
// own height lies between the two steps, so six tabs overlap and five do not.
TEST_F(Town, SixTabsStepAbout77AndOverlap) {
    const gfx::Rect w{0, 0, 836, 600};
    const auto six = bv::tab_column(w, 6, 1.0f);
    ASSERT_EQ(six.tabs.size(), 6u);
    EXPECT_NEAR(six.tabs[1].y - six.tabs[0].y, 77.1667f, 0.001f);
    EXPECT_LT(six.tabs[1].y - six.tabs[0].y, six.tabs[0].h);
    const auto five = bv::tab_column(w, 5, 1.0f);
    EXPECT_FLOAT_EQ(five.tabs[1].y - five.tabs[0].y, 92.6f);
    EXPECT_GE(five.tabs[1].y - five.tabs[0].y, five.tabs[0].h);
    // At scale 1 the exit button starts at 505, and the tabs, 232 wide in a column of 244, are
    // centred in it and so start at 8.
    EXPECT_FLOAT_EQ(six.exit.y, 27 + 571 - 88 - 5);
    EXPECT_FLOAT_EQ(six.tabs[0].w, 232);
    EXPECT_FLOAT_EQ(six.tabs[0].x, 2 + (244 - 232) / 2.0f);
}

// One Escape does one thing. The first empties the hand and leaves the window open, and the
// second, with nothing in hand, returns the world map.
TEST_F(Town, EscapeDropsTheUnitInHandFirst) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    view.selection = Selection{Selection::Side::Army, 0};
    input(away(), false, false, {gfx::Key::Escape});
    EXPECT_FALSE(run(g, view));
    EXPECT_EQ(view.selection, Selection{});
    input(away(), false, false, {gfx::Key::Escape});
    auto r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
}

TEST_F(Town, NoCloseWhileTheSearchFieldHoldsTheKeys) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    notice = "Bought.";
    // The flag stands for a search field that took this frame's keys. The frame must clear it as
    // it reads it; if it stayed set, the second Escape would be swallowed too and the window could
    // not be closed by key.
    bv::FILTER_KEYS.slot() = true;
    input(away(), false, false, {gfx::Key::Escape});
    EXPECT_FALSE(run(g, view));
    EXPECT_FALSE(bv::FILTER_KEYS.slot()) << "read and cleared";
    input(away(), false, false, {gfx::Key::Escape});
    auto r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    EXPECT_FALSE(notice) << "closing clears the message line";
}

// A click on a tab or on Exit does nothing while a unit is selected, whichever side it is on. The
// same points are clicked again with an empty hand, which shows that the selection alone made them
// dead.
TEST_F(Town, ExitAndTabsAreInertWithAUnitInHand) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    view.selection = Selection{Selection::Side::Garrison, 1};
    input(away());
    run(g, view);
    // The castle has four tabs, and the column must be built for that number or the centres would
    // miss. Index 1 is Barracks.
    const auto col = column(4);
    EXPECT_FALSE(click(g, view, centre(col.tabs[1])));
    EXPECT_EQ(view.tab, BuildingTab::Hall);
    EXPECT_FALSE(click(g, view, centre(col.exit)));

    view.selection = Selection{};
    notice = "Hired.";
    // Cleared here so that the last cue in the list can come from nothing but the following click.
    ui::audio::CUES.slot().clear();
    EXPECT_FALSE(click(g, view, centre(col.tabs[1])));
    EXPECT_EQ(view.tab, BuildingTab::Barracks);
    EXPECT_FALSE(notice) << "a new tab clears the message line";
    ASSERT_FALSE(ui::audio::CUES.slot().empty());
    EXPECT_EQ(ui::audio::CUES.slot().back().kind, ui::audio::Cue::Kind::CastSpell);
    auto r = click(g, view, centre(col.exit));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
}

// The side a market opens on depends on its stock: with one good on the shelves the buying side,
// 0, and with none the selling side, 1.
TEST_F(Town, AnEmptyShopsMarketOpensOnTheSellSide) {
    for (const bool stocked : {false, true}) {
        rules::world::Location town = place(LocationKind::Town, "Millford", false);
        town.shop = rules::world::Shop{};
        if (stocked)
            town.shop->places.push_back(rules::world::Good{rules::content::ItemId(7), false});
        rules::game::Game g = game_in(town);
        const auto tabs = rules::town::tabs_here(g);
        // The tab's position is looked up in the rules' list instead of being written down.
        // tabs.count means not found, since it is one past the last valid index, and the assertion
        // below stops before it is used.
        std::size_t market = tabs.count;
        for (std::size_t i = 0; i < tabs.count; ++i)
            if (tabs.list[i] == rules::town::Tab::Market) market = i;
        ASSERT_LT(market, tabs.count);
        BuildingView view;
        input(away());
        run(g, view);
        click(g, view, centre(column(tabs.count).tabs[market]));
        EXPECT_EQ(view.tab, BuildingTab::Market);
        EXPECT_EQ(view.trade_side, stocked ? 0 : 1) << (stocked ? "stocked" : "empty");
    }
}

TEST_F(Town, ABarClickToTheArmyCarriesTheView) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    view.tab = BuildingTab::Barracks;
    // An index without a side is a leftover, not a unit in hand. The copy given to the army screen
    // must have it set to 0, while the window's own view keeps the 5.
    view.selection = Selection{Selection::Side::None, 5};
    view.hall_top = 3;
    map.bar = ui::ScreenId::Army;
    input(away());
    auto r = run(g, view);
    ASSERT_TRUE(r);
    const auto* army = r->get<ui::screens::Army>();
    ASSERT_TRUE(army);
    ASSERT_TRUE(army->back_building);
    EXPECT_EQ(army->back_building->tab, BuildingTab::Barracks);
    EXPECT_EQ(army->back_building->selection.index, 0u) << "no unit in hand: index 0";
    EXPECT_EQ(view.selection.index, 5u) << "the window's own view is untouched";

    // Other screens pass unchanged; none stays none.
    EXPECT_FALSE(bv::with_back(std::nullopt, view));
    // with_back adds the view to an army screen. A Hero screen comes out as it went in, and an
    // empty result stays empty.
    EXPECT_TRUE(bv::with_back(ui::Screen(ui::screens::Hero{}), view)->is<ui::screens::Hero>());
}

// The bar and the events both answer in the first frame, and the events' SpellBook wins. That
// frame also empties the pending list, so in the second one map.events, though still set, has
// nothing to act on and the bar's Army gets through.
TEST_F(Town, EventsResultsWinOverPaneAndBackdrop) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    map.bar = ui::ScreenId::Army;
    map.events = ui::ScreenId::SpellBook;
    g.pending.push_back(rules::game::Event{});
    input(away());
    auto r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::SpellBook>());
    EXPECT_TRUE(g.pending.empty());
    // With nothing pending the bar's answer comes through.
    r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::Army>());
}

TEST_F(Town, TheMessageLineShowsUnderTheWindow) {
    rules::game::Game g = game_in(castle());
    BuildingView view;
    notice = "Not offered here.";
    input(away());
    run(g, view);
    const gfx::Rect w = ui::window_layout::window();
    // The painted log is searched for the text itself, whose position must be 27 below the
    // window's lower edge (6 + 21), within half a unit.
    bool shown = false;
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Text && s.text == "Not offered here.") {
            shown = true;
            EXPECT_NEAR(s.rect.y, w.y + w.h + 6 + 21, 0.5f);
        }
    EXPECT_TRUE(shown);
}

// Every field set here would differ from a fresh view if it survived the switch. The expected view
// is a fresh one plus the new tab and the three tribute fields, so a field added to the view is
// reset by a switch unless it is exempted as those are.
TEST(BuildingViewState, SwitchAndNewView) {
    BuildingView view;
    view.selected_row = 3;
    view.hall_pick = bv::HallPick{true, 2};
    view.search_text = "axe";
    view.take_back.row = 1;
    view.market_top = view.hall_top = view.text_top = view.store_top = view.pack_top = 9;
    view.trade_side = 1;
    view.order = 4;
    view.group = 2;
    view.tribute_gold = 40;
    view.tribute_mana = 5;
    view.tribute_taken = true;
    bv::switch_to(view, BuildingTab::Store);
    BuildingView want;
    want.tab = BuildingTab::Store;
    want.tribute_gold = 40;
    want.tribute_mana = 5;
    want.tribute_taken = true;
    EXPECT_EQ(view, want);

    rules::game::Game g = game_in(place(LocationKind::Shipyard, "Port"));
    // The second argument names the location: the shipyard at 1 opens on Ships, and 7, where there
    // is no place to show, gives no view.
    const auto ships = bv::new_view(g, 1);
    ASSERT_TRUE(ships);
    EXPECT_EQ(ships->tab, BuildingTab::Ships);
    EXPECT_FALSE(bv::new_view(g, 7));
}

}  // namespace
}  // namespace town_test
