// The brush engine: brush cells along a stroke, the object and terrain
// edits of the map tools, their seeded variants, and one stroke committed
// to a temporary package as one undo step.
#include "studio/brush.h"

#include <gtest/gtest.h>

#include "rules/world/rng.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace brush_test {

using namespace studio::brush;
namespace fs = std::filesystem;
using Cells = std::vector<Cell>;
using studio::edit::Edit;

// The edits as short lines: "delete 5", "add <text>", "set kind of 3 = ...".
std::vector<std::string> show(const std::vector<Edit>& edits) {
    // An edit of a kind not handled here still yields the line "other", so an unexpected edit
    // makes a comparison fail instead of vanishing from the list. The order of the edits is kept,
    // because the tests below check the order too.
    std::vector<std::string> out;
    for (const Edit& e : edits) {
        if (const auto* d = std::get_if<studio::edit::Delete>(&e.change))
            out.push_back("delete " + std::to_string(d->locator.index));
        else if (const auto* a = std::get_if<studio::edit::Add>(&e.change))
            out.push_back("add " + a->text);
        else if (const auto* s = std::get_if<studio::edit::Set>(&e.change))
            out.push_back("set " + s->key + " of " + std::to_string(s->locator.index) + " = " +
                          s->value.text());
        else
            out.push_back("other");
    }
    return out;
}

// A row is sprite, kind, index, x, y. The index counts the tables in the text, including those
// that give no row: the second lacks a kind and the third has a string in its cell, yet the hills
// still get index 3. Edits address objects by this number, so counting the returned rows instead
// would hit the wrong table. A sprite that is no number reads as none, and a third cell value is
// ignored.
TEST(StudioBrush, ObjectRowsCountEveryTable) {
    const std::string text =
        "[[object]]\nkind = \"tree\"\ncell = [1, 2]\nsprite = 3\n"
        "[[object]]\ncell = [5, 5]\n"
        "[[object]]\nkind = \"rock\"\ncell = [7, \"x\"]\n"
        "[[object]]\nkind = \"hills\"\ncell = [-4, 9, 1]\nsprite = \"big\"\n";
    EXPECT_EQ(object_rows(text),
              (std::vector<ObjectRow>{{3, "tree", 0, 1, 2}, {std::nullopt, "hills", 3, -4, 9}}));
    // A plain key named object and a text that does not parse both give an empty list, not an
    // error.
    EXPECT_TRUE(object_rows("object = 3\n").empty());
    EXPECT_TRUE(object_rows("[[object]\n").empty());
}

// The table's name does not matter, but it must be an array of tables whose cell has two numbers;
// anything else gives no value, as does broken TOML.
TEST(StudioBrush, CellOfAFragment) {
    const auto cell = cell_of_fragment("[[army]]\nid = \"a\"\ncell = [3, -2]\n");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->first, 3);
    EXPECT_EQ(cell->second, -2);
    EXPECT_FALSE(cell_of_fragment("[[army]]\ncell = [3]\n"));
    EXPECT_FALSE(cell_of_fragment("[hero]\ncell = [1, 1]\n")) << "not an array of tables";
    EXPECT_FALSE(cell_of_fragment("[[army]\n"));
}

TEST(StudioBrush, RetargetMovesAnEntry) {
    const std::string army =
        "[[army]]\nid = \"a\"  # keep\nname = \"m.army.a.name\"\ncell = [1, 1]\n"
        "leader = { unit = \"x\", name = \"m.leader\" }\n";
    // Without a new id, just the cell changes; the trailing comment and the spacing of the other
    // lines survive, so the text is edited in place and not written anew.
    EXPECT_EQ(*retarget(army, 4, 5, std::nullopt),
              "[[army]]\nid = \"a\"  # keep\nname = \"m.army.a.name\"\ncell = [4, 5]\n"
              "leader = { unit = \"x\", name = \"m.leader\" }\n");
    // With a new id, the listed keys get their new values, and the inline leader loses its name,
    // which would otherwise be the same key in both armies.
    EXPECT_EQ(*retarget(army, 4, 5, NewId{"b", {{"name", "m.army.b.name"}}}),
              "[[army]]\nid = \"b\"  # keep\nname = \"m.army.b.name\"\ncell = [4, 5]\n"
              "leader = { unit = \"x\" }\n");
    // A leader written as its own table keeps its name.
    const std::string sub = "[[army]]\nid = \"a\"\ncell = [1, 1]\n[army.leader]\nname = \"n\"\n";
    EXPECT_EQ(*retarget(sub, 2, 2, NewId{"b", {}}),
              "[[army]]\nid = \"b\"\ncell = [2, 2]\n[army.leader]\nname = \"n\"\n");
    EXPECT_FALSE(retarget("[hero]\ncell = [1, 1]\n", 1, 1, std::nullopt));
    EXPECT_FALSE(retarget("[[army]\n", 1, 1, std::nullopt));
}

// The covered square starts (size - 1) / 2 cells before the given cell, rounded down: size 4 at 5
// starts at 5 - 1 = 4 and ends at 7, size 2 covers 5 to 6. An even size therefore leans right and
// down. Size 0 acts as 1. Round drops the corners at size 3 but keeps all four cells at size 2.
TEST(StudioBrush, Footprints) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t size;
        bool round;
        Cells cells;
    };
    // Filled row by row, since comparing the vectors also compares the order of the cells.
    Cells square4;
    for (std::int64_t y = 4; y <= 7; ++y)
        for (std::int64_t x = 4; x <= 7; ++x) square4.emplace_back(x, y);
    const Case cases[] = {
        {5, 5, 0, false, {{5, 5}}},
        {5, 5, 1, false, {{5, 5}}},
        {5, 5, 1, true, {{5, 5}}},
        {5, 5, 4, false, square4},
        {5, 5, 3, true, {{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}},
        {5, 5, 2, true, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(footprint(c.x, c.y, c.size, c.round), c.cells)
            << c.size << (c.round ? " round" : " square");
}

TEST(StudioBrush, LinesAndStrokes) {
    // Both ends are included. For x = 1 and 2 the exact y is 0.33 and 0.67, which round to 0 and
    // 1. The way back gives the same cells in reverse.
    EXPECT_EQ(line_cells(0, 0, 3, 1), (Cells{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(line_cells(3, 1, 0, 0), (Cells{{3, 1}, {2, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(line_cells(-2, 7, -2, 7), (Cells{{-2, 7}}));
    // A size-2 drag one cell left covers the shared column once.
    EXPECT_EQ(stroke({5, 5}, {4, 5}, 2, false),
              (Cells{{5, 5}, {6, 5}, {5, 6}, {6, 6}, {4, 5}, {4, 6}}));
    EXPECT_EQ(stroke({1, 1}, {1, 1}, 1, false), (Cells{{1, 1}}));
}

// A cell's fate depends on the seed and not on earlier calls, so repeating a call repeats the
// result. Densities above 100 act as 100 and keep the input order.
TEST(StudioBrush, ScatterIsFixedBySeedAndClampsTheDensity) {
    Cells cells;
    for (std::int64_t y = 0; y < 20; ++y)
        for (std::int64_t x = 0; x < 20; ++x) cells.emplace_back(x, y);
    EXPECT_EQ(scatter(cells, 150, 7), cells);
    EXPECT_EQ(scatter(cells, 100, 7), cells);
    EXPECT_TRUE(scatter(cells, 0, 7).empty());
    // Half of the 400 cells would be 200; the bounds leave room for the spread of the draws.
    const Cells half = scatter(cells, 50, 7);
    EXPECT_GT(half.size(), 150u);
    EXPECT_LT(half.size(), 250u);
    EXPECT_EQ(scatter(cells, 50, 7), half);
    EXPECT_NE(scatter(cells, 50, 8), half);
    // Density 30 keeps a subset of what 50 keeps.
    for (const Cell& c : scatter(cells, 30, 7))
        EXPECT_NE(std::find(half.begin(), half.end(), c), half.end());
}

TEST(StudioBrush, HillsAndFlood) {
    // Both results fit a shift by half the size, rounded down: 5 + 0 for size 1, 5 + 2 = 7 for
    // size 4.
    EXPECT_EQ(hill_centre(5, 5, 1), (Cell{5, 5}));
    EXPECT_EQ(hill_centre(5, 5, 4), (Cell{7, 7}));
    const std::vector<ObjectRow> rows = {{std::nullopt, "stones", 0, 3, 3},
                                         {20, "hills", 1, 3, 3},
                                         {std::nullopt, "trees", 2, 3, 3},
                                         {std::nullopt, "mountains", 3, 4, 3}};
    // The new hill takes the place of the stones and the hill on its own cell. The trees there
    // stay, and so do the mountains one cell to the right.
    EXPECT_EQ(show(hill_edits("m", rows, 3, 3, 40)),
              (std::vector<std::string>{
                  "delete 1", "delete 0",
                  "add [[object]]\nkind = \"hills\"\ncell = [3, 3]\nsprite = 250\n"}));
    // The hill of sprite 20 covers (2..3, 2..3).
    EXPECT_EQ(show(hills_erase_edits("m", rows, Cells{{2, 2}})),
              (std::vector<std::string>{"delete 1"}));
    EXPECT_TRUE(hills_erase_edits("m", rows, Cells{{4, 4}}).empty());
    // Three rows of three: 1 1 2, 1 2 2, 1 1 1. From (0, 0) the six cells of code 1 join by their
    // sides, down the left column and along the bottom row. A start outside the grid, at x = 3 or
    // -1, gives nothing.
    const std::vector<std::uint8_t> codes = {1, 1, 2, 1, 2, 2, 1, 1, 1};
    using U = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(flood(codes, 3, 3, 0, 0), (U{{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(flood(codes, 3, 3, 3, 0).empty());
    EXPECT_TRUE(flood(codes, 3, 3, -1, 0).empty());
}

// After the cells come the thicket flag, the family, the replace flag and the brush size. The
// sprites here fit family * 12 + variant, and cell (5, 4) draws variant 11: 3 * 12 + 11 = 47, and
// family 12 held at 9 gives 9 * 12 + 11 = 119. A cell passed twice is planted once.
TEST(StudioBrush, ForestsDrawTheVariantFromTheCell) {
    const std::string tree47 = "[[object]]\nkind = \"trees\"\ncell = [5, 4]\nsprite = 47\n";
    // A first tree of family 3, then the same family again over it.
    EXPECT_EQ(show(forest_edits("m", {}, Cells{{5, 4}, {5, 4}}, false, 3, false, 1)),
              (std::vector<std::string>{"add " + tree47}));
    // Planting the same family again swaps the tree for an identical one, as the cell alone
    // settles the variant here, so painting over a forest does not reshuffle it.
    const std::vector<ObjectRow> planted = {{47, "trees", 0, 5, 4}};
    EXPECT_EQ(show(forest_edits("m", planted, Cells{{5, 4}}, false, 3, false, 1)),
              (std::vector<std::string>{"delete 0", "add " + tree47}));
    // Family 9 and above draw from the last dead family.
    EXPECT_EQ(show(forest_edits("m", {}, Cells{{5, 4}}, false, 12, false, 1)),
              (std::vector<std::string>{
                  "add [[object]]\nkind = \"dead_trees\"\ncell = [5, 4]\nsprite = 119\n"}));
}

TEST(StudioBrush, ReplaceTreesTakesOnlyTheFamilysCategory) {
    const std::vector<ObjectRow> rows = {{std::nullopt, "thicket", 0, 1, 1},
                                         {30, "dead_trees", 1, 2, 2},
                                         {std::nullopt, "stones", 2, 3, 3}};
    const Cells cells = {{1, 1}, {2, 2}, {3, 3}};
    struct Case {
        bool thicket, replace;
        std::uint32_t size;
        std::vector<std::string> edits;
    };
    const std::string thicket = "add [[object]]\nkind = \"thicket\"\ncell = [";
    const Case cases[] = {
        // Size 3: only the cell with a thicket gets one again.
        {true, true, 3, {"delete 0", thicket + "1, 1]\n"}},
        // Size 1: every cell is planted, all plants replaced.
        {true,
         true,
         1,
         {"delete 1", "delete 0",
          thicket + "1, 1]\n" + "[[object]]\nkind = \"thicket\"\ncell = [2, 2]\n" +
              "[[object]]\nkind = \"thicket\"\ncell = [3, 3]\n"}},
    };
    // The stones at (3, 3) are no plant and stay in both cases. New objects are joined into a
    // single add, after the deletes.
    for (const Case& c : cases)
        EXPECT_EQ(show(forest_edits("m", rows, cells, c.thicket, 0, c.replace, c.size)), c.edits)
            << c.size;
    // Trees at size 3 with no trees anywhere: nothing.
    EXPECT_TRUE(
        forest_edits("m", std::span(rows).first(1), Cells{{1, 1}, {4, 4}}, false, 2, true, 3)
            .empty());
}

TEST(StudioBrush, BurnAndErase) {
    const std::vector<ObjectRow> rows = {{5, "trees", 0, 2, 3},
                                         {100, "dead_trees", 1, 2, 3},
                                         {std::nullopt, "thicket", 2, 4, 4},
                                         {std::nullopt, "hills", 3, 4, 4}};
    // A burnt tree is changed in place by two sets, so no index shifts. The dead tree, thicket and
    // hills are left as they are.
    EXPECT_EQ(
        show(burn_tree_edits("m", rows)),
        (std::vector<std::string>{"set kind of 0 = \"dead_trees\"", "set sprite of 0 = 100"}));
    // With width 3, index 2 (code 4) is cell (2, 0) and index 4 (code 15) is cell (1, 1). Codes 0,
    // 3, 13 and 16 yield no cell.
    const std::vector<std::uint8_t> codes = {0, 3, 4, 13, 15, 16};
    const auto cells = burn_cells(codes, 3);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(std::tie(cells[0].x, cells[0].y, cells[0].code), std::make_tuple(2, 0, 13));
    EXPECT_EQ(std::tie(cells[1].x, cells[1].y), std::make_tuple(1, 1));
    // The hills share cell (4, 4) with the thicket but are not a plant, so index 3 is not deleted.
    EXPECT_EQ(show(plant_erase_edits("m", rows, Cells{{2, 3}, {4, 4}})),
              (std::vector<std::string>{"delete 2", "delete 1", "delete 0"}));
}

// The numbers refer to the text before any edit. Deleting 2 first would turn the old 5 into 4, so
// the highest goes first; the doubled 5 must go once, or a second object would be lost with it.
TEST(StudioBrush, FinishDeletesFromTheHighestNumberOnce) {
    const std::vector<std::string> texts = {"[[object]]\na = 1\n", "[[object]]\nb = 2\n"};
    EXPECT_EQ(show(finish("m", {2, 5, 5}, texts)),
              (std::vector<std::string>{"delete 5", "delete 2",
                                        "add [[object]]\na = 1\n[[object]]\nb = 2\n"}));
    EXPECT_TRUE(finish("m", {}, {}).empty());
}

TEST(StudioBrush, BuildingsUnderACellAndOverMountains) {
    // Id, x, y, width, height, with x and y at the lower right cell. "wide" spans x 3 to 5 and y 4
    // to 5, plus row 3 because it is lower than wide, so (3, 3) hits it. "tall" spans y 7 to 9 and
    // gets no extra row, so (9, 6) misses.
    const std::vector<BuildingAt> buildings = {
        {"wide", 5, 5, 3, 2}, {"flat", 5, 5, 0, 2}, {"tall", 9, 9, 1, 3}};
    EXPECT_EQ(building_erase_ids(buildings, 3, 3), (std::vector<std::string>{"wide"}));
    EXPECT_TRUE(building_erase_ids(buildings, 2, 5).empty());
    EXPECT_EQ(building_erase_ids(buildings, 9, 7), (std::vector<std::string>{"tall"}));
    EXPECT_TRUE(building_erase_ids(buildings, 9, 6).empty());
    const std::vector<ObjectRow> mountain = {{20, "mountains", 0, 2, 2}};
    // A 2 by 2 building at (3, 3) spans 2 to 3 and meets the mountain at (2, 2); at (4, 4) it
    // starts at 3 and misses.
    EXPECT_TRUE(covers_mountains(mountain, 3, 3, 2, 2));
    EXPECT_FALSE(covers_mountains(mountain, 4, 4, 2, 2));
    // Sizes 0 count as 1; a building lower than wide has a row more above.
    EXPECT_FALSE(covers_mountains(mountain, 2, 3, 0, 0));
    // Width 2 and height 1 at (2, 3) add row 2 above, which reaches the mountain.
    EXPECT_TRUE(covers_mountains(mountain, 2, 3, 2, 1));
}

// A package with one map of 50 × 50 cells of code 6.
struct Package {
    // Declared before the workspace, so it is destroyed after it and the directory outlives its
    // user.
    testing_support::TempDir tmp;
    studio::Workspace ws;
    // The files must be on disk before the workspace opens, so opening comes last.
    Package() {
        fs::create_directories(tmp / "maps/a");
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        testing_support::write_file(tmp / "maps/a/map.toml", "title = \"t\"\n");
        // The number of codes must match the size: 50 * 50 = 2500.
        pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
        const auto png = *pack::terrain::encode(g, {});
        testing_support::write_file(tmp / "maps/a/terrain.png",
                                    std::string(png.begin(), png.end()));
        ws = std::move(*studio::Workspace::open(tmp.path()));
    }
    std::string map() { return *ws.text_of("maps/a/map.toml"); }
    // Reads the open terrain document, so it sees committed and undone strokes without a save. A
    // failed open is reported and returns 255, a code none of the tests expect.
    std::uint8_t code(std::uint32_t x, std::uint32_t y) {
        const auto index = ws.open_terrain("a");
        if (!index) ADD_FAILURE() << index.error();
        return index ? ws.terrain[*index].rect(x, y, 1, 1)[0] : 255;
    }
};

TEST(StudioBrush, AStrokeIsOneStepWithItsDrawsSeededByCell) {
    const std::string expected =
        "title = \"t\"\n\n[[object]]\nkind = \"trees\"\ncell = [2, 3]\nsprite = 28\n"
        "[[object]]\nkind = \"trees\"\ncell = [5, 4]\nsprite = 35\n";
    // Each run starts from a fresh package, so equal results show that nothing carries over from
    // the first.
    for (int run = 0; run < 2; ++run) {
        Package p;
        rules::rng::trace::start();
        const auto edits =
            forest_edits("maps/a/map.toml", {}, Cells{{2, 3}, {5, 4}}, false, 2, false, 1);
        const auto draws = rules::rng::trace::take();
        // Stopped before the first ASSERT, which would leave the test and keep the trace running.
        rules::rng::trace::stop();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].state, 0xadadac33u);
        EXPECT_EQ(draws[1].state, 0x00ba4931u);
        // One draw per cell, here out of 12 variants: for family 2 the sprites are 24 + 4 = 28 and
        // 24 + 11 = 35.
        EXPECT_EQ(draws[1].n, 12);
        EXPECT_EQ(commit(p.ws, "forests", "a", edits, {}), std::nullopt);
        EXPECT_EQ(p.map(), expected);
        ASSERT_EQ(p.ws.history.undo.size(), 1u);
        EXPECT_EQ(p.ws.history.undo.back().label, "forests");
    }
}

TEST(StudioBrush, BurningWithoutTreesStillScorchesTheLandInOneStep) {
    Package p;
    const auto& doc = p.ws.terrain[*p.ws.open_terrain("a")];
    // A copy of the rows, taken before the commit, so later changes to the workspace do not alter
    // it.
    const auto rows = **p.ws.object_rows("maps/a/map.toml");
    const auto edits = burn_tree_edits("maps/a/map.toml", rows);
    EXPECT_TRUE(edits.empty());
    // The cells to burn are worked out from the open terrain before commit runs and changes it. An
    // empty edit list must not stop the terrain part from being applied.
    EXPECT_EQ(commit(p.ws, "burn everything", "a", edits, burn_cells(doc.terrain.codes, 50)),
              std::nullopt);
    EXPECT_EQ(p.code(0, 0), 13);
    EXPECT_EQ(p.code(49, 49), 13);
    ASSERT_EQ(p.ws.history.undo.size(), 1u);
    EXPECT_EQ(p.ws.history.undo.back().label, "burn everything");
    ASSERT_TRUE(p.ws.undo());
    EXPECT_EQ(p.code(3, 3), 6);
}

TEST(StudioBrush, AFailedEditUndoesThePaintedCells) {
    // The map has no objects, so deleting index 4 must fail.
    Package p;
    const std::vector<Edit> edits = {studio::edit::Delete{
        studio::edit::Locator{"maps/a/map.toml", studio::edit::Kind::Object, std::nullopt, 4}}};
    const auto error =
        commit(p.ws, "erase", "a", edits, {studio::CellCode{1, 1, 2}, studio::CellCode{2, 1, 2}});
    // A failed commit returns its message and leaves no trace: the two cells are back at 6, there
    // is no undo step, and the map text is unchanged.
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(p.code(1, 1), 6);
    EXPECT_TRUE(p.ws.history.undo.empty());
    EXPECT_EQ(p.map(), "title = \"t\"\n");
}

}  // namespace brush_test
}  // namespace
