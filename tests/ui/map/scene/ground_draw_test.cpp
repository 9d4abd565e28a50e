// The scene's ground on the offscreen driver: the ground cache's plans over
// the art's terrain layer, the scroll-check lines, a hex map drawn cell by
// cell, the cached ground against the ground drawn whole after whole-pixel
// scrolls, and reviewed pictures of a square-row map flat and tilted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/scroll_check.h"
#include "ui/map/scene/slots.h"

namespace {
namespace ground_draw_tests {

namespace wv = ui::world_view;
namespace t = ui::terrain;
using Steps = std::vector<std::string_view>;

constexpr int W = 1280;
constexpr int H = 800;

// 48 x 40 square rows: grass, a lake, sand, hills and a road.
rules::game::Game square_game(rules::map::Grid grid = rules::map::Grid::Square) {
    // Every cell gets its code by overwriting, so the order of the lines in the loop decides: the
    // lake over the grass, then the columns past 28, then the row at y 24, which crosses
    // everything.
    constexpr std::int32_t MW = 48;
    constexpr std::int32_t MH = 40;
    rules::game::Game g = scene_test::game_of(MW, MH, {}, grid);
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(MW * MH));
    for (std::int32_t y = 0; y < MH; ++y) {
        for (std::int32_t x = 0; x < MW; ++x) {
            std::uint8_t c = 5;
            const std::int32_t dx = x - 14, dy = y - 12;
            // The lake is two discs round cell (14, 12), compared by squared distance. (14, 12)
            // gives 0 and code 2, (19, 12) gives 25 and code 1, and (21, 12) gives 49 and stays 5.
            // It ends at column 20, well short of the columns changed next.
            if (dx * dx + dy * dy < 40) c = dx * dx + dy * dy < 12 ? 2 : 1;
            if (x > 28) c = y % 7 < 3 ? 10 : 12;
            if (y == 24) c = 4;
            codes[static_cast<std::size_t>(y * MW + x)] = c;
        }
    }
    g.world.map = rules::map::TileMap::from_codes(grid, MW, MH, std::move(codes), {});
    scene_test::explore_all(g);
    return g;
}

// Each test gets its own temporary folder, freshly loaded art and a stopped clock. The display
// switches are global, so SetUp keeps a copy and TearDown puts it back; a test may change them
// freely.
class Ground : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::set_default_camera();
        switches = ui::display::map_switches();
        // The map clock runs on counted frames here: 600 steps of a sixtieth of a second stand for
        // ten seconds. A test that wants time to pass adds to FRAMES itself, otherwise the same
        // water frame would be asked for on a slow and on a fast machine.
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        ui::clock::FRAMES.store(600);
        wv::STEP_LOG.slot() = {};
        // With 64 x 44 texels a texture holds exactly two by two cell regions of 32 x 22, so no
        // cell is cut at a texture edge. The test of the cut pieces loads a second art of another
        // size for that.
        art.emplace(load_art(tmp.path() / "Kovendar", 64, 44));
        // Later code takes the layer by reference without asking again, so a missing one has to
        // stop the test here.
        ASSERT_NE(t::layer_of(*art), nullptr);
    }
    // An install of terrain textures of w x h texels and water frames.
    static ui::ka_art::KaArt load_art(const std::filesystem::path& root, std::uint32_t w,
                                      std::uint32_t h) {
        for (std::size_t code = 0; code < 16; ++code) {
            put(root,
                std::string("Graphics/Textures/") + std::string(ka::atlas::TERRAIN_FILES[code]),
                art_test::bitmap(w, h, [code](std::uint32_t x, std::uint32_t y) {
                    const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[code];
                    // A checker of squares 4 texels wide, 9 levels darker or lighter than the
                    // plain colour. The sum is unsigned: an even square computes 0 - 9, which
                    // wraps and becomes -9 again when it is stored in the int; an odd one gives 18
                    // - 9 = 9.
                    const int d = ((x / 4 + y / 4) % 2) * 18 - 9;
                    return std::array<std::uint8_t, 3>{
                        static_cast<std::uint8_t>(std::clamp(int(c & 0xff) + d, 0, 255)),
                        static_cast<std::uint8_t>(std::clamp(int((c >> 8) & 0xff) + d, 0, 255)),
                        static_cast<std::uint8_t>(std::clamp(int((c >> 16) & 0xff) + d, 0, 255))};
                }));
        }
        for (std::uint32_t i = 0; i < 32; ++i) {
            put(root, ka::atlas::water_frame_file(i),
                art_test::bitmap(16, 16, [i](std::uint32_t x, std::uint32_t y) {
                    // The red channel moves by one texel from a frame to the next, so neighbouring
                    // water frames differ and a picture made with the wrong one shows it. With 16
                    // rows the green runs from 90 to 120, inside a byte.
                    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(40 + (x + i) % 20),
                                                       static_cast<std::uint8_t>(90 + y * 2), 190};
                }));
        }
        ka::install::KaInstall install;
        install.root = root;
        ui::ka_art::Ports ports;
        ports.textures = std::make_shared<gfx::GlTextures>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }
    void TearDown() override {
        wv::STEP_LOG.slot() = {};
        ui::display::map_switches() = switches;
        ui::clock::SHOT.store(false);
        ui::clock::FRAMES.store(0);
        // The art goes while the fixture's other members still stand; `tmp`, declared before it,
        // outlives it in any case.
        art.reset();
    }
    static void put(const std::filesystem::path& root, const std::string& relative,
                    const art_test::enc::Bytes& bytes) {
        const std::filesystem::path at = root / relative;
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }

    // One frame of the ground: its steps, and the picture when asked.
    Steps frame(const rules::game::Game& game, const wv::Camera& camera, bool live) {
        gfx::next_frame();
        gfx::set_default_camera();
        // Magenta marks what the ground left undrawn. The tests of views off the map and of hex
        // rows look for exactly this colour in the middle of the screen.
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        // The log is emptied and switched on just before the draw and emptied again after its
        // steps are copied, so the returned list holds this frame alone and nothing is logged
        // between frames.
        wv::STEP_LOG.slot() = {};
        wv::STEP_LOG.slot().on = true;
        wv::draw_ground(game, &*art, camera, live);
        // Queued quads have to reach the screen before a test calls read_screen for this frame.
        gfx::flush();
        Steps steps = wv::STEP_LOG.slot().steps;
        wv::STEP_LOG.slot() = {};
        return steps;
    }
    static int count(const Steps& all, std::string_view step) {
        return static_cast<int>(std::count(all.begin(), all.end(), step));
    }
    static wv::Camera flat_at(gfx::Vec2 scroll) { return scene_test::flat(W, H, scroll); }
    wv::Camera tilted(const rules::game::Game& game) const {
        wv::Camera::Inputs in;
        in.tilt = true;
        return wv::Camera::looking_in(in, game, 1.0f, {20.0f, 14.0f}, {0, 0, W, H});
    }

    testing_support::TempDir tmp;
    std::optional<ui::ka_art::KaArt> art;
    ui::display::MapSwitches switches;
};

// The largest channel difference of two pictures.
int worst(const gfx::Image& a, const gfx::Image& b) {
    int most = 0;
    // Four bytes a pixel, of which the first three are compared and alpha is left out. The loop
    // stops at the shorter picture, so a caller must compare the sizes itself, or a missing part
    // would count as equal.
    for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])));
    return most;
}

// The same view three times in a row: first drawn whole without the cache, then drawn into the
// cache, then only copied from it. Tests that need a filled cache therefore start with three equal
// frames.
TEST_F(Ground, ANewViewMovesThenFillsThenCopies) {
    const rules::game::Game game = square_game();
    const wv::Camera cam = flat_at({40, 30});
    const Steps first = frame(game, cam, true);
    EXPECT_EQ(count(first, "ground_full"), 1);
    EXPECT_EQ(count(first, "ground_cache"), 0);
    const Steps second = frame(game, cam, true);
    EXPECT_EQ(count(second, "ground_fill"), 1);
    EXPECT_EQ(count(second, "ground_full"), 0);
    const Steps third = frame(game, cam, true);
    EXPECT_EQ(count(third, "ground_copy"), 1);
    EXPECT_EQ(count(third, "ground_cache"), 1);
    // Live, the cache's GPU stage follows; a backdrop draws the whole ground
    // every frame and has no stage boundaries.
    EXPECT_EQ(count(third, "gpu_ground_cache"), 1);
    // Two frames, because a live view would have gone on to the cache by the second one; the
    // backdrop must still draw the whole ground.
    for (int i = 0; i < 2; ++i) {
        const Steps backdrop = frame(game, cam, false);
        EXPECT_EQ(count(backdrop, "ground_full"), 1);
        EXPECT_EQ(count(backdrop, "gpu_ground_cache"), 0);
    }
}

TEST_F(Ground, WholePixelScrollsRedrawStripsSubPixelOnesOnlyShift) {
    const rules::game::Game game = square_game();
    // After these three frames the cache holds the view at (40, 30), the starting point of the
    // first scroll.
    for (int i = 0; i < 3; ++i) frame(game, flat_at({40, 30}), true);
    const Steps scrolled = frame(game, flat_at({50, 30}), true);
    EXPECT_EQ(count(scrolled, "ground_scroll"), 1);
    EXPECT_EQ(count(scrolled, "ground_strip"), 1);
    // From (50, 30) to (47, 33) the view moves by -3 and +3. Both axes uncover an edge, so there
    // are two strips, where the move along x alone needed one.
    const Steps both = frame(game, flat_at({47, 33}), true);
    EXPECT_EQ(count(both, "ground_scroll"), 1);
    EXPECT_EQ(count(both, "ground_strip"), 2);
    // Under half a device pixel: the same whole-pixel scroll, carried by the
    // cache shift.
    const Steps sub = frame(game, flat_at({47.3f, 33.2f}), true);
    // (47.3, 33.2) rounds to (47, 33), the scroll the cache already has, so it is a plain copy and
    // nothing in the cache is redrawn.
    EXPECT_EQ(count(sub, "ground_copy"), 1);
    EXPECT_EQ(count(sub, "ground_scroll"), 0);
}

TEST_F(Ground, LiveWaterDrawsTheOverlayEveryFrameInTheWaterStage) {
    ui::display::map_switches().live_water = true;
    const rules::game::Game game = square_game();
    const wv::Camera cam = flat_at({40, 30});
    for (int i = 0; i < 4; ++i) {
        // Time moves on with each frame, so the test also shows that live water in motion does not
        // force the cache to be filled again.
        ui::clock::FRAMES.fetch_add(1);
        const Steps steps = frame(game, cam, true);
        SCOPED_TRACE(i);
        // The first frame of a new view is the one drawn whole, and it logs no separate water
        // step. From the filling frame on, the overlay is logged once a frame.
        EXPECT_EQ(count(steps, "water"), i == 0 ? 0 : 1);
        if (i >= 2) {
            EXPECT_EQ(count(steps, "ground_copy"), 1);
        }
    }
    EXPECT_FALSE(wv::baked_water_frame());
}

TEST_F(Ground, WaterIsBakedOnlyWithoutLiveWaterAndInsideTheEdges) {
    // Each switch alone is enough to stop the baking; only with both off is there a water frame to
    // bake into the ground.
    const struct {
        bool live_water;
        bool extend_edge;
        bool baked;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live_water << c.extend_edge);
        ui::display::map_switches().live_water = c.live_water;
        ui::display::map_switches().extend_edge = c.extend_edge;
        EXPECT_EQ(wv::ground_edge(), c.extend_edge);
        EXPECT_EQ(wv::baked_water_frame().has_value(), c.baked);
    }
}

TEST_F(Ground, AViewOffTheMapDrawsNoGround) {
    const rules::game::Game game = square_game();
    for (const bool live : {false, true}) {
        // A negative scroll pushes the map right and down: its corner lies 5000 pixels right of
        // and 4000 below the view's corner, far beyond the 1280 x 800 screen.
        frame(game, flat_at({-5000, -4000}), live);
        const gfx::Image shot = gfx::read_screen();
        // Rows lie one after the other at four bytes a pixel, so the middle pixel (640, 400)
        // starts at byte (400 * 1280 + 640) * 4 = 2050560.
        const std::size_t mid = (static_cast<std::size_t>(H / 2) * W + W / 2) * 4;
        EXPECT_EQ((std::array<int, 3>{shot.bytes[mid], shot.bytes[mid + 1], shot.bytes[mid + 2]}),
                  (std::array<int, 3>{255, 0, 255}));
    }
}

TEST_F(Ground, HexRowsNeverUseTheLayer) {
    const rules::game::Game game = square_game(rules::map::Grid::Hex);
    wv::Camera cam = flat_at({40, 30});
    // The camera has to agree with the map's grid, as flat_at gives one for square rows.
    cam.square = false;
    // These counters are shared by the whole program and other tests raise them, so the test
    // compares with their values from before rather than with zero.
    const std::uint64_t fills = t::GROUND_FILLS.load();
    const std::uint64_t moving = t::GROUND_MOVING.load();
    for (int i = 0; i < 3; ++i) {
        const Steps steps = frame(game, cam, true);
        EXPECT_EQ(count(steps, "ground_full"), 0);
        EXPECT_EQ(count(steps, "ground_cache"), 0);
    }
    EXPECT_EQ(t::GROUND_FILLS.load(), fills);
    EXPECT_EQ(t::GROUND_MOVING.load(), moving);
    // The cells are drawn from the art's textures all the same.
    const gfx::Image shot = gfx::read_screen();
    const std::size_t mid = (static_cast<std::size_t>(H / 2) * W + W / 2) * 4;
    EXPECT_FALSE(shot.bytes[mid] == 255 && shot.bytes[mid + 1] == 0 && shot.bytes[mid + 2] == 255);
}

TEST_F(Ground, TerrainCellsArePiecesCutAtTheTextureEdges) {
    // 48 x 30 texels: a cell's 32 x 22 region wraps round the right and
    // bottom edges from the second column and the second row on.
    const ui::ka_art::KaArt small = load_art(tmp.path() / "Small", 48, 30);
    rules::game::Game game = scene_test::game_of(2, 2);
    wv::Camera cam = scene_test::flat(W, H);
    // A cell is 32 texels wide, so 64 pixels a tile makes 2 pixels a texel, and the expected boxes
    // come out in whole numbers plus the overlap.
    cam.tile_px = 64.0f;
    // Emptied first, so the batcher's vertices read below come from draw_terrain alone. They must
    // be read before the next flush, as the span looks into the batcher's own list.
    gfx::flush();
    wv::draw_terrain(game, &small, cam);
    const std::span<const gfx::Vertex> v = gfx::batcher().vertices();
    struct Box {
        float x0, y0, x1, y1;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> boxes;
    // Four vertices make a quad. The box starts inside out, so the first corner sets all four
    // sides whatever order the corners come in.
    for (std::size_t q = 0; q + 4 <= v.size(); q += 4) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (std::size_t i = q; i < q + 4; ++i) {
            b = {std::min(b.x0, v[i].position.x), std::min(b.y0, v[i].position.y),
                 std::max(b.x1, v[i].position.x), std::max(b.y1, v[i].position.y)};
        }
        boxes.push_back(b);
    }
    gfx::flush();
    // Cells (0, 0), (1, 0), (0, 1), (1, 1): 1 + 2 + 2 + 4 pieces, each 0.6
    // pixels larger than its texels at 2 pixels a texel.
    ASSERT_EQ(boxes.size(), 9u);
    // Cell (1, 1) traced: across, its texels 32 to 64 are cut at 48, giving 16 + 16 texels or 32 +
    // 32 pixels from x 32. Down, texels 22 to 44 are cut at 30, giving 8 + 14 texels or 16 + 28
    // pixels from y 22. That makes four pieces, listed row by row, with 0.6 added on the right and
    // bottom sides.
    const Box want[] = {{-32.0f, -22.0f, 32.6f, 22.6f}, {32.0f, -22.0f, 64.6f, 22.6f},
                        {64.0f, -22.0f, 96.6f, 22.6f},  {-32.0f, 22.0f, 32.6f, 38.6f},
                        {-32.0f, 38.0f, 32.6f, 66.6f},  {32.0f, 22.0f, 64.6f, 38.6f},
                        {64.0f, 22.0f, 96.6f, 38.6f},   {32.0f, 38.0f, 64.6f, 66.6f},
                        {64.0f, 38.0f, 96.6f, 66.6f}};
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i].x0, want[i].x0, 1e-3f);
        EXPECT_NEAR(boxes[i].y0, want[i].y0, 1e-3f);
        EXPECT_NEAR(boxes[i].x1, want[i].x1, 1e-3f);
        EXPECT_NEAR(boxes[i].y1, want[i].y1, 1e-3f);
    }

    // Without art, flat colours; a byte of 16 or more is not drawn.
    game.world.map.codes = {5, 1, 21, 12};
    // Cells are centred on their points, so this scroll puts the middle of cell (0, 0) at pixel
    // (100, 100), and its right neighbour's at (164, 100).
    cam.scroll = {-100.0f, -100.0f};
    gfx::clear_background(gfx::Color{1, 0, 1, 1});
    wv::draw_terrain(game, nullptr, cam);
    gfx::flush();
    const gfx::Image shot = gfx::read_screen();
    const auto at = [&](float x, float y) {
        const std::size_t i = (static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{shot.bytes[i], shot.bytes[i + 1], shot.bytes[i + 2]};
    };
    // A row is 0.6875 of a tile high: 44 pixels at 64 a tile. The second row's middles are then at
    // y 144.
    const float row = 64.0f * 0.6875f;
    EXPECT_EQ(at(100, 100), (std::array<int, 3>{96, 146, 64}));
    EXPECT_EQ(at(164, 100), (std::array<int, 3>{60, 110, 180}));
    // The third code, 21, belongs to cell (0, 1), since codes run row by row. The background is
    // still there.
    EXPECT_EQ(at(100, 100 + row), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(at(164, 100 + row), (std::array<int, 3>{140, 132, 122}));
}

TEST_F(Ground, ScrollCheckLines) {
    testing_support::EnvVar check{"MORVEK_SCROLL_CHECK", "1"};
    const rules::game::Game game = square_game();
    // One frame is drawn for each expected line. A backdrop has no cache step but still has an
    // origin; a tilted view goes through the cache steps but has no whole-pixel origin.
    const struct {
        const char* name;
        bool live;
        bool tilt;
        std::vector<std::string> lines;
    } cases[] = {
        {"backdrop",
         false,
         false,
         {"ground step None origin Some((40, 30))", "ground step None origin Some((40, 30))"}},
        {"live flat",
         true,
         false,
         {"ground step Moving origin Some((40, 30))", "ground step Fill origin Some((40, 30))",
          "ground step Copy origin Some((40, 30))"}},
        {"tilted",
         true,
         true,
         {"ground step Moving origin None", "ground step Fill origin None",
          "ground step Copy origin None"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp loads the art again and with it a new terrain layer. Without that, a case would go
        // on from the view cached by the one before it and would not begin with Moving.
        art.reset();
        SetUp();
        const wv::Camera cam = c.tilt ? tilted(game) : flat_at({40, 30});
        testing::internal::CaptureStderr();
        for (std::size_t i = 0; i < c.lines.size(); ++i) frame(game, cam, c.live);
        const std::string logged = testing::internal::GetCapturedStderr();
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = logged.find(line + "\n", at);
            EXPECT_NE(found, std::string::npos) << line << " in\n" << logged;
            // The search goes on behind the line just found. This checks the order, and it makes
            // the backdrop's two equal lines count as two; a search from the start would find the
            // first one twice.
            if (found != std::string::npos) at = found + line.size();
        }
    }
    EXPECT_EQ(wv::ground_step_line(std::nullopt, t::Scroll{-3, 7}),
              "ground step None origin Some((-3, 7))");
}

TEST_F(Ground, ScrollCheckFindsNothingAfterTrueScrollsAndCountsAPatchPaintedIn) {
    testing_support::EnvVar check{"MORVEK_SCROLL_CHECK", "1"};
    const rules::game::Game game = square_game();
    testing::internal::CaptureStderr();
    // Three frames fill the cache at (40, 30); the next two scroll it, once along x and once along
    // both axes.
    for (int i = 0; i < 3; ++i) frame(game, flat_at({40, 30}), true);
    frame(game, flat_at({50, 30}), true);
    frame(game, flat_at({47, 33}), true);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("scroll check: origin Some((50, 30)) 0 px differ in the view (worst "
                          "level 0, 0 by more than 1)\n"),
              std::string::npos)
        << logged;
    // Both strips of a slanting scroll: rounding at most one level off.
    const std::size_t slant = logged.find("scroll check: origin Some((47, 33)) ");
    ASSERT_NE(slant, std::string::npos) << logged;
    // The tail ", 0 by more than 1)" is 19 characters long and is cut from just before the line's
    // end. Its leading comma and space matter: a count of 10 would also end in a 0.
    EXPECT_EQ(logged.substr(logged.find('\n', slant) - 19, 19), ", 0 by more than 1)") << logged;

    // A 10 x 10 patch painted into the cache is all it finds beyond rounding.
    t::TerrainLayer& layer = *t::layer_of(*art);
    const std::optional<gfx::RenderTarget> cache = layer.ground_picture();
    ASSERT_TRUE(cache);
    // The paint goes into the cache's own picture, not to the screen, so the cache and a ground
    // drawn anew no longer agree there.
    ui::render_cache::fill(*cache, [] {
        ui::render_cache::back_to_2d();
        gfx::draw_rectangle(300, 200, 10, 10, gfx::Color{1, 0, 0, 1});
    });
    testing::internal::CaptureStderr();
    // Called directly at the scroll the cache already has, so no frame comes between the painting
    // and the comparison.
    wv::scroll_check(game, layer, flat_at({47, 33}), cache->texture(),
                     wv::baked_water_frame().has_value(), {});
    const std::string painted = testing::internal::GetCapturedStderr();
    EXPECT_NE(painted.find("scroll check: origin Some((47, 33)) "), std::string::npos) << painted;
    // 10 x 10 pixels, each off by far more than rounding, give the 100.
    EXPECT_NE(painted.find(", 100 by more than 1)\n"), std::string::npos) << painted;
}

TEST(ScrollCheck, ComparesInsideTheScaledViewOnly) {
    // Both pictures start equal with every byte at 100, so only the pokes below can differ.
    gfx::Image a{40, 40, std::vector<std::uint8_t>(40 * 40 * 4, 100)};
    gfx::Image b = a;
    const auto poke = [&](std::uint32_t x, std::uint32_t y, std::size_t c, int by) {
        b.bytes[(y * 40 + x) * 4 + c] = static_cast<std::uint8_t>(100 + by);
    };
    poke(19, 20, 0, 9);  // left of the view
    poke(30, 25, 1, 9);  // right of it
    poke(20, 20, 0, 1);  // inside, level 1
    poke(29, 29, 2, -5);
    poke(25, 25, 3, 7);  // alpha alone: differs at level 0
    // The view (10, 10, 5, 5) at scale 2 covers device pixels 20 to 29.
    EXPECT_EQ(wv::compare_view(a, b, {10, 10, 5, 5}, 2.0f), (wv::ScrollDiff{3, 5, 1}));
    // Cut at the pictures' edge: device pixels 30 to 39.
    EXPECT_EQ(wv::compare_view(a, b, {15, 0, 100, 100}, 2.0f), (wv::ScrollDiff{1, 9, 1}));
    // The three numbers are the pixels that differ, the worst level and the pixels off by more
    // than 1. In the first view those are (20, 20), (29, 29) and (25, 25): three pixels, level 5
    // from the -5, and one beyond 1. The alpha poke counts as a pixel but adds no level.
    EXPECT_EQ(
        wv::scroll_check_line(std::nullopt, {3, 5, 1}),
        "scroll check: origin None 3 px differ in the view (worst level 5, 1 by more than 1)");
}

TEST_F(Ground, CachedGroundEqualsTheWholeGroundAfterWholePixelScrolls) {
    const rules::game::Game game = square_game();
    // The first three stops fill the cache and copy it. Then come a scroll along x, one along y
    // and two along both axes, some of them backwards, so that strips are needed on different
    // sides.
    const gfx::Vec2 path[] = {{40, 30}, {40, 30}, {40, 30}, {47, 30}, {47, 41}, {20, 25}, {33, 12}};
    for (const gfx::Vec2 at : path) {
        frame(game, flat_at(at), true);
        const gfx::Image cached = gfx::read_screen();
        // The same view drawn whole is the yardstick. The cached picture has been read by now,
        // since this frame clears the screen.
        frame(game, flat_at(at), false);
        const gfx::Image whole = gfx::read_screen();
        ASSERT_EQ(cached.bytes.size(), whole.bytes.size());
        // One level is allowed for rounding, the same limit the scroll check uses.
        EXPECT_LE(worst(cached, whole), 1) << at.x << ", " << at.y;
    }
}

TEST_F(Ground, ReviewedSquareRowMapFlatAndTilted) {
    const rules::game::Game game = square_game();
    // Three frames bring the view to the copy step, so the reviewed picture is what the cache
    // shows and not the first frame drawn whole. The tilted view below needs its own three.
    for (int i = 0; i < 3; ++i) frame(game, flat_at({40, 30}), true);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/ground-square-flat.png");
    const wv::Camera cam = tilted(game);
    for (int i = 0; i < 3; ++i) frame(game, cam, true);
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/ground-square-tilted.png");
}

}  // namespace ground_draw_tests
}  // namespace
