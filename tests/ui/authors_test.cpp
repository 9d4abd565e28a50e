// The authors window's credits scroll, its picture pair and where the
// credit lines go.
#include "ui/authors.h"

#include <gtest/gtest.h>

#include "fake_text.h"

namespace {

namespace mm = ui::main_menu;

TEST(AuthorsScroll, ClampsAndForgetsTheNudgeOnReopening) {
    mm::Nudge stored;
    // At the start, scrolling up stays at 0.
    mm::Scroll s = mm::scroll_offset(stored, 10.0, 10.0, -48, 1000);
    EXPECT_FLOAT_EQ(s.offset, 0);
    EXPECT_FLOAT_EQ(s.nudge, 0);
    // Two seconds on: 70 px of automatic scroll plus a notch down.
    s = mm::scroll_offset(stored, 10.0, 12.0, 48, 1000);
    EXPECT_FLOAT_EQ(s.offset, 118);
    EXPECT_FLOAT_EQ(s.nudge, 48);
    s = mm::scroll_offset(stored, 10.0, 13.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 153);
    // Past the end it clamps, and the automatic scroll stays there.
    s = mm::scroll_offset(stored, 10.0, 13.0, 5000, 1000);
    EXPECT_FLOAT_EQ(s.offset, 1000);
    s = mm::scroll_offset(stored, 10.0, 14.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 1000);
    // Reopened: the old nudge belongs to another opening.
    s = mm::scroll_offset(stored, 20.0, 20.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 0);
}

TEST(AuthorsCredits, PictureBytes) {
    const std::vector<std::uint8_t> alpha = {10, 200, 30, 1, 0, 0, 0, 9};
    const std::vector<std::uint8_t> colour = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto pair = mm::credit_bytes(alpha, 2, 1, colour, 2, 1);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->shade, (std::vector<std::uint8_t>{0, 0, 0, 200, 0, 0, 0, 0}));
    EXPECT_EQ(pair->colour, (std::vector<std::uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));
    EXPECT_FALSE(mm::credit_bytes(alpha, 2, 1, colour, 1, 2));
    EXPECT_FALSE(mm::credit_bytes({}, 65536, 0, {}, 65536, 0));
}

TEST(AuthorsColumns, SizesAndPlaces) {
    paint_test::FakeText text;  // half the size a character
    const std::vector<mm::CreditLine> lines = mm::credit_lines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0].text, "Morvek developer");
    EXPECT_FLOAT_EQ(lines[2].gap, 14);
    // One column per line lays them side by side: the height of the tallest.
    const mm::BlockSize side = mm::columns_size(lines.data(), lines.size(), lines.size(), 1);
    EXPECT_FLOAT_EQ(side.height, 1.3f * 20 + 14);
    const mm::BlockSize one = mm::columns_size(lines.data(), lines.size(), 1, 1);
    EXPECT_FLOAT_EQ(one.width, 0.5f * 20 * 21);  // "Thanks to the players"
    // Too wide a block shrinks as a whole, never below 0.3.
    EXPECT_FLOAT_EQ(mm::columns_scale(lines.data(), lines.size(), 1, {0, 0, one.width / 2, 1e4}, 1),
                    0.5f);
    EXPECT_FLOAT_EQ(mm::columns_scale(lines.data(), lines.size(), 1, {0, 0, 1, 1}, 1), 0.3f);
    // Beside a window with room to its right; below it on a narrow screen.
    const gfx::Rect window{100, 100, 594, 480};
    mm::LinesPlace p = mm::lines_place(window, 1280, 800, 1, 760, lines);
    EXPECT_EQ(p.columns, 1u);
    EXPECT_FLOAT_EQ(p.rect.x, 694 + 16);
    p = mm::lines_place({3, 10, 594, 480}, 600, 1400, 1, 1300, lines);
    EXPECT_FLOAT_EQ(p.rect.y, 490 + 16);
    EXPECT_GE(p.columns, 1u);
    const mm::BlockSize b = mm::columns_size(lines.data(), lines.size(), p.columns, 1);
    EXPECT_GE(std::min({1.0f, p.rect.h / b.height, p.rect.w / b.width}), 0.6f);
    if (p.columns > 1) {
        const mm::BlockSize fewer = mm::columns_size(lines.data(), lines.size(), p.columns - 1, 1);
        EXPECT_LT(std::min({1.0f, p.rect.h / fewer.height, p.rect.w / fewer.width}), 0.6f);
    }
}

}  // namespace
