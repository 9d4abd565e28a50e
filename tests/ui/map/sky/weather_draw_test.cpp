// The weather pass on the offscreen window over the synthetic map: each
// kind's picture, what it leaves alone (off the map, unexplored, the cells
// of other kinds), the 32 s wrap, the menu's snow and a shader that fails.
#include <gtest/gtest.h>

#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "sky_fixture.h"
#include "ui/map/sky/weather.h"

namespace weather_draw_test {

using namespace sky_test;
namespace w = ui::weather;

class WeatherDraw : public SkyMap {
  protected:
    void TearDown() override {
        w::detail::BREAK_SOURCE.store(false);
        w::MATERIAL.slot().reset();
        SkyMap::TearDown();
    }
    w::WeatherParams params(const w::Levels& levels, float x0 = 0.0f) const {
        w::WeatherParams p;
        p.projection = flat(x0);
        p.weather_mask = masks->weather;
        p.lowland_mask = masks->lowland;
        p.map_size = {float(MW), float(MH)};
        p.dest = {0, 0, float(W), float(H)};
        p.visible = {0, 0, std::int32_t(MW), std::int32_t(MH)};
        p.boxes = masks->boxes;
        p.levels = levels;
        p.phase = 2.0f;  // the sand gusts at their height
        p.layers = 3.0f;
        p.zoom = 1.0f;
        p.sun = 1.0f;
        p.row_height = ROW;
        return p;
    }
    gfx::Image weather_over_ground(const w::WeatherParams& p) {
        ground();
        w::draw(p);
        return gfx::read_screen();
    }
    // A colour never drawn by the ground or the weather.
    gfx::Image weather_over_magenta(const w::WeatherParams& p) {
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        w::draw(p);
        return gfx::read_screen();
    }
};

// Each kind over the map, kept for review; the pixels it changes lie in its
// own quarter (with the 2-cell margin of its box), never elsewhere.
TEST_F(WeatherDraw, EachKindOnItsOwnLand) {
    ground();
    const gfx::Image bare = gfx::read_screen();
    struct Case {
        const char* name;
        w::Levels levels;
        gfx::IRect quarter;  // screen pixels of its land
    };
    const int hw = W / 2, hh = H / 2;
    const Case cases[] = {
        {"weather_snow", {1, 0, 0, 0, 0}, {0, 0, hw, hh}},
        {"weather_swamp_rain", {0, 1, 0, 0, 0}, {hw, 0, hw, hh}},
        {"weather_heat_gusts", {0, 0, 0, 1, 0}, {0, hh, hw, hh}},
        {"weather_ash", {0, 0, 0, 0, 1}, {0, 22 * 11 / 2, hw, 4 * 11 / 2}},
        {"weather_lowland_rain", {0, 0, 1, 0, 0}, {hw, hh, hw, hh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::Image shot = weather_over_ground(params(c.levels));
        gfx_test::same_as_reviewed(shot, std::string("ui/map/sky/") + c.name + ".png");
        int inside = 0, outside = 0;
        // Two cells and a pixel of margin round the quarter.
        const int mx = 2 * 8 + 2, my = 2 * 6 + 2;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool changed = shot.pixel(x, y) != bare.pixel(x, y);
                const bool in = x >= c.quarter.x - mx && x < c.quarter.x + c.quarter.w + mx &&
                                y >= c.quarter.y - my && y < c.quarter.y + c.quarter.h + my;
                if (changed && in) ++inside;
                if (changed && !in) ++outside;
            }
        EXPECT_GT(inside, c.quarter.w * c.quarter.h / 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(WeatherDraw, OffTheMapAndUnexploredStayAsTheyWere) {
    // Four cells of the view lie left of the map; snow over all land.
    const w::Levels snow{1, 0, 0, 0, 0};
    w::WeatherParams p = params(snow, -4.0f);
    p.visible = {-4, 0, 28, 32};
    // The fog hides the map's columns 4 and 5 (alpha 255) and is clear elsewhere.
    std::vector<std::uint8_t> fog(MW * MH * 4, 0);
    for (std::uint32_t y = 0; y < MH; ++y)
        for (std::uint32_t x = 4; x < 6; ++x) fog[(y * MW + x) * 4 + 3] = 255;
    p.fog = gfx::Texture::make(MW, MH, fog, gfx::Filter::Linear);
    const gfx::Image shot = weather_over_magenta(p);
    int changed_left = 0, changed_fog = 0, changed_snow = 0;
    for (int y = 0; y < H / 2 - 12; ++y) {
        for (int x = 0; x < 4 * 8; ++x) changed_left += shot.pixel(x, y) != 0xff00ffffu;
        // Cells 4 and 5 are screen columns 64..79; their middle half is hidden
        // (the fog is linearly filtered towards the clear cells beside).
        for (int x = 68; x < 76; ++x) changed_fog += shot.pixel(x, y) != 0xff00ffffu;
        for (int x = 100; x < 120; ++x) changed_snow += shot.pixel(x, y) != 0xff00ffffu;
    }
    EXPECT_EQ(changed_left, 0);
    EXPECT_EQ(changed_fog, 0);
    EXPECT_GT(changed_snow, 100);
}

TEST_F(WeatherDraw, NoGroundPointNothingDrawn) {
    // A projection whose every pixel has w = 0: no scissor can be had, the
    // whole destination is drawn, and the shader leaves it all transparent.
    w::WeatherParams p = params({1, 1, 1, 1, 1});
    p.projection = w::Homography{{1, 0, 0, 0, 1, 0, 0, 0, 0}};
    const gfx::Image shot = weather_over_magenta(p);
    for (int y = 0; y < H; y += 3)
        for (int x = 0; x < W; x += 3) ASSERT_EQ(shot.pixel(x, y), 0xff00ffffu) << x << "," << y;
}

TEST_F(WeatherDraw, TheScissorKeepsToTheActiveCells) {
    // Snow only in a corner: a pass whose scissor covers the snow's box
    // plus two cells changes nothing beyond it, and leaves the old scissor.
    w::WeatherParams p = params({1, 0, 0, 0, 0});
    p.boxes = {w::Box{0, 0, 3, 3}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const gfx::Image shot = weather_over_magenta(p);
    EXPECT_FALSE(gfx::scissor());
    int beyond = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (shot.pixel(x, y) != 0xff00ffffu && (x >= 41 || y >= 29)) ++beyond;
    EXPECT_EQ(beyond, 0);
}

TEST_F(WeatherDraw, NoJumpAcrossTheLoop) {
    const w::Levels all{1, 1, 1, 1, 1};
    auto at = [&](float phase) {
        w::WeatherParams p = params(all);
        p.phase = phase;
        return weather_over_ground(p);
    };
    // From the loop's last moment to its first differs no more than two
    // moments a little apart inside it.
    const int across = differing(at(31.98f), at(0.0f), 8);
    const int inside = differing(at(9.98f), at(10.0f), 8);
    EXPECT_LE(across, inside * 2 + 50) << "inside " << inside;
    // And the picture at 32 s is the picture at 0.
    EXPECT_LE(differing(at(32.0f), at(0.0f), 8), 50);
}

TEST_F(WeatherDraw, AShaderThatFailsIsLoggedOnceAndDrawsNothing) {
    w::MATERIAL.slot().reset();
    w::detail::BREAK_SOURCE.store(true);
    testing::internal::CaptureStderr();
    gfx::Image shot;
    for (int i = 0; i < 3; ++i) shot = weather_over_magenta(params({1, 1, 1, 1, 1}));
    w::draw_menu_snow(float(W), float(H), false, 1.0);
    gfx::flush();
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t n = 0;
    for (auto at = log.find("weather: the shader does not compile: "); at != std::string::npos;
         at = log.find("weather: the shader does not compile: ", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << log;
    EXPECT_EQ(differing(shot, gfx::read_screen()), 0);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7) EXPECT_EQ(shot.pixel(x, y), 0xff00ffffu);
    // The frame goes on: a plain draw still lands.
    gfx::draw_rectangle(0, 0, 10, 10, gfx::Color{0, 1, 0, 1});
    EXPECT_EQ(gfx::read_screen().pixel(5, 5), 0x00ff00ffu);
}

TEST_F(WeatherDraw, MenuSnowOverTheWholeScreen) {
    gfx::clear_background(gfx::Color{0.1f, 0.15f, 0.3f, 1});
    const gfx::Image plain = gfx::read_screen();
    gfx::clear_background(gfx::Color{0.1f, 0.15f, 0.3f, 1});
    w::draw_menu_snow(float(W), float(H), false, 12.0);
    const gfx::Image snowy = gfx::read_screen();
    // Whitened everywhere (the haze), flakes brighter still, in every quarter.
    for (const auto& [x, y] : {std::pair{10, 10}, {200, 20}, {30, 150}, {230, 160}})
        EXPECT_GT((snowy.pixel(x, y) >> 24) & 0xff, (plain.pixel(x, y) >> 24) & 0xff);
    int flakes = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) flakes += ((snowy.pixel(x, y) >> 24) & 0xff) > 120;
    EXPECT_GT(flakes, 20);
    // Below a pixel: nothing.
    gfx::clear_background(gfx::Color{0.1f, 0.15f, 0.3f, 1});
    w::draw_menu_snow(0.5f, float(H), false, 12.0);
    EXPECT_EQ(differing(gfx::read_screen(), plain), 0);
}

}  // namespace weather_draw_test
