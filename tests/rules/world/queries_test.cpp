/*
 * Checks the questions asked of a world: which armies show through the fog, which location lies
 * under each, what a ship may sail onto, how an army is drawn and picked, and where an army number
 * is found. Most tests build a fresh world from one small map fixture and put armies on tile
 * centres. Armies and locations are told apart by their index in the world's vectors, so the order
 * of the lists built here is part of the expected results.
 */
#include "rules/world/world_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/map/fog.h"

namespace {

using rules::map::Grid;
using rules::map::Tile;
using rules::map::TileMap;
using rules::world::Army;
using rules::world::ArmyPlace;
using rules::world::Location;
using rules::world::LocationKind;
using rules::world::World;

constexpr std::uint8_t COAST = 1;
constexpr std::uint8_t GRASS = 5;

// An 8 x 3 square map, water in row 2, with a town anchored at (2, 1)
// covering columns 1 and 2 of rows 0 and 1, and a bridge at (5, 2) over the
// water.
World world_fixture() {
    std::vector<std::uint8_t> codes(24, GRASS);
    // Codes run row by row: tile (x, y) is at y * 8 + x, so row 2 starts at 16.
    for (std::size_t x = 0; x < 8; ++x) codes[16 + x] = COAST;
    World w = World::empty("test", TileMap::from_codes(Grid::Square, 8, 3, codes, {}), 0);
    Location town;
    town.kind = LocationKind::Town;
    town.anchor = {2, 1};
    town.size = {2, 1};
    Location bridge;
    bridge.kind = LocationKind::StoneBridge;
    bridge.anchor = {5, 2};
    w.locations = {town, bridge};
    // Must follow the assignment of locations, whose footprints it lays; location_covering finds
    // nothing before that.
    w.place_buildings();
    return w;
}

Army army_at(const World& w, Tile t, std::uint8_t id = 0) {
    Army a;
    a.id = id;
    a.pos = w.map.center(t.x, t.y);
    return a;
}

// A width below the map's 8 columns leaves the last columns outside the fog.
rules::fog::Fog fog_with(std::int32_t width, std::vector<Tile> explored, bool enabled = true) {
    rules::fog::Fog f;
    f.width = width;
    f.height = 3;
    f.bits.assign(1, 0);
    for (const Tile t : explored) f.mark(t.x, t.y);
    f.enabled = enabled;
    return f;
}

TEST(WorldQueries, VisibleArmiesAndThePlacesUnderThem) {
    World w = world_fixture();
    ASSERT_EQ(w.location_covering({1, 0}), 0u);
    ASSERT_EQ(w.location_covering({5, 2}), 1u);
    // 0 in the town, 1 on the bridge, 2 in the open, 3 in the open beyond the
    // fog's width.
    w.armies = {army_at(w, {1, 0}), army_at(w, {5, 2}), army_at(w, {4, 1}), army_at(w, {7, 1})};
    // Shares a tile with army 2 but adds nothing to the results below, which index w.armies only.
    w.inactive = {army_at(w, {4, 1})};
    using V = std::vector<std::size_t>;
    const std::vector<Tile> all = {{1, 0}, {5, 2}, {4, 1}, {7, 1}};
    // Army 0 is explored but hidden by the town, while the bridge does not hide army 1. Army 3 is
    // in column 7, and a width of 7 ends at column 6.
    EXPECT_EQ(rules::world::visible_armies(w, fog_with(7, all)), (V{1, 2}));
    EXPECT_EQ(rules::world::visible_armies(w, fog_with(7, {{5, 2}})), (V{1}));
    // Disabled fog lifts the need for exploration but not the width limit, so army 3 appears only
    // at width 8.
    EXPECT_EQ(rules::world::visible_armies(w, fog_with(7, {}, false)), (V{1, 2}));
    EXPECT_EQ(rules::world::visible_armies(w, fog_with(8, {}, false)), (V{1, 2, 3}));

    using Under = std::vector<std::pair<std::size_t, std::optional<std::size_t>>>;
    // Hidden armies are listed here too, and open ground gives nullopt.
    EXPECT_EQ(rules::world::locations_under_armies(w),
              (Under{{0, 0}, {1, 1}, {2, std::nullopt}, {3, std::nullopt}}));
}

TEST(WorldQueries, SailingOntoAFootprint) {
    const World w = world_fixture();
    struct Case {
        Tile to;
        bool allowed;
        std::uint16_t cost;
    };
    // Footprint cells sail at 3 on land and on water alike; other land not.
    for (const Case c : {Case{{2, 0}, true, 3}, Case{{5, 2}, true, 3}, Case{{4, 2}, true, 1},
                         Case{{4, 0}, false, 0}}) {
        // The start stays at (0, 0) even for distant targets, so the expected answers differ by
        // destination alone.
        const auto s = rules::map::sail_step(w.map, 0, 0, c.to.x, c.to.y);
        EXPECT_EQ(s.allowed, c.allowed) << c.to.x << "," << c.to.y;
        EXPECT_EQ(s.cost, c.cost) << c.to.x << "," << c.to.y;
    }
}

TEST(WorldQueries, ArmySprites) {
    struct Case {
        std::uint8_t ship;
        std::uint8_t figure;
        std::optional<std::string_view> sprite;
    };
    // With ship 0 the figure picks the sprite, and 13 and 255 have none. Another ship value
    // overrides the figure: {0, 6} is a knight, {2, 6} a ship.
    const Case cases[] = {
        {0, 0, "Hero-Knight"}, {0, 6, "Knight"},        {0, 12, "Ship-Pirat"},
        {0, 13, std::nullopt}, {0, 255, std::nullopt},  {1, 255, "Hero-Ship-Vesla"},
        {2, 6, "Ship-Pirat"},  {3, 0, "Ship-Merchant"}, {5, 6, "Hero-Ship-Vesla"},
    };
    for (const Case& c : cases) {
        Army a;
        a.ship = c.ship;
        a.figure = c.figure;
        EXPECT_EQ(rules::world::army_sprite(a), c.sprite) << int(c.ship) << " " << int(c.figure);
    }
}

TEST(WorldQueries, PickEntries) {
    const World w = world_fixture();
    const rules::map::View view{32.0f, {8.0f, 4.0f}, {0.0f, 0.0f}, Grid::Square};
    Army a = army_at(w, {4, 1});
    a.figure = 6;
    // Shown part way along a step.
    const rules::map::Point shown{3.5f, 0.6875f};

    const auto plain = rules::world::pick_entry(w.map, a, shown, view, {});
    ASSERT_TRUE(plain);
    // The point is scaled by 32 and the view's offset taken off: 3.5 * 32 - 8 = 104 and 0.6875 *
    // 32 - 4 = 18.
    EXPECT_EQ(plain->screen, (rules::map::Point{104.0f, 18.0f}));
    EXPECT_EQ(plain->tile, (Tile{4, 1}));
    // Without an art callback the box is 32 wide and stands centred on the screen point, so its
    // left edge is 104 - 16 = 88.
    EXPECT_EQ(plain->rect, (rules::map::Rect{88.0f, 18.0f - 1.6f * 32.0f, 32.0f, 1.6f * 32.0f}));

    std::vector<std::string> asked;
    // Logs each request, which shows that the callback gets the map point (3.5) and not the screen
    // point (104).
    const auto art = [&](std::string_view sprite, rules::map::Point at, bool ship) {
        asked.push_back(std::string(sprite) + (ship ? " ship" : "") + " " +
                        std::to_string(at.first));
        return std::optional(rules::map::Rect{1.0f, 2.0f, 3.0f, 4.0f});
    };
    a.ship = 2;
    const auto drawn = rules::world::pick_entry(w.map, a, shown, view, art);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->rect, (rules::map::Rect{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Ship-Pirat ship 3.500000"}));

    a.ship = 0;
    a.figure = 255;
    // No sprite means no entry, and the callback is not reached, so the log keeps its one line.
    EXPECT_FALSE(rules::world::pick_entry(w.map, a, shown, view, art));
    EXPECT_EQ(asked.size(), 1u);
}

TEST(WorldQueries, ArmiesByNumber) {
    World w = world_fixture();
    w.armies = {army_at(w, {0, 0}, 4), army_at(w, {1, 1}, 7), army_at(w, {2, 1}, 7)};
    w.inactive = {army_at(w, {3, 1}, 7), army_at(w, {4, 1}, 9)};
    w.respawns = {rules::ai::Respawn{5.0, army_at(w, {5, 1}, 9)},
                  rules::ai::Respawn{6.0, army_at(w, {6, 1}, 11)}};
    struct Case {
        std::uint32_t id;
        const Army* army;
        ArmyPlace place;
    };
    // An army on the map wins over an inactive one, and that over a respawning one. Number 7 is in
    // armies twice and the first is returned. The pointers aim into w's vectors, which must not
    // change size after this.
    const Case cases[] = {
        {7, &w.armies[1], ArmyPlace::OnMap},
        {4, &w.armies[0], ArmyPlace::OnMap},
        {9, &w.inactive[1], ArmyPlace::Inactive},
        {11, &w.respawns[1].army, ArmyPlace::Respawning},
    };
    for (const Case& c : cases) {
        const auto found = rules::world::find_army(w, c.id);
        ASSERT_TRUE(found) << c.id;
        EXPECT_EQ(found->army, c.army) << c.id;
        EXPECT_EQ(found->place, c.place) << c.id;
    }
    EXPECT_FALSE(rules::world::find_army(w, 12));
    // 260 is 4 modulo 256, so the number must not be narrowed to the 8-bit army id before it is
    // compared.
    EXPECT_FALSE(rules::world::find_army(w, 4 + 256));
}

}  // namespace
