#include "rules/game/start.h"

#include "ka/kam.h"
#include "rules/rng.h"

#include <span>
#include <vector>

namespace rules::game {

void auto_promote_unit(Game& game, std::uint64_t squad) {
    if (squad == 0 || squad >= game.squad.size()) return;
    const content::Content& content = *game.content;
    if (!content.rules().auto_promotion) return;
    units::Unit& unit = game.squad[static_cast<std::size_t>(squad)];
    if (unit.hp <= 0) return;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<content::UnitId> kinds;
        if (unit.level > 1) {
            for (const auto& step : unit.upgrade_tree(content, false)) kinds.push_back(step.target);
        }
        if (kinds.empty()) return;
        const auto count = static_cast<std::int32_t>(kinds.size());
        const std::int32_t pick = game.rng.range(0, count - 1);
        if (!unit.promote(content, kinds[static_cast<std::size_t>(pick)], game.experimental.keep_xp,
                          false)) {
            return;
        }
    }
}

std::vector<std::int32_t> idle_offsets(const ka::kam::Scenario& scenario, const map::TileMap& map) {
    // The header's sizes are the file's 32-bit signed values.
    const auto width = static_cast<std::int32_t>(scenario.header.width);
    const auto height = static_cast<std::int32_t>(scenario.header.height);
    std::vector<std::uint16_t> layer;
    if (width <= map.width && height <= map.height) {
        layer = rng::plant_layer(width, height, scenario.objects);
    }
    return rng::Rng::map_load_idle_offsets(width, layer, scenario.armies.size());
}

}  // namespace rules::game
