// Stand-in for what the scene asks of the world map screen until the screen
// lands: the trailer camera, answering none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/texture.h"
#include "rules/map/map.h"
#include "ui/map/scene/slots.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui::view25 {
struct TrailerCam;
}

namespace ui::world_view {

// The trailer camera in force; none outside trailer runs.
const view25::TrailerCam* trailer();

}  // namespace ui::world_view
