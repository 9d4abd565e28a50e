/*
 * Places a popup near the anchor on a handheld layout: above it if that fits, else to the right,
 * else to the left, clamped to a margin of 4. On a desktop the default rectangle comes back
 * untouched.
 */
#include "ui/input/popup_place.h"

#include <algorithm>
#include <cmath>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"

namespace ui::popup {

namespace {

// Clamped to [4, max(4, limit)].
float clamp_to(float v, float limit) {
    // std::clamp needs its bounds in order; with the inner max, a popup too large for the screen
    // is pinned at 4.
    return std::clamp(v, 4.0f, std::max(4.0f, limit));
}

}  // namespace

Screen screen_now() {
    return Screen{frame_state::screen_w(), frame_state::screen_h(), display::DP.load(),
                  chrome::bar_k()};
}

gfx::Rect placed_on(const Screen& screen, const gfx::Rect& rect, gfx::Vec2 anchor, float w,
                    float h) {
    if (!(screen.dp > 0.0f)) return rect;
    const float W = screen.width;
    const float H = screen.height;
    const float off = 48.0f * screen.dp;
    const float above = anchor.y - off - h;
    // With dp 1 and h 200, an anchor at y 300 gives 52 and fits; one at 200 gives -48, so the
    // popup goes beside it.
    if (above >= 4.0f) {
        return gfx::Rect{clamp_to(anchor.x - w / 2.0f, W - 4.0f - w), above, w, h};
    }
    float x = anchor.x + off;
    if (anchor.x + off + w > W - 4.0f) {
        const float left = anchor.x - off - w;
        if (left >= 4.0f) {
            x = left;
        } else if (W - anchor.x < anchor.x) {
            // Neither side fits, so the roomier one is taken and clamped below: with W 600, w 300
            // and the anchor at 320, left is -28 and x ends at 4.
            x = left;
        }
    }
    const float bar = std::round(80.0f * screen.bar_k);
    x = clamp_to(x, W - 4.0f - w);
    const float y = clamp_to(anchor.y - h / 2.0f, std::min(H, H - bar) - 4.0f - h);
    return gfx::Rect{x, y, w, h};
}

gfx::Rect placed(const gfx::Rect& rect, gfx::Vec2 anchor, float w, float h) {
    return placed_on(screen_now(), rect, anchor, w, h);
}

}  // namespace ui::popup
