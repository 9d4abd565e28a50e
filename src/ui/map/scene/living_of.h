// Which places wave their living parts this frame, and the parts they wave.
#pragma once

#include "ui/art/ka_art/ka_art.h"
#include "ui/map/scene/frame_ctx.h"

namespace rules::world {
struct Location;
}

namespace ui::world_view {

// Whether living parts are drawn for the camera: the living look, or the
// holiday look, is on; the ground is flat or a plane, near enough to fade
// them in (above 8 pixels a cell) and the map's animation not still.
bool living_shown(const Camera& camera);

// The atlas's living parts of the place's picture; none for the bridges,
// which lie flat on the ground.
const ka_art::Living* living_in(const ka_art::Atlas& atlas, const rules::world::Location& place);

// The living parts of the place as drawn for the camera; none while they are
// not shown or without art.
const ka_art::Living* living_of(const Camera& camera, const ka_art::KaArt* art,
                                const rules::world::Location& place);

}  // namespace ui::world_view
