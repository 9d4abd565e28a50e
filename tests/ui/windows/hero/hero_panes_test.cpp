// The hero window's panes: the sheet's potion line and class, the treasury
// texts with the older game's labels, the item description while carrying,
// and an item pulled out of a worn cell.
#include "ui/windows/hero/hero_panes.h"

#include <gtest/gtest.h>

#include "ka/preload.h"
#include "rules/day/actions.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/text/language.h"
#include "ui/windows/hero/hero_fixture.h"

namespace hero_test {
namespace {

using rules::content::ItemId;

// Duplicates are kept and drinking order sets the order of the names: POTION, ELIXIR, POTION gives
// one line with three names, the first and last the same. The result is a list of text and colour
// pairs, and with no potions the list itself is empty rather than holding a blank line.
TEST_F(HeroWindow, PotionLineNamesEachPotionDrunkInOrder) {
    const rules::content::Content content = hero_content();
    struct Case {
        std::vector<ItemId> potions;
        std::string line;  // empty: no line
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{ItemId(POTION)}, "Until the next battle: Potion of Vigour"},
        {{ItemId(POTION), ItemId(ELIXIR), ItemId(POTION)},
         "Until the next battle: Potion of Vigour, Elixir, Potion of Vigour"},
    };
    for (const Case& c : cases) {
        const auto lines = iv::potion_status(content, c.potions);
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // This has to stop the test, because the checks after it read element 0.
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].first, c.line);
        EXPECT_EQ(lines[0].second, (gfx::Color{0.45f, 0.7f, 1.0f, 1.0f}));
    }
}

// The sheet is built from the game as it stands at that moment, so the test prepares member 0
// first and makes a second sheet after changing the unit.
TEST_F(HeroWindow, TheSheetIsMemberZerosWithItsClassRowAndPotions) {
    rules::game::Game g = hero_game({POTION, POTION});
    g.squad[0].hp = 40;
    ASSERT_TRUE(rules::game::drink(g, 0, 0));
    // The second potion is still in cell 1 after the one in cell 0 is gone: drinking does not
    // shift the pack.
    ASSERT_TRUE(rules::game::drink(g, 0, 1));
    g.squad[0].slot.row = rules::formation::Row::Back;
    g.squad[0].unpaid = true;
    {
        // The inner scope ends this sheet before the member's unit is replaced below.
        const iv::HeroSheet hero(g);
        EXPECT_EQ(hero.sheet.hero_class, rules::content::HeroClass::Knight);
        EXPECT_TRUE(hero.sheet.second_row);
        EXPECT_TRUE(hero.sheet.unpaid);
        EXPECT_FALSE(hero.sheet.named);
        ASSERT_EQ(hero.sheet.lines.size(), 1u);
        EXPECT_EQ(hero.sheet.lines[0].first,
                  "Until the next battle: Potion of Vigour, Potion of Vigour");
    }
    // Any other kind at member 0 shows no class.
    g.squad[0].def = rules::content::UnitId(5);
    const iv::HeroSheet other(g);
    EXPECT_FALSE(other.sheet.hero_class);
}

// Callers find the rows by position: gold, mana, income, upkeep. Income carries a plus and upkeep
// a minus, each set off by a space, while a zero amount has no sign. The rows are asked for again
// after the game changes.
TEST_F(HeroWindow, TreasuryShowsReservesIncomeAndUpkeepSigned) {
    rules::game::Game g = hero_game({});
    auto rows = iv::treasury_rows(g);
    EXPECT_EQ(rows[0], (iv::TreasuryRow{"Gold reserve", "500"}));
    EXPECT_EQ(rows[1], (iv::TreasuryRow{"Mana reserve", "30"}));
    EXPECT_EQ(rows[2], (iv::TreasuryRow{"Income from castles", "0"}));
    EXPECT_EQ(rows[3], (iv::TreasuryRow{"Army upkeep", "0"}));

    rules::world::Location castle;
    castle.kind = rules::world::LocationKind::Castle;
    // The castle belongs to the player, so its 120 gold is the whole of the income row, which was
    // 0 before.
    castle.owner = rules::world::PlayerOwner{};
    castle.gold_income = 120;
    g.world.locations.push_back(castle);
    g.squad.push_back(rules::units::Unit::make(*g.content, rules::content::UnitId(5),
                                               rules::formation::Row::Front, 3));
    // The squad cost nothing until this unit joined, so the 250 in the upkeep row is this
    // recruit's wage alone.
    g.squad.back().wage_kind = rules::content::WageKind::Recruit;
    rows = iv::treasury_rows(g);
    EXPECT_EQ(rows[2].value, "+ 120");
    EXPECT_EQ(rows[3].value, "- 250");
}

// Gives each test a game folder of its own with a small text file in it. The loaded texts, the
// language and the preloader live in global slots, so they are reset both before and after a test;
// otherwise one test's labels would show up in the next.
class HeroTexts : public HeroWindow {
  protected:
    void SetUp() override {
        HeroWindow::SetUp();
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::language::reset_for_tests();
        // The slot holds a bare pointer to a member of this fixture, so TearDown has to null it
        // before the fixture is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
    }
    void TearDown() override {
        // The tests here finish in Russian, and others expect English texts.
        i18n::set_lang(i18n::Lang::En);
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::chrome::WARM.slot().clear();
        ui::language::reset_for_tests();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        HeroWindow::TearDown();
    }
    // Writes `hero` as the body of the [Hero] section and makes the folder the current install.
    // The lines in `hero` need their own CRLF endings.
    void install(const std::string& hero) {
        testing_support::write_file(root / "Rus_KovendarAges.ini", "[Hero]\r\n" + hero);
        ui::chrome::set_install(root.path());
    }

    testing_support::TempDir root;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

// The first plain line names row 0 and the second row 1; the key=value fields around them do not
// shift the count. Rows 2 and 3 have no plain line left and fall back to the translation
// catalogue.
TEST_F(HeroTexts, RussianLabelsComeFromTheSectionsPlainLinesRowByRow) {
    // cp1251: "Золото", "Мана"; a key=value field between them is no plain line.
    install("ItemDescript=x\r\n\xC7\xEE\xEB\xEE\xF2\xEE\r\nTitle=y\r\n\xCC\xE0\xED\xE0\r\n");
    const rules::game::Game g = hero_game({});
    EXPECT_EQ(iv::treasury_rows(g)[0].label, "Gold reserve") << "English never reads them";
    i18n::set_lang(i18n::Lang::Ru);
    const auto rows = iv::treasury_rows(g);
    EXPECT_EQ(rows[0].label, "Золото");
    EXPECT_EQ(rows[1].label, "Мана");
    EXPECT_EQ(rows[2].label, i18n::tr("Income from castles"));
    EXPECT_EQ(rows[3].label, i18n::tr("Army upkeep"));
    // Without this, the two checks above would also pass if the catalogue handed the English text
    // back.
    EXPECT_NE(rows[3].label, "Army upkeep") << "the catalogue's Russian";
}

// The same page is drawn in both languages, so a language switch has to take effect on the next
// frame without opening the window anew. Title replaces the window's heading and ItemDescript the
// heading of the description.
TEST_F(HeroTexts, RussianTitlesComeFromTheOlderGamesTexts) {
    install("Title=Hero title\r\nItemDescript=About the item\r\n");
    rules::game::Game g = hero_game({});
    ui::screens::Hero page;
    input(away());
    EXPECT_FALSE(run(g, page));
    EXPECT_TRUE(drew("The hero's characteristics and inventory"));
    EXPECT_TRUE(drew("Item description"));
    i18n::set_lang(i18n::Lang::Ru);
    input(away());
    EXPECT_FALSE(run(g, page));
    EXPECT_TRUE(drew("Hero title"));
    EXPECT_TRUE(drew("About the item"));
}

TEST_F(HeroWindow, NoDescriptionWhileCarryingEvenOverAnItem) {
    rules::game::Game g = hero_game({RING});
    ui::screens::Hero page;
    const gfx::Vec2 over = pack_cell(0, 0, g.pack.cells.size());
    input(over);
    EXPECT_FALSE(run(g, page));
    EXPECT_TRUE(drew("Ring")) << "the description of the ring under the pointer";
    // The helm is put in hand directly and the ring stays in its cell, so the missing description
    // comes from carrying and not from an empty cell.
    g.held_item = HELM;
    input(over);
    EXPECT_FALSE(run(g, page));
    EXPECT_FALSE(drew("Ring"));
    EXPECT_FALSE(drew("Helm"));

    // A worn item is described as a pack item is.
    g.held_item.reset();
    // The helm goes behind the ring, into cell 1, which is the cell that equip takes it from.
    g.pack.cells.push_back(rules::pack::Cell(ItemId(HELM)));
    ASSERT_TRUE(rules::game::equip(g, 0, 1));
    // The rules choose the worn cell, so the test looks for it. Worn cells are 0 to 5, and 6 means
    // that none was filled.
    std::size_t slot = 6;
    for (std::size_t i = 0; i < 6; ++i)
        if (g.squad[0].items[i]) slot = i;
    ASSERT_LT(slot, 6u);
    input(centre(worn_cells()[slot]));
    EXPECT_FALSE(run(g, page));
    EXPECT_TRUE(drew("Helm"));
}

// A pull takes three frames: the press picks the item up, the pointer moves, the button is
// released. Released over another cell the item drops there; released over the cell it came from
// it stays in hand, as after a plain click.
TEST_F(HeroWindow, AnItemPulledFromAWornCellDropsOnAPackCellButNotOnItsOwn) {
    for (const bool elsewhere : {true, false}) {
        // Cell 1 is left empty as the place to drop on, so the helm lands there without a swap.
        rules::game::Game g = hero_game({HELM, std::nullopt, RING});
        ASSERT_TRUE(rules::game::equip(g, 0, 0));
        std::size_t slot = 6;
        for (std::size_t i = 0; i < 6; ++i)
            if (g.squad[0].items[i]) slot = i;
        ASSERT_LT(slot, 6u);
        ui::screens::Hero page;
        notice = "Old.";
        const gfx::Rect cell = worn_cells()[slot];
        input(centre(cell), true);
        EXPECT_FALSE(run(g, page));
        ASSERT_EQ(g.held_item, HELM) << "picked up";
        EXPECT_FALSE(notice);
        // The pull remembers the cell it started from, which is what tells the two releases below
        // apart.
        EXPECT_EQ(ui::item_pull::state().rect, cell);
        const gfx::Vec2 to = elsewhere ? pack_cell(1, 0, g.pack.cells.size()) : centre(cell);
        input(to);
        EXPECT_FALSE(run(g, page));
        input(to, false, true);
        EXPECT_FALSE(run(g, page));
        if (elsewhere) {
            EXPECT_FALSE(g.held_item);
            EXPECT_EQ(g.pack.cells[1], rules::pack::Cell(ItemId(HELM)));
        } else {
            EXPECT_EQ(g.held_item, HELM) << "released in its own cell: still carried";
        }
    }
}

// The press alone picks the ring up and removes the old notice, although this click brings no new
// text to replace it.
TEST_F(HeroWindow, APackClickClearsTheNoticeEvenWithoutAText) {
    rules::game::Game g = hero_game({RING});
    ui::screens::Hero page;
    notice = "Old.";
    input(pack_cell(0, 0, 1), true);
    EXPECT_FALSE(run(g, page));
    EXPECT_EQ(g.held_item, RING);
    EXPECT_FALSE(notice);
    EXPECT_EQ(ui::item_pull::state().phase, 0u) << "picked up from the pack: pulled";
}

}  // namespace
}  // namespace hero_test
