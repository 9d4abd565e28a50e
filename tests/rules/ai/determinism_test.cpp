// The world AI plays the same game whatever the number of planner threads
// and however often the caller pauses the time slices: two fixture games,
// each with AI armies, towns and a fixed list of player actions, compared
// by their state-hash text.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai_world.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/ai/step_run.h"
#include "rules/ai/world_battle.h"
#include "rules/battle/battle.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/recording/record.h"
#include "rules/recording/snapshot.h"

namespace {

using namespace ai_test;
using rules::game::Game;
using rules::map::Grid;
using rules::map::Tile;

struct Shape {
    const char* name;
    Grid grid;
    std::int32_t width;
    std::int32_t height;
    bool fast_ai;  // flood windows and direct paths (above 89999 tiles)
};

const Shape SQUARE{"256 by 256 square, plain planning", Grid::Square, 256, 256, false};
const Shape HEX{"301 by 300 hex, windows and direct paths", Grid::Hex, 301, 300, true};

Game fixture(const Shape& s) {
    auto base = ai_content();
    rules::content::ExperimentalRules rules = base->rules();
    rules.fast_ai = s.fast_ai;
    auto c = std::make_shared<const Content>(base->with_experimental(rules));
    auto world = rules::world::World::empty(
        "fixture",
        rules::map::TileMap::from_codes(
            s.grid, s.width, s.height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(s.width * s.height), 5), {}),
        0);
    for (std::uint16_t k = 0; k < 6; ++k) {
        Location town = place(LocationKind::Town, {30 + (k % 3) * 80, 40 + (k / 3) * 120}, k + 1);
        town.garrison = troops(SOLDIER, 1 + k % 3);
        town.gold_income = 20;
        if (k % 2 == 0) town.owner = rules::world::ArmyOwner{static_cast<std::uint8_t>(k + 1)};
        world.locations.push_back(std::move(town));
    }
    world.place_buildings();
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 4, 4);
    g.squad.push_back(rules::units::Unit::make(*g.content, UnitId(BRUTE), Row::Front, 1));
    for (std::uint32_t k = 0; k < 12; ++k) {
        const std::int32_t x = 20 + static_cast<std::int32_t>(k % 4) * 60;
        const std::int32_t y = 30 + static_cast<std::int32_t>(k / 4) * 70;
        const std::size_t i = add_army(g, troops(k % 2 ? SOLDIER : PIKE, 1 + k % 4), 100 + k,
                                       static_cast<std::uint8_t>(k + 1), {x, y});
        Army& a = g.world.armies[i];
        a.gold = 50 + 10 * static_cast<std::int32_t>(k);
        a.ai.style = k % 3 == 0 ? rules::ai::Style::Feudal : rules::ai::Style::Rogue;
        a.patrols = k % 4 == 0;
        a.post = {x, y};
        a.patrol_radius = 6;
        if (k % 2 == 0) a.home = k / 2;
    }
    // A hostile scout near the hero, not moved by the world AI.
    const std::size_t scout = add_army(g, troops(SOLDIER, 1), 99, 40, {9, 4});
    g.world.armies[scout].ai.enabled = false;
    g.world.armies[scout].attitude = -1;
    return g;
}

std::string state_text(const Game& g) {
    using namespace rules::recording::snapshot;
    const HashingScope scope(Hashing::StateHash);
    std::string out;
    rules::game::serialize(g, out);
    return out;
}

// The player's actions, played frame by frame; with `pausing` the stop check
// says no at every event and each frame is called again until its slice
// has ended.
std::string play(const Shape& s, std::uint32_t threads, bool pausing) {
    rules::ai::flood_pool::fix_slice_request(threads);
    Game g = fixture(s);
    const Game start = g;
    std::uint32_t resumed = 0;
    // The scout chases the hero; once it is met, the battle is won on the spot.
    const auto fight_if_due = [&] {
        if (!g.foe) return;
        rules::battle::Battle b = rules::game::start_battle(g);
        for (rules::battle::Fighter& f : b.fighters) {
            if (f.team == rules::battle::Team::Enemy) f.hp = 0;
        }
        rules::game::battle_write_back(g, b);
        rules::game::resolve_battle(g, b);
    };
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (!pausing) {
                rules::game::tick_within(g, rules::game::STEP_SECONDS, [] { return true; });
            } else {
                rules::game::tick_within(g, rules::game::STEP_SECONDS, [] { return false; });
                while (g.pause) {
                    ++resumed;
                    rules::game::tick_within(g, rules::game::STEP_SECONDS, [] { return false; });
                }
            }
            fight_if_due();
        }
    };

    EXPECT_TRUE(rules::game::set_destination(g, {4, 12}));
    frames(10);
    rules::game::begin_wait(g, 3);
    frames(8);
    EXPECT_TRUE(rules::game::set_destination(g, {14, 4}));
    frames(12);
    // Two of the world's armies meet as the arrival rules will have them.
    rules::ai::ai_battle(g, 1, rules::ai::Target::Army, 2);
    EXPECT_EQ(g.ai_stats.battles, 1u) << s.name;
    rules::game::begin_wait(g, 2);
    frames(6);
    std::vector<rules::game::Event> events;
    rules::game::pass_time(g, 90, events);
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    EXPECT_TRUE(g.pending_plans.empty());
    EXPECT_FALSE(g.pause);
    EXPECT_TRUE(g.beaten_armies.contains(40)) << s.name;
    EXPECT_GT(g.clock.minutes, 600.0) << s.name;
    if (pausing) {
        EXPECT_GT(resumed, 50u) << s.name;
    }
    std::size_t moved = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        const Army& a = start.world.armies[i];
        const auto now = rules::ai::army_by_uid(g, a.uid);
        if (now && g.world.armies[*now].tile(g.world.map) != a.tile(g.world.map)) ++moved;
    }
    EXPECT_GE(moved, 6u) << s.name;
    return state_text(g);
}

TEST(AiDeterminism, SameStateAtAnyThreadCountAndPausing) {
    const std::uint32_t many = std::max(rules::ai::flood_pool::size_limit(), 2u);
    for (const Shape* s : {&SQUARE, &HEX}) {
        const std::string inline_run = play(*s, 0, false);
        EXPECT_EQ(play(*s, 1, false), inline_run) << s->name;
        EXPECT_EQ(play(*s, many, false), inline_run) << s->name;
        EXPECT_EQ(play(*s, many, true), inline_run) << s->name;
        EXPECT_EQ(play(*s, 0, true), inline_run) << s->name;
    }
    if (rules::ai::flood_pool::size_limit() > 0) {
        EXPECT_GT(rules::ai::flood_pool::started_threads(), 0u);
    }
}

}  // namespace
