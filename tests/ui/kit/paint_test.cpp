// The shapes the paint log records for the ellipse, the circle outline and
// the turned regular polygon.
#include "ui/kit/paint.h"

#include <gtest/gtest.h>

namespace {

namespace paint = ui::paint;

TEST(PaintLog, EllipseCircleOutlineAndPolygon) {
    paint::LOG.slot().emplace();
    const gfx::Color c{0.1f, 0.2f, 0.3f, 0.4f};
    paint::ellipse(10, 20, 5, 2, c);
    paint::circle_outline(1, 2, 3, 1.5f, c);
    paint::polygon(7, 8, 4, 6, 45, c);
    const std::vector<paint::Shape> want = {
        {.kind = paint::Kind::Ellipse, .rect = {10, 20, 5, 2}, .color = c},
        {.kind = paint::Kind::CircleOutline, .rect = {1, 2, 3, 3}, .color = c, .thickness = 1.5f},
        {.kind = paint::Kind::Polygon, .rect = {7, 8, 6, 4}, .color = c, .thickness = 45},
    };
    EXPECT_EQ(*paint::LOG.slot(), want);
    paint::LOG.slot().reset();
}

}  // namespace
