// The map canvas's input of one frame as a plain record: hover and press
// flags of the canvas, the buttons, the pointer and where the press began,
// the modifiers, Space and the time; filled from the GUI toolkit by a thin
// adapter, so the gestures run without a GUI.
#pragma once

#include <optional>

#include "gfx/types.h"
#include "ui/studio/map_tab/canvas.h"

namespace ui::studio::map_tab {

struct InputSnapshot {
    bool command = false;  // Ctrl
    bool space = false;
    bool alt = false;
    bool shift = false;
    bool hovered = false;
    bool clicked = false;          // a primary click of the pointer
    bool keyboard_click = false;   // the canvas activated from the keyboard
    bool secondary_click = false;  // a click of the secondary button
    bool drag_start = false;       // of the primary button
    bool dragged = false;          // by the primary button
    bool drag_end = false;         // of the primary button
    bool dragged_secondary = false;
    bool dragged_middle = false;
    bool primary = false;  // buttons held
    bool secondary = false;
    bool middle = false;
    std::optional<gfx::Vec2> pointer;       // points
    std::optional<gfx::Vec2> press_origin;  // points
    gfx::Vec2 delta;                        // points this frame
    float wheel = 0.0f;                     // notches
    double time = 0.0;                      // seconds

    // A click, from the pointer or the keyboard.
    bool click() const { return clicked || keyboard_click; }
    // A click of the primary button only.
    bool plain_click() const { return clicked && !keyboard_click; }
};

// The cell under a point in points.
std::optional<Cell32> cell_of(const Canvas& canvas, std::optional<gfx::Vec2> points);

// Whether this frame drags the map: the middle or secondary button, or the
// primary one with the hand tool or Space held.
bool pans(const InputSnapshot& in, Tool tool);

// The toolkit's state over the canvas item just laid out (an invisible
// button the size of the canvas): `pressed` is the button's answer,
// `keyboard` says it was activated from the keyboard; `was_dragging` carries
// the primary drag from frame to frame.
InputSnapshot read_input(bool pressed, bool keyboard, bool& was_dragging);

}  // namespace ui::studio::map_tab
