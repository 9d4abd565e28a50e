// A small game played end to end: a walk, a wait into a new day, world time
// passing and a payday, twice from the same seed.
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

namespace rules::game {
namespace {

using namespace timeflow_test;
using map::Tile;

struct Played {
    std::vector<Event> events;
    std::vector<std::uint64_t> positions;  // stretches after each call
    std::vector<Tile> tiles;
    Game game;
};

Played play() {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    // A recorded game start gives the map events a fixed seed.
    recording::hook::HOOK.slot().playback.emplace().starts.emplace_back(
        1234, recording::stream::patch_words(battle::patch_globals()));
    const auto c = content_with();
    world::World w = grass(map::Grid::Square, 10, 6, 1400);
    world::Location fort;
    fort.kind = world::LocationKind::Fort;
    fort.anchor = fort.tile = {8, 4};
    fort.owner = world::PlayerOwner{};
    fort.gold_income = 40;
    fort.gold_max = 400;
    w.locations = {fort};
    w.place_buildings();
    units::Unit hero = units::Unit::make(*c, HERO, formation::Row::Front, 0);
    Played p{{}, {}, {}, with_world(c, std::move(w), {hero}, 1, 1)};
    Game& g = p.game;
    g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
    g.squad.push_back(member(g, QUARTERMASTER, content::WageKind::Event, 2));
    g.gold = 300;
    g.stored_income = 0;  // no noon counted yet
    world::Army guard = army_at(g, {6, 4}, 40);
    guard.patrols = true;
    guard.patrol_radius = 1;
    guard.post = {6, 4};
    g.world.armies.push_back(guard);

    const auto frame = [&](float seconds) {
        auto out = tick_shown_within(g, seconds, [] { return true; });
        p.events.insert(p.events.end(), out.begin(), out.end());
        p.positions.push_back(g.stretches);
        p.tiles.push_back(tile(g));
    };
    EXPECT_TRUE(set_destination(g, {5, 1}));
    for (int i = 0; i < 5; ++i) frame(0.15f);
    begin_wait(g, 24);
    for (int i = 0; i < 40; ++i) frame(0.15f);
    std::vector<Event> passed;
    pass_time(g, 75, passed);
    p.events.insert(p.events.end(), passed.begin(), passed.end());
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    return p;
}

TEST(TimeFlow, AWalkAWaitIntoANewDayAndAPayday) {
    const Played p = play();
    const Game& g = p.game;
    // One slice per step along the route, then the hero rests.
    EXPECT_EQ(std::vector<std::uint64_t>(p.positions.begin(), p.positions.begin() + 5),
              (std::vector<std::uint64_t>{1, 2, 3, 4, 4}));
    EXPECT_EQ(std::vector<Tile>(p.tiles.begin(), p.tiles.begin() + 5),
              (std::vector<Tile>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 1}}));
    // Four steps of 25 minutes from minute 1400; the wait's steps run from
    // 1500 and the 22nd ends on the noon of day 1 (2160) with a payday.
    ASSERT_EQ(p.positions.size(), 45u);
    EXPECT_EQ(p.positions[5 + 20], 4u + 21u);
    EXPECT_EQ(p.positions[5 + 21], 4u + 22u);
    EXPECT_EQ(p.positions.back(), 4u + 22u);
    EXPECT_EQ(g.wait_ticks, 0u);
    ASSERT_EQ(p.events.size(), 1u);
    const auto* day = std::get_if<DayReport>(&p.events[0]);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->day, 1u);
    // The fort's income at the content's 120 percent: 40 × 120 / 100.
    EXPECT_EQ(day->income, 48);
    // The Quartermaster's cut on a day without stored income: 100 × 78 / 256.
    EXPECT_EQ(day->wages, 30);
    EXPECT_EQ(day->gold, 300);
    // The tribute the fort gathered at midnight (√1 × 40) is paid in at
    // 120 percent; the payment cuts the wages by the income it has just
    // counted (100 × 178 / 256).
    EXPECT_EQ(g.stored_income, 40);
    EXPECT_EQ(g.gold, 300 + 48 - 69);
    // pass_time: one more recorded slice, 75 minutes of world time.
    EXPECT_EQ(g.stretches, 4u + 22u + 1u);
    EXPECT_EQ(g.clock.minutes, 1500.0 + 22 * 30 + 75);
}

TEST(TimeFlow, TheSameSeedPlaysTheSameGame) {
    const Played a = play();
    const Played b = play();
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(a.game.rng, b.game.rng);
    EXPECT_EQ(a.game.event_rng, b.game.event_rng);
    EXPECT_EQ(a.game.clock, b.game.clock);
    EXPECT_EQ(a.game.gold, b.game.gold);
    EXPECT_EQ(a.game.squad, b.game.squad);
    EXPECT_EQ(a.game.world.armies, b.game.world.armies);
    EXPECT_EQ(a.game.world.locations, b.game.world.locations);
    EXPECT_EQ(a.game.chronicle, b.game.chronicle);
}

}  // namespace
}  // namespace rules::game
