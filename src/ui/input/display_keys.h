// The display's keys, read from this frame's input: the window mode toggle
// and the interface scale reset. The shell acts on them.
#pragma once

namespace ui::display {

// Alt (either) held and Return or keypad Enter pressed this frame.
bool hotkey_pressed();

// Control (either) held and 0 or keypad 0 pressed this frame.
bool scale_reset_pressed();

}  // namespace ui::display
