// Input arbitration, the pointer queries, the clip, and the touch targets.
#include "ui/input/pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "input_fixture.h"
#include "ui/core/scale.h"
#include "ui/input/touch_probe.h"
#include "ui/input/touch_targets.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

// Each test sets its pointer through at(), which stores the raw mouse first and then runs
// begin_frame. Slots such as SWALLOWED, BLOCKED and HELD are mostly changed after that, so the
// queries must read them when called, not when the frame began.
class Arbitration : public ui_test::InputTest {
  protected:
    void at(float x, float y) {
        in().mouse = {x, y};
        input::begin_frame({});
    }
};

// With the pointer at x = 100, a rectangle from 90 with width 10 ends exactly there and misses it,
// while one that starts at 100 contains it. Two rectangles sharing an edge therefore never both
// claim one point.
TEST_F(Arbitration, HalfOpenRectangle) {
    at(100, 50);
    EXPECT_TRUE(w::pointer_in_rect({100, 50, 10, 10}));  // left and top edges inside
    EXPECT_FALSE(w::pointer_in_rect({90, 40, 10, 20}));  // right edge at the pointer
    EXPECT_FALSE(w::pointer_in_rect({90, 40, 20, 10}));  // bottom edge at the pointer
    // The raw mouse still stands at (100, 50), so a hit at (5, 5) proves that the query reads the
    // POINTER slot.
    w::POINTER.slot() = gfx::Vec2{5, 5};
    EXPECT_TRUE(w::pointer_in_rect({0, 0, 10, 10}));
    w::BLOCKED.slot() = true;
    EXPECT_FALSE(w::pointer_in_rect({0, 0, 10, 10}));
}

// The button reaches from 20 above the bar's top to 20 below it. The line at H - bar already
// belongs to the bar, so the part below is dead while COVER is set, though it lies inside the
// button.
TEST_F(Arbitration, BottomBarTakesItsTopLine) {
    const float bar = ui::chrome::bar_height();
    ASSERT_GT(bar, 0.0f);
    ui::pan::COVER.slot() = true;
    const gfx::Rect button{0, H - bar - 20, 100, 40};  // partly under the bar
    at(10, H - bar - 1);
    EXPECT_TRUE(w::mouse_in(button));
    at(10, H - bar);
    EXPECT_FALSE(w::mouse_in(button));
    // No new frame is begun here: clearing COVER alone gives the same point back to the button.
    ui::pan::COVER.slot() = false;
    EXPECT_TRUE(w::mouse_in(button));
}

// Each flag is raised alone and compared with the same frame's unflagged answers, so every change
// comes from that one flag.
TEST_F(Arbitration, FlagTable) {
    press(gfx::Key::Space);
    button(gfx::MouseButton::Left, true);
    button(gfx::MouseButton::Right, true);
    in().wheel = {0, 2};
    at(10, 10);
    EXPECT_TRUE(w::clicked());
    EXPECT_TRUE(w::right_clicked());
    EXPECT_EQ(w::wheel(), 2.0f);

    w::SWALLOWED.slot() = true;
    EXPECT_FALSE(w::clicked() || w::right_clicked());
    EXPECT_EQ(w::wheel(), 2.0f);  // the wheel is not swallowed
    EXPECT_TRUE(w::mouse_in({0, 0, 20, 20}));
    w::SWALLOWED.slot() = false;

    w::BLOCKED.slot() = true;
    EXPECT_FALSE(w::clicked() || w::right_clicked());
    EXPECT_EQ(w::wheel(), 0.0f);
    w::BLOCKED.slot() = false;

    // HELD stops the left click and the wheel but, unlike BLOCKED, leaves mouse_in answering, so
    // hovering still works.
    input::HELD.slot() = true;
    EXPECT_FALSE(w::clicked());
    EXPECT_EQ(w::wheel(), 0.0f);
    EXPECT_TRUE(w::mouse_in({0, 0, 20, 20}));
}

TEST_F(Arbitration, RawPressIgnoredInFakeTouchMode) {
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Touchpad;
    at(10, 10);
    // The button goes down only after a frame without it, so the second at() sees a fresh press.
    next();
    button(gfx::MouseButton::Left, true);
    at(10, 10);
    EXPECT_FALSE(w::clicked());  // the touchpad finger just went down
    EXPECT_FALSE(w::tapped_in({0, 0, W, H}));
}

// Until a display density is stored nothing is registered. Afterwards even a blocked query that
// answers false adds its rectangle, so the finger areas know of targets that cannot be hit at the
// moment.
TEST_F(Arbitration, MouseInRegistersTargetsOnTouchDisplaysEvenWhenBlocked) {
    at(10, 10);
    w::mouse_in({0, 0, 5, 5});
    EXPECT_TRUE(w::FINGER_NOW.slot().empty());
    ui::display::DP.store(1.0f);
    w::BLOCKED.slot() = true;
    EXPECT_FALSE(w::mouse_in({0, 0, 5, 5}));
    EXPECT_EQ(w::FINGER_NOW.slot().size(), 1u);
    // finger_frame hands the current list over as the last one and starts an empty one. A second
    // call without queries in between therefore empties both.
    w::finger_frame();
    EXPECT_TRUE(w::FINGER_NOW.slot().empty());
    EXPECT_EQ(w::FINGER_LAST.slot().size(), 1u);
    w::finger_frame();
    EXPECT_TRUE(w::FINGER_LAST.slot().empty());
}

TEST_F(Arbitration, TappedInReportsToTheProbe) {
    ui::touch_probe::ON.slot() = true;
    ui::touch_probe::LOG.slot().clear();
    button(gfx::MouseButton::Left, true);
    at(10, 10);
    EXPECT_TRUE(w::tapped_in({0, 0, 20, 20}));
    w::SWALLOWED.slot() = true;
    EXPECT_TRUE(w::tapped_in({0, 0, 20, 20}));  // a tap is not swallowed
    input::HELD.slot() = true;
    EXPECT_FALSE(w::tapped_in({0, 0, 20, 20}));
    const auto& log = ui::touch_probe::LOG.slot();
    // Three calls give three entries, so the tap refused under HELD is logged as well. The check
    // must stop the test on failure because log[0] is read next.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, "tap");
    EXPECT_EQ(log[0].state, 1);
    EXPECT_EQ(log[0].width, 20.0f);
    EXPECT_TRUE(log[0].label.starts_with("pointer_test.cpp:")) << log[0].label;
    ui::touch_probe::ON.slot() = false;
    ui::touch_probe::LOG.slot().clear();
}

// The last case shows that the cover limit is the window's height less the bar: with a bar of 0 it
// is 600, so a height of 200 from y = 500 still becomes 100.
TEST(Clip, ScissorRectangles) {
    // The largest int32 is not representable as a float and rounds up to 2^31. Four times that is
    // far out of range, where a plain cast to int would be undefined, so the conversion has to
    // saturate.
    constexpr float I32_MAX = static_cast<float>(std::numeric_limits<std::int32_t>::max());
    struct Case {
        const char* what;
        gfx::Rect rect;
        gfx::Vec2 pan;
        bool cover;
        float scale;
        gfx::IRect want;
    };
    // Fractions widen the clip: 10.5 goes down to 10 and 30.2 up to 31, so no partly covered pixel
    // is lost. With a 600 high window and a bar of 50 the limit is 550: a height of 200 from 500
    // becomes 50, and a start at 560 gives 0, not a negative height. A NaN height is 0 without the
    // cover but reaches the limit with it.
    const Case cases[] = {
        {"plain", {10.5f, 20.5f, 30.2f, 40.2f}, {}, false, 1.0f, {10, 20, 31, 41}},
        {"twice", {10, 20, 30, 40}, {}, false, 2.0f, {20, 40, 60, 80}},
        {"panned", {10, 20, 30, 40}, {-5, -8}, false, 1.0f, {5, 12, 30, 40}},
        {"cut at the bar", {0, 500, 100, 200}, {}, true, 1.0f, {0, 500, 100, 50}},
        {"under the bar", {0, 560, 100, 20}, {}, true, 1.0f, {0, 560, 100, 0}},
        {"huge",
         {0, 0, I32_MAX * 4.0f, NAN},
         {},
         false,
         1.0f,
         {0, 0, std::numeric_limits<std::int32_t>::max(), 0}},
        {"infinite height to the bar", {0, 100, 10, INFINITY}, {}, true, 1.0f, {0, 100, 10, 450}},
        {"not a number to the bar", {0, 100, 10, NAN}, {}, true, 1.0f, {0, 100, 10, 450}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w::clip_rect(c.rect, c.pan, c.cover, 600.0f, 50.0f, c.scale), c.want) << c.what;
    }
    // A bar of height 0 cuts nothing.
    EXPECT_EQ(w::clip_rect({0, 500, 100, 200}, {}, true, 600.0f, 0.0f, 1.0f),
              (gfx::IRect{0, 500, 100, 100}));
}

TEST(FingerArea, Growth) {
    const gfx::Rect screen{0, 0, 800, 600};
    const float bar_top = 550;
    struct Case {
        const char* what;
        gfx::Rect b;
        gfx::Rect bounds;
        std::vector<gfx::Rect> neighbours;
        gfx::Rect want;
    };
    // The area is 48 wide about the button's centre: 105 - 24 = 81. Near an obstacle it moves
    // before it shrinks. With a neighbour at 130 it may reach only the middle of the gap, (110 +
    // 130) / 2 = 120, so it spans 72 to 120. The diagonal neighbour cuts it instead: the middle
    // between 110 and 125 is 117.5, leaving a height of 36.5.
    const Case cases[] = {
        {"alone", {100, 100, 10, 10}, screen, {}, {81, 81, 48, 48}},
        {"own entry skipped", {100, 100, 10, 10}, screen, {{100, 100, 10, 10}}, {81, 81, 48, 48}},
        {"against the window edge", {2, 100, 10, 10}, screen, {}, {0, 81, 48, 48}},
        {"clipped to a small window", {100, 100, 10, 10}, {90, 90, 30, 30}, {}, {90, 90, 30, 30}},
        {"neighbour 20 px right",
         {100, 100, 10, 10},
         screen,
         {{130, 100, 10, 10}},
         {72, 81, 48, 48}},
        {"neighbour 20 px left",
         {130, 100, 10, 10},
         screen,
         {{100, 100, 10, 10}},
         {120, 81, 48, 48}},
        {"above the bar", {100, 535, 10, 10}, screen, {}, {81, 502, 48, 48}},
        {"in the bar", {100, 552, 10, 10}, screen, {}, {81, 550, 48, 48}},
        {"diagonal neighbour",
         {100, 100, 10, 10},
         screen,
         {{120, 125, 10, 10}},
         {81, 81, 48, 36.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w::finger_hit_at(c.b, true, 1.0f, c.bounds, bar_top, c.neighbours), c.want)
            << c.what;
    }
    // Without a touch display the button keeps its own size.
    EXPECT_EQ(w::finger_hit_at({100, 100, 10, 10}, false, 1.0f, screen, bar_top, {}),
              (gfx::Rect{100, 100, 10, 10}));
    // Scale 2 doubles the minimum to 96: 105 - 48 = 57.
    EXPECT_EQ(w::finger_hit_at({100, 100, 10, 10}, true, 2.0f, screen, bar_top, {}),
              (gfx::Rect{57, 57, 96, 96}));
}

// A tap counts as outside only if it moved less than the limit and neither its press nor its
// release touched the window or an extra rectangle.
TEST(OutsideTap, MovementAndPressInside) {
    const gfx::Rect window{100, 100, 200, 200};
    const std::vector<gfx::Rect> extras{{0, 550, 800, 50}};
    struct Case {
        const char* what;
        gfx::Vec2 press, release;
        float max_move;
        bool want;
    };
    // The limit itself is excluded, so a move of 6 fails at 6 and passes at 12. The cases with a
    // limit of 100 rule movement out as the reason: 55 and 50 are well below it, and only the
    // position of the press or the release refuses them.
    const Case cases[] = {
        {"still, outside", {10, 10}, {10, 10}, 6, true},
        {"moved 5.9", {10, 10}, {15.9f, 10}, 6, true},
        {"moved 6", {10, 10}, {16, 10}, 6, false},
        {"moved 6 on a touch display", {10, 10}, {16, 10}, 12, true},
        {"pressed inside, released outside", {150, 150}, {150, 95}, 100, false},
        {"on the window's edge", {100, 50}, {100, 100}, 100, false},
        {"on the bar", {10, 560}, {10, 560}, 6, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w::outside_tap(c.press, c.release, extras, window, c.max_move), c.want) << c.what;
    }
}

}  // namespace
