// The map drawing: entry order and the cached list against a rebuild, the
// far rule, the minimap picture's partial update with a single upload, and
// whole frames through the recording painter: the ground patched or rebuilt
// and its timer, the minimap and its view box, the entries' pictures and
// plain shapes, the overlays and the scissor.
#include "ui/studio/map_tab/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/texture_factory.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/studio/map_tab/recording_painter.h"

namespace {
namespace draw_test {

using namespace ui::studio::map_tab;

// Tests the map's drawing in layers: draw_list, entries_for, update_overview and scissor_pixels as
// plain functions, then draw() over whole frames. The MapPaint fixture installs a Scenario in a
// MapView, lays the camera over it and runs draw() with a recording painter and recording
// textures, so tests read calls and uploads instead of pixels. Its frame() clears the painter's
// calls but keeps the canvas, view, textures and art, so caches, timers and upload counts carry
// over and the order of frames matters. Time is passed in with each frame, so nothing waits.
ka::kam::Scenario scenario() {
    ka::kam::Scenario s;
    s.header.width = s.header.height = 50;
    // (3, 5) comes before (1, 5) on purpose: objects of one row must keep the scenario's order and
    // not be sorted by x. (40, 40) lies outside the windows used below.
    for (const auto& [x, y] : {std::pair{3, 5}, {1, 5}, {2, 4}, {40, 40}}) {
        ka::kam::Object o;
        o.x = static_cast<std::uint16_t>(x);
        o.y = static_cast<std::uint16_t>(y);
        s.objects.push_back(o);
    }
    ka::kam::Building village;
    // A building's x and y name its last cell, not its first: at (4, 5) with size 2 the village
    // covers x 3..4 and y 4..5.
    village.x = 4;
    village.y = 5;
    village.size_x = village.size_y = 2;
    s.buildings.push_back(village);
    ka::kam::Building bridge = village;
    // Kind 13 is treated as a bridge, which is ordered ahead of everything that is not one.
    bridge.kind = 13;
    bridge.y = 9;
    s.buildings.push_back(bridge);
    ka::kam::Army a;
    a.x = 2;
    a.y = 5;
    s.armies.push_back(a);
    return s;
}

TEST(MapDraw, EntriesInDepthOrder) {
    const auto s = scenario();
    const auto list = draw_list(s, {0, 0, 20, 20}, false, true, true, true);
    std::vector<std::pair<int, int>> order;
    // Kind 0 is an object, 1 a building and 2 an army; the index counts within that kind's own
    // list in the scenario.
    for (const DrawEntry& e : list) order.emplace_back(e.kind, e.index);
    // The bridge first; row 4's object; row 5's objects in scenario order,
    // then the building, then the army; the far object is out of view.
    EXPECT_EQ(order,
              (std::vector<std::pair<int, int>>{{1, 1}, {0, 2}, {0, 0}, {0, 1}, {1, 0}, {2, 0}}));
    // A bridge's depth is its row less 1000. By its row alone, 9, it would come last here and be
    // painted over the army of row 5.
    EXPECT_EQ(list[0].depth, 9.0f - 1000.0f);
    // Hidden layers leave their entries out.
    EXPECT_EQ(draw_list(s, {0, 0, 20, 20}, false, false, true, false).size(), 2u);
    // A footprint reaching into the window counts: the village covers x 3..4.
    EXPECT_EQ(draw_list(s, {0, 0, 3, 4}, false, false, true, false).size(), 1u);
}

TEST(MapDraw, ManyObjectsAreLeftOutFarAway) {
    ka::kam::Scenario s;
    s.objects.resize(20000);
    // The limit applies only in the far view, which is the first flag; near, all 20000 are listed.
    EXPECT_EQ(draw_list(s, {0, 0, 10, 10}, false, true, true, true).size(), 20000u);
    EXPECT_TRUE(draw_list(s, {0, 0, 10, 10}, true, true, true, true).empty());
    // One object fewer is under the limit, and the far view lists them all again. So 20000 is the
    // first count that is left out.
    s.objects.pop_back();
    EXPECT_EQ(draw_list(s, {0, 0, 10, 10}, true, true, true, true).size(), 19999u);
}

TEST(MapDraw, TheListIsCachedByItsKey) {
    Canvas c;
    auto s = scenario();
    DrawKey key{1, 0, 0, 0, 20, 20, true, true, true};
    // Three objects inside the window, two buildings and one army.
    EXPECT_EQ(entries_for(c, s, key).size(), 6u);
    // The scenario changes but the key does not, and the cache can't notice. Whoever changes a
    // scenario has to pass a new revision, or the old entries go on being drawn.
    s.armies.clear();
    EXPECT_EQ(entries_for(c, s, key).size(), 6u) << "the same key keeps the list";
    key.revision = 2;
    EXPECT_EQ(entries_for(c, s, key).size(), 5u) << "a new revision rebuilds it";
    // The layer switches are part of the key too, so this rebuilds without a new revision and
    // leaves the two buildings.
    key.armies = false;
    key.objects = false;
    EXPECT_EQ(entries_for(c, s, key).size(), 2u);
}

TEST(MapDraw, TheMinimapUpdatesInPlaceWithOneUpload) {
    gfx::RecordingTextures textures;
    ui::studio::canvas::Overview o;
    std::vector<std::uint8_t> terrain(6, 6);
    // A terrain whose length is not width times height is refused before anything is stored, so
    // the revision stays empty and a correct call with the same revision still goes through.
    EXPECT_FALSE(update_overview(o, terrain, 3, 3, 1, textures)) << "6 codes for 3 × 3";
    EXPECT_FALSE(o.revision);
    EXPECT_TRUE(update_overview(o, terrain, 3, 2, 1, textures));
    ASSERT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.made[0].filter, gfx::Filter::Nearest);
    // The picture has four bytes a cell, red, green, blue and alpha, in row order; this is cell 0
    // with code 6.
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin(), o.pixels.begin() + 4),
              (std::vector<std::uint8_t>{112, 160, 70, 255}));
    EXPECT_FALSE(update_overview(o, terrain, 3, 2, 1, textures)) << "current";
    terrain[1] = 2;
    // The last cell, whose bytes start at 5 * 4 = 20. A code as high as 200 must still give a
    // colour.
    terrain[5] = 200;
    EXPECT_TRUE(update_overview(o, terrain, 3, 2, 2, textures));
    EXPECT_EQ(textures.made.size(), 1u) << "no new texture";
    // Cells 1 and 5 lie in different rows, and still they must go up together.
    ASSERT_EQ(textures.parts.size(), 1u) << "one upload for both cells";
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin() + 4, o.pixels.begin() + 8),
              (std::vector<std::uint8_t>{28, 60, 130, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(o.pixels.begin() + 20, o.pixels.begin() + 24),
              (std::vector<std::uint8_t>{250, 250, 255, 255}));
    EXPECT_EQ(o.revision, std::optional<std::uint64_t>(2));
    // A new revision with the same codes uploads nothing.
    EXPECT_FALSE(update_overview(o, terrain, 3, 2, 3, textures));
    EXPECT_EQ(textures.parts.size(), 1u);
    // Another size remakes it.
    EXPECT_TRUE(update_overview(o, std::vector<std::uint8_t>(4, 1), 2, 2, 4, textures));
    EXPECT_EQ(textures.made.size(), 2u);
    EXPECT_FALSE(update_overview(o, {}, 0, 5, 5, textures)) << "a map of 0 × 5 has no picture";
}

namespace t = ui::terrain;
using map_tab_test::Call;
using Kind = map_tab_test::Call::Kind;
using namespace std::chrono_literals;

// A flat picture with each byte at 200; the tests look at which calls are made, never at the
// surface's pixels.
ka::gfx::Image surface() {
    ka::gfx::Image p;
    p.width = 64;
    p.height = 32;
    p.rgba.assign(std::size_t{64} * 32 * 4, 200);
    return p;
}

// The art of a test: a terrain layer without a GPU, figure sheets of the
// names asked for, and an atlas when one is given.
class FakeArt final : public MapArt {
  public:
    // Without a layer, ground() returns null, which sends draw() down its path for art that has no
    // ground renderer.
    explicit FakeArt(gfx::RecordingTextures& textures, bool with_layer = true)
        : textures_(textures) {
        if (!with_layer) return;
        t::LayerPorts p;
        p.textures = &textures;
        p.limit = textures.limit;
        p.options = t::Options{};
        // Each shader port reports success with an empty Material, which is how the layer gets
        // made without compiling a shader.
        p.shaders.variant = [](std::uint16_t) { return t::MaterialResult(gfx::Material()); };
        p.shaders.old = [] { return t::MaterialResult(gfx::Material()); };
        p.shaders.ground_copy = [] { return t::MaterialResult(gfx::Material()); };
        p.shaders.crossfade = [] { return t::MaterialResult(gfx::Material()); };
        t::Surfaces s;
        // Only code 6 gets a surface; it is also the code that show() fills a map with.
        s[6] = surface();
        layer = t::TerrainLayer::make(std::move(p), s, t::FALLBACK_COLOURS, {});
    }
    t::TerrainLayer* ground() override { return layer.get(); }
    std::optional<gfx::Texture> terrain(std::uint8_t) override { return std::nullopt; }
    std::optional<gfx::Texture> figure_sheet(std::string_view name) override {
        // The name is noted before the early return, so a test can see which sheet was asked for
        // even when none is given.
        sheets.emplace_back(name);
        if (!with_sheets) return std::nullopt;
        // One column of eight 64-pixel rows. Each call makes a new texture, so tests that count
        // textures.made should leave with_sheets off.
        return textures_.make(64, 64 * 8, {}, gfx::Filter::Nearest);
    }
    const ui::ka_art::Atlas* atlas() override { return sprites ? &*sprites : nullptr; }

    std::unique_ptr<t::TerrainLayer> layer;
    std::optional<ui::ka_art::Atlas> sprites;
    bool with_sheets = false;
    std::vector<std::string> sheets;

  private:
    // Held by reference and also handed to the layer, so the textures must outlive the art. The
    // fixture's member does, as each FakeArt is local to a test body.
    gfx::RecordingTextures& textures_;
};

class MapPaint : public ::testing::Test {
  protected:
    gfx::RecordingTextures textures{4096};
    map_tab_test::RecordingPainter painter;
    studio::map::MapView view;
    Canvas canvas;
    // An hour past the clock's epoch, so that t0 can't be mistaken for a default Instant.
    Instant t0 = Instant{} + 1h;

    // A w × h map of grass, the whole of it in a canvas at zoom 1.
    void show(ka::kam::Scenario s, std::uint32_t w = 8, std::uint32_t h = 8) {
        // The header's size is overwritten by the arguments, so a scenario passed in only needs
        // its entries. A terrain that is given must already hold w * h codes.
        s.header.width = w;
        s.header.height = h;
        if (s.terrain.empty()) s.terrain.assign(std::size_t{w} * h, 6);
        view.show("m");
        studio::build::Compiled c;
        c.scenario = std::move(s);
        view.install("m", c);
        // The canvas is exactly as large as the map, so cell (x, y) has its top left corner at
        // pixel (32x, 22y). The expected rectangles below are read off from this.
        canvas.cam =
            ui::studio::canvas::Cam{{0, 0}, {32.0f * w, 22.0f * h}, {w / 2.0f, h / 2.0f}, 1.0f};
        canvas.rect = gfx::Rect{0, 0, 32.0f * w, 22.0f * h};
    }
    void paint(std::initializer_list<studio::map::TerrainCell> cells) {
        // Each cell is x, y and code. The assertion checks that the view took the patch; when it
        // fails it leaves only this helper, and the test goes on.
        ASSERT_TRUE(view.patch_terrain(std::vector<studio::map::TerrainCell>(cells)));
    }
    void frame(MapArt* art, Instant now, const pack::load::Package* package = nullptr,
               const studio::map::Selection* selection = nullptr) {
        // Only the calls of the latest frame are kept, so counts do not add up over frames.
        painter.calls.clear();
        draw(canvas, view, package, selection, art, {painter, textures, now});
    }
};

TEST_F(MapPaint, NothingWithoutACompiledView) {
    FakeArt art(textures);
    frame(&art, t0);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_FALSE(canvas.overview.revision);
    // The key is still the default one, so draw() returned before it built a list.
    EXPECT_EQ(canvas.draw_cache.key, DrawKey{});
}

TEST_F(MapPaint, TheCanvasIsClippedAndTheScissorEndsOff) {
    show({});
    canvas.cam->origin = {10.5f, 3.25f};
    canvas.cam->size = {100.1f, 50.0f};
    frame(nullptr, t0);
    const auto cuts = painter.of(Kind::Scissor);
    // One call to set the clip and one to lift it. Were the second missing, the clip would stay on
    // for whatever is drawn after the map.
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].rect, (gfx::Rect{10.5f, 3.25f, 100.1f, 50.0f}));
    EXPECT_TRUE(cuts[1].off);
    EXPECT_EQ(painter.calls.back().kind, Kind::Scissor);
    // No camera: only the minimap's part, which needs its rectangle.
    canvas.cam.reset();
    frame(nullptr, t0);
    EXPECT_TRUE(painter.calls.empty());
}

TEST(MapScissor, CornersTruncateSizesRoundUpAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        gfx::Rect rect;
        float dpi;
        gfx::IRect pixels;
    };
    // The scale is applied before rounding: at 2, y = 3.25 becomes 6.5 and is cut to 6, while the
    // width 100.1 becomes 200.2 and is raised to 201. Cutting goes towards zero, so -1.5 gives -1.
    // NaN gives 0, and values too large stop at INT32_MAX.
    const Case cases[] = {
        {{10.5f, 3.25f, 100.1f, 50.0f}, 1.0f, {10, 3, 101, 50}},
        {{10.5f, 3.25f, 100.1f, 50.0f}, 2.0f, {21, 6, 201, 100}},
        {{-1.5f, 0, 0.2f, 0}, 1.0f, {-1, 0, 1, 0}},
        {{nan, 1e12f, 3e9f, nan}, 1.0f, {0, INT32_MAX, INT32_MAX, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(scissor_pixels(c.rect, c.dpi), c.pixels);
}

TEST_F(MapPaint, TheGroundPatchesUpToAQuarterOfTheCellsAndRebuildsPastIt) {
    FakeArt art(textures);
    ASSERT_NE(art.layer, nullptr);
    show({}, 4, 4);
    // The first frame has nothing to patch and builds the ground in full, so builds() starts at 1
    // for the tests that follow this pattern.
    frame(&art, t0);
    ASSERT_EQ(painter.of(Kind::Ground).size(), 1u);
    const t::DrawView v = *painter.of(Kind::Ground)[0].view;
    EXPECT_EQ(v.dest, (gfx::Rect{0, 0, 128, 88}));
    // The layer counts from the middles of cells, so the edges of a map of 4 cells, 0 and 4,
    // become -0.5 and 3.5.
    EXPECT_EQ(v.view, (std::array<float, 4>{-0.5f, -0.5f, 3.5f, 3.5f}));
    EXPECT_EQ(v.cell_px, (gfx::Vec2{32, 22}));
    EXPECT_FALSE(v.animated || v.edge || v.time_ms != 0);
    EXPECT_EQ(art.layer->builds(), 1u);

    // Four cells of sixteen: patched in place, the full rebuild waiting.
    paint({{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}});
    frame(&art, t0);
    // 4 of 16 is exactly a quarter and still counts as a patch.
    EXPECT_EQ(art.layer->builds(), 1u);
    // The layer's own copy of the codes must match the map after a patch; otherwise the next
    // comparison would find the same cells changed again.
    EXPECT_EQ(art.layer->cached_cells(), view.current()->compiled.scenario.terrain);
    EXPECT_EQ(canvas.ground_dirty_since, t0);

    // Five more: rebuilt at once, no timer left.
    paint({{0, 1, 3}, {1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {0, 2, 3}});
    frame(&art, t0 + 10ms);
    // 5 of 16 is over the quarter. The rebuild leaves nothing for the timer to do, so it is
    // cleared as well.
    EXPECT_EQ(art.layer->builds(), 2u);
    EXPECT_FALSE(canvas.ground_dirty_since);
}

TEST_F(MapPaint, APatchIsRebuiltInFull250msLater) {
    FakeArt art(textures);
    show({}, 4, 4);
    frame(&art, t0);
    paint({{1, 1, 2}});
    frame(&art, t0);
    ASSERT_EQ(canvas.ground_dirty_since, t0);
    // Nothing is painted here; time alone must not bring the rebuild before 250 ms have passed.
    frame(&art, t0 + 249ms);
    EXPECT_EQ(art.layer->builds(), 1u);
    // The limit is inclusive: the rebuild comes at 250 ms exactly, and the later frame at 900 ms
    // shows that it happens once.
    frame(&art, t0 + 250ms);
    EXPECT_EQ(art.layer->builds(), 2u);
    EXPECT_FALSE(canvas.ground_dirty_since);
    frame(&art, t0 + 900ms);
    EXPECT_EQ(art.layer->builds(), 2u);
}

TEST_F(MapPaint, AStrokeStartsNoTimerAndDropsARunningOne) {
    FakeArt art(textures);
    show({}, 4, 4);
    frame(&art, t0);
    paint({{1, 1, 2}});
    frame(&art, t0);
    ASSERT_TRUE(canvas.ground_dirty_since);
    // From here a stroke is running: painted names the cells it touched, and the same cells are
    // patched into the view.
    canvas.stroke_painted = true;
    canvas.painted = {{2, 2}};
    paint({{2, 2, 2}});
    // 300 ms after the first patch the timer would have run out. During a stroke it is dropped
    // instead, so that a full rebuild does not interrupt the painting.
    frame(&art, t0 + 300ms);
    EXPECT_FALSE(canvas.ground_dirty_since) << "dropped";
    EXPECT_EQ(art.layer->builds(), 1u) << "without a rebuild";
    EXPECT_EQ(art.layer->cached_cells(), view.current()->compiled.scenario.terrain) << "patched";
    // draw() empties the list once it has used it; the stroke adds new cells for each frame.
    EXPECT_TRUE(canvas.painted.empty());
    // The stroke's end asks for the rebuild.
    canvas.stroke_painted = false;
    // The cells are already up to date from the patch, so the flag by itself has to force the
    // rebuild, only 10 ms after the last frame and with no timer. It is cleared once served.
    canvas.ground_refresh = true;
    frame(&art, t0 + 310ms);
    EXPECT_EQ(art.layer->builds(), 2u);
    EXPECT_FALSE(canvas.ground_refresh);
}

TEST_F(MapPaint, TheMinimapUploadsOnceAFrameAndKeepsItsViewBoxSize) {
    show({}, 8, 8);
    // Given in points; with two pixels to a point the calls must carry (200, 100, 80, 80).
    canvas.minimap_rect = gfx::Rect{100, 50, 40, 40};
    canvas.pixels_per_point = 2.0f;
    // The view reaches two cells past the map's left edge.
    canvas.cam->centre = {2.0f, 4.0f};
    frame(nullptr, t0);
    ASSERT_EQ(textures.made.size(), 1u);
    // Guards the indexing of calls 0 to 3 below.
    ASSERT_GE(painter.calls.size(), 4u);
    EXPECT_EQ(painter.calls[0].kind, Kind::Scissor);
    EXPECT_EQ(painter.calls[0].rect, (gfx::Rect{200, 100, 80, 80}));
    // The order is part of the check: clip, picture, view box, clip off. A box drawn before the
    // picture would be covered by it.
    EXPECT_EQ(painter.calls[1].kind, Kind::Quad);
    EXPECT_EQ(painter.calls[1].texture, textures.made[0].id);
    EXPECT_EQ(painter.calls[1].rect, (gfx::Rect{200, 100, 80, 80}));
    EXPECT_EQ(painter.calls[2].kind, Kind::Outline);
    // 10 cells a side: x0 = -2 (clamped corner), width 8 cells of 10 pixels.
    EXPECT_EQ(painter.calls[2].rect, (gfx::Rect{200, 100, 80, 80}));
    EXPECT_TRUE(painter.calls[3].off);
    // Two cells far apart in a single patch, to show that uploads do not go cell by cell.
    paint({{0, 0, 1}, {5, 5, 1}});
    frame(nullptr, t0);
    EXPECT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.parts.size(), 1u) << "two cells, one upload";
}

TEST_F(MapPaint, WithoutArtTheGroundIsTheMinimapPicture) {
    show({}, 8, 8);
    // Without art the ground is one quad, the overview's texture stretched over the 8 by 8 map.
    // Later tests rely on this: with null art, the Fill calls they count come from overlays alone.
    frame(nullptr, t0);
    const auto quads = painter.of(Kind::Quad);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, (gfx::Rect{0, 0, 256, 176}));
    // With art but no ground renderer, the cells one by one in their colours.
    FakeArt art(textures, false);
    frame(&art, t0);
    EXPECT_TRUE(painter.of(Kind::Quad).empty());
    const auto fills = painter.of(Kind::Fill);
    ASSERT_EQ(fills.size(), 64u);
    // Fill 9 is cell (1, 1), counting along the rows of 8. Each fill is half a pixel larger than
    // its cell and so laps over its right and lower neighbours.
    EXPECT_EQ(fills[9].rect, (gfx::Rect{32, 22, 32.5f, 22.5f}));
    // The green of code 6, the same 160 that the minimap's picture has for it.
    EXPECT_EQ(fills[9].colour.g, 160.0f / 255.0f);
}

ka::kam::Building building(std::uint16_t x, std::uint16_t y, std::uint8_t type) {
    ka::kam::Building b;
    b.x = x;
    b.y = y;
    b.size_x = b.size_y = 2;
    b.kind = type;
    return b;
}

TEST_F(MapPaint, AnUnknownBuildingTypeShowsItsInitial) {
    ka::kam::Scenario s;
    s.buildings.push_back(building(3, 3, 16));
    show(s);
    frame(nullptr, t0);
    const auto initials = painter.of(Kind::Centered);
    ASSERT_EQ(initials.size(), 1u);
    EXPECT_EQ(initials[0].text, "U");
    EXPECT_EQ(building_title(16), "Unknown building");
    EXPECT_EQ(building_title(255), "Unknown building");
    // The box: cells 2..3, 44 pixels high, the initial 22 pixels.
    const auto boxes = painter.of(Kind::Outline);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rect, (gfx::Rect{64, 44, 64, 44}));
    EXPECT_EQ(initials[0].size, 22.0f);
    // The text's point is the box's middle, x = 64 + 32, with the baseline 0.35 of the letter's
    // size below the middle so that the letter looks centred in height.
    EXPECT_EQ(initials[0].points[0], (gfx::Vec2{96, 44 + 22 + 0.35f * 22}));
}

TEST_F(MapPaint, FigureKindsTakeTheirSheets) {
    ka::kam::Scenario s;
    for (const std::uint8_t kind : {0, 1, 12, 13, 200}) {
        ka::kam::Army a;
        // The number of armies so far serves as x, which puts each one on a cell of its own from 0
        // to 4.
        a.x = static_cast<std::uint16_t>(s.armies.size());
        a.y = 2;
        a.model = kind;
        s.armies.push_back(a);
    }
    show(s);
    FakeArt art(textures);
    frame(&art, t0);
    // Kinds 13 and 200 fall back on the Knight, the sheet of kind 0. The list is exact, so each
    // army asks for its sheet once in the frame.
    EXPECT_EQ(art.sheets,
              (std::vector<std::string>{"Knight", "Hero-Knight", "Zombie", "Knight", "Knight"}));
    EXPECT_TRUE(painter.of(Kind::Quad).empty()) << "no sheet: discs";
    EXPECT_EQ(painter.of(Kind::Circle).size(), 5u);
    art.with_sheets = true;
    frame(&art, t0);
    const auto quads = painter.of(Kind::Quad);
    ASSERT_EQ(quads.size(), 5u);
    // The first column of the sheet's sixth row, 5 * 64 = 320. The picture is placed with 0.8 of
    // its height, 51.2 pixels, above the middle of the cell.
    EXPECT_EQ(quads[0].source, (gfx::Rect{0, 320, 64, 64}));
    // Centre (16, 55) of cell (0, 2); 64 pixels at zoom 1.
    EXPECT_EQ(quads[0].rect, (gfx::Rect{16 - 32, 55 - 51.2f, 64, 64}));
}

TEST_F(MapPaint, AnAtlasFrameIsDrawnWhole) {
    FakeArt art(textures, false);
    ui::ka_art::Slot tree;
    // Smaller than the frame and offset from the origin by (10, 12). Drawing just this part
    // without that offset would shift the tree, so the test expects origin and full_size to be
    // used.
    tree.src = {110, 12, 20, 30};  // the opaque part only
    tree.origin = {100, 0};
    tree.atlas_size = {40, 48};
    tree.full_size = {40, 48};
    ui::ka_art::Slot bridge = tree;
    bridge.origin = {300, 0};
    bridge.full_size = bridge.atlas_size = {64, 40};
    // The keys are {0, object class, picture} for objects and {1, picture type, variant} for
    // buildings, matching the fields set below.
    const std::pair<ui::ka_art::Triple, ui::ka_art::Slot> slots[] = {
        {{0, 9, 3}, tree}, {{1, 13, 10}, bridge}, {{1, 13, 2}, bridge}};
    art.sprites.emplace();
    art.sprites->rects = ui::ka_art::RectTable<ui::ka_art::Slot>::from_entries(slots);
    art.sprites->texture = textures.make(2048, 64, {}, gfx::Filter::Linear);
    ka::kam::Scenario s;
    ka::kam::Object o;
    o.x = 2;
    o.y = 3;
    o.object_class = 9;
    o.picture = 3;
    s.objects.push_back(o);
    auto b = building(5, 5, 13);
    b.picture_type = 13;
    b.variant = 10;
    s.buildings.push_back(b);
    // The same building again, two rows further down and with another variant, so the two sprites
    // differ only by row and offset.
    b.variant = 2;
    b.y = 7;
    s.buildings.push_back(b);
    show(s);
    canvas.cam->zoom = 0.5f;
    frame(&art, t0);
    std::vector<Call> sprites;
    // The atlas texture's id picks out the sprites from any other quads of the frame.
    for (const Call& c : painter.of(Kind::Quad))
        if (c.texture == art.sprites->texture.id()) sprites.push_back(c);
    ASSERT_EQ(sprites.size(), 3u);
    const ui::studio::canvas::Cam& cam = *canvas.cam;
    // Bridges first, by row. Variant 10 of a stone bridge takes no offset.
    const gfx::Vec2 k5 = cam.point_of({6, 6});
    EXPECT_EQ(sprites[0].rect, (gfx::Rect{k5.x - 32, k5.y - 20, 32, 20}));
    // Variant 2 moves by (0, 22) picture pixels.
    const gfx::Vec2 k7 = cam.point_of({6, 8});
    // The offset scales with the zoom as the picture does: 22 becomes 11 pixels down, so the top
    // lies 9 above the corner instead of 20.
    EXPECT_EQ(sprites[1].rect, (gfx::Rect{k7.x - 32, k7.y + (22 - 40) * 0.5f, 32, 20}));
    // The tree: its whole picture, standing on its cell's bottom middle.
    EXPECT_EQ(sprites[2].source, (gfx::Rect{100, 0, 40, 48}));
    const gfx::Vec2 a = cam.point_of({2.5f, 4});
    EXPECT_EQ(sprites[2].rect, (gfx::Rect{a.x - 10, a.y - 24, 20, 24}));
    // The tree below 2 pixels either way is not drawn; the bridges are.
    canvas.cam->zoom = 0.04f;
    frame(&art, t0);
    std::size_t far = 0;
    // Adds the comparison's result as 0 or 1, which counts the sprites.
    for (const Call& c : painter.of(Kind::Quad)) far += c.texture == art.sprites->texture.id();
    EXPECT_EQ(far, 2u);
}

TEST_F(MapPaint, AHeldClipShowsTheCellsOfItsMask) {
    show({});
    canvas.hover = Cell32{2, 3};
    canvas.tool = Tool::Terrain;
    studio::region::Clip clip;
    clip.width = 3;
    clip.height = 2;
    clip.terrain = {0, 1, 2, 3, 4, 20};
    // Only a mask value of exactly 1 shows a cell, so the 2 at index 3 is left out like the 0 at
    // index 1. Indices 0, 2, 4 and 5 remain.
    clip.mask = std::vector<std::uint8_t>{1, 0, 1, 2, 1, 1};
    canvas.clip = clip;
    canvas.paste_armed = true;
    frame(nullptr, t0);
    std::vector<Call> cells;
    for (const Call& c : painter.of(Kind::Fill)) cells.push_back(c);
    ASSERT_EQ(cells.size(), 4u);
    // The clip's top left cell goes on the hovered cell (2, 3), at pixel (64, 66). Index 4 is
    // column 1 of row 1, so it lands on cell (3, 4) at (96, 88).
    EXPECT_EQ(cells[0].rect, (gfx::Rect{64, 66, 32, 22}));
    EXPECT_EQ(cells[1].rect, (gfx::Rect{128, 66, 32, 22}));
    EXPECT_EQ(cells[2].rect, (gfx::Rect{96, 88, 32, 22}));
    EXPECT_EQ(cells[0].colour.a, 150.0f / 255.0f);
    // Code 20 takes the colour of 15.
    EXPECT_EQ(cells[3].colour.r, pack::terrain::DEFAULT_COLOURS[15].r / 255.0f);
    const auto outlines = painter.of(Kind::Outline);
    ASSERT_EQ(outlines.size(), 1u);
    // The outline goes round the whole 3 by 2 clip, including the cells that the mask hides.
    EXPECT_EQ(outlines[0].rect, (gfx::Rect{64, 66, 96, 44}));
    EXPECT_TRUE(painter.of(Kind::Text).empty());
}

TEST_F(MapPaint, AnArmedPasteHidesThePreviews) {
    show({});
    canvas.hover = Cell32{2, 3};
    for (const Tool tool : {Tool::Army, Tool::Building, Tool::Point, Tool::Terrain}) {
        canvas.tool = tool;
        // Armed without a clip: there is nothing to show for the paste, yet the tool's own preview
        // must stay away.
        canvas.paste_armed = true;
        frame(nullptr, t0);
        EXPECT_TRUE(painter.of(Kind::Fill).empty());
        EXPECT_TRUE(painter.of(Kind::Text).empty());
        canvas.paste_armed = false;
        frame(nullptr, t0);
        EXPECT_FALSE(painter.of(Kind::Fill).empty());
        // Army, Building and Point previews carry one label each; the terrain brush has only its
        // cells.
        EXPECT_EQ(painter.of(Kind::Text).size(), tool == Tool::Terrain ? 0u : 1u);
    }
    // The army kind at the cell's left plus 6, 4 above its top.
    canvas.tool = Tool::Army;
    frame(nullptr, t0);
    const auto label = painter.of(Kind::Text);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "feudal");
    EXPECT_EQ(label[0].points[0], (gfx::Vec2{70, 62}));
    EXPECT_EQ(label[0].size, 14.0f);
}

TEST_F(MapPaint, TheHeroStartIsMarkedWithItsLetter) {
    show({});
    pack::load::Package package;
    pack::map::MapEntry entry;
    // The id has to match the one given to view.show(), since the mark is looked up in the package
    // by the map on view.
    entry.id = "m";
    entry.file.emplace();
    entry.file->hero.cell = {1, 2};
    package.maps["m"] = entry;
    frame(nullptr, t0, &package);
    const auto discs = painter.of(Kind::Circle);
    ASSERT_EQ(discs.size(), 1u);
    // The middle of cell (1, 2): 1.5 * 32 and 2.5 * 22.
    EXPECT_EQ(discs[0].points[0], (gfx::Vec2{48, 55}));
    const float q = 0.42f * 22.0f;
    EXPECT_EQ(discs[0].radius, q);
    const auto letter = painter.of(Kind::Text);
    ASSERT_EQ(letter.size(), 1u);
    // The radius is 0.42 * 22 = 9.24, so the letter's size is 12.94 rounded to 13. Its point is
    // then shifted left and down by parts of that size to centre it on the disc.
    const float k = std::round(1.4f * q);
    EXPECT_EQ(letter[0].text, "H");
    EXPECT_EQ(letter[0].size, k);
    EXPECT_EQ(letter[0].points[0], (gfx::Vec2{48 - 0.3f * k, 55 + 0.35f * k}));
    // The points layer hidden: no mark.
    canvas.layer_sets["m"].toggle_visible("points");
    frame(nullptr, t0, &package);
    EXPECT_TRUE(painter.of(Kind::Circle).empty());
}

TEST_F(MapPaint, TheGridStartsAtZoom06) {
    show({});
    canvas.show_grid = true;
    // The limit itself still shows the grid. A cell is 19.2 pixels wide here, so the canvas has
    // room for 13 cells while the map has 8; the lines stop at the map and make nine each way.
    canvas.cam->zoom = 0.6f;
    frame(nullptr, t0);
    // The view reaches past the map: lines at 0..8 either way.
    EXPECT_EQ(painter.of(Kind::Line).size(), 18u);
    canvas.cam->zoom = 0.59f;
    frame(nullptr, t0);
    EXPECT_TRUE(painter.of(Kind::Line).empty());
}

}  // namespace draw_test
}  // namespace
