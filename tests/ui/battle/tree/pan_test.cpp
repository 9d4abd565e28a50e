// The web's pan and zoom step, the tap on empty space and the line view's
// first scroll, on given inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "tree_fixture.h"
#include "ui/battle/tree/state.h"

namespace tree_pan_test {

namespace evo = ui::evo_tree;

evo::PanFrame frame() {
    evo::PanFrame f;
    f.width = 400;
    f.height = 300;
    f.u = 1;
    f.zmin = 10;
    f.zmax = 120;
    f.zfit = 25;
    f.centre = {200, 150};
    f.pointer = {200, 150};
    f.over = true;
    f.bound = 5;
    return f;
}

evo::WebPan placed(gfx::Vec2 offset, float zoom) {
    return evo::WebPan{std::nullopt, offset, zoom, true};
}

TEST(TreePan, TheFirstFrameFramesTheFocus) {
    const evo::Model m =
        evo::model_of(tree_test::content_of({{1, {2, 3, 4}}, {2, {}}, {3, {}}, {4, {}}}));
    evo::PanFrame f = frame();
    f.model = &m;
    f.focus = 2;
    evo::WebPan pan;
    bool fit = false;
    evo::pan_step(pan, fit, f);
    const auto view = evo::open_view(m.radial, m.graph.children, 2);
    ASSERT_TRUE(view);
    EXPECT_TRUE(pan.fitted);
    EXPECT_NEAR(pan.offset.x, std::clamp(view->centre.x, -5.0f, 5.0f), 1e-5);
    EXPECT_FLOAT_EQ(pan.zoom, std::min(64.0f, 300 * 0.9f / (2 * view->radius + 2)));
    // Without a place: the origin, q = 4, then clamped to the limits.
    evo::WebPan none;
    f.focus = 99;
    f.compact = true;
    f.zmax = 40;
    evo::pan_step(none, fit, f);
    EXPECT_EQ(none.offset, (gfx::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(none.zoom, 40.0f) << "min(44, 300 * 0.9 / 4) clamped to 40";
    // A pending fit wins and is consumed.
    evo::WebPan again;
    fit = true;
    evo::pan_step(again, fit, f);
    EXPECT_FALSE(fit);
    EXPECT_EQ(again.zoom, 25.0f);
    EXPECT_EQ(again.offset, (gfx::Vec2{0, 0}));
}

TEST(TreePan, TheWheelZoomsAboutThePointer) {
    bool fit = false;
    evo::PanFrame f = frame();
    f.pointer = {260, 120};
    f.wheel = 1;
    // At the largest zoom nothing changes.
    evo::WebPan top = placed({1, -1}, 120);
    evo::pan_step(top, fit, f);
    EXPECT_EQ(top, placed({1, -1}, 120));
    // Elsewhere the web point under the pointer stays there.
    evo::WebPan pan = placed({1, -1}, 40);
    const auto under = [&](const evo::WebPan& p) {
        return gfx::Vec2{p.offset.x + (f.pointer.x - f.centre.x) / p.zoom,
                         p.offset.y + (f.pointer.y - f.centre.y) / p.zoom};
    };
    const gfx::Vec2 before = under(pan);
    evo::pan_step(pan, fit, f);
    EXPECT_FLOAT_EQ(pan.zoom, 40 * 1.15f);
    EXPECT_NEAR(under(pan).x, before.x, 1e-5);
    EXPECT_NEAR(under(pan).y, before.y, 1e-5);
    // Not over the area: no zoom.
    f.over = false;
    evo::WebPan off = placed({0, 0}, 40);
    evo::pan_step(off, fit, f);
    EXPECT_EQ(off.zoom, 40.0f);
}

TEST(TreePan, APressIsATapUntilItMovesPast8u) {
    bool fit = false;
    evo::PanFrame f = frame();
    f.u = 2;
    evo::WebPan pan = placed({0, 0}, 50);
    f.pressed = true;
    f.pointer = {100, 100};
    EXPECT_FALSE(evo::pan_step(pan, fit, f));
    ASSERT_TRUE(pan.press);
    f.pressed = false;
    f.pointer = {110, 106};  // 11.7 < 16
    EXPECT_FALSE(evo::pan_step(pan, fit, f));
    EXPECT_EQ(pan.offset, (gfx::Vec2{0, 0}));
    f.released = true;
    EXPECT_EQ(evo::pan_step(pan, fit, f), std::optional(gfx::Vec2{100, 100}));
    EXPECT_FALSE(pan.press);

    // Past 8 u it drags from then on, and its release is no tap.
    f.released = false;
    f.pressed = true;
    f.pointer = {100, 100};
    evo::pan_step(pan, fit, f);
    f.pressed = false;
    f.pointer = {120, 100};
    evo::pan_step(pan, fit, f);
    EXPECT_FLOAT_EQ(pan.offset.x, -20.0f / 50);
    f.pointer = {121, 100};
    evo::pan_step(pan, fit, f);
    EXPECT_FLOAT_EQ(pan.offset.x, -21.0f / 50);
    f.released = true;
    EXPECT_FALSE(evo::pan_step(pan, fit, f));
    EXPECT_FALSE(pan.press);

    // No press over the corner button or while input is held elsewhere.
    f.released = false;
    f.pressed = true;
    f.over_button = true;
    evo::pan_step(pan, fit, f);
    EXPECT_FALSE(pan.press);
    f.over_button = false;
    f.held = true;
    evo::pan_step(pan, fit, f);
    EXPECT_FALSE(pan.press);
}

TEST(TreePan, TheOffsetStaysWithinTheOuterRing) {
    bool fit = false;
    evo::PanFrame f = frame();
    evo::WebPan pan = placed({0, 0}, 10);
    f.pan = {-5000, 9000};  // far to the right and up
    evo::pan_step(pan, fit, f);
    EXPECT_EQ(pan.offset, (gfx::Vec2{5, -5}));
}

TEST(TreePan, AnEmptyTapZoomsInOnlyWhenZoomedOut) {
    const gfx::Vec2 c{200, 150};
    evo::WebPan wide = placed({1, 1}, 30);
    evo::tap_zoom(wide, {260, 150}, c, 1, 10, 120);
    EXPECT_EQ(wide, placed({1, 1}, 30));
    evo::WebPan close = placed({1, 1}, 20);
    evo::tap_zoom(close, {260, 150}, c, 1, 10, 120);
    EXPECT_EQ(close, placed({4, 1}, 40));
    evo::WebPan capped = placed({0, 0}, 20);
    evo::tap_zoom(capped, {200, 150}, c, 1, 10, 35);
    EXPECT_EQ(capped.zoom, 35.0f);
}

TEST(TreeScroll, FirstScroll) {
    struct Case {
        float content;
        float view;
        std::optional<std::pair<float, float>> focus;
        float want;
    };
    const Case cases[] = {
        {100, 300, std::nullopt, 0},  // short: nothing to scroll
        {100, 300, std::pair{10.0f, 50.0f}, 0},
        {500, 200, std::nullopt, 300},  // no focus: the end
        {500, 200, std::pair{120.0f, 180.0f}, 120},
        {500, 200, std::pair{20.0f, 60.0f}, 20},
        {500, 200, std::pair{450.0f, 520.0f}, 300},
        {900, 200, std::pair{300.0f, 1000.0f}, 300},  // a box below the end: its top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evo::first_scroll(c.content, c.view, c.focus), c.want)
            << c.content << " " << c.view;
    }
}

}  // namespace tree_pan_test
