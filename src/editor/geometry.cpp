/*
 * Works out which cells a rectangle, brush, building, map object or fill covers, from the
 * arguments alone and with no state kept between calls. Rectangles include both edges, so n cells
 * ending at x start at x - n + 1. Apart from clip and flood_region, the results may reach off the
 * map and need clip before they index terrain.
 */
#include "editor/geometry.h"

#include <algorithm>

namespace editor::geometry {

// A width or height of 0 or less gives none. Columns -2 to 3 on a map 3 wide become 0 to 2.
std::optional<CellRect> CellRect::clip(std::int32_t width, std::int32_t height) const {
    // In 64 bits: width - 1 of the smallest width must not overflow.
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(right, std::int64_t{width} - 1);
    const std::int64_t b = std::min<std::int64_t>(bottom, std::int64_t{height} - 1);
    if (r < l || b < t) return std::nullopt;
    return CellRect{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
                    static_cast<std::int32_t>(r), static_cast<std::int32_t>(b)};
}

CellRect CellRect::brush(std::int32_t x, std::int32_t y, std::uint32_t n) {
    // `s` is the number of steps from first to last cell: n = 4 gives s = 3, h = 1 and columns x -
    // 1 to x + 2.
    const std::int64_t s = n == 0 ? 0 : std::int64_t{n} - 1;
    const std::int64_t h = s / 2;
    auto cell = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return CellRect{cell(x - h), cell(y - h), cell(x - h + s), cell(y - h + s)};
}

CellRect CellRect::spanning(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return CellRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

Footprint Footprint::of(std::int32_t x, std::int32_t y, std::uint8_t width, std::uint8_t height) {
    const std::int32_t w = std::max<std::int32_t>(width, 1);
    const std::int32_t h = std::max<std::int32_t>(height, 1);
    Footprint f;
    f.main = CellRect{x - w + 1, y - h + 1, x, y};
    // A 3 × 2 building at (10, 10) has main columns 8 to 10, rows 9 to 10, and its roof on row 8.
    if (width > h) f.roof = CellRect{x - w + 1, y - h, x, y - h};
    return f;
}

bool is_massif(std::uint8_t object_class) {
    return object_class >= 1 && object_class <= 8;
}

CellRect object_cover(const ka::kam::Object& object) {
    // The division drops the last digit: picture 34 covers 3 cells a side, picture 7 gives 0 and
    // is raised to 1.
    const std::int32_t n = is_massif(object.object_class) ? std::max(object.picture / 10, 1) : 1;
    const std::int32_t x = object.x;
    const std::int32_t y = object.y;
    return CellRect{x - n + 1, y - n + 1, x, y};
}

std::vector<std::size_t> flood_region(std::span<const std::uint8_t> terrain, std::uint32_t width,
                                      std::uint32_t height, std::int32_t x, std::int32_t y) {
    const std::uint64_t cells = std::uint64_t{width} * height;
    if (terrain.size() != cells) return {};
    // A map of width 0 cannot get past here, so `s % w` below never divides by 0.
    if (x < 0 || y < 0 || x >= std::int64_t{width} || y >= std::int64_t{height}) return {};
    const std::size_t w = width;
    const std::size_t start = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
    const std::uint8_t code = terrain[start];

    // Row spans: each seed taken from the stack is widened along its row as
    // far as the code holds, marked whole, and the runs of unmarked cells of
    // the code just above and below it become new seeds. The marks then hold
    // the 4-connected region, read off in ascending order.
    std::vector<std::uint8_t> marked(terrain.size(), 0);
    std::vector<std::size_t> stack{start};
    std::size_t count = 0;
    std::size_t lowest = start;
    std::size_t highest = start;
    auto open = [&](std::size_t i) { return !marked[i] && terrain[i] == code; };
    // One seed per run is enough, since a seed is widened when taken: codes 1 1 0 1 next to a span
    // of 1 give two seeds.
    auto seed_runs = [&](std::size_t from, std::size_t to) {
        bool in_run = false;
        for (std::size_t i = from; i <= to; ++i) {
            const bool o = open(i);
            if (o && !in_run) stack.push_back(i);
            in_run = o;
        }
    };
    while (!stack.empty()) {
        const std::size_t s = stack.back();
        stack.pop_back();
        // A run can be seeded from above and from below before it is marked; skipping it keeps
        // `count` exact.
        if (marked[s]) continue;
        const std::size_t row = s - s % w;
        std::size_t l = s;
        while (l > row && open(l - 1)) --l;
        std::size_t r = s;
        while (r + 1 < row + w && open(r + 1)) ++r;
        std::fill(marked.begin() + static_cast<std::ptrdiff_t>(l),
                  marked.begin() + static_cast<std::ptrdiff_t>(r + 1), std::uint8_t{1});
        count += r - l + 1;
        lowest = std::min(lowest, l);
        highest = std::max(highest, r);
        // The first row has nothing above it and the last nothing below. Diagonal cells get no
        // seed because the range is exactly l to r.
        if (row >= w) seed_runs(l - w, r - w);
        if (row + w < terrain.size()) seed_runs(l + w, r + w);
    }
    std::vector<std::size_t> region;
    region.reserve(count);
    for (std::size_t i = lowest; i <= highest; ++i) {
        if (marked[i]) region.push_back(i);
    }
    return region;
}

}  // namespace editor::geometry
