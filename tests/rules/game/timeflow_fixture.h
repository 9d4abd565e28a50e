// A small synthetic world for the time-flow tests: a grass map, a hero and
// a few unit kinds with wages and abilities.
#pragma once

#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/helpers.h"
#include "rules/recording/hook.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rules::game::timeflow_test {

inline constexpr content::UnitId HERO{1};
inline constexpr content::UnitId MERCENARY{4};      // cost 200: 100 gold a day hired as one
inline constexpr content::UnitId QUARTERMASTER{5};  // AddPayment
inline constexpr content::UnitId MEDIC{6};          // ArmyMedic
inline constexpr content::UnitId SPIRIT{7};         // elemental: paid in mana

inline ka::data::UnitDef kind(std::uint32_t id, std::int32_t hits, std::int32_t cost) {
    ka::data::UnitDef u = rules_test::unit(id, "u" + std::to_string(id));
    u.hits = hits;
    u.cost = cost;
    return u;
}

inline std::shared_ptr<const content::Content> content_with(content::ExperimentalRules rules = {}) {
    auto quartermaster = kind(5, 10, 0);
    quartermaster.bonus = ka::data::Bonus::AddPayment;
    auto medic = kind(6, 10, 0);
    medic.bonus = ka::data::Bonus::ArmyMedic;
    auto spirit = kind(7, 10, 40);
    spirit.nature = ka::data::Nature::Elemental;
    const auto c = rules_test::content_of({kind(1, 50, 0), kind(2, 50, 0), kind(3, 50, 0),
                                           kind(4, 40, 200), quartermaster, medic, spirit});
    return std::make_shared<const content::Content>(c.with_experimental(rules));
}

// A world of grass (cost 5) over `w` x `h` cells, starting at `start`.
inline world::World grass(map::Grid grid, std::int32_t w, std::int32_t h, double start = 0) {
    return world::World::empty(
        "t",
        map::TileMap::from_codes(grid, w, h,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 5), {}),
        start);
}

// A game with the hero alone at `at`; the recorder hook starts afresh.
inline Game game_in(world::World world, map::Tile at,
                    std::shared_ptr<const content::Content> c = content_with()) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    units::Unit hero = units::Unit::make(*c, HERO, formation::Row::Front, 0);
    return with_world(std::move(c), std::move(world), {hero}, at.x, at.y);
}

inline Game small_game(map::Tile at = {1, 1}, double start = 0) {
    return game_in(grass(map::Grid::Square, 8, 6, start), at);
}

// A squad member of a kind, hired under the wage kind.
inline units::Unit member(const Game& g, content::UnitId id, content::WageKind wage,
                          std::uint8_t col) {
    units::Unit u = units::Unit::make(*g.content, id, formation::Row::Back, col);
    u.wage_kind = wage;
    u.last_paid = static_cast<std::uint64_t>(g.clock.minutes);
    return u;
}

inline world::Army army_at(const Game& g, map::Tile t, std::uint32_t uid) {
    world::Army a;
    a.uid = uid;
    a.id = static_cast<std::uint8_t>(uid);
    a.pos = g.world.map.center(t.x, t.y);
    return a;
}

}  // namespace rules::game::timeflow_test
