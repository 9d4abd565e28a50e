/*
 * Answers two questions about the world's armies by walking them in stored order, so both results
 * keep that order. One collects the armies whose standing location equals an id. The other drops
 * the armies a tap must not reach and gives the rest a box on the flat screen. Neither function
 * keeps state between calls.
 */
#include "ui/map/scene/army_queries.h"

#include "rules/game/contacts.h"
#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/map/map_queries.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

std::vector<std::pair<std::int8_t, bool>> staying_army_marks(const rules::game::Game& game,
                                                             std::uint64_t location) {
    std::vector<std::pair<std::int8_t, bool>> out;
    for (const rules::world::Army& army : game.world.armies) {
        if (army.mind.standing != location) continue;
        out.emplace_back(static_cast<std::int8_t>(army.ai.relations[0]),
                         rules::game::meeting_marked(game, army.id));
    }
    return out;
}

std::vector<ArmyTapTarget> army_tap_targets(const rules::game::Game& game, const Camera& camera,
                                            const ka_art::KaArt* art) {
    std::vector<ArmyTapTarget> out;
    const rules::map::TileMap& map = game.world.map;
    // The rules' fallback box takes its own view type, so the camera is translated once, before
    // the loop.
    const rules::map::View view{camera.tile_px,
                                {camera.scroll.x, camera.scroll.y},
                                {camera.origin.x, camera.origin.y},
                                camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex};
    for (const rules::world::Army& army : game.world.armies) {
        // The tests below go by the army's cell, the box and the foot by its display position.
        const rules::map::Tile cell = army.tile(map);
        if (!game.fog.explored(cell.x, cell.y)) continue;
        if (rules::game::army_hidden(game, army)) continue;
        if (!rules::game::can_target(game, cell)) continue;
        const auto figure = rules::game::army_figure(army);
        if (!figure) continue;
        const auto [px, py] = rules::game::army_display_pos(game, army);
        const gfx::Vec2 foot = flat_point(camera, {px, py});
        gfx::Rect rect;
        if (const auto box = figure_rect(art, figure->name, {px, py}, camera, army.ship != 0)) {
            rect = *box;
        } else {
            // When figure_rect gives no box, the rules' box around the foot takes its place, so
            // the army can still be tapped.
            const rules::map::Rect r = rules::map::figure_box(view, {foot.x, foot.y});
            rect = {r.x, r.y, r.w, r.h};
        }
        out.push_back({rect, cell, foot});
    }
    return out;
}

}  // namespace ui::world_view
