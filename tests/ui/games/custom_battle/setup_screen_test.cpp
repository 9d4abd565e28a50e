// The set-up screen in scripted frames over the demo content: opening,
// the answers, the pickers, the army panels and the worn-items strip.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "custom_battle_fixture.h"
#include "gfx/image.h"

namespace {
namespace setup_screen_tests {

using custom_battle_test::Click;
using custom_battle_test::In;
using custom_battle_test::SetupScreen;
using ui::custom_battle::SetupAnswer;
using Key = gfx::Key;

// Plays clicks, keys and typed characters into the set-up screen and checks three things: the
// SetupAnswer a frame returns, the state in view and session, and the texts that were drawn. The
// screen only reports Fight or Back, so a test can go on sending input after either answer.
// Selections are indexes into the army of view.side, and the tests follow how they move when
// armies change. Where a label is clicked by its text, it has to have been drawn by an earlier
// frame.
std::vector<std::int32_t> units_of(const std::vector<rules::custom::Pick>& side) {
    std::vector<std::int32_t> out;
    for (const auto& p : side) out.push_back(p.unit);
    return out;
}

std::string unit_name(std::int32_t unit) {
    // Built once, on the first call, and kept for the rest of the process, so it does not follow a
    // test that replaces the fixture's content.
    static const rules::content::Content demo = rules::content::Content::builtin();
    return demo.unit(rules::content::UnitId(static_cast<std::uint32_t>(unit))).name;
}

TEST_F(SetupScreen, FirstOpeningIsReadyToFight) {
    const auto choices = rules::custom::choices(content);
    // Stops the test before begin() + 3 could run past the end of a shorter list.
    ASSERT_GE(choices.size(), 3u);
    const std::vector<std::int32_t> first3(choices.begin(), choices.begin() + 3);
    EXPECT_EQ(run(), SetupAnswer::Stay);
    for (std::size_t side = 0; side < 2; ++side) {
        EXPECT_EQ(units_of(army(side)), first3);
        for (const auto& p : army(side)) EXPECT_EQ(p.level, 1);
    }
    EXPECT_FALSE(shown(i18n::tr("Both armies need a unit.")));
    EXPECT_EQ(key(Key::Enter), SetupAnswer::Fight);
    EXPECT_EQ(key(Key::KeypadEnter), SetupAnswer::Fight);
}

TEST_F(SetupScreen, AnEmptyArmyDisablesFight) {
    while (!army(1).empty()) session.setup.remove(1, 0);
    EXPECT_EQ(run(), SetupAnswer::Stay);
    EXPECT_TRUE(shown(i18n::tr("Both armies need a unit.")));
    EXPECT_EQ(key(Key::Enter), SetupAnswer::Stay);
    EXPECT_EQ(click(middle(i18n::tr("Fight! (Enter)"))), SetupAnswer::Stay);
    EXPECT_EQ(click(middle(i18n::tr("Back"))), SetupAnswer::Back);
}

// Focus takes Return away from Fight!. With a filter typed, Return adds the first unit that
// matches and selects it: three units stood at 0 to 2, so the new one is index 3.
TEST_F(SetupScreen, ReturnInAFocusedFilterAddsTheFirstUnitAndDoesNotFight) {
    const auto c = corner();
    click(c.list(145, 11));
    ASSERT_TRUE(ui::widgets::FOCUS.slot());
    // An empty filter: Return neither adds nor fights while the field has focus.
    EXPECT_EQ(key(Key::Enter), SetupAnswer::Stay);
    EXPECT_EQ(army(0).size(), 3u);
    type(U"spear");
    EXPECT_EQ(view.units.filter, "spear");
    // Emptied here so that a cue found after Return comes from the added unit and not from the
    // earlier click or typing.
    ui::audio::CUES.slot().clear();
    EXPECT_EQ(key(Key::Enter), SetupAnswer::Stay);
    ASSERT_EQ(army(0).size(), 4u);
    EXPECT_EQ(unit_name(army(0).back().unit), "Spearman");
    EXPECT_EQ(view.selected, std::optional<std::size_t>(3));
    EXPECT_FALSE(ui::audio::CUES.slot().empty());
}

// Escape does one thing at a time: it clears a filled filter, dropping the focus with it, and
// leaves the screen only when there is no filter left to clear.
TEST_F(SetupScreen, EscapeClearsTheFilterBeforeItLeaves) {
    const auto c = corner();
    click(c.list(145, 11));
    type(U"kn");
    ASSERT_EQ(view.units.filter, "kn");
    EXPECT_EQ(key(Key::Escape), SetupAnswer::Stay);
    EXPECT_EQ(view.units.filter, "");
    EXPECT_FALSE(ui::widgets::FOCUS.slot());
    // Set directly, without a click, to cover a filled filter that has no focus.
    view.units.filter = "arch";
    EXPECT_EQ(key(Key::Escape), SetupAnswer::Stay);
    EXPECT_EQ(view.units.filter, "");
    EXPECT_EQ(key(Key::Escape), SetupAnswer::Back);
}

TEST_F(SetupScreen, AFullArmyRefusesAThirteenthUnitSilently) {
    while (army(0).size() < 12) session.setup.add(0, army(0).front().unit);
    const auto c = corner();
    ui::audio::CUES.slot().clear();
    // The height is the list's top at 26 + 1, four rows of 26, and 12 more to reach the middle of
    // a row: 143, which is row 4 counted from 0.
    click(c.list(112, 26 + 1 + 26 * 4 + 12));
    EXPECT_EQ(army(0).size(), 12u);
    EXPECT_FALSE(view.units.lit);
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
    // With room again, the same click adds the row's unit and lights it.
    session.setup.remove(0, 0);
    click(c.list(112, 26 + 1 + 26 * 4 + 12));
    EXPECT_EQ(army(0).size(), 12u);
    EXPECT_EQ(unit_name(army(0).back().unit), "Archer");
    EXPECT_TRUE(view.units.lit);
    EXPECT_EQ(view.units.lit_row, 4u);
}

// The levels start one step inside the limits, so the first click reaches 30 or 1 and the second
// must change nothing.
TEST_F(SetupScreen, LevelButtonsStopAtTheirLimits) {
    session.setup.set_level(0, 0, 29);
    session.setup.set_level(0, 1, 2);
    const auto c = corner();
    click(row(c, 0, 0, PLUS));
    EXPECT_EQ(army(0)[0].level, 30);
    click(row(c, 0, 0, PLUS));
    EXPECT_EQ(army(0)[0].level, 30);
    click(row(c, 0, 1, MINUS));
    EXPECT_EQ(army(0)[1].level, 1);
    click(row(c, 0, 1, MINUS));
    EXPECT_EQ(army(0)[1].level, 1);
    EXPECT_TRUE(shown("Lv 30"));
}

TEST_F(SetupScreen, RemovalKeepsTheSelectionOnItsUnit) {
    const auto c = corner();
    click(row(c, 0, 2));
    ASSERT_EQ(view.selected, std::optional<std::size_t>(2));
    // The unit is remembered by its type, since its index changes: removing row 0 moves it from 2
    // to 1, and the selection has to move with it.
    const std::int32_t kept = army(0)[2].unit;
    click(row(c, 0, 0, CROSS));
    ASSERT_EQ(army(0).size(), 2u);
    EXPECT_EQ(view.selected, std::optional<std::size_t>(1));
    EXPECT_EQ(army(0)[1].unit, kept);
    // A removal on the other side leaves it alone; the selected one clears it.
    click(row(c, 1, 0, CROSS));
    EXPECT_EQ(view.selected, std::optional<std::size_t>(1));
    click(row(c, 0, 1, CROSS));
    EXPECT_EQ(view.selected, std::nullopt);
    EXPECT_TRUE(shown(i18n::tr("Pick a unit of an army to give it items.")));
}

// Clicking a unit's row also opens the items tab. Clicking an army's header switches the side and
// drops the selection but leaves the open tab as it was.
TEST_F(SetupScreen, AnEnemyRowSelectsThatSideAndItsHeaderOnlyTheSide) {
    const auto c = corner();
    click(row(c, 1, 1));
    EXPECT_EQ(view.side, 1);
    EXPECT_EQ(view.selected, std::optional<std::size_t>(1));
    EXPECT_TRUE(view.items_tab);
    EXPECT_FALSE(shown(i18n::tr("More in the «Items» tab on the left.")));
    click(middle(i18n::tr("Unit types")));
    EXPECT_FALSE(view.items_tab);
    EXPECT_TRUE(shown(i18n::tr("More in the «Items» tab on the left.")));
    click(c.at(292 + 40, 8 + 12));
    EXPECT_EQ(view.side, 0);
    EXPECT_EQ(view.selected, std::nullopt);
    EXPECT_FALSE(view.items_tab);
}

// The clicks flip one side each: side 1 goes from the AI to you, then side 0 from you to the AI,
// which gives {true, false}.
TEST_F(SetupScreen, PlayedByFlipsItsSide) {
    run();
    click(middle(i18n::tr("Played by: the AI")));
    click(middle(i18n::tr("Played by: you")));
    run();
    EXPECT_EQ(session.setup.by_ai, (std::array<bool, 2>{true, false}));
    EXPECT_TRUE(shown(i18n::tr("Played by: the AI")));
    EXPECT_TRUE(shown(i18n::tr("Played by: you")));
}

TEST_F(SetupScreen, ThePriceOrderCyclesAndKeepsTheScroll) {
    view.items_tab = true;
    // A start other than 0 makes a reset visible. A new price order keeps it, while a new category
    // goes back to the top.
    view.items.first = 2;
    run();
    const char* labels[] = {"Price ↑", "Price ↓", "Price: any"};
    // Holds the label the button shows now, which is the one to click next; three clicks lead back
    // to "Price: any" and order 0.
    std::string now = "Price: any";
    for (const char* next : labels) {
        click(middle(i18n::tr(now)));
        run();
        EXPECT_TRUE(shown(i18n::tr(next))) << next;
        EXPECT_EQ(view.items.first, 2u) << next;
        now = next;
    }
    EXPECT_EQ(view.price_order, 0);
    click(middle(i18n::tr("Weapons")));
    EXPECT_EQ(view.category, 1);
    EXPECT_EQ(view.items.first, 0u);
}

TEST_F(SetupScreen, NoCategoryListsPotionsOrPlainItems) {
    view.items_tab = true;
    std::vector<std::string> never;
    for (const auto& d : content.items())
        if (d.artefact_type == ka::data::ArtefactType::Potion ||
            d.artefact_type == ka::data::ArtefactType::Item)
            never.push_back(d.name);
    // With an empty list the loops below would check nothing and still pass.
    ASSERT_FALSE(never.empty());
    for (std::uint8_t g = 0; g < 7; ++g) {
        view.category = g;
        // Steps through the list at 0, 3, 6 and 9, because a name can be found only while its row
        // is drawn.
        for (std::size_t first = 0; first < 12; first += 3) {
            view.items.first = first;
            run();
            for (const auto& name : never) EXPECT_FALSE(shown(name)) << name << " in " << int(g);
        }
    }
}

TEST_F(SetupScreen, TheItemsTabWithoutAndWithAWearer) {
    view.items_tab = true;
    const auto c = corner();
    ASSERT_FALSE(view.selected);
    // The first row's middle: the items list starts at 76 + 1, lower than the units list, plus 12.
    // Without a wearer the click lights the row and gives the item to nobody.
    click(c.list(112, 76 + 1 + 12));
    EXPECT_TRUE(view.items.lit);
    EXPECT_TRUE(army(0)[0].items.empty());
    view.items.filter = "no such thing at all";
    run();
    EXPECT_TRUE(shown(i18n::tr("No such items.")));
    view.items.filter.clear();

    click(row(c, 0, 0));
    ASSERT_EQ(view.selected, std::optional<std::size_t>(0));
    // Asks for the list with the arguments the screen has now, category 0, price order 0 and no
    // filter, so rows[0] is the top row clicked below. It is taken before the click, while the
    // unit wears nothing.
    const auto rows = rules::custom::item_list(content, &army(0)[0], 0, 0, "");
    ASSERT_FALSE(rows.empty());
    ui::audio::CUES.slot().clear();
    click(c.list(112, 76 + 1 + 12));
    ASSERT_EQ(army(0)[0].items.size(), 1u);
    EXPECT_EQ(army(0)[0].items[0], std::int32_t(rows[0].id));
    EXPECT_FALSE(ui::audio::CUES.slot().empty());
    run();
    const std::string item = content.item(rules::content::ItemId(rows[0].id)).name;
    EXPECT_TRUE(shown(unit_name(army(0)[0].unit) + " +1"));
    // The strip's button: the item's name drawn last (the list's row comes first).
    std::optional<gfx::Vec2> strip;
    // There is no break, so the last text equal to the name wins. The drawn y is the baseline, and
    // half the ascent above it is the middle of the letters.
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == item) strip = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(strip);
    click(*strip);
    EXPECT_TRUE(army(0)[0].items.empty());
    run();
    EXPECT_TRUE(shown(i18n::tr("none")));
}

TEST_F(SetupScreen, AUnitThatCanPutNothingOnSaysSo) {
    for (std::size_t j = 0; j < army(0).size(); ++j)
        for (std::uint8_t g = 1; g < 7; ++g) {
            // Looks for a unit and a category with nothing to wear; the first such pair is drawn
            // and ends the test. Category 0 is left out of the search.
            if (!rules::custom::item_list(content, &army(0)[j], g, 0, "").empty()) continue;
            view.items_tab = true;
            view.category = g;
            view.selected = j;
            run();
            EXPECT_TRUE(shown(i18n::tr("Nothing here this unit can put on.")));
            return;
        }
    GTEST_SKIP() << "every unit of the demo wears something of every kind";
}

// Two settings make three levels: normal has both off, improved has expert_ai alone, and maximum
// has both on. The next click turns both off again.
TEST_F(SetupScreen, TheBattleAiButtonCyclesThreeLevels) {
    run();
    click(middle(i18n::tr("Battle AI: normal")));
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(true));
    EXPECT_FALSE(settings.max_ai);
    run();
    click(middle(i18n::tr("Battle AI: improved")));
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(true));
    EXPECT_TRUE(settings.max_ai);
    run();
    click(middle(i18n::tr("Battle AI: maximum")));
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(false));
    EXPECT_FALSE(settings.max_ai);
    run();
    EXPECT_TRUE(shown(i18n::tr("Battle AI: normal")));
    // expert_ai is false here, and the label still says maximum: max_ai decides first.
    settings.max_ai = true;
    run();
    EXPECT_TRUE(shown(i18n::tr("Battle AI: maximum")));
}

TEST_F(SetupScreen, TheFormationFlipClearsTheSelection) {
    // A copy, because the click changes the setting; it also picks which of the two labels to look
    // for.
    const bool wide = session.setup.wide;
    view.selected = 1;
    run();
    click(middle(wide ? i18n::tr("Formation: wide row (6)") : i18n::tr("Formation: vanilla (4)")));
    EXPECT_EQ(session.setup.wide, !wide);
    EXPECT_EQ(view.selected, std::nullopt);
}

// A repeated letter moves on to the next match, from row 7 to 8, and only lights it: the army
// keeps its three units.
TEST_F(SetupScreen, TheLetterJumpLightsAndScrollsWithoutAdding) {
    type(U"b");
    EXPECT_TRUE(view.units.lit);
    EXPECT_EQ(view.units.lit_row, 7u);  // Bandit
    type(U"b");
    EXPECT_EQ(view.units.lit_row, 8u);
    EXPECT_EQ(army(0).size(), 3u);
    // Held Control drops the characters.
    In in;
    in.held = {Key::LeftControl};
    in.chars = U"k";
    run(in);
    EXPECT_EQ(view.units.lit_row, 8u);
}

TEST_F(SetupScreen, TextSizeTwoMakesTheWindowTaller) {
    run();
    ASSERT_FALSE(ui::chrome::DRAWN_WINDOWS.slot().empty());
    // Copied before the second frame, as the list of drawn windows is then read again for the
    // taller one.
    const float one = ui::chrome::DRAWN_WINDOWS.slot().front().h;
    ui::display::TEXT_SIZE.store(2.0f);
    run();
    const float two = ui::chrome::DRAWN_WINDOWS.slot().front().h;
    EXPECT_FLOAT_EQ(two - one, 84.0f * ui::chrome::k());
}

}  // namespace setup_screen_tests
}  // namespace
