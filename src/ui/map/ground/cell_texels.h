// The texels of the per-map textures made from the cell bytes: `Cells` and
// `Neighbours` (codes, the low four bits of a byte, as 17 x code), `Flow`
// and `Bank`. Every function checks that the bytes are w x h before it reads
// them and answers nothing otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/map/flow.h"

namespace ui::terrain {

// Texels (x0, y0) to (x1, y1), both corners included; none when x1 < x0 or
// y1 < y0.
struct TexelRect {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = -1;
    std::int32_t y1 = -1;
    std::int64_t width() const { return x1 < x0 ? 0 : std::int64_t{x1} - x0 + 1; }
    std::int64_t height() const { return y1 < y0 ? 0 : std::int64_t{y1} - y0 + 1; }
    bool operator==(const TexelRect&) const = default;
};

// Whether `size` bytes are exactly one per cell of a w x h map, w and h at
// least 1.
bool map_bytes(std::size_t size, std::int64_t w, std::int64_t h);

// (17 x (byte mod 16), 0, 0, 255) per cell of the rectangle, which lies in
// the map; empty when it does not or the bytes are not w x h.
std::vector<std::uint8_t> cell_texels_in(std::span<const std::uint8_t> cells, std::int32_t w,
                                         std::int32_t h, const TexelRect& rect);

// Texel (tx, ty) holds the codes of cells (tx - 1, ty - 1), (tx, ty - 1),
// (tx - 1, ty) and (tx, ty), each clamped into the map, in that channel
// order; row by row over the rectangle.
std::vector<std::uint8_t> neighbour_texels_in(std::span<const std::uint8_t> cells, std::int32_t w,
                                              std::int32_t h, const TexelRect& rect);
// Over (0, 0) to (w + 1, h + 1).
std::vector<std::uint8_t> neighbour_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                           std::int32_t h);

// Per cell: the flow direction as two signed units, the river's drift speed
// and 255 on water bytes (below 3). A field of another length than w x h is
// treated as absent.
std::vector<std::uint8_t> flow_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                      std::int32_t h, std::span<const rules::flow::Dir> flow);

// Per cell: the bank distance (up to 8 cells), wide water off the map's
// outer ring, the safe-cell byte, alpha 255.
std::vector<std::uint8_t> bank_texels(std::span<const std::uint8_t> cells, std::int32_t w,
                                      std::int32_t h);

// A signed unit as a byte: round(clamp(v, -1, 1) x 127 + 128); NaN gives 0
// (float-to-integer conversions saturate, NaN to 0).
std::uint8_t unit_byte(float v);
// A share in [0, 1] as a byte: round(clamp(v, 0, 1) x 255); NaN gives 0.
std::uint8_t share_byte(float v);

}  // namespace ui::terrain
