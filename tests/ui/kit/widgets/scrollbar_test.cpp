// Scrollbars: arrows, track pages, thumb drags, the pixel companion.
#include "ui/kit/widgets/scrollbar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../input/input_fixture.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

// A bar 20 wide and 200 high at (100, 50): arrows 20, track 160, and
// (without art) a thumb of 36, travelling 124.
constexpr gfx::Rect BAR{100, 50, 20, 200};

class Scrollbars : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        w::SCROLL_DRAG.slot().reset();
    }
    void TearDown() override {
        w::SCROLL_DRAG.slot().reset();
        InputTest::TearDown();
    }
    // One frame with the pointer at (x, y), the left button going down or up.
    void at(float x, float y, std::optional<bool> down = {}) {
        next();
        in().mouse = {x, y};
        if (down) button(gfx::MouseButton::Left, *down);
        input::begin_frame({});
        w::track_held_key();
    }
};

TEST_F(Scrollbars, ArrowsAndTrack) {
    std::uint64_t first = 0;
    at(110, 55, true);  // the up arrow at 0
    EXPECT_FALSE(w::scrollbar(BAR, first, 10, 30));
    EXPECT_EQ(first, 0u);
    at(110, 55, false);

    at(110, 245, true);  // the down arrow
    EXPECT_TRUE(w::scrollbar(BAR, first, 10, 30));
    EXPECT_EQ(first, 1u);
    at(110, 245, false);

    struct Case {
        std::uint64_t from;
        float y;
        std::uint64_t want;
    };
    // Thumb at first 1 spans 76.2 .. 112.2; C = 20.
    for (const Case& c : {Case{1, 200, 11}, Case{15, 225, 20}, Case{20, 80, 10}, Case{5, 71, 0}}) {
        first = c.from;
        at(110, c.y, true);
        w::scrollbar(BAR, first, 10, 30);
        EXPECT_EQ(first, c.want) << c.from << " " << c.y;
        at(110, c.y, false);
    }

    // A press beside the bar, or with the flags up, does nothing.
    first = 3;
    at(125, 200, true);
    EXPECT_FALSE(w::scrollbar(BAR, first, 10, 30));
    at(125, 200, false);
    at(110, 200, true);
    w::SWALLOWED.slot() = true;
    EXPECT_FALSE(w::scrollbar(BAR, first, 10, 30));
    EXPECT_EQ(first, 3u);

    // A position past the end is brought back; all rows fitting leaves it.
    first = 99;
    at(0, 0);
    EXPECT_TRUE(w::scrollbar(BAR, first, 10, 30));
    EXPECT_EQ(first, 20u);
    first = 7;
    EXPECT_FALSE(w::scrollbar(BAR, first, 30, 30));
    EXPECT_EQ(first, 7u);
    EXPECT_FALSE(w::scrollbar_always(BAR, first, 30, 30));
    EXPECT_EQ(first, 0u);
}

TEST_F(Scrollbars, TwoThumbPositions) {
    // total = page + 1: the thumb sits at the top or the bottom of the track.
    std::uint64_t first = 0;
    at(110, 75, true);  // on the thumb
    w::scrollbar(BAR, first, 10, 11);
    at(110, 175);
    w::scrollbar(BAR, first, 10, 11);
    EXPECT_EQ(first, 1u);  // past the middle of the travel
    at(110, 130);
    w::scrollbar(BAR, first, 10, 11);
    EXPECT_EQ(first, 0u);
}

TEST_F(Scrollbars, DragsPinAndEnd) {
    std::uint64_t first = 0;
    at(110, 80, true);  // 10 below the thumb's top
    w::scrollbar(BAR, first, 10, 30);
    ASSERT_TRUE(w::SCROLL_DRAG.slot());
    EXPECT_EQ(w::SCROLL_DRAG.slot()->grab, 10.0f);
    at(300, 1000);
    EXPECT_TRUE(w::scrollbar(BAR, first, 10, 30));
    EXPECT_EQ(first, 20u);
    at(300, -1000);
    w::scrollbar(BAR, first, 10, 30);
    EXPECT_EQ(first, 0u);
    at(110, 80 + 62);  // half the travel
    w::scrollbar(BAR, first, 10, 30);
    EXPECT_EQ(first, 10u);
    // Another bar does not take the drag.
    std::uint64_t other = 0;
    w::scrollbar({0, 50, 20, 200}, other, 10, 30);
    EXPECT_EQ(other, 0u);
    at(400, 400, false);  // released outside the bar
    w::scrollbar(BAR, first, 10, 30);
    EXPECT_FALSE(w::SCROLL_DRAG.slot());
    EXPECT_EQ(first, 10u);
}

TEST_F(Scrollbars, BarAsTallAsItsArrows) {
    // No track: thumb 0 long, travel 0; a drag level with the grab point is
    // 0 / 0, which must read as the top.
    const gfx::Rect flat{100, 50, 20, 40};
    std::uint64_t first = 0;
    at(110, 70, true);
    w::scrollbar(flat, first, 10, 30);
    ASSERT_TRUE(w::SCROLL_DRAG.slot());
    first = 5;
    at(110, 70);
    w::scrollbar(flat, first, 10, 30);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(w::dragged_first(70, 0, 70, 0, 20), 0u);
    EXPECT_EQ(w::dragged_first(90, 0, 70, 0, 20), 20u);  // +inf clamps to the end
    EXPECT_EQ(w::dragged_first(NAN, 0, 70, 124, 20), 0u);
    EXPECT_EQ(w::dragged_first(200, 0, 70, 100, ~std::uint64_t{0}), ~std::uint64_t{0});
}

TEST_F(Scrollbars, PixelOffsets) {
    // Content 1000 in rows of 20 seen through 200: 50 rows, a page of 10.
    float offset = 0;
    at(0, 0);
    EXPECT_FALSE(w::scrollbar_px(BAR, offset, 1000, 200, 20));
    at(110, 245, true);
    EXPECT_TRUE(w::scrollbar_px(BAR, offset, 1000, 200, 20));
    EXPECT_EQ(offset, 20.0f);
    at(110, 245, false);
    offset = 970;
    at(110, 245, true);
    EXPECT_TRUE(w::scrollbar_px(BAR, offset, 1000, 200, 20));
    EXPECT_EQ(offset, 1000.0f);
    at(110, 245, false);
    at(110, 245, true);
    EXPECT_FALSE(w::scrollbar_px(BAR, offset, 1000, 200, 20));  // row 50 is the end
    EXPECT_EQ(offset, 1000.0f);
    EXPECT_FALSE(w::scrollbar_px(BAR, offset, 0, 200, 20));
}

}  // namespace
