// The scene pass's fog, raised mist, show overlays and weather over the
// tilted ground, and the flyovers at the end of the frame.
#pragma once

#include <optional>

#include "ui/map/camera/camera.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/scene_weather.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

struct Layer;

// The light of the frame's hour, none while the light is off.
FrameLight hour_light();

// What the map frame draws over the scene: with a flat camera the fog and
// the shows' overlays; the weather, flat or over a plane tilted ground; the
// front show's known-place ring.
void draw_map_sky(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  Shows shows, double now, const Showing* front);

namespace layers {
void fog_flat(const Layer& layer);
void raised_mist(const Layer& layer);
void showing_flat(const Layer& layer);
void weather(const Layer& layer);
void flyovers(const rules::game::Game& game, const Camera& camera);
}  // namespace layers

}  // namespace ui::world_view
