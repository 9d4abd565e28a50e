// The shop lists: the five orders, the price list's scroll, highlights and
// colours, and the gold group's label.
#include <gtest/gtest.h>

#include "runtime/i18n.h"
#include "ui/windows/town/market_fixture.h"

namespace town_test {
namespace {

using Rows = std::vector<std::size_t>;

// Order 0 keeps the input, 1 and 2 sort by name up and down, 3 and 4 by price down and up. Rows
// are indices into `names` and `prices`, so a list may hold a part of them in any sequence. Equal
// keys keep the sequence they came in, also in the descending orders.
TEST(SortedRows, TheFiveOrders) {
    const std::vector<std::string> names{"ёж", "Ель", "еж", "ель", "Еда"};
    const std::vector<std::int32_t> prices{5, 3, 5, 1, 3};
    const Rows all{0, 1, 2, 3, 4};
    struct Case {
        Rows rows;
        std::uint8_t order;
        Rows want;
    };
    // For order 4 the prices 5, 3, 5, 1, 3 give row 3 (price 1), then 1 and 4 (price 3), then 0
    // and 2 (price 5). Feeding the rows in backwards turns each tied pair round: 3, 4, 1, 2, 0.
    const Case cases[] = {
        {all, 0, all},
        // "е" before "ё" whatever the case; "Ель" and "ель" tie in input order.
        {all, 1, {4, 2, 1, 3, 0}},
        {all, 2, {0, 1, 3, 2, 4}},
        {{3, 1}, 1, {3, 1}},
        {{3, 1}, 2, {3, 1}},
        {all, 3, {0, 2, 1, 4, 3}},
        {all, 4, {3, 1, 4, 0, 2}},
        {{4, 3, 2, 1, 0}, 4, {3, 4, 1, 2, 0}},
        {{}, 1, {}},
    };
    for (const Case& c : cases) {
        // Kept to show that sorting hands back a new list and leaves the caller's alone.
        const Rows before = c.rows;
        EXPECT_EQ(bv::sorted_rows(c.rows, names, prices, c.order), c.want)
            << "order " << int(c.order);
        EXPECT_EQ(c.rows, before) << "the input stays";
    }
}

// Adds numbered sample rows, one fixed list position and a filter for the drawn texts. It shares
// its name with bv::PriceList, so the layout type has to be written with its namespace here.
class PriceList : public Market {
  protected:
    // Row i is named "Good i" and priced 10 * i, so a drawn text tells which row it came from.
    static std::vector<bv::ShopRow> rows(std::size_t n) {
        std::vector<bv::ShopRow> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(bv::ShopRow{rules::content::ItemId(10), "Good " + std::to_string(i),
                                      std::to_string(10 * i), false});
        return out;
    }
    // The list starts at (100, 100), is 300 wide and shows six rows, each 186 / 7, about 26.6
    // pixels, high. Click points in the tests are worked out from these numbers.
    static constexpr bv::PriceList AT{100, 100, 300, 6, 186.0f / 7.0f, 17};
    // The non-empty texts in drawing order, which the highlight test relies on when it indexes
    // them.
    std::vector<ui::paint::Shape> texts() const {
        std::vector<ui::paint::Shape> out;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && !s.text.empty()) out.push_back(s);
        return out;
    }
};

TEST_F(PriceList, ScrollStopsAtTheLastFullPage) {
    const auto list = rows(8);
    // Past the end on purpose: with 8 rows and 6 visible the furthest scroll is 8 - 6 = 2, and the
    // draw call writes the corrected value back.
    std::uint64_t scroll = 5;
    input(away());
    bv::price_list_in_face(nullptr, list, {}, std::nullopt, scroll, AT);
    EXPECT_EQ(scroll, 2u);
    EXPECT_TRUE(drew("Good 2")) << "the first visible row";
    EXPECT_FALSE(drew("Good 1"));
    wheel_at({150, 150}, -1);
    bv::price_list_in_face(nullptr, list, {}, std::nullopt, scroll, AT);
    EXPECT_EQ(scroll, 2u) << "no further down";
    wheel_at({150, 150}, 1);
    bv::price_list_in_face(nullptr, list, {}, std::nullopt, scroll, AT);
    EXPECT_EQ(scroll, 1u) << "one row up a frame";

    // Six rows or fewer never scroll.
    const auto few = rows(6);
    // A scroll left over from a longer list; with 6 rows the furthest scroll is 6 - 6 = 0.
    scroll = 3;
    input(away());
    bv::price_list_in_face(nullptr, few, {}, std::nullopt, scroll, AT);
    EXPECT_EQ(scroll, 0u);
}

TEST_F(PriceList, AHighlightOnlyWithinTheVisibleName) {
    // 182 pixels of name at 8.5 a character: the long name is cut.
    const std::string name = "Sword of the northern kings and queens";
    std::vector<bv::ShopRow> list{{rules::content::ItemId(10), name, "5", false},
                                  {rules::content::ItemId(10), name, "5", false},
                                  {rules::content::ItemId(10), "Щит", "5", false}};
    // Ranges count bytes. About 21 characters fit (182 / 8.5), so 0 to 5 covers the visible
    // "Sword" while 30 to 35 starts behind the cut. "Щ" takes two bytes in UTF-8, so 0 to 1 would
    // split it.
    const std::vector<std::optional<search::Range>> marks{
        search::Range{0, 5}, search::Range{30, 35}, search::Range{0, 1}};
    std::uint64_t scroll = 0;
    input(away());
    bv::price_list_in_face(nullptr, list, marks, std::nullopt, scroll, AT);
    std::vector<std::string> drawn;
    for (const auto& s : texts()) drawn.push_back(s.text);
    // A kept highlight splits the name in two, so row one draws three texts (0 to 2) and row two
    // draws a name and a price (3 and 4). Row three therefore starts at 5. The check is fatal
    // because the lines below index the list.
    ASSERT_GE(drawn.size(), 6u);
    EXPECT_EQ(drawn[0], "Sword") << "the first row's highlight kept";
    EXPECT_TRUE(drawn[1].starts_with(" of the"));
    EXPECT_TRUE(drawn[1].ends_with("\u2026"));
    EXPECT_TRUE(drawn[3].starts_with("Sword of the")) << "the second row's dropped: one text";
    EXPECT_TRUE(drawn[3].ends_with("\u2026"));
    EXPECT_EQ(drawn[4], "5");
    EXPECT_EQ(drawn[5], "Щит") << "half a character is no highlight";
}

TEST_F(PriceList, TooDearRowsAreColouredAndStillClickable) {
    auto list = rows(3);
    list[1].too_dear = true;
    std::uint64_t scroll = 0;
    const float rh = 186.0f / 7.0f;
    // One and a half row heights under the top is the middle of the second row, index 1, which is
    // the one marked too dear.
    input({150, 100 + 1.5f * rh}, true);
    const auto hit = bv::price_list_in_face(nullptr, list, {}, 0, scroll, AT);
    EXPECT_EQ(hit, std::optional<std::size_t>(1));
    for (const auto& s : texts()) {
        // Both the name and the price of row 1 take the colour; the other rows cost 0 and 20, so
        // "10" can only be its price.
        const bool dear = s.text == "Good 1" || s.text == "10";
        EXPECT_EQ(s.color, dear ? (gfx::Color{1.0f, 0.686f, 0.333f, 1.0f})
                                : (gfx::Color{1.0f, 1.0f, 0.608f, 1.0f}))
            << s.text;
    }
    // A click right of the rows (over the scroll bar's column) picks none.
    input({100 + 300 - 10, 100 + 1.5f * rh}, true);
    EXPECT_FALSE(bv::price_list_in_face(nullptr, list, {}, 0, scroll, AT));
}

TEST_F(PriceList, AnEmptyListDrawsItsFrameAndTakesNoClick) {
    std::uint64_t scroll = 4;
    // Where the first row would be if there were one, so a hit would be reported if the click were
    // not checked against the number of rows.
    input({150, 110}, true);
    EXPECT_FALSE(bv::price_list_in_face(nullptr, {}, {}, std::nullopt, scroll, AT));
    EXPECT_EQ(scroll, 0u);
    EXPECT_TRUE(texts().empty());
    EXPECT_FALSE(log().empty()) << "background and frame";
}

TEST_F(PriceList, TheGoldGroupShowsTheHerosGold) {
    rules::game::Game g = market_game();
    g.gold = 1234;
    input(away());
    bv::gold_group_in_face(g, gfx::Rect{100, 100, 118, 40});
    EXPECT_TRUE(drew("Money"));
    EXPECT_TRUE(drew("1234"));
    i18n::set_lang(i18n::Lang::Ru);
    // Without this the log would still hold the texts of the English drawing.
    clear_log();
    bv::gold_group_in_face(g, gfx::Rect{100, 100, 118, 40});
    EXPECT_TRUE(drew("Деньги")) << "the catalogue's word without the install's";
    i18n::set_lang(i18n::Lang::En);
}

}  // namespace
}  // namespace town_test
