// The seasonal look's greeting window over the main menu, shown once when
// the season turns the look on by itself.
#pragma once

#include "runtime/local.h"

namespace ui::holiday_windows {

// The greeting is to be shown.
inline constinit local::Local<bool> GREETING{[] { return false; }};

// One frame of the greeting; OK, the close button, Escape, Back, Enter or a
// tap outside (not while another layer holds the input) close it with the
// menu's press cue.
void greeting_window();

}  // namespace ui::holiday_windows
