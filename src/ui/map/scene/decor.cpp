/*
 * Wraps the generated decor in a one-entry cache: a call with an unchanged key returns the same
 * shared list, and any difference in the key rebuilds it.
 */
#include "ui/map/scene/decor.h"

#include <bit>

#include "rules/game/game.h"
#include "ui/display/display_follow.h"

namespace ui::world_view::decor {

bool on() {
    return display::map_switches().decor_on;
}

float density() {
    return display::map_switches().decor_density;
}

Key key_of(const rules::game::Game& game, float density) {
    const rules::map::TileMap& map = game.world.map;
    // Army and hero positions are not in the key, so their moves alone do not rebuild the list.
    return {map.generation, map.objects.size(), game.world.locations.size(),
            map.width,      map.height,         std::bit_cast<std::uint32_t>(density)};
}

List list(const rules::game::Game& game) {
    const float d = density();
    const Key key = key_of(game, d);
    auto& cached = LIST.slot();
    if (!cached || cached->first != key) {
        auto built = build(game, d);
        // An empty result is cached as null, so it is not built again either.
        cached.emplace(key, built.empty()
                                ? nullptr
                                : std::make_shared<const std::vector<rules::map::MapObject>>(
                                      std::move(built)));
    }
    return cached->second;
}

}  // namespace ui::world_view::decor
