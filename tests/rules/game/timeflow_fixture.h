// A small synthetic world for the time-flow tests: a grass map, a hero and
// a few unit kinds with wages and abilities.
#pragma once

#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/helpers.h"
#include "rules/hook/hook.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rules::game::timeflow_test {

inline constexpr content::UnitId HERO{1};
inline constexpr content::UnitId MERCENARY{4};      // cost 200: 100 gold a day hired as one
inline constexpr content::UnitId QUARTERMASTER{5};  // AddPayment
inline constexpr content::UnitId MEDIC{6};          // ArmyMedic
inline constexpr content::UnitId SPIRIT{7};         // elemental: paid in mana

ka::data::UnitDef kind(std::uint32_t id, std::int32_t hits, std::int32_t cost);

std::shared_ptr<const content::Content> content_with(content::ExperimentalRules rules = {});

// A world of grass (cost 5) over `w` x `h` cells, starting at `start`.
world::World grass(map::Grid grid, std::int32_t w, std::int32_t h, double start = 0);

// A game with the hero alone at `at`; the recorder hook starts afresh.
Game game_in(world::World world, map::Tile at,
             std::shared_ptr<const content::Content> c = content_with());

Game small_game(map::Tile at = {1, 1}, double start = 0);

// A squad member of a kind, hired under the wage kind.
units::Unit member(const Game& g, content::UnitId id, content::WageKind wage, std::uint8_t col);

world::Army army_at(const Game& g, map::Tile t, std::uint32_t uid);

}  // namespace rules::game::timeflow_test
