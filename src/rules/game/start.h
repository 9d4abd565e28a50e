// Building a game ready to play, and the automatic promotion of squad units.
#pragma once

#include "base/result.h"
#include "rules/game/game.h"
#include "rules/game/map_refs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ka::kam {
struct Scenario;
}

namespace rules::game {

// The unit view of a world troop, with its stats.
std::pair<units::Unit, units::Stats> troop_unit_stats(const content::Content& content,
                                                      const world::Troop& troop);

// The slots the battle rules' automatic arrangement gives (index, unit)
// pairs, the side's building defence being `defence`; in input order.
std::vector<std::pair<std::uint32_t, formation::Slot>> arranged(
    const content::Content& content, std::span<const std::pair<std::uint32_t, units::Unit>> units,
    std::int32_t defence);
// Seats the living troops (no `died_at`) by `arranged`; dead troops keep
// their slots.
void arrange_troops(const content::Content& content, std::vector<world::Troop>& troops,
                    std::int32_t defence);

// Builds the record around a ready world, a squad whose unit 0 is the hero
// (never empty) and the hero's start tile: the one place that fills every
// field with its new-game value.
Game with_world(std::shared_ptr<const content::Content> content, world::World world,
                std::vector<units::Unit> squad, std::int32_t col, std::int32_t row);

// The built-in demo game for a hero class (0, 1 or 2).
Game new_game(std::shared_ptr<const content::Content> content, std::uint8_t hero_class);

// The hero class's unit when the content lacks it; empty lists otherwise.
map_refs::Unknown lacking_hero(const content::Content& content, std::uint8_t hero_class);

// The check every game made from a map stands behind: the ids the map names
// (map_refs::unknown) and, for a hero class, the class's unit, that the
// content lacks. Empty lists: the content can play the map.
map_refs::Unknown lacking(const ka::kam::Scenario& scenario, const content::Content& content,
                          std::optional<std::uint8_t> hero_class = std::nullopt);

// Why no game was made from a map: the ids the content lacks, never empty.
struct Refused {
    map_refs::Unknown lacking;

    // The refusal in the language in force: "The map «title» uses units or
    // items that are not in your game (units 4). It needs a mod, so it
    // cannot be started."
    std::string text(std::string_view title) const;
};

// A game from a map, or why the content cannot play it.
using Made = base::Result<Game, Refused>;

// A scenario game for a hero class before the map events' first step;
// refused, with nothing built, when `lacking` is not empty.
Made unstarted(std::shared_ptr<const content::Content> content, const ka::kam::Scenario& scenario,
               std::uint8_t hero_class);
// unstarted, then the map events' first step (its events wait in `pending`)
// and the squad's automatic promotions.
Made from_scenario(std::shared_ptr<const content::Content> content,
                   const ka::kam::Scenario& scenario, std::uint8_t hero_class);

// What the game was started from, and the scenario file's bytes for saves
// (null: none); replaces both. Not a player action.
void set_map(Game& game, save::ScenarioRef origin,
             std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// The summed gold income of the player's Castles and Forts, added in 64
// bits and saturated to 32.
std::int32_t stored_income_of(const world::World& world);
// The building defence of the player-owned location the hero stands in
// (`location`, else the one under his tile), negative as 0; else 0.
std::int32_t own_building_defence(const Game& game);

// With the auto_promotion switch on, promotes the squad unit (never the
// hero, never a dead one) up to 8 times in a row, each time into an upgrade
// kind drawn from rng among those the content holds.
void auto_promote_unit(Game& game, std::uint64_t squad);

// The idle-animation offsets of a scenario's armies (one per army record),
// drawn from the grid of its map cells. A header that claims more columns or
// rows than the scenario's tile map really has gets no grid.
std::vector<std::int32_t> idle_offsets(const ka::kam::Scenario& scenario, const map::TileMap& map);

}  // namespace rules::game
