// The night glow of inhabited buildings' windows: which buildings are lit
// and how clearly they are seen, the holiday garland state of the moment,
// and the pass that draws every lit building once more with the geometry it
// was drawn with (flat picture, standing picture or card group) through the
// windows material, which reads the building mask in place of the picture.
#pragma once

#include <optional>
#include <vector>

#include "ui/draw/sharp.h"
#include "ui/map/camera/camera.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The garland state at `t` seconds: each of the five modes holds 7.7 s and
// fades into the next over the last 0.3 s of its 8; off unless `on`.
sharp::GarlandLook garland_look(double t, bool on);
// This frame's: on while the holiday look runs, at the UI clock.
sharp::GarlandLook frame_garland();

// Whether the place's windows are lit: the village and every kind from the
// tavern on always; palaces, towns, castles and forts only when occupied or
// holding troops; bridges never.
bool windows_lit(const rules::world::Location& place, bool occupied);

// How clearly the footprint is seen: the least over its cells of 1 minus
// the fog cover the minimap last showed (0 off the map, 1 without fog).
float footprint_clear(const rules::game::Game& game, const rules::world::Location& place);

// The glow's strength from the footprint's clearness and the shade at the
// foot; none when it does not glow (the flat view glows only when fully
// clear).
std::optional<float> glow_level(float clear, float shade, bool tilted);

// The windows of the lit buildings this frame, for the camera's view of the
// sprite step.
void window_buildings(const rules::game::Game& game, const ka_art::KaArt& art,
                      const std::vector<bool>& occupied, const Camera& camera);

// The glow pass of the frame: nothing by day or without art, atlas or mask.
void draw_building_windows(const rules::game::Game& game, const ka_art::KaArt* art,
                           const Camera& camera);

}  // namespace ui::world_view
