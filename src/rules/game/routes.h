// Map geometry for destinations and routes: distances, location footprints
// and the answer of a chase.
#pragma once

#include "rules/game/game.h"
#include "rules/map/map.h"

#include <optional>
#include <utility>

#include <cstdint>
#include <variant>
#include <vector>

namespace rules::game {

// Cells between two tiles: max(|dx|, |dy|) on square rows; on hex rows, in
// axial columns q = column - (row >> 1), max(|dq|, |drow|, |dq + drow|).
std::int64_t distance(map::Grid grid, map::Tile a, map::Tile b);

// The cells of a location's footprint (world::Footprint) inside the map,
// the top row first.
std::vector<map::Tile> footprint(const map::TileMap& map, map::Tile anchor, std::int32_t w,
                                 std::int32_t h);

// What a chase asks of the hero's walk.
struct Keep {
    bool operator==(const Keep&) const = default;
};
struct StopChasing {
    bool operator==(const StopChasing&) const = default;
};
struct NewRoute {
    map::Route route;
    map::Tile goal;
    bool operator==(const NewRoute&) const = default;
};
struct GiveUp {
    bool operator==(const GiveUp&) const = default;
};
using ChaseAnswer = std::variant<Keep, StopChasing, NewRoute, GiveUp>;

// The locations a plan never closes: the target's, then the start's.
using Exempt = std::pair<std::optional<LocationIndex>, std::optional<LocationIndex>>;

// The hero's tile: the tile under his drawn position.
map::Tile tile(const Game& game);
// Whether the cell may be picked as the hero's destination.
bool can_target(const Game& game, map::Tile cell);
// Whether a world-map spell may target the cell.
bool spell_can_reach(const Game& game, map::Tile cell);
// The route from the hero's tile to the cell; empty when there is none.
map::Route plan(const Game& game, map::Tile cell);
// The map screen's route preview: the same as plan.
map::Route route_to(const Game& game, map::Tile cell);
// The planner behind plan and chase.
map::Route plan_from(const Game& game, map::Tile start, map::Tile target, const Exempt& exempt,
                     std::optional<std::uint32_t> chased, bool open_start);
// Sends the hero to the cell; a player action. False, and nothing changed,
// when there is no route.
bool set_destination(Game& game, map::Tile cell);
// What the pursuit of `talk_to` asks of the walk; changes nothing.
ChaseAnswer chase(const Game& game);

}  // namespace rules::game
