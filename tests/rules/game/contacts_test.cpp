/*
 * Checks the helpers behind meetings on the map: a bounded random draw, look radius, tile
 * distance, building footprints, idle offsets of armies and the marks of who has been met. Most
 * tests walk a table of inputs with the expected result, so a new rule is pinned by adding a row.
 * The draw test also goes through the hook and trace slots, which live outside the Game and have
 * to be set and cleared by hand. The last test checks that a copied Game shares neither its script
 * nor its pending events with the first.
 */
#include "rules/game/contacts.h"

#include "ka/kam.h"
#include "rules/game/routes.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace rules::game {
namespace {

using map::Grid;
using map::Tile;

TEST(EventChord, OneDrawOfTheRulesGenerator) {
    // A fresh hook, so that the depth read below cannot be left over from an earlier test.
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    Game g;
    EXPECT_EQ(event_chord(g), 2);
    EXPECT_EQ(g.rng.state, 2745024u);
    EXPECT_EQ(recording::hook::HOOK.slot().action_depth, 0u);
    // Traced with the bound 3.
    rng::trace::DRAWS.slot() = std::vector<rng::trace::Draw>{};
    event_chord(g);
    ASSERT_EQ(rng::trace::DRAWS.slot()->size(), 1u);
    EXPECT_EQ(rng::trace::DRAWS.slot()->front().n, 3);
    // The trace notes the state before the draw: 2745024 is what the first call left behind, and
    // the second call starts from it.
    EXPECT_EQ(rng::trace::DRAWS.slot()->front().state, 2745024u);
    // Emptied again, or a later test would find this list still in the slot.
    rng::trace::DRAWS.slot().reset();
}

TEST(LookAround, RadiusByArchetype) {
    const std::pair<std::uint8_t, std::int32_t> cases[] = {{0, 9}, {1, 9}, {2, 8}, {3, 10}, {4, 9}};
    for (const auto& [archetype, radius] : cases) {
        // A uint8_t streams as a character, hence the cast to int.
        EXPECT_EQ(look_radius(archetype), radius) << int(archetype);
    }
}

TEST(Distance, SquareAndHexRows) {
    struct Case {
        Grid grid;
        Tile a, b;
        // 64 bits wide, because the last case spans the whole int32 range and its distance of
        // 4294967295 does not fit in 32.
        std::int64_t d;
    };
    // On squares the longer axis counts and a diagonal step costs 1, so (0, 0) to (3, -2) is
    // max(3, 2) = 3. On hexes the row parity matters: (2, 2) lies in an even row and touches (1,
    // 1) and (2, 1) above it, so (3, 1) is 2 away.
    const Case cases[] = {
        {Grid::Square, {0, 0}, {3, -2}, 3},
        {Grid::Square, {5, 5}, {5, 5}, 0},
        {Grid::Square, {1, 1}, {2, 2}, 1},
        // Odd rows are shifted right: (1, 1) touches (1, 0) and (2, 0).
        {Grid::Hex, {1, 1}, {1, 0}, 1},
        {Grid::Hex, {1, 1}, {2, 0}, 1},
        {Grid::Hex, {1, 1}, {0, 0}, 2},
        {Grid::Hex, {2, 2}, {1, 1}, 1},
        {Grid::Hex, {2, 2}, {3, 1}, 2},
        {Grid::Hex, {0, 0}, {4, 0}, 4},
        {Grid::Hex, {0, 0}, {0, 4}, 4},
        {Grid::Hex, {0, -1}, {0, 0}, 1},  // negative odd row counts as odd
        {Grid::Hex, {0, -1}, {1, 0}, 1},
        {Grid::Hex, {0, -1}, {-1, 0}, 2},
        {Grid::Square,
         {std::numeric_limits<std::int32_t>::min(), 0},
         {std::numeric_limits<std::int32_t>::max(), 0},
         4294967295},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(distance(c.grid, c.a, c.b), c.d)
            << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
        // Swapping the ends must not change the result, even when they lie in rows of different
        // parity.
        EXPECT_EQ(distance(c.grid, c.b, c.a), c.d);
    }
    // Every neighbour the grid names lies at distance 1.
    for (const Grid grid : {Grid::Hex, Grid::Square}) {
        // One even row, one odd row and one negative odd row, since hex neighbours depend on
        // parity.
        for (const Tile t : {Tile{3, 4}, Tile{3, 5}, Tile{0, -3}}) {
            for (const Tile n : Grid::neighbours(grid, t.x, t.y)) {
                EXPECT_EQ(distance(grid, t, n), 1) << int(grid.kind()) << " " << n.x << "," << n.y;
            }
        }
    }
}

TEST(Footprint, RunsLeftAndUpFromTheAnchor) {
    const map::TileMap m =
        map::TileMap::from_codes(Grid::Hex, 6, 5, std::vector<std::uint8_t>(30, 5), {});
    struct Case {
        Tile anchor;
        std::int32_t w, h;
        // Compared in order: rows from the top, each from left to right.
        std::vector<Tile> cells;
    };
    // The map ends at (5, 4). Anchor (7, 6) with 3x3 covers columns 5 to 7 and rows 4 to 6, which
    // leaves one cell. The largest int32 as width with height 1 is wider than tall, so it takes
    // rows 3 and 4, cut to the six columns.
    const Case cases[] = {
        // Wider than tall: one row more.
        {{3, 3}, 3, 2, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {{3, 3}, 2, 2, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {{1, 1}, 1, 1, {{1, 1}}},
        // Cells off the map are skipped.
        {{0, 0}, 2, 2, {{0, 0}}},
        {{7, 6}, 3, 3, {{5, 4}}},
        {{2, 2}, 0, 0, {}},
        {{5, 4},
         std::numeric_limits<std::int32_t>::max(),
         1,
         {{0, 3},
          {1, 3},
          {2, 3},
          {3, 3},
          {4, 3},
          {5, 3},
          {0, 4},
          {1, 4},
          {2, 4},
          {3, 4},
          {4, 4},
          {5, 4}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(footprint(m, c.anchor, c.w, c.h), c.cells)
            << c.anchor.x << "," << c.anchor.y << " " << c.w << "x" << c.h;
    }
}

TEST(IdleOffsets, OnePerArmyAndNoGridBeyondTheMap) {
    ka::kam::Scenario s;
    s.header.width = 4;
    s.header.height = 3;
    s.armies.resize(3);
    s.objects = {{1, 1, 2, 9}, {0, 0, 1, 3}};
    const map::TileMap m =
        map::TileMap::from_codes(Grid::Hex, 4, 3, std::vector<std::uint8_t>(12, 5), {});
    const auto offsets = idle_offsets(s, m);
    ASSERT_EQ(offsets.size(), 3u);
    for (const auto o : offsets) {
        EXPECT_GE(o, 0);
        EXPECT_LT(o, 3000);
    }
    // The same as drawing from the grid of the cells by hand.
    const auto layer = rng::plant_layer(4, 3, s.objects);
    EXPECT_EQ(offsets, rng::Rng::map_load_idle_offsets(4, layer, 3));

    // A header claiming a huge map (or a negative size) draws without a grid
    // instead of sizing one from the header.
    for (const std::uint32_t w : {100000u, 0x80000000u, 0xFFFFFFFFu}) {
        ka::kam::Scenario big = s;
        big.header.width = w;
        big.header.height = 100000;
        const auto none = idle_offsets(big, m);
        // The width is still passed on as a signed number, 0x80000000 as -2147483648 and
        // 0xFFFFFFFF as -1, but with an empty layer.
        EXPECT_EQ(none, rng::Rng::map_load_idle_offsets(static_cast<std::int32_t>(w), {}, 3));
    }
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

TEST(MeetingMarks, GatheredListOrEngine) {
    Game g;
    EXPECT_FALSE(meeting_marked(g, 3));  // no engine, nothing gathered
    refresh_meeting_marks(g);
    ASSERT_TRUE(g.meeting_marks.has_value());  // present, but empty
    EXPECT_TRUE(g.meeting_marks->empty());
    // Once a list is there, membership decides: 9 is in it and 3 is not.
    g.meeting_marks = std::vector<std::uint8_t>{4, 9};
    EXPECT_TRUE(meeting_marked(g, 9));
    EXPECT_FALSE(meeting_marked(g, 3));
}

TEST(GameCopies, AreDeep) {
    Game a;
    a.script.emplace();
    a.pending.push_back(triggers::PendingDialog{"x", {"a"}});
    Game b = a;
    // Compares the addresses of the script objects themselves, reached through the optional and
    // the holder inside it.
    EXPECT_NE(&**a.script, &**b.script);
    std::get<triggers::PendingDialog>(b.pending[0]).choices.clear();
    EXPECT_EQ(std::get<triggers::PendingDialog>(a.pending[0]).choices.size(), 1u);
}

}  // namespace
}  // namespace rules::game
