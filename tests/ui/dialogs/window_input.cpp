/*
 * Wipes the input state and the widgets' shared slots around each test, and puts the display sizes
 * back to normal, so no held key, captured button or queued cue carries over.
 */
#include "ui/dialogs/window_input.h"

namespace dialog_test {

void WindowInput::SetUp() {
    Pieces::SetUp();
    clean();
}

void WindowInput::TearDown() {
    clean();
    Pieces::TearDown();
}

void WindowInput::clean() {
    gfx::input_mut() = {};
    ui::input::STATE.slot() = {};
    ui::input::HELD.slot() = false;
    ui::widgets::BLOCKED.slot() = false;
    ui::widgets::SWALLOWED.slot() = false;
    ui::widgets::POINTER.slot().reset();
    ui::widgets::BUTTON_CAPTURE.slot().reset();
    ui::audio::CUES.slot().clear();
    ui::display::TEXT_SIZE.store(1.0f);
    ui::display::LARGE_WINDOWS.store(false);
}

}  // namespace dialog_test
