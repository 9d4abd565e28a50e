// The war fog over the map: its box, margins and stretched edges, the show
// overlays and their ring, the known-place ring, and the raised mist's
// placement and meshes; read back on the offscreen window where it draws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/display/display_follow.h"
#include "ui/draw/fog_shown.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/raised_mist.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/sky/mist.h"

namespace {

namespace wv = ui::world_view;
using chrome_test::near;
using chrome_test::screen_at;

// Every draw test starts from a ground cleared to white, so a white pixel means that nothing was
// drawn over it.
constexpr chrome_test::Px WHITE{255, 255, 255, 255};
constexpr chrome_test::Px BLACK{0, 0, 0, 255};

// Black to within the fog's 0.995 opacity.
::testing::AssertionResult dark(chrome_test::Px got) {
    // At 0.995 opacity black over white leaves 255 x 0.005, about 1.3, in each channel; the bound
    // of 6 leaves room for rounding. Alpha is not looked at.
    if (got[0] < 6 && got[1] < 6 && got[2] < 6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ")";
}

// A 4 x 4 square-row map whose box starts at the window's corner: 128 x 88
// pixels of a 200 x 100 view.
wv::Camera corner_camera() {
    // A cell is 32 x 22 pixels and cell (0, 0) is centred on the map's origin, so its corner lies
    // at (-16, -11). Scrolling there puts the corner at pixel (0, 0), and the pixels read below
    // follow from it: column x spans 32x to 32x + 32.
    return scene_test::flat(200, 100, {-16.0f, -11.0f});
}

TEST(FogPlace, TheMapBoxAndTheMargins) {
    const wv::MapBox box = wv::map_box(corner_camera(), 4, 4);
    EXPECT_EQ(box, (wv::MapBox{0.0f, 0.0f, 128.0f, 88.0f}));
    // The right strip takes the view's full height, 200 - 128 = 72 wide; the bottom one is only as
    // wide as the box, 100 - 88 = 12 high. So the corner between them is covered once.
    const std::vector<gfx::Rect> strips = wv::margins({0, 0, 200, 100}, box);
    ASSERT_EQ(strips.size(), 2u) << "no strip left of or above the map";
    scene_test::near(strips[0], {128, 0, 72, 100}, "right");
    scene_test::near(strips[1], {0, 88, 128, 12}, "bottom");
    EXPECT_TRUE(wv::margins({10, 10, 50, 50}, box).empty()) << "a view inside the map";
    // The view in cells is its pixel size over the cell's: 200 / 32 = 6.25 across and 100 / 22
    // down.
    scene_test::near(wv::view_cells(corner_camera()), {0.0f, 0.0f, 6.25f, 100.0f / 22.0f},
                     "the view's cells");
}

TEST(FogShows, TheVeilRecedesBehindTheFront) {
    // Darkness before 255, after 0: a cell is clear once the front, eased,
    // passes it by 1.25 units, dark while it is 1.25 units ahead.
    EXPECT_EQ(wv::veil_alpha_at(255, 0, 1.0f), 255);
    EXPECT_EQ(wv::veil_alpha_at(255, 0, 0.0f), 0);
    // The overlay lies on ground that is already 100 dark, so it adds only what is lacking: 1 -
    // (255 - 200) / (255 - 100) = 0.645, and 0.645 x 255 rounds to 165.
    EXPECT_EQ(wv::veil_alpha_at(200, 100, 1.0f), 165) << "back to 200 over 100";
    EXPECT_EQ(wv::veil_alpha_at(200, 100, 0.5f), 0) << "100 is no darker than now";
    wv::Showing s;
    // Three cells in one row, four bytes each. Only the alpha bytes, at 3, 7 and 11, are set here
    // and checked after.
    s.veil = wv::Showing::Veil{3, 1, std::vector<std::uint8_t>(12, 0)};
    for (int i = 0; i < 3; ++i) s.veil->rgba[static_cast<std::size_t>(i) * 4 + 3] = 255;
    s.before = {255, 255, 255};
    s.after = {0, 0, 0};
    // Pairs of a cell's index and its distance from where the front starts. With the front at 7.5,
    // cells nearer than 6.25 are clear and those beyond 8.75 still dark, so 1 and 5 have gone and
    // 9 remains.
    s.cells = {{0, 1.0f}, {1, 5.0f}, {2, 9.0f}};
    s.reach = 10.0f;
    // p 0.5: the front at 7.5.
    const std::vector<std::uint8_t> mid = wv::veil_at(s, 0.5);
    EXPECT_EQ(mid[3], 0);
    EXPECT_EQ(mid[7], 0);
    EXPECT_EQ(mid[11], 255);
}

TEST(FogShows, TheKnownPlaceRing) {
    wv::Showing s;
    // The start time is 10, so the times below are 10 plus the seconds since the start.
    s.started = wv::Showing::Started{10.0, {}};
    EXPECT_FALSE(wv::ring_look(s, 10.79)) << "not before 0.8 s";
    // The ring exists from this moment though its fade is still 0. The assertion stops the test
    // before an empty result is dereferenced.
    ASSERT_TRUE(wv::ring_look(s, 10.8));
    EXPECT_NEAR(wv::ring_look(s, 10.8)->fade, 0.0f, 1e-6f);
    EXPECT_NEAR(wv::ring_look(s, 10.95)->fade, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(wv::ring_look(s, 11.1)->fade, 1.0f) << "full 0.3 s later";
    EXPECT_FLOAT_EQ(wv::ring_look(s, 20.0)->fade, 1.0f);
    EXPECT_NEAR(wv::ring_look(s, 10.8 + 1.0 / 6.0)->pulse, 1.0f, 1e-4f) << "the pulse's top";
    wv::Showing unstarted;
    // Without a start time there is no ring, however late the clock.
    EXPECT_FALSE(wv::ring_look(unstarted, 100.0));
}

TEST(RaisedMist, ThePlacement) {
    const wv::MapBox box{0, 0, 400, 200};  // 10 x 10 cells of 40 x 20
    const gfx::Rect view{0, 0, 300, 150};
    const gfx::Rect cells{1, 1, 7, 7};
    const wv::MistPlace whole = wv::mist_place(box, view, cells, 10, 10, std::nullopt, false);
    EXPECT_EQ(whole, (wv::MistPlace{{0, 0, 400, 200}, std::nullopt})) << "an explored map";
    // The unexplored box has exclusive ends: {3, 4, 5, 6} is cells 3 to 4 by 4 to 5. Grown by a
    // cell on each side it starts at (2, 3) and is 4 x 4, which at 40 x 20 pixels a cell gives
    // {80, 60, 160, 80}.
    const wv::MistPlace grown =
        wv::mist_place(box, view, cells, 10, 10, ui::CellBox{3, 4, 5, 6}, false);
    EXPECT_EQ(grown, (wv::MistPlace{{80, 60, 160, 80}, gfx::Rect{2, 3, 4, 4}}));
    // The box touches the left, top and right edges, so only its bottom can grow, from 3 rows to
    // 4.
    const wv::MistPlace edge =
        wv::mist_place(box, view, cells, 10, 10, ui::CellBox{0, 0, 10, 3}, false);
    EXPECT_EQ(edge, (wv::MistPlace{{0, 0, 400, 80}, gfx::Rect{0, 0, 10, 4}}))
        << "not grown past the grid";
    // With the edge stretched the unexplored box no longer matters: the sheet covers the view and
    // samples the view's own cells.
    EXPECT_EQ(wv::mist_place(box, view, cells, 10, 10, ui::CellBox{3, 4, 5, 6}, true),
              (wv::MistPlace{view, cells}))
        << "the edge stretched";
}

TEST(RaisedMist, TheMeshesOfASheet) {
    wv::Camera camera = scene_test::flat(320, 320);
    ui::view25::Bend bend;
    bend.center = {5.0f, 10.0f};
    bend.flat = 2.0f;
    bend.radius = 20.0f;
    bend.angle = 30.0f;
    bend.horizon = 6.0f;
    const wv::MistPlace place{{0, 0, 320, 320}, std::nullopt};
    const std::vector<gfx::Mesh> meshes = wv::mist_meshes(camera, bend, place, {10, 10}, 1.2f);
    ASSERT_EQ(meshes.size(), 8u);
    // Yaw 0 looks along -y: a vertex of grid row n lies 10 - 10 n / 64 units
    // ahead of the bend's centre.
    std::size_t clear = 0;
    for (std::size_t q = 0; q < meshes.size(); ++q) {
        const gfx::Mesh& m = meshes[q];
        // The sheet is a grid of 64 x 64 squares cut into 8 strips. A strip has 9 rows of 65
        // vertices, 585, and 8 x 64 squares of 6 indices, 3072.
        ASSERT_EQ(m.vertices.size(), 585u);
        ASSERT_EQ(m.indices.size(), 3072u);
        for (const std::uint16_t i : m.indices) ASSERT_LT(i, 585u);
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            // Vertex i of strip q lies in grid row 8q + i / 65. Strip 3's first vertex is in row
            // 24, so 10 - 240 / 64 = 6.25 units ahead and past the horizon at 6.
            const float ahead = 10.0f - 10.0f * static_cast<float>(q * 8 + i / 65) / 64.0f;
            if (ahead >= 6.0f) {
                EXPECT_EQ(m.vertices[i].color[3], 0) << "past the horizon";
                ++clear;
            } else if (ahead < 2.9f) {
                // The mist fades over the last 3 units before the horizon. The test stops at 2.9
                // to keep off the ramp's end, and leaves the ramp itself unchecked.
                EXPECT_EQ(m.vertices[i].color[3], 255) << "3 units inside it";
            }
        }
    }
    // Guards against a grid that never reaches the horizon, for which the check above would pass
    // without testing anything.
    EXPECT_GT(clear, 0u);
    // Vertex 8 x 65 + 10 is column 10 of the strip's ninth row. If the shared rows differed, a
    // seam would show between the strips.
    EXPECT_EQ(meshes[0].vertices[8 * 65 + 10], meshes[1].vertices[10])
        << "a strip's last row is the next one's first";
    EXPECT_FLOAT_EQ(wv::mist_fade(0.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(wv::mist_fade(10.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(wv::mist_fade(8.5f, 10.0f), 0.5f);
}

// Draws on a 200 x 100 window, the size corner_camera assumes. The switches and slots are shared
// by the whole program, so each test gets known values and gives back the switches and ground
// brightness it found.
class FogDraw : public chrome_test::WindowSuite<200, 100> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        switches = ui::display::map_switches();
        ui::minimap::SHOWN.slot() = {};
        // The mist's colour follows the last ground the minimap built.
        ground_luma = std::exchange(ui::mist::GROUND_LUMA.slot(), std::nullopt);
        clear();
    }
    void TearDown() override {
        // Sends out what a test left queued, so that it cannot turn up in the next one.
        gfx::flush();
        ui::display::map_switches() = switches;
        ui::minimap::SHOWN.slot() = {};
        ui::mist::GROUND_LUMA.slot() = ground_luma;
    }
    // Begins a fresh white frame; tests that draw more than once call it between looks so that no
    // earlier pixels remain.
    static void clear() {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::WHITE);
    }
    // A 4 x 4 map explored in its two right columns.
    static rules::game::Game half_explored() {
        rules::game::Game g = scene_test::game_of(4, 4);
        // Columns 0 and 1, pixels 0 to 63, stay unexplored; columns 2 and 3, pixels 64 to 127, are
        // explored.
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 2; x < 4; ++x) g.fog.mark(x, y);
        return g;
    }
    ui::display::MapSwitches switches;
    std::optional<float> ground_luma;
};

TEST_F(FogDraw, BlackMarginsOrTheEdgeRepeated) {
    const rules::game::Game g = half_explored();
    ui::display::map_switches().extend_edge = false;
    wv::draw_fog(corner_camera(), g, {}, 0.0);
    // Drawing only queues quads, so they must be flushed before the pixels are read.
    gfx::flush();
    EXPECT_TRUE(dark(screen_at(5, 40))) << "unexplored";
    EXPECT_TRUE(near(screen_at(120, 40), WHITE)) << "explored";
    EXPECT_TRUE(near(screen_at(180, 40), BLACK)) << "the margin";
    EXPECT_TRUE(near(screen_at(120, 95), BLACK)) << "the bottom margin";

    clear();
    ui::display::map_switches().extend_edge = true;
    wv::draw_fog(corner_camera(), g, {}, 0.0);
    gfx::flush();
    EXPECT_TRUE(dark(screen_at(5, 40)));
    EXPECT_TRUE(near(screen_at(180, 40), WHITE)) << "the explored edge column repeats";
}

TEST_F(FogDraw, AZeroSizeFogDrawsNoMistAndNoBox) {
    rules::game::Game g = scene_test::game_of(4, 4);
    // The fog has no cells while the world is still 4 x 4. Both pixels must stay white, the one
    // inside the map's box and the one beside it.
    g.fog.width = 0;
    g.fog.height = 0;
    g.fog.bits.clear();
    for (const ui::mist::MistMode mode :
         {ui::mist::MistMode::Flat, ui::mist::MistMode::Clouds, ui::mist::MistMode::Billows}) {
        clear();
        ui::display::map_switches().mist = mode;
        wv::draw_fog(corner_camera(), g, {}, 0.0);
        gfx::flush();
        EXPECT_TRUE(near(screen_at(60, 40), WHITE)) << static_cast<int>(mode);
        EXPECT_TRUE(near(screen_at(180, 40), WHITE)) << static_cast<int>(mode);
    }
}

TEST_F(FogDraw, AShowsOverlayFromWholeToGone) {
    rules::game::Game g = scene_test::game_of(4, 4);
    // The map itself is fully explored, so any darkness on the screen comes from the show alone.
    scene_test::explore_all(g);
    auto s = std::make_shared<wv::Showing>();
    s->veil = wv::Showing::Veil{4, 4, std::vector<std::uint8_t>(64, 0)};
    s->before.assign(16, 255);
    s->after.assign(16, 0);
    for (std::uint32_t i = 0; i < 16; ++i) {
        s->veil->rgba[i * 4 + 3] = 255;
        // A cell's distance is its column, so the front crosses the map from left to right.
        s->cells.push_back({i, static_cast<float>(i % 4)});
    }
    s->reach = 6.5f;
    s->texture = gfx::Texture::make(4, 4, s->veil->rgba, gfx::Filter::Nearest);
    s->started = wv::Showing::Started{0.0, {}};
    const std::vector<std::shared_ptr<const wv::Showing>> shows{s};
    struct Case {
        double now;
        ui::mist::MistMode mist;
        chrome_test::Px want;
        const char* what;
    };
    // The overlay holds for 0.8 s before it recedes. With clouds on, draw_showing paints nothing
    // even at a time when the overlay would be whole.
    for (const Case& c : {Case{0.8, ui::mist::MistMode::Off, BLACK, "whole at 0.8 s"},
                          Case{2.0, ui::mist::MistMode::Off, WHITE, "gone at 2.0 s"},
                          Case{0.8, ui::mist::MistMode::Clouds, WHITE, "the mist's own"}}) {
        clear();
        ui::display::map_switches().mist = c.mist;
        wv::draw_showing(corner_camera(), g, shows, c.now);
        gfx::flush();
        EXPECT_TRUE(c.want == BLACK ? dark(screen_at(60, 40)) : near(screen_at(60, 40), c.want))
            << c.what;
    }
}

TEST_F(FogDraw, TheRaisedMistNeedsTheTiltedBillows) {
    rules::game::Game g = half_explored();
    for (const ui::mist::MistMode mode :
         {ui::mist::MistMode::Flat, ui::mist::MistMode::Clouds, ui::mist::MistMode::Billows}) {
        clear();
        ui::display::map_switches().mist = mode;
        // The camera has no tilt, which alone keeps the sheets away, billows included. The pixel
        // read is in an unexplored column, where mist would show.
        wv::draw_raised_mist(corner_camera(), g, {}, 0.0);
        gfx::flush();
        EXPECT_TRUE(near(screen_at(5, 40), WHITE)) << "nothing in the flat view";
    }
}

// Over a plane tilted ground the three sheets are one quad of the fog
// texture, lifted 0.35, 0.75 and 1.2 units off the ground.
TEST_F(FogDraw, ThreeEqualSheetsInPassZero) {
    const rules::game::Game g = half_explored();
    ui::display::map_switches().mist = ui::mist::MistMode::Billows;
    ui::display::map_switches().extend_edge = false;
    wv::Camera::Inputs in;
    in.tilt = true;
    const wv::Camera camera = wv::Camera::looking_in(in, g, 1.0f, {2.0f, 2.0f}, {0, 0, 200, 100});
    ASSERT_TRUE(camera.tilt);
    // The ground must be a plane here: over a bent one the sheets are meshes, not single quads.
    ASSERT_FALSE(camera.tilt->bend);
    wv::PASS.slot() = 0;
    // Empties the batch, so that the calls read back below are the raised mist's alone.
    gfx::batcher().flush();
    wv::draw_raised_mist(camera, g, {}, 0.0);
    struct Sheet {
        std::vector<gfx::Vertex> quad;
        gfx::Mat4 model;
        gfx::TextureId texture;
    };
    std::vector<Sheet> sheets;
    const auto vertices = gfx::batcher().vertices();
    for (const gfx::DrawCall& c : gfx::batcher().calls()) {
        if (c.vertex_count == 0) continue;
        const auto first = vertices.begin() + c.first_vertex;
        // Copies the vertices, since the batch is flushed before they are compared.
        sheets.push_back({{first, first + c.vertex_count}, c.model, c.texture});
    }
    gfx::batcher().flush();
    ASSERT_EQ(sheets.size(), 3u);
    const std::array<float, 3> heights{0.35f, 0.75f, 1.2f};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sheets[k].quad, sheets[0].quad) << "the same quad";
        EXPECT_EQ(sheets[k].texture, sheets[0].texture) << "of the same texture";
        ASSERT_EQ(sheets[k].quad.size(), 4u);
        for (const gfx::Vertex& v : sheets[k].quad) {
            // The quads are equal, so the lift is in the model matrix alone. Through it a corner
            // comes out with y as its height and x and z as its place on the ground.
            const gfx::Vec4 at =
                gfx::mul(sheets[k].model, gfx::Vec4{v.position.x, v.position.y, 0.0f, 1.0f});
            const gfx::Vec4 ground =
                gfx::mul(sheets[0].model, gfx::Vec4{v.position.x, v.position.y, 0.0f, 1.0f});
            EXPECT_NEAR(at.y, heights[k], 1e-5f) << "raised off the ground";
            EXPECT_NEAR(at.x, ground.x, 1e-5f);
            EXPECT_NEAR(at.z, ground.z, 1e-5f) << "straight above the first sheet";
        }
    }
}

// The drifting looks move with the clock and have pictures of their own
// under the mist's tests.
TEST_F(FogDraw, ReviewedPicturesOfEachLookFlat) {
    rules::game::Game g = half_explored();
    struct Look {
        ui::mist::MistMode mode;
        bool extend;
        const char* name;
    };
    // Only looks that stand still are compared here, so one picture each is enough.
    for (const Look& l : {Look{ui::mist::MistMode::Off, false, "fog-boxed"},
                          Look{ui::mist::MistMode::Off, true, "fog-extended"},
                          Look{ui::mist::MistMode::Flat, false, "fog-mist-flat"}}) {
        clear();
        ui::display::map_switches().mist = l.mode;
        ui::display::map_switches().extend_edge = l.extend;
        wv::draw_fog(corner_camera(), g, {}, 0.0);
        gfx::flush();
        gfx_test::same_as_reviewed(gfx::read_screen(),
                                   std::string("ui/map/scene/") + l.name + ".png");
    }
}

}  // namespace
