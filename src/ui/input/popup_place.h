// Where a popup goes on a handheld layout: clear of the finger, above it when
// there is room, else beside it, and never past the screen's edges or the bar.
#pragma once

#include "gfx/types.h"

namespace ui::popup {

// What placement reads of the screen.
struct Screen {
    float width = 0.0f;
    float height = 0.0f;
    float dp = 0.0f;     // 0 or less: a desktop
    float bar_k = 1.0f;  // the bottom bar's scale
};
Screen screen_now();

// The rectangle to draw the popup in, from its default rectangle, the
// anchor (touch or pointer) and its size.
gfx::Rect placed_on(const Screen& screen, const gfx::Rect& rect, gfx::Vec2 anchor, float w,
                    float h);
gfx::Rect placed(const gfx::Rect& rect, gfx::Vec2 anchor, float w, float h);

}  // namespace ui::popup
