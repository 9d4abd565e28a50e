// The map objects of the tile map (hills, mountains, stones, trees, thickets
// and plants) on the flat screen: where a picture lies, where it touches the
// ground, and its drawing from the atlas (a reduced copy when zoomed out, the
// trees leaning in the wind) or, without art, as a plain shape. Beside them
// the screen rectangle of one figure frame.
#pragma once

#include <optional>
#include <string_view>

#include "gfx/draw.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/frame_ctx.h"

namespace ui::world_view {

// The four-vertex mesh of the leaning tree drawn last.
inline constinit local::Local<gfx::Mesh> LEAN_MESH{[] { return gfx::Mesh{}; }};

// The row step and half row of the camera's grid, in map units.
float row_step(const Camera& camera);
float half_row(const Camera& camera);
// The flat screen point of cell (col, row)'s centre.
gfx::Vec2 cell_point(const Camera& camera, std::int32_t col, std::int32_t row);

// The atlas of the art, none without art or when it cannot be built.
const ka_art::Atlas* atlas_of(const ka_art::KaArt* art);
// The object's picture in the atlas, none when the atlas holds none.
const ka_art::Slot* object_sprite(const ka_art::Atlas* atlas, const rules::map::MapObject& object);

// The rectangle of the object's picture on the flat screen; without art a
// square of two cells above its cell.
gfx::Rect object_picture(const rules::map::MapObject& object, const ka_art::KaArt* art,
                         const Camera& camera);
// The point at which the object touches the ground: the mean of a massif's
// cell centres, else its cell's centre (trees and thickets shifted by their
// offset).
gfx::Vec2 object_foot(const rules::map::MapObject& object, const Camera& camera);

// The record drawn for `tile_px` pixels a cell: the quarter copy below 6,
// the half copy below 12, the full picture from 12 on or when the copies are
// switched off or missing.
const ka_art::Slot& object_copy(const ka_art::Atlas& atlas, const rules::map::MapObject& object,
                                const ka_art::Slot& full, float tile_px, bool copies_off);

// The record drawing the whole picture of `record` (no offset, its full
// size) in place of its opaque part.
ka_art::Slot whole_of(const ka_art::Slot& record);

// Draws the object as the frame shows it.
void draw_object(const rules::map::MapObject& object, const ka_art::KaArt* art,
                 const Camera& camera, const FrameCtx& frame);

// The screen rectangle of one frame of the named figure's sheet standing at
// map point `point`; a ship sits lower on its point. None without the sheet.
std::optional<gfx::Rect> figure_rect(const ka_art::KaArt* art, std::string_view figure,
                                     gfx::Vec2 point, const Camera& camera, bool afloat);

}  // namespace ui::world_view
