// The map tools' finished acts on temporary packages, with a viewer built in
// the test: their checks and messages, one undo step each, the compiled
// view patched at once; the fill region, the deferred move and the tip.
#include "ui/studio/map_tab/acts.h"

#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"
#include "ui/studio/selection.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace acts_test {

namespace fs = std::filesystem;
using namespace ui::studio::map_tab;
using studio::select::Mask;
namespace m = studio::map;

// Workspace path of the map file that Fixture writes; every text check reads it back through this
// name, and the picture beside it belongs to the same map "a".
const std::string FILE_A = "maps/a/map.toml";
// Tests search the edited text for exact fragments such as "cell = [3, 4]", so spacing and key
// order matter here. The village ids must equal the names in the compiled build, and the trees at
// (5, 5) and hills at (8, 8) are the cells the eraser cases hit.
const std::string ENTRIES =
    "title = \"t\"\n\n"
    "[[building]]\nid = \"village_1\"\ntype = \"village\"\ncell = [12, 12]\n\n"
    "[[building]]\nid = \"village_2\"\ntype = \"village\"\ncell = [13, 13]\n\n"
    "[[object]]\nkind = \"trees\"\ncell = [5, 5]\n\n"
    "[[object]]\nkind = \"hills\"\ncell = [8, 8]\nsprite = 10\n";

// Map "a" of 50 × 50 cells of code 6: deep sea (2) on row 0 from x 0 to 2,
// lava (3) at (10, 10); compiled with the two villages (2 × 2, both over
// (12, 12)). The picture may be wider than the build.
struct Fixture : testing_support::ViewerState {
    testing_support::TempDir tmp;
    // Made before the constructor body replaces ws by assignment. The tests act through v and then
    // read ws, canvas and view from the fixture, so v has to refer to those same objects.
    ui::studio::Viewer v = viewer();

    // With shown false the workspace is open but no map is shown and no build installed.
    // picture_width changes only the PNG; the compiled grid is 50 wide in either case.
    explicit Fixture(bool shown = true, std::uint32_t picture_width = 50) {
        put("package.toml", "id = \"p\"\n");
        put(FILE_A, ENTRIES);
        // Cells lie row by row, so a cell's index is y * w + x: (10, 10) is 510 at width 50 and
        // 1010 at width 100. Taking w as a parameter keeps the lava on the same cell in both.
        const auto grid = [](std::uint32_t w) {
            pack::terrain::TerrainGrid g{w, 50, std::vector<std::uint8_t>(w * 50, 6)};
            for (std::uint32_t x = 0; x < 3; ++x) g.codes[x] = 2;
            g.codes[10 * w + 10] = 3;
            return g;
        };
        const auto png = *pack::terrain::encode(grid(picture_width), {});
        put("maps/a/terrain.png", std::string(png.begin(), png.end()));
        // Opened after the package file, map text and picture are on disk, so that it finds a
        // complete package.
        ws = std::move(*studio::Workspace::open(tmp.path()));
        if (!shown) return;
        view.show("a");
        studio::build::Compiled c;
        c.scenario.header.width = 50;
        c.scenario.header.height = 50;
        c.scenario.terrain = grid(50).codes;
        // One object serves for both villages, since push_back copies it. For both footprints to
        // cover (12, 12), they must reach back from x and y: cells 11 to 12 for the first and 12
        // to 13 for the second.
        ka::kam::Building b;
        b.size_x = b.size_y = 2;
        b.x = b.y = 12;
        c.scenario.buildings.push_back(b);
        b.x = b.y = 13;
        c.scenario.buildings.push_back(b);
        // The numbers count from 1 in the order the buildings were pushed. The ids tie each
        // compiled building to its entry in ENTRIES, which is how a click on a footprint can end
        // in a text edit.
        c.names.buildings = {{"village_1", 1}, {"village_2", 2}};
        view.install("a", std::move(c));
    }
    // Writes straight to disk, not through the workspace, and creates the parent directories
    // first, so a test can add a second map with one call.
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    // Reads the text from the workspace, so it shows what an act left there and not merely what
    // put wrote.
    std::string text() { return *ws.text_of(FILE_A); }
    // Oldest step first. Comparing the whole list checks both the label and that an act made
    // exactly one step.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& step : ws.history.undo) out.push_back(step.label);
        return out;
    }
    // Needs a shown map with a build. x must stay below 50, the build's width: x 50 on row 0 would
    // read index 50, which is cell (0, 1).
    std::uint8_t shown_code(std::uint32_t x, std::uint32_t y) const {
        return view.current()->compiled.scenario.terrain[y * 50 + x];
    }
    // Reads the picture as the workspace holds it, which is separate from the compiled view that
    // shown_code reads. If the terrain can't be opened, the test fails and gets 255, a code no
    // check expects.
    std::uint8_t doc_code(std::uint32_t x, std::uint32_t y) {
        const auto index = ws.open_terrain("a");
        if (!index) ADD_FAILURE() << index.error();
        return index ? ws.terrain[*index].rect(x, y, 1, 1)[0] : 255;
    }
};

using Messages = std::vector<std::string>;

TEST(MapActs, NothingWithoutAShownCompiledMap) {
    const Act acts[] = {{Act::Hill{{5, 5}, 1}}, {Act::Forest{{{5, 6}}}},
                        {Act::Erase{{{5, 5}}}}, {Act::DeleteBuilding{{12, 12}}},
                        {Act::Fill{{4, 4}}},    {Act::BurnAll{}},
                        {Act::Paste{{1, 1}}}};
    // Two separate states: no map shown at all, and map "a" shown without an installed build. Both
    // must stop every act without a message.
    for (const bool shown_without_build : {false, true}) {
        Fixture f(false);
        if (shown_without_build) f.view.show("a");
        // Gives Paste something to paste, so that an empty clipboard can't be the reason it does
        // nothing.
        f.canvas.clip = studio::region::Clip{1, 1, {9}, std::nullopt, {}};
        for (const Act& act : acts) run(f.v, act);
        EXPECT_TRUE(f.v.output.empty());
        EXPECT_FALSE(f.v.changed);
        EXPECT_TRUE(f.ws.history.undo.empty());
        EXPECT_EQ(f.text(), ENTRIES);
    }
}

TEST(MapActs, Table) {
    // set_up runs on a fresh fixture before the act, and check runs after it. They are plain
    // function pointers, so the lambdas in the table can't capture anything. An empty labels list
    // also states that the viewer must not be marked changed.
    struct Case {
        const char* name;
        void (*set_up)(Fixture&);
        Act act;
        Messages messages;
        std::vector<std::string> labels;
        void (*check)(Fixture&);
    };
    const auto none = [](Fixture&) {};
    const Case cases[] = {
        {"a hill on deep sea",
         none,
         {Act::Hill{{1, 0}, 1}},
         {"A hill stands on land: the centre is on water"},
         {},
         none},
        {"a hill on lava",
         none,
         {Act::Hill{{10, 10}, 1}},
         {},
         {"hills"},
         [](Fixture& f) {
             EXPECT_NE(f.text().find("kind = \"hills\"\ncell = [10, 10]"), std::string::npos);
         }},
        {"a hill centred outside the selection",
         [](Fixture& f) {
             // Rectangle corners are inclusive, so this selects x and y from 0 to 3 and leaves (6,
             // 6) out.
             ui::studio::selection::set_selection(f.canvas, Mask::of_rect(50, 50, {0, 0, 3, 3}));
         },
         {Act::Hill{{6, 6}, 1}},
         {"The hill's centre is outside the selection"},
         {},
         none},
        {"a hill centred outside the selection with the limit off",
         [](Fixture& f) {
             ui::studio::selection::set_selection(f.canvas, Mask::of_rect(50, 50, {0, 0, 3, 3}));
             // The selection itself stays set; only its effect as a limit is switched off.
             f.canvas.only_in_selection = false;
         },
         {Act::Hill{{6, 6}, 1}},
         {},
         {"hills"},
         none},
        {"a forest over 3 water and 4 land cells, 2 off the map",
         none,
         {Act::Forest{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {-1, 0}, {50, 3}}}},
         {"3 cells on water kept free: trees stand on land"},
         {"forests"},
         [](Fixture& f) {
             // The message counts 3 cells, not 5: (-1, 0) and (50, 3) are dropped silently, while
             // the three deep sea cells are reported. The land cells are still planted.
             EXPECT_NE(f.text().find("cell = [3, 3]"), std::string::npos);
             EXPECT_EQ(f.text().find("cell = [0, 0]"), std::string::npos);
         }},
        {"a forest on water only",
         none,
         {Act::Forest{{{0, 0}, {1, 0}}}},
         {"2 cells on water kept free: trees stand on land"},
         {},
         none},
        {"an eraser stroke over a tree and a hill takes the tree",
         [](Fixture& f) { f.canvas.tool = Tool::Eraser; },
         {Act::Erase{{{5, 5}, {8, 8}}}},
         {},
         {"erase"},
         [](Fixture& f) {
             // The stroke crosses both objects, yet only the plant goes. The next case shows that
             // the same tool takes a hill when the stroke meets no plant.
             EXPECT_EQ(f.text().find("\"trees\""), std::string::npos);
             EXPECT_NE(f.text().find("\"hills\""), std::string::npos);
         }},
        {"an eraser stroke over no plant takes the hill",
         [](Fixture& f) { f.canvas.tool = Tool::Eraser; },
         {Act::Erase{{{8, 8}}}},
         {},
         {"erase"},
         [](Fixture& f) { EXPECT_EQ(f.text().find("\"hills\""), std::string::npos); }},
        {"the hills brush erasing takes hills only",
         [](Fixture& f) { f.canvas.tool = Tool::Hills; },
         {Act::Erase{{{5, 5}, {8, 8}}}},
         {},
         {"erase"},
         [](Fixture& f) {
             // The same two cells as in the eraser case, with the opposite result: the active tool
             // decides what an erase may remove.
             EXPECT_NE(f.text().find("\"trees\""), std::string::npos);
             EXPECT_EQ(f.text().find("\"hills\""), std::string::npos);
         }},
        {"a building click outside every footprint",
         none,
         {Act::DeleteBuilding{{2, 2}}},
         {"No building covers that cell"},
         {},
         none},
        {"a building click over two buildings",
         none,
         {Act::DeleteBuilding{{12, 12}}},
         {},
         {"delete building"},
         [](Fixture& f) { EXPECT_EQ(f.text().find("[[building]]"), std::string::npos); }},
        {"a fill of the cell's own code",
         [](Fixture& f) { f.canvas.terrain_code = 6; },
         {Act::Fill{{4, 4}}},
         {},
         {},
         none},
        {"a fill outside the picture",
         [](Fixture& f) { f.canvas.terrain_code = 9; },
         {Act::Fill{{55, 4}}},
         {},
         {},
         none},
        {"a fill kept to the selection",
         [](Fixture& f) {
             // Code 9 differs from the map's 6. A fill with the cell's own code would be a silent
             // no-op, as in the case above.
             f.canvas.terrain_code = 9;
             ui::studio::selection::set_selection(f.canvas, Mask::of_rect(50, 50, {4, 4, 6, 6}));
         },
         {Act::Fill{{5, 5}}},
         {},
         {"fill"},
         [](Fixture& f) {
             // The selection runs from 4 to 6 inclusive, so (6, 6) is filled while (7, 7) and (3,
             // 3) keep 6, although all of them belong to one connected area of code 6.
             EXPECT_EQ(f.doc_code(4, 4), 9);
             EXPECT_EQ(f.doc_code(7, 7), 6);
             EXPECT_EQ(f.shown_code(6, 6), 9) << "the view shows the fill at once";
             EXPECT_EQ(f.shown_code(3, 3), 6);
         }},
        {"a wand on a hidden terrain layer",
         [](Fixture& f) { f.canvas.layer_sets["a"].toggle_visible("terrain"); },
         {Act::Select{Shape{Shape::Wand{{4, 4}, true}}, 0}},
         {"The layer is hidden or locked: nothing is selected"},
         {},
         [](Fixture& f) { EXPECT_FALSE(f.canvas.selection); }},
        {"a marquee on a hidden terrain layer",
         [](Fixture& f) { f.canvas.layer_sets["a"].toggle_visible("terrain"); },
         {Act::Select{Shape{Shape::Rect{{1, 1}, {2, 2}}}, 0}},
         {},
         {},
         [](Fixture& f) { EXPECT_EQ(f.canvas.selection->count(), 4u); }},
        {"a deselect",
         [](Fixture& f) { ui::studio::selection::set_selection(f.canvas, Mask::all(50, 50)); },
         {Act::Deselect{}},
         {},
         {},
         [](Fixture& f) { EXPECT_FALSE(f.canvas.selection); }},
        {"a burn with every layer locked",
         [](Fixture& f) {
             // Locks each fixed layer, to show that burning everything goes ahead regardless of
             // locks.
             for (const auto& l : studio::layers::fixed())
                 f.canvas.layer_sets["a"].toggle_locked(l.id);
         },
         {Act::BurnAll{}},
         {},
         {"burn everything"},
         [](Fixture& f) {
             // The burn reaches objects and terrain in a single step: trees become dead trees and
             // land of code 6 becomes 13, in the document and in the view alike.
             EXPECT_NE(f.text().find("\"dead_trees\""), std::string::npos);
             EXPECT_EQ(f.doc_code(4, 4), 13);
             EXPECT_EQ(f.shown_code(4, 4), 13);
             EXPECT_EQ(f.shown_code(1, 0), 2) << "water stays";
         }},
        {"a one-shot paste disarms",
         [](Fixture& f) {
             // A 1 × 1 clip with terrain code 9 and no objects. The message therefore counts 0
             // objects, but the changed cell still makes an undo step.
             f.canvas.clip = studio::region::Clip{1, 1, {9}, std::nullopt, {}};
             f.canvas.paste_armed = f.canvas.paste_once = true;
         },
         {Act::Paste{{1, 1}}},
         {"Pasted 0 objects"},
         {"paste"},
         [](Fixture& f) {
             EXPECT_FALSE(f.canvas.paste_armed);
             EXPECT_EQ(f.shown_code(1, 1), 9);
         }},
        {"a stamp stays armed",
         [](Fixture& f) {
             f.canvas.clip = studio::region::Clip{1, 1, {9}, std::nullopt, {}};
             // paste_once is left unset here, unlike in the case before, and the paste stays armed
             // for the next click.
             f.canvas.clip_is_stamp = true;
             f.canvas.tool = Tool::Stamp;
             f.canvas.paste_armed = true;
         },
         {Act::Paste{{1, 1}}},
         {"Pasted 0 objects"},
         {"paste"},
         [](Fixture& f) { EXPECT_TRUE(f.canvas.paste_armed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new package and viewer for each case, so undo steps, messages and selections can't
        // leak from one to the next.
        Fixture f;
        c.set_up(f);
        run(f.v, c.act);
        EXPECT_EQ(f.v.output, c.messages);
        EXPECT_EQ(f.labels(), c.labels);
        // The viewer is marked changed exactly when a step was recorded; a refusal with only a
        // message leaves it unmarked.
        EXPECT_EQ(f.v.changed, !c.labels.empty());
        c.check(f);
    }
}

TEST(MapActs, ACommitOnAWiderPicturePatchesNoWrongCell) {
    // The picture is 100 wide since the build: (50, 0) is painted in the
    // document but is no cell of the view, and must not land on (0, 1).
    Fixture f(true, 100);
    // In a view 50 wide, (50, 0) would give index 0 * 50 + 50 = 50, the same as (0, 1). The second
    // cell, (49, 0), is the last valid one on the row and must still be patched.
    commit(f.v, "fill", "a", {}, {studio::CellCode{50, 0, 9}, studio::CellCode{49, 0, 9}});
    EXPECT_EQ(f.v.output, Messages{});
    EXPECT_EQ(f.doc_code(50, 0), 9);
    EXPECT_EQ(f.shown_code(49, 0), 9);
    EXPECT_EQ(f.shown_code(0, 1), 6);
}

TEST(MapActs, FillRegions) {
    // Three rows of three: 1 1 2, then 1 2 2, then 1 1 1. The cell (2, 2) joins the region only by
    // way of the left column and the bottom row. The comparison also fixes the order of the cells
    // returned.
    const std::vector<std::uint8_t> codes = {1, 1, 2, 1, 2, 2, 1, 1, 1};
    using U = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(fill_region(codes, 3, 3, 0, 0, 5, nullptr),
              (U{{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_FALSE(fill_region(codes, 3, 3, 0, 0, 1, nullptr)) << "already that code";
    // x 3 is one past the last column of a grid 3 wide, so there is no region.
    EXPECT_FALSE(fill_region(codes, 3, 3, 3, 0, 5, nullptr));
    // 3 × 2 calls for 6 codes, but 9 are given.
    EXPECT_FALSE(fill_region(codes, 3, 2, 0, 0, 5, nullptr)) << "codes and size disagree";
    // The mask covers the whole top row, but (2, 0) has code 2, so only two cells remain: both the
    // mask and the starting code limit the region.
    const Mask top = Mask::of_rect(3, 3, {0, 0, 2, 0});
    EXPECT_EQ(fill_region(codes, 3, 3, 0, 0, 5, &top), (U{{0, 0}, {1, 0}}));
}

TEST(MapActs, ADeferredMoveQueuesItsPatch) {
    Fixture f;
    std::vector<Deferred> deferred;
    const studio::edit::Locator village{FILE_A, studio::edit::Kind::Building, "village_1", 0};
    // The return value tells of an error, so false means success. The edit enters the workspace as
    // an undo step at once; what waits in deferred is the pair of whole file texts, before and
    // after.
    EXPECT_FALSE(apply_deferred(f.ws, deferred, studio::edit::Move{village, 3, 4}));
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].before, ENTRIES);
    EXPECT_NE(deferred[0].after.find("cell = [3, 4]"), std::string::npos);
    EXPECT_EQ(f.labels().size(), 1u);
    const studio::edit::Locator missing{FILE_A, studio::edit::Kind::Building, "nobody", 0};
    EXPECT_TRUE(apply_deferred(f.ws, deferred, studio::edit::Move{missing, 3, 4}));
    EXPECT_EQ(deferred.size(), 1u) << "an error queues nothing";
    // A file whose text does not read: no patch queued, no step.
    const std::string file_b = "maps/b/map.toml";
    // The entry itself is well formed; the byte 0xff, which can't occur in UTF-8, is what makes
    // the text unreadable.
    f.put(file_b, "[[building]]\nid = \"x\"\ntype = \"village\"\ncell = [1, 1]\n\xff\n");
    const studio::edit::Locator unread{file_b, studio::edit::Kind::Building, "x", 0};
    EXPECT_TRUE(apply_deferred(f.ws, deferred, studio::edit::Move{unread, 3, 4}));
    EXPECT_EQ(deferred.size(), 1u);
    // Still the one step from the first move, so this covers both failed moves.
    EXPECT_EQ(f.labels().size(), 1u);
}

TEST(MapActs, Tips) {
    studio::build::Compiled c;
    // The army stands at (2, 2) and is named "raiders", which lets a mark that names only the army
    // be placed on a cell.
    ka::kam::Army a;
    a.x = 2;
    a.y = 2;
    c.scenario.armies.push_back(a);
    c.names.armies = {{"raiders", 1}};
    const pack::map::MapFile file;
    // The last value chooses the prefix: false gives "Error", true gives "Warning". The hero's
    // mark must not show up in the tip for (2, 2).
    const std::vector<m::Mark> marks = {{m::Army{"raiders"}, "no leader", false},
                                        {m::Hero{}, "elsewhere", false},
                                        {m::Army{"raiders"}, "far from home", true}};
    studio::build::Site area;
    area.label = "the well";
    area.place = pack::reach::Area{1, 1, 2, 2};
    studio::build::Site cell;
    cell.label = "the gate";
    cell.place = pack::reach::Cell{5, 5};
    const std::vector<studio::build::Site> sites = {area, cell};
    // Lines are joined by a newline with none at the end. The flag adds the unreachable sites
    // after the marks; without it, the area over this cell is left out.
    EXPECT_EQ(tip_of(marks, false, sites, c, file, 2, 2),
              std::optional<std::string>("Error: no leader\nWarning: far from home"));
    EXPECT_EQ(tip_of(marks, true, sites, c, file, 2, 2),
              std::optional<std::string>(
                  "Error: no leader\nWarning: far from home\nCannot be reached on foot: the well"));
    // With nothing to tell, the result is no value rather than an empty string.
    EXPECT_EQ(tip_of(marks, false, sites, c, file, 5, 5), std::nullopt);
    EXPECT_EQ(tip_of(marks, true, sites, c, file, 5, 5),
              std::optional<std::string>("Cannot be reached on foot: the gate"));
    EXPECT_EQ(tip_of(marks, true, sites, c, file, 3, 3), std::nullopt) << "the area ends at 2";
}

}  // namespace acts_test
}  // namespace
