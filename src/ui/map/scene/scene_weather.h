// The scene's entry to the weather pass: gathers from the game, the camera,
// the terrain layer and the frame's light what the pass needs and draws it.
#pragma once

#include <optional>

#include "gfx/types.h"
#include "ui/core/cell_box.h"
#include "ui/map/camera/camera.h"
#include "ui/map/sky/weather.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The frame's light as the weather takes it: the colour when a light is in
// force.
struct FrameLight {
    std::optional<gfx::Vec3> colour;
};

// The heat haze's sun at an hour of the day, 0 to 1.
float weather_sun(float hour);
// The cells worth drawing: the explored box when the fog texture has the
// map's size (none explored: an empty box), else the whole map.
CellBox weather_range(std::optional<CellBox> explored, bool same_size, std::int32_t w,
                      std::int32_t h);
// The projection of the camera; none when the tilted view's homography
// cannot be fitted.
std::optional<weather::Projection> weather_projection(const Camera& camera);
// The weather record of this frame; none when nothing is to be drawn.
std::optional<weather::WeatherParams> weather_params(const rules::game::Game& game,
                                                     const ka_art::KaArt* art, const Camera& camera,
                                                     const FrameLight& light);
void draw_weather(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  const FrameLight& light);

}  // namespace ui::world_view
