// Scripted frames of canvas input (presses, drags, releases, clicks, with
// Shift, Alt, Space and the other buttons) on a temporary package: the act,
// the painted cells or the placement each gives, the select tool's moves,
// the Move option, the painting and placing steps.
#include "ui/studio/map_tab/gestures.h"

#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"
#include "ui/studio/selection.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace gestures_test {

namespace fs = std::filesystem;
using namespace ui::studio::map_tab;
namespace m = studio::map;
using studio::select::Mask;

const std::string FILE_A = "maps/a/map.toml";
// Order matters here: the tests name points and objects by position, so the trees are object 0 and
// the stones object 1. The armies and the building go by id instead.
const std::string ENTRIES =
    "title = \"t\"\n\n"
    "[[building]]\nid = \"village_1\"\ntype = \"village\"\ncell = [12, 7]\n\n"
    "[[army]]\nid = \"raiders\"\ncell = [11, 8]\nleader = { unit = \"u\" }\n\n"
    "[[army]]\nid = \"guards\"\ncell = [12, 7]\nleader = { unit = \"u\" }\n\n"
    "[[point]]\ncell = [25, 25]\n\n"
    "[[object]]\nkind = \"trees\"\ncell = [20, 20]\n\n"
    "[[object]]\nkind = \"stones\"\ncell = [25, 25]\n";

// Map "a", 50 × 50 cells of code 6 with deep sea (2) at (30, 30), compiled
// with the village (2 × 2 at (12, 7)) and both armies, a point and stones
// on (25, 25); the camera shows
// cell (x, y) with its centre at (800 + 32·(x − 24.5), 550 + 22·(y − 24.5)).
struct Fixture : testing_support::ViewerState {
    testing_support::TempDir tmp;
    ui::studio::Viewer v = viewer();
    // The parsed form of ENTRIES, built by hand to agree with it. It is not read again after an
    // edit, so it keeps the old cells once an entry has moved.
    pack::map::MapFile map;
    std::vector<Deferred> deferred;

    Fixture() {
        put("package.toml", "id = \"p\"\n");
        put(FILE_A, ENTRIES);
        pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
        // One odd cell, index 1530, gives the eyedropper and the hover text something other than
        // code 6 to find.
        g.codes[30 * 50 + 30] = 2;
        const auto png = *pack::terrain::encode(g, {});
        put("maps/a/terrain.png", std::string(png.begin(), png.end()));
        ws = std::move(*studio::Workspace::open(tmp.path()));
        view.show("a");
        studio::build::Compiled c;
        c.scenario.header.width = 50;
        c.scenario.header.height = 50;
        c.scenario.terrain = g.codes;
        ka::kam::Building b;
        b.x = 12;
        b.y = 7;
        b.size_x = b.size_y = 2;
        c.scenario.buildings.push_back(b);
        ka::kam::Army a;
        a.x = 11;
        a.y = 8;
        // push_back copies, so the same variable can be changed and pushed again for the second
        // army.
        c.scenario.armies.push_back(a);
        a.x = 12;
        a.y = 7;
        c.scenario.armies.push_back(a);
        // The numbers count from 1 in the order of the pushes above: raiders is 1 and guards is 2.
        // Swapping the pushes without these would give the armies each other's ids.
        c.names.buildings = {{"village_1", 1}};
        c.names.armies = {{"raiders", 1}, {"guards", 2}};
        view.install("a", std::move(c));
        // Set directly, so no frame has to fit a camera first. The centre (25, 25) is a cell
        // corner, and a cell's middle lies half a cell further on, which is where the 24.5 in at()
        // comes from.
        canvas.cam = ui::studio::canvas::Cam{{0, 0}, {1600, 1100}, {25, 25}, 1.0f};
        map.building.emplace_back();
        map.building.back().value.id = "village_1";
        map.building.back().value.cell = {12, 7};
        // The first element spells out its tuple type, which lets the second be a bare braced
        // list.
        for (const auto& [id, x, y] : {std::tuple{"raiders", 11u, 8u}, {"guards", 12u, 7u}}) {
            map.army.emplace_back();
            map.army.back().value.id = id;
            map.army.back().value.cell = {x, y};
        }
        map.point.emplace_back();
        map.point.back().value.cell = {25, 25};
        for (const auto& [x, y] : {std::pair{20u, 20u}, {25u, 25u}}) {
            map.object.emplace_back();
            map.object.back().value.cell = {x, y};
        }
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    std::string text() { return *ws.text_of(FILE_A); }
    // gesture() writes a move into the file itself, but paint cells, placements and acts are only
    // returned in the Outcome. Tests that need those carried out call paint(), end_stroke() or
    // place() themselves.
    Outcome frame(const InputSnapshot& in) { return gesture(v, in, &map, deferred); }
};

// The middle of a cell in canvas points, at 32 × 22 points a cell: (3, 3) gives 800 − 688 = 112
// and 550 − 473 = 77. Cells off the map work too, with negative numbers.
gfx::Vec2 at(double x, double y) {
    return {static_cast<float>(800 + 32 * (x - 24.5)), static_cast<float>(550 + 22 * (y - 24.5))};
}

struct Keys {
    bool shift = false, alt = false, space = false;
};

// The pointer over a cell with no button held; the helpers below add their own flags to it.
InputSnapshot base(double x, double y, Keys k) {
    InputSnapshot in;
    in.hovered = true;
    in.pointer = at(x, y);
    in.shift = k.shift;
    in.alt = k.alt;
    in.space = k.space;
    return in;
}
// The first frame of a drag: start, dragged and primary are set together, and the press origin is
// the pointer itself.
InputSnapshot press(double x, double y, Keys k = {}) {
    InputSnapshot in = base(x, y, k);
    in.press_origin = at(x, y);
    in.drag_start = in.dragged = in.primary = true;
    return in;
}
// (px, py) is the cell where the button went down and must stay the same in all frames of one
// drag, since the press decides what is grabbed.
InputSnapshot drag(double x, double y, double px, double py, Keys k = {}) {
    InputSnapshot in = base(x, y, k);
    in.press_origin = at(px, py);
    in.dragged = in.primary = true;
    return in;
}
// The button is already up, so neither dragged nor primary is set.
InputSnapshot release(double x, double y, double px, double py, Keys k = {}) {
    InputSnapshot in = base(x, y, k);
    in.press_origin = at(px, py);
    in.drag_end = true;
    return in;
}
// A click sets none of the drag flags, so it is a gesture of its own and not a short drag.
InputSnapshot click(double x, double y, Keys k = {}) {
    InputSnapshot in = base(x, y, k);
    in.press_origin = at(x, y);
    in.clicked = true;
    return in;
}

TEST(MapGestures, SelectToolMovesAndSelects) {
    struct Case {
        const char* name;
        std::optional<m::Selection> selected;
        std::vector<InputSnapshot> frames;
        const char* moved_to;  // the text the file gains, or none
    };
    // The building shows the grip: pressed at (11, 6) and dropped at (14, 9), it moves by (3, 3)
    // from its own cell (12, 7) to (15, 10), and does not jump to the pointer. Objects stay put
    // under the select tool; moving them takes the Move option.
    const Case cases[] = {
        {"an army dragged one cell",
         m::Army{"raiders"},
         {press(11, 8), drag(12, 8, 11, 8), release(12, 8, 11, 8)},
         "id = \"raiders\"\ncell = [12, 8]"},
        {"a building keeps its grip",
         m::Building{"village_1"},
         {press(11, 6), drag(14, 9, 11, 6), release(14, 9, 11, 6)},
         "id = \"village_1\"\ntype = \"village\"\ncell = [15, 10]"},
        {"a drag off the selected entry",
         m::Army{"raiders"},
         {press(20, 20), drag(25, 25, 20, 20), release(25, 25, 20, 20)},
         nullptr},
        {"a selected object is not dragged",
         m::Object{0},
         {press(20, 20), drag(21, 20, 20, 20), release(21, 20, 20, 20)},
         nullptr},
        {"a drop outside the map",
         m::Army{"raiders"},
         {press(11, 8), drag(-3, 8, 11, 8), release(-3, 8, 11, 8)},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.selection = c.selected;
        for (const InputSnapshot& in : c.frames) {
            const Outcome out = f.frame(in);
            // The move is made inside gesture(), so no frame hands an act to the caller.
            EXPECT_FALSE(out.act);
        }
        if (c.moved_to) {
            EXPECT_NE(f.text().find(c.moved_to), std::string::npos) << f.text();
            EXPECT_TRUE(f.v.changed);
            // The grab does not empty itself after a successful drop: it stays in Moved, with one
            // deferred entry left for the caller.
            EXPECT_TRUE(std::holds_alternative<Grab::Moved>(f.canvas.grab.state));
            EXPECT_EQ(f.deferred.size(), 1u);
        } else {
            EXPECT_EQ(f.text(), ENTRIES);
            EXPECT_TRUE(f.canvas.grab.none());
        }
    }
    Fixture f;
    f.selection = m::Army{"raiders"};
    // The drop outside runs again on its own, to check that it says why nothing moved.
    for (const auto& in : {press(11, 8), drag(-3, 8, 11, 8), release(-3, 8, 11, 8)}) f.frame(in);
    EXPECT_EQ(f.v.output, (std::vector<std::string>{"Outside the map: the move is not made"}));
}

TEST(MapGestures, AClickSelectsByTheActiveLayer) {
    const struct {
        const char* active;
        double x, y;
        // Outcome::select is an optional of this optional: the outer one says that the click
        // decided something, and an inner nullopt means that the selection is cleared.
        std::optional<m::Selection> selected;
    } cases[] = {
        {"armies", 12, 7, m::Army{"guards"}},
        // The hit test answers the army standing on the village alone.
        {"buildings", 12, 7, m::Army{"guards"}},
        {"objects", 25, 25, m::Object{1}},
        {"points", 25, 25, m::Point{0}},
        {"terrain", 25, 25, m::Point{0}},
        {"terrain", 20, 20, m::Object{0}},
        {"terrain", 40, 40, std::nullopt},
        {"terrain", -5, 3, std::nullopt},
    };
    for (const auto& k : cases) {
        Fixture f;
        f.canvas.layer_sets["a"] = studio::layers::Set::defaults();
        // Set after the defaults, which would otherwise overwrite it.
        f.canvas.layer_sets["a"].active = k.active;
        const Outcome out = f.frame(click(k.x, k.y));
        ASSERT_TRUE(out.select) << k.active;
        EXPECT_EQ(*out.select, k.selected) << k.active << " " << k.x;
    }
}

TEST(MapGestures, TheMoveOption) {
    Fixture f;
    f.canvas.move_mode = true;
    // Pick the object up and drop it where it was: no edit.
    f.frame(click(20, 20));
    ASSERT_TRUE(std::holds_alternative<Grab::Holding>(f.canvas.grab.state));
    f.frame(click(20, 20));
    EXPECT_TRUE(f.canvas.grab.none());
    // Dropping on the same cell must leave no undo step behind.
    EXPECT_TRUE(f.ws.history.undo.empty());
    // Then up again, carried, and down two cells on: an object moves, even
    // with its layer locked.
    f.canvas.layer_sets["a"].toggle_locked("objects");
    f.frame(click(20, 20));
    // A frame with no button at all carries the held object along.
    f.frame(base(22, 21, {}));
    f.frame(click(22, 21));
    EXPECT_NE(f.text().find("kind = \"trees\"\ncell = [22, 21]"), std::string::npos) << f.text();
    EXPECT_TRUE(std::holds_alternative<Grab::Moved>(f.canvas.grab.state));
}

TEST(MapGestures, PrecedenceAndPans) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // fresh fixture of its own case.
        void (*set_up)(Fixture&);
        InputSnapshot in;
        bool act, painted, story;
    } cases[] = {
        {"an armed paste under the select tool",
         [](Fixture& f) {
             // A clip of a single cell with code 9, the least that can be pasted.
             f.canvas.clip = studio::region::Clip{1, 1, {9}, std::nullopt, {}};
             f.canvas.paste_armed = true;
         },
         click(3, 3), true, false, false},
        {"an armed paste with the Move option",
         [](Fixture& f) {
             f.canvas.clip = studio::region::Clip{1, 1, {9}, std::nullopt, {}};
             f.canvas.paste_armed = f.canvas.move_mode = true;
         },
         click(3, 3), true, false, false},
        {"a waiting story pick takes the press",
         [](Fixture& f) {
             // The terrain tool is chosen as well, so an unpainted result shows that the pick
             // takes the press before the tool sees it.
             f.pick_request = ui::studio::story_ws::PendingPick{};
             f.canvas.tool = Tool::Terrain;
         },
         press(3, 3), false, false, true},
        {"a Space drag pans and paints nothing", [](Fixture& f) { f.canvas.tool = Tool::Terrain; },
         press(3, 3, {.space = true}), false, false, false},
        {"a middle drag with a waiting pick only pans",
         [](Fixture& f) { f.pick_request = ui::studio::story_ws::PendingPick{}; },
         [] {
             // The helpers set only primary button flags, so this snapshot is built on the spot.
             InputSnapshot in = base(3, 3, {});
             in.dragged_middle = in.middle = true;
             return in;
         }(),
         false, false, false},
        {"a terrain press paints", [](Fixture& f) { f.canvas.tool = Tool::Terrain; }, press(3, 3),
         false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.set_up(f);
        const Outcome out = f.frame(c.in);
        EXPECT_EQ(out.act.has_value(), c.act);
        EXPECT_EQ(!out.paint.empty(), c.painted);
        EXPECT_EQ(out.story_pick, c.story);
        if (c.act) {
            EXPECT_EQ(*out.act, (Act{Act::Paste{{3, 3}}}));
        }
    }
}

TEST(MapGestures, TerrainBrush) {
    Fixture f;
    f.canvas.tool = Tool::Terrain;
    // A click paints its own cell and leaves it as the last point, from which the next Shift+click
    // draws.
    EXPECT_EQ(f.frame(click(2, 2)).paint, (std::vector<Cell64>{{2, 2}}));
    // Shift+click: the line from the last point.
    EXPECT_EQ(f.frame(click(5, 3, {.shift = true})).paint,
              (std::vector<Cell64>{{2, 2}, {3, 2}, {4, 3}, {5, 3}}));
    // Alt at the drag start takes the terrain and paints nothing; the last
    // point stays.
    const Outcome alt = f.frame(press(30, 30, {.alt = true}));
    EXPECT_EQ(alt.eyedrop, std::optional<std::uint8_t>(2));
    EXPECT_TRUE(alt.paint.empty());
    EXPECT_EQ(f.canvas.last_point, (Cell64{5, 3}));
    // A drag paints from the last point on.
    f.frame(press(7, 7));
    EXPECT_EQ(f.frame(drag(8, 7, 7, 7)).paint, (std::vector<Cell64>{{7, 7}, {8, 7}}));
    EXPECT_TRUE(f.frame(release(8, 7, 7, 7)).stroke_end);
    // A hidden terrain layer drops the cells and warns once a stroke.
    f.canvas.layer_sets["a"].toggle_visible("terrain");
    // Two frames of one stroke meet the hidden layer, yet the output holds a single warning.
    f.frame(press(9, 9));
    f.frame(drag(10, 9, 9, 9));
    EXPECT_EQ(f.v.output,
              (std::vector<std::string>{"The layer is hidden or locked: nothing is painted"}));
}

TEST(MapGestures, PaintingIntoTheDocumentAndTheView) {
    Fixture f;
    // Code 6 is what the cell already holds, so the paint must not mark the package as changed or
    // list the cell.
    f.canvas.terrain_code = 6;
    paint(f.v, {{4, 4}});
    EXPECT_FALSE(f.v.changed) << "the same code changes nothing";
    EXPECT_TRUE(f.canvas.painted.empty());
    f.canvas.terrain_code = 9;
    // Cell64 is signed, so a brush can reach column −1; that cell is dropped and the other two are
    // painted.
    paint(f.v, {{4, 4}, {5, 4}, {-1, 4}});
    EXPECT_TRUE(f.v.changed);
    EXPECT_EQ(f.view.current()->compiled.scenario.terrain[4 * 50 + 5], 9);
    EXPECT_EQ(f.canvas.painted, (std::vector<Cell32>{{4, 4}, {5, 4}}));
    EXPECT_TRUE(f.ws.history.undo.empty()) << "a step only at the stroke's end";
    // Both cells become one undo step, so a single undo takes back the stroke.
    end_stroke(f.v);
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_TRUE(f.canvas.ground_refresh);
    EXPECT_FALSE(f.canvas.stroke_painted);
    // Only in the selection, with one.
    ui::studio::selection::set_selection(f.canvas, Mask::of_rect(50, 50, {0, 0, 1, 1}));
    // Emptied by hand so that the comparison sees the cells of this call alone.
    f.canvas.painted.clear();
    paint(f.v, {{1, 1}, {2, 2}});
    EXPECT_EQ(f.canvas.painted, (std::vector<Cell32>{{1, 1}}));
}

TEST(MapGestures, StrokesAndShapes) {
    Fixture f;
    f.canvas.tool = Tool::Forest;
    const auto first = f.frame(click(5, 5));
    const std::uint64_t seed1 = f.canvas.seed;
    const auto second = f.frame(click(5, 5));
    EXPECT_NE(f.canvas.seed, seed1) << "each click its own seed";
    // One step from a starting seed of 1: the seed times the multiplier plus the increment, in
    // unsigned 64-bit arithmetic. The exact value is pinned, so changing either constant or
    // stepping twice per click fails here.
    EXPECT_EQ(seed1, 1ULL * 6364136223846793005ULL + 1442695040888963407ULL);
    ASSERT_TRUE(first.act && second.act);

    // A crossing stroke holds each cell once.
    f.canvas.tool = Tool::Eraser;
    f.frame(press(5, 5));
    // Going out to column 7 and back passes (6, 5) twice and returns to (5, 5). The act comes with
    // the release and lists the three cells once, in the order first reached.
    f.frame(drag(7, 5, 5, 5));
    f.frame(drag(5, 5, 5, 5));
    const Outcome done = f.frame(release(5, 5, 5, 5));
    ASSERT_TRUE(done.act);
    EXPECT_EQ(*done.act, (Act{Act::Erase{{{5, 5}, {6, 5}, {7, 5}}}}));

    // A marquee released outside the canvas is clamped to the map.
    f.canvas.tool = Tool::Marquee;
    f.frame(press(45, 45));
    InputSnapshot outside = release(70, 80, 45, 45);
    // A drag that began on the canvas must finish even when the pointer has left it, or the
    // marquee would stay open.
    outside.hovered = false;
    const Outcome rect = f.frame(outside);
    ASSERT_TRUE(rect.act);
    // Both corners belong to the rectangle, so (70, 80) clamps to 49, the last column and row, and
    // leaves 5 × 5 cells. The final 0 is the selection mode, Replace.
    EXPECT_EQ(*rect.act, (Act{Act::Select{Shape{Shape::Rect{{45, 45}, {49, 49}}}, 0}}));
    // A plain click deselects in Replace mode, and not with Shift.
    EXPECT_EQ(f.frame(click(3, 3)).act, (std::optional<Act>{Act{Act::Deselect{}}}));
    EXPECT_FALSE(f.frame(click(3, 3, {.shift = true})).act);

    // A lasso of two points selects nothing; of three it does.
    f.canvas.tool = Tool::Lasso;
    f.frame(press(1, 1));
    // The press and the release are the only two points, which enclose no area.
    EXPECT_FALSE(f.frame(release(2, 1, 1, 1)).act);
    f.frame(press(1, 1));
    f.frame(drag(5, 1, 1, 1));
    f.frame(drag(5, 5, 1, 1));
    const Outcome lasso = f.frame(release(5, 5, 1, 1));
    ASSERT_TRUE(lasso.act);
    EXPECT_EQ(
        std::get<Shape::Polygon>(std::get<Act::Select>(lasso.act->value).shape.value).points.size(),
        4u);

    // Hills: a square off the map is refused; with Delete a click erases.
    f.canvas.tool = Tool::Hills;
    f.canvas.brush_size = 4;
    // A square of 4 at (48, 48) passes column 49, the last one, and is refused whole instead of
    // being cut to fit.
    EXPECT_FALSE(f.frame(click(48, 48)).act);
    EXPECT_EQ(f.v.output.back(), "The brush square reaches outside the map");
    EXPECT_EQ(f.frame(click(10, 10)).act, (std::optional<Act>{Act{Act::Hill{{10, 10}, 4}}}));
    f.canvas.delete_mode = true;
    // The erase holds the clicked cell alone, although the brush size is still 4.
    EXPECT_EQ(f.frame(click(10, 10)).act, (std::optional<Act>{Act{Act::Erase{{{10, 10}}}}}));
}

TEST(MapGestures, SelectionModes) {
    // The keys outrank the tool's own mode: Shift alone gives 1, Alt alone 2 and both together 0.
    // With neither key the mode set in the tool stands.
    const struct {
        bool shift, alt;
        std::uint8_t select_mode, mode;
    } cases[] = {
        {false, false, 0, 0}, {false, false, 1, 1}, {false, true, 0, 2}, {false, true, 1, 2},
        {true, false, 0, 1},  {true, false, 2, 1},  {true, true, 0, 0},  {true, true, 2, 2},
    };
    for (const auto& k : cases) {
        InputSnapshot in;
        in.shift = k.shift;
        in.alt = k.alt;
        // Without the cast a uint8_t would print as a character.
        EXPECT_EQ(mode_of(in, k.select_mode), k.mode) << k.shift << k.alt << int(k.select_mode);
    }
}

TEST(MapGestures, PlacingEntries) {
    Fixture f;
    f.canvas.tool = Tool::Point;
    for (std::size_t i = 0; i < 2; ++i) {
        const Outcome out = f.frame(click(4 + i, 4));
        ASSERT_TRUE(out.place);
        // gesture() only reports where to place; place() writes the entry, selects it and prints
        // the message.
        place(f.v, *out.place);
        // The file already has point 0, so the new ones are 1 and 2 by index. The messages count
        // from 1 and call the same points #2 and #3.
        EXPECT_EQ(f.selection, (std::optional<m::Selection>{m::Point{i + 1}}));
    }
    EXPECT_EQ(f.v.output,
              (std::vector<std::string>{"Added point #2 at (4, 4)", "Added point #3 at (5, 4)"}));
    // A keyboard activation places an army but not a building.
    InputSnapshot keyboard = base(6, 6, {});
    keyboard.keyboard_click = true;
    f.canvas.tool = Tool::Army;
    EXPECT_TRUE(f.frame(keyboard).place);
    f.canvas.tool = Tool::Building;
    EXPECT_FALSE(f.frame(keyboard).place);
    // A secondary click places nothing and goes back to the select tool.
    f.canvas.tool = Tool::Army;
    InputSnapshot secondary = base(6, 6, {});
    secondary.secondary_click = true;
    const Outcome back = f.frame(secondary);
    EXPECT_FALSE(back.place);
    // gesture() asks for the tool change through to_select and leaves making it to the caller.
    EXPECT_TRUE(back.to_select);
    // The building tool's Delete option asks for the building's removal.
    f.canvas.tool = Tool::Building;
    f.canvas.delete_mode = true;
    // The act carries the clicked cell, not the building's id. (11, 6) is part of the village
    // although its own cell is (12, 7).
    EXPECT_EQ(f.frame(click(11, 6)).act, (std::optional<Act>{Act{Act::DeleteBuilding{{11, 6}}}}));

    // A locked armies layer refuses with its message; the file stays.
    const std::string before = f.text();
    f.canvas.layer_sets["a"].toggle_locked("armies");
    f.v.output.clear();
    place(f.v, {Tool::Army, {8, 8}});
    EXPECT_EQ(f.v.output,
              (std::vector<std::string>{"The layer is hidden or locked: nothing is placed"}));
    EXPECT_EQ(f.text(), before);
    // An army placed selects it by its new id.
    f.canvas.layer_sets["a"].toggle_locked("armies");
    f.v.output.clear();
    place(f.v, {Tool::Army, {8, 8}});
    EXPECT_EQ(f.v.output, (std::vector<std::string>{"Added army army_1 at (8, 8)"}));
    EXPECT_EQ(f.selection, (std::optional<m::Selection>{m::Army{"army_1"}}));
    // Outside the compiled map nothing happens.
    f.v.output.clear();
    // Column 50 is one past the last. Unlike the locked layer, this is passed over without a
    // message.
    place(f.v, {Tool::Army, {50, 8}});
    EXPECT_TRUE(f.v.output.empty());
}

TEST(MapGestures, HoverTexts) {
    Fixture f;
    // Both the village and an army stand on (12, 7); the text names the army, as the click does.
    f.frame(base(12, 7, {}));
    EXPECT_EQ(f.canvas.hover, (std::optional<Cell32>{{12, 7}}));
    EXPECT_EQ(f.canvas.hover_text,
              (std::optional<std::pair<std::string, std::optional<std::string>>>{
                  {"Plain grass", "army guards"}}));
    f.frame(base(-2, 7, {}));
    EXPECT_FALSE(f.canvas.hover);
    EXPECT_FALSE(f.canvas.hover_text);
    // Off the canvas a staged pointer stands in.
    f.canvas.staged_pointer = Cell32{30, 30};
    // A default snapshot is not over the canvas, so the hover comes from the staged cell. No entry
    // stands there, hence the empty second half of the text.
    InputSnapshot away;
    f.frame(away);
    EXPECT_EQ(f.canvas.hover_text,
              (std::optional<std::pair<std::string, std::optional<std::string>>>{
                  {"Deep sea", std::nullopt}}));
}

}  // namespace gestures_test
}  // namespace
