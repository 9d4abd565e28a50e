// Small read-only queries over the tile map and the fog of war that other
// rules hand to the map's searches or run in loops of their own: the hero's
// route mask and costs, the sailing step, fog filters, the walkable tile on
// a ring, the water masks of the flow field, and the map view's arithmetic
// of screen points, shading and land weight. Tiles outside the map answer as
// tiles that cannot be entered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/map/map.h"

namespace rules::fog {
struct Fog;
}  // namespace rules::fog

namespace rules::map {

// --- The hero's route planning ---

// 0 outside the map or on an unexplored tile, else the tile's entry of
// `mask` (one entry per tile, row by row).
std::uint16_t route_mask(const TileMap& map, const fog::Fog& fog,
                         std::span<const std::uint16_t> mask, std::int32_t x, std::int32_t y);
// 1 on `boarding_at` (the destination where the hero's waiting ship lies);
// else `sailing` (the ship rules' cost, given while the hero is aboard or
// owns a ship); else the walking cost, 0 where there is none.
std::uint16_t route_cost(const TileMap& map, std::optional<TileValue> sailing,
                         std::optional<Tile> boarding_at, std::int32_t x, std::int32_t y);
// The cost with every tile open: `sailing` or the walking cost, at least 1
// on every tile of the map.
std::uint16_t noclip_cost(const TileMap& map, std::optional<TileValue> sailing, std::int32_t x,
                          std::int32_t y);

// An army's sailing step: onto a tile inside the map that can be sailed, at
// its sailing cost; the tile left plays no part.
Step sail_step(const TileMap& map, std::int32_t from_x, std::int32_t from_y, std::int32_t to_x,
               std::int32_t to_y);

// --- Fog filters, in the order given ---

std::vector<Tile> unexplored_tiles(const fog::Fog& fog, std::span<const Tile> tiles);
std::vector<Tile> explored_tiles(const fog::Fog& fog, std::span<const Tile> tiles);

// --- Rings ---

// The first tile inside the map at exactly distance k from the centre that
// passes the test, rows top to bottom and each row left to right; none for
// k < 0. Square maps measure max(|dx|, |dy|), hex maps the hex distance.
std::optional<Tile> on_ring(const TileMap& map, Tile centre, std::int32_t k, TileTest test);
// on_ring for a tile that can be walked.
std::optional<Tile> walkable_on_ring(const TileMap& map, Tile centre, std::int32_t k);

// --- Flag masks of the flow field ---

// One flag per tile of a width x height grid, row by row.
struct TileFlags {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<bool> set;
    bool operator==(const TileFlags&) const = default;
};

// Set on water tiles (surface 2 or less).
TileFlags water_mask(const TileMap& map);
// Set on flagged tiles that lie on the border or whose eight neighbours are
// all flagged.
TileFlags interior_mask(const TileFlags& flags);
// The indices of the flagged tiles, ascending.
std::vector<std::uint64_t> flagged_tiles(const TileFlags& flags);
// The smallest (largest) value, as unsigned numbers, among the eight
// neighbours inside the grid that are flagged; `values` holds one per tile.
std::optional<std::uint32_t> smallest_neighbour(const TileFlags& flags,
                                                std::span<const std::uint32_t> values,
                                                std::int32_t x, std::int32_t y);
std::optional<std::uint32_t> largest_neighbour(const TileFlags& flags,
                                               std::span<const std::uint32_t> values,
                                               std::int32_t x, std::int32_t y);
// Of the listed tiles within `values` that are reached (not 4294967295), the
// one with the smallest (value, index).
std::optional<std::uint64_t> nearest_reached(std::span<const std::uint64_t> tiles,
                                             std::span<const std::uint32_t> values);

// --- The map view ---

using Point = std::pair<float, float>;

// How map units become screen units: zoom (screen units per map unit), the
// scroll taken off and the screen offset added.
struct View {
    float zoom = 1.0f;
    Point scroll{0.0f, 0.0f};
    Point offset{0.0f, 0.0f};
    Grid grid = Grid::Square;
};

// x, y of the upper-left corner, then width and height.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool operator==(const Rect&) const = default;
};

Point to_screen(const View& view, Point map_point);
// The tile under a screen point.
Tile tile_under(const View& view, Point screen);
// The box of a figure drawn without its picture: one map unit wide and 1.6
// high, standing on the screen point.
Rect figure_box(const View& view, Point screen);

// The fog cover bytes a minimap keeps: 0 clear to 255 covered, per tile.
struct FogCover {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> bytes;
};

// The light under a screen point: 0 off the map; else the fog's cover
// darkens it (when the fog is on and the cover has the fog's size), and
// water gets half.
float shade_at(const TileMap& map, const View& view, const fog::Fog& fog, const FogCover& cover,
               Point screen);
// 0 off the map, 0.5 on water, 1 on land.
float land_weight(const TileMap& map, const View& view, Point screen);

}  // namespace rules::map
