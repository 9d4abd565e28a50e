/*
 * Works out whether the village where the hero stands will pay tribute, and moves that tribute
 * into the game's gold and mana. Collecting relies on the readiness check, which says yes only for
 * a location index that is present and in range.
 */
#include "rules/economy/tribute.h"

#include "base/num.h"
#include "rules/content/content.h"
#include "rules/game/action.h"
#include "rules/game/hero.h"

namespace rules::economy {

namespace {

// The demo world pays an item instead of the gold this often in 100.
constexpr std::int32_t DEMO_ITEM_CHANCE = 25;
constexpr std::uint8_t TRIBUTE_SOURCE = static_cast<std::uint8_t>(content::ItemSource::Tribute);

}  // namespace

std::pair<bool, std::optional<game::LocationIndex>> village_ready(const game::Game& game) {
    if (!game.location || *game.location >= game.world.locations.size()) return {false, {}};
    const world::Location& l = game.world.locations[*game.location];
    // From here on a refusal still carries the location index, unlike a missing or out-of-range
    // location.
    if (l.kind != world::LocationKind::Village) return {false, game.location};
    if (l.tribute_gold <= 0 && l.tribute_mana <= 0) return {false, game.location};
    if (game.squad.empty() || !game.content) return {false, game.location};
    const bool rogue = game.squad.front().stats(*game.content).nature == ka::data::Nature::Rogue;
    return {!rogue, game.location};
}

std::optional<game::Tribute> collect_tribute(game::Game& game) {
    game::ActionScope scope(game, recording::actions::CollectTribute{});
    const auto [ready, at] = village_ready(game);
    if (!ready) return std::nullopt;
    world::Location& l = game.world.locations[*at];
    const std::int32_t gold = std::exchange(l.tribute_gold, 0);
    const std::int32_t mana = std::exchange(l.tribute_mana, 0);
    game.mana = base::saturating_add(game.mana, mana);
    if (game.offered_at == at) game.offered_at.reset();
    if (game.offer && game.offer->first == *at) game.offer.reset();
    // The random draw happens only in the demo world. A rolled item replaces the gold, already
    // zeroed in the village, while the mana is kept; without an item the gold is paid.
    if (game.world.demo && game.rng.random(100) < DEMO_ITEM_CHANCE) {
        if (const auto item = game::roll_item(game, TRIBUTE_SOURCE)) {
            game::take_items(game, {*item});
            return game::Item{*item};
        }
    }
    game.gold = base::saturating_add(game.gold, gold);
    // A village holding mana alone yields Gold{0}, not none.
    return game::Gold{gold};
}

}  // namespace rules::economy
