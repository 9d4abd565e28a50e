/*
 * Finds the part of a picture or layout cell that holds visible pixels and describes it as floats
 * that tie the trimmed rectangle to the full one. Whole pictures go through picture_box, which
 * adds a margin, and packed_cut then shifts the box by the atlas position. Layout cells go through
 * visible once per layer, and cell_trim joins the two results. Both paths end in record, so the
 * field order is set in one place. The functions keep no state between calls.
 */
#include "ui/art/atlas_cut.h"

#include <algorithm>
#include <cstddef>

#include "base/panic.h"

namespace ui::atlas_cut {

namespace {

// Smallest and largest column and row of the visible pixels of a clipped
// cell, relative to the cell; the largest inclusive.
struct Extent {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
};

// The caller must clip columns to the picture's width: only the end of the buffer is tested here,
// so a column too far right would read pixels of the next row.
std::optional<Extent> visible(const ka::gfx::Image& picture, const Cell& cell,
                              std::uint32_t columns, std::uint32_t rows) {
    std::optional<Extent> extent;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            // Index of the pixel's alpha byte. In a picture 10 wide, a cell at (2, 1) with c = 3
            // and r = 0 gives (1 * 10 + 2 + 3) * 4 + 3 = 63.
            const std::size_t at =
                (static_cast<std::size_t>(cell.y + r) * picture.width + cell.x + c) * 4 + 3;
            if (at >= picture.rgba.size() || picture.rgba[at] == 0) continue;
            // The first visible pixel sets all four edges; starting from the zero defaults would
            // pin x0 and y0 to 0.
            if (!extent) {
                extent = Extent{c, r, c, r};
                continue;
            }
            extent->x0 = std::min(extent->x0, c);
            extent->x1 = std::max(extent->x1, c);
            extent->y0 = std::min(extent->y0, r);
            extent->y1 = std::max(extent->y1, r);
        }
    }
    return extent;
}

Cut record(float ax, float ay, float bx0, float by0, float w, float h, float fx, float fy, float fw,
           float fh) {
    return Cut{{ax, ay, w, h}, {bx0, by0}, {w, h}, {fx, fy, fw, fh}, {fw, fh}};
}

}  // namespace

Box picture_box(const ka::gfx::Image& picture, std::optional<std::span<const std::uint8_t>> mask) {
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    if (width == 0 || height == 0) return Box{0, 0, width, height};
    bool any = false;
    std::uint32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            bool counts = index * 4 + 3 < picture.rgba.size() && picture.rgba[index * 4 + 3] != 0;
            // The mask is asked only when the alpha did not count, so it can enlarge the box but
            // not shrink it. It holds one byte a pixel, hence index without the factor 4.
            if (!counts && mask && index < mask->size()) counts = (*mask)[index] != 0;
            if (!counts) continue;
            if (!any) {
                min_x = max_x = x;
                min_y = max_y = y;
                any = true;
                continue;
            }
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
    }
    if (!any) return Box{0, 0, width, height};
    // max_x is inclusive, so + 2 gives the exclusive end plus the margin. Visible columns 3 to 5
    // give 2 to 7, or 2 to 6 when the picture is 6 wide. The test for 0 keeps the unsigned
    // subtraction from wrapping.
    return Box{min_x == 0 ? 0 : min_x - 1, min_y == 0 ? 0 : min_y - 1, std::min(max_x + 2, width),
               std::min(max_y + 2, height)};
}

ka::gfx::Image crop(const ka::gfx::Image& picture, const Box& box) {
    // Equal edges pass and give an empty picture. The size test covers the row iterators below,
    // which would otherwise run past the buffer.
    base::check(
        box.x0 <= box.x1 && box.y0 <= box.y1 && box.x1 <= picture.width &&
            box.y1 <= picture.height &&
            picture.rgba.size() >= static_cast<std::size_t>(picture.width) * picture.height * 4,
        "atlas cut: the box lies outside the picture");
    ka::gfx::Image out;
    out.width = box.x1 - box.x0;
    out.height = box.y1 - box.y0;
    out.rgba.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
    for (std::uint32_t y = box.y0; y < box.y1; ++y) {
        const auto row =
            picture.rgba.begin() +
            static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * picture.width + box.x0) * 4);
        out.rgba.insert(out.rgba.end(), row, row + static_cast<std::ptrdiff_t>(out.width) * 4);
    }
    return out;
}

Cut packed_cut(const Packed& packed) {
    const ka::gfx::Image& picture = *packed.picture;
    const Box box = picture_box(picture, packed.mask);
    const auto w = static_cast<float>(box.x1 - box.x0);
    const auto h = static_cast<float>(box.y1 - box.y0);
    const auto px = static_cast<float>(packed.x);
    const auto py = static_cast<float>(packed.y);
    // For x = 100 and box.x0 = 2 the trimmed rectangle starts at 102, the offset is 2 and the full
    // rectangle starts at 100.
    return record(px + static_cast<float>(box.x0), py + static_cast<float>(box.y0),
                  static_cast<float>(box.x0), static_cast<float>(box.y0), w, h, px, py,
                  static_cast<float>(picture.width), static_cast<float>(picture.height));
}

std::vector<Cut> packed_cuts(std::span<const Packed> pictures) {
    std::vector<Cut> cuts;
    cuts.reserve(pictures.size());
    for (const Packed& packed : pictures) cuts.push_back(packed_cut(packed));
    return cuts;
}

std::optional<CellCut> cell_trim(const ka::gfx::Image& first, const ka::gfx::Image& second,
                                 const Cell& cell) {
    // The comparison comes before the subtraction because the values are unsigned. A height of 100
    // and a cell at y = 90 with height 20 leave 10 rows; a cell starting at or past the edge
    // leaves 0.
    const std::uint32_t rows =
        std::min(first.height > cell.y ? first.height - cell.y : 0U, cell.height);
    const std::uint32_t columns =
        std::min(first.width > cell.x ? first.width - cell.x : 0U, cell.width);
    if (rows == 0 || columns == 0) return std::nullopt;
    std::optional<Extent> a = visible(first, cell, columns, rows);
    std::optional<Extent> b = visible(second, cell, columns, rows);
    if (!a && !b) return std::nullopt;
    // With one layer empty the other's extent is taken as it is; an empty layer must not pull the
    // union towards 0.
    Extent u = a ? *a : *b;
    if (a && b) {
        u.x0 = std::min(a->x0, b->x0);
        u.y0 = std::min(a->y0, b->y0);
        u.x1 = std::max(a->x1, b->x1);
        u.y1 = std::max(a->y1, b->y1);
    }
    // The extent is inclusive, so columns 3 to 5 are 5 + 1 - 3 = 3 wide.
    const auto w = static_cast<float>(u.x1 + 1 - u.x0);
    const auto h = static_cast<float>(u.y1 + 1 - u.y0);
    const auto x = static_cast<float>(cell.x);
    const auto y = static_cast<float>(cell.y);
    // The full size is the cell's own width and height, even where the picture's edge clipped the
    // scan.
    return CellCut{cell.id, cell.index,
                   record(x + static_cast<float>(u.x0), y + static_cast<float>(u.y0),
                          static_cast<float>(u.x0), static_cast<float>(u.y0), w, h, x, y,
                          static_cast<float>(cell.width), static_cast<float>(cell.height))};
}

}  // namespace ui::atlas_cut
