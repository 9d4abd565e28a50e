// The buildings of the world (towns, villages, castles, bridges, camps and the
// rest) on the flat screen: the picture over a place's footprint, the point
// at its footprint's centre, and one building drawn from the atlas with the
// sun's side shading, with its waving cloth over the picture cleared of it,
// or without art as a labelled box under a roof.
#pragma once

#include "gfx/types.h"
#include "ui/map/camera/camera.h"

namespace rules::world {
struct Location;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The rectangle of the building's picture on the flat screen; without art
// the placeholder's box with room for its roof.
gfx::Rect building_picture(const rules::world::Location& building, const ka_art::KaArt* art,
                           const Camera& camera);
// The mean of the flat screen points of the footprint's cells; the anchor
// cell's without a footprint.
gfx::Vec2 building_foot(const rules::world::Location& building, const Camera& camera);

// Draws one building; `highlighted` adds the picked outline.
void draw_building(const rules::world::Location& building, const ka_art::KaArt* art,
                   const Camera& camera, bool highlighted);

}  // namespace ui::world_view
