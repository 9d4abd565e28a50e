// The decor scatter: trees, reeds and scrub of the program's own spread over
// the map's open ground, a pure function of the map and a density. Includes
// only the rules.
#pragma once

#include <vector>

#include "rules/map/map.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view::decor {

// The map's decorations in placement order (by row, then column); empty when
// the density is 0 or less or the map has no tiles.
std::vector<rules::map::MapObject> build(const rules::game::Game& game, float density);

}  // namespace ui::world_view::decor
