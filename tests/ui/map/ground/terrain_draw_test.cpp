// The terrain layer drawing on the offscreen window: the cached ground with
// its water overlay against the whole ground in one pass, the water
// pictures' cadence, pictures of the looks to review, and the art holder's
// layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/square_map.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/sky/holiday.h"

namespace terrain_draw_test {

namespace t = ui::terrain;

// At the 8 pixels a cell of view_at, 160 x 120 pixels show exactly the 20 x 15 cells of the square
// map; change one and the other must follow.
constexpr int W = 160;
constexpr int H = 120;
constexpr std::uint32_t MW = terrain_test::SquareMap::W;
constexpr std::uint32_t MH = terrain_test::SquareMap::H;

// A swing of 18 puts neighbouring squares 36 levels apart before clamping, enough for a misplaced
// sample to exceed the tolerance of one in compare.
ka::gfx::Image surface(std::uint8_t code) {
    return terrain_test::checker_surface(code, 18);
}

// Opaque 16 x 16 frames whose red depends on i, so frames can be told apart: at x = 3 red is 111
// in frame 0, and 90 in frame 19, where 21 + 19 wraps at 40.
ka::gfx::Image water_frame(int i) {
    ka::gfx::Image p;
    p.width = 16;
    p.height = 16;
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            p.rgba.insert(p.rgba.end(), {static_cast<std::uint8_t>(90 + (x * 7 + i) % 40),
                                         static_cast<std::uint8_t>(120 + (y * 5) % 30), 200, 255});
    return p;
}

using terrain_test::SquareMap;

// The window is opened once for the suite, while the layer is made afresh for each test. The
// display switches are global, so SetUp saves them and TearDown puts them back; a test may change
// them freely.
class TerrainDraw : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        switches = ui::display::map_switches();
        t::Surfaces s;
        for (std::uint8_t k = 0; k < 16; ++k)
            if (k != 9) s[k] = surface(k);  // one code falls back to its colour
        std::vector<ka::gfx::Image> frames;
        for (int i = 0; i < 32; ++i) frames.push_back(water_frame(i));
        t::LayerPorts ports;
        // The layer gets a pointer to the fixture's textures, so it must go first: TearDown resets
        // it while the window is still open.
        ports.textures = &textures;
        ports.limit = textures.max_texture_size();
        ports.options = t::Options{};
        layer = t::TerrainLayer::make(std::move(ports), s, t::FALLBACK_COLOURS, frames);
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        ui::display::map_switches() = switches;
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
        layer.reset();
    }

    // x0 is the left edge in cells. With -0.5 the view runs from -0.5 to 19.5 and -0.5 to 14.5,
    // the whole map. The fixed time_ms keeps the water at the same moment in every draw, without
    // which two pictures could not be compared.
    t::DrawView view_at(float x0) const {
        t::DrawView v;
        v.dest = {0, 0, float(W), float(H)};
        // 8 pixels a cell: 20 x 15 cells.
        v.view = {x0, -0.5f, x0 + W / 8.0f, -0.5f + H / 8.0f};
        v.cell_px = {32.0f, 22.0f};
        v.animated = true;
        v.time_ms = 1234;
        v.edge = true;
        return v;
    }
    void draw(const t::DrawView& v, t::TerrainPass pass) {
        layer->draw(map.cells, MW, MH, v, pass, {map.flow, std::nullopt});
    }
    gfx::Image full(const t::DrawView& v) {
        // Magenta marks whatever the pass leaves undrawn.
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        draw(v, t::TerrainPass::Full);
        return gfx::read_screen();
    }
    // Ground into the cache (or its strips), then copy and overlay.
    gfx::Image cached(const t::DrawView& v, std::optional<t::Scroll> scroll,
                      const gfx::RenderTarget* previous = nullptr) {
        // A Moving plan is not drawn here; the same request is made once more, and must then yield
        // a Scroll or a Fill.
        auto plan = layer->ground_target(1, scroll, false, 0);
        if (plan && plan->kind == t::PlanKind::Moving)
            plan = layer->ground_target(1, scroll, false, 0);
        EXPECT_TRUE(plan);
        if (!plan) return {};
        ui::render_cache::fill_space(plan->target, {0, 0, float(W), float(H)}, [&] {
            if (plan->kind == t::PlanKind::Scroll) {
                // A scroll has to start from the picture of the call before, which the caller
                // copies out of last_target before this call overwrites it.
                EXPECT_TRUE(previous == nullptr || plan->old == *previous);
                // The old picture is moved by whole pixels and drawn at its own size, so it is not
                // resampled. flip_y is there because OpenGL render textures hold their bottom row
                // first.
                gfx::draw_texture_ex(plan->old.texture(), float(plan->shift[0]),
                                     float(plan->shift[1]), gfx::WHITE,
                                     {.dest_size = gfx::Vec2{float(W), float(H)}, .flip_y = true});
                for (const auto& strip : plan->strips) {
                    if (!strip) continue;
                    t::DrawView part = v;
                    // Cells per pixel, 20 / 160 = 0.125, used for both axes because the view has
                    // the same scale down as across. With the view starting at 0.75, a strip at x
                    // = 150 and 10 wide covers cells 19.5 to 20.75.
                    const float px = (v.view[2] - v.view[0]) / float(W);
                    part.dest = {float(strip->x), float(strip->y), float(strip->w),
                                 float(strip->h)};
                    part.view = {v.view[0] + px * strip->x, v.view[1] + px * strip->y,
                                 v.view[0] + px * (strip->x + strip->w),
                                 v.view[1] + px * (strip->y + strip->h)};
                    draw(part, t::TerrainPass::Ground);
                }
            } else {
                EXPECT_EQ(plan->kind, t::PlanKind::Fill);
                // Green here against magenta in full: a spot that the ground pass misses shows as
                // a difference instead of matching by chance.
                gfx::clear_background(gfx::Color{0, 1, 0, 1});
                draw(v, t::TerrainPass::Ground);
            }
        });
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        // The copy goes first, since the overlay's water lies on top of it.
        draw(v, t::TerrainPass::Cached);
        draw(v, t::TerrainPass::Overlay);
        last_target = plan->target;
        return gfx::read_screen();
    }

    gfx::GlTextures textures;
    std::unique_ptr<t::TerrainLayer> layer;
    SquareMap map;
    ui::display::MapSwitches switches;
    gfx::RenderTarget last_target;
};

// The largest channel difference, and the pixels more than one apart.
std::pair<int, int> compare(const gfx::Image& a, const gfx::Image& b) {
    int most = 0, off = 0;
    // Steps by whole RGBA pixels and leaves alpha out. b is read at a's offsets, so both pictures
    // need the same size.
    for (std::size_t i = 0; i < a.bytes.size(); i += 4) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])));
        most = std::max(most, d);
        if (d > 1) ++off;
    }
    return {most, off};
}

// The picture in MORVEK_GFX_KEEP_DIR, else in the kept folder once the test
// has failed.
void keep(const std::string& name, const gfx::Image& image) {
    const char* dir = std::getenv("MORVEK_GFX_KEEP_DIR");
    // Without the variable a passing test writes nothing, so keep has to come after the checks
    // whose failure it should record.
    if (!dir && !::testing::Test::HasFailure()) return;
    const std::filesystem::path out =
        (dir ? std::filesystem::path(dir) : testing_support::kept_dir()) / (name + ".png");
    EXPECT_TRUE(gfx::write_png(out, image));
}

TEST_F(TerrainDraw, CachedGroundWithOverlayEqualsTheWholeGround) {
    for (bool live : {false, true}) {
        ui::display::map_switches().live_water = live;
        SCOPED_TRACE(live ? "live water" : "framed water");
        const auto v = view_at(-0.5f);
        const gfx::Image one = full(v);
        const gfx::Image parts = cached(v, t::Scroll{0, 0});
        ASSERT_EQ(one.bytes.size(), parts.bytes.size());
        const auto [most, off] = compare(one, parts);
        EXPECT_LE(most, 1);
        keep(live ? "terrain-full-live" : "terrain-full", one);
        // Ten pixels on: the old picture moved, the uncovered strip redrawn.
        const gfx::RenderTarget before = last_target;
        // Ten pixels are 1.25 cells, and the scroll below goes from 0 to 10 to match; view and
        // scroll have to agree or the moved picture is off.
        const auto w10 = view_at(-0.5f + 10.0f / 8.0f);
        const gfx::Image one10 = full(w10);
        const gfx::Image parts10 = cached(w10, t::Scroll{10, 0}, &before);
        const auto [most10, off10] = compare(one10, parts10);
        // 160 * 120 / 500 allows 38 pixels to differ by more than one level.
        EXPECT_LE(off10, W * H / 500) << "largest difference " << most10;
        layer->invalidate_cells();
        // Asking under another key, 99, keeps the live round from scrolling on from this round's
        // picture at 10.
        layer->ground_target(99, std::nullopt, false, 0);  // the next view starts afresh
    }
}

TEST_F(TerrainDraw, WaterPicturesEveryThirdCall) {
    ui::display::map_switches().live_water = true;
    ui::display::map_switches().water_rate = ui::water::FrameRate::EveryThird;
    ASSERT_TRUE(layer->has_crossfade());
    std::vector<bool> got;
    for (int i = 0; i < 7; ++i)
        got.push_back(
            layer->water_picture_prepare(map.cells, MW, MH, {map.flow, std::nullopt}, i * 16, 5)
                .has_value());
    // Calls 0, 3 and 6 give a picture. The next call under key 5 would give none, so the picture
    // for key 6 below shows that a new key restarts the count.
    EXPECT_EQ(got, (std::vector<bool>{true, false, false, true, false, false, true}));
    // Another view starts again at once.
    EXPECT_TRUE(layer->water_picture_prepare(map.cells, MW, MH, {map.flow, std::nullopt}, 200, 6));
    // Every frame at full size: no pictures.
    ui::display::map_switches().water_rate = ui::water::FrameRate::EveryFrame;
    EXPECT_FALSE(layer->water_picture_prepare(map.cells, MW, MH, {map.flow, std::nullopt}, 220, 6));
}

TEST_F(TerrainDraw, LooksToReview) {
    const auto v = view_at(-0.5f);
    keep("terrain-natural-off", full(v));
    ui::display::map_switches().natural = ui::terrain::NaturalGround::Strong;
    const gfx::Image strong = full(v);
    keep("terrain-natural-strong", strong);
    // Back to Off, so that the holiday picture differs from the first one by the holiday look
    // alone.
    ui::display::map_switches().natural = ui::terrain::NaturalGround::Off;
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = true;
    const gfx::Image snowy = full(v);
    keep("terrain-holiday", snowy);
    // The holiday look whitens the grass.
    const std::uint32_t p = snowy.pixel(150, 110);
    // Pixel (150, 110) lies at 18.25, 13.25 in cells, in a cell the square map leaves at code 6,
    // clear of roads and water.
    EXPECT_GT(int((p >> 8) & 0xff), 200);
}

}  // namespace terrain_draw_test

namespace terrain_art_test {

namespace t = ui::terrain;

// Tests the layer as the art holder builds it, from the install folder of the art fixture rather
// than from surfaces made here. Each test decides what the install holds before gl_holder loads
// it.
class TerrainOfArt : public art_test::ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
    }
    ui::ka_art::KaArt gl_holder() {
        ui::ka_art::Ports ports;
        ports.store = &store;
        ports.depth = depth;
        return ui::ka_art::KaArt::load(install, ports);
    }
};

TEST_F(TerrainOfArt, TheHolderBuildsItsLayerOnceFromTheInstall) {
    write_full();
    const auto art = gl_holder();
    t::TerrainLayer* layer = t::layer_of(art);
    ASSERT_NE(layer, nullptr);
    // The same pointer again: the second call hands out the layer already built.
    EXPECT_EQ(t::layer_of(art), layer);
    // Four slots of 20 across and four of 12 down, 80 x 48, hold the sixteen surfaces.
    EXPECT_EQ(layer->atlas().width(), 80u);  // 16 x 8 surfaces in slots of 20 x 12
    EXPECT_EQ(layer->atlas().height(), 48u);
    EXPECT_TRUE(layer->atlas().current());
    EXPECT_EQ(layer->water_frames().size(), 32u);
}

TEST_F(TerrainOfArt, NoSurfacesNoLayerForTheHoldersLife) {
    testing::internal::CaptureStderr();
    const auto art = gl_holder();
    EXPECT_EQ(t::layer_of(art), nullptr);
    EXPECT_EQ(t::layer_of(art), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // Two calls but one message: the failure is remembered and the load not tried again. The
    // capture starts before the holder loads, so a message from either step is counted.
    EXPECT_EQ(art_test::count(log, "Kovendar Ages art: water frames: "), 1) << log;
}

}  // namespace terrain_art_test
