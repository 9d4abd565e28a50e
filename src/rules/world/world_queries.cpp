/*
 * Answers questions about armies by scanning the world's lists afresh on each call; nothing is
 * cached or changed. Tiles come from each army's own position on the world's map, and the place
 * look-ups rest on the footprints laid by place_buildings(). Results hold list indices or pointers
 * into the world, so they go stale once its army lists change.
 */
#include "rules/world/world_queries.h"

#include "rules/map/fog.h"

namespace rules::world {

std::vector<std::size_t> visible_armies(const World& world, const fog::Fog& fog) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < world.armies.size(); ++i) {
        const map::Tile t = world.armies[i].tile(world.map);
        // Uses location_at(), which skips bridges, while locations_under_armies() uses
        // location_covering(), which reports them.
        if (fog.explored(t.x, t.y) && !world.location_at(t)) out.push_back(i);
    }
    return out;
}

std::vector<std::pair<std::size_t, std::optional<std::size_t>>> locations_under_armies(
    const World& world) {
    std::vector<std::pair<std::size_t, std::optional<std::size_t>>> out;
    out.reserve(world.armies.size());
    for (std::size_t i = 0; i < world.armies.size(); ++i) {
        out.emplace_back(i, world.location_covering(world.armies[i].tile(world.map)));
    }
    return out;
}

std::optional<std::string_view> army_sprite(const Army& army) {
    switch (army.ship) {
        case 0: {
            const std::string_view s = figure_sprite(army.figure);
            if (s.empty()) return std::nullopt;
            return s;
        }
        case 2:
            return figure_sprite(FIGURE_SHIP_PIRATE);
        case 3:
            return figure_sprite(FIGURE_SHIP_MERCHANT);
        // Any other ship value, 1 included, is drawn as the hero's ship.
        default:
            return figure_sprite(FIGURE_HERO_SHIP);
    }
}

std::optional<PickEntry> pick_entry(const map::TileMap& map, const Army& army, map::Point shown_at,
                                    const map::View& view, const FigureRect& figure_rect) {
    const auto sprite = army_sprite(army);
    if (!sprite) return std::nullopt;
    const map::Point screen = map::to_screen(view, shown_at);
    std::optional<map::Rect> rect;
    // The callback may be unset, and calling an empty std::function would throw. It takes the map
    // point, while the plain box below is built from the screen point.
    if (figure_rect) rect = figure_rect(*sprite, shown_at, army.ship != 0);
    return PickEntry{rect.value_or(map::figure_box(view, screen)), army.tile(map), screen};
}

std::optional<FoundArmy> find_army(const World& world, std::uint32_t id) {
    for (const Army& a : world.armies) {
        if (a.id == id) return FoundArmy{&a, ArmyPlace::OnMap};
    }
    for (const Army& a : world.inactive) {
        if (a.id == id) return FoundArmy{&a, ArmyPlace::Inactive};
    }
    // The pointer leads to the army inside its respawn entry, so it lasts no longer than that
    // entry stays in place.
    for (const ai::Respawn& r : world.respawns) {
        if (r.army.id == id) return FoundArmy{&r.army, ArmyPlace::Respawning};
    }
    return std::nullopt;
}

}  // namespace rules::world
