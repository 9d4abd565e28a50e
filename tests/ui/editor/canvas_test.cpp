// The map canvas headless: the camera's mapping, zoom and pan; the depth
// list and its culling; the overlays as the paint log records them; the
// overview's pixels; the minimap's picture and position.
#include "ui/editor/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "form_fixture.h"
#include "rules/map/map.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/world_items.h"

namespace {

namespace canvas = ui::editor::canvas;
namespace paint = ui::paint;
namespace tool = editor::tools::tool;
using canvas::Cam;
using canvas::Drawn;
using Kind = paint::Kind;

Cam cam_at(float zoom, gfx::Vec2 pan) {
    Cam c;
    c.origin = {0, 40};
    c.size = {980, 640};
    c.pan = pan;
    c.zoom = zoom;
    return c;
}

void expect_near(gfx::Vec2 a, gfx::Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(EditorCam, TheWorldCameraPlacesCellsAsTheCanvasDoes) {
    const Cam c = cam_at(0.75f, {10, 20});
    const gfx::Vec2 centre{490, 360};
    const ui::world_view::Camera w = c.camera();
    EXPECT_FALSE(w.tilt);
    EXPECT_TRUE(w.square);
    EXPECT_FLOAT_EQ(w.tile_px, 24.0f);
    for (const gfx::Vec2 m :
         {gfx::Vec2{10, 20}, gfx::Vec2{0, 0}, gfx::Vec2{40.5f, 3}, gfx::Vec2{-12, 60}}) {
        const gfx::Vec2 want{centre.x + (m.x - 10) * 32 * 0.75f,
                             centre.y + (m.y - 20) * 22 * 0.75f};
        expect_near(ui::world_view::flat_point(w, {m.x, m.y * rules::map::SQUARE_ROW}), want);
        expect_near(c.screen(m.x, m.y), want);
        expect_near(c.position(want), m);
    }
    // The canvas's corners.
    expect_near(c.position({0, 40}), {10 - 490 / 24.0f, 20 - 320 / 16.5f});
    expect_near(c.position({980, 680}), {10 + 490 / 24.0f, 20 + 320 / 16.5f});
}

TEST(EditorCam, ZoomAtKeepsThePointsMapPosition) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 980), y(40, 680), f(0.5f, 2.0f), z(0.12f, 2.5f);
    for (int i = 0; i < 500; ++i) {
        Cam c = cam_at(z(rng), {x(rng) / 10, y(rng) / 10});
        const gfx::Vec2 p{x(rng), y(rng)};
        const gfx::Vec2 before = c.position(p);
        c.zoom_at(f(rng), p.x, p.y);
        expect_near(c.position(p), before, 1e-2f);
        EXPECT_GE(c.zoom, canvas::MIN_ZOOM);
        EXPECT_LE(c.zoom, canvas::MAX_ZOOM);
    }
}

TEST(EditorCam, WheelKeysHomeAndPan) {
    Cam c = cam_at(1.0f, {25, 25});
    c.wheel(50, {100, 100});  // one step however large the amount
    EXPECT_FLOAT_EQ(c.zoom, 1.12f);
    for (int i = 0; i < 100; ++i) c.wheel(1, {100, 100});
    EXPECT_FLOAT_EQ(c.zoom, canvas::MAX_ZOOM);
    for (int i = 0; i < 100; ++i) c.wheel(-1, {100, 100});
    EXPECT_FLOAT_EQ(c.zoom, canvas::MIN_ZOOM);

    // Keys zoom about the canvas's centre.
    c = cam_at(1.0f, {12, 7});
    const gfx::Vec2 middle = c.position(c.centre());
    c.zoom_by(1.25f);
    expect_near(c.position(c.centre()), middle);
    EXPECT_FLOAT_EQ(c.zoom, 1.25f);

    c.home(50, 50);
    EXPECT_NEAR(c.zoom, 640.0f / 1100.0f, 1e-6f);
    EXPECT_NEAR(c.zoom, 0.5818f, 1e-4f);
    expect_near(c.pan, {25, 25});
    c.home(1, 1);
    EXPECT_FLOAT_EQ(c.zoom, 2.5f);

    // Dragging keeps the view on the map.
    c = cam_at(1.0f, {25, 25});
    c.drag({-100000, 5}, 50, 40);
    expect_near(c.pan, {50, 25 - 5 / 22.0f});
    c.drag({100000, 100000}, 50, 40);
    expect_near(c.pan, {0, 0});
    c.pan = {std::nanf(""), 80};
    c.clamp_pan(50, 40);
    expect_near(c.pan, {0, 40});
}

TEST(EditorCam, CellsFloorAndSaturate) {
    const Cam c = cam_at(1.0f, {0, 0});
    EXPECT_EQ(c.cell_at({490 - 0.5f, 360 - 0.5f}), (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_EQ(c.cell_at({490, 360}), (std::array<std::int32_t, 2>{0, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(c.cell_at({nan, nan}), (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(c.cell_at({1e30f, -1e30f}),
              (std::array<std::int32_t, 2>{std::numeric_limits<std::int32_t>::max(),
                                           std::numeric_limits<std::int32_t>::min()}));
    // Far off the map nothing is visible.
    EXPECT_FALSE(cam_at(1.0f, {-1000, 0}).visible(50, 50));
    EXPECT_FALSE(cam_at(1.0f, {0, 0}).visible(0, 50));
}

// --- The depth list ------------------------------------------------------------------

// A 100 × 100 map seen at zoom 1 around (50, 50): cells 34 .. 66 across
// and 33 .. 67 down are in view (one more on each side).
class CanvasDepth : public ::testing::Test {
  protected:
    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({100, 100, 0});
    Cam cam = cam_at(1.0f, {50, 50});
    ka::kam::Scenario& s = doc.scenario;
    std::vector<Drawn> list() const { return canvas::depth_list(s, cam); }
};

TEST_F(CanvasDepth, BridgesUnderEverythingAndEqualRowsInKindOrder) {
    const auto view = cam.visible(100, 100);
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, (editor::geometry::CellRect{33, 34, 67, 66}));
    s.objects = {{50, 52, 0, 9}, {51, 40, 0, 9}};
    ka::kam::Building bridge;
    bridge.x = 50;
    bridge.y = 60;  // on a lower row than every other record
    bridge.size_x = bridge.size_y = 1;
    bridge.kind = 13;
    ka::kam::Building hall = bridge;
    hall.kind = 1;
    hall.y = 52;
    s.buildings = {hall, bridge};
    s.armies.resize(1);
    s.armies[0].x = 52;
    s.armies[0].y = 52;
    using K = Drawn::Kind;
    EXPECT_EQ(list(), (std::vector<Drawn>{{60 - 1000.0f, K::Building, 1},
                                          {40, K::Object, 1},
                                          {52, K::Object, 0},
                                          {52.01f, K::Building, 0},
                                          {52.02f, K::Army, 0}}));
}

TEST_F(CanvasDepth, CullingEdges) {
    const struct {
        std::uint16_t x, y;
        bool listed;
    } cases[] = {
        {33 - 10, 50, true}, {33 - 11, 50, false}, {67 + 10, 50, true}, {67 + 11, 50, false},
        {50, 34, true},      {50, 33, false},      {50, 66 + 12, true}, {50, 66 + 13, false},
    };
    for (const auto& c : cases) {
        s.objects = {{c.x, c.y, 0, 9}};
        s.armies.resize(1);
        s.armies[0].x = c.x;
        s.armies[0].y = c.y;
        EXPECT_EQ(list().size(), c.listed ? 2u : 0u) << c.x << "," << c.y;
    }
    // Many objects are left out when zoomed far out.
    s.armies.clear();
    s.objects.assign(20000, {50, 50, 0, 9});
    cam.zoom = 0.29f;
    EXPECT_TRUE(list().empty());
    s.objects.resize(19999);
    EXPECT_EQ(list().size(), 19999u);
}

// --- Overlays --------------------------------------------------------------------------

class CanvasOverlays : public editor_test::FormTest {
  protected:
    void draw(std::optional<std::array<std::int32_t, 2>> hover = std::nullopt) {
        frame([&] { canvas::draw_overlays(doc, tools, pal, nullptr, cam, hover, switches); });
    }
    std::size_t count(Kind kind) const {
        return static_cast<std::size_t>(
            std::count_if(shapes().begin(), shapes().end(),
                          [&](const paint::Shape& s) { return s.kind == kind; }));
    }
    std::vector<paint::Shape> of(Kind kind) const {
        std::vector<paint::Shape> out;
        for (const auto& s : shapes()) {
            if (s.kind == kind) out.push_back(s);
        }
        return out;
    }
    // The screen rectangle of cells (l, t) .. (r, b).
    gfx::Rect cells(float l, float t, float r, float b) const {
        const gfx::Vec2 a = cam.screen(l, t);
        const gfx::Vec2 z = cam.screen(r + 1, b + 1);
        return {a.x, a.y, z.x - a.x, z.y - a.y};
    }

    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 0});
    editor::tools::ToolState tools;
    editor::palette::Palette pal = editor::palette::Palette::fallback();
    Cam cam = cam_at(1.0f, {10, 10});
    canvas::Switches switches;
};

TEST_F(CanvasOverlays, GridAndNumbersByZoom) {
    switches.grid = true;
    doc.scenario.points.resize(1);
    doc.scenario.points[0].x = 10;
    doc.scenario.points[0].y = 10;
    const struct {
        float zoom;
        bool grid, number;
    } cases[] = {
        {0.25f, true, false}, {0.24f, false, false}, {0.6f, true, true}, {0.59f, true, false}};
    for (const auto& c : cases) {
        cam.zoom = c.zoom;
        draw();
        EXPECT_EQ(count(Kind::Line) > 0, c.grid) << c.zoom;
        EXPECT_EQ(drew("1"), c.number) << c.zoom;
    }
}

TEST_F(CanvasOverlays, PointsAndStarts) {
    auto& points = doc.scenario.points;
    points.resize(3);
    points[0] = {};
    points[0].x = 5;
    points[0].y = 6;
    points[0].kind = ka::kam::EVENT_POINT;
    points[1].x = 7;
    points[1].y = 7;
    points[1].kind = ka::kam::LANTERN;
    points[1].active = 0;
    points[2] = points[1];
    points[2].active = 1;
    points[2].radius = 2;
    for (auto& c : doc.scenario.header.classes) c.start_x = c.start_y = 0;
    doc.scenario.header.classes[1].start_x = 12;
    doc.scenario.header.classes[1].start_y = 3;
    draw();
    const auto squares = of(Kind::Polygon);
    ASSERT_EQ(squares.size(), 1u);
    const gfx::Vec2 c = cam.screen(5.5f, 6.5f);
    EXPECT_EQ(squares[0].rect, (gfx::Rect{c.x, c.y, 1.2f * 6, 4}));
    EXPECT_EQ(squares[0].thickness, 45.0f);
    const auto discs = of(Kind::Circle);
    // Two lanterns, then the three starts (two of them on cell (0, 0)).
    ASSERT_EQ(discs.size(), 5u);
    EXPECT_FLOAT_EQ(discs[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(discs[1].color.a, 1.0f);
    EXPECT_EQ(count(Kind::Polyline), 1u);  // the lit lantern's ring
    const gfx::Vec2 origin = cam.screen(0.5f, 0.5f);
    EXPECT_EQ(discs[2].rect.x, origin.x);
    EXPECT_EQ(discs[2].rect.y, origin.y);
    EXPECT_EQ(discs[3].rect.x, cam.screen(12.5f, 0).x);
    EXPECT_EQ(discs[4].rect.x, origin.x);
    EXPECT_TRUE(drew("K"));
    EXPECT_TRUE(drew("A"));
    EXPECT_TRUE(drew("R"));
}

TEST_F(CanvasOverlays, SelectionAndPickHover) {
    ka::kam::Building b;
    b.x = 8;
    b.y = 9;
    b.size_x = 3;
    b.size_y = 2;  // a roof row above
    doc.scenario.buildings = {b};
    tools.selection = editor::doc::placed::Building{1};
    draw({std::array<std::int32_t, 2>{7, 7}});  // the roof, over the building
    const auto outlines = of(Kind::Outline);
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines[0].rect, cells(6, 8, 8, 9));
    EXPECT_EQ(outlines[0].thickness, 2.5f);
    EXPECT_EQ(outlines[1].rect, cells(6, 7, 8, 7));
    EXPECT_EQ(outlines[1].thickness, 1.5f);
    // The hover: from the roof's row and the left column to the anchor.
    EXPECT_EQ(outlines[2].rect, cells(6, 7, 8, 9));
    EXPECT_EQ(outlines[2].color, (gfx::Color{1, 1, 1, 0.8f}));

    // A stale selection draws nothing; an empty cell gets a faint outline.
    tools.selection = editor::doc::placed::Army{9};
    draw({std::array<std::int32_t, 2>{1, 1}});
    ASSERT_EQ(of(Kind::Outline).size(), 1u);
    EXPECT_EQ(of(Kind::Outline)[0].rect, cells(1, 1, 1, 1));
    EXPECT_EQ(of(Kind::Outline)[0].color.a, 0.4f);
}

TEST_F(CanvasOverlays, TheBuildingToolShowsWhetherTheFootprintFits) {
    pal.buildings = {{3, 2, 4, 0}};
    tools.tool = tool::Building{4, 4, 0};
    const gfx::Color green{0.3f, 1.0f, 0.4f, 0.9f};
    const gfx::Color red{1.0f, 0.25f, 0.2f, 0.9f};
    const struct {
        std::int32_t x, y;
        std::optional<gfx::Color> colour;
    } cases[] = {
        // The picture is 3 x 2, so its roof row stands above the anchor's row - 1.
        {10, 10, green}, {10, 2, green},         {10, 1, red},
        {1, 10, red},    {20, 10, std::nullopt}, {-1, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        draw({std::array<std::int32_t, 2>{c.x, c.y}});
        const auto outlines = of(Kind::Outline);
        if (!c.colour) {
            EXPECT_TRUE(outlines.empty()) << c.x << "," << c.y;
            continue;
        }
        // The sprite's own outline, then the body and the roof row.
        ASSERT_EQ(outlines.size(), 3u) << c.x << "," << c.y;
        EXPECT_EQ(outlines[1].color, *c.colour) << c.x << "," << c.y;
        EXPECT_EQ(outlines[1].thickness, 2.0f);
        EXPECT_EQ(outlines[2].thickness, 1.0f);
        EXPECT_TRUE(drew("Fort"));  // the full name of the tool's kind
    }
}

TEST_F(CanvasOverlays, PatrolRingsAreNeverCulled) {
    switches.routes = true;
    doc.scenario.armies.resize(2);
    doc.scenario.armies[0].x = 19;
    doc.scenario.armies[0].y = 19;
    doc.scenario.armies[0].patrols = 1;
    doc.scenario.armies[0].radius = 3;
    doc.scenario.armies[1].patrols = 0;
    doc.scenario.armies[1].radius = 3;
    cam = cam_at(2.5f, {1, 1});  // the first army far out of view
    draw();
    EXPECT_EQ(count(Kind::Polyline), 1u);
}

// The objects are looked up by row in an index kept between frames: an edit,
// an undo or another document shows on the next frame exactly as a document
// drawn for the first time.
TEST_F(CanvasOverlays, EditsAndOtherDocumentsShowOnTheNextFrame) {
    namespace command = editor::command;
    switches.hills = true;
    const auto drawn = [&](const editor::doc::EditorDoc& d) {
        frame([&] {
            canvas::draw_map(d, nullptr, cam, std::nullopt);
            canvas::draw_overlays(d, tools, pal, nullptr, cam, std::nullopt, switches);
        });
        return shapes();
    };
    // The frame of a document drawn for the first time, and its count of a kind.
    const auto fresh = [&](const editor::doc::EditorDoc& d) {
        editor::doc::EditorDoc first = editor::doc::EditorDoc::new_map({20, 20, 0});
        first.scenario = d.scenario;
        return drawn(first);
    };
    const auto kinds = [](const std::vector<paint::Shape>& frame, Kind kind) {
        return std::count_if(frame.begin(), frame.end(),
                             [&](const paint::Shape& s) { return s.kind == kind; });
    };
    const auto place = [](editor::doc::EditorDoc& d, std::int32_t x, std::int32_t y,
                          std::uint8_t cls) {
        ASSERT_TRUE(d.apply_merging(command::PlaceObjects{x, y, 1, cls, 10}, std::nullopt));
    };

    place(doc, 10, 10, 9);  // a tree: a triangle
    EXPECT_EQ(kinds(drawn(doc), Kind::Triangle), 1);
    place(doc, 12, 11, 1);  // a massif: an ellipse and its hill cover
    std::vector<paint::Shape> frame = drawn(doc);
    EXPECT_EQ(kinds(frame, Kind::Triangle), 1);
    EXPECT_EQ(kinds(frame, Kind::Ellipse), 1);
    EXPECT_EQ(kinds(frame, Kind::Fill), 1);
    EXPECT_EQ(frame, fresh(doc));

    ASSERT_TRUE(doc.apply_merging(command::EraseObjects{10, 10, 1}, std::nullopt));
    frame = drawn(doc);
    EXPECT_EQ(kinds(frame, Kind::Triangle), 0);
    EXPECT_EQ(frame, fresh(doc));
    ASSERT_TRUE(doc.undo());
    frame = drawn(doc);
    EXPECT_EQ(kinds(frame, Kind::Triangle), 1);
    EXPECT_EQ(frame, fresh(doc));
    // The tree moved: as many objects as before.
    doc.begin_group("move");
    ASSERT_TRUE(doc.apply_merging(command::EraseObjects{10, 10, 1}, std::nullopt));
    place(doc, 4, 12, 9);
    doc.end_group();
    const std::vector<paint::Shape> moved = drawn(doc);
    EXPECT_NE(moved, frame);
    EXPECT_EQ(moved, fresh(doc));

    // Another document at the same revision with as many objects, drawn in
    // turns with this one.
    editor::doc::EditorDoc other = editor::doc::EditorDoc::new_map({20, 20, 0});
    place(other, 5, 6, 9);
    place(other, 7, 8, 9);
    while (other.revision < doc.revision) {
        ASSERT_TRUE(other.apply_merging(command::EraseObjects{5, 6, 1}, std::nullopt));
        ASSERT_TRUE(other.undo());
    }
    ASSERT_EQ(other.revision, doc.revision);
    ASSERT_EQ(other.scenario.objects.size(), doc.scenario.objects.size());
    const std::vector<paint::Shape> of_doc = fresh(doc);
    const std::vector<paint::Shape> of_other = fresh(other);
    EXPECT_NE(of_doc, of_other);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(drawn(doc), of_doc);
        EXPECT_EQ(drawn(other), of_other);
    }
    EXPECT_EQ(kinds(drawn(other), Kind::Triangle), 2);
    EXPECT_EQ(kinds(drawn(other), Kind::Fill), 0);

    // A document moved over the one drawn last.
    doc = std::move(other);
    frame = drawn(doc);
    EXPECT_EQ(kinds(frame, Kind::Triangle), 2);
    EXPECT_EQ(frame, fresh(doc));
}

// --- The overview and the minimap ------------------------------------------------

TEST(EditorOverview, PixelsOnlyForAWholeTerrain) {
    ka::kam::Scenario s;
    s.header.width = 3;
    s.header.height = 2;
    s.terrain = {0, 5, 15, 16, 200, 6};
    const auto px = canvas::overview_pixels(s);
    ASSERT_TRUE(px);
    ASSERT_EQ(px->size(), 24u);
    const auto pixel = [&](std::size_t k) {
        return std::array<std::uint8_t, 4>{(*px)[4 * k], (*px)[4 * k + 1], (*px)[4 * k + 2],
                                           (*px)[4 * k + 3]};
    };
    EXPECT_EQ(pixel(3), pixel(2));  // a code above 15 takes the last entry
    EXPECT_EQ(pixel(4), pixel(2));
    EXPECT_EQ(pixel(0)[3], 255);
    EXPECT_NE(pixel(1), pixel(5));
    s.terrain.pop_back();
    EXPECT_FALSE(canvas::overview_pixels(s));
    s.header.width = 0;
    s.terrain.clear();
    EXPECT_FALSE(canvas::overview_pixels(s));
}

class CanvasMinimap : public editor_test::FormTest {};

TEST_F(CanvasMinimap, PictureAspectPositionAndView) {
    // 32 × 40 : 22 × 10 is wider than 288 × 170: the picture takes the width.
    const gfx::Rect rect{986, 46, 288, 170};
    const gfx::Rect pic = canvas::minimap_picture(40, 10, rect);
    EXPECT_FLOAT_EQ(pic.w, 288);
    EXPECT_FLOAT_EQ(pic.h, 288 / (32.0f * 40 / (22.0f * 10)));
    EXPECT_FLOAT_EQ(pic.y, 46 + (170 - pic.h) / 2);
    // A tall map takes the height; a side of 0 counts as 1.
    EXPECT_FLOAT_EQ(canvas::minimap_picture(1, 0, rect).h, 170);
    EXPECT_FLOAT_EQ(canvas::minimap_picture(1, 0, rect).w, 170 * 32.0f / 22.0f);

    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({40, 10, 0});
    Cam cam = cam_at(2.5f, {20, 5});
    std::optional<gfx::Vec2> at;
    const auto run = [&] { at = canvas::minimap(doc, std::nullopt, cam, rect); };
    const gfx::Vec2 edge{pic.x + pic.w, pic.y + pic.h};  // edges included
    frame(run, edge);
    EXPECT_FALSE(at);  // the button is up
    frame(run, edge, true);
    ASSERT_TRUE(at);
    expect_near(*at, {40, 10});
    frame(run, {pic.x + pic.w / 2, pic.y - 1}, true);
    EXPECT_FALSE(at);
    ui::widgets::POPUP.slot().emplace();
    frame(run, edge, true);
    EXPECT_FALSE(at);
    ui::widgets::POPUP.slot().reset();

    // The view's outline: the canvas's part of the map, at least 2 × 2.
    const auto outlines = [&] {
        std::vector<paint::Shape> out;
        for (const auto& s : shapes()) {
            if (s.kind == Kind::Outline && s.thickness == 1.5f) out.push_back(s);
        }
        return out;
    };
    cam = cam_at(2.5f, {20, 5});
    frame(run);
    ASSERT_EQ(outlines().size(), 1u);
    const auto [x0, y0, x1, y1] = cam.edges();
    EXPECT_NEAR(outlines()[0].rect.w, (x1 - x0) * pic.w / 40, 1e-3);
    cam.pan = {-500, 5};  // wholly off the map
    frame(run);
    EXPECT_FLOAT_EQ(outlines()[0].rect.w, 2);
}

}  // namespace
