// The map drawing's caches: entry order and the cached list against a
// rebuild, the far rule, and the minimap picture's partial update with a
// single upload.
#include "ui/studio/map_tab/draw.h"

#include <gtest/gtest.h>

#include "gfx/texture_factory.h"

namespace {
namespace draw_test {

using namespace ui::studio::map_tab;

ka::kam::Scenario scenario() {
    ka::kam::Scenario s;
    s.header.width = s.header.height = 50;
    for (const auto& [x, y] : {std::pair{3, 5}, {1, 5}, {2, 4}, {40, 40}}) {
        ka::kam::Object o;
        o.x = static_cast<std::uint16_t>(x);
        o.y = static_cast<std::uint16_t>(y);
        s.objects.push_back(o);
    }
    ka::kam::Building village;
    village.x = 4;
    village.y = 5;
    village.size_x = village.size_y = 2;
    s.buildings.push_back(village);
    ka::kam::Building bridge = village;
    bridge.kind = 13;
    bridge.y = 9;
    s.buildings.push_back(bridge);
    ka::kam::Army a;
    a.x = 2;
    a.y = 5;
    s.armies.push_back(a);
    return s;
}

TEST(MapDraw, EntriesInDepthOrder) {
    const auto s = scenario();
    const auto list = draw_list(s, {0, 0, 20, 20}, false, true, true, true);
    std::vector<std::pair<int, int>> order;
    for (const DrawEntry& e : list) order.emplace_back(e.kind, e.index);
    // The bridge first; row 4's object; row 5's objects in scenario order,
    // then the building, then the army; the far object is out of view.
    EXPECT_EQ(order,
              (std::vector<std::pair<int, int>>{{1, 1}, {0, 2}, {0, 0}, {0, 1}, {1, 0}, {2, 0}}));
    EXPECT_EQ(list[0].depth, 9.0f - 1000.0f);
    // Hidden layers leave their entries out.
    EXPECT_EQ(draw_list(s, {0, 0, 20, 20}, false, false, true, false).size(), 2u);
    // A footprint reaching into the window counts: the village covers x 3..4.
    EXPECT_EQ(draw_list(s, {0, 0, 3, 4}, false, false, true, false).size(), 1u);
}

TEST(MapDraw, ManyObjectsAreLeftOutFarAway) {
    ka::kam::Scenario s;
    s.objects.resize(20000);
    EXPECT_EQ(draw_list(s, {0, 0, 10, 10}, false, true, true, true).size(), 20000u);
    EXPECT_TRUE(draw_list(s, {0, 0, 10, 10}, true, true, true, true).empty());
    s.objects.pop_back();
    EXPECT_EQ(draw_list(s, {0, 0, 10, 10}, true, true, true, true).size(), 19999u);
}

TEST(MapDraw, TheListIsCachedByItsKey) {
    Canvas c;
    auto s = scenario();
    DrawKey key{1, 0, 0, 0, 20, 20, true, true, true};
    EXPECT_EQ(entries_for(c, s, key).size(), 6u);
    s.armies.clear();
    EXPECT_EQ(entries_for(c, s, key).size(), 6u) << "the same key keeps the list";
    key.revision = 2;
    EXPECT_EQ(entries_for(c, s, key).size(), 5u) << "a new revision rebuilds it";
    key.armies = false;
    key.objects = false;
    EXPECT_EQ(entries_for(c, s, key).size(), 2u);
}

TEST(MapDraw, TheMinimapUpdatesInPlaceWithOneUpload) {
    gfx::RecordingTextures textures;
    ui::studio::canvas::Overview o;
    std::vector<std::uint8_t> terrain(6, 6);
    EXPECT_FALSE(update_overview(o, terrain, 3, 3, 1, textures)) << "6 codes for 3 × 3";
    EXPECT_FALSE(o.revision);
    EXPECT_TRUE(update_overview(o, terrain, 3, 2, 1, textures));
    ASSERT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.made[0].filter, gfx::Filter::Nearest);
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin(), o.pixels.begin() + 4),
              (std::vector<std::uint8_t>{112, 160, 70, 255}));
    EXPECT_FALSE(update_overview(o, terrain, 3, 2, 1, textures)) << "current";
    terrain[1] = 2;
    terrain[5] = 200;
    EXPECT_TRUE(update_overview(o, terrain, 3, 2, 2, textures));
    EXPECT_EQ(textures.made.size(), 1u) << "no new texture";
    ASSERT_EQ(textures.parts.size(), 1u) << "one upload for both cells";
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin() + 4, o.pixels.begin() + 8),
              (std::vector<std::uint8_t>{28, 60, 130, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin() + 20, o.pixels.begin() + 24),
              (std::vector<std::uint8_t>{250, 250, 255, 255}));
    EXPECT_EQ(o.revision, std::optional<std::uint64_t>(2));
    // A new revision with the same codes uploads nothing.
    EXPECT_FALSE(update_overview(o, terrain, 3, 2, 3, textures));
    EXPECT_EQ(textures.parts.size(), 1u);
    // Another size remakes it.
    EXPECT_TRUE(update_overview(o, std::vector<std::uint8_t>(4, 1), 2, 2, 4, textures));
    EXPECT_EQ(textures.made.size(), 2u);
    EXPECT_FALSE(update_overview(o, {}, 0, 5, 5, textures)) << "a map of 0 × 5 has no picture";
}

}  // namespace draw_test
}  // namespace
