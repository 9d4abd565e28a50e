// The Map tab's record and its camera: the defaults, the tool table, the
// cell under a point, zoom limits and the wheel's anchor, pan clamps, fit,
// and the palette picks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/studio/map_tab/canvas.h"

namespace {
namespace canvas_test {

using namespace ui::studio::map_tab;
using ui::studio::canvas::Cam;

// Checks the Canvas record and its Cam without a window. Each test builds a Canvas, writes its
// fields directly, calls zoom_by, update_cam, drop_gesture or a Pick's apply, and reads the fields
// back. The camera sits in an optional that stays empty until update_cam first runs; later calls
// adjust it from the rectangle, drag, wheel and pointer of one frame. Rectangles and drags come in
// points while the camera works in pixels, where a cell is 32 by 22 at zoom 1. Many expectations
// compare floats exactly, so even a reordering of the arithmetic can fail a test.
TEST(MapCanvas, DefaultsFieldByField) {
    const Canvas c;
    EXPECT_FALSE(c.cam);
    EXPECT_FALSE(c.rect);
    EXPECT_FALSE(c.shown);
    EXPECT_FALSE(c.minimap_rect);
    EXPECT_EQ(c.pixels_per_point, 1.0f);
    EXPECT_FALSE(c.fit_request);
    EXPECT_FALSE(c.centre_request);
    EXPECT_FALSE(c.hover);
    EXPECT_FALSE(c.hover_text);
    EXPECT_EQ(c.tool, Tool::Select);
    EXPECT_EQ(c.terrain_code, 6);
    EXPECT_EQ(c.forest_pick, (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    EXPECT_EQ(c.building_kind, "village");
    EXPECT_EQ(c.army_kind, "feudal");
    EXPECT_EQ(c.object_kind, "trees");
    EXPECT_EQ(c.pick, Pick{Pick::Terrain{6}});
    EXPECT_EQ(c.last_pick, Pick{Pick::Hills{}});
    EXPECT_EQ(c.brush_size, 1u);
    EXPECT_EQ(c.brush_shape, 0);
    EXPECT_EQ(c.density, 100u);
    EXPECT_FALSE(c.delete_mode);
    EXPECT_FALSE(c.replace_trees);
    EXPECT_TRUE(c.ignore_mountains);
    EXPECT_FALSE(c.move_mode);
    EXPECT_TRUE(c.contiguous);
    EXPECT_TRUE(c.only_in_selection);
    EXPECT_EQ(c.select_mode, 0);
    EXPECT_FALSE(c.show_grid);
    EXPECT_FALSE(c.show_footprints);
    EXPECT_FALSE(c.show_reach);
    EXPECT_EQ(c.palette_section, 0);
    EXPECT_TRUE(c.palette_filter.empty());
    EXPECT_TRUE(c.grab.none());
    EXPECT_FALSE(c.last_point);
    EXPECT_FALSE(c.running_stroke);
    EXPECT_FALSE(c.stroke_painted);
    EXPECT_FALSE(c.layer_warned);
    EXPECT_EQ(c.seed, 1u);
    EXPECT_FALSE(c.anchor);
    EXPECT_FALSE(c.shape_preview);
    EXPECT_TRUE(c.lasso.empty());
    EXPECT_FALSE(c.pick_start);
    EXPECT_FALSE(c.selection);
    EXPECT_TRUE(c.outline.empty());
    EXPECT_FALSE(c.clip);
    EXPECT_EQ(c.clip_origin, (Cell64{0, 0}));
    EXPECT_FALSE(c.clip_is_stamp);
    EXPECT_FALSE(c.paste_armed);
    EXPECT_FALSE(c.paste_once);
    EXPECT_FALSE(c.stamps);
    EXPECT_TRUE(c.stamp_name.empty());
    EXPECT_FALSE(c.save_stamp_open);
    EXPECT_FALSE(c.burn_open);
    EXPECT_FALSE(c.staged_selection);
    EXPECT_FALSE(c.staged_stamp);
    EXPECT_FALSE(c.staged_pointer);
    EXPECT_TRUE(c.layer_sets.empty());
    EXPECT_TRUE(c.marks.empty());
    EXPECT_TRUE(c.sites.empty());
    EXPECT_TRUE(c.marked_cells.empty());
    EXPECT_TRUE(c.painted.empty());
    EXPECT_FALSE(c.ground_refresh);
    EXPECT_FALSE(c.ground_dirty_since);
    EXPECT_EQ(c.seen_revision, 0u);
    EXPECT_TRUE(c.draw_cache.entries.empty());
    EXPECT_EQ(c.draw_cache.key.far, 2) << "the first comparison fails";
    EXPECT_FALSE(c.overview.revision);
    EXPECT_FALSE(c.overview.texture);
}

// The table is checked in the order of the enum, row by row, so a new Tool needs its row at the
// same position both in tools() and here.
TEST(MapCanvas, ToolTable) {
    const struct {
        Tool tool;
        // Empty, like the key, for Object, Terrain, Hills and Forest: these rows carry a hint but
        // no command.
        const char* command;
        const char* key;
        const char* hint;
    } cases[] = {
        {Tool::Select, "tool-select", "V", "Click selects an object, drag moves it"},
        {Tool::Army, "tool-army", "A", "Click places an army"},
        {Tool::Point, "tool-point", "P", "Click places a point"},
        {Tool::Object, "", "", "Click places an object"},
        {Tool::Building, "tool-building", "U", "Click places a building"},
        {Tool::Terrain, "", "", "Drag paints terrain"},
        {Tool::Hills, "", "", "Drag paints hills"},
        {Tool::Forest, "", "", "Drag paints forests"},
        {Tool::Fill, "tool-fill", "G", "Click fills an area"},
        {Tool::Marquee, "tool-marquee", "M", "Drag takes a rectangle of cells"},
        {Tool::Lasso, "tool-lasso", "L", "Drag draws a lasso round cells"},
        {Tool::Wand, "tool-wand", "W", "Click selects the cells of its terrain"},
        {Tool::Eraser, "tool-eraser", "E", "Drag erases plants, then hills"},
        {Tool::Eyedropper, "tool-eyedrop", "I", "Click takes the cell's terrain"},
        {Tool::Stamp, "tool-stamp", "S", "Click places the armed stamp"},
        {Tool::Hand, "tool-hand", "H", "Drag pans the view"},
    };
    // An assertion and not an expectation, because the loop indexes tools() up to the size of
    // cases and would read past the end of a shorter table.
    ASSERT_EQ(tools().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ToolInfo& t = tools()[i];
        // The enumerator's value is the row's index; a tool inserted in the middle of the enum
        // alone shifts every later row.
        EXPECT_EQ(static_cast<std::size_t>(t.tool), i);
        EXPECT_EQ(t.tool, cases[i].tool);
        EXPECT_EQ(t.command, cases[i].command);
        EXPECT_EQ(t.key, cases[i].key);
        EXPECT_EQ(t.hint, cases[i].hint);
        // Addresses are compared, so info() must return a reference into the table itself and
        // tools() must give the same storage on each call.
        EXPECT_EQ(&info(t.tool), &t);
    }
}

// A 100 × 100 canvas at (0, 0) centred on (10, 10) at zoom 1.
Cam cam_at(float zoom = 1.0f) {
    // The middle of the canvas, pixel (50, 50), shows map point (10, 10), so a map x lies at 50 +
    // (x - 10) * 32 * zoom and a map y at 50 + (y - 10) * 22 * zoom. The numbers in the tests
    // below rest on this.
    return Cam{{0, 0}, {100, 100}, {10, 10}, zoom};
}

// Cells are half open: 31.9 pixels right of the middle is still cell 10, and 32 pixels is cell 11.
// NaN must give 0 and the infinities the ends of the int32 range, since converting such floats
// directly to an integer is undefined in C++.
TEST(MapCanvas, CellUnderAPoint) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y;
        std::int32_t cx, cy;
    } cases[] = {
        {50.0f, 50.0f, 10, 10},
        {50.0f - 16.0f, 50.0f - 11.0f, 9, 9},  // half a cell left and up: floor
        {50.0f + 31.9f, 50.0f + 21.9f, 10, 10},
        {50.0f + 32.0f, 50.0f + 22.0f, 11, 11},
        {nan, nan, 0, 0},
        {inf, -inf, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cam_at().cell_at(c.x, c.y), (std::pair{c.cx, c.cy})) << c.x << ", " << c.y;
    }
    // The other direction: at zoom 2 a cell is 64 by 44 pixels, so the point one cell right and
    // down of the centre lies that far from (50, 50).
    const auto p = cam_at(2.0f).point_of({11.0f, 11.0f});
    EXPECT_EQ(p, (gfx::Vec2{50.0f + 64.0f, 50.0f + 44.0f}));
}

TEST(MapCanvas, ZoomLimitsAndCommands) {
    Canvas c;
    c.zoom_by(1.25f);
    EXPECT_FALSE(c.cam) << "no camera without a compiled map: the commands change nothing";
    c.cam = cam_at(2.5f);
    // 2.5 * 1.25 would be 3.125; the upper limit holds the zoom at 2.5.
    c.zoom_by(1.25f);
    EXPECT_EQ(c.cam->zoom, 2.5f);
    c.cam->zoom = 0.12f;
    // 0.12 * 0.8 would be 0.096; the lower limit holds the zoom at 0.12.
    c.zoom_by(0.8f);
    EXPECT_EQ(c.cam->zoom, 0.12f);
    for (float z : {0.12f, 0.37f, 1.9f, 2.5f}) {
        c.cam->zoom = z;
        // zoom_by takes a factor and not a target, so reaching 100% means passing the reciprocal,
        // for instance 1 / 0.12 = 8.33. The product may be off by a rounding step, hence the
        // tolerance below.
        c.zoom_by(1.0f / c.cam->zoom);  // "zoom-100"
        EXPECT_NEAR(c.cam->zoom, 1.0f, 1e-6f) << z;
        EXPECT_EQ(c.cam->centre, (gfx::Vec2{10, 10})) << "the centre stays";
    }
}

TEST(MapCanvas, CtrlWheelKeepsThePointersCell) {
    Canvas c;
    c.cam = cam_at();
    // Away from the middle on both axes, at map point (10.94, 8.64); a zoom about the centre would
    // move that point and fail the test.
    const gfx::Vec2 pointer{80.0f, 20.0f};
    // Worked out from the cell size and the middle at 50 rather than through Cam, so a mistake in
    // Cam's own conversion can't cancel itself out here.
    const auto map_point = [&](const Cam& cam) {
        return gfx::Vec2{(pointer.x - 50.0f) / (32.0f * cam.zoom) + cam.centre.x,
                         (pointer.y - 50.0f) / (22.0f * cam.zoom) + cam.centre.y};
    };
    const gfx::Vec2 before = map_point(*c.cam);
    update_cam(c, 40, 40,
               {.q = {0, 0, 100, 100}, .notches = 1.0f, .ctrl = true, .pointer = pointer});
    // One notch multiplies the zoom by the square root of 2. To hold the pointer's map point, the
    // centre's x has to move from 10 to about 10.27.
    EXPECT_NEAR(c.cam->zoom, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(map_point(*c.cam).x, before.x, 1e-4f);
    EXPECT_NEAR(map_point(*c.cam).y, before.y, 1e-4f);
    // Without Ctrl, or without a pointer, the wheel leaves the camera.
    const Cam now = *c.cam;
    update_cam(c, 40, 40, {.q = {0, 0, 100, 100}, .notches = 1.0f, .pointer = pointer});
    update_cam(c, 40, 40, {.q = {0, 0, 100, 100}, .notches = 1.0f, .ctrl = true});
    EXPECT_EQ(*c.cam, now);
    // A pointer that is not a number moves nothing.
    update_cam(c, 40, 40,
               {.q = {0, 0, 100, 100},
                .notches = -2.0f,
                .ctrl = true,
                .pointer = gfx::Vec2{std::numeric_limits<float>::quiet_NaN(), 0.0f}});
    // The whole camera is compared, so the two notches may not change the zoom either. A NaN that
    // got into the centre would stay there, because arithmetic on it gives NaN again.
    EXPECT_EQ(*c.cam, now);
}

TEST(MapCanvas, PanStopsAtTheMapsEdges) {
    Canvas c;
    // With two pixels to a point, the 50 by 50 rectangle passed below is the 100 by 100 pixels of
    // cam_at, so the camera's size does not change during the test.
    c.pixels_per_point = 2.0f;
    c.cam = cam_at();
    // The cases share one camera and each starts where the last one ended, so their order matters.
    // The centre moves against the drag: 16 points to the right take x from 10 to 9.
    const struct {
        gfx::Vec2 drag;
        gfx::Vec2 centre;
    } cases[] = {
        {{16.0f, 0.0f}, {9.0f, 10.0f}},    // 16 points are 32 pixels: one cell
        {{0.0f, -22.0f}, {9.0f, 12.0f}},   // two cells down
        {{1000.0f, 0.0f}, {0.0f, 12.0f}},  // past the left edge: 0
        {{-5000.0f, -9000.0f}, {40, 30}},  // past the right and bottom: W and H
    };
    for (const auto& k : cases) {
        // The clamp is on the centre and not on the view's edges: 1000 points are 62.5 cells,
        // which stops at x = 0 with half the canvas showing nothing of the map.
        update_cam(c, 40, 30, {.q = {0, 0, 50, 50}, .pan = k.drag});
        EXPECT_EQ(c.cam->centre, k.centre) << k.drag.x << ", " << k.drag.y;
    }
}

TEST(MapCanvas, TheFirstFrameFitsTheMap) {
    Canvas c;
    // No request is needed while cam is empty. 80 / 32 and 55 / 22 both give 2.5, which is also
    // the upper limit.
    update_cam(c, 1, 1, {.q = {0, 0, 80, 55}});
    ASSERT_TRUE(c.cam);
    EXPECT_EQ(c.cam->zoom, 2.5f) << "a 1 × 1 map in 80 × 55";
    EXPECT_EQ(c.cam->centre, (gfx::Vec2{0.5f, 0.5f}));
    // Pixels, not points, set the camera's rectangle; a fit request refits.
    c.pixels_per_point = 2.0f;
    c.cam->zoom = 1.0f;
    c.fit_request = true;
    // The width allows 640 / (200 * 32) = 0.1 and the height 440 / (100 * 22) = 0.2. The smaller
    // counts and is then raised to the limit of 0.12, so a map this wide is not shown whole even
    // after a fit.
    update_cam(c, 200, 100, {.q = {10, 20, 320, 220}});
    EXPECT_EQ(c.cam->origin, (gfx::Vec2{20, 40}));
    EXPECT_EQ(c.cam->size, (gfx::Vec2{640, 440}));
    EXPECT_EQ(c.cam->zoom, 0.12f) << "640 / 6400 clamped";
    EXPECT_FALSE(c.fit_request);
    // A centre request is taken once.
    c.centre_request = gfx::Vec2{3.5f, 4.5f};
    update_cam(c, 200, 100, {.q = {10, 20, 320, 220}});
    EXPECT_EQ(c.cam->centre, (gfx::Vec2{3.5f, 4.5f}));
    EXPECT_FALSE(c.centre_request);
    // An empty map's fit falls back on the height's quotient, then the limits.
    EXPECT_EQ(Cam::fit({0, 55}, 0, 1), 2.5f);
}

TEST(MapCanvas, AWholeMapStaysWholeWhenTheCanvasNarrows) {
    Canvas c;
    // 1280 / (40 * 32) and 440 / (20 * 22) are both 1, so the map fills the canvas exactly.
    update_cam(c, 40, 20, {.q = {0, 0, 1280, 440}});
    EXPECT_EQ(c.cam->zoom, 1.0f);
    // A split beside the canvas halves its width: the map is fitted again.
    update_cam(c, 40, 20, {.q = {0, 0, 640, 440}});
    EXPECT_EQ(c.cam->zoom, 0.5f);
    EXPECT_EQ(c.cam->size, (gfx::Vec2{640, 440}));
    // A zoom or a centre of the user's own is kept.
    c.zoom_by(1.25f);
    // Fitting 320 pixels would give 0.25; the zoom stays at 0.5 * 1.25 = 0.625 because it no
    // longer comes from a fit.
    update_cam(c, 40, 20, {.q = {0, 0, 320, 440}});
    EXPECT_EQ(c.cam->zoom, 0.625f);
    // Fits the map again, at 320 / 1280 = 0.25, so that the centre request alone is what ends the
    // refitting below.
    c.fit_request = true;
    update_cam(c, 40, 20, {.q = {0, 0, 320, 440}});
    c.centre_request = gfx::Vec2{25.0f, 10.0f};
    update_cam(c, 40, 20, {.q = {0, 0, 320, 440}});
    const float zoom = c.cam->zoom;
    // A refit at this width would give 1; the zoom from before has to survive.
    update_cam(c, 40, 20, {.q = {0, 0, 1280, 440}});
    EXPECT_EQ(c.cam->zoom, zoom);
}

TEST(MapCanvas, DroppingAGesture) {
    Canvas c;
    // Each gesture field gets a value first, so that one drop_gesture forgets shows up below.
    c.grab.state = Grab::Holding{::studio::map::Hero{}, {1, 1}, {2, 2}, {0, 0}};
    c.shape_preview = Shape{Shape::Rect{{0, 0}, {1, 1}}};
    c.anchor = Cell32{1, 1};
    c.running_stroke = Stroke{{{1, 1}}, {{1, 1}}};
    c.last_point = Cell64{1, 1};
    c.lasso = {{0.5, 0.5}};
    c.selection = ::studio::select::Mask::all(2, 2);
    c.drop_gesture();
    EXPECT_TRUE(c.grab.none());
    EXPECT_FALSE(c.shape_preview);
    EXPECT_FALSE(c.anchor);
    EXPECT_FALSE(c.running_stroke);
    EXPECT_FALSE(c.last_point);
    EXPECT_TRUE(c.lasso.empty());
    EXPECT_TRUE(c.selection) << "the selection is not a gesture";
}

TEST(MapCanvas, PicksApplyAndCompare) {
    const struct {
        // The kind of pick counts as well as its name, so an army and an object both called feudal
        // differ. A Forest pick compares its second number when the first is 0 but ignores it when
        // the first is 1.
        Pick a, b;
        bool equal;
    } cases[] = {
        {{Pick::Terrain{3}}, {Pick::Terrain{3}}, true},
        {{Pick::Terrain{3}}, {Pick::Terrain{4}}, false},
        {{Pick::Hills{}}, {Pick::Hills{}}, true},
        {{Pick::Forest{0, 2}}, {Pick::Forest{0, 3}}, false},
        {{Pick::Forest{1, 2}}, {Pick::Forest{1, 7}}, true},
        {Pick::army("feudal"), Pick::army("feudal"), true},
        {Pick::army("feudal"), Pick::object("feudal"), false},
        {Pick::building("town"), Pick::building("fort"), false},
    };
    for (const auto& k : cases) EXPECT_EQ(k.a == k.b, k.equal) << k.a.value.index();

    Canvas c;
    c.paste_armed = true;
    c.anchor = Cell32{1, 2};
    // Applying a pick switches the tool, stores the pick's value in that tool's own field and
    // disarms a waiting paste.
    Pick{Pick::Forest{0, 5}}.apply(c);
    EXPECT_EQ(c.tool, Tool::Forest);
    EXPECT_EQ(c.forest_pick, (std::pair<std::uint8_t, std::uint8_t>{0, 5}));
    EXPECT_FALSE(c.paste_armed);
    EXPECT_TRUE(c.anchor) << "no gesture is dropped";
    Pick::building("fort").apply(c);
    EXPECT_EQ(c.tool, Tool::Building);
    EXPECT_EQ(c.building_kind, "fort");
    // Still the default, Hills, after two other picks: apply does not write last_pick, so
    // recording it is up to the caller.
    c.last_pick.apply(c);
    EXPECT_EQ(c.tool, Tool::Hills);
}

}  // namespace canvas_test
}  // namespace
