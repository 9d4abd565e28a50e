// Touch targets: every widget that asks about the pointer on a touch display
// registers its rectangle; the next frame grows each button's finger area
// towards a finger's size without reaching into its neighbours.
#pragma once

#include <source_location>
#include <span>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::widgets {

using Rects = std::vector<gfx::Rect>;
inline constinit local::Local<Rects> FINGER_NOW{[] { return Rects{}; }};
inline constinit local::Local<Rects> FINGER_LAST{[] { return Rects{}; }};
inline constinit local::Local<Rects> FINGER_WINDOWS_NOW{[] { return Rects{}; }};
inline constinit local::Local<Rects> FINGER_WINDOWS_LAST{[] { return Rects{}; }};

// Start of frame: this frame's lists become last frame's.
void finger_frame();

// The finger area of widget `b`: grown to at most 48 x dp a side within
// `bounds`, kept on its side of the bar's top and halfway to each neighbour.
gfx::Rect finger_hit_at(gfx::Rect b, bool touch, float dp, gfx::Rect bounds, float bar_top,
                        std::span<const gfx::Rect> neighbours);

// A button's finger area this frame: inside the smallest window of last
// frame around it (else the screen), among last frame's targets.
gfx::Rect finger_area(gfx::Rect b);

// The rectangle was tapped or clicked this frame.
bool tapped_in(gfx::Rect rect, std::source_location where = std::source_location::current());

// A short tap (moving less than max_move) with both ends outside the window
// and every extra rectangle, edges included.
bool outside_tap(gfx::Vec2 press, gfx::Vec2 release, std::span<const gfx::Rect> extras,
                 gfx::Rect window, float max_move);

}  // namespace ui::widgets
