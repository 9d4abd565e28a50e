/*
 * Decides where the hero may go and finds the way there. A click enters through set_destination,
 * which has plan check the cell and call plan_from; that closes blocked cells in a grid and floods
 * from the target back to the start. The route, goal, pursued army and the buildings at both ends
 * are then kept in the game. While the hero walks, chase reads them and calls plan_from again when
 * the army has moved, so it depends on what set_destination stored. Apart from set_destination,
 * the functions take the game as const.
 */
#include "rules/game/routes.h"

#include <algorithm>
#include <cstdlib>

#include "rules/day/step.h"
#include "rules/game/action.h"
#include "rules/game/ships.h"
#include "rules/map/map_queries.h"
#include "rules/world/footprint.h"

namespace rules::game {

std::int64_t distance(map::Grid grid, map::Tile a, map::Tile b) {
    // 64-bit differences: tiles may lie anywhere in the 32-bit range.
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    if (grid.kind() == map::Grid::Square) {
        return std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(dy));
    }
    // The shift rounds down for negative rows too (-1 >> 1 is -1, where -1 / 2 would be 0), so the
    // row offset stays regular. From (2, 1) to (3, 4): qa = 2, qb = 1, dq = -1, dy = 3, and the
    // distance is max(1, 3, 2) = 3.
    const std::int64_t qa = std::int64_t{a.x} - (a.y >> 1);
    const std::int64_t qb = std::int64_t{b.x} - (b.y >> 1);
    const std::int64_t dq = qb - qa;
    return std::max({std::llabs(dq), std::llabs(dy), std::llabs(dq + dy)});
}

std::vector<map::Tile> footprint(const map::TileMap& map, map::Tile anchor, std::int32_t w,
                                 std::int32_t h) {
    // Only the part inside the map is visited, so a huge size costs nothing.
    return world::Footprint::of(anchor, w, h)
        .cells_within(0, 0, std::int64_t{map.width} - 1, std::int64_t{map.height} - 1);
}

}  // namespace rules::game

namespace rules::game {
namespace {

using world::LocationKind;

// The fog has a width and height of its own, so a tile inside the map is still checked against
// them before explored() is asked.
bool in_fog_grid(const fog::Fog& f, map::Tile t) {
    return t.x >= 0 && t.y >= 0 && t.x < f.width && t.y < f.height;
}

std::uint16_t walk_cost(const map::TileMap& m, std::int32_t x, std::int32_t y) {
    return m.cost(x, y).value_or(0);
}

bool aboard(const Game& game) {
    return game.ship && game.ship->aboard;
}

// Not the opposite of aboard: without a ship both are false.
bool ship_parked(const Game& game) {
    return game.ship && !game.ship->aboard;
}

bool is_bridge(const world::World& w, std::optional<std::size_t> at) {
    if (!at || *at >= w.locations.size()) return false;
    const LocationKind k = w.locations[*at].kind;
    return k == LocationKind::StoneBridge || k == LocationKind::WoodenBridge;
}

// The cost of entering a cell: sea and land mixed once the hero sails or
// owns a ship, else the walking cost.
std::uint16_t travel_cost(const Game& game, std::int32_t x, std::int32_t y) {
    if (aboard(game) || game.ship_bought) return ships::mixed_cost(game.world, x, y);
    return walk_cost(game.world.map, x, y);
}

// The tile must lie inside the map, since a negative coordinate would turn into a huge index. With
// width 100, tile (3, 2) is cell 203.
std::size_t cell_index(const map::TileMap& m, map::Tile t) {
    return static_cast<std::size_t>(t.x) +
           static_cast<std::size_t>(t.y) * static_cast<std::size_t>(m.width);
}

// The planning grid, reused between plans on this thread.
std::vector<std::uint16_t>& planning_grid() {
    // The next plan on this thread overwrites the contents, so the reference must not be kept
    // beyond one plan, nor a second plan started while the grid is in use.
    thread_local std::vector<std::uint16_t> grid;
    return grid;
}

}  // namespace

map::Tile tile(const Game& game) {
    return game.world.map.tile_at(game.pos.first, game.pos.second);
}

bool can_target(const Game& game, map::Tile cell) {
    const map::TileMap& m = game.world.map;
    if (game.cheats.noclip) return m.inside(cell.x, cell.y) && cell != tile(game);
    if (!m.inside(cell.x, cell.y) || !in_fog_grid(game.fog, cell)) return false;
    if (game.fog.enabled && !game.fog.explored(cell.x, cell.y)) return false;
    if (aboard(game) && is_bridge(game.world, game.world.location_covering(cell))) return false;
    if (travel_cost(game, cell.x, cell.y) != 0) return true;
    // The parked ship's tile may be picked even where the travel cost is 0; otherwise the hero
    // could not be sent to board it.
    return ship_parked(game) && game.ship->tile == cell;
}

// Asks for no travel cost, unlike can_target, so a spell may aim at cells the hero cannot enter.
bool spell_can_reach(const Game& game, map::Tile cell) {
    if (game.cheats.noclip) return can_target(game, cell);
    if (!game.world.map.inside(cell.x, cell.y) || !in_fog_grid(game.fog, cell)) return false;
    return !game.fog.enabled || game.fog.explored(cell.x, cell.y);
}

map::Route plan(const Game& game, map::Tile cell) {
    if (!can_target(game, cell)) return {};
    const world::World& w = game.world;
    // The first army on the cell counts as the one being approached, and plan_from leaves its cell
    // open; a standing guard would otherwise close the very target.
    std::optional<std::uint32_t> chased;
    for (const world::Army& a : w.armies) {
        if (a.tile(w.map) == cell) {
            chased = a.uid;
            break;
        }
    }
    const map::Tile start = tile(game);
    const Exempt exempt{w.location_covering(cell), w.location_covering(start)};
    return plan_from(game, start, cell, exempt, chased, true);
}

map::Route route_to(const Game& game, map::Tile cell) {
    return plan(game, cell);
}

map::Route plan_from(const Game& game, map::Tile start, map::Tile target, const Exempt& exempt,
                     std::optional<std::uint32_t> chased, bool open_start) {
    const world::World& w = game.world;
    const map::TileMap& m = w.map;
    if (!m.inside(target.x, target.y)) return {};
    const map::FloodStart from[] = {{target.x, target.y, 0}};
    auto mixed = [&](std::int32_t x, std::int32_t y) { return ships::mixed_cost(w, x, y); };
    std::optional<map::TileValue> sailing;
    if (aboard(game) || game.ship_bought) sailing.emplace(mixed);
    if (game.cheats.noclip) {
        auto cost = [&](std::int32_t x, std::int32_t y) {
            return map::noclip_cost(m, sailing, x, y);
        };
        // With noclip each cell passes, so armies, buildings and fog play no part, and the grid
        // below is not built.
        auto pass = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
        auto found = m.flood_route(cost, pass, from, start.x, start.y);
        if (!found) return {};
        return std::move(found->first);
    }
    std::optional<map::Tile> boarding_at;
    if (ship_parked(game) && game.ship->tile == target) boarding_at = target;
    // Aboard, bridges close when leaving one, or when heading for land.
    bool bridges_closed = false;
    if (aboard(game)) {
        bridges_closed = is_bridge(w, exempt.second) || m.surface(target.x, target.y) >= 3;
    }
    std::vector<std::uint16_t>& grid = planning_grid();
    // Cells start open (1) and are closed with 0. The refill is needed because the grid still
    // holds the closures of the previous plan.
    grid.assign(m.tile_count(), 1);
    auto close = [&](map::Tile c) {
        if (m.inside(c.x, c.y)) grid[cell_index(m, c)] = 0;
    };
    for (const world::Army& a : w.armies) {
        if (chased && a.uid == *chased) continue;
        const map::Tile at = a.tile(m);
        // Only two sorts of army block the way: one that patrols with radius 0 and has no goal,
        // and one exactly a step from the start with a meeting event waiting. The script is tested
        // before it is dereferenced.
        const bool guard = a.patrols && a.patrol_radius == 0 && !a.mind.goal;
        const bool meeting = !guard && distance(m.grid, at, start) == 1 && game.script &&
                             events::meeting_waiting(**game.script, game, a.id);
        if (guard || meeting) close(at);
    }
    for (std::size_t i = 0; i < w.locations.size(); ++i) {
        if (exempt.first == i || exempt.second == i) continue;
        const world::Location& l = w.locations[i];
        bool closes = false;
        switch (l.kind) {
            case LocationKind::Castle:
            case LocationKind::Fort:
                // Attitude 0 still closes a castle or fort; it takes at least 1 to open it. A camp
                // also opens once cleared, whatever its attitude.
                closes = l.attitude <= 0;
                break;
            case LocationKind::Ruins:
                closes = !std::holds_alternative<world::PlayerOwner>(l.owner);
                break;
            case LocationKind::Camp:
                closes = !l.cleared && l.attitude <= 0;
                break;
            case LocationKind::StoneBridge:
            case LocationKind::WoodenBridge:
                closes = bridges_closed;
                break;
            default:
                break;
        }
        if (!closes) continue;
        for (const map::Tile c :
             footprint(m, {l.anchor.first, l.anchor.second}, l.size.first, l.size.second)) {
            close(c);
        }
    }
    // Must follow the closing loops, as it overrides or reads their result. A plan from a click
    // reopens the start, which an army or building may have closed; a chase instead fails at once
    // if the target is unexplored or closed.
    if (open_start) {
        if (m.inside(start.x, start.y)) grid[cell_index(m, start)] = 1;
    } else if (!game.fog.explored(target.x, target.y) || grid[cell_index(m, target)] == 0) {
        return {};
    }
    auto cost = [&](std::int32_t x, std::int32_t y) {
        return map::route_cost(m, sailing, boarding_at, x, y);
    };
    auto pass = [&](std::int32_t x, std::int32_t y) {
        return map::route_mask(m, game.fog, grid, x, y);
    };
    auto found = m.flood_route(cost, pass, from, start.x, start.y);
    if (!found) return {};
    return std::move(found->first);
}

bool set_destination(Game& game, map::Tile cell) {
    ActionScope scope(game, recording::actions::SetDestination{cell.x, cell.y});
    finish_pause(game);  // once more, also inside another action or a tick
    // Planned into a local first, so a refused cell leaves the old path, goal and pursuit
    // standing.
    map::Route route = plan(game, cell);
    if (route.empty()) return false;
    const world::World& w = game.world;
    game.talk_to.reset();
    // A location on the cell takes precedence over an army there: talk_to stays empty and chase
    // will answer Keep.
    if (!w.location_at(cell)) {
        for (const world::Army& a : w.armies) {
            if (a.tile(w.map) == cell) {
                game.talk_to = a.uid;
                break;
            }
        }
    }
    // Taken before the hero moves, so later chase plans still exempt the building he set out from.
    game.click_buildings = {w.location_covering(cell), w.location_covering(tile(game))};
    game.path = std::move(route);
    game.goal = cell;
    game.wait_ticks = 0;
    game.endless_wait.reset();
    game.reading.reset();
    return true;
}

ChaseAnswer chase(const Game& game) {
    if (!game.talk_to || !game.pursue) return Keep{};
    const world::World& w = game.world;
    for (const world::Army& a : w.armies) {
        if (a.uid != *game.talk_to) continue;
        const map::Tile at = a.tile(w.map);
        // A new route is sought only if the army has stepped and left the goal: with the goal at
        // (5, 5) and the army now on (6, 5), the answer is a route to (6, 5), or GiveUp if there
        // is none.
        if (!a.stepped || game.goal == at) return Keep{};
        map::Route route =
            plan_from(game, tile(game), at, game.click_buildings, game.talk_to, false);
        if (route.empty()) return GiveUp{};
        return NewRoute{std::move(route), at};
    }
    // Reached when no army has the pursued uid any more.
    return StopChasing{};
}

}  // namespace rules::game
