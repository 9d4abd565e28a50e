/*
 * Works out and draws the planned route. route_look turns the path, the camera and a time into
 * plain data, a ring point and tinted arrows, without drawing; draw_route feeds it the clock and
 * paints the result. The ring stays in map coordinates for draw_mark, while the arrows are already
 * screen points from flat_point.
 */
#include "ui/map/scene/route_arrows.h"

#include <cmath>

#include "gfx/draw.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "ui/core/clock.h"
#include "ui/draw/sharp.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/figures.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

namespace {

using rules::map::Tile;

bool covered(const rules::game::Game& game, Tile t) {
    return game.world.location_covering(t).has_value();
}

bool army_on(const rules::game::Game& game, Tile t) {
    for (const rules::world::Army& a : game.world.armies)
        if (a.tile(game.world.map) == t) return true;
    return false;
}

gfx::Vec2 centre_of(const Camera& camera, Tile t) {
    const rules::map::Grid grid = camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex;
    const auto [x, y] = rules::map::Grid::center(grid, t.x, t.y);
    return {x, y};
}

}  // namespace

// Only the signs of the differences count, with smaller y being up: from (5, 5) to (6, 4) gives 2.
// Equal tiles give 7.
std::uint8_t step_dir(Tile from, Tile to) {
    const auto by_row = [&](std::uint8_t up, std::uint8_t same, std::uint8_t down) {
        return to.y < from.y ? up : to.y > from.y ? down : same;
    };
    if (to.x == from.x) return by_row(1, 7, 5);
    if (to.x < from.x) return by_row(0, 7, 6);
    return by_row(2, 3, 4);
}

bool arrow_pictures(const std::optional<std::vector<gfx::Texture>>& frames) {
    return frames && frames->size() == 8;
}

// A triangle wave of 181 hundredths between 150/255 and 240/255. Each step nearer the target peaks
// 18 hundredths later, so the band runs towards it: left 5 peaks at c 0, left 4 at c 18. Taking
// off 180 for every ten steps gives left 10 the same phase as left 0.
float pulse(std::int64_t c, std::int64_t left) {
    const std::int64_t t = c + 18 * left;
    std::int64_t k = (t - (left / 10) * 180) % 181;
    // The remainder of a negative number is negative, so it is brought back into 0 to 180.
    if (k < 0) k += 181;
    const std::int64_t w = k < 91 ? k : 180 - k;
    return static_cast<float>(w + 150) / 255.0f;
}

RouteLook route_look(const rules::game::Game& game, std::span<const Tile> path,
                     const Camera& camera, double t) {
    RouteLook look;
    if (path.empty()) return look;
    const Tile last = path.back();
    if (!covered(game, last) && !army_on(game, last)) look.ring = centre_of(camera, last);
    const double hundredths = std::floor(t * 1000.0 / 10.0);
    // Casting an infinity or NaN to an integer is undefined, so such a time counts as 0.
    const std::int64_t c = std::isfinite(hundredths) ? static_cast<std::int64_t>(hundredths) : 0;
    const std::int64_t n = static_cast<std::int64_t>(path.size());
    Tile p = rules::game::tile(game);
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const Tile here = path[static_cast<std::size_t>(i)];
        const Tile next = path[static_cast<std::size_t>(i + 1)];
        const Tile prev = p;
        // Moved on before the skip below, so the arrow after a covered stretch still takes its
        // direction from the tile just before it.
        p = here;
        if (covered(game, here) && covered(game, next)) continue;
        // The last tile gets no arrow, so left is at least 1 here.
        const float b = pulse(c, n - 1 - i);
        look.arrows.push_back(
            {flat_point(camera, centre_of(camera, here)), step_dir(prev, here), {b, b, b, 1.0f}});
    }
    return look;
}

void draw_route(const rules::game::Game& game, std::span<const Tile> path, const Camera& camera) {
    const RouteLook look = route_look(game, path, camera, clock::now());
    if (look.ring) draw_mark(camera, look.ring->x, look.ring->y, "Selection-0", ROUTE_RING);
    const std::optional<std::vector<gfx::Texture>> frames = art_frames("Windows/Way_Arrows.ugs");
    const bool pictures = arrow_pictures(frames);
    for (const RouteArrow& a : look.arrows) {
        if (pictures) {
            const gfx::Texture& frame = (*frames)[a.dir];
            const sharp::Size size = sharp::texels(frame);
            // One texel is 1/32 of a tile, so a 32 texel frame is one tile wide at any zoom.
            const float w = 0.03125f * camera.tile_px * size[0];
            const float h = 0.03125f * camera.tile_px * size[1];
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{w, h};
            sharp::draw(frame, a.at.x - w / 2.0f, a.at.y - h / 2.0f, a.colour, params);
        } else {
            // The dark disc goes first and shows as a 1 pixel rim around the tinted one.
            gfx::draw_circle(a.at.x, a.at.y, 3.5f, {0.0f, 0.0f, 0.0f, 0.5f});
            gfx::draw_circle(a.at.x, a.at.y, 2.5f, a.colour);
        }
    }
}

}  // namespace ui::world_view
