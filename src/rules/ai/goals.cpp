/*
 * Keeps an army moving toward its story goal. After a step the goal is resolved to a tile, a new
 * arrival is queued for the story, and the stored path is kept, cleared or searched again.
 * Progress, meaning the patrol leg and the done flag, lives in the goal itself, which is changed
 * as a copy and written back before the path is touched. A goal without a target or a route is
 * dropped.
 */
#include "rules/ai/goals.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/num.h"
#include "base/overload.h"
#include "rules/game/game.h"

namespace rules::ai::goals {

namespace {

using game::Game;
using world::Army;

constexpr std::size_t ROUTE_LIMIT = 60000;

map::Tile as_tile(const world::TilePair& t) {
    return {t.first, t.second};
}

// The hero's tile comes from the guard, while an army is looked up by id on each call, so a moving
// target is followed. Once no army bears the id the result is none, and steer drops the goal.
std::optional<map::Tile> target_of(const Game& g, const GoalTarget& t, const HeroGuard& guard) {
    if (std::holds_alternative<HeroTarget>(t)) return guard.hero;
    const std::uint8_t id = std::get<ArmyTarget>(t).id;
    for (const Army& a : g.world.armies) {
        if (a.id == id) return a.tile(g.world.map);
    }
    return std::nullopt;
}

std::uint64_t minute_now(const Game& g) {
    return base::sat_cast<std::uint64_t>(g.clock.minutes);
}

// Any tile the location covers counts, so an army can arrive at a building before it stands on the
// location's own tile, which is the one target aims for.
std::optional<std::uint16_t> building_id_at(const Game& g, map::Tile t) {
    const auto at = g.world.location_covering(t);
    if (!at) return std::nullopt;
    return g.world.locations[*at].id;
}

}  // namespace

std::optional<map::Tile> target(const Game& g, const ArmyGoal& goal, const HeroGuard& guard) {
    const map::TileMap& m = g.world.map;
    return std::visit(base::Overload{
                          [&](const GoTo& v) -> std::optional<map::Tile> {
                              if (!m.inside(v.tile.first, v.tile.second)) return std::nullopt;
                              return as_tile(v.tile);
                          },
                          [&](const GoToBuilding& v) -> std::optional<map::Tile> {
                              for (const auto& l : g.world.locations) {
                                  if (l.id == v.id) return as_tile(l.tile);
                              }
                              return std::nullopt;
                          },
                          [&](const Follow& v) { return target_of(g, v.target, guard); },
                          [&](const Attack& v) { return target_of(g, v.target, guard); },
                          [&](const Patrol& v) -> std::optional<map::Tile> {
                              // Also catches a patrol without points, where leg 0 is already out
                              // of range; steer then drops the goal before it takes a remainder by
                              // the number of points.
                              if (goal.leg >= v.points.size()) return std::nullopt;
                              return as_tile(v.points[goal.leg]);
                          },
                      },
                      goal.goal);
}

void set_goal_path(Game& g, std::size_t army, std::vector<map::Tile> path) {
    Army& a = g.world.armies[army];
    a.mind.no_path = false;
    a.mind.walked = 0;
    // Keeps at least one entry beyond the last step: a path of 4 with 4 kinds grows the list to 5.
    // The list is not shrunk, so entries past the path's end can be left over from a longer one.
    if (path.size() >= a.step_kinds.size()) a.step_kinds.resize(path.size() + 1, 0);
    const bool square = g.world.map.grid.kind() == map::Grid::Square;
    map::Tile from = a.tile(g.world.map);
    for (std::size_t k = 0; k < path.size(); ++k) {
        // On a square grid a step from (3,3) to (4,4) changes both coordinates and gets kind 3,
        // while one to (4,3) gets 2. On other grids each step gets 2.
        const bool diagonal = square && path[k].x != from.x && path[k].y != from.y;
        a.step_kinds[k] = diagonal ? 3 : 2;
        from = path[k];
    }
    a.path.clear();
    for (const map::Tile& t : path) a.path.emplace_back(t.x, t.y);
}

void drop_goal(world::ArmyList& armies, std::size_t army) {
    Army& a = armies[army];
    a.mind.goal.reset();
    a.mind.countdown = 0;
    a.path.clear();
}

void queue_arrival(Game& g, std::size_t army, map::Tile tile,
                   std::optional<std::uint16_t> building) {
    if (!g.story) return;
    g.triggers.arrivals.push_back(
        triggers::PendingArrival{tile.x, tile.y, minute_now(g), building, g.world.armies[army].id});
}

std::vector<map::Tile> goal_route(const Game& g, const Army& a, map::Tile to) {
    const map::TileMap& m = g.world.map;
    const map::Tile from = a.tile(m);
    // With a ship, tiles without a water cost or with cost 0 are closed and the others cost their
    // own value. Without one, the predicate accepts every tile and adds no limit of its own.
    if (a.ship != 0) {
        return m.path_by(from.x, from.y, to.x, to.y, ROUTE_LIMIT,
                         [&](std::int32_t, std::int32_t, std::int32_t tx, std::int32_t ty) {
                             const auto c = m.water_cost(tx, ty);
                             if (!c || *c == 0) return map::Step{false, 0};
                             return map::Step{true, *c};
                         });
    }
    return m.path_where(from.x, from.y, to.x, to.y, ROUTE_LIMIT,
                        [](std::int32_t, std::int32_t) { return true; });
}

// The army must have a goal, because the optional is read unchecked.
void steer(Game& g, std::size_t army, const HeroGuard& guard) {
    auto& armies = g.world.armies;
    ArmyGoal goal = *armies[army].mind.goal;
    const map::Tile here = armies[army].tile(g.world.map);
    std::optional<map::Tile> to = target(g, goal, guard);
    if (!to) {
        drop_goal(armies, army);
        return;
    }
    bool arrived = false;
    bool stays_near = false;
    if (const auto* v = std::get_if<GoTo>(&goal.goal)) {
        arrived = here == as_tile(v->tile);
    } else if (const auto* b = std::get_if<GoToBuilding>(&goal.goal)) {
        arrived = building_id_at(g, here) == std::optional<std::uint16_t>(b->id);
    }
    if (std::holds_alternative<GoTo>(goal.goal) ||
        std::holds_alternative<GoToBuilding>(goal.goal)) {
        // The done flag makes one stay report once: an army waiting on the tile for ten steps
        // queues a single arrival. Leaving clears the flag, so coming back reports again.
        if (arrived && !goal.done) {
            const auto* b = std::get_if<GoToBuilding>(&goal.goal);
            queue_arrival(g, army, here, b ? std::optional<std::uint16_t>(b->id) : std::nullopt);
            goal.done = true;
        } else if (!arrived) {
            goal.done = false;
        }
    } else if (const auto* p = std::get_if<Patrol>(&goal.goal)) {
        if (here == *to) {
            queue_arrival(g, army, here);
            const std::size_t n = p->points.size();
            // Skips following points on the current tile: with points A, A, B and leg 0 reached,
            // leg 1 is passed over and leg 2 becomes the target. If all points are this tile, n
            // rounds end on the leg it began with and the path is cleared below.
            for (std::size_t k = 0; k < n; ++k) {
                goal.leg = (goal.leg + 1) % n;
                if (as_tile(p->points[goal.leg]) != here) break;
            }
            const map::Tile next = as_tile(p->points[goal.leg]);
            if (next != here) to = next;
        }
    } else {
        // Follow and attack goals stop one tile short, diagonals included, and queue no arrival:
        // an army at (5,5) is near a target at (6,4).
        stays_near = std::abs(here.x - to->x) <= 1 && std::abs(here.y - to->y) <= 1;
    }
    // Must come before the drop_goal call below, or the dropped goal would be put back.
    armies[army].mind.goal = goal;

    const auto& path = armies[army].path;
    if (here == *to || arrived || stays_near) {
        set_goal_path(g, army, {});
        return;
    }
    // Spares a search while the path still ends on the target and begins within one tile of the
    // army. A target that moves from (8,3) to (9,3) no longer matches the last tile, so a new
    // route is sought.
    const bool keeps = !path.empty() && as_tile(path.back()) == *to &&
                       std::abs(path.front().first - here.x) <= 1 &&
                       std::abs(path.front().second - here.y) <= 1;
    if (keeps) return;
    std::vector<map::Tile> route = goal_route(g, armies[army], *to);
    if (route.empty()) {
        drop_goal(armies, army);
        return;
    }
    set_goal_path(g, army, std::move(route));
}

}  // namespace rules::ai::goals
