/*
 * Makes the content, worlds and units that the time-flow tests are built from. small_game lays a
 * square grass map and passes it to game_in, which sets the hero on it through with_world. member
 * and army_at read a finished game but do not add to it, so the test puts their results in place
 * itself.
 */
#include "rules/game/timeflow_fixture.h"

namespace rules::game::timeflow_test {

ka::data::UnitDef kind(std::uint32_t id, std::int32_t hits, std::int32_t cost) {
    ka::data::UnitDef u = rules_test::unit(id, "u" + std::to_string(id));
    u.hits = hits;
    u.cost = cost;
    return u;
}

std::shared_ptr<const content::Content> content_with(content::ExperimentalRules rules) {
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

world::World grass(map::Grid grid, std::int32_t w, std::int32_t h, double start) {
    return world::World::empty(
        "t",
        map::TileMap::from_codes(grid, w, h,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 5), {}),
        start);
}

Game game_in(world::World world, map::Tile at, std::shared_ptr<const content::Content> c) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    units::Unit hero = units::Unit::make(*c, HERO, formation::Row::Front, 0);
    // The hero is made from the content before the pointer is moved away here.
    return with_world(std::move(c), std::move(world), {hero}, at.x, at.y);
}

Game small_game(map::Tile at, double start) {
    return game_in(grass(map::Grid::Square, 8, 6, start), at);
}

units::Unit member(const Game& g, content::UnitId id, content::WageKind wage, std::uint8_t col) {
    units::Unit u = units::Unit::make(*g.content, id, formation::Row::Back, col);
    u.wage_kind = wage;
    // Pay runs from the current minute with its fraction dropped, so a new member is owed nothing
    // for earlier days.
    u.last_paid = static_cast<std::uint64_t>(g.clock.minutes);
    return u;
}

world::Army army_at(const Game& g, map::Tile t, std::uint32_t uid) {
    world::Army a;
    a.uid = uid;
    // Only the low 8 bits fit: uid 257 gives id 1, so tests should tell armies apart by uid.
    a.id = static_cast<std::uint8_t>(uid);
    a.pos = g.world.map.center(t.x, t.y);
    return a;
}

}  // namespace rules::game::timeflow_test
