// The hub screen's layout quantities, worked out from the screen each
// frame: the window, the three layouts (desktop, mobile, and narrow when
// the mobile window's inner width is under 560 units) and the sizes the
// list, the picked entry's pane and the bottom bar are placed by.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace ui::hub_view {

// What the window's place depends on: the screen, the unit, and on the
// mobile layout the safe insets and the game bar's height.
struct Screen {
    float width = 0;
    float height = 0;
    float u = 1;
    bool mobile = false;
    float inset_left = 0;
    float inset_top = 0;
    float inset_right = 0;
    float bar_height = 0;
};

// The window: 900u × 560u centred, its top at most 150u down, on the
// desktop; the screen within the insets on the mobile layout.
gfx::Rect window_rect(const Screen& screen);

struct Layout {
    bool mobile = false;
    bool narrow = false;
    float u = 1;
    float t = 1;
    float gap = 0;
    float bar = 0;      // the bottom bar's height
    float control = 0;  // tabs and the search field
    float list_width = 0;
    std::uint32_t tabs_per_row = 4;
    float row = 0;
    float under_list = 0;  // the room kept under the list
    float body = 0;
    float small = 0;
    float left = 0;
    float top = 0;
    float bar_top = 0;
    float header = 0;
    float list_top = 0;
    std::uint64_t rows = 1;
    float list_height = 0;
};

// The quantities inside the window's inner rectangle.
Layout layout(gfx::Rect inner, float u, float t, bool mobile);

}  // namespace ui::hub_view
