// The hub screen's window and layout quantities at desktop, mobile and
// narrow sizes.
#include <gtest/gtest.h>

#include <vector>

#include "ui/hub/layout.h"

namespace {
namespace hub_layout_tests {

namespace hv = ui::hub_view;

TEST(HubLayout, TheDesktopWindowStandsCentredAtMost150Down) {
    struct Case {
        float w, h;
        gfx::Rect rect;
    };
    // The expected top is the height less the window's 560, held between 0 and 150: 720 leaves 160
    // and gives 150, 700 gives 140, and 500 gives 0, with the window running past the bottom.
    for (const Case& c : std::vector<Case>{{960, 720, {30, 150, 900, 560}},
                                           {960, 700, {30, 140, 900, 560}},
                                           {960, 500, {30, 0, 900, 560}}}) {
        SCOPED_TRACE(c.h);
        hv::Screen s;
        s.width = c.w;
        s.height = c.h;
        EXPECT_EQ(hv::window_rect(s), c.rect);
    }
    hv::Screen phone;
    phone.width = 1080;
    phone.height = 1920;
    phone.u = 2.75f;
    phone.mobile = true;
    phone.inset_top = 40;
    phone.bar_height = 100;
    // A margin of 6u, 6 * 2.75 = 16.5, on each side: top 40 + 16.5 = 56.5, width 1080 - 33 = 1047,
    // height 1920 - 40 - 100 - 33 = 1747.
    EXPECT_EQ(hv::window_rect(phone), (gfx::Rect{16.5f, 56.5f, 1047, 1747}));
}

TEST(HubLayout, RowsAndListWidthPerLayout) {
    struct Case {
        const char* name;
        gfx::Rect inner;
        float u;
        bool mobile;
        bool narrow;
        // Upright, the list takes the inner width less 10u a side, 2 * 27.5 = 55; sideways, six
        // tenths of it.
        float list_width;
        std::uint64_t rows;
    };
    // Desktop: list top 190 + 26 + 4 + 8 = 228, bar top 700 - 10 - 30 = 660,
    // (660 - 16 - 228) / 34 = 12 rows.
    // Phone upright, u 2.75: narrow; sideways: wide.
    const std::vector<Case> cases{
        {"desktop", {40, 180, 880, 520}, 1, false, false, 380, 12},
        {"phone upright", {16.5f, 16.5f, 1047, 1700}, 2.75f, true, true, 1047 - 55, 6},
        {"phone sideways", {16.5f, 16.5f, 1887, 950}, 2.75f, true, false, 0.6f * 1887, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hv::Layout l = hv::layout(c.inner, c.u, 1, c.mobile);
        EXPECT_EQ(l.narrow, c.narrow);
        EXPECT_FLOAT_EQ(l.list_width, c.list_width);
        EXPECT_EQ(l.rows, c.rows);
        // The height covers whole rows only, so no row is cut at the list's bottom.
        EXPECT_FLOAT_EQ(l.list_height, static_cast<float>(l.rows) * l.row);
        EXPECT_EQ(l.tabs_per_row, c.narrow ? 2u : 4u);
    }
}

}  // namespace hub_layout_tests
}  // namespace
