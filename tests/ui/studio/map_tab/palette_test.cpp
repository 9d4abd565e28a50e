// The palette's picks, the section following the tool, the grid's columns,
// filter and elided labels, the headings and the stamp pictures' scale.
#include "ui/studio/map_tab/palette.h"

#include <gtest/gtest.h>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"

namespace {
namespace palette_test {

using namespace ui::studio::map_tab;
namespace grid = ui::studio::grid;

// Calls the palette's helper functions directly on a default canvas, on literal tables and inside
// one ImGui frame. The pick test is a single sequence on one canvas, so each expectation rests on
// the calls before it, while the table tests check their rows independently. The language override
// outlives a test, so the test that sets it also puts it back to none.
TEST(MapPalette, ChoosingAndSwappingPicks) {
    Canvas c;
    swap_picks(c);
    EXPECT_EQ(c.pick, Pick{Pick::Hills{}}) << "the first swap gives the hills";
    EXPECT_EQ(c.tool, Tool::Hills);
    EXPECT_EQ(c.last_pick, (Pick{Pick::Terrain{6}}));
    choose(c, Pick{Pick::Forest{1, 4}});
    const Pick before = c.last_pick;
    choose(c, Pick{Pick::Forest{1, 7}});
    EXPECT_EQ(c.last_pick, before) << "another thicket is the same pick";
    // With a first number of 1 the second made no new pick, but with 0 it does: {0, 2} then {0, 3}
    // leaves {0, 2} as the last pick, while forest_pick holds the newest pair.
    choose(c, Pick{Pick::Forest{0, 2}});
    choose(c, Pick{Pick::Forest{0, 3}});
    EXPECT_EQ(c.last_pick, (Pick{Pick::Forest{0, 2}}));
    EXPECT_EQ(c.forest_pick, (std::pair<std::uint8_t, std::uint8_t>{0, 3}));
    c.clip = studio::region::Clip{1, 1, {6}, std::nullopt, {}};
    c.paste_armed = true;
    choose(c, Pick::army("ghosts"));
    EXPECT_FALSE(c.paste_armed);
    EXPECT_TRUE(c.clip) << "the clip stays";
    EXPECT_EQ(c.army_kind, "ghosts");
}

TEST(MapPalette, TheSectionFollowsTheTool) {
    // The tools with a section of their own start from a different current one (Terrain from 4
    // gives 0), so handing current back would fail. The last five tools must return current
    // unchanged.
    const struct {
        Tool tool;
        std::uint8_t current, section;
    } cases[] = {
        {Tool::Terrain, 4, 0},    {Tool::Fill, 4, 0},    {Tool::Wand, 4, 0},   {Tool::Eraser, 4, 0},
        {Tool::Eyedropper, 4, 0}, {Tool::Hills, 0, 1},   {Tool::Forest, 0, 2}, {Tool::Object, 0, 3},
        {Tool::Building, 0, 4},   {Tool::Army, 0, 5},    {Tool::Stamp, 0, 6},  {Tool::Select, 3, 3},
        {Tool::Point, 6, 6},      {Tool::Marquee, 2, 2}, {Tool::Lasso, 5, 5},  {Tool::Hand, 1, 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(section_for(k.tool, k.current), k.section) << static_cast<int>(k.tool);
}

TEST(MapPalette, GridColumnsAndFilter) {
    // 300 / 72 is 4.17, so 4 columns; 143 / 72 is 1.99 and is raised to the minimum of 2, which a
    // cell size of zero or less gives too.
    const struct {
        float available, cell;
        std::uint32_t columns;
    } cases[] = {{300, 72, 4}, {143, 72, 2}, {100, 72, 2}, {0, 72, 2}, {500, 0, 2}, {500, -3, 2}};
    for (const auto& k : cases) EXPECT_EQ(grid::columns(k.available, k.cell), k.columns);
    const std::vector<std::string> labels = {"palace",           "town",         "village",
                                             "dungeon_entrance", "stone_bridge", "wooden_bridge"};
    EXPECT_EQ(grid::filter("  ", labels), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid::filter("bridge", labels), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(grid::filter(" Wood ", labels), (std::vector<std::size_t>{5}));
    // The first d stands at 0 in dungeon_entrance, 3 in wooden_bridge and 9 in stone_bridge, hence
    // 3, 5, 4 instead of index order.
    EXPECT_EQ(grid::filter("d", labels), (std::vector<std::size_t>{3, 5, 4}))
        << "the palette's score: the earlier match first";
    EXPECT_TRUE(grid::filter("xyz", labels).empty());
}

TEST(MapPalette, HeadingsAndStampScales) {
    EXPECT_EQ(heading(0), "TERRAIN");
    EXPECT_EQ(heading(4), "BUILDINGS");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(heading(0), "МЕСТНОСТЬ");
    // EXPECT carries on after a mismatch, so this reset is reached even when the Russian heading
    // is wrong.
    i18n::OVERRIDE.slot() = std::nullopt;
    const struct {
        std::uint32_t w, h;
        float k;
    } cases[] = {{1, 1, 6}, {200, 100, 1}, {40, 10, 3}, {0, 0, 6}, {12, 7, 6}, {60, 60, 2}};
    for (const auto& c : cases) EXPECT_EQ(stamp_scale(c.w, c.h), c.k) << c.w << " × " << c.h;
}

TEST(MapPalette, ElidedLabelsAndDocksHeadless) {
    // ImGui measures text with the current font, so the measuring and eliding stay between the
    // frame's begin and end.
    gfx::gui::begin_frame();
    const float wide = ImGui::CalcTextSize("dungeon_entrance").x;
    EXPECT_EQ(grid::elide("dungeon_entrance", wide + 1), "dungeon_entrance");
    const std::string cut = grid::elide("dungeon_entrance", wide * 0.6f);
    // The ellipsis takes 3 bytes in UTF-8, so a size under 16 + 3 means at least one letter was
    // dropped.
    EXPECT_LT(cut.size(), std::string("dungeon_entrance").size() + 3);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    EXPECT_LE(ImGui::CalcTextSize(cut.c_str()).x, wide * 0.6f);
    const std::string cyr = grid::elide("Местность", ImGui::CalcTextSize("Мес…").x);
    EXPECT_EQ(cyr, "Мес\u2026") << "cut on a character boundary";
    gfx::gui::end_frame();
}

}  // namespace palette_test
}  // namespace
