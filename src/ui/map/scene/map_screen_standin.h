// Stand-in for what the scene asks of the world map screen until the screen
// lands: the trailer camera and the scroll check, each answering none or
// doing nothing.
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
// Compares the scrolled and refilled ground cache with the ground drawn
// afresh (with the overlay when `overlay`) and logs the difference; nothing.
void scroll_check(const rules::game::Game& game, const Camera& camera, const gfx::Texture& cache,
                  bool overlay);

}  // namespace ui::world_view
