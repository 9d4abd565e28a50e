// The touchpad and gesture mappers over scripted touch sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ui/input/gestures.h"
#include "ui/input/touchpad.h"

namespace {

using ui::input::InputFrame;
using ui::input::Phase;
using ui::input::Touch;
using Touches = std::vector<Touch>;

// At this height one unit of a length given as n/1080 of the screen is one pixel, so the limits
// below can be written as plain pixel counts.
constexpr gfx::Vec2 SCREEN_1080{1920.0f, 1080.0f};  // lengths n/1080 h are n pixels
// The pointer handed to the touchpad mapper is the same in every frame, so an expected position is
// always P plus that one frame's motion, never a running sum.
constexpr gfx::Vec2 P{500.0f, 500.0f};

Touch finger(std::uint64_t id, Phase phase, float x, float y) {
    return {id, phase, {x, y}};
}

// Keeps one mapper alive over a scripted sequence, since taps, drags and rests carry over from
// frame to frame. Each call is one frame and must list every finger still on the screen.
struct TouchpadRun {
    ui::touchpad::TouchMapper m;
    InputFrame step(Touches touches, float dt = 0.05f, bool map = false) {
        return m.step(touches, dt, P, SCREEN_1080, map);
    }
};

// A touch alone presses nothing, because it may still become a motion. The click starts on the
// lift and its release comes one frame later, even though that frame has no touches, so the mapper
// must be stepped once more after a tap.
TEST(TouchpadMapper, TapClicksForTwoFrames) {
    TouchpadRun pad;
    EXPECT_FALSE(pad.step({finger(1, Phase::Started, 100, 100)}).left_pressed);
    const InputFrame up = pad.step({finger(1, Phase::Ended, 106, 100)});
    EXPECT_TRUE(up.left_pressed && up.left_down);
    EXPECT_FALSE(up.left_released);
    const InputFrame next = pad.step({});
    EXPECT_TRUE(next.left_released);
    EXPECT_FALSE(next.left_down);
}

// Both limits are inclusive: 12 pixels and 0.25 s still click. Frames of 1/16 s add up exactly in
// binary, so four of them hit 0.25 without rounding, and five give 0.3125.
TEST(TouchpadMapper, TapLimits) {
    struct Case {
        const char* what;
        float moved;  // half on the way, half on the lift
        int steps;    // of 1/16 s from touch to lift
        bool click;
    };
    const Case cases[] = {
        {"still", 0.0f, 1, true},
        {"moved the slop", 12.0f, 2, true},
        {"moved past the slop", 12.5f, 2, false},
        {"lasted 0.25 s", 0.0f, 4, true},
        {"lasted longer", 0.0f, 5, false},
    };
    for (const Case& c : cases) {
        TouchpadRun pad;
        pad.step({finger(1, Phase::Started, 100, 100)}, 0.0625f);
        // The lift is itself the last step, so a case of one step has no moves in between. For
        // 12.5 the finger goes 6.25 here and the rest on the lift, which shows that the lift's own
        // motion counts too.
        for (int i = 1; i < c.steps; ++i)
            pad.step({finger(1, Phase::Moved, 100 + c.moved / 2, 100)}, 0.0625f);
        const InputFrame f = pad.step({finger(1, Phase::Ended, 100 + c.moved, 100)}, 0.0625f);
        EXPECT_EQ(f.left_pressed, c.click) << c.what;
    }
}

TEST(TouchpadMapper, DoubleTapDragsUntilLift) {
    TouchpadRun pad;
    pad.step({finger(1, Phase::Started, 100, 100)});
    pad.step({finger(1, Phase::Ended, 100, 100)});  // the first tap's click
    pad.step({});                                   // its release
    // The second touch is about 22 pixels from the first tap and soon after it, so the button goes
    // down at once instead of waiting for the lift.
    InputFrame f = pad.step({finger(2, Phase::Started, 120, 110)});
    EXPECT_TRUE(f.left_pressed && f.left_down);
    f = pad.step({finger(2, Phase::Moved, 150, 110)});
    EXPECT_TRUE(f.left_down);
    ASSERT_TRUE(f.pointer);
    // The 30 pixels of this frame are multiplied by 1.6, which puts the pointer at 500 + 48 = 548.
    EXPECT_FLOAT_EQ(f.pointer->x, P.x + 30.0f * 1.6f);
    f = pad.step({finger(2, Phase::Ended, 150, 110)});
    EXPECT_TRUE(f.left_released);
    EXPECT_FALSE(f.left_down || f.left_pressed);
}

TEST(TouchpadMapper, SecondTapTooLateOrFarIsAClick) {
    // Each pair breaks one condition only: seven idle frames of 0.05 s at the same place, or a
    // single idle frame but 41 pixels away.
    for (auto [gap, dx] : {std::pair{7, 0.0f}, {1, 41.0f}}) {
        TouchpadRun pad;
        pad.step({finger(1, Phase::Started, 100, 100)});
        pad.step({finger(1, Phase::Ended, 100, 100)});
        for (int i = 0; i < gap; ++i) pad.step({});
        // No press on touching down means that no drag began; this touch is handled like a first
        // one.
        EXPECT_FALSE(pad.step({finger(2, Phase::Started, 100 + dx, 100)}).left_pressed);
    }
}

TEST(TouchpadMapper, ThirdFingerCancelsTheContact) {
    TouchpadRun pad;
    pad.step({finger(1, Phase::Started, 100, 100)});
    pad.step({finger(1, Phase::Ended, 100, 100)});
    pad.step({});
    pad.step({finger(2, Phase::Started, 100, 100)});  // a double-tap drag
    InputFrame f =
        pad.step({finger(2, Phase::Stationary, 100, 100), finger(3, Phase::Started, 300, 100)});
    EXPECT_TRUE(f.left_released);  // the second finger lets the drag go
    // With three fingers the whole contact is cancelled, and lifting one of them does not bring
    // the pair's gestures back.
    f = pad.step({finger(2, Phase::Stationary, 100, 100), finger(3, Phase::Stationary, 300, 100),
                  finger(4, Phase::Started, 500, 100)});
    EXPECT_TRUE(pad.m.cancelled);
    // Nothing happens until every finger is up.
    f = pad.step({finger(2, Phase::Moved, 200, 100), finger(3, Phase::Ended, 300, 100),
                  finger(4, Phase::Stationary, 500, 100)});
    // Finger 2 has moved 100 pixels, yet the pointer stays unset.
    EXPECT_FALSE(f.pointer || f.right_pressed || f.left_pressed);
    // The last two fingers lift together, which must not pass for a two-finger tap. Only now, with
    // no finger left, are the cancellation and the peak reset for the next contact.
    f = pad.step({finger(2, Phase::Ended, 200, 100), finger(4, Phase::Ended, 500, 100)});
    EXPECT_FALSE(f.right_pressed || f.left_pressed);
    EXPECT_FALSE(pad.m.cancelled);
    EXPECT_EQ(pad.m.peak, 0u);
}

TEST(TouchpadMapper, TwoFingerTapAndHold) {
    {
        TouchpadRun pad;
        pad.step({finger(1, Phase::Started, 100, 100), finger(2, Phase::Started, 200, 100)});
        // The first lift of the pair decides the right click, without waiting for the other
        // finger. The release follows in the next frame, as with the left click.
        const InputFrame f =
            pad.step({finger(1, Phase::Ended, 100, 100), finger(2, Phase::Stationary, 200, 100)});
        EXPECT_TRUE(f.right_pressed && f.right_down);
        EXPECT_TRUE(pad.step({finger(2, Phase::Ended, 200, 100)}).right_released);
    }
    {
        // Lifting later than 0.3 s after the second finger is a hold instead.
        TouchpadRun pad;
        pad.step({finger(1, Phase::Started, 100, 100), finger(2, Phase::Started, 200, 100)});
        bool held = false;
        // Seven frames make 0.35 s, clearly past the limit, so rounding in the sum of 0.05 s steps
        // cannot matter. The press is reported for one frame only, hence the collecting in `held`.
        for (int i = 0; i < 7; ++i) {
            const InputFrame f = pad.step(
                {finger(1, Phase::Stationary, 100, 100), finger(2, Phase::Stationary, 200, 100)});
            held = held || f.right_pressed;
        }
        EXPECT_TRUE(held);
        const InputFrame f =
            pad.step({finger(1, Phase::Ended, 100, 100), finger(2, Phase::Stationary, 200, 100)});
        // After a hold the lift only lets the button go; a second press here would open a right
        // click twice.
        EXPECT_TRUE(f.right_released);
        EXPECT_FALSE(f.right_pressed);
    }
}

TEST(TouchpadMapper, TwoFingersScrollOrTurnTheWheel) {
    TouchpadRun pad;
    pad.step({finger(1, Phase::Started, 100, 100), finger(2, Phase::Started, 200, 100)});
    // Both fingers down 50 pixels: past the slop, a pair motion of 50.
    InputFrame f = pad.step({finger(1, Phase::Moved, 100, 150), finger(2, Phase::Moved, 200, 150)});
    EXPECT_EQ(f.wheel, 1.0f);  // fingers moving down turn the wheel up
    // One notch takes 40 of the 50 pixels, and the remaining 10 are kept for the next frame, so
    // slow scrolling loses nothing.
    EXPECT_FLOAT_EQ(pad.m.wheel_rest, 10.0f);
    // On a map the pair scrolls, never beyond 1, with a long frame counted as 0.1 s.
    f = pad.step({finger(1, Phase::Moved, 100, 400), finger(2, Phase::Moved, 200, 400)}, 1.0f,
                 true);
    EXPECT_EQ(f.wheel, 0.0f);
    // The 250 pixels in a frame counted as 0.1 s give 250 / 108, about 2.3, which is limited to 1.
    // The sign is negative because the map follows the fingers.
    EXPECT_EQ(f.scroll.y, -1.0f);
    f = pad.step({finger(1, Phase::Moved, 110, 400), finger(2, Phase::Moved, 210, 400)}, 1.0f,
                 true);
    // A scroll of 1 means one screen height per second: 10 pixels against 1080 * 0.1 = 108 give
    // about 0.093. Without the cap on the frame time the divisor would be 1080.
    EXPECT_NEAR(f.scroll.x, -10.0f / (1080.0f * 0.1f), 1e-6f);
}

// Like the touchpad run, but the mapper gets no current pointer, since here the finger's own
// position sets it. The swipe areas are passed in each frame; with none, a moving finger drags.
struct GestureRun {
    ui::gestures::GestureMapper m;
    std::vector<ui::gestures::SwipeArea> areas;
    InputFrame step(Touches touches, float dt = 0.05f, bool map = false) {
        return m.step(touches, dt, SCREEN_1080, map, areas);
    }
};

TEST(GestureMapper, TapPutsThePointerAndClicks) {
    GestureRun g;
    InputFrame f = g.step({finger(1, Phase::Started, 300, 200)});
    EXPECT_EQ(f.pointer, (gfx::Vec2{300, 200}));
    f = g.step({finger(1, Phase::Ended, 302, 200)});
    EXPECT_TRUE(f.left_pressed);
    EXPECT_EQ(f.pointer, (gfx::Vec2{302, 200}));
    EXPECT_TRUE(g.step({}).left_released);
    // A second tap close by lands exactly where the first did.
    f = g.step({finger(2, Phase::Started, 310, 210)});
    // The new touch is about 13 pixels from the last tap. Using the old position lets both clicks
    // of a double click hit the same spot.
    EXPECT_EQ(f.pointer, (gfx::Vec2{302, 200}));
}

TEST(GestureMapper, DragHoldsTheLeftButtonFromTheFirstTouch) {
    GestureRun g;
    g.step({finger(1, Phase::Started, 300, 200)});
    InputFrame f = g.step({finger(1, Phase::Moved, 330, 200)});
    EXPECT_TRUE(f.left_pressed && f.left_down);
    // The button goes down where the finger first landed, not at 330, so the drag grabs what was
    // touched. The pointer catches up with the finger in the next frame.
    EXPECT_EQ(f.pointer, (gfx::Vec2{300, 200}));
    f = g.step({finger(1, Phase::Moved, 340, 200)});
    EXPECT_EQ(f.pointer, (gfx::Vec2{340, 200}));
    EXPECT_TRUE(f.left_down && !f.left_pressed);
    f = g.step({finger(1, Phase::Ended, 340, 200)});
    EXPECT_TRUE(f.left_released);
    EXPECT_FALSE(f.left_pressed);
}

TEST(GestureMapper, LongPressHoldsTheRightButton) {
    GestureRun g;
    g.step({finger(1, Phase::Started, 300, 200)}, 0.0625f);
    int frames = 0;
    InputFrame f;
    // The count of 20 ends the loop if the press never comes. Five frames make 0.3125 s and six
    // 0.375 s, so the sixth is the first to reach 0.35 s.
    while (!f.right_pressed && frames < 20) {
        f = g.step({finger(1, Phase::Stationary, 300, 200)}, 0.0625f);
        ++frames;
    }
    EXPECT_EQ(frames, 6);  // the first frame at or past 0.35 s
    EXPECT_TRUE(f.right_down);
    EXPECT_TRUE(g.m.hold);
    // The finger goes 100 pixels away, but while the right button is held the pointer does not
    // follow, and the release happens at the same place as the press.
    f = g.step({finger(1, Phase::Moved, 400, 200)});
    EXPECT_EQ(f.pointer, (gfx::Vec2{300, 200}));  // left at held_at
    f = g.step({finger(1, Phase::Ended, 400, 200)});
    EXPECT_TRUE(f.right_released);
    EXPECT_EQ(f.pointer, (gfx::Vec2{300, 200}));
    EXPECT_FALSE(g.m.hold);
    // No long press where the area gives none.
    GestureRun plain;
    // The area must cover the touch at (300, 200) to apply to it. Ten frames of 0.05 s are 0.5 s,
    // well past the 0.35 s that gives a long press elsewhere.
    plain.areas.push_back({{0, 0, 1000, 1000}, {0, 0.0f}});
    plain.step({finger(1, Phase::Started, 300, 200)});
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(plain.step({finger(1, Phase::Stationary, 300, 200)}).right_pressed);
}

TEST(GestureMapper, RowsSwipeScrollsUnlessLate) {
    constexpr ui::gestures::SwipeData ROWS{3, 20.0f};
    {
        GestureRun g;
        g.areas.push_back({{0, 0, 1000, 1000}, ROWS});
        g.step({finger(1, Phase::Started, 300, 200)});
        InputFrame f = g.step({finger(1, Phase::Moved, 300, 250)});
        // 50 / 20 is 2.5, so two rows turn and 10 pixels remain.
        EXPECT_EQ(f.wheel, 2.0f);  // 50 px of 20 px rows, moving down turns up
        EXPECT_FALSE(f.left_pressed);
        EXPECT_EQ(f.pointer, (gfx::Vec2{300, 200}));
        f = g.step({finger(1, Phase::Moved, 300, 260)});
        // The 10 new pixels and the 10 left over make one full row.
        EXPECT_EQ(f.wheel, 1.0f);
        f = g.step({finger(1, Phase::Ended, 300, 260)});
        EXPECT_FALSE(f.left_pressed || f.pointer);  // a swipe ends silently
    }
    {
        GestureRun g;
        g.areas.push_back({{0, 0, 1000, 1000}, ROWS});
        g.step({finger(1, Phase::Started, 300, 200)});
        // After this wait the same movement over the same area is no longer a swipe but a drag
        // with the left button.
        for (int i = 0; i < 5; ++i) g.step({finger(1, Phase::Stationary, 300, 200)});  // 0.25 s
        const InputFrame f = g.step({finger(1, Phase::Moved, 300, 250)});
        EXPECT_EQ(f.wheel, 0.0f);
        EXPECT_TRUE(f.left_pressed);
    }
}

TEST(GestureMapper, PinchTurnsTheWheelAtSixtyPixelsANotch) {
    GestureRun g;
    g.step({finger(1, Phase::Started, 500, 500), finger(2, Phase::Started, 600, 500)});
    InputFrame f = g.step({finger(1, Phase::Moved, 470, 500), finger(2, Phase::Moved, 630, 500)});
    // The distance between the fingers grows from 100 to 160, exactly one notch, so nothing is
    // left over.
    EXPECT_EQ(f.wheel, 1.0f);  // spread by 60
    f = g.step({finger(1, Phase::Moved, 480, 500), finger(2, Phase::Moved, 620, 500)});
    EXPECT_EQ(f.wheel, 0.0f);  // back by 20: the rest goes to zero
    // The distance falls from 160 to 140. Rounding down instead of toward zero would turn -20 / 60
    // into a full notch back.
    EXPECT_NEAR(g.m.pinch_rest, -20.0f, 1e-4f);
}

// Turns a pair about (500, 500) by `degrees` in `steps` frames.
void turn_pair(GestureRun& g, float degrees, int steps, std::vector<InputFrame>& frames) {
    // The fingers sit at opposite ends of a circle, so their middle and their distance stay the
    // same and the turn is the only motion: neither a pinch nor a pan mixes in.
    auto at = [](float deg, float r) {
        const float a = deg * std::numbers::pi_v<float> / 180.0f;
        return gfx::Vec2{500.0f + r * std::cos(a), 500.0f + r * std::sin(a)};
    };
    g.step({finger(1, Phase::Started, at(180, 100).x, at(180, 100).y),
            finger(2, Phase::Started, at(0, 100).x, at(0, 100).y)});
    for (int i = 1; i <= steps; ++i) {
        // The angle is computed afresh from the start in each frame, so rounding does not build
        // up; 30 degrees in 6 frames are 5 a frame.
        const float d = degrees * static_cast<float>(i) / static_cast<float>(steps);
        const gfx::Vec2 a = at(180 + d, 100);
        const gfx::Vec2 b = at(d, 100);
        frames.push_back(
            g.step({finger(1, Phase::Moved, a.x, a.y), finger(2, Phase::Moved, b.x, b.y)}));
    }
    // Both fingers lift together at the last position, so the lift adds no turn. Its frame is the
    // last one in `frames`, where callers look for the step.
    const gfx::Vec2 a = at(180 + degrees, 100);
    const gfx::Vec2 b = at(degrees, 100);
    frames.push_back(
        g.step({finger(1, Phase::Ended, a.x, a.y), finger(2, Phase::Ended, b.x, b.y)}));
}

TEST(GestureMapper, ThirtyDegreeTwistGivesOneStepOnLift) {
    GestureRun g;
    g.m.twist_allowed = true;
    std::vector<InputFrame> frames;
    turn_pair(g, 30.0f, 6, frames);
    float total = 0.0f;
    // The bound leaves out the lift's frame, the only one in which a step may appear.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].rotate_steps, 0);
        total += frames[i].twist;
    }
    // The twist is in radians and adds up to the whole turn, about 0.524, so no part of it is lost
    // before the gesture is recognised.
    EXPECT_NEAR(total, 30.0f * std::numbers::pi_v<float> / 180.0f, 1e-4f);
    EXPECT_EQ(frames.back().rotate_steps, 1);

    // Without the twist allowed, the same fingers never twist.
    GestureRun off;
    frames.clear();
    turn_pair(off, 30.0f, 6, frames);
    for (const InputFrame& f : frames) {
        EXPECT_EQ(f.twist, 0.0f);
        EXPECT_EQ(f.rotate_steps, 0);
    }
}

TEST(GestureMapper, TwoFingerPanScrollsAMap) {
    GestureRun g;
    g.step({finger(1, Phase::Started, 500, 500), finger(2, Phase::Started, 600, 500)});
    const InputFrame f =
        g.step({finger(1, Phase::Moved, 510, 500), finger(2, Phase::Moved, 610, 500)}, 1.0f, true);
    // drag2 gives the pair's motion in plain pixels, while the scroll is a speed with the opposite
    // sign: the 1 s frame counts as 0.1 s, so 10 pixels are divided by 108.
    EXPECT_EQ(f.drag2, (gfx::Vec2{10, 0}));
    EXPECT_NEAR(f.scroll.x, -10.0f / 108.0f, 1e-6f);
}

}  // namespace
