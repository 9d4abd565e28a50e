/*
 * Computes cell rectangles in 64-bit integers and narrows the results through `clamp64`, so a sum
 * near the end of the 32-bit range stops at the limit instead of overflowing. `to_cell` does the
 * same for floating-point input. The functions keep no state.
 */
#include "studio/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studio::geometry {

namespace {

using Limits = std::numeric_limits<std::int32_t>;

// Sums and differences of cell numbers, kept in the 32-bit range.
std::int32_t clamp64(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, Limits::min(), Limits::max()));
}

}  // namespace

std::int32_t to_cell(double v) {
    // NaN and out-of-range values must be caught before the cast, which is undefined for them.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(Limits::min())) return Limits::min();
    if (v >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<std::int32_t>(v);
}

std::optional<CellRect> CellRect::clip(CellRect r, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    const std::int64_t right = std::min<std::int64_t>(r.right, std::int64_t{width} - 1);
    const std::int64_t bottom = std::min<std::int64_t>(r.bottom, std::int64_t{height} - 1);
    const std::int64_t left = std::max<std::int64_t>(r.left, 0);
    const std::int64_t top = std::max<std::int64_t>(r.top, 0);
    // Also catches a rectangle given with its sides swapped.
    if (right < left || bottom < top) return std::nullopt;
    return CellRect{clamp64(left), clamp64(top), clamp64(right), clamp64(bottom)};
}

// Size 4 at x = 10 gives s = 3 and d = 1, so columns 9 to 12. Size 0 covers one cell, like size 1.
CellRect CellRect::brush(std::int32_t x, std::int32_t y, std::uint32_t size) {
    const std::int64_t s = size == 0 ? 0 : std::int64_t{size} - 1;
    const std::int64_t d = s / 2;
    return CellRect{clamp64(std::int64_t{x} - d), clamp64(std::int64_t{y} - d),
                    clamp64(std::int64_t{x} + s - d), clamp64(std::int64_t{y} + s - d)};
}

CellRect CellRect::spanning(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return CellRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// A 3 by 2 building at (5, 5) has columns 3 to 5 and rows 4 to 5 in `main`, and row 3 in `extra`.
// A zero side counts as 1.
Footprint Footprint::of(std::int32_t x, std::int32_t y, std::uint8_t width, std::uint8_t height) {
    const std::int64_t w = std::max<std::int64_t>(width, 1);
    const std::int64_t h = std::max<std::int64_t>(height, 1);
    Footprint f;
    f.main = CellRect{clamp64(x - w + 1), clamp64(y - h + 1), x, y};
    if (h < w) f.extra = CellRect{clamp64(x - w + 1), clamp64(y - h), x, clamp64(y - h)};
    return f;
}

}  // namespace studio::geometry
