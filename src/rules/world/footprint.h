// The cells a place stands on and where a bridge picture hangs: one
// footprint rule (w columns, h rows plus one when h < w, left and up from
// the anchor) for everything that walks a place's cells, and the anchor
// offsets of the two bridge pictures.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "rules/map/map.h"

namespace rules::world {

struct Location;

// A place's footprint: `columns` x `rows` cells ending at `anchor`, the
// cells (anchor.x - i, anchor.y - j) for i < columns, j < rows.
struct Footprint {
    map::Tile anchor;
    std::int64_t columns = 0;  // w; never below 0
    std::int64_t rows = 0;     // h, plus 1 when h < w; never below 0

    // The most columns and rows `cells` walks next to the anchor, so that a
    // size read from a broken file costs nothing.
    static constexpr std::int64_t WALK = 256;

    static Footprint of(map::Tile anchor, std::int32_t w, std::int32_t h);
    static Footprint of(const Location& location);

    bool empty() const { return columns == 0 || rows == 0; }
    std::int64_t left() const { return std::int64_t{anchor.x} - columns + 1; }
    std::int64_t top() const { return std::int64_t{anchor.y} - rows + 1; }
    bool contains(map::Tile cell) const;

    // Every cell, the top row first and each row from left to right; of a
    // footprint wider or taller than WALK only the WALK columns and rows
    // nearest the anchor.
    std::vector<map::Tile> cells() const;
    // The cells inside the box x0..x1, y0..y1 (both ends in), in the same
    // order; only the box is visited.
    std::vector<map::Tile> cells_within(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                        std::int64_t y1) const;
};

// The rows of a footprint w wide and h tall: h, plus 1 when h < w.
std::int64_t footprint_rows(std::int32_t w, std::int32_t h);

// The anchor offset in source pixels of a building picture (type,
// variant): the stone (13) and wooden (14) bridges below variant 10 have
// one of their own, every other picture (0, 0).
std::pair<std::int32_t, std::int32_t> bridge_anchor(std::uint8_t type, std::uint8_t variant);

}  // namespace rules::world
