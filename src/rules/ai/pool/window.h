// Flood windows: the square around an army that a flood on a large map is
// bounded to, and the seeds brought into it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/map/map.h"

namespace rules::ai {

// A map's shape without its tiles: the tiling and the size.
struct MapShape {
    map::Grid grid = map::Grid::Square;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    std::size_t tile_count() const {
        return width < 1 || height < 1
                   ? 0
                   : static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    bool operator==(const MapShape&) const = default;
};

// One start of a plan's flood: a tile and its start value.
struct Seed {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t value = 0;
    bool operator==(const Seed&) const = default;
};

// The tile distance: on square maps max(|dx|, |dy|) + min(|dx|, |dy|) / 2,
// on hex maps (odd rows shifted right) the hex distance.
std::int64_t tile_distance(map::Grid grid, map::Tile a, map::Tile b);

}  // namespace rules::ai

namespace rules::ai::window {

// An inclusive rectangle of columns x0..x1 and rows y0..y1.
struct Window {
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y0 = 0;
    std::int32_t y1 = 0;
    bool contains(std::int32_t x, std::int32_t y) const {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
    bool operator==(const Window&) const = default;
};

// The square of the given radius around `start`, cut to the map.
Window around(const MapShape& map, map::Tile start, std::int32_t radius);

// Sets every cell of the row-major grid outside the window to 0.
void close_outside(std::span<std::uint16_t> grid, std::int32_t width, std::int32_t height,
                   const Window& window);

// Twice the median of a sample of at most about 4096 non-zero costs; 2 when
// the sample holds none.
std::int32_t step_estimate(std::span<const std::uint16_t> costs);

// The seeds moved into the window: those outside the map dropped, those
// beyond the window moved to a passable tile of its border with a surcharge
// of the step estimate per tile moved.
std::vector<Seed> seeds_in(const MapShape& map, std::span<const std::uint16_t> costs,
                           std::span<const Seed> seeds, const Window& window,
                           std::int32_t estimate);

}  // namespace rules::ai::window
