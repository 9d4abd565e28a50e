// The studio's frame over the GUI toolkit: the theme applied between
// frames, this frame's key presses matched to commands (or taken by the
// bindings grid's capture) before the toolkit sees them, the matched ones
// hidden from it, and the toolkit's pass drawn at the end, its texts
// recorded as the game's drawn texts are.
#pragma once

#include <cstdint>

#include "ui/studio/commands.h"

namespace ui::studio::gui_frame {

struct Begun {
    commands::Matched commands;  // the commands the keys start this frame, then the clipboard's
    bool keys_changed = false;   // the capture changed the bindings
};

// Starts the frame. `story_shown` tells that the Story workspace is shown;
// a text field of the last frame holding the keyboard filters the presses.
// While `grid` captures a key, it takes the presses instead of the commands.
Begun begin(commands::Keys& keys, std::uint32_t scale, bool story_shown,
            commands::Grid* grid = nullptr);
// Begins a window over the studio's panels (a question, a form, the
// settings, the palette) as the toolkit's window of these flags, and leaves
// the mark of a window over the screen, which holds the program's keys
// while it is up. Every such window begins here; end it with the toolkit's.
bool begin_window(const char* title, bool* open, int flags);
// Ends the toolkit's pass and draws it; the toolkit owns the pointer's shape.
// The pass's texts go to the text probe when it is on.
void end();
// The same in two steps, for what is drawn between the layout and the GUI's
// draw lists: the pass ends (its texts recorded), then its lists are drawn.
void end_pass();
void draw_pass();

}  // namespace ui::studio::gui_frame
