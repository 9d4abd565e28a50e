#include "rules/game/start.h"

#include "rules/game/settings.h"
#include "rules/recording/hook.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace rules::game {
namespace {

std::shared_ptr<const content::Content> builtin() {
    static const auto c = std::make_shared<const content::Content>(content::Content::builtin());
    return c;
}

TEST(NewGame, DemoStartFiguresByClass) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    for (std::uint8_t cls = 0; cls < 3; ++cls) {
        const Game g = new_game(builtin(), cls);
        ASSERT_EQ(g.squad.size(), 1u);
        const units::Unit& hero = g.squad[0];
        EXPECT_EQ(hero.def, content::UnitId(cls + 1u));
        EXPECT_EQ(g.archetype, cls + 1);
        EXPECT_EQ(g.hero_figure, std::optional<std::uint8_t>(cls + 1));
        EXPECT_EQ(hero.level, 1);
        EXPECT_EQ(hero.hp, std::max(builtin()->unit(hero.def).hits, 1));
        EXPECT_EQ(hero.wage_kind, content::WageKind::Leader);
        const content::HeroClass hc{static_cast<content::HeroClass::Value>(cls)};
        EXPECT_EQ(g.gold, builtin()->start_gold(hc));
        EXPECT_EQ(g.spells, builtin()->start_spells(hc));
        // The opening track: one draw from state 1.
        EXPECT_EQ(g.music_wait, std::optional<std::uint32_t>(90041));
        EXPECT_EQ(g.rng.state, 2745024u);
        // A fog sized to the map and not in use; no map events.
        EXPECT_FALSE(g.fog.enabled);
        EXPECT_EQ(g.fog.width, g.world.map.width);
        EXPECT_EQ(g.fog.height, g.world.map.height);
        EXPECT_FALSE(g.script.has_value());
        EXPECT_FALSE(g.step_base.has_value());
        // Standing on the first location's tile.
        const auto [col, row] = g.world.locations.front().tile;
        EXPECT_EQ(g.pos, g.world.map.center(col, row));
        EXPECT_EQ(g.experimental, builtin()->rules());
    }
}

TEST(WithWorld, FillsTheNewGameValues) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    world::World w = world::World::empty(
        "t", map::TileMap::from_codes(map::Grid::Hex, 5, 4, std::vector<std::uint8_t>(20, 5), {}),
        1440.0 * 3 + 100.9);
    world::Location castle;
    castle.kind = world::LocationKind::Castle;
    castle.owner = world::PlayerOwner{};
    castle.anchor = {2, 3};
    castle.garrison.resize(2);
    castle.garrison[0].unit = content::UnitId(1);
    castle.garrison[1].unit = content::UnitId(1);
    castle.garrison[1].hurt = 5;
    world::Location neutral = castle;
    neutral.owner = world::NeutralOwner{};
    w.locations = {castle, neutral};
    w.place_buildings();
    units::Unit hero = units::Unit::make(*builtin(), content::UnitId(1), formation::Row::Front, 2);
    hero.wage_kind = content::WageKind::Recruit;
    const Game g = with_world(builtin(), w, {hero, hero}, 2, 3);
    EXPECT_EQ(g.clock.minutes, 1440.0 * 3 + 100.9);
    EXPECT_EQ(g.start_day, 3u);
    EXPECT_EQ(g.map_start, std::optional<std::uint64_t>(1440 * 3 + 100));
    EXPECT_EQ(g.pos, (Point{2.5f, 3 * 0.8660254f}));         // odd row
    EXPECT_EQ(g.location, std::optional<LocationIndex>(1));  // the later footprint covers it
    EXPECT_EQ(g.squad[0].wage_kind, content::WageKind::Leader);
    EXPECT_EQ(g.squad[1].wage_kind, content::WageKind::Recruit);
    EXPECT_EQ(g.squad[1].last_paid, 1440u * 3 + 100);
    ASSERT_EQ(g.world.locations[0].stationed.size(), 2u);
    EXPECT_TRUE(g.world.locations[0].garrison.empty());
    const std::int32_t full = g.world.locations[0].stationed[0].unit.hp;
    EXPECT_EQ(g.world.locations[0].stationed[1].unit.hp, full - 5);
    EXPECT_EQ(g.world.locations[1].garrison.size(), 2u);  // not the player's
    EXPECT_EQ(g.fog.bits.size(), 1u);
    EXPECT_TRUE(g.allow_unit_benching);
    EXPECT_TRUE(g.pursue);
    EXPECT_EQ(g.walk_pace, 1.0f);
}

TEST(TroopUnits, DeadAndHurtTroops) {
    world::Troop t;
    t.unit = content::UnitId(1);
    t.level = 0;
    t.hurt = 1000000;
    const auto [alive, stats] = troop_unit_stats(*builtin(), t);
    EXPECT_EQ(alive.level, 1);
    EXPECT_EQ(alive.hp, 1);  // at least 1
    t.hurt = 0;
    EXPECT_EQ(troop_unit_stats(*builtin(), t).first.hp, stats.max_hp());
    t.died_at = 77;
    const auto dead = troop_unit_stats(*builtin(), t).first;
    EXPECT_EQ(dead.hp, 0);
    EXPECT_EQ(dead.died_at, std::optional<std::uint64_t>(77));
}

TEST(GameCopies, NewGameCopiesAreIndependent) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    const Game a = new_game(builtin(), 0);
    Game b = a;
    b.squad[0].hp = 1;
    b.world.locations.front().cleared = !a.world.locations.front().cleared;
    EXPECT_NE(a.squad[0].hp, 1);
    EXPECT_NE(a.world.locations.front().cleared, b.world.locations.front().cleared);
    EXPECT_EQ(a.content, b.content);  // shared, read-only
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

world::Location owned(world::LocationKind kind, std::int32_t income, bool player = true) {
    world::Location l;
    l.kind = kind;
    l.gold_income = income;
    if (player) {
        l.owner = world::PlayerOwner{};
    } else {
        l.owner = world::NeutralOwner{};
    }
    return l;
}

TEST(StartFigures, StoredIncomeOfCastlesAndForts) {
    using K = world::LocationKind;
    struct Case {
        std::vector<world::Location> places;
        std::int32_t income;
    };
    const Case cases[] = {
        {{owned(K::Fort, 10), owned(K::Fort, 25), owned(K::Town, 50)}, 35},
        {{owned(K::Castle, 40, false), owned(K::Fort, 5)}, 5},
        {{owned(K::Castle, INT32_MAX), owned(K::Fort, INT32_MAX)}, INT32_MAX},
        {{owned(K::Castle, INT32_MIN), owned(K::Fort, -1)}, INT32_MIN},
        {{}, 0},
    };
    for (const auto& c : cases) {
        world::World w;
        w.locations = c.places;
        EXPECT_EQ(stored_income_of(w), c.income);
    }
}

TEST(StartFigures, HeroBuildingDefence) {
    struct Case {
        const char* what;
        bool player;
        std::int32_t defence;
        bool standing_on;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"own castle", true, 40, true, 40},
        {"neutral castle", false, 40, true, 0},
        {"open ground", true, 40, false, 0},
        {"negative defence", true, -5, true, 0},
    };
    for (const auto& c : cases) {
        Game g;
        g.world = world::World::empty(
            "t",
            map::TileMap::from_codes(map::Grid::Square, 4, 4, std::vector<std::uint8_t>(16, 5), {}),
            0);
        auto l = owned(world::LocationKind::Castle, 0, c.player);
        l.garrison_defence = c.defence;
        l.anchor = {1, 1};
        g.world.locations.push_back(l);
        g.world.place_buildings();
        g.pos = g.world.map.center(c.standing_on ? 1 : 3, c.standing_on ? 1 : 3);
        EXPECT_EQ(hero_building_defence(g), c.expected) << c.what;
        g.location = 0;  // the recorded location wins over the tile
        EXPECT_EQ(hero_building_defence(g), c.player ? std::max(c.defence, 0) : 0) << c.what;
    }
}

}  // namespace
}  // namespace rules::game
