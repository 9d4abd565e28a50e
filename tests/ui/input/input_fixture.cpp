/*
 * Feeds made-up key and button events straight into the platform layer's input record, and returns
 * the thread's input state to a known start around each test. SetUp saves the three clock values
 * before it replaces them, and TearDown puts them back after a second reset. Both go through
 * reset(), so a test that changes a slot listed there need not undo it, while one that changes
 * other slots must.
 */
#include "ui/input/input_fixture.h"

namespace ui_test {

void press_key(gfx::Key k) {
    gfx::input_mut().held.push_back(k);
    gfx::input_mut().pressed.push_back(k);
}

void release_key(gfx::Key k) {
    // Erases every copy of the key, so one release is enough even after two presses.
    std::erase(gfx::input_mut().held, k);
    gfx::input_mut().released.push_back(k);
}

void set_button(gfx::MouseButton b, bool down) {
    gfx::Input& in = gfx::input_mut();
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(b));
    if (down) {
        // The two edge masks only gain bits here. A press and a release in one frame therefore
        // leave both edges set and the held bit clear, which makes a complete click.
        in.buttons_held |= bit;
        in.buttons_pressed |= bit;
    } else {
        in.buttons_held &= static_cast<std::uint8_t>(~bit);
        in.buttons_released |= bit;
    }
}

void InputTest::SetUp() {
    ASSERT_FALSE(gfx::window_open());
    reset();
    ui::frame_state::SCREEN.slot() = {W, H, 1.0f};
    shot_ = ui::clock::SHOT.load();
    step_ = ui::clock::STEP.load();
    frames_ = ui::clock::FRAMES.load();
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(0.1);
    ui::clock::FRAMES.store(0);
}

void InputTest::TearDown() {
    reset();
    ui::frame_state::SCREEN.slot() = {};
    ui::clock::SHOT.store(shot_);
    ui::clock::STEP.store(step_);
    ui::clock::FRAMES.store(frames_);
}

void InputTest::reset() {
    ui::input::STATE.slot() = {};
    ui::input::HELD.slot() = false;
    ui::input::SNAPSHOT_RIGHT.slot() = false;
    ui::input::SOURCES.slot() = {};
    // Must follow the assignment above, which would wipe it. It reports no reading, so the pad
    // adds nothing unless a test sets its own source.
    ui::input::SOURCES.slot().pad = [] { return std::optional<ui::gamepad::PadReading>{}; };
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;
    ui::fake_touch::FINGER.slot() = {};
    ui::touchpad::SETTING.slot().reset();
    ui::touchpad::OFFSCREEN.slot() = false;
    ui::display::DP.store(0.0f);
    ui::pan::ON.slot() = false;
    ui::pan::COVER.slot() = false;
    ui::widgets::BLOCKED.slot() = false;
    ui::widgets::SWALLOWED.slot() = false;
    ui::widgets::OUTSIDE_TAP.slot() = false;
    ui::widgets::POINTER.slot().reset();
    ui::widgets::FINGER_NOW.slot().clear();
    ui::widgets::FINGER_LAST.slot().clear();
    ui::widgets::FINGER_WINDOWS_NOW.slot().clear();
    ui::widgets::FINGER_WINDOWS_LAST.slot().clear();
    ui::widgets::HELD.slot().clear();
    ui::widgets::REPEAT_KEY.slot().reset();
    ui::widgets::HELD_KEY.slot().reset();
    ui::widgets::FOCUS.slot().reset();
    gfx::input_mut() = {};
}

}  // namespace ui_test
