/*
 * Computes the hub window's rectangle and the positions and sizes inside it from plain numbers,
 * without drawing: window_rect places the window, and layout divides its content area.
 */
#include "ui/hub/layout.h"

#include <algorithm>
#include <cmath>

namespace ui::hub_view {

gfx::Rect window_rect(const Screen& s) {
    const float u = s.u;
    if (!s.mobile) {
        // Centred across, 150 units down, but moved up on a short screen and never above its top:
        // with u 1 and height 600, the top is 40.
        return {(s.width - 900 * u) / 2, std::max(0.0f, std::min(150 * u, s.height - 560 * u)),
                900 * u, 560 * u};
    }
    return {s.inset_left + 6 * u, s.inset_top + 6 * u,
            s.width - s.inset_left - s.inset_right - 12 * u,
            s.height - s.inset_top - s.bar_height - 12 * u};
}

Layout layout(gfx::Rect inner, float u, float t, bool mobile) {
    Layout l;
    l.mobile = mobile;
    l.narrow = mobile && inner.w < 560 * u;
    l.u = u;
    l.t = std::max(1.0f, t);
    t = l.t;
    l.gap = mobile ? 8 * u : 4 * u;
    l.bar = (mobile ? 44 : 30) * u * t;
    l.control = (mobile ? 44 : 26) * u * t;
    l.list_width = l.narrow ? inner.w - 20 * u
                   : mobile ? std::min(600 * u, 0.6f * inner.w)
                            : 380 * u;
    l.tabs_per_row = l.narrow ? 2 : 4;
    l.row = (l.narrow ? 58 : mobile ? 46 : 34) * u * t;
    l.under_list = (l.narrow ? 40 : 16) * u;
    l.body = std::round(14 * u * t);
    l.small = std::round(12 * u * t);
    l.left = inner.x + 10 * u;
    l.top = inner.y + 10 * u;
    l.bar_top = inner.y + inner.h - 10 * u - l.bar;
    l.header = l.narrow ? 2 * l.control + l.gap : l.control;
    l.list_top = l.top + l.header + l.gap + (l.narrow ? l.control : 0) + 8 * u;
    const float room = l.bar_top - l.under_list - l.list_top;
    // Whole rows only, and at least one, which also keeps a negative room out of the unsigned
    // cast. Room 200 with rows of 34 gives 5 rows, 170 high.
    l.rows = static_cast<std::uint64_t>(std::max(1.0f, std::floor(room / l.row)));
    l.list_height = static_cast<float>(l.rows) * l.row;
    return l;
}

}  // namespace ui::hub_view
