/*
 * Helpers over a Game for item gain, losses and shelter. Gains go into the pack, random picks come
 * from the content's item list through the game's own rng, and chronicle_fallen compares flags the
 * caller took before an effect with the squad after it. The defence lookup first resolves where
 * the hero stands.
 */
#include "rules/game/hero.h"

#include "base/num.h"
#include "rules/game/routes.h"

#include <algorithm>
#include <cstddef>
#include <variant>

namespace rules::game {

namespace {

// The location the hero stands on: `location`, else the one covering his tile.
std::optional<std::size_t> standing_place(const Game& game) {
    const world::World& w = game.world;
    std::optional<std::size_t> at;
    if (game.location) {
        at = static_cast<std::size_t>(*game.location);
    } else {
        at = w.location_covering(tile(game));
    }
    // Both sources pass this range check; a `location` of 5 in a world of 5 locations gives none
    // and does not fall back to the tile.
    if (!at || *at >= w.locations.size()) return std::nullopt;
    return at;
}

}  // namespace

std::pair<std::vector<std::uint32_t>, std::uint64_t> take_items(
    Game& game, const std::vector<std::uint32_t>& ids) {
    for (std::uint32_t id : ids) game.pack.add(content::ItemId(id));
    return {ids, 0};
}

std::optional<std::uint32_t> roll_item(Game& game, std::uint8_t source) {
    const content::Content& c = *game.content;
    std::vector<std::uint32_t> candidates;
    for (const ka::data::ArtefactDef& def : c.items()) {
        const auto sources = c.sources(content::ItemId(def.global_index));
        const bool listed = std::any_of(sources.begin(), sources.end(), [&](content::ItemSource s) {
            return static_cast<std::uint8_t>(s) == source;
        });
        if (listed) candidates.push_back(def.global_index);
    }
    // Leaving here keeps the rng untouched when nothing matches, and keeps size() - 1 from
    // wrapping below.
    if (candidates.empty()) return std::nullopt;
    const std::int32_t last = base::sat_narrow<std::int32_t>(candidates.size() - 1);
    return candidates[static_cast<std::size_t>(game.rng.range(0, last))];
}

void chronicle_fallen(Game& game, const std::vector<bool>& alive_before) {
    const std::uint64_t now = game.clock.whole();
    // Units are matched by index, so the squad must keep its order between the flags and this
    // call; entries beyond the shorter list are skipped.
    const std::size_t n = std::min(alive_before.size(), game.squad.size());
    for (std::size_t i = 0; i < n; ++i) {
        const units::Unit& u = game.squad[i];
        if (alive_before[i] && u.hp < 1)
            game.chronicle.record(now, chronicle::Fell{u.def.value, 1});
    }
}

std::int32_t hero_building_defence(const Game& game) {
    const auto at = standing_place(game);
    if (!at) return 0;
    const world::Location& l = game.world.locations[*at];
    const bool own = std::holds_alternative<world::PlayerOwner>(l.owner);
    return own || l.attitude > 0 ? l.garrison_defence : 0;
}

}  // namespace rules::game
