// Input events put into the platform's event queue as the devices would send
// them; the next `next_frame` reads them like any other. Each is false when
// no window is open or the platform refuses the event (text, for one, is
// only taken while text input is on).
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/input.h"
#include "gfx/types.h"

namespace gfx {

bool push_pointer(Vec2 at);
bool push_button(MouseButton button, bool down, Vec2 at);
bool push_key(Key key, bool down);
// The text as the platform sends it, in pieces of whole characters.
bool push_text(std::string_view utf8);
// Notches: y up is positive, x right is positive.
bool push_wheel(Vec2 notches);
// A finger on the touch screen at `at` in logical pixels.
bool push_touch(std::uint64_t finger, TouchPhase phase, Vec2 at);

}  // namespace gfx
