// What of a sprite the war fog and the showings let through, and at which
// detail: the one cell whose fog decides a map object or a building, the
// showings' cover of a cell, the extra darkness that keeps a reveal from
// popping, the sprites' level of detail and the view-space sprite pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "rules/map/map.h"
#include "ui/core/switches.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/showing.h"

namespace rules::world {
struct Location;
}

namespace ui::world_view {

// The cell whose fog decides the whole object: for kinds 1 to 8 the cell of
// its n x n block (n = number / 10, left and up from its cell) nearest the
// block's centre, the smaller y, then x, on a tie; its own cell otherwise
// and for an empty block.
rules::map::Tile object_fog(const rules::map::TileMap& map, const rules::map::MapObject& object);
// The same for a building over its footprint.
rules::map::Tile building_fog(const rules::map::TileMap& map,
                              const rules::world::Location& building);

// How far a showing has dissolved at `now`, 0 to 1: over 1.2 s after 0.8 s.
double dissolved(const Showing& showing, double now);

// The showings' cover of cell (x, y) of a fog `width` cells wide: the largest
// picture alpha there over the showings with a picture, not empty and not
// wholly dissolved, 0 to 1.
float reveal_cover(const Reveals& reveals, std::int32_t width, std::int32_t x, std::int32_t y);

// The extra darkness of each of n cells that brings a reveal's cells back
// to their darkness before it, receding behind the dissolve's front; none
// while no showing is live.
std::optional<std::vector<float>> reveal_darkness(
    std::span<const std::shared_ptr<const Showing>> showings, std::size_t n, double now);

namespace sprite_lod_divisor {
// The sprites' detail divisor at `scale` screen pixels a map unit: 4 below
// 6, 2 below 12, none above or when `off`.
std::optional<std::int32_t> at(float scale, bool off);
// The same with the MORVEK_SPRITE_LOD switch (OFF).
std::optional<std::int32_t> at(float scale);
}  // namespace sprite_lod_divisor

// Runs a sprite step in the space of the camera's view: flat as it is;
// tilted over a bent ground with PASS 2 (bent cards); tilted over a plane,
// or while a target is filled, on the view plane. SCREEN_VIEW and PASS are
// back afterwards, also when the step throws.
void in_view_sprites(const Camera& camera, StepRef step);

}  // namespace ui::world_view
