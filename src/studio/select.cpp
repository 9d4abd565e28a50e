/*
 * Builds cell selections as byte grids stored row after row, then merges, queries and outlines
 * them. Each maker returns a new mask of the full map size, and a shape or start cell that cannot
 * be used leaves it empty; combine then merges such a mask into an existing one in place. The
 * bounds and the outline are both taken from the list of selected cells and depend on its row
 * order. Two fills exist: the wand works by runs because only the resulting set matters, while the
 * flood behind flood_within keeps breadth-first order for its callers. Nothing is kept between
 * calls.
 */
#include "studio/select.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studio::select {

namespace {

std::size_t area(std::uint32_t w, std::uint32_t h) {
    // One factor is widened first so that the product is computed in size_t rather than wrapping
    // at 32 bits.
    return std::size_t{w} * h;
}

// A float turned into a column or row number, saturating (NaN gives 0).
std::int64_t to_index(double v) {
    if (std::isnan(v)) return 0;
    // Just below 2^63 (about 9.22e18), so the clamped value, infinities included, fits the integer
    // and the cast stays defined.
    constexpr double LIMIT = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(v, -LIMIT, LIMIT));
}

// The flood from (x, y) over cells of its code; `allowed` also limits it.
template <class Allowed>
std::vector<std::pair<std::uint32_t, std::uint32_t>> flood(std::span<const std::uint8_t> codes,
                                                           std::uint32_t w, std::uint32_t h,
                                                           std::uint32_t x, std::uint32_t y,
                                                           Allowed allowed) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // Read without a bounds check: the caller must have made sure that the start lies on the map
    // and that codes holds w × h entries.
    const std::uint8_t code = codes[x + std::size_t{y} * w];
    std::vector<std::uint8_t> seen(area(w, h), 0);
    // The result itself is the queue: cells leave it in the order they came.
    out.emplace_back(x, y);
    seen[x + std::size_t{y} * w] = 1;
    // A cell is marked as seen when it is queued, not when it is visited, so one reached from two
    // sides still enters the result once.
    const auto offer = [&](std::uint32_t nx, std::uint32_t ny) {
        const std::size_t i = nx + std::size_t{ny} * w;
        if (seen[i] || codes[i] != code || !allowed(i)) return;
        seen[i] = 1;
        out.emplace_back(nx, ny);
    };
    for (std::size_t head = 0; head < out.size(); ++head) {
        // The pair is copied, not referenced, because offer appends to the same vector and may
        // move its storage.
        const auto [cx, cy] = out[head];
        if (cx > 0) offer(cx - 1, cy);
        if (cx + 1 < w) offer(cx + 1, cy);
        if (cy > 0) offer(cx, cy - 1);
        if (cy + 1 < h) offer(cx, cy + 1);
    }
    return out;
}

}  // namespace

Mask Mask::empty(std::uint32_t width, std::uint32_t height) {
    return Mask{std::vector<std::uint8_t>(area(width, height), 0), width, height};
}

Mask Mask::all(std::uint32_t width, std::uint32_t height) {
    return Mask{std::vector<std::uint8_t>(area(width, height), 1), width, height};
}

Mask Mask::of_rect(std::uint32_t width, std::uint32_t height, geometry::CellRect rect) {
    Mask m = empty(width, height);
    // Both edges of the clipped rectangle are inclusive: left 2 and right 4 fill 4 - 2 + 1 = 3
    // cells in each row.
    const auto r = geometry::CellRect::clip(rect, width, height);
    if (!r) return m;
    for (std::int64_t y = r->top; y <= r->bottom; ++y)
        std::fill_n(m.cells.begin() + static_cast<std::ptrdiff_t>(r->left + y * width),
                    r->right - r->left + 1, std::uint8_t{1});
    return m;
}

Mask Mask::of_polygon(std::uint32_t width, std::uint32_t height,
                      std::span<const std::pair<double, double>> points) {
    Mask m = empty(width, height);
    if (points.size() < 3) return m;
    // The box around the points limits which cells are tested. NaN coordinates are skipped; if an
    // axis has no other values, its limits stay at the infinities, the start lands beyond the end
    // and the loops do not run.
    double lx = INFINITY, gx = -INFINITY, ly = INFINITY, gy = -INFINITY;
    for (const auto& [px, py] : points) {
        if (!std::isnan(px)) lx = std::min(lx, px), gx = std::max(gx, px);
        if (!std::isnan(py)) ly = std::min(ly, py), gy = std::max(gy, py);
    }
    const std::int64_t x0 = std::max<std::int64_t>(to_index(std::floor(lx)), 0);
    const std::int64_t x1 = std::min<std::int64_t>(to_index(std::ceil(gx)), width);
    const std::int64_t y0 = std::max<std::int64_t>(to_index(std::floor(ly)), 0);
    const std::int64_t y1 = std::min<std::int64_t>(to_index(std::ceil(gy)), height);
    for (std::int64_t j = y0; j < y1; ++j) {
        const double cy = static_cast<double>(j) + 0.5;
        for (std::int64_t i = x0; i < x1; ++i) {
            const double cx = static_cast<double>(i) + 0.5;
            bool inside = false;
            // Casts a ray to the right from the cell centre and flips at each side it crosses;
            // prev starts at the last point so that the outline closes itself. For the square
            // (1,1), (3,1), (3,3), (1,3) and the centre (1.5, 1.5), the side at x = 3 flips once
            // and the side at x = 1 lies behind, so the cell is inside.
            for (std::size_t k = 0, prev = points.size() - 1; k < points.size(); prev = k++) {
                const auto [xk, yk] = points[k];
                const auto [xp, yp] = points[prev];
                // Skips sides with both ends on the same side of the centre line. This also drops
                // horizontal sides, so the division below never has a zero divisor.
                if ((yk > cy) == (yp > cy)) continue;
                const double at = (cy - yk) * (xp - xk) / (yp - yk) + xk;
                if (cx < at) inside = !inside;
            }
            if (inside) m.cells[static_cast<std::size_t>(i + j * width)] = 1;
        }
    }
    return m;
}

Mask Mask::of_wand(std::span<const std::uint8_t> codes, std::uint32_t width, std::uint32_t height,
                   std::int64_t x, std::int64_t y, bool contiguous) {
    Mask m = empty(width, height);
    // The range checks come before the casts to 32 bits, so a negative or oversized position is
    // rejected instead of wrapping onto a real cell.
    if (codes.size() != area(width, height) || x < 0 || y < 0 || x >= width || y >= height)
        return m;
    const auto cx = static_cast<std::uint32_t>(x), cy = static_cast<std::uint32_t>(y);
    if (!contiguous) {
        const std::uint8_t code = codes[cx + std::size_t{cy} * width];
        for (std::size_t i = 0; i < codes.size(); ++i) m.cells[i] = codes[i] == code ? 1 : 0;
        return m;
    }
    // The cells reached through side neighbours, filled a row run at a time
    // (the set is the flood's; only its order differs): each seed's run is
    // widened left and right, and the rows above and below give new seeds.
    const std::uint8_t code = codes[cx + std::size_t{cy} * width];
    // The mask doubles as the visited record: a filled cell is no longer open, which is what ends
    // the loop.
    const auto open = [&](std::size_t i) { return m.cells[i] == 0 && codes[i] == code; };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seeds{{cx, cy}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        const std::size_t row = std::size_t{sy} * width;
        // A seed may have been filled by another run since it was pushed, so it is tested again
        // here.
        if (!open(row + sx)) continue;
        std::uint32_t left = sx, right = sx;
        while (left > 0 && open(row + left - 1)) --left;
        while (right + 1 < width && open(row + right + 1)) ++right;
        std::fill(m.cells.begin() + static_cast<std::ptrdiff_t>(row + left),
                  m.cells.begin() + static_cast<std::ptrdiff_t>(row + right + 1), std::uint8_t{1});
        // Signed 64-bit rows let the row above row 0 become -1 and be skipped instead of wrapping.
        for (const std::int64_t ny : {std::int64_t{sy} - 1, std::int64_t{sy} + 1}) {
            if (ny < 0 || ny >= height) continue;
            const std::size_t nrow = static_cast<std::size_t>(ny) * width;
            // One seed for each run of open cells along the filled run.
            bool in_run = false;
            // Only the columns of the filled run are scanned; a seed's run is widened past them
            // once it is popped. With a run over columns 2 to 6 and open cells at 2, 3 and 5 in
            // the next row, the seeds are 2 and 5.
            for (std::uint32_t x0 = left; x0 <= right; ++x0) {
                const bool o = open(nrow + x0);
                if (o && !in_run) seeds.emplace_back(x0, static_cast<std::uint32_t>(ny));
                in_run = o;
            }
        }
    }
    return m;
}

void Mask::combine(const Mask& shape, std::uint8_t mode) {
    // Returning early also keeps the current selection under Replace when the shape does not fit.
    if (shape.cells.size() != cells.size() || cells.empty()) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (mode == Replace)
            cells[i] = shape.cells[i];
        else if (mode == Add)
            cells[i] = cells[i] == 1 ? 1 : shape.cells[i];
        else
            cells[i] = cells[i] == 1 && shape.cells[i] != 1 ? 1 : 0;
    }
}

bool Mask::get(std::int64_t x, std::int64_t y) const {
    // Positions off the grid count as not selected, so callers can ask about neighbours at -1 or
    // at the width without checking first.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return cells[static_cast<std::size_t>(x + y * std::int64_t{width})] == 1;
}

std::size_t Mask::count() const {
    std::size_t n = 0;
    // Summing the bytes gives the number of selected cells only while each byte is 0 or 1; code
    // that writes cells directly must keep to that.
    for (std::uint8_t c : cells) n += c;
    return n;
}

bool Mask::is_empty() const {
    return std::find(cells.begin(), cells.end(), 1) == cells.end();
}

std::vector<Cell> Mask::cells_of() const {
    std::vector<Cell> out;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (cells[x + std::size_t{y} * width] == 1) out.emplace_back(x, y);
    return out;
}

std::optional<geometry::CellRect> Mask::bounds() const {
    std::optional<geometry::CellRect> r;
    for (const auto& [x, y] : cells_of()) {
        const auto cx = static_cast<std::int32_t>(x), cy = static_cast<std::int32_t>(y);
        if (!r) {
            // The cells arrive row by row from the top, so the first one already has the smallest
            // y and top needs no update later. Left does, since a lower row may start further
            // left. An empty mask gives no rectangle.
            r = geometry::CellRect{cx, cy, cx, cy};
            continue;
        }
        r->left = std::min(r->left, cx);
        r->right = std::max(r->right, cx);
        r->bottom = std::max(r->bottom, cy);
    }
    return r;
}

std::vector<Edge> Mask::outline() const {
    std::vector<Edge> out;
    for (const auto& [x64, y64] : cells_of()) {
        const auto x = static_cast<std::int32_t>(x64), y = static_cast<std::int32_t>(y64);
        // The four edges run clockwise on screen with y pointing down, so the selected cell is on
        // the right of its edge. Cell (2, 3) alone gives (2,3)-(3,3), (3,3)-(3,4), (3,4)-(2,4) and
        // (2,4)-(2,3). Two selected neighbours give no edge between them, so a pair side by side
        // has 6 edges, not 8.
        if (!get(x64, y64 - 1)) out.push_back({x, y, x + 1, y});
        if (!get(x64 + 1, y64)) out.push_back({x + 1, y, x + 1, y + 1});
        if (!get(x64, y64 + 1)) out.push_back({x + 1, y + 1, x, y + 1});
        if (!get(x64 - 1, y64)) out.push_back({x, y + 1, x, y});
    }
    return out;
}

std::vector<Cell> keep_inside(std::vector<Cell> cells, const Mask* mask) {
    if (!mask) return cells;
    std::erase_if(cells, [&](const Cell& c) { return !mask->get(c.first, c.second); });
    return cells;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> flood_within(
    std::span<const std::uint8_t> codes, std::uint32_t width, std::uint32_t height, std::uint32_t x,
    std::uint32_t y, const Mask& mask) {
    // These checks are what the unchecked reads in flood rely on; a width or height of 0 also ends
    // here, before the division by width below.
    if (x >= width || y >= height || codes.size() != area(width, height)) return {};
    if (!mask.get(x, y)) return {};
    // Cells beyond the mask's own size are never selected.
    const auto allowed = [&](std::size_t i) {
        // The index is split by the map's width and looked up by position, because the mask may
        // have a different width and the same index would then mean another cell.
        const std::uint32_t cx = static_cast<std::uint32_t>(i % width);
        const std::uint32_t cy = static_cast<std::uint32_t>(i / width);
        return mask.get(cx, cy);
    };
    return flood(codes, width, height, x, y, allowed);
}

}  // namespace studio::select
