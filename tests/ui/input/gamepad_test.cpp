// The gamepad mapper over scripted readings.
#include "ui/input/gamepad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::gamepad::Mapper;
using ui::gamepad::PadReading;
namespace pad = ui::gamepad;

// Feeds scripted pad readings to a Mapper and checks the pointer, wheel, scroll, button and key
// events that step() returns. A step takes the reading, the frame's length in seconds, the
// pointer's position, the window's size and whether the right stick scrolls a map. The position is
// passed in anew each time, while hold, wheel_rest and the buttons of the frame before stay in the
// Mapper. The order of steps therefore matters within a scenario, and a comparison from rest needs
// a fresh Mapper.
constexpr gfx::Vec2 SCREEN_768{1024.0f, 768.0f};
constexpr gfx::Vec2 MIDDLE_768{512.0f, 384.0f};

// Both sticks stay at rest here, so what a step returns comes from the buttons alone.
PadReading buttons(std::uint16_t b) {
    PadReading r;
    r.buttons = b;
    return r;
}

TEST(GamepadMapper, PointerSpeedGrowsFrom260To1300) {
    Mapper m;
    PadReading full;
    full.left_x = 1.0f;
    // The first frame moves at just over 260 px/s.
    auto f = m.step(full, 0.01f, MIDDLE_768, SCREEN_768, false);
    ASSERT_TRUE(f.pointer);
    const float first = (f.pointer->x - MIDDLE_768.x) / 0.01f;
    // The speed already counts the current frame: 260 + 1040 * 0.01 / 0.7 is about 274.9 px/s,
    // which moves the pointer 2.7 px.
    EXPECT_NEAR(first, 260.0f + 1040.0f * 0.01f / 0.7f, 0.05f);
    EXPECT_GT(first, 260.0f);
    // After 0.7 s of movement it runs at 1300 px/s.
    for (int i = 0; i < 70; ++i) m.step(full, 0.01f, {0.0f, 0.0f}, SCREEN_768, false);
    f = m.step(full, 0.01f, {100.0f, 100.0f}, SCREEN_768, false);
    EXPECT_NEAR((f.pointer->x - 100.0f) / 0.01f, 1300.0f, 0.05f);
    // The speed follows the window height.
    f = m.step(full, 0.01f, {100.0f, 100.0f}, {2048.0f, 1536.0f}, false);
    // Twice the height of 768 doubles the speed, so the pointer takes the same time to cross a
    // larger window.
    EXPECT_NEAR((f.pointer->x - 100.0f) / 0.01f, 2600.0f, 0.1f);
}

TEST(GamepadMapper, DeadZoneAndDiagonals) {
    Mapper m;
    PadReading edge;
    edge.left_x = 0.2f;
    // Preset so that the reset is visible: a stick at rest puts hold back to 0, and the next
    // movement starts slowly again.
    m.hold = 0.5f;
    auto f = m.step(edge, 0.01f, MIDDLE_768, SCREEN_768, false);
    EXPECT_FALSE(f.pointer);
    EXPECT_EQ(m.hold, 0.0f);  // exactly 0.2 is at rest
    edge.left_x = 0.21f;
    EXPECT_TRUE(m.step(edge, 0.01f, MIDDLE_768, SCREEN_768, false).pointer);

    Mapper straight;
    Mapper diagonal;
    // Two fresh mappers have the same hold and so the same speed, about 334 px/s or 16.7 px in
    // this frame. Unless the direction is brought to length 1, the diagonal would cover 1.41 times
    // as much, about 23.6 px.
    const auto a = straight.step(buttons(pad::DPAD_RIGHT), 0.05f, MIDDLE_768, SCREEN_768, false);
    const auto b = diagonal.step(buttons(pad::DPAD_RIGHT | pad::DPAD_DOWN), 0.05f, MIDDLE_768,
                                 SCREEN_768, false);
    const float da = std::hypot(a.pointer->x - MIDDLE_768.x, a.pointer->y - MIDDLE_768.y);
    const float db = std::hypot(b.pointer->x - MIDDLE_768.x, b.pointer->y - MIDDLE_768.y);
    EXPECT_NEAR(da, db, 1e-3f);
    EXPECT_GT(b.pointer->y, MIDDLE_768.y);  // down is positive y
}

TEST(GamepadMapper, PointerClampsAndLongFramesCountAsTenthSecond) {
    Mapper m;
    const auto f = m.step(buttons(pad::DPAD_RIGHT), 1.0f, {1020.0f, 10.0f}, SCREEN_768, false);
    // Even counted as 0.1 s the frame moves the pointer about 41 px, from 1020 past the edge; it
    // stops at the width less 1.
    EXPECT_EQ(f.pointer->x, 1023.0f);
    EXPECT_FLOAT_EQ(m.hold, 0.1f);
}

TEST(GamepadMapper, ShoulderRepeatsAfterFourTenths) {
    Mapper m;
    auto f = m.step(buttons(pad::LEFT_SHOULDER), 0.05f, MIDDLE_768, SCREEN_768, false);
    EXPECT_EQ(f.wheel, 1.0f);
    float total = 0.0f;
    std::vector<float> at;
    // Thirteen frames end at 0.65 s, midway between the repeats at 0.6 and 0.7 s, so rounding in
    // the summed times can't change the count. The notch of the press itself is not in total.
    for (int i = 1; i <= 13; ++i) {  // 0.65 s beyond the press frame
        f = m.step(buttons(pad::LEFT_SHOULDER), 0.05f, MIDDLE_768, SCREEN_768, false);
        if (f.wheel != 0.0f) at.push_back(static_cast<float>(i) * 0.05f);
        total += f.wheel;
    }
    EXPECT_EQ(total, 3.0f);
    ASSERT_EQ(at.size(), 3u);
    // The tolerance is one frame, since a sum of 0.05 s steps may fall just short of 0.4 s and act
    // a frame later.
    EXPECT_NEAR(at[0], 0.4f, 0.051f);
    EXPECT_NEAR(at[2], 0.6f, 0.051f);
    // The right shoulder turns the other way; both cancel.
    Mapper r;
    EXPECT_EQ(r.step(buttons(pad::RIGHT_SHOULDER), 0.05f, MIDDLE_768, SCREEN_768, false).wheel,
              -1.0f);
    Mapper both;
    EXPECT_EQ(both.step(buttons(pad::LEFT_SHOULDER | pad::RIGHT_SHOULDER), 0.05f, MIDDLE_768,
                        SCREEN_768, false)
                  .wheel,
              0.0f);
}

TEST(GamepadMapper, RightStickScrollsAMapOrTurnsTheWheel) {
    Mapper m;
    PadReading up;
    up.right_y = -1.0f;
    float wheel = 0.0f;
    for (int i = 0; i < 10; ++i) {
        const auto f = m.step(up, 0.1f, MIDDLE_768, SCREEN_768, false);
        EXPECT_EQ(f.scroll, gfx::Vec2{});
        wheel += f.wheel;
    }
    EXPECT_NEAR(wheel, 10.0f, 1.0f);  // 10 notches a second, up for stick up
    // With the last argument true the stick's value goes out unchanged as scroll, and up stays
    // negative there although it is positive for the wheel. wheel_rest must be 0 after it, so that
    // no earlier turning carries over into a later notch.
    const auto f = m.step(up, 0.1f, MIDDLE_768, SCREEN_768, true);
    EXPECT_EQ(f.wheel, 0.0f);
    EXPECT_EQ(f.scroll.y, -1.0f);
    EXPECT_EQ(m.wheel_rest, 0.0f);
}

TEST(GamepadMapper, ButtonsAndKeysPressHoldAndRelease) {
    Mapper m;
    auto f = m.step(buttons(pad::SOUTH | pad::START), 0.01f, MIDDLE_768, SCREEN_768, false);
    EXPECT_TRUE(f.left_pressed && f.left_down);
    ASSERT_EQ(f.keys.size(), 1u);
    // After the key code come pressed, down and released. START's key goes through true, true,
    // false on the press, false, true, false while held, and false, false, true on letting go.
    EXPECT_EQ(f.keys[0], (ui::input::KeyEvent{0xff1b, true, true, false}));
    f = m.step(buttons(pad::SOUTH | pad::START | pad::EAST), 0.01f, MIDDLE_768, SCREEN_768, false);
    EXPECT_FALSE(f.left_pressed);
    EXPECT_TRUE(f.left_down && f.right_pressed);
    EXPECT_EQ(f.keys[0], (ui::input::KeyEvent{0xff1b, false, true, false}));
    // An all-zero reading (no pad, or no focus) releases everything.
    f = m.step({}, 0.01f, MIDDLE_768, SCREEN_768, false);
    EXPECT_TRUE(f.left_released && f.right_released);
    EXPECT_FALSE(f.left_down || f.right_down);
    ASSERT_EQ(f.keys.size(), 1u);
    EXPECT_EQ(f.keys[0], (ui::input::KeyEvent{0xff1b, false, false, true}));
    // The release is reported once; a second empty reading has nothing left to let go.
    EXPECT_TRUE(m.step({}, 0.01f, MIDDLE_768, SCREEN_768, false).keys.empty());
    // West and North type Return and Space.
    f = m.step(buttons(pad::WEST | pad::NORTH), 0.01f, MIDDLE_768, SCREEN_768, false);
    // The order is fixed, West before North, and the checks below index the events by it.
    ASSERT_EQ(f.keys.size(), 2u);
    EXPECT_EQ(f.keys[0].key, 0xff0d);
    EXPECT_EQ(f.keys[1].key, 0x20);
}

}  // namespace
