// The army window's side panes: the unit sheet and its preview, the pack's
// search and tooltip, the upgrade tree with the promotion, the dismiss
// panel with its confirmation and the checkboxes.
#include <gtest/gtest.h>

#include "rules/day/actions.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/battle/view.h"
#include "ui/core/scale.h"
#include "ui/windows/army/army_fixture.h"
#include "ui/windows/item_filter.h"

namespace army_test {
namespace {

using rules::content::UnitId;

// Runs the army window's side panes on scripted frames: a test prepares a squad or a pack, sets
// the page's selection or the window's slots, runs frames and then reads the game, the slots or
// the draw log. The shown unit, the running promotion, the card effect and the pending
// confirmation sit in statics outside the game, so tests that loop over several games call reset()
// for each. Effects follow the UI clock, which the tests move by hand. Shapes are found in the log
// by colour or text.
class ArmyPanes : public ArmyWindow {
  protected:
    // The frames of a whole promotion of unit 1 into the option of `column`,
    // started by a click; the frames on which the kind changed.
    std::vector<std::int64_t> promote(rules::game::Game& g, std::uint8_t column,
                                      std::int64_t step) {
        page.selected_unit = 1;
        const UnitId before = g.squad[1].def;
        click(g, centre(option_box(column)));
        std::vector<std::int64_t> changed;
        // A copy, because the frames below go on changing the slot while the loop still needs the
        // start time and the duration.
        const iv::Promotion started = iv::PROMO.slot();
        EXPECT_EQ(started.stage, iv::Promotion::WAITING);
        const std::int64_t d = started.duration_ms;
        // Strides of 20 ms until less than 120 ms are left, then `step`, so only the stretch
        // around the change is sampled finely. For 1501 ms and step 1, t goes 0, 20, ... 1380,
        // 1400, 1401, 1402. The bound lets the loop reach the promotion's end.
        for (std::int64_t t = 0; t <= d + step; t += (t < d - 120 ? 20 : step)) {
            set_ms(started.start_ms + t);
            // The kind is compared across each single frame, so a second change would add a second
            // entry instead of hiding behind the first.
            const UnitId was = g.squad[1].def;
            hover(g, away());
            if (!(g.squad[1].def == was)) changed.push_back(t);
        }
        EXPECT_FALSE(g.squad[1].def == before);
        return changed;
    }
    // Finds the dismiss panel by its fill colour, null if the frame drew none. The pointer leads
    // into the draw log, which the next input() clears: copy what is needed before running another
    // frame.
    const ui::paint::Shape* panel() const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Fill &&
                s.color == gfx::Color(0.25f, 0.04f, 0.02f, 0.55f))
                return &s;
        return nullptr;
    }
};

TEST_F(ArmyPanes, TheSheetShowsThePickedUnitElseThePromotedOneElseTheHero) {
    rules::game::Game g = squad_game();
    // One object is refilled by each call, so an index left over from the call before would be
    // noticed.
    iv::ShownSheet s;
    iv::shown_sheet(s, g, page);
    EXPECT_EQ(s.index, 0u);
    iv::PANEL_UNIT.slot() = 2;
    iv::shown_sheet(s, g, page);
    EXPECT_EQ(s.index, 2u);
    page.picked_unit = 3;
    iv::shown_sheet(s, g, page);
    EXPECT_EQ(s.index, 3u);
    // The squad has four units, so 9 points past its end; the picked unit is cleared next because
    // it would win over this slot.
    iv::PANEL_UNIT.slot() = 9;
    page.picked_unit.reset();
    iv::shown_sheet(s, g, page);
    EXPECT_EQ(s.index, 0u) << "out of range: the hero";
}

TEST_F(ArmyPanes, APreviewIsANewUnitWithoutBonusOrItems) {
    rules::game::Game g = squad_game();
    // Low hits and a worn helm on the squire: if the preview were built from him rather than from
    // a new unit, the checks for full hits and empty worn cells would fail.
    g.squad[1].hp = 3;
    g.squad[1].items[0] = rules::content::ItemId(HELM);
    page.selected_unit = 1;
    page.picked_unit = 1;
    struct Case {
        std::uint32_t kind;
        std::int32_t wage;
    };
    // The knight costs 900 and draws a wage of 450. The ghoul costs 300 but is undead and draws
    // none; the lord's cost is 0.
    for (const Case c : {Case{KNIGHT, 450}, Case{GHOUL, 0}, Case{LORD, 0}}) {
        iv::PANEL_TYPE.slot() = UnitId(c.kind);
        iv::ShownSheet s;
        iv::shown_sheet(s, g, page);
        ASSERT_TRUE(s.preview) << c.kind;
        EXPECT_EQ(s.sheet.unit, c.kind);
        EXPECT_EQ(s.sheet.level, 1u);
        EXPECT_EQ(s.sheet.hp, s.unit.max_hp(*g.content));
        EXPECT_EQ(s.sheet.building_defence, 0);
        EXPECT_EQ(s.sheet.wage, c.wage) << c.kind;
        EXPECT_EQ(s.sheet.worn, (std::array<std::optional<std::uint32_t>, 6>{}));
        EXPECT_TRUE(s.sheet.lines.empty()) << "no potion lines for a preview";
        // The one thing taken over from the selected unit is its formation cell.
        EXPECT_EQ(s.unit.slot, g.squad[1].slot);
    }
    // Only while a unit other than the hero is selected, and of a known kind.
    iv::PANEL_TYPE.slot() = UnitId(999);
    iv::ShownSheet s;
    iv::shown_sheet(s, g, page);
    EXPECT_FALSE(s.preview);
    iv::PANEL_TYPE.slot() = UnitId(KNIGHT);
    // Index 0 is the hero. The kind is valid again here, so the selection alone must turn the
    // preview off.
    page.selected_unit = 0;
    iv::shown_sheet(s, g, page);
    EXPECT_FALSE(s.preview);
}

TEST_F(ArmyPanes, TheSheetsExtraLines) {
    // The flag goes into the content's experimental rules, and only with it on does the potion
    // counter appear.
    for (const bool two : {true, false}) {
        rules::game::Game g = army_game({}, two);
        g.squad.push_back(member(g, PIKEMAN, Row::Back, 2));
        g.squad[1].battle_disabled = true;
        g.squad[1].potions_drunk = 1;
        g.squad[1].potions = {rules::content::ItemId(POTION)};
        page.picked_unit = 1;
        iv::ShownSheet s;
        iv::shown_sheet(s, g, page);
        std::vector<std::string> lines;
        for (const auto& l : s.sheet.lines) lines.push_back(l.first);
        std::vector<std::string> want = {"Until the next battle: Potion of Vigour", "Not fighting"};
        // The 1 comes from potions_drunk, not from the length of the potions list.
        if (two) want.push_back("Potions before next battle: 1/2");
        // Whole vectors are compared, so the order of the lines counts as well as their texts.
        EXPECT_EQ(lines, want) << two;
    }
}

TEST_F(ArmyPanes, EnterInTheSearchPicksUpTheFirstListedItem) {
    // Cells 1 and 3 both hold a helm, so the test can tell which of the two was taken. The
    // lower-case search text must still match the name "Helm".
    rules::game::Game g = army_game({RING, HELM, POTION, HELM});
    iv::FILTER.slot() = "helm";
    ui::widgets::take_focus("army:pack-filter");
    input(away(), false, false, {gfx::Key::Enter});
    EXPECT_FALSE(run(g));
    EXPECT_EQ(g.held_item, HELM);
    EXPECT_FALSE(g.pack.cells[1]) << "the first helm in view order";
    // With an item carried, Enter does nothing.
    input(away(), false, false, {gfx::Key::Enter});
    run(g);
    // The second helm is what another Enter would have taken.
    EXPECT_TRUE(g.pack.cells[3]);
    // Nor with an empty text.
    g.held_item.reset();
    // Nothing is carried any more, so only the empty text can hold Enter back now.
    iv::FILTER.slot().clear();
    input(away(), false, false, {gfx::Key::Enter});
    run(g);
    EXPECT_FALSE(g.held_item);
}

TEST_F(ArmyPanes, SelectingAUnitDropsTheSearchFocus) {
    rules::game::Game g = squad_game();
    ui::widgets::take_focus("army:pack-filter");
    click(g, card(g, 2));
    EXPECT_EQ(page.selected_unit, 2u);
    hover(g, away());
    EXPECT_FALSE(ui::widgets::FOCUS.slot());
    // Whatever took it, the focus goes while a unit is selected; another
    // field keeps it.
    ui::widgets::take_focus("army:pack-filter");
    hover(g, away());
    EXPECT_FALSE(ui::widgets::FOCUS.slot());
    // The window may drop its own field's focus only; this id belongs to a field it does not own.
    ui::widgets::take_focus("market:filter");
    hover(g, away());
    EXPECT_TRUE(ui::widgets::FOCUS.slot());
}

TEST_F(ArmyPanes, TheTooltipStaysInsideTheScreen) {
    rules::game::Game g = army_game({HELM, RING, HELM, RING, HELM, RING, HELM, RING, HELM, RING});
    const gfx::Rect pack = layout().pack;
    const iv::Grid grid = iv::grid_of(pack, g.pack.cells.size(), std::nullopt);
    ASSERT_GT(grid.columns, 0u);
    // Tries the first column and the rightmost one that holds an item of the top row. Ten items
    // fill columns 0 to 9, so with 14 columns the second try is 9, and with 8 columns it is 7.
    for (std::size_t col : {std::size_t{0}, std::min<std::size_t>(9, grid.columns - 1)}) {
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        const gfx::Vec2 at{pack.x + grid.cell * (float(col) + 0.5f), pack.y + grid.cell / 2};
        // The resting pointer is written straight into its state, so the test need not run frames
        // until the tooltip would come up by itself.
        ui::rest::state() = ui::rest::State{true, at, 0.0};
        hover(g, at);
        hover(g, at);
        const ui::paint::Shape* shadow = nullptr;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Fill && s.color == gfx::Color(0, 0, 0, 0.45f))
                shadow = &s;
        ASSERT_TRUE(shadow) << col;
        // The shadow is expected 6 design units right of and below the tooltip, so taking 6 * k
        // off its corner gives the tooltip's own edges.
        const float k = layout().k;
        EXPECT_GE(shadow->rect.x - 6 * k, 0.0f);
        EXPECT_LE(shadow->rect.x - 6 * k + shadow->rect.w, 1280.0f);
        EXPECT_LE(shadow->rect.y - 6 * k + shadow->rect.h, 800.0f);
    }
}

TEST_F(ArmyPanes, APromotionAppliesOnceAt100MsBeforeItsEnd) {
    for (const std::uint8_t column : {std::uint8_t{0}, std::uint8_t{1}}) {
        rules::game::Game g = squad_game();
        // The promotion and the shown unit of the first column would otherwise carry over into the
        // second game.
        reset();
        rules::game::Game start = g;
        const std::vector<std::int64_t> changed = promote(g, column, 1);
        const std::int64_t d = column == 1 ? 1501 : 1746;
        ASSERT_EQ(changed.size(), 1u);
        // The change needs more than D - 100 ms to have passed, so at steps of 1 ms it lands on D
        // - 99: 1402 of 1501 for the middle option, 1647 of 1746 for the left one.
        EXPECT_EQ(changed[0], d - 99) << "the first frame past D - 100";
        EXPECT_EQ(g.squad[1].def, UnitId(column == 1 ? PALADIN : KNIGHT));
        // The squire was level 2; the promotion starts the new kind at level 1.
        EXPECT_EQ(g.squad[1].level, 1);
        EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::IDLE);
        EXPECT_FALSE(page.picked_unit);
        EXPECT_EQ(page.selected_unit, 1u);
        EXPECT_EQ(iv::PANEL_UNIT.slot(), 1u) << "the sheet shows the promoted unit";
        EXPECT_FALSE(notice) << *notice;
    }
}

// Clicks on another option and on a card must leave the running promotion as it was. input()
// clears BLOCKED before every frame, so the true value at the end was set by the last frame
// itself.
TEST_F(ArmyPanes, APromotionBlocksInputUntilItEnds) {
    rules::game::Game g = squad_game();
    page.selected_unit = 1;
    click(g, centre(option_box(1)));
    const iv::Promotion p = iv::PROMO.slot();
    ASSERT_EQ(p.stage, iv::Promotion::WAITING);
    EXPECT_EQ(p.duration_ms, 1501);
    EXPECT_EQ(p.option, 1);
    // A second option and a card take no click meanwhile.
    click(g, centre(option_box(0)));
    EXPECT_EQ(iv::PROMO.slot().to_kind, UnitId(PALADIN));
    click(g, card(g, 2));
    EXPECT_FALSE(page.picked_unit);
    // The hovered card does not take the sheet back while it runs either.
    EXPECT_TRUE(ui::widgets::BLOCKED.slot());
}

TEST_F(ArmyPanes, ARefusedPromotionSaysNotPossibleAndEndsIdle) {
    rules::game::Game g = squad_game();
    page.selected_unit = 1;
    const std::int64_t now = iv::now_ms();
    // A kind no upgrade entry names: the rules refuse it.
    iv::PROMO.slot() =
        iv::Promotion{1, 0, now, 1501, UnitId(SQUIRE), UnitId(GHOUL), iv::Promotion::WAITING};
    // 1402 ms is just past 1501 - 100, the moment the promotion is applied, so this frame asks the
    // rules and gets the refusal.
    set_ms(now + 1402);
    hover(g, away());
    EXPECT_EQ(notice, "Not possible.");
    EXPECT_EQ(g.squad[1].def, UnitId(SQUIRE));
    // The refusal still moves the stage on, so the request is not repeated. The next frame finds a
    // squire where a ghoul was due and goes idle.
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::PROMOTED);
    hover(g, away());
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::IDLE) << "the kind check fails";
    // A unit gone from the squad makes it idle too.
    iv::PROMO.slot() =
        iv::Promotion{7, 0, now, 1501, UnitId(SQUIRE), UnitId(KNIGHT), iv::Promotion::WAITING};
    // Index 7 is past the end of a squad of four, so the frame must check it before looking at the
    // unit.
    hover(g, away());
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::IDLE);
}

TEST_F(ArmyPanes, ALevelOneUnitHasEveryOptionLocked) {
    rules::game::Game g = squad_game();
    // squad_game() makes the squire level 2, which is what opens his options; at level 1 the same
    // click starts nothing.
    g.squad[1].level = 1;
    page.selected_unit = 1;
    click(g, centre(option_box(0)));
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::IDLE);
    EXPECT_EQ(g.squad[1].def, UnitId(SQUIRE));
}

TEST_F(ArmyPanes, HoveringAnOptionPreviewsItAndTheTreeButtonOpensTheLine) {
    rules::game::Game g = squad_game();
    page.selected_unit = 1;
    hover(g, centre(option_box(2)));
    EXPECT_EQ(iv::PANEL_TYPE.slot(), UnitId(RANGER));
    hover(g, away());
    EXPECT_FALSE(iv::PANEL_TYPE.slot());
    // The pane's corner button.
    const gfx::Rect P = layout().tree_pane;
    // Walks left from the pane's right edge in steps of 4 pixels until a click opens the tree. It
    // stops at the first hit, so no later click can act on the opened tree, and gives up after 60
    // pixels.
    for (float x = P.x + P.w - 2; x > P.x + P.w - 60 && !ui::evo_tree::OPEN.slot(); x -= 4)
        click(g, {x, P.y + P.h - 6});
    ASSERT_TRUE(ui::evo_tree::OPEN.slot());
    EXPECT_EQ(*ui::evo_tree::OPEN.slot(), 1u);
    EXPECT_EQ(ui::evo_tree::MODE.slot(), 0) << "the line view";
}

// The first button only asks, Confirm only starts the card's effect, and the unit leaves when that
// effect ends. Living and dead units take the same path with other texts, and a dead one has no
// box for leaving it out of battles.
TEST_F(ArmyPanes, DismissAndBuryWithTheirTexts) {
    struct Case {
        bool dead;
        const char* button;
        const char* done;
    };
    for (const Case c : {Case{false, "Dismiss", "Pikeman leaves your army."},
                         Case{true, "Bury", "Pikeman is laid to rest."}}) {
        rules::game::Game g = squad_game();
        reset();
        page = {};
        notice.reset();
        if (c.dead) g.squad[2].hp = 0;
        page.selected_unit = 2;
        hover(g, away());
        EXPECT_TRUE(drew(c.button)) << c.button;
        EXPECT_EQ(drew("Exclude from battles"), !c.dead) << c.button;
        click(g, dismiss_button());
        EXPECT_EQ(iv::CONFIRM.slot(), 2u);
        EXPECT_FALSE(notice) << "no worn items, no warning: " << *notice;
        EXPECT_TRUE(drew("Confirm"));
        EXPECT_TRUE(drew("Cancel"));
        click(g, confirm_button(true));
        EXPECT_FALSE(iv::CONFIRM.slot());
        EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::DISMISS);
        EXPECT_EQ(iv::CARD_FX.slot().effect, 2u);
        EXPECT_EQ(g.squad.size(), 4u) << "not before the effect ends";
        // The effect runs 350 ms: after 349 the squad still has four units, and one more
        // millisecond removes the pikeman.
        later(g, 349);
        EXPECT_EQ(g.squad.size(), 4u);
        later(g, 1);
        ASSERT_EQ(g.squad.size(), 3u);
        // The ghoul moves up from index 3 to 2, so a selection kept at 2 would now mean another
        // unit; hence the cleared selection below.
        EXPECT_EQ(g.squad[2].def, UnitId(GHOUL));
        EXPECT_EQ(notice, c.done);
        EXPECT_FALSE(page.selected_unit);
    }
}

TEST_F(ArmyPanes, CancelAndTheWornItemsWarning) {
    rules::game::Game g = squad_game();
    g.squad[2].items[0] = rules::content::ItemId(HELM);
    // Two filled cells with a gap between them: the warning must count the worn items, not the
    // cells up to the last one. It comes with the question, before anything is confirmed.
    g.squad[2].items[3] = rules::content::ItemId(RING);
    page.selected_unit = 2;
    click(g, dismiss_button());
    EXPECT_EQ(notice,
              "Pikeman wears 2 item(s): they will be lost with it. Take them off first to keep "
              "them.");
    click(g, confirm_button(false));
    EXPECT_FALSE(iv::CONFIRM.slot());
    EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::IDLE);
    EXPECT_EQ(g.squad.size(), 4u);
}

// A dismissal waits at the end of its effect; the squad may change before it
// runs, even with the window closed: it acts only on the unit it was asked for.
TEST_F(ArmyPanes, ALateDismissalNeverTakesAnotherUnit) {
    // Removed puts the ghoul at index 2, Replaced puts a knight at the same index and cell, and
    // Moved keeps the pikeman but in another cell. In all three the dismissal must lapse without a
    // notice, so a matching index alone is not enough.
    enum class Change { Removed, Replaced, Moved };
    for (const Change change : {Change::Removed, Change::Replaced, Change::Moved}) {
        rules::game::Game g = squad_game();
        reset();
        page = {};
        notice.reset();
        page.selected_unit = 2;
        click(g, dismiss_button());
        click(g, confirm_button(true));
        ASSERT_EQ(iv::CARD_FX.slot().then, iv::CardFx::DISMISS);
        // Input waits for the effect; a bar button still closes the window.
        side.bar = ui::Screen(ui::screens::WorldMap{});
        input(away());
        // The bar's answer is handed out once by the fake backdrop, so the later frames see the
        // window open again.
        ASSERT_TRUE(run(g)) << "closed while the effect plays";
        if (change == Change::Removed) g.squad.erase(g.squad.begin() + 2);
        if (change == Change::Replaced) g.squad[2] = member(g, KNIGHT, Row::Back, 2);
        if (change == Change::Moved) {
            ASSERT_TRUE(rules::game::move_unit(g, 2, Row::Front, 5));
        }
        // Taken after the change, so the comparison shows only what the late dismissal did.
        const auto before = g.squad;
        page = {};
        // 400 ms carries the clock past the 350 ms effect, so the dismissal is due in this frame.
        later(g, 400);
        EXPECT_EQ(g.squad, before) << int(change);
        EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::IDLE);
        EXPECT_FALSE(notice) << int(change);
    }
}

TEST_F(ArmyPanes, TextSizeTwoRaisesThePanelAndTheRows) {
    rules::game::Game g = squad_game();
    page.selected_unit = 1;  // promotable: both rows
    hover(g, away());
    const ui::paint::Shape* small = panel();
    ASSERT_TRUE(small);
    // Copied because the next hover() clears the log that `small` points into; exclude_y below is
    // saved for the same reason.
    const gfx::Rect one = small->rect;
    const ui::paint::Shape* exclude = last_text("Exclude from battles");
    const ui::paint::Shape* remind = last_text("Don't remind");
    ASSERT_TRUE(exclude && remind);
    EXPECT_LT(exclude->rect.y, remind->rect.y) << "Exclude above Don't remind";
    const float exclude_y = exclude->rect.y;
    ui::display::TEXT_SIZE.store(2.0f);
    hover(g, away());
    const ui::paint::Shape* big = panel();
    ASSERT_TRUE(big);
    const float k = layout().k;
    // The window's lines map design units a little unevenly.
    EXPECT_NEAR(big->rect.y, one.y - 34 * k, 0.5f);
    // The top rises by 34 units and the height grows by the same 34, so the panel's bottom edge
    // stays where it was.
    EXPECT_NEAR(big->rect.h, one.h + 34 * k, 0.5f);
    ASSERT_TRUE(last_text("Exclude from battles"));
    EXPECT_LT(last_text("Exclude from battles")->rect.y, exclude_y);
}

TEST_F(ArmyPanes, TheCheckboxes) {
    rules::game::Game g = squad_game();
    // The pikeman cannot be promoted: one row, at the bottom edge.
    page.selected_unit = 2;
    hover(g, away());
    EXPECT_FALSE(drew("Don't remind"));
    const ui::paint::Shape* row = last_text("Exclude from battles");
    ASSERT_TRUE(row);
    // The point is worked out before click() runs, which matters because its first frame clears
    // the log that `row` points into.
    click(g, {row->rect.x, row->rect.y - 2});
    EXPECT_TRUE(g.squad[2].battle_disabled);
    // Excluding a unit also deselects it, while "Don't remind" below keeps the selection.
    EXPECT_FALSE(page.selected_unit);
    // "Don't remind" writes the unit directly.
    page.selected_unit = 1;
    hover(g, away());
    const ui::paint::Shape* remind = last_text("Don't remind");
    ASSERT_TRUE(remind);
    click(g, {remind->rect.x, remind->rect.y - 2});
    EXPECT_TRUE(g.squad[1].sign_off);
    // The squire can still be promoted; only the sign on his card is silenced.
    EXPECT_FALSE(g.squad[1].promotion_sign(*g.content, false));
    EXPECT_EQ(page.selected_unit, 1u);
}

}  // namespace
}  // namespace army_test

namespace army_test {
namespace {

// Adds nothing to the base fixture; it groups the tests of the pack's sort order, the worn items'
// hint, outdated squad indices and a promotion drawn without its art.
class ArmyPack : public ArmyWindow {};

TEST_F(ArmyPack, ARightClickAnywhereInTheGroupRowStepsTheOrder) {
    rules::game::Game g = army_game({HELM, RING, POTION});
    const std::array<gfx::Rect, 9> cells = ui::item_filter::row_cells(layout().group_row);
    for (const std::size_t cell : {std::size_t{0}, std::size_t{8}}) {
        // A scroll other than 0, so that the jump back to the top can be seen.
        scroll = 3;
        const std::uint8_t before = iv::SORT.slot();
        input(centre(cells[cell]));
        // input() only knows the left button, so the right one is pressed afterwards and
        // begin_frame() runs again to take it in. It is let go after the frame, so the next round
        // counts as a new press.
        button(gfx::MouseButton::Right, true);
        ui::input::begin_frame({});
        run(g);
        button(gfx::MouseButton::Right, false);
        // There are five orders, 0 to 4, and the step from 4 wraps to 0.
        EXPECT_EQ(iv::SORT.slot(), (before + 1) % 5) << cell;
        EXPECT_EQ(scroll, 0u) << cell;
    }
    // Five steps come back to the first order.
    for (int i = 0; i < 3; ++i) {
        input(centre(cells[3]));
        button(gfx::MouseButton::Right, true);
        ui::input::begin_frame({});
        run(g);
        button(gfx::MouseButton::Right, false);
    }
    // Two steps in the first loop and three here make five, a full round from order 0.
    EXPECT_EQ(iv::SORT.slot(), 0);
}

TEST_F(ArmyPack, TheShownUnitsOwnItemsHint) {
    rules::game::Game g = squad_game();
    g.squad[1].items[0] = rules::content::ItemId(HELM);
    // With this at 1, the helm in the first worn cell counts as his own.
    g.squad[1].personal = 1;
    page.picked_unit = 1;
    const iv::ArmyLayout l = layout();
    // Repeats the place of the unit sheet inside the window in design units, so that the worn cell
    // worked out from it lies where the window draws it.
    const gfx::Rect area{l.window.x + 2 * l.k, l.window.y + 27 * l.k, 244 * l.k, 571 * l.k};
    const float opx = ui::chrome::opx();
    const gfx::Rect worn = ui::unit_sheet::worn_cells(area, area.w, 8 * opx, 55 * opx)[0];
    hover(g, centre(worn));
    EXPECT_TRUE(drew("His own item: it cannot be taken off while he lives."));
    // A dead unit's items are no longer its own.
    g.squad[1].hp = 0;
    hover(g, centre(worn));
    EXPECT_FALSE(drew("His own item: it cannot be taken off while he lives."));
}

TEST_F(ArmyPack, IndicesTheSquadNoLongerHoldsAreDropped) {
    rules::game::Game g = squad_game();
    page.picked_unit = 7;
    // The squad's indices run from 0 to 3, so 4 is the first one past the end and 7 is well beyond
    // it.
    page.selected_unit = 4;
    iv::CARD_FX.slot() = iv::CardFx{5, 9, iv::now_ms(), 420, iv::CardFx::NOTHING, {}, {}};
    hover(g, away());
    EXPECT_FALSE(page.picked_unit);
    EXPECT_FALSE(page.selected_unit);
    // The effect was given unit 9 and a start of now, so it goes because of its index and not
    // because its 420 ms ran out. Once it is gone, input is no longer blocked.
    EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::IDLE);
    EXPECT_FALSE(ui::widgets::BLOCKED.slot());
}

TEST_F(ArmyPack, WithoutTheEffectsSheetThePromotionDrawsNoEffect) {
    const rules::content::Content c = army_content();
    EXPECT_FALSE(ui::battle_view::draw_effect_frame(c.globals().effects, 6, {0, 0, 90, 90}, 20));
    rules::game::Game g = squad_game();
    page.selected_unit = 1;
    click(g, centre(option_box(1)));
    // 700 ms is well inside the 1501 ms of this option, before the change of kind is due.
    later(g, 700);
    EXPECT_EQ(iv::PROMO.slot().stage, iv::Promotion::WAITING) << "the animation runs on";
}

}  // namespace
}  // namespace army_test
