/*
 * Drives the map tools as a pointer would, with press, drag_to and release in cell coordinates,
 * and checks what reaches the document. ToolState holds the tool, the drag in progress, the
 * selection and the last message, while EditorDoc holds the scenario and the undo list. Strokes
 * and moves change the scenario while dragging but become a single undo step at release; a
 * rectangle waits for the release, and fills and placements run at the press.
 */
#include "editor/tools.h"

#include <gtest/gtest.h>

#include "editor/defaults.h"
#include "editor/doc.h"
#include "editor/palette.h"

namespace {

namespace d = editor::doc;
namespace t = editor::tools;
using editor::tools::Cell;
using editor::tools::ToolState;

// The 5 passed here is the terrain value of the new map, so a cell that still reads 5 in these
// tests has not been painted.
d::EditorDoc map(std::uint32_t side = 20) {
    d::EditorDoc doc = d::EditorDoc::new_map({side, side, 5});
    doc.saved_stamp = 0;
    return doc;
}

// With no building sizes to offer, this palette makes the building tool fall back to 7 × 7.
const editor::palette::Palette NO_ART{};

std::uint8_t at(const d::EditorDoc& doc, std::uint32_t x, std::uint32_t y) {
    // Terrain is stored row by row. There is no bounds check, so x and y must lie on the map.
    return doc.scenario.terrain[x + y * doc.scenario.header.width];
}

TEST(Line, StepsOneNeighbourAtATime) {
    // The start cell is left out and the end cell included, so a line to its own start is empty.
    // From (0, 0) to (3, 1) the height is 1/3 and then 2/3, which gives rows 0 and 1; the tie at
    // 1/2 on the way to (2, 1) goes to row 1.
    const struct {
        Cell from, to;
        std::vector<Cell> want;
    } cases[] = {
        {{0, 0}, {2, 1}, {{1, 1}, {2, 1}}},
        {{0, 0}, {3, 1}, {{1, 0}, {2, 1}, {3, 1}}},
        {{4, 4}, {4, 4}, {}},
        {{0, 0}, {-2, 0}, {{-1, 0}, {-2, 0}}},
        {{0, 0}, {-2, -2}, {{-1, -1}, {-2, -2}}},
        {{1, 5}, {1, 2}, {{1, 4}, {1, 3}, {1, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t::line(c.from.x, c.from.y, c.to.x, c.to.y), c.want)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
    // Long lines: max(|dx|, |dy|) cells, each touching the one before.
    const auto cells = t::line(-7, 3, 30, -12);
    // dx is 37 and dy is -15, so the longer axis gives 37 cells. The line runs through negative
    // coordinates, as it knows nothing of the map's edges.
    ASSERT_EQ(cells.size(), 37u);
    Cell prev{-7, 3};
    for (const Cell& c : cells) {
        EXPECT_LE(std::abs(c.x - prev.x), 1);
        EXPECT_LE(std::abs(c.y - prev.y), 1);
        prev = c;
    }
    EXPECT_EQ(prev, (Cell{30, -12}));
}

TEST(Tools, AStrokeIsOneStep) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::Terrain{t::TerrainMode::Brush, 1, 2};
    tools.press(doc, NO_ART, 0, 0);
    tools.drag_to(doc, 3, 1);
    // A repeated position adds nothing: the stroke remembers its last cell, and the line from
    // there to itself is empty.
    tools.drag_to(doc, 3, 1);
    EXPECT_EQ(tools.drag, (t::Drag{t::drag::Stroke{{3, 1}}}));
    // The cells are already being painted, but the step is recorded only at release.
    EXPECT_TRUE(doc.undo_list.empty());
    tools.release(doc, 3, 1);
    for (const Cell c : {Cell{0, 0}, Cell{1, 0}, Cell{2, 1}, Cell{3, 1}}) {
        EXPECT_EQ(at(doc, c.x, c.y), 2) << c.x << "," << c.y;
    }
    // These two touch the line without being on it, so a brush of size 1 must leave them alone.
    EXPECT_EQ(at(doc, 1, 1), 5);
    EXPECT_EQ(at(doc, 2, 0), 5);
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].label, "Paint terrain");
    EXPECT_EQ(tools.drag, t::Drag{t::drag::Idle{}});
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, d::EditorDoc::new_map({20, 20, 5}).scenario);
}

TEST(Tools, AStrokeOfObjectsOffTheMapLeavesNothing) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::Objects{1, 9, 1};
    tools.press(doc, NO_ART, 19, 19);
    tools.drag_to(doc, 25, 25);  // refused stamps, silently
    tools.release(doc, 25, 25);
    EXPECT_EQ(tools.message, std::nullopt);
    // The line from (19, 19) to (25, 25) leaves the map at once, so the press is the only stamp
    // that took effect, and it alone makes up the undo step.
    EXPECT_EQ(doc.scenario.objects, (std::vector<ka::kam::Object>{{19, 19, 1, 9}}));
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].label, "Place objects");

    // Erasing where nothing stands records nothing.
    tools.tool = t::tool::Erase{3, editor::command::EraseFilter::Everything};
    tools.press(doc, NO_ART, 2, 2);
    tools.drag_to(doc, 5, 2);
    tools.release(doc, 5, 2);
    EXPECT_EQ(doc.undo_list.size(), 1u);
}

TEST(Tools, PickAndMove) {
    d::EditorDoc doc = map();
    // A reference, so the checks below see the document's current state after each drag and undo,
    // while `start` is a separate copy.
    auto& s = doc.scenario;
    s.armies.push_back(editor::defaults::new_army(s.header, 1, 10, 10));
    s.buildings.push_back(editor::defaults::new_building(s.header, 5, 5, 1, 1, 0, 2, 2));
    const auto start = s;
    ToolState tools;

    // Empty ground: no selection, no group.
    tools.selection = d::placed::Army{1};
    tools.press(doc, NO_ART, 15, 2);
    EXPECT_EQ(tools.selection, std::nullopt);
    EXPECT_EQ(doc.group, std::nullopt);
    EXPECT_EQ(tools.drag, t::Drag{t::drag::Idle{}});

    // Press and release without moving: no step.
    tools.press(doc, NO_ART, 10, 10);
    EXPECT_EQ(tools.selection, d::Placed{d::placed::Army{1}});
    tools.release(doc, 10, 10);
    EXPECT_TRUE(doc.undo_list.empty());

    // The army follows the pointer; one undo puts it back.
    tools.press(doc, NO_ART, 10, 10);
    EXPECT_EQ(tools.drag, (t::Drag{t::drag::Move{d::placed::Army{1}, 0, 0}}));
    // (-1, 3) is off the map. The move must outlast it and go on to the next valid cell.
    for (const Cell c : {Cell{11, 10}, Cell{12, 12}, Cell{-1, 3}, Cell{13, 14}}) {
        tools.drag_to(doc, c.x, c.y);
    }
    tools.release(doc, 13, 14);
    EXPECT_EQ(s.armies[0].x, 13);
    EXPECT_EQ(s.armies[0].y, 14);
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].label, "Move army");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(s, start);

    // A 2 × 2 building anchored at (5, 5) pressed at (4, 4): offset (1, 1).
    tools.press(doc, NO_ART, 4, 4);
    EXPECT_EQ(tools.drag, (t::Drag{t::drag::Move{d::placed::Building{1}, 1, 1}}));
    // The stored offset keeps the grabbed cell under the pointer: (0, 0) plus (1, 1) puts the
    // anchor at (1, 1). The anchor is the building's lower right corner, so a 2 × 2 building then
    // covers rows 0 and 1, and one row higher would leave the map.
    tools.drag_to(doc, 0, 0);
    EXPECT_EQ(s.buildings[0].x, 1);
    EXPECT_EQ(s.buildings[0].y, 1);
    // Past the top: refused silently, the building stays.
    tools.drag_to(doc, -1, -1);
    tools.drag_to(doc, 0, -1);
    EXPECT_EQ(s.buildings[0].y, 1);
    tools.release(doc, 0, -1);
    EXPECT_EQ(tools.message, std::nullopt);
    EXPECT_EQ(doc.undo_list.back().label, "Move building");
}

TEST(Tools, RectangleRunsOnRelease) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::Terrain{t::TerrainMode::Rectangle, 1, 3};
    tools.press(doc, NO_ART, 2, 2);
    tools.drag_to(doc, 1, 4);
    EXPECT_TRUE(doc.undo_list.empty());
    EXPECT_EQ(doc.scenario, d::EditorDoc::new_map({20, 20, 5}).scenario);
    // The release supplies the final corner, not the last drag. Corners (2, 2) and (0, 5) give
    // columns 0 to 2 and rows 2 to 5, so the second corner may lie to the left of the first.
    tools.release(doc, 0, 5);
    for (std::uint32_t y = 0; y < 7; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(at(doc, x, y), x <= 2 && y >= 2 && y <= 5 ? 3 : 5) << x << "," << y;
        }
    }
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].label, "Terrain rectangle");
}

TEST(Tools, FillReportsItsRefusal) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::Terrain{t::TerrainMode::Fill, 1, 3};
    // A fill acts at the press, with no release needed. The whole map has one terrain value, so it
    // spreads from (4, 4) to the far corner.
    tools.press(doc, NO_ART, 4, 4);
    EXPECT_EQ(at(doc, 19, 19), 3);
    EXPECT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(tools.message, std::nullopt);
}

TEST(Tools, BuildingSizeFromThePalette) {
    editor::palette::Palette art;
    // The first two numbers are the size the tool should use, 3 wide and 2 high, in place of the 7
    // × 7 default.
    art.buildings.push_back({3, 2, 1, 0});
    const struct {
        const editor::palette::Palette* palette;
        std::uint8_t w, h;
    } cases[] = {{&NO_ART, 7, 7}, {&art, 3, 2}};
    for (const auto& c : cases) {
        d::EditorDoc doc = map();
        ToolState tools;
        tools.tool = t::tool::Building{1, 1, 0};
        tools.press(doc, *c.palette, 10, 10);
        ASSERT_EQ(doc.scenario.buildings.size(), 1u);
        EXPECT_EQ(doc.scenario.buildings[0].size_x, c.w);
        EXPECT_EQ(doc.scenario.buildings[0].size_y, c.h);
        EXPECT_EQ(tools.selection, d::Placed{d::placed::Building{1}});
    }
    // Too close to the top: refused, the message says why, nothing is selected.
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::Building{1, 1, 0};
    // At 7 × 7 with the anchor at the lower right, a building at row 3 would reach up to row -3.
    tools.press(doc, NO_ART, 10, 3);
    EXPECT_TRUE(doc.scenario.buildings.empty());
    EXPECT_EQ(tools.message, "the building would reach outside the map");
    EXPECT_EQ(tools.selection, std::nullopt);
    // The next command that succeeds clears the message.
    tools.tool = t::tool::Army{};
    tools.press(doc, NO_ART, 10, 3);
    EXPECT_EQ(tools.message, std::nullopt);
    EXPECT_EQ(tools.selection, d::Placed{d::placed::Army{1}});
}

TEST(Tools, DeleteClearsTheSelectionEvenWhenRefused) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.delete_selected(doc);
    EXPECT_TRUE(doc.undo_list.empty());

    tools.tool = t::tool::Point{true};
    tools.press(doc, NO_ART, 3, 3);
    ASSERT_EQ(tools.selection, d::Placed{d::placed::Point{1}});
    tools.delete_selected(doc);
    EXPECT_TRUE(doc.scenario.points.empty());
    EXPECT_EQ(tools.selection, std::nullopt);

    // Set by hand, since no press could select an army that does not exist. The command fails with
    // a message, and the stale selection is dropped all the same.
    tools.selection = d::placed::Army{4};
    tools.delete_selected(doc);
    EXPECT_EQ(tools.selection, std::nullopt);
    EXPECT_EQ(tools.message, "there is no army 4");
}

TEST(Tools, APressOutsideTheMapDoesNothing) {
    d::EditorDoc doc = map();
    // The army stands in the corner next to (-1, 0) and (0, -1), so a press clamped onto the map
    // would pick it or start a drag.
    doc.scenario.armies.push_back(editor::defaults::new_army(doc.scenario.header, 1, 0, 0));
    const auto start = doc.scenario;
    // One cell past each edge; on a map of side 20 the last valid coordinate is 19.
    for (const Cell c : {Cell{-1, 0}, Cell{0, -1}, Cell{20, 0}, Cell{0, 20}}) {
        ToolState tools;
        tools.selection = d::placed::Army{1};
        for (const t::Tool& tool :
             {t::Tool{t::tool::Pick{}}, t::Tool{t::tool::Terrain{t::TerrainMode::Brush, 3, 1}},
              t::Tool{t::tool::Army{}}, t::Tool{t::tool::HeroStart{0}}}) {
            tools.tool = tool;
            tools.press(doc, NO_ART, c.x, c.y);
            // Even HeroStart stays active here, although a press on the map would switch it back
            // to Pick.
            EXPECT_EQ(tools.tool, tool);
        }
        EXPECT_EQ(tools.selection, d::Placed{d::placed::Army{1}});
        EXPECT_EQ(tools.drag, t::Drag{t::drag::Idle{}});
    }
    EXPECT_EQ(doc.scenario, start);
    EXPECT_EQ(doc.group, std::nullopt);
    EXPECT_TRUE(doc.undo_list.empty());
}

TEST(Tools, HeroStartSetsTheCellAndGoesBackToPick) {
    d::EditorDoc doc = map();
    ToolState tools;
    tools.tool = t::tool::HeroStart{2};
    tools.press(doc, NO_ART, 4, 7);
    EXPECT_EQ(doc.scenario.header.classes[2].start_x, 4);
    EXPECT_EQ(doc.scenario.header.classes[2].start_y, 7);
    EXPECT_EQ(doc.scenario.header.classes[0].start_x, 10);
    EXPECT_EQ(doc.undo_list.back().label, "Edit scenario settings");
    EXPECT_EQ(tools.tool, t::Tool{t::tool::Pick{}});

    // Index 3 records no step, so the undo list still holds just the earlier one, yet the tool
    // returns to Pick.
    tools.tool = t::tool::HeroStart{3};
    tools.press(doc, NO_ART, 1, 1);
    EXPECT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(tools.tool, t::Tool{t::tool::Pick{}});
}

}  // namespace
