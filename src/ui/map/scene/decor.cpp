#include "ui/map/scene/decor.h"

#include <bit>

#include "rules/game/game.h"

namespace ui::world_view::decor {

Key key_of(const rules::game::Game& game, float density) {
    const rules::map::TileMap& map = game.world.map;
    return {map.generation, map.objects.size(), game.world.locations.size(),
            map.width,      map.height,         std::bit_cast<std::uint32_t>(density)};
}

List list(const rules::game::Game& game) {
    const Key key = key_of(game, DENSITY.slot());
    auto& cached = LIST.slot();
    if (cached && cached->first == key) return cached->second;
    auto built = build(game, DENSITY.slot());
    if (!built) return nullptr;
    cached.emplace(key,
                   std::make_shared<const std::vector<rules::map::MapObject>>(std::move(*built)));
    return cached->second;
}

}  // namespace ui::world_view::decor
