// Window layout on the desktop, on a tall handheld and on a wide one.
#include "ui/display/window_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ui/core/display.h"
#include "ui/core/switches.h"

namespace {

namespace wl = ui::window_layout;

// Checks window placement as arithmetic on a `Frame`, with no window opened. The two builders give
// a desktop and an upright phone, and tests alter copies of them to reach other cases. Expected
// values are mostly written as the formula itself, so the rule can be read from the test. The
// window scale and the stack slot are shared state outside the frame, which the fixture puts back
// after each test.
wl::Frame desktop() {
    wl::Frame f;
    f.w = 1280;
    f.h = 800;
    f.k = 1.0f;
    f.fit_k = 1.0f;
    f.bar = 40;
    return f;
}

// A 1080 x 2340 phone held upright, DP 2.75, no safe area.
wl::Frame phone() {
    wl::Frame f;
    f.w = 1080;
    f.h = 2340;
    f.dp = 2.75f;
    f.k = 1.5f;
    f.fit_k = 1.5f;
    f.bar = 150;
    return f;
}

class Layout : public ::testing::Test {
  protected:
    // Both values outlive a test, so a scale stored by one would still be set when the next
    // begins.
    void TearDown() override {
        ui::display::WINDOW_K.store(0);
        wl::STACK.slot() = 0;
    }
};

TEST_F(Layout, APhoneHeldUprightIsPortraitAndTheArmyWindowStacks) {
    const wl::Frame f = phone();
    ASSERT_TRUE(wl::portrait(f));
    EXPECT_FALSE(wl::sideways(f));
    const float s = wl::portrait_k_for(f, 1);
    // The width decides here: 1080 / 590 is about 1.83 and 2186 / 1092 about 2.0, and the smaller
    // is still above the frame's own 1.5.
    EXPECT_FLOAT_EQ(s, std::fmax(f.k, std::fmin(1080.0f / 590.0f, (2340.0f - 150 - 4) / 1092.0f)));
    wl::Frame scaled = f;
    // `window` sizes by the frame's `k`, so the portrait scale has to be put there first. The
    // result is 1080 x 1999 at x 0, y 96.
    scaled.k = s;
    const gfx::Rect w = wl::window(scaled, 1);
    EXPECT_EQ(w.w, std::round(590 * s));
    EXPECT_EQ(w.h, std::round(1092 * s));
    EXPECT_EQ(w.x, std::round((1080 - w.w) * 0.5f));
    EXPECT_EQ(w.y, std::round(std::fmax(2.0f, (2340 - 150 - w.h) * 0.5f)));
    // Classes 0, 2 and 3 share one scale and rest on the bar.
    EXPECT_EQ(wl::portrait_k_for(f, 0), wl::portrait_k_for(f, 2));
    EXPECT_EQ(wl::portrait_k_for(f, 2), wl::portrait_k_for(f, 3));
    const gfx::Rect b = wl::window(f, 0);
    EXPECT_EQ(b.y, std::round(2340 - 150 - 4 * 2.75f - b.h));
}

TEST_F(Layout, OnTheDesktopNoPlacementAnswersAndTheScaleStays) {
    const wl::Frame f = desktop();
    EXPECT_FALSE(wl::portrait_game(f, 600, 400));
    EXPECT_FALSE(wl::sideways_game(f, 600, 400));
    EXPECT_FALSE(wl::portrait_title(f, 600, 400));
    EXPECT_FALSE(wl::sideways_title(f, 600, 400));
    ui::display::WINDOW_K.store(1.25f);
    // Without a phone placement the stored scale is handed back and also left in place, hence the
    // check of both.
    EXPECT_EQ(wl::window_scale_in(f, true, 600, 400), 1.25f);
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.25f);
    EXPECT_EQ(wl::exit_scale_in(f), 1.25f);
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.25f);
    const gfx::Rect w = wl::window(f, 1);
    // Centred above the bar: (1280 - 836) / 2 = 222 and (800 - 40 - 600) / 2 = 80. The frame's `k`
    // of 1 sets the size, not the stored 1.25.
    EXPECT_EQ(w, (gfx::Rect{222, 80, 836, 600}));
}

TEST_F(Layout, SidewaysFitsTheSafeAreaAndCapsTheHeight) {
    wl::Frame f = phone();
    // Turns the phone on its side, 2340 x 1080; the bar and the densities stay as they were.
    std::swap(f.w, f.h);
    f.large_windows = true;
    f.left = 100;
    f.right = 60;
    f.top = 20;
    ASSERT_TRUE(wl::sideways(f));
    const auto p = wl::sideways_title(f, 836, 600);
    ASSERT_TRUE(p);
    const float aw = 2340 - 160, ah = 1080 - 20 - 150;
    // The area is 2180 x 910, so the height decides: 906 / 600 = 1.51, against about 2.59 for the
    // width. The result is kept between 1.5 and 2.75.
    EXPECT_FLOAT_EQ(p->s,
                    std::fmax(1.5f, std::fmin(std::fmin((aw - 12) / 836, (ah - 4) / 600), 2.75f)));
    // Centred within the safe area, then moved past the left inset of 100.
    EXPECT_FLOAT_EQ(p->x, (aw - p->w) * 0.5f + 100);
    // A window taller than the area is cut to it over the game.
    const auto g = wl::sideways_game(f, 200, 2000);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->h, std::floor(ah));
    // The scale follows the cut height, 910 / 2000 = 0.455, and so may drop below the frame's `k`.
    EXPECT_FLOAT_EQ(g->s, g->h / 2000);
    f.large_windows = false;
    EXPECT_FALSE(wl::sideways_title(f, 836, 600));
}

TEST_F(Layout, OlderGameCoordinatesFollowTheMovedLines) {
    const wl::Frame f = desktop();
    struct Case {
        float y, h, want_y, want_h;
    };
    // The band from 300 to 326 grows from 26 to 28.7 units, a factor of 1.1038462, and now spans
    // 298.65 to 327.35. From 28 down to 300, and again below 326, lengths shrink by 0.9950367;
    // above 28 nothing changes. A value on a border belongs to the part below it.
    const Case cases[] = {
        {300, 10, 298.65f, 10 * 1.1038462f},
        {326, 10, 327.35f, 10 * 0.9950367f},
        {20, 5, 20, 5},
        {28, 2, 28, 2 * 0.9950367f},
        {599, 1, (599 - 326) * 0.9950367f + 327.35f, 0.9950367f},
    };
    for (const auto& c : cases) {
        const gfx::Rect r = wl::at(f, 0, {0, 0}, 10, c.y, 4, c.h);
        EXPECT_FLOAT_EQ(r.y, c.want_y) << c.y;
        EXPECT_FLOAT_EQ(r.h, c.want_h) << c.y;
        EXPECT_FLOAT_EQ(r.x, 10);
    }
    // In portrait the left column moves right, the right part moves down.
    const wl::Frame p = phone();
    const gfx::Rect left = wl::at(p, 1, {5, 7}, 100, 10, 20, 20);
    // The origin is added after scaling: 100 moves right by 171 to 271, and 5 + 271 * 1.5 = 411.5.
    EXPECT_FLOAT_EQ(left.x, 5 + 271 * p.k);
    EXPECT_FLOAT_EQ(left.y, 7 + 10 * p.k);
    const gfx::Rect right = wl::at(p, 1, {0, 0}, 300, 10, 20, 20);
    EXPECT_FLOAT_EQ(right.x, 54 * p.k);
    EXPECT_FLOAT_EQ(right.y, (10 + 420) * p.k);
}

TEST_F(Layout, PanesAndFrameLines) {
    const wl::Frame f = desktop();
    const gfx::Rect w = wl::window(f, 0);
    // The pane ends at the band's moved upper line: 28 + 270.65 = 298.65.
    EXPECT_EQ(wl::upper(f, 0, w), (gfx::Rect{w.x + 248, w.y + 28, 586, 270.65f}));
    EXPECT_EQ(wl::lower_content(f, 0, w), (gfx::Rect{w.x + 256, w.y + 335.35f, 572, 254.65f}));
    const auto lines = wl::frame_lines(f, 0, w, 0.9375f);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x0, w.x + 247);  // the vertical divider first
    EXPECT_EQ(lines[0].x0, lines[0].x1);
    // The last argument shifts both band lines inward, the upper one down and the lower one up.
    EXPECT_FLOAT_EQ(lines[1].y0, w.y + 298.65f + 0.9375f);
    EXPECT_FLOAT_EQ(lines[2].y0, w.y + 298.65f + 28.7f - 0.9375f);
    EXPECT_FALSE(wl::seam_line(f, 1, w, 1));
    const wl::Frame p = phone();
    const gfx::Rect pw = wl::window(p, 1);
    const auto plines = wl::frame_lines(p, 1, pw, 1);
    ASSERT_EQ(plines.size(), 3u);  // two band lines and the seam
    EXPECT_FLOAT_EQ(plines[2].y0, pw.y + 448 * p.k);
    EXPECT_EQ(wl::frame_lines(p, 3, wl::window(p, 3), 1).size(), 1u);
}

TEST_F(Layout, AShortMarketAreaStillHasFourRows) {
    const wl::Frame f = desktop();
    const auto m = wl::market_panes_in(f, {0, 0, 600, 300}, 1);
    // 300 units are too short for the fixed parts, so the count is held at four.
    EXPECT_EQ(m.rows, 4u);
    const auto tall = wl::market_panes_in(f, {0, 0, 600, 2000}, 1);
    const float t = (2000 - 210) - 6 - (6 + 28 + 21 + 145 + 6 + 21 + 65);
    // Here `t` is 1492, and 1492 / 64 gives 23 whole rows; the remainder is shared out, making
    // each about 64.87 high.
    EXPECT_EQ(tall.rows, static_cast<std::uint32_t>(std::floor(t / 64)));
    EXPECT_FLOAT_EQ(tall.row_h, t / tall.rows);
    EXPECT_EQ(tall.buttons[3], (gfx::Rect{390, 2000 - 210, 198, 64}));
}

TEST_F(Layout, TheScaleAndStackComeBackAlsoWhenDrawingFails) {
    ui::display::WINDOW_K.store(0.75f);
    wl::STACK.slot() = 2;
    try {
        // Leaving the block by the exception destroys `keep`, which puts both values back before
        // the handler runs. The saved values are not zero, so a plain reset would not pass.
        wl::KeepScale keep;
        ui::display::WINDOW_K.store(3.0f);
        wl::STACK.slot() = 1;
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui::display::WINDOW_K.load(), 0.75f);
    EXPECT_EQ(wl::STACK.slot(), 2);
}

TEST_F(Layout, TheSafeAreaCountsOnlyWhenItIsWhole) {
    using ui::display::env_safe_area::parse;
    EXPECT_TRUE(parse("1,2,3,4,5,6"));
    EXPECT_TRUE(parse(" 1, 2 ,3,4,5,6,7,8"));
    // Six or eight numbers are accepted but seven are not, and one bad or negative number rejects
    // the whole text.
    EXPECT_FALSE(parse("1,2,3,4,5,6,7"));
    EXPECT_FALSE(parse("1,2,-3,4,5,6"));
    EXPECT_FALSE(parse("1,2,x,4,5,6"));
    EXPECT_FALSE(parse(std::nullopt));
}

}  // namespace
