/*
 * Packs per-cell map data into byte vectors of four channels per texel, row by row with x running
 * fastest. Each builder first checks that the cell count matches the map's size and returns an
 * empty vector when it does not, so callers must expect an empty result. Cell codes go through one
 * shared encoding, which keeps the same code at the same byte in the cell and neighbour texels.
 */
#include "ui/map/ground/cell_texels.h"

#include <algorithm>
#include <cmath>

#include "ui/map/ground/road_bake.h"
#include "ui/map/ground/water.h"

namespace ui::terrain {
namespace {

// Spreads the low four bits over the whole byte: code 3 gives 51 and 15 gives 255. Code 16 wraps
// to 0, so only 0 to 15 stay distinct.
std::uint8_t code_byte(std::uint8_t c) {
    return static_cast<std::uint8_t>(17 * (c % 16));
}

}  // namespace

// The sign tests come first because a negative size cast to unsigned would become huge. They also
// refuse an empty map.
bool map_bytes(std::size_t size, std::int64_t w, std::int64_t h) {
    return w >= 1 && h >= 1 &&
           static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) == size;
}

// Maps -1 to 1, 0 to 128 and 1 to 255. NaN is caught first, since clamp would let it through and
// casting it to an integer is undefined; its byte 0 is one that no number yields.
std::uint8_t unit_byte(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(v, -1.0f, 1.0f) * 127.0f + 128.0f));
}

std::uint8_t share_byte(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::vector<std::uint8_t> cell_texels_in(std::span<const std::uint8_t> cells, std::int32_t w,
                                         std::int32_t h, const TexelRect& rect) {
    if (!map_bytes(cells.size(), w, h)) return {};
    // Both ends of the rect are inclusive, so x1 may be at most w - 1. The cells are read without
    // clamping, and this test keeps the index inside the map.
    if (rect.x0 < 0 || rect.y0 < 0 || rect.x1 >= w || rect.y1 >= h) return {};
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(rect.width() * rect.height() * 4));
    for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
            const std::uint8_t c = cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(x)];
            out.insert(out.end(), {code_byte(c), 0, 0, 255});
        }
    }
    return out;
}

// Each texel holds the four cells that meet at its upper-left corner: texel (2, 1) reads cells (1,
// 0), (2, 0), (1, 1) and (2, 1), in channel order.
std::vector<std::uint8_t> neighbour_texels_in(std::span<const std::uint8_t> cells, std::int32_t w,
                                              std::int32_t h, const TexelRect& rect) {
    if (!map_bytes(cells.size(), w, h)) return {};
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(rect.width() * rect.height() * 4));
    // Positions off the map take the nearest edge cell, so the rect may reach past the map; texel
    // (0, 0) reads cell (0, 0) four times.
    auto at = [&](std::int64_t x, std::int64_t y) {
        x = std::clamp<std::int64_t>(x, 0, w - 1);
        y = std::clamp<std::int64_t>(y, 0, h - 1);
        return code_byte(cells[static_cast<std::size_t>(y * w + x)]);
    };
    for (std::int64_t ty = rect.y0; ty <= rect.y1; ++ty) {
        for (std::int64_t tx = rect.x0; tx <= rect.x1; ++tx) {
            out.insert(out.end(), {at(tx - 1, ty - 1), at(tx, ty - 1), at(tx - 1, ty), at(tx, ty)});
        }
    }
    return out;
}

std::vector<std::uint8_t> neighbour_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                           std::int32_t h) {
    return neighbour_texels_in(cells, w, h, {0, 0, w + 1, h + 1});
}

std::vector<std::uint8_t> flow_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                      std::int32_t h, std::span<const rules::flow::Dir> flow) {
    if (!map_bytes(cells.size(), w, h)) return {};
    // Flow counts only with one direction per cell. Otherwise the direction bytes are 128, the
    // same as unit_byte(0), and the speed is 0.
    const bool whole = flow.size() == cells.size();
    std::vector<float> speed;
    if (whole) speed = water::river_speed(cells, w, h, flow);
    std::vector<std::uint8_t> out(cells.size() * 4);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::uint8_t* t = out.data() + i * 4;
        t[0] = whole ? unit_byte(flow[i].x) : 128;
        t[1] = whole ? unit_byte(flow[i].y) : 128;
        // The bound also covers the empty `speed` left when there is no whole flow.
        t[2] = i < speed.size() ? share_byte(speed[i]) : 0;
        t[3] = cells[i] < 3 ? 255 : 0;
    }
    return out;
}

std::vector<std::uint8_t> bank_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                      std::int32_t h) {
    if (!map_bytes(cells.size(), w, h)) return {};
    const auto d = water::bank_distance(cells, w, h);
    // Works on the distances just computed, so bank_distance has to run first.
    const auto wide = water::wide_water(d, w, h);
    const auto safe = road_bake::safe_cells(cells, w, h);
    std::vector<std::uint8_t> out(cells.size() * 4);
    const std::size_t W = static_cast<std::size_t>(w);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t x = i % W;
        const std::size_t y = i / W;
        // Cells on the map's outer edge never count as wide; in a map one cell across that is
        // every cell.
        const bool ring = x == 0 || x + 1 == W || y == 0 || y + 1 == static_cast<std::size_t>(h);
        std::uint8_t* t = out.data() + i * 4;
        // Capped at 8 so that the scaled value tops out at 255; a distance of 3 gives 95.6, stored
        // as 96.
        const float dist = static_cast<float>(std::min<std::uint32_t>(d[i], 8));
        t[0] = static_cast<std::uint8_t>(std::round(dist * 0.125f * 255.0f));
        t[1] = wide[i] == 1 && !ring ? 255 : 0;
        t[2] = safe[i];
        t[3] = 255;
    }
    return out;
}

}  // namespace ui::terrain
