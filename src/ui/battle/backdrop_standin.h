// Stands in for the world map drawn behind map battles and replays until
// the map backdrops land: a plain dark green clear. Replaced by
// ui::world_view::battle_backdrop.
#pragma once

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}
namespace ui::render_cache {
struct Cached;
}

namespace ui::battle_view::backdrop_standin {

// Clears the screen to (10, 12, 10) / 255.
void battle_backdrop(const rules::game::Game& game, const assets::Assets& assets,
                     render_cache::Cached& cache);

}  // namespace ui::battle_view::backdrop_standin
