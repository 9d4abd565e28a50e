// The saves-folder move's windows in the app's modal layer: the offer with
// its two buttons, the progress window while files move and the summary.
#pragma once

#include "ui/core/saves_move_busy.h"

namespace ui::saves_move {

// The window of the current state, drawn once a frame; the player's answers
// go back into the state.
void modal();
// The progress window: counts with a bar, or cycling dots.
void moving_window(const Progress& progress);

// The offer window's blank lines that leave room for its buttons.
int blank_lines(float k, float t, float b);

}  // namespace ui::saves_move
