// The weather's per-cell masks, their boxes and the map's weather seed,
// built with the terrain layer's cell textures: which cells carry snow,
// swamp rain, heat and ash (the weather mask) and lowland rain (the lowland
// mask), one RGBA8 texel a cell, row by row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/core/cell_box.h"

namespace ui::weather {

// A box of cells, x1 and y1 exclusive.
using Box = CellBox;

// One box a plane: snow (weather red), swamp (weather green), heat (weather
// blue), ash (weather alpha), lowland (lowland red). Absent where no cell
// of the plane is above 1.
using MaskBoxes = std::array<std::optional<Box>, 5>;

struct MaskTexels {
    std::vector<std::uint8_t> weather;
    std::vector<std::uint8_t> lowland;
};

// The two masks of the codes, 4 bytes a cell each. In the holiday look
// every land code (3 to 15) carries snow.
MaskTexels mask_texels(std::span<const std::uint8_t> codes, bool holiday);

// The five boxes of the masks of a map `width` cells wide; the lowland plane
// reads only the cells its buffer holds. A width of 0 gives none.
MaskBoxes mask_boxes(std::span<const std::uint8_t> weather, std::span<const std::uint8_t> lowland,
                     std::uint32_t width);

// FNV-1a 64 over the width, the height (4 little-endian bytes each) and the
// codes in cell order.
std::uint64_t map_seed(std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> codes);

}  // namespace ui::weather
