// Cell selections of the shown map: masks made from a rectangle, a free
// outline or the magic wand, combined with the current selection, asked
// about, outlined, and used to limit cells and fills.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "studio/geometry.h"

namespace studio::select {

using Cell = std::pair<std::int64_t, std::int64_t>;

// How a new shape meets the current selection; any other value subtracts.
enum Mode : std::uint8_t { Replace = 0, Add = 1, Subtract = 2 };

// One border edge between two cell corners (the corner (x, y) is the
// top-left corner of cell (x, y)).
struct Edge {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Edge&) const = default;
};

struct Mask {
    std::vector<std::uint8_t> cells;  // 1 selected, 0 not; x + y × width
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    static Mask empty(std::uint32_t width, std::uint32_t height);
    static Mask all(std::uint32_t width, std::uint32_t height);
    static Mask of_rect(std::uint32_t width, std::uint32_t height, geometry::CellRect rect);
    // The cells whose centres lie inside the outline (even-odd rule).
    static Mask of_polygon(std::uint32_t width, std::uint32_t height,
                           std::span<const std::pair<double, double>> points);
    // The cells of the code at (x, y): all of them, or those reached from
    // it through side neighbours.
    static Mask of_wand(std::span<const std::uint8_t> codes, std::uint32_t width,
                        std::uint32_t height, std::int64_t x, std::int64_t y, bool contiguous);

    // Nothing changes when the byte counts differ or are 0.
    void combine(const Mask& shape, std::uint8_t mode);

    bool get(std::int64_t x, std::int64_t y) const;
    std::size_t count() const;
    bool is_empty() const;
    std::vector<Cell> cells_of() const;
    std::optional<geometry::CellRect> bounds() const;
    // For each selected cell, rows from the top: its top, right, bottom and
    // left edges where the neighbour is off the map or not selected.
    std::vector<Edge> outline() const;

    bool operator==(const Mask&) const = default;
};

// The cells inside the mask, in their order; all of them without one.
std::vector<Cell> keep_inside(std::vector<Cell> cells, const Mask* mask);

// The cells of the start cell's code connected to it through side
// neighbours inside the mask, in the order a breadth-first flood takes them
// (left, right, up, down); empty when the start is not selected.
std::vector<std::pair<std::uint32_t, std::uint32_t>> flood_within(
    std::span<const std::uint8_t> codes, std::uint32_t width, std::uint32_t height, std::uint32_t x,
    std::uint32_t y, const Mask& mask);

}  // namespace studio::select
