// Shapes drawn top row first into a target and copied onto the window as
// memory against the same shapes drawn on the window.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/blit.h"
#include "gfx/camera.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "ui/battle/frame_keep.h"

namespace {
namespace kept_rows_tests {

using gfx_test::GlTest;

// The window's pixels after `draw`, drawn on the window and drawn top row
// first into a target copied to the window.
std::array<gfx::Image, 2> both_ways(const std::vector<gfx::Vec2>& triangles) {
    const gfx::Color colour{0.9f, 0.6f, 0.3f, 0.7f};
    const auto draw = [&] {
        gfx::clear_background({0.1f, 0.2f, 0.3f, 1.0f});
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
            gfx::draw_triangle(triangles[i], triangles[i + 1], triangles[i + 2], colour);
    };
    draw();
    const gfx::Image plain = gfx::read_screen();
    const auto target = gfx::RenderTarget::make(64, 48, gfx::Filter::Nearest);
    (void)gfx::window_channel_order(target);
    gfx::set_camera(gfx::MatrixCamera{gfx::rows_down_projection(), target, std::nullopt});
    draw();
    gfx::set_default_camera();
    gfx::clear_background(gfx::WHITE);
    const gfx::IRect whole[1] = {{0, 0, 64, 48}};
    EXPECT_TRUE(gfx::blit_parts_to_window(target.texture(), whole, true));
    return {plain, gfx::read_screen()};
}

std::vector<gfx::Vertex> vertices(const std::vector<gfx::Vec2>& points) {
    std::vector<gfx::Vertex> out;
    for (const gfx::Vec2 p : points) out.push_back({{p.x, p.y, 0.0f}, {}, {}, {}});
    return out;
}

TEST_F(GlTest, ShapesOffTheCentreRowsGiveTheWindowsPixelsDrawnTopRowFirst) {
    struct Case {
        const char* name;
        std::vector<gfx::Vec2> triangles;
        bool same;
    };
    const std::vector<Case> cases = {
        {"rows on whole pixels", {{3, 10}, {40, 10}, {40, 20}, {3, 10}, {40, 20}, {3, 20}}, true},
        {"rows between centres",
         {{3.25f, 10.3f},
          {40.6f, 10.3f},
          {40.6f, 20.7f},
          {3.25f, 10.3f},
          {40.6f, 20.7f},
          {3.25f, 20.7f}},
         true},
        // Slanted and upright edges through pixel centres: (2.5, 1.5) lies
        // on the first edge, the third runs down x = 1.5.
        {"edges through centres", {{1.5f, 1}, {19.5f, 10}, {1.5f, 30}}, true},
        {"rows on centres",
         {{3, 10.5f}, {40, 10.5f}, {40, 20.5f}, {3, 10.5f}, {40, 20.5f}, {3, 20.5f}},
         false},
        {"rows within rounding of centres",
         {{3, 10.499f}, {40, 10.499f}, {40, 20.501f}, {3, 10.499f}, {40, 20.501f}, {3, 20.501f}},
         false},
    };
    for (const Case& c : cases) {
        const std::vector<gfx::Vertex> v = vertices(c.triangles);
        EXPECT_EQ(ui::battle_view::rows_down_same(v), c.same) << c.name;
        const auto [plain, kept] = both_ways(c.triangles);
        if (c.same) {
            EXPECT_EQ(plain, kept) << c.name;
        } else {
            // What the check guards against: the level edges take other rows.
            EXPECT_NE(plain, kept) << c.name;
        }
    }
}

}  // namespace kept_rows_tests
}  // namespace
