// The planned route on the ground: a ring on a free target tile and a row of
// direction arrows from the hero towards it with a bright band running along
// them; dots when the arrow pictures are not there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/map.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct Camera;

// The ring on the route's target tile.
inline constexpr gfx::Color ROUTE_RING{0.2f, 0.95f, 0.2f, 0.55f};

// One arrow of the route: its screen point, the arrow frame's direction (0
// up-left, 1 up, 2 up-right, 3 right, 4 down-right, 5 down, 6 down-left, 7
// left) and its tint.
struct RouteArrow {
    gfx::Vec2 at;
    std::uint8_t dir = 0;
    gfx::Color colour;
    bool operator==(const RouteArrow&) const = default;
};

// What the route draws: the ring's map point when the target tile is free,
// and the arrows.
struct RouteLook {
    std::optional<gfx::Vec2> ring;
    std::vector<RouteArrow> arrows;
};

// The direction of the step from tile `from` to tile `to`.
std::uint8_t step_dir(rules::map::Tile from, rules::map::Tile to);
// The pulse's brightness of the arrow with `left` steps after it at the
// clock's hundredths `c`.
float pulse(std::int64_t c, std::int64_t left);
// The arrow pictures are used only with one frame for each direction.
bool arrow_pictures(const std::optional<std::vector<gfx::Texture>>& frames);
// The route's look at time `t` (seconds).
RouteLook route_look(const rules::game::Game& game, std::span<const rules::map::Tile> path,
                     const Camera& camera, double t);
// Draws the route: arrows from "Windows/Way_Arrows.ugs" when it has exactly
// eight frames, else dots.
void draw_route(const rules::game::Game& game, std::span<const rules::map::Tile> path,
                const Camera& camera);

}  // namespace ui::world_view
