// The rectangle arithmetic the map tools and the canvas share: inclusive
// cell rectangles, the square a brush covers and a building's footprint.
#pragma once

#include <cstdint>
#include <optional>

namespace studio::geometry {

// A float turned into a cell number: truncated toward zero, clamped to the
// 32-bit range, 0 for NaN. Every conversion of a point to a cell goes
// through it.
std::int32_t to_cell(double v);

// An inclusive rectangle of cells.
struct CellRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // The part inside a width × height map; none when nothing is left.
    static std::optional<CellRect> clip(CellRect r, std::uint32_t width, std::uint32_t height);
    // The square a brush of `size` cells centred on (x, y) covers; an even
    // size reaches one further right and down.
    static CellRect brush(std::int32_t x, std::int32_t y, std::uint32_t size);
    // The smallest rectangle holding both cells.
    static CellRect spanning(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    bool operator==(const CellRect&) const = default;
};

// The cells a building covers with its anchor at its bottom-right cell; a
// building lower than wide has one more row above.
struct Footprint {
    std::optional<CellRect> extra;
    CellRect main;

    static Footprint of(std::int32_t x, std::int32_t y, std::uint8_t width, std::uint8_t height);

    bool operator==(const Footprint&) const = default;
};

}  // namespace studio::geometry
