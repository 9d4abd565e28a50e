// Trimmed boxes of the art atlases' pictures: the part that holds visible
// pixels plus a one-pixel margin, the per-sprite cut records and a copy of a
// rectangle of pixels. Pictures are RGBA rows from the top.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ka/gfx.h"

namespace ui::atlas_cut {

// x1 and y1 exclusive, in picture pixels.
struct Box {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    bool operator==(const Box&) const = default;
};

// A sprite's cut record, in field order: the trimmed part's atlas
// rectangle, its offset inside the full picture, its size, the full
// picture's atlas rectangle and its size.
struct Cut {
    std::array<float, 4> trimmed_rect{};
    std::array<float, 2> offset{};
    std::array<float, 2> trimmed_size{};
    std::array<float, 4> full_rect{};
    std::array<float, 2> full_size{};
    bool operator==(const Cut&) const = default;
};

// A layout cell's identity values and its cut record.
struct CellCut {
    std::uint64_t id = 0;
    std::uint32_t index = 0;
    Cut cut;
    bool operator==(const CellCut&) const = default;
};

// A pixel counts when its alpha is not 0 or, within the mask's length, its
// mask byte is not 0. No counting pixel gives the whole picture.
Box picture_box(const ka::gfx::Image& picture, std::optional<std::span<const std::uint8_t>> mask);

// The pixels of the box as a new picture; a box outside the picture panics.
ka::gfx::Image crop(const ka::gfx::Image& picture, const Box& box);

// One packed picture: the picture, its atlas position and its mask.
struct Packed {
    const ka::gfx::Image* picture = nullptr;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::optional<std::span<const std::uint8_t>> mask;
};

// The cut record of a picture packed at (x, y) of the atlas.
Cut packed_cut(const Packed& packed);
// One cut record per packed picture, in order.
std::vector<Cut> packed_cuts(std::span<const Packed> pictures);

// A cell of a pair of same-sized layout pictures.
struct Cell {
    std::uint64_t id = 0;
    std::uint32_t index = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The cell's record over the union of both layers' visible pixels (no
// margin); none when the cell lies outside the pictures or both are empty.
std::optional<CellCut> cell_trim(const ka::gfx::Image& first, const ka::gfx::Image& second,
                                 const Cell& cell);

}  // namespace ui::atlas_cut
