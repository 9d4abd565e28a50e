// The selection commands on temporary packages: what is copied, cut,
// deleted and pasted with hidden and locked layers, the messages, the
// compiled view showing the result before any build; and the marching ants
// through a recording line sink.
#include "ui/studio/selection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace selection_test {

namespace fs = std::filesystem;
namespace sel = ui::studio::selection;
using studio::select::Mask;
using ui::studio::map_tab::Canvas;
using ui::studio::map_tab::Tool;

const std::string MAP = "maps/a/map.toml";
// One entry of each kind, placed to tell selections apart: the point (10, 5), the object (13, 6)
// and the building (12, 7) lie inside the code-9 block, while the army (11, 8) sits one row below
// it. Moving a cell changes the counts the cases below expect.
const std::string ENTRIES =
    "title = \"t\"\n\n"
    "[[building]]\nid = \"village_1\"\ntype = \"village\"\ncell = [12, 7]\n\n"
    "[[army]]\nid = \"raiders\"\ncell = [11, 8]\nleader = { unit = \"u\" }\n\n"
    "[[point]]\ncell = [10, 5]\n\n"
    "[[object]]\nkind = \"trees\"\ncell = [13, 6]\n";

// Map "a": 50 × 50 cells of code 1, the 4 × 3 block at (10, 5) of code 9,
// compiled and shown; the picture may have grown wider since the build.
struct Fixture {
    // Declared first, so it is destroyed last: the folder is still there while the workspace
    // opened on it goes away.
    testing_support::TempDir tmp;
    studio::Workspace ws;
    studio::map::MapView view;
    Canvas canvas;
    sel::Messages messages;
    studio::layers::Set layers = studio::layers::Set::defaults();

    // Only the picture on disk takes this width. The compiled view stays 50 wide, so a width of
    // 100 gives a picture and a view that number their cells differently. The files are written
    // before the workspace opens on the folder.
    explicit Fixture(std::uint32_t picture_width = 50) {
        put("package.toml", "id = \"p\"\n");
        put(MAP, ENTRIES);
        const auto grid = [](std::uint32_t w) {
            pack::terrain::TerrainGrid g{w, 50, std::vector<std::uint8_t>(w * 50, 1)};
            // Codes are stored row by row, so the index uses the grid's own width: cell (10, 5) is
            // 260 at width 50 and 510 at width 100.
            for (std::uint32_t y = 5; y < 8; ++y)
                for (std::uint32_t x = 10; x < 14; ++x) g.codes[y * w + x] = 9;
            return g;
        };
        const auto png = *pack::terrain::encode(grid(picture_width), {});
        put("maps/a/terrain.png", std::string(png.begin(), png.end()));
        ws = std::move(*studio::Workspace::open(tmp.path()));
        view.show("a");
        // Stands in for a build: the view gets its size and terrain by hand, under the name just
        // shown, so a test can see what a command alone changes in it.
        studio::build::Compiled c;
        c.scenario.header.width = 50;
        c.scenario.header.height = 50;
        c.scenario.terrain = grid(50).codes;
        view.install("a", std::move(c));
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    std::uint8_t shown(std::uint32_t x, std::uint32_t y) const {
        // The row length is the view's fixed 50, whatever the picture's width. Nothing checks the
        // range: an x of 50 would read the first cell of the next row.
        return view.current()->compiled.scenario.terrain[y * 50 + x];
    }
    std::string text() { return *ws.text_of(MAP); }
    // Both corners belong to the rectangle: (1, 1, 1, 1) is one cell and (10, 5, 13, 7) is 4 × 3 =
    // 12.
    void select(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        sel::set_selection(canvas, Mask::of_rect(50, 50, {l, t, r, b}));
    }
};

TEST(StudioSelection, SettingAndInverting) {
    Fixture f;
    sel::set_selection(f.canvas, Mask::empty(50, 50));
    EXPECT_FALSE(f.canvas.selection) << "an empty mask is no selection";
    f.select(1, 1, 1, 1);
    // A single cell has four border segments. The outline is kept along with the mask, so clearing
    // the selection must empty it too.
    EXPECT_EQ(f.canvas.outline.size(), 4u);
    sel::set_selection(f.canvas, std::nullopt);
    EXPECT_TRUE(f.canvas.outline.empty());

    // Invert twice on a 10 × 10 map: every cell, then nothing.
    studio::map::MapView ten;
    // Only the width and height are filled in before the install. Inverting and selecting all need
    // the map's size, not its terrain.
    ten.show("t");
    studio::build::Compiled c;
    c.scenario.header.width = 10;
    c.scenario.header.height = 10;
    ten.install("t", std::move(c));
    Canvas canvas;
    // No selection counts as no cell selected, so the first invert takes all 100 cells. The second
    // leaves an empty mask, which is stored as no selection rather than as a mask of zeros.
    sel::invert(canvas, ten);
    ASSERT_TRUE(canvas.selection);
    EXPECT_EQ(canvas.selection->count(), 100u);
    sel::invert(canvas, ten);
    EXPECT_FALSE(canvas.selection);
    EXPECT_TRUE(canvas.outline.empty());
    sel::select_all(canvas, ten);
    EXPECT_EQ(canvas.selection, Mask::all(10, 10));
    // Without a compiled view neither does anything.
    Canvas idle;
    sel::select_all(idle, studio::map::MapView{});
    sel::invert(idle, studio::map::MapView{});
    EXPECT_FALSE(idle.selection);
}

TEST(StudioSelection, ShapesAndModes) {
    Fixture f;
    using ui::studio::map_tab::Shape;
    // The drag runs from the lower right corner to the upper left, so the corners must be put in
    // order first: columns 10 to 13 by rows 5 to 7 make 12 cells.
    const auto rect = sel::shape_mask(f.ws, "a", 50, 50, Shape{Shape::Rect{{13, 7}, {10, 5}}});
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->count(), 12u);
    // The wand starts inside the code-9 block and must stop at the code-1 cells around it, which
    // gives the same 12 cells as the rectangle.
    const auto wand = sel::shape_mask(f.ws, "a", 50, 50, Shape{Shape::Wand{{11, 6}, true}});
    ASSERT_TRUE(wand);
    EXPECT_EQ(*wand, *rect) << "the code-9 block";
    EXPECT_FALSE(sel::shape_mask(f.ws, "none", 50, 50, Shape{Shape::Wand{{0, 0}, true}}));
    sel::apply_shape(f.canvas, *rect, studio::select::Replace);
    // Takes the top row of 4 from the 12, leaving 8. The origin, the upper left corner of what is
    // selected, moves from (10, 5) to (10, 6). An empty mask has no such corner and answers (0,
    // 0).
    sel::apply_shape(f.canvas, Mask::of_rect(50, 50, {10, 5, 13, 5}), studio::select::Subtract);
    EXPECT_EQ(f.canvas.selection->count(), 8u);
    EXPECT_EQ(sel::origin_of(*f.canvas.selection), (ui::studio::map_tab::Cell64{10, 6}));
    EXPECT_EQ(sel::origin_of(Mask::empty(3, 3)), (ui::studio::map_tab::Cell64{0, 0}));
}

TEST(StudioSelection, LayerTargetsAndSets) {
    studio::layers::Set s = studio::layers::Set::defaults();
    s.toggle_visible("objects");
    s.toggle_locked("points");
    // A hidden layer and a locked one both drop out of the target, so objects and points are false
    // and the other three stay true. The layers alone set no mask.
    const auto t = sel::target_of(s);
    EXPECT_FALSE(t.mask);
    EXPECT_EQ((std::array{t.terrain, t.objects, t.buildings, t.armies, t.points}),
              (std::array{true, false, true, true, false}));
    std::map<std::string, studio::layers::Set, std::less<>> sets{{"a", s}};
    EXPECT_EQ(sel::set_of(sets, std::string("a")), s);
    // A map without a set of its own, and no map at all, both fall back to the defaults instead of
    // failing.
    EXPECT_EQ(sel::set_of(sets, std::string("b")), studio::layers::Set::defaults());
    EXPECT_EQ(sel::set_of(sets, std::nullopt), studio::layers::Set::defaults());
}

TEST(StudioSelection, Commands) {
    struct Case {
        const char* name;
        // A plain function pointer, so the cases capture nothing and get all their state through
        // the fixture. They return void, as ASSERT_TRUE needs, and a failed one leaves only its
        // own case.
        void (*run)(Fixture&);
    };
    const Case cases[] = {
        {"copy with the objects layer hidden",
         [](Fixture& f) {
             f.layers.toggle_visible("objects");
             // 4 × 4 cells, one row more than the block, so that the army at (11, 8) is included.
             // All four entries lie inside; the hidden layer keeps the object out of the clip.
             f.select(10, 5, 13, 8);
             sel::copy(f.ws, f.view, f.canvas, f.layers, f.messages);
             EXPECT_EQ(f.messages, (sel::Messages{"Copied 16 cells"}));
             ASSERT_TRUE(f.canvas.clip);
             EXPECT_EQ(f.canvas.clip->tables.size(), 3u) << "building, army and point";
             for (const auto& t : f.canvas.clip->tables) EXPECT_NE(t.kind, 4);
             EXPECT_EQ(f.canvas.clip_origin, (ui::studio::map_tab::Cell64{10, 5}));
             EXPECT_TRUE(f.canvas.selection) << "the selection stays";
             // Copying changes nothing in the package, so it must not leave an undo step.
             EXPECT_TRUE(f.ws.history.undo.empty());
         }},
        {"copy or cut without a selection",
         [](Fixture& f) {
             sel::copy(f.ws, f.view, f.canvas, f.layers, f.messages);
             EXPECT_FALSE(sel::cut(f.ws, f.view, f.canvas, f.layers, f.messages));
             EXPECT_FALSE(sel::delete_cells(f.ws, f.view, f.canvas, f.layers, f.messages));
             sel::save_stamp(f.ws, f.view, f.canvas, f.layers, "x", f.messages);
             // Four commands ran but three messages are expected, so one of them refuses silently.
             // The parentheses build a list of three equal texts.
             EXPECT_EQ(f.messages, (sel::Messages(3, "Select cells first: M, L or W")));
             EXPECT_FALSE(f.canvas.clip);
         }},
        {"a cut of 12 cells shows grass before any build",
         [](Fixture& f) {
             // A copy taken before the cut. The cut must raise the first number by exactly one and
             // leave the second alone.
             const auto revision = f.view.current()->revision;
             f.select(10, 5, 13, 7);
             ASSERT_TRUE(sel::cut(f.ws, f.view, f.canvas, f.layers, f.messages));
             EXPECT_EQ(f.messages, (sel::Messages{"Cut 12 cells"}));
             for (std::uint32_t y = 5; y < 8; ++y)
                 for (std::uint32_t x = 10; x < 14; ++x) EXPECT_EQ(f.shown(x, y), 6);
             // The cell just left of the block keeps its code, so the repaint stays within the
             // selection.
             EXPECT_EQ(f.shown(9, 5), 1);
             EXPECT_EQ(f.view.current()->revision.first, revision.first + 1);
             EXPECT_EQ(f.view.current()->revision.second, revision.second);
             ASSERT_TRUE(f.canvas.clip);
             // The clip holds the old code 9, so the cells are copied before they are cleared to
             // 6. The whole cut is one undo step.
             EXPECT_EQ(f.canvas.clip->terrain, std::vector<std::uint8_t>(12, 9));
             EXPECT_EQ(f.ws.history.undo.size(), 1u);
         }},
        {"a delete of no entries with the terrain locked",
         [](Fixture& f) {
             f.layers.toggle_locked("terrain");
             f.select(30, 30, 32, 32);
             const std::string before = f.text();
             // True although nothing changed: the result tells that there was a selection to work
             // on, not that anything was removed. With no entry hit there is no message either.
             EXPECT_TRUE(sel::delete_cells(f.ws, f.view, f.canvas, f.layers, f.messages));
             EXPECT_TRUE(f.messages.empty());
             EXPECT_EQ(f.text(), before);
             EXPECT_EQ(f.shown(30, 30), 1);
         }},
        {"a delete of no entries with the terrain pickable",
         [](Fixture& f) {
             f.select(30, 30, 32, 32);
             EXPECT_TRUE(sel::delete_cells(f.ws, f.view, f.canvas, f.layers, f.messages));
             EXPECT_TRUE(f.messages.empty());
             // The terrain is cleared to 6 here, yet still without a message, since only entries
             // are counted.
             EXPECT_EQ(f.shown(31, 31), 6);
         }},
        {"a delete of entries counts them",
         [](Fixture& f) {
             // Rows 5 and 6 hold the point and the object. The building on row 7 and the army on
             // row 8 stay out, hence 2; the message calls entries of any kind objects.
             f.select(10, 5, 13, 6);
             EXPECT_TRUE(sel::delete_cells(f.ws, f.view, f.canvas, f.layers, f.messages));
             EXPECT_EQ(f.messages, (sel::Messages{"Deleted 2 objects"}));
         }},
        {"arming without a clip",
         [](Fixture& f) {
             sel::arm_paste(f.canvas, f.messages);
             EXPECT_EQ(f.messages,
                       (sel::Messages{"Nothing copied yet: select cells and press Ctrl+C"}));
             EXPECT_FALSE(f.canvas.paste_armed);
             EXPECT_FALSE(sel::commit(f.ws, f.view, f.canvas, f.layers, 0, 0, f.messages));
             EXPECT_EQ(f.messages.size(), 1u) << "a paste without a clip says nothing";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that toggled layers, messages, undo steps and edited
        // files do not carry over.
        Fixture f;
        c.run(f);
    }
}

// A terrain-only stamp of 4 × 3 cells of code 14, pasted at (20, 20) over a
// selection that holds 8 of its 12 cells (its first two columns are out).
TEST(StudioSelection, AStampPasteKeepsToTheSelectionACopiedClipDoesNot) {
    for (const bool stamp : {true, false}) {
        SCOPED_TRACE(stamp ? "stamp" : "copied clip");
        Fixture f;
        f.canvas.clip =
            studio::region::Clip{4, 3, std::vector<std::uint8_t>(12, 14), std::nullopt, {}};
        f.canvas.clip_is_stamp = stamp;
        f.canvas.tool = stamp ? Tool::Stamp : Tool::Select;
        // Only the copied clip is armed. The stamp is pasted through its tool, without arming.
        if (!stamp) sel::arm_paste(f.canvas, f.messages);
        EXPECT_TRUE(f.canvas.paste_armed || stamp);
        // The paste covers columns 20 to 23 and rows 20 to 22. This selection holds its last three
        // columns, 9 cells; the cell added below makes 10, which leaves (20, 20) and (20, 21)
        // outside.
        f.select(21, 20, 30, 30);
        // One more cell inside the clip's rectangle: (20, 22).
        Mask m = *f.canvas.selection;
        m.cells[22 * 50 + 20] = 1;
        // The mask was changed as a copy, so it is set again, which also renews the outline.
        sel::set_selection(f.canvas, m);
        ASSERT_TRUE(sel::commit(f.ws, f.view, f.canvas, f.layers, 20, 20, f.messages));
        if (stamp) {
            EXPECT_EQ(f.messages, (sel::Messages{"Pasted 0 objects",
                                                 "2 cells outside the selection were not pasted"}));
        } else {
            EXPECT_EQ(f.messages, (sel::Messages{"Pasted 0 objects"}));
        }
        std::size_t painted = 0;
        for (std::uint32_t y = 20; y < 23; ++y)
            for (std::uint32_t x = 20; x < 24; ++x) painted += f.shown(x, y) == 14;
        // The stamp paints only the 10 selected cells. The copied clip ignores the selection and
        // paints all 12.
        EXPECT_EQ(painted, stamp ? 10u : 12u);
        EXPECT_EQ(f.shown(20, 20), stamp ? 1 : 14);
    }
}

TEST(StudioSelection, AStampOverEightOfItsTwelveCells) {
    // A 4 × 3 stamp at (0, 0) over a selection of 8 of its cells: 4 outside.
    Fixture f;
    f.canvas.clip = studio::region::Clip{4, 3, std::vector<std::uint8_t>(12, 14), std::nullopt, {}};
    f.canvas.clip_is_stamp = true;
    f.canvas.tool = Tool::Stamp;
    f.select(2, 0, 3, 2);
    // Two columns of three rows are 6 cells, and (0, 0) and (1, 0) make 8. The four left out are
    // columns 0 and 1 on rows 1 and 2.
    sel::apply_shape(f.canvas, Mask::of_rect(50, 50, {0, 0, 1, 0}), studio::select::Add);
    ASSERT_EQ(f.canvas.selection->count(), 8u);
    ASSERT_TRUE(sel::commit(f.ws, f.view, f.canvas, f.layers, 0, 0, f.messages));
    EXPECT_EQ(f.messages,
              (sel::Messages{"Pasted 0 objects", "4 cells outside the selection were not pasted"}));
    // Limiting a stamp to the selection is on by default. With it off the same paste covers all 12
    // cells and the second message goes away. Messages pile up across commands, so they are
    // cleared first.
    f.canvas.only_in_selection = false;
    f.messages.clear();
    ASSERT_TRUE(sel::commit(f.ws, f.view, f.canvas, f.layers, 0, 0, f.messages));
    EXPECT_EQ(f.messages, (sel::Messages{"Pasted 0 objects"}));
}

TEST(StudioSelection, SavingAStamp) {
    Fixture f;
    f.select(10, 5, 13, 7);
    // Puts a list in place, so that the check below can see the save drop it. The name is trimmed
    // before it is used for the file and the message.
    f.canvas.stamps.emplace();
    sel::save_stamp(f.ws, f.view, f.canvas, f.layers, "  Block  ", f.messages);
    EXPECT_EQ(f.messages, (sel::Messages{"Saved the stamp Block"}));
    EXPECT_FALSE(f.canvas.stamps) << "the Stamps tab lists the folder again";
    EXPECT_TRUE(fs::exists(f.tmp / ".editor/stamps/Block.toml"));
    sel::save_stamp(f.ws, f.view, f.canvas, f.layers, "a/b", f.messages);
    ASSERT_EQ(f.messages.size(), 2u);
    EXPECT_EQ(f.messages[1],
              "\"a/b\" is not a stamp name: letters, digits, spaces, - and _ (up to 40)");
}

TEST(StudioSelection, ARepaintAfterThePictureGrewWider) {
    // The picture is 100 wide since the build; its column 50 is no cell of
    // the view and must not land on the next row.
    Fixture f(100);
    const std::vector<ui::studio::map_tab::Cell64> cells = {{50, 0}, {10, 5}};
    ASSERT_TRUE(f.ws.open_terrain("a"));
    auto& codes = f.ws.terrain[*f.ws.open_terrain("a")].terrain.codes;
    // Index 50 is cell (50, 0) in the 100-wide picture but (0, 1) in the 50-wide view. Copying by
    // index, or without checking the column, would turn (0, 1) into 14.
    codes[50] = 14;
    codes[5 * 100 + 10] = 14;
    sel::repaint_terrain(f.ws, f.view, "a", cells);
    EXPECT_EQ(f.shown(0, 1), 1);
    EXPECT_EQ(f.shown(10, 5), 14);
}

struct Recorded {
    gfx::Vec2 a, b;
    float offset;
    std::uint32_t rgb;
    bool operator==(const Recorded&) const = default;
};
struct RecordingLines final : sel::Lines {
    void dashed(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap, float offset, std::uint32_t rgb,
                float width) override {
        EXPECT_EQ(std::tuple(dash, gap, width), std::tuple(4.0f, 4.0f, 1.0f));
        // A dash and a gap together are 8 long, so offsets a multiple of 8 apart draw the same
        // line. The remainder lets such calls compare equal.
        calls.push_back({a, b, std::fmod(offset, 8.0f), rgb});
    }
    std::vector<Recorded> calls;
};

TEST(StudioSelection, MarchingAnts) {
    const ui::studio::canvas::Cam cam{{0, 0}, {200, 100}, {0, 0}, 1.0f};
    const auto outline = Mask::of_rect(3, 3, {0, 0, 0, 0}).outline();
    ASSERT_EQ(outline.size(), 4u);
    RecordingLines at0, at_two_thirds;
    sel::draw_ants(at0, cam, 2.0f, outline, 0.0);
    // The phase grows by 12 a second, so two thirds of a second move it by 8, one full period, and
    // the ants look as they did at 0.
    sel::draw_ants(at_two_thirds, cam, 2.0f, outline, 2.0 / 3.0);
    ASSERT_EQ(at0.calls.size(), 8u) << "four sides, light then dark";
    EXPECT_EQ(at0.calls, at_two_thirds.calls);
    // The top edge from the corner (0, 0) to (1, 0): (100, 50) to (132, 50)
    // pixels, halved into points.
    EXPECT_EQ(at0.calls[0], (Recorded{{50, 25}, {66, 25}, 0.0f, sel::ANT_LIGHT}));
    // The dark line runs half a period after the light one, so its dashes fill the light one's
    // gaps: 4 to 8 against 0 to 4.
    EXPECT_EQ(at0.calls[1], (Recorded{{50, 25}, {66, 25}, 4.0f, sel::ANT_DARK}));
    EXPECT_FLOAT_EQ(sel::ant_phase(0.25), 3.0f);
    RecordingLines none;
    sel::draw_ants(none, cam, 1.0f, {}, 1.0);
    EXPECT_TRUE(none.calls.empty());
}

TEST(StudioSelection, Dashes) {
    using Seg = std::pair<gfx::Vec2, gfx::Vec2>;
    // Dashes start at the offset plus multiples of 8 and are cut to the line. With offset 6 on a
    // length of 16 they are -2 to 2, 6 to 10 and 14 to 18, which leaves 0 to 2, 6 to 10 and 14 to
    // 16. A line of no length gives none.
    const struct {
        float len, offset;
        std::vector<std::pair<float, float>> runs;
    } cases[] = {
        {16, 0, {{0, 4}, {8, 12}}},
        {16, 4, {{4, 8}, {12, 16}}},
        {16, 2, {{2, 6}, {10, 14}}},
        {16, 6, {{0, 2}, {6, 10}, {14, 16}}},
        {16, 8, {{0, 4}, {8, 12}}},
        {3, 0, {{0, 3}}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<Seg> want;
        for (const auto& [from, to] : c.runs) want.push_back({{from, 0}, {to, 0}});
        // Exact comparison is fine here, as the small whole numbers in the table have exact float
        // values.
        EXPECT_EQ(sel::dashes({0, 0}, {c.len, 0}, 4, 4, c.offset), want)
            << c.len << " " << c.offset;
    }
}

}  // namespace selection_test
}  // namespace
