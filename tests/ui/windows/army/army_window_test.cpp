// The army window's frame: closing with its resets and where it returns,
// Escape in the pack search, the bar's screen and the backdrop's scale, the
// lone hero's panes, and the promotion's and the grid's numbers.
#include "ui/windows/army/army_window.h"

#include <gtest/gtest.h>

#include "ui/windows/army/army_fixture.h"

namespace army_test {
namespace {

using gfx::Key;

// Ten rounds: two origins times five ways out. Each dirties the state a close has to clean, runs
// one frame and expects a screen back from run(), which in these tests returns one only when the
// window is left.
TEST_F(ArmyWindow, ClosingResetsTheWindowAndReturnsWhereItWasOpened) {
    enum class Way { Escape, Back, Tap, ArmyKey, Bar };
    for (const bool from_building : {false, true}) {
        for (const Way way : {Way::Escape, Way::Back, Way::Tap, Way::ArmyKey, Way::Bar}) {
            const std::string what = std::to_string(from_building) + "/" + std::to_string(int(way));
            rules::game::Game g = squad_game();
            page = {};
            if (from_building) {
                // A filled back_building makes the window return to that building instead of the
                // map. The Barracks tab set here has to come back in the returned screen's view.
                page.back_building.emplace();
                page.back_building->tab = bv::BuildingTab::Barracks;
            }
            // A search text would take Escape for itself.
            if (way == Way::Bar) iv::FILTER.slot() = "helm";
            iv::SLIDE.slot() = iv::Slide{1, 0, 0, 0, 1};
            iv::PANEL_UNIT.slot() = 2;
            iv::CONFIRM.slot() = 1;
            // Starts at 0 so that the 2 expected after the frame has to come from the close, not
            // from a leftover value.
            ui::unit_drag::drag().moved = 0;
            notice = "Refused.";
            std::vector<Key> keys;
            if (way == Way::Escape) keys = {Key::Escape};
            if (way == Way::Back) keys = {Key::Back};
            if (way == Way::ArmyKey) keys = {gfx::char_key('a')};
            input(away(), false, false, keys);
            if (way == Way::Tap) ui::widgets::OUTSIDE_TAP.slot() = true;
            // The bar's WorldMap counts as a close, not as a jump: the notice is cleared, and with
            // a building to return to the result is Building, not the map the bar gave.
            if (way == Way::Bar) side.bar = ui::Screen(ui::screens::WorldMap{});
            const auto r = run(g);
            ASSERT_TRUE(r) << what;
            if (from_building) {
                ASSERT_TRUE(r->is<ui::screens::Building>()) << what;
                EXPECT_EQ(r->get<ui::screens::Building>()->view.tab, bv::BuildingTab::Barracks);
            } else {
                EXPECT_TRUE(r->is<ui::screens::WorldMap>()) << what;
            }
            // Only the Bar round starts with a text ("helm"), so that round is the one that shows
            // the search being emptied.
            EXPECT_TRUE(iv::FILTER.slot().empty()) << what;
            EXPECT_FALSE(iv::SLIDE.slot()) << what;
            EXPECT_FALSE(iv::PANEL_UNIT.slot()) << what;
            EXPECT_EQ(ui::unit_drag::drag().moved, 2) << what;
            EXPECT_FALSE(notice) << what;
            EXPECT_EQ(iv::CONFIRM.slot(), 1u) << what << ": the confirmation outlives the window";
            // CONFIRM is still 1 here and the slots are shared between rounds, so each round
            // cleans up before the next.
            reset();
        }
    }
}

TEST_F(ArmyWindow, ABlockedOrTakenFrameDoesNotClose) {
    // Exactly one flag is raised per round, BLOCKED in one and SWALLOWED in the other, so each has
    // to hold back Escape by itself. The kept notice shows that no part of the close ran.
    for (const bool blocked : {false, true}) {
        rules::game::Game g = army_game();
        notice = "Refused.";
        input(away(), false, false, {Key::Escape});
        ui::widgets::BLOCKED.slot() = blocked;
        ui::widgets::SWALLOWED.slot() = !blocked;
        EXPECT_FALSE(run(g));
        EXPECT_EQ(notice, "Refused.");
    }
}

TEST_F(ArmyWindow, ABarScreenKeepsTheNoticeAndGetsTheResets) {
    rules::game::Game g = army_game();
    notice = "Refused.";
    iv::FILTER.slot() = "ring";
    iv::PANEL_UNIT.slot() = 0;
    // Unlike the bar's WorldMap, another screen passes through unchanged and leaves the notice for
    // that screen, while the search and the panel unit are still reset.
    side.bar = ui::Screen(ui::screens::SpellBook{});
    input(away());
    const auto r = run(g);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::SpellBook>());
    EXPECT_EQ(notice, "Refused.");
    EXPECT_TRUE(iv::FILTER.slot().empty());
    EXPECT_FALSE(iv::PANEL_UNIT.slot());
    ASSERT_EQ(side.backdrop_k.size(), 1u);
    EXPECT_EQ(side.backdrop_k[0], 0.0f);
}

TEST_F(ArmyWindow, EscapeInThePackSearchEmptiesItFirst) {
    rules::game::Game g = army_game({HELM, RING});
    iv::FILTER.slot() = "helm";
    // Focus goes by this string id, so it has to change together with the search field's own id.
    ui::widgets::take_focus("army:pack-filter");
    input(away(), false, false, {Key::Escape});
    EXPECT_FALSE(run(g)) << "the first Escape is the field's";
    EXPECT_TRUE(iv::FILTER.slot().empty());
    // A fresh press is needed: the first Escape was spent on the text, and with the field now
    // empty the second one closes the window.
    input(away(), false, false, {Key::Escape});
    const auto r = run(g);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
}

TEST_F(ArmyWindow, ALoneHeroShowsTheSheetAndThePack) {
    rules::game::Game g = army_game({HELM, RING});
    hover(g, away());
    EXPECT_TRUE(drew("Lord Aldric"));
    EXPECT_FALSE(drew("Dismiss"));
    EXPECT_FALSE(drew("Exclude from battles"));
    EXPECT_FALSE(drew("Upgrade tree"));
    EXPECT_TRUE(drew("Search")) << "the pack's search button";
    // Selecting the hero keeps the pack.
    page.selected_unit = 0;
    hover(g, away());
    EXPECT_TRUE(drew("Search"));
    EXPECT_FALSE(drew("Dismiss"));
}

TEST_F(ArmyWindow, TheTreeWindowBlocksTheWindowBelowIt) {
    rules::game::Game g = squad_game();
    page.selected_unit = 1;
    ui::evo_tree::open(*g.content, 1, SQUIRE, 0);
    // Without the tree on top, a click on a card picks its unit, the first half of a move by
    // clicks; here picked_unit has to stay empty.
    click(g, card(g, 2));
    EXPECT_FALSE(page.picked_unit) << "the card under the tree took no click";
    EXPECT_TRUE(drew("Development tree"));
    EXPECT_FALSE(ui::widgets::BLOCKED.slot()) << "put back after the frame";
    input(away(), false, false, {Key::Escape});
    EXPECT_FALSE(run(g)) << "Escape closes the tree first";
    EXPECT_FALSE(ui::evo_tree::OPEN.slot());
}

TEST(ArmyNumbers, PromotionLengthsAndColumns) {
    const rules::content::Content c = army_content();
    using rules::content::UnitId;
    EXPECT_EQ(iv::promotion_duration(c, UnitId(SQUIRE), UnitId(KNIGHT)), 1746);
    EXPECT_EQ(iv::promotion_duration(c, UnitId(SQUIRE), UnitId(PALADIN)), 1501);
    EXPECT_EQ(iv::promotion_duration(c, UnitId(SQUIRE), UnitId(RANGER)), 1746);
    // A pair without an entry falls back to 1501, the same length the PALADIN promotion has.
    EXPECT_EQ(iv::promotion_duration(c, UnitId(SQUIRE), UnitId(GHOUL)), 1501) << "no entry";
    // The last argument is the option's list index, used only when the content gives no column.
    // The first two calls pass an index unlike the expected column (2 against 0, 0 against 2), so
    // returning the index would fail them.
    EXPECT_EQ(iv::option_column(c, UnitId(SQUIRE), UnitId(KNIGHT), 2), 0);
    EXPECT_EQ(iv::option_column(c, UnitId(SQUIRE), UnitId(RANGER), 0), 2);
    EXPECT_EQ(iv::option_column(c, UnitId(PIKEMAN), UnitId(RANGER), 1), 1) << "its list index";
}

TEST(ArmyNumbers, TheAnimationAtChosenTimes) {
    struct Case {
        std::int64_t t;
        // Filled in the order frame, glow, lift, flash.
        iv::PromoLook look;
    };
    // D = 1501: D' = 1001.
    const Case cases[] = {
        {0, {0, 160, 0.0f, 0}},     {100, {3, 120, 0.0f, 0}}, {499, {14, 0, 0.0f, 0}},
        {500, {16, 0, 0.0f, 0}},    {600, {19, 0, 0.0f, 0}},  {1000, {32, 0, 0.0f, 0}},
        {1351, {44, 0, 0.0f, 100}},  // the flash rising
        {1401, {45, 0, 0.0f, 200}},  // the peak at D - 100
        {1501, {49, 0, 1.0f, 0}},    // the end
        {1700, {49, 0, 1.0f, 0}},
    };
    // Lift is not compared here, and the table's third number is no reference for it: the row for
    // 600 holds 0 while the lift at 600 is 45/1001. The rows around 500 pin a change of phase,
    // where the frame goes from 14 to 16 in one millisecond, and 1700 pins that the end values
    // hold.
    for (const Case& c : cases) {
        iv::PromoLook got = iv::promo_look(c.t, 1501);
        EXPECT_EQ(got.frame, c.look.frame) << c.t;
        EXPECT_EQ(got.glow, c.look.glow) << c.t;
        EXPECT_EQ(got.flash, c.look.flash) << c.t;
    }
    // p = 99: e = 99, q = 45; p = 499: e = 1097, q = 499; p = 800: e = 1900, q = 864.
    EXPECT_FLOAT_EQ(iv::promo_look(600, 1501).lift, 45.0f / 1001.0f);
    // p is t - 501, so 1000 gives p = 499, and the lift is q over D'.
    EXPECT_FLOAT_EQ(iv::promo_look(1000, 1501).lift, 499.0f / 1001.0f);
    EXPECT_FLOAT_EQ(iv::promo_look(1301, 1501).lift, 864.0f / 1001.0f);
    // The end is exactly 1, although p is 1000 here and D' is 1001.
    EXPECT_FLOAT_EQ(iv::promo_look(1501, 1501).lift, 1.0f);
    // Before the phase change near 500 the lift stays at 0.
    EXPECT_FLOAT_EQ(iv::promo_look(400, 1501).lift, 0.0f);
}

TEST_F(ArmyWindow, CardsAre86By125AtScaleOne) {
    rules::game::Game g = squad_game();
    ui::display::WINDOW_K.store(1.0f);
    hover(g, away());
    ASSERT_FLOAT_EQ(layout().k, 1.0f);
    const bv::GridLayout l = grid(g);
    EXPECT_EQ(l.size.w, 86);
    EXPECT_EQ(l.size.h, 125);
    const gfx::Vec2 at = l.at(g.squad[1].slot);
    // Looks in the paint log for an outline exactly on the second unit's cell, which ties the
    // computed grid to what the frame drew.
    bool outlined = false;
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Outline && s.rect.x == at.x && s.rect.y == at.y &&
            s.rect.w == 86 && s.rect.h == 125)
            outlined = true;
    EXPECT_TRUE(outlined);
}

}  // namespace
}  // namespace army_test

namespace army_test {
namespace {

TEST_F(ArmyWindow, InPortraitALargerTextShrinksTheGrid) {
    rules::game::Game g = squad_game();
    ui::frame_state::SCREEN.slot() = {1080.0f, 1920.0f, 1.0f};
    ui::display::DP.store(2.75f);
    // The text size is stored before the layout is computed, since the grid reads it at that
    // moment.
    const auto cards = [&](float text) {
        ui::display::TEXT_SIZE.store(text);
        return ui::window_layout::scaled(1, [&] { return grid(g).size; });
    };
    const bv::CardSize one = cards(1.0f);
    const bv::CardSize two = cards(2.0f);
    // Both values are global and would carry over into later tests, so they are put back before
    // the checks.
    ui::display::TEXT_SIZE.store(1.0f);
    ui::display::DP.store(0.0f);
    EXPECT_LT(two.h, one.h);
    // The height limit: (270.65 - 64 - 16) / 261 of the unit size.
    EXPECT_NEAR(two.s, (270.65f - 64 - 16) / 261, 1e-5f);
    // At text size 1 the 64 is not taken off: 254.65 / 261 is about 0.976, against 190.65 / 261,
    // about 0.730, at size 2.
    EXPECT_NEAR(one.s, (270.65f - 16) / 261, 1e-5f);
}

}  // namespace
}  // namespace army_test
