// Cell arithmetic of the map editor: inclusive cell rectangles, the brush
// square, a building's footprint, the cells a map object covers and the
// flood fill over equal terrain. x is the column from the left, y the row
// from the top; the terrain holds one code per cell at x + y × width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ka/kam.h"

namespace editor::geometry {

// An inclusive rectangle of cells; it may reach beyond the map until clipped.
struct CellRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // The part on a map of width × height cells; none when nothing is left.
    std::optional<CellRect> clip(std::int32_t width, std::int32_t height) const;
    // The n × n square around (x, y); an even size reaches one cell further
    // right and down, and sizes 0 and 1 are the one cell.
    static CellRect brush(std::int32_t x, std::int32_t y, std::uint32_t n);
    // The smallest rectangle holding both cells.
    static CellRect spanning(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    bool operator==(const CellRect&) const = default;
};

// The cells of a building anchored at its bottom-right cell. A building
// stored wider than its (raised) height covers one row more above: its roof.
struct Footprint {
    CellRect main;
    std::optional<CellRect> roof;

    // Width and height are raised to at least 1 for `main`; the roof is
    // decided on the stored width.
    static Footprint of(std::int32_t x, std::int32_t y, std::uint8_t width, std::uint8_t height);

    bool operator==(const Footprint&) const = default;
};

// Hills, mountains and stones: object classes 1 to 8.
bool is_massif(std::uint8_t object_class);

// The cells a map object covers, ending at its own cell: a massif of
// picture p covers max(p / 10, 1) cells a side, anything else one cell.
CellRect object_cover(const ka::kam::Object& object);

// The 4-connected region of the start cell's code, as cell indices in
// ascending order; empty when the terrain is not width × height cells or the
// start lies off the map.
std::vector<std::size_t> flood_region(std::span<const std::uint8_t> terrain, std::uint32_t width,
                                      std::uint32_t height, std::int32_t x, std::int32_t y);

}  // namespace editor::geometry
