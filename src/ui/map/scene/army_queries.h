// Two small questions the world map asks of the armies: which stay at a
// place (with their relation to the player and whether a meeting waits),
// and which a tap may select, with the box of their figure on the flat
// screen.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/map/camera/camera.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The armies staying at location `location`, in army order: the first of
// their relations (towards the player) and whether a meeting is marked.
std::vector<std::pair<std::int8_t, bool>> staying_army_marks(const rules::game::Game& game,
                                                             std::uint64_t location);

struct ArmyTapTarget {
    gfx::Rect rect;         // the figure's box on the flat screen
    rules::map::Tile cell;  // the army's cell
    gfx::Vec2 foot;         // the screen point of its shown position
    bool operator==(const ArmyTapTarget&) const = default;
};

// Every explored, shown and targetable army with a figure, in army order.
std::vector<ArmyTapTarget> army_tap_targets(const rules::game::Game& game, const Camera& camera,
                                            const ka_art::KaArt* art);

}  // namespace ui::world_view
