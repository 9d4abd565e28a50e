// Stand-in for what the scene asks of the world map screen until the screen
// lands: the hero's window, the route arrows and the scroll check, each
// answering none or doing nothing.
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

namespace ui::world_view {

// The hero figure's screen window in the hero camera; none.
std::optional<HeroWindow> hero_on_screen(const rules::game::Game& game, const ka_art::KaArt* art,
                                         const Camera& camera);
// Compares the scrolled and refilled ground cache with the ground drawn
// afresh (with the overlay when `overlay`) and logs the difference; nothing.
void scroll_check(const rules::game::Game& game, const Camera& camera, const gfx::Texture& cache,
                  bool overlay);

}  // namespace ui::world_view
