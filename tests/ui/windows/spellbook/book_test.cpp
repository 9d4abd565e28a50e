// The spell book window: pages and empty slots, the list modes, paging,
// acting on a clicked card and closing.
#include <gtest/gtest.h>

#include <numeric>

#include "ui/audio/cue.h"
#include "ui/map/scene/map_state.h"
#include "ui/windows/spellbook/book_fixture.h"

namespace book_test {
namespace {

std::vector<std::uint8_t> fillers(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    std::iota(out.begin(), out.end(), std::uint8_t{FILLER});
    return out;
}

class BookWindow : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        ui::world_view::SPELL_FX.slot().borrow()->clear();
    }
    void TearDown() override {
        ui::world_view::SPELL_FX.slot().borrow()->clear();
        Book::TearDown();
    }
    // The card of page slot i.
    gfx::Vec2 slot(std::size_t i) { return centre(grid().slots.at(i)); }
};

TEST_F(BookWindow, PagesShowTheirCardsThenEmptySlots) {
    // Sixteen spells: the second page holds one card and fourteen empty slots.
    rules::game::Game g = book_game(fillers(16));
    input(away(), false, false, {gfx::Key::Right});
    EXPECT_FALSE(run(g));
    EXPECT_EQ(book.page, 1u);
    EXPECT_TRUE(drew("2 / 2"));
    EXPECT_TRUE(drew("Spell 25"));
    EXPECT_FALSE(drew("Spell 24"));
    EXPECT_EQ(count("No"), 14u);
    EXPECT_EQ(count("learnt"), 14u);
    EXPECT_EQ(side.drawn, 1);

    // An empty book: fifteen empty slots and no pager.
    rules::game::Game empty = book_game({});
    book = {};
    input(away(), false, false, {gfx::Key::Right});
    EXPECT_FALSE(run(empty));
    EXPECT_EQ(book.page, 0u);
    EXPECT_EQ(count("No"), 15u);
    EXPECT_FALSE(drew("1 / 1"));
    EXPECT_FALSE(drew("<"));
    EXPECT_FALSE(drew(">"));
}

TEST_F(BookWindow, PagingSumsClicksWheelAndKeysClamped) {
    rules::game::Game g = book_game(fillers(30));  // and no more: two pages
    std::vector<std::uint8_t> more = fillers(30);
    more.insert(more.end(), {MENDING, OAK_SKIN, BLIGHT, WORD, RUST});
    g.spells = more;  // 35 spells: three pages
    // Right and Page Down are one step forward.
    input(away(), false, false, {gfx::Key::Right, gfx::Key::PageDown});
    run(g);
    EXPECT_EQ(book.page, 1u);
    for (int i = 0; i < 2; ++i) {
        input(away(), false, false, {gfx::Key::PageDown});
        run(g);
    }
    EXPECT_EQ(book.page, 2u);  // the last page
    EXPECT_TRUE(drew("3 / 3"));
    // Left and a wheel turn up over the window: two back.
    input(centre(sb::book_layout().window), false, false, {gfx::Key::Left});
    in().wheel = {0, 1};
    run(g);
    EXPECT_EQ(book.page, 0u);

    // ">" and "<" by clicks.
    click(g, centre(grid().next_button));
    EXPECT_EQ(book.page, 1u);
    click(g, centre(grid().back_button));
    EXPECT_EQ(book.page, 0u);

    // Choosing another mode on page 3 returns to page 1.
    book.page = 2;
    click(g, centre(grid().mode_button));
    EXPECT_EQ(book.mode, 1);
    EXPECT_EQ(book.page, 0u);
    input(away());
    run(g);
    EXPECT_TRUE(drew("Spells on your army"));
    EXPECT_TRUE(drew("1 / 3"));  // 33 spells on the army
    click(g, centre(grid().mode_button));
    input(away());
    run(g);
    EXPECT_EQ(book.mode, 2);
    EXPECT_TRUE(drew("Blight"));
    EXPECT_TRUE(drew("Rust"));
    EXPECT_FALSE(drew("Mending"));
    EXPECT_FALSE(drew("1 / 1"));
    click(g, centre(grid().mode_button));
    EXPECT_EQ(book.mode, 0);
}

TEST_F(BookWindow, AClickCastsOnTheArmyOrAimsAtAnEnemy) {
    rules::game::Game g = book_game({MENDING, BLIGHT, RUST});

    // Short of mana: only the hint.
    g.mana = 0;
    input(slot(0));
    run(g);
    EXPECT_TRUE(drew("Not enough mana to cast this spell!"));
    EXPECT_FALSE(click(g, slot(0)));
    EXPECT_EQ(book.chosen, 0u);
    EXPECT_FALSE(g.reading);
    EXPECT_FALSE(book.message);

    // An enemy spell with a battle pending: nothing.
    g.mana = 100;
    g.foe = rules::game::Army{0};
    EXPECT_FALSE(click(g, slot(1)));
    EXPECT_EQ(book.chosen, 1u);
    EXPECT_FALSE(ui::world_view::TARGETING.slot());

    // Without one: the map aims it.
    g.foe.reset();
    const auto aimed = click(g, slot(2));
    ASSERT_TRUE(aimed);
    EXPECT_TRUE(aimed->is<ui::screens::WorldMap>());
    EXPECT_EQ(ui::world_view::TARGETING.slot(), RUST);
    EXPECT_EQ(g.mana, 100);

    // A spell on the own army: read, and the map with its text.
    ui::world_view::TARGETING.slot().reset();
    const auto read = click(g, slot(0));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is<ui::screens::WorldMap>());
    EXPECT_TRUE(g.reading);
    EXPECT_EQ(book.message, "Reading «Mending»…");
    EXPECT_EQ(notice, book.message);
}

TEST_F(BookWindow, EscapeTheKeyOrTheCloseButtonClose) {
    rules::game::Game g = book_game({MENDING});
    book.message = "Not enough mana.";
    input(away());
    EXPECT_FALSE(run(g));
    EXPECT_TRUE(drew("Not enough mana."));
    for (const gfx::Key key : {gfx::Key::Escape, gfx::char_key('b')}) {
        input(away(), false, false, {key});
        const auto closed = run(g);
        ASSERT_TRUE(closed) << int(key);
        EXPECT_TRUE(closed->is<ui::screens::WorldMap>());
    }
    // A bar button behind the window wins when the book stays.
    side.hero = true;
    input(away());
    const auto bar = run(g);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->is<ui::screens::Hero>());
}

TEST_F(BookWindow, APhoneShowsTwoColumnsAndACloseButton) {
    ui::frame_state::SCREEN.slot() = {1080.0f, 1920.0f, 1.0f};
    ui::display::DP.store(2.75f);
    rules::game::Game g = book_game(fillers(30));
    input(away());
    EXPECT_FALSE(run(g));
    const auto& shown = sb::SHOWN.slot();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->close_button);
    const std::size_t rows = shown->rows;
    ASSERT_EQ(shown->slots.size(), 2 * rows);
    EXPECT_GT(rows, 1u);
    // Column by column: the second column starts at slot `rows`.
    EXPECT_EQ(shown->slots[rows - 1].x, shown->slots[0].x);
    EXPECT_GT(shown->slots[rows].x, shown->slots[0].x);
    EXPECT_EQ(shown->slots[rows].y, shown->slots[0].y);
    const std::size_t pages = (30 + 2 * rows - 1) / (2 * rows);
    EXPECT_TRUE(drew("1 / " + std::to_string(pages)));
    // The pager row lies above the bottom row; ">" pages on, "Close" closes.
    EXPECT_LT(shown->next_button.y, shown->close_button->y);
    click(g, centre(shown->next_button));
    EXPECT_EQ(book.page, 1u);
    const gfx::Rect close = *shown->close_button;
    const auto closed = click(g, centre(close));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->is<ui::screens::WorldMap>());
    ui::display::DP.store(0.0f);
}

}  // namespace
}  // namespace book_test
