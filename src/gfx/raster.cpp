/*
 * Turns outline edges into per-pixel coverage in two stages. Curves are cut into straight pieces,
 * and each piece adds signed changes in coverage to the cells of one shared float buffer. A final
 * pass sums that buffer from left to right and top to bottom to get the alphas. Contours must be
 * closed and added before the alphas are read, because only closed contours bring the sum back to
 * zero after their right edge.
 */
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>

namespace gfx {

// The 4 spare cells take what spills past the last row: an edge at x = width writes to cells width
// and width + 1.
Rasterizer::Rasterizer(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), acc_(static_cast<std::size_t>(width) * height + 4, 0.0f) {}

void Rasterizer::line(float x0, float y0, float x1, float y1) {
    // A horizontal edge covers no height, and its slope below would divide by zero.
    if (y0 == y1) return;
    float dir = 1.0f;
    if (y0 > y1) {
        dir = -1.0f;
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    // Moves x along the edge to y = 0: with y0 = -2 and a slope of 0.5, x grows by 1.
    if (y0 < 0.0f) x -= y0 * dxdy;
    const auto w = static_cast<std::int64_t>(width_);
    const auto last = static_cast<std::int64_t>(acc_.size());
    // Only the ends of the buffer are checked, not the ends of a row, so callers keep x within 0
    // to width.
    auto add = [&](std::int64_t at, float v) {
        if (at >= 0 && at < last) acc_[static_cast<std::size_t>(at)] += v;
    };
    const std::int64_t y_end =
        std::min<std::int64_t>(height_, static_cast<std::int64_t>(std::ceil(y1)));
    for (std::int64_t y = std::max<std::int64_t>(0, static_cast<std::int64_t>(y0)); y < y_end;
         ++y) {
        const std::int64_t row = y * w;
        const float fy = static_cast<float>(y);
        const float dy = std::min(fy + 1.0f, y1) - std::max(fy, y0);
        const float xnext = x + dxdy * dy;
        const float d = dy * dir;
        const float a = std::min(x, xnext);
        const float b = std::max(x, xnext);
        const float a_floor = std::floor(a);
        const auto a_i = static_cast<std::int64_t>(a_floor);
        const float b_ceil = std::ceil(b);
        const auto b_i = static_cast<std::int64_t>(b_ceil);
        // The edge stays within one pixel column here. An upright edge at x = 2.25 through a full
        // row adds 0.75 to cell 2 and 0.25 to cell 3, so the running sum reads 0.75, then 1.
        if (b_i <= a_i + 1) {
            const float xmf = 0.5f * (x + xnext) - a_floor;
            add(row + a_i, d - d * xmf);
            add(row + a_i + 1, d * xmf);
        } else {
            // The edge crosses several columns. From x = 0 to 2 in one full row the cells get
            // 0.25, 0.5 and 0.25, with sums of 0.25, 0.75 and 1. Whatever the width, the shares
            // add up to d.
            const float s = 1.0f / (b - a);
            const float a_f = a - a_floor;
            const float a0 = 0.5f * s * (1.0f - a_f) * (1.0f - a_f);
            const float b_f = b - b_ceil + 1.0f;
            const float am = 0.5f * s * b_f * b_f;
            add(row + a_i, d * a0);
            if (b_i == a_i + 2) {
                add(row + a_i + 1, d * (1.0f - a0 - am));
            } else {
                const float a1 = s * (1.5f - a_f);
                add(row + a_i + 1, d * (a1 - a0));
                for (std::int64_t xi = a_i + 2; xi < b_i - 1; ++xi) add(row + xi, d * s);
                const float a2 = a1 + static_cast<float>(b_i - a_i - 3) * s;
                add(row + b_i - 1, d * (1.0f - a2 - am));
            }
            add(row + b_i, d * am);
        }
        x = xnext;
    }
}

void Rasterizer::quad(float x0, float y0, float x1, float y1, float x2, float y2) {
    const float dx = x0 - 2.0f * x1 + x2;
    const float dy = y0 - 2.0f * y1 + y2;
    // The segment count grows with the bend: a second difference of 12 gives 1 + floor(sqrt(36)) =
    // 7, a straight evenly spaced curve gives 1. At i = n, t is exactly 1, so the last piece ends
    // on the end point and leaves no gap.
    const int n = 1 + static_cast<int>(std::floor(std::sqrt(std::sqrt(dx * dx + dy * dy) * 3.0f)));
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const float qx = u * u * x0 + 2.0f * u * t * x1 + t * t * x2;
        const float qy = u * u * y0 + 2.0f * u * t * y1 + t * t * y2;
        line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

void Rasterizer::cubic(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                       float y3) {
    const float d1 = std::hypot(x0 - 2.0f * x1 + x2, y0 - 2.0f * y1 + y2);
    const float d2 = std::hypot(x1 - 2.0f * x2 + x3, y1 - 2.0f * y2 + y3);
    // The sharper of the two bends sets the count for the whole curve.
    const int n = 1 + static_cast<int>(std::floor(std::sqrt(std::max(d1, d2) * 6.0f)));
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const float qx =
            u * u * u * x0 + 3.0f * u * u * t * x1 + 3.0f * u * t * t * x2 + t * t * t * x3;
        const float qy =
            u * u * u * y0 + 3.0f * u * u * t * y1 + 3.0f * u * t * t * y2 + t * t * t * y3;
        line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

std::vector<std::uint8_t> Rasterizer::alphas() const {
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    std::vector<std::uint8_t> out(n);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // The sum is not reset at each row, since closed contours cancel out by then. The absolute
        // value makes the winding direction irrelevant, and the cap at 1 holds where contours
        // overlap.
        sum += acc_[i];
        const float a = std::round(std::min(std::fabs(sum), 1.0f) * 255.0f);
        out[i] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
    }
    return out;
}

}  // namespace gfx
