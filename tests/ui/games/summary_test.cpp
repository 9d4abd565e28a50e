// The summary window's state and geometry: opening on the chronicle, the
// bounds of the explored map, what the picture marks, the size ladder and
// the highlight heights.
#include <gtest/gtest.h>

#include "../kit/fake_text.h"
#include "rules/game/game.h"
#include "rules/world/world.h"
#include "ui/games/summary.h"

namespace {
namespace summary_tests {

namespace s = ui::summary;
using rules::game::Game;

Game map_game(std::int32_t w, std::int32_t h) {
    Game g;
    g.world = rules::world::World::empty(
        "t",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, w, h,
                                        std::vector<std::uint8_t>(std::size_t(w * h), 5), {}),
        0);
    g.fog.width = w;
    g.fog.height = h;
    g.fog.bits.assign(std::size_t(w * h + 63) / 64, 0);
    return g;
}

TEST(SummaryOpen, NeedsAChapterAndSumsTheRightOnes) {
    Game g = map_game(10, 10);
    EXPECT_FALSE(s::open(g, s::VictoryEnd{}, false));
    g.chronicle.start("First", 0);
    g.chronicle.route_step(10, 1, 1);
    g.chronicle.start("Second", 2000);
    g.chronicle.route_step(2100, 4, 4);
    g.chronicle.route_step(2200, 5, 4);
    g.clock.minutes = 3000;

    const auto end = s::open(g, s::DefeatEnd{}, true);
    ASSERT_TRUE(end && end->is<ui::screens::Summary>());
    const auto& view = *end->get<ui::screens::Summary>()->view;
    EXPECT_EQ(view.summary.first_chapter, 1u);
    EXPECT_TRUE(view.summary.defeat);
    EXPECT_TRUE(std::holds_alternative<s::DefeatEnd>(view.after));

    const auto hero = s::open(g, ui::screens::Hero{}, false);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->get<ui::screens::Summary>()->view->summary.first_chapter, 0u);
}

TEST(SummaryBounds, ExploredPartWidenedOrTheWholeMap) {
    Game g = map_game(40, 30);
    // A closed fog shows the whole map.
    EXPECT_EQ(s::bounds_of(g), (s::Bounds{0, 0, 40, 30}));
    g.fog.mark(10, 12);
    g.fog.mark(20, 5);
    EXPECT_EQ(s::bounds_of(g), (s::Bounds{7, 2, 24, 16}));
    // Clamped at the map's edges.
    g.fog.mark(0, 29);
    g.fog.mark(39, 0);
    EXPECT_EQ(s::bounds_of(g), (s::Bounds{0, 0, 40, 30}));
}

struct Pictured : ::testing::Test {
    Game g = map_game(20, 20);
    s::View view;
    const gfx::Rect box{100, 50, 200, 200};
    void SetUp() override { view.bounds = {0, 0, 10, 10}; }  // cells of 20 x 20
    s::Picture picture() const { return s::picture_of(g, view, box, 1.0f); }
};

TEST_F(Pictured, RouteRunsBlueToOrangeAndSkipsWhatLiesOutside) {
    view.summary.route = {{0, 0}, {1, 0}, {2, 0}, {12, 0}};
    const auto p = picture();
    // The step into (12, 0) lies outside; the other two are drawn.
    ASSERT_EQ(p.route.size(), 2u);
    EXPECT_FLOAT_EQ(p.route[0].from.x, 110.0f);
    EXPECT_FLOAT_EQ(p.route[0].from.y, 60.0f);
    EXPECT_FLOAT_EQ(p.route[0].colour.r, 70.0f / 255.0f);
    EXPECT_FLOAT_EQ(p.route[0].colour.b, 1.0f);
    EXPECT_NEAR(p.route[1].colour.r, (70.0f + 185.0f / 3.0f) / 255.0f, 1e-6);

    // One position: no line.
    view.summary.route = {{3, 3}};
    EXPECT_TRUE(picture().route.empty());
}

// Bounds wider than high: the map's picture stands centred in the square
// box, and the marks on its cells, not on the box's.
TEST_F(Pictured, MarksStandOnTheFittedMap) {
    view.bounds = {0, 0, 20, 10};  // cells of 10 x 10, the map 100 high from y 100
    view.summary.route = {{0, 0}, {19, 9}};
    view.summary.sites = {{.captured = false, .won = true, .location = 0, .at = {10, 5}}};
    const auto p = picture();
    ASSERT_EQ(p.route.size(), 1u);
    EXPECT_FLOAT_EQ(p.route[0].from.x, 105.0f);
    EXPECT_FLOAT_EQ(p.route[0].from.y, 105.0f);
    EXPECT_FLOAT_EQ(p.route[0].to.x, 295.0f);
    EXPECT_FLOAT_EQ(p.route[0].to.y, 195.0f);
    ASSERT_EQ(p.battles.size(), 1u);
    EXPECT_FLOAT_EQ(p.battles[0].at.y, 155.0f);
    EXPECT_FLOAT_EQ(p.battles[0].d, 11.0f);
}

TEST_F(Pictured, MarksAndSkull) {
    rules::world::Location place;
    place.id = 7;
    place.tile = {4, 5};
    rules::world::Location far;
    far.id = 8;
    far.tile = {15, 15};
    g.world.locations = {place, far};
    view.summary.sites = {
        {.captured = false, .won = true, .location = 0, .at = {2, 2}},
        {.captured = false, .won = false, .location = 0, .at = {11, 2}},  // outside
        {.captured = true, .won = false, .location = 7, .at = {0, 0}},
        {.captured = true, .won = false, .location = 8, .at = {0, 0}},  // outside
        {.captured = true, .won = false, .location = 9, .at = {0, 0}},  // no such place
    };
    auto p = picture();
    ASSERT_EQ(p.battles.size(), 1u);
    EXPECT_TRUE(p.battles[0].won);
    EXPECT_FLOAT_EQ(p.battles[0].d, 22.0f);  // 1.1 x the cell
    ASSERT_EQ(p.places.size(), 1u);
    EXPECT_FLOAT_EQ(p.places[0].at.x, 190.0f);
    EXPECT_FLOAT_EQ(p.places[0].at.y, 160.0f);
    EXPECT_FLOAT_EQ(p.places[0].f, 44.0f);
    EXPECT_FALSE(p.skull);

    // A defeat: the skull at the route's end; none for an empty route.
    view.summary.defeat = true;
    EXPECT_FALSE(picture().skull);
    view.summary.route = {{1, 1}, {6, 7}};
    p = picture();
    ASSERT_TRUE(p.skull);
    EXPECT_FLOAT_EQ(p.skull->at.x, 230.0f);
    EXPECT_FLOAT_EQ(p.skull->at.y, 200.0f);
}

struct Layouts : ::testing::Test {
    paint_test::FakeText text;
    s::LayoutInput in() const {
        s::LayoutInput i;
        i.k = 1.0f;
        i.body = 20.0f;
        i.heading = 24.0f;
        i.highlights = {"Biggest battle — 40 against 12 (day 3)",
                        "Longest walk — 18 cells (day 5)"};
        i.widest_cell = [](float size) { return 20.0f * 0.5f * size; };
        return i;
    }
};

TEST_F(Layouts, TheFirstSizeThatFitsElseSevenTenths) {
    auto i = in();
    i.content = {0, 0, 1200, 900};
    auto l = s::layout(i);
    EXPECT_FLOAT_EQ(l.size, 20.0f);
    EXPECT_FLOAT_EQ(l.buttons.w, 160.0f);
    EXPECT_FLOAT_EQ(l.buttons.x, 520.0f);
    EXPECT_FLOAT_EQ(l.buttons.y, 900.0f - 8.0f - 36.0f);
    EXPECT_FLOAT_EQ(l.picture.x, 8.0f);
    EXPECT_FLOAT_EQ(l.picture.w, l.picture.h);
    EXPECT_GE(l.highlights.x, l.picture.x + l.picture.w);

    // Cells too wide for the column's cap at the first two sizes only.
    i.widest_cell = [](float size) { return size * 21.0f; };
    EXPECT_FLOAT_EQ(s::layout(i).size, 20.0f * 0.85f);

    // Nothing fits: 0.7 of the base size all the same.
    i.content = {0, 0, 120, 90};
    l = s::layout(i);
    EXPECT_FLOAT_EQ(l.size, 14.0f);

    // Stacked: picture centred on top, totals just above the buttons.
    i = in();
    i.stacked = true;
    i.content = {0, 0, 600, 1200};
    l = s::layout(i);
    EXPECT_FLOAT_EQ(l.picture.x + l.picture.w / 2.0f, 300.0f);
    EXPECT_FLOAT_EQ(l.totals.y + l.totals.h, l.buttons.y - 8.0f);
    EXPECT_FLOAT_EQ(l.highlights.w, 584.0f);
}

TEST_F(Layouts, HighlightsNeed) {
    // 10 px a character at size 20: the first line wraps into two at 200 px.
    const auto [h, n] =
        s::highlights_need({"Biggest battle — 40 against 12", "Walk"}, 200.0f, 20.0f, 24.0f);
    EXPECT_EQ(n, 3u);
    EXPECT_FLOAT_EQ(h, 1.8f * 24.0f + 3.0f * 23.0f + 2.0f * 12.0f);
}

}  // namespace summary_tests
}  // namespace
