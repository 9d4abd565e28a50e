/*
 * Grows touch targets toward finger size while keeping them off their neighbours, and decides what
 * counts as a tap. Rectangles gathered during one frame become the LAST lists in finger_frame;
 * finger_area reads those, because the current list is still filling while widgets are tested. It
 * picks the window around the target and leaves the geometry to finger_hit_at, which works on its
 * arguments alone.
 */
#include "ui/input/touch_targets.h"

#include <algorithm>
#include <cmath>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_probe.h"

namespace ui::widgets {

void finger_frame() {
    // Meant for once a frame: a second call straight after would leave the LAST lists empty.
    FINGER_LAST.slot() = std::exchange(FINGER_NOW.slot(), {});
    FINGER_WINDOWS_LAST.slot() = std::exchange(FINGER_WINDOWS_NOW.slot(), {});
}

namespace {

struct Axis {
    float start;
    float size;
};

// One axis of the grown area between the limits lo and hi.
Axis grow(float start, float size, float lo, float hi, float most) {
    // The limits give way to the target itself, so the result never gets smaller than `size`. It
    // is centred first and then shifted inside: start 10, size 20, limits 0 to 200 and most 48
    // give -4, moved to 0, so the area is 0 to 48.
    const float upper = std::max(start + size, hi);
    const float lower = std::min(start, lo);
    const float grown = std::max(std::min(upper - lower, most), size);
    float s = start + size / 2.0f - grown / 2.0f;
    s = std::max(s, lower);
    s = std::min(s, upper - grown);
    return {s, grown};
}

}  // namespace

gfx::Rect finger_hit_at(gfx::Rect b, bool touch, float dp, gfx::Rect bounds, float bar_top,
                        std::span<const gfx::Rect> neighbours) {
    if (!touch || !(b.w > 0.0f) || !(b.h > 0.0f)) return b;
    const float x0 = b.x;
    const float y0 = b.y;
    const float x1 = b.x + b.w;
    const float y1 = b.y + b.h;
    float lo_x = bounds.x;
    float lo_y = bounds.y;
    float hi_x = bounds.x + bounds.w;
    float hi_y = bounds.y + bounds.h;
    // A target in the bar does not grow out of it, and one above does not grow into it. The half
    // unit absorbs rounding at the edge.
    if (y0 >= bar_top - 0.5f) {
        lo_y = std::max(lo_y, bar_top);
    } else if (y1 <= bar_top + 0.5f) {
        hi_y = std::min(hi_y, bar_top);
    }
    std::vector<gfx::Rect> diagonal;
    for (const gfx::Rect& q : neighbours) {
        if (!(q.w > 0.0f) || !(q.h > 0.0f)) continue;
        const float qx1 = q.x + q.w;
        const float qy1 = q.y + q.h;
        const bool rows = q.y < y1 && qy1 > y0;
        const bool columns = q.x < x1 && qx1 > x0;
        if (rows && columns) continue;  // overlapping, such as b itself
        if (rows) {
            // Neighbours meet in the middle of their gap. For b from 100 to 130 and q starting at
            // 140 the limit is 135, so with room on the left a 48-wide area becomes 87 to 135
            // instead of 91 to 139.
            if (q.x >= x1) hi_x = std::min(hi_x, (x1 + q.x) / 2.0f);
            if (qx1 <= x0) lo_x = std::max(lo_x, (qx1 + x0) / 2.0f);
        } else if (columns) {
            if (q.y >= y1) hi_y = std::min(hi_y, (y1 + q.y) / 2.0f);
            if (qy1 <= y0) lo_y = std::max(lo_y, (qy1 + y0) / 2.0f);
        } else {
            diagonal.push_back(q);
        }
    }
    const float most = 48.0f * dp;
    const Axis ax = grow(x0, b.w, lo_x, hi_x, most);
    const Axis ay = grow(y0, b.h, lo_y, hi_y, most);
    float gx0 = ax.start;
    float gy0 = ay.start;
    float gx1 = ax.start + ax.size;
    float gy1 = ay.start + ay.size;
    for (const gfx::Rect& q : diagonal) {
        const float qx1 = q.x + q.w;
        const float qy1 = q.y + q.h;
        // Whether a diagonal neighbour is in the way is known only after growing, and an earlier
        // cut may already have cleared this one.
        if (!(q.x < gx1 && qx1 > gx0 && q.y < gy1 && qy1 > gy0)) continue;
        const bool right = q.x >= x1;
        const bool below = q.y >= y1;
        const float dx = right ? q.x - x1 : x0 - qx1;
        const float dy = below ? q.y - y1 : y0 - qy1;
        // The cut goes where the gap is wider, which keeps more of the growth: gaps of 10 across
        // and 4 down move the side edge to 5 past b. The midpoint lies in the gap, so b itself is
        // not cut.
        if (dx >= dy) {
            if (right) {
                gx1 = (x1 + q.x) / 2.0f;
            } else {
                gx0 = (qx1 + x0) / 2.0f;
            }
        } else if (below) {
            gy1 = (y1 + q.y) / 2.0f;
        } else {
            gy0 = (qy1 + y0) / 2.0f;
        }
    }
    return {gx0, gy0, gx1 - gx0, gy1 - gy0};
}

gfx::Rect finger_area(gfx::Rect b) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    gfx::Rect bounds{0.0f, 0.0f, sw, sh};
    float best = 0.0f;
    bool found = false;
    for (const gfx::Rect& w : FINGER_WINDOWS_LAST.slot()) {
        const bool inside =
            w.x <= b.x && w.y <= b.y && b.x + b.w <= w.x + w.w && b.y + b.h <= w.y + w.h;
        if (!inside) continue;
        const float area = w.w * w.h;
        // The smallest enclosing window wins, so a target in a box does not grow past that box; on
        // equal areas the first one stays.
        if (!found || area < best) {
            bounds = w;
            best = area;
            found = true;
        }
    }
    return finger_hit_at(b, true, display::DP.load(), bounds, sh - chrome::bar_height(),
                         FINGER_LAST.slot());
}

bool tapped_in(gfx::Rect rect, std::source_location where) {
    // Recorded ahead of the input tests, so the probe also sees targets that were not tapped.
    touch_probe::record("tap", rect, 1, where);
    if (input::HELD.slot()) return false;
    if (!input::is_mouse_button_pressed(input::Button::Left)) return false;
    return mouse_in(rect);
}

namespace {
bool in_closed(gfx::Vec2 p, const gfx::Rect& r) {
    // Unlike inside() in pointer.cpp, all four edges belong to the rectangle, so a tap right on a
    // window's border is not an outside tap.
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
}  // namespace

bool outside_tap(gfx::Vec2 press, gfx::Vec2 release, std::span<const gfx::Rect> extras,
                 gfx::Rect window, float max_move) {
    if (!(std::hypot(release.x - press.x, release.y - press.y) < max_move)) return false;
    // Both ends must be clear: a press inside the window that slips out before release does not
    // count.
    for (gfx::Vec2 p : {press, release}) {
        if (in_closed(p, window)) return false;
        for (const gfx::Rect& r : extras) {
            if (in_closed(p, r)) return false;
        }
    }
    return true;
}

}  // namespace ui::widgets
