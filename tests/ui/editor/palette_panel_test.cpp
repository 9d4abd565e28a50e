// The palette column headless: the families' tools and what each keeps,
// the terrain tools, the class and type pickers, the sprite grid's pages
// and the fitting of the start choices to a palette.
#include "ui/editor/palette_panel.h"

#include <gtest/gtest.h>

#include "editor/palette.h"
#include "editor/tools.h"
#include "form_fixture.h"

namespace {

namespace pp = ui::editor::palette_panel;
namespace tool = editor::tools::tool;
using editor::tools::TerrainMode;

// The column at (480, 0), 300 × 400: buttons 140 wide from x 488, rows 30
// apart from y 6; the section from y 140.
constexpr gfx::Rect RECT{480, 0, 300, 400};
constexpr gfx::Vec2 TERRAIN{700, 19};
constexpr gfx::Vec2 OBJECTS{550, 49};
constexpr gfx::Vec2 BUILDING{550, 79};

class PalettePanel : public editor_test::FormTest {
  protected:
    void run(gfx::Vec2 at = {-100, -100}, std::optional<bool> down = {}) {
        frame([&] { pp::tool_panel(state, tools, pal, nullptr, RECT); }, at, down);
    }
    void tap(gfx::Vec2 at) {
        run(at, true);
        run(at, false);
    }

    pp::PaletteState state;
    editor::tools::ToolState tools;
    editor::palette::Palette pal = editor::palette::Palette::fallback();
};

TEST_F(PalettePanel, AFamilyComesBackAsItWasLeft) {
    tools.drag = editor::tools::drag::Rectangle{{1, 2}};
    tap(TERRAIN);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Terrain{TerrainMode::Brush, 3, 6}}));
    EXPECT_EQ(tools.drag, (editor::tools::Drag{editor::tools::drag::Idle{}}));
    EXPECT_EQ(pp::family_of(tools.tool), pp::Family::Terrain);

    // Flood fill, then a size: the brush again at that size.
    tap({550, 415});
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Terrain{TerrainMode::Fill, 3, 6}}));
    tap({660, 385});
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Terrain{TerrainMode::Brush, 5, 6}}));

    // A remembered mode comes back with the family.
    state.terrain_mode = 2;
    pp::choose(state, tools, pp::Family::Terrain);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Terrain{TerrainMode::Rectangle, 5, 6}}));

    // Objects, a class change, Terrain, and Objects as they were.
    tap(OBJECTS);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Objects{1, 9, 0}}));
    state.scroll = 4;
    pick("palette:class", 1);
    run();
    EXPECT_EQ(state.object_class, 1);
    EXPECT_EQ(state.object_sprite, 10);  // the class's first sprite
    EXPECT_EQ(state.scroll, 0u);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Objects{1, 1, 10}}));
    tap(TERRAIN);
    tap(OBJECTS);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Objects{1, 1, 10}}));

    // The hero start lights Select.
    tools.tool = tool::HeroStart{2};
    EXPECT_EQ(pp::family_of(tools.tool), pp::Family::Select);
    run();
    EXPECT_FALSE(texts_starting("Click the start cell of").empty());
}

TEST_F(PalettePanel, TheGridPagesOneRowAtATime) {
    pal.buildings.clear();
    for (std::uint8_t v = 0; v < 12; ++v) pal.buildings.push_back({2, 2, 3, v});
    tap(BUILDING);
    ASSERT_EQ(pp::family_of(tools.tool), pp::Family::Building);
    // Three columns of 84 and two rows fit the 188-pixel grid: four rows, three pages.
    run();
    EXPECT_TRUE(drew("wheel: more (1/3)"));
    const gfx::Vec2 grid{600, 250};
    for (const char* want : {"wheel: more (2/3)", "wheel: more (3/3)", "wheel: more (3/3)"}) {
        wheel_notches = -1;
        run(grid);
        EXPECT_TRUE(drew(want)) << want;
    }
    EXPECT_EQ(state.scroll, 2u);
    wheel_notches = 1;
    run(grid);
    EXPECT_EQ(state.scroll, 1u);

    // A picture picked in the grid: its variant, from the row shown first.
    tap({488 + 88 + 40, 172 + 40});  // the first row shown, its second cell
    EXPECT_EQ(state.building_variant, 4);
    EXPECT_EQ(tools.tool, (editor::tools::Tool{tool::Building{3, 3, 4}}));
}

TEST_F(PalettePanel, SizeButtonsAndNotes) {
    pp::Clicked got;
    click(
        [&] {
            const pp::Clicked c = pp::size_buttons(0, 0, 300, 3);
            if (c.clicked) got = c;
        },
        {3 * 76 + 10, 10});
    EXPECT_EQ(got, (pp::Clicked{true, 9}));
    frame([&] { pp::size_buttons(0, 0, 300, std::nullopt); });
    EXPECT_TRUE(drew("1x1"));
    EXPECT_TRUE(drew("9x9"));

    float used = -1;
    frame([&] { used = pp::note("", 0, 0, 100, {}); });
    EXPECT_EQ(used, 0.0f);
    frame([&] { used = pp::note("one two three", 0, 0, 90, {}); });
    EXPECT_EQ(used, 36.0f);  // "one two" and "three" at 10 pixels a character
}

TEST(PaletteState, FitsTheStartChoicesToThePalette) {
    editor::palette::Palette p;
    p.objects = {{4, 2}, {7, 1}, {7, 3}};
    p.buildings = {{2, 2, 1, 5}, {4, 4, 6, 0}, {4, 4, 6, 2}};
    pp::PaletteState s;
    s.fit(p);
    EXPECT_EQ(s.object_class, 4);
    EXPECT_EQ(s.object_sprite, 2);
    EXPECT_EQ(s.building_kind, 1);
    EXPECT_EQ(s.building_variant, 5);
    // A class or type the palette has keeps itself, with its first entry.
    s.object_class = 7;
    s.object_sprite = 9;
    s.building_kind = 6;
    s.building_variant = 9;
    s.fit(p);
    EXPECT_EQ(s.object_sprite, 1);
    EXPECT_EQ(s.building_variant, 0);
    // An empty palette changes nothing.
    const pp::PaletteState before = s;
    s.fit({});
    EXPECT_EQ(s.object_sprite, before.object_sprite);
    EXPECT_EQ(s.building_kind, before.building_kind);
    // The fallback palette has both start choices.
    pp::PaletteState start;
    start.fit(editor::palette::Palette::fallback());
    EXPECT_EQ(start.object_class, 9);
    EXPECT_EQ(start.building_kind, 3);
}

}  // namespace
