// The frame context's sun, the fog shade of a sprite, the terrain colours
// and the flat camera's way through in_view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/draw/fog_shown.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/sky/daylight.h"

namespace {
namespace frame_ctx_tests {

using namespace scene_test;

TEST(DaylightForm, RisesAtDawnAndWeakensAtNoon) {
    struct Case {
        float hour;
        bool on;
        float strength;
        gfx::Vec2 dir;
    };
    const float q6 = 0.2592593f;  // the ramp at s = 0: (1/3)^2 x (3 - 2/3)
    for (const Case c : {Case{5.0f, false, 0, {}}, Case{6.0f, true, 0.4f * q6, {1, 0}},
                         Case{18.0f, true, 0.4f * q6, {-1, 0}}, Case{12.0f, true, 0.2f, {0, 1}},
                         Case{0.0f, false, 0, {}}}) {
        const auto form = wv::daylight_form_at(c.hour, std::nullopt);
        ASSERT_EQ(form.has_value(), c.on) << c.hour;
        if (!form) continue;
        EXPECT_NEAR(form->strength, c.strength, 1e-5f) << c.hour;
        EXPECT_NEAR(form->dir.x, c.dir.x, 1e-5f) << c.hour;
        EXPECT_NEAR(form->dir.y, c.dir.y, 1e-5f) << c.hour;
    }
    // A tilted view turns the direction by its yaw.
    const auto turned = wv::daylight_form_at(12.0f, 90.0f);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->dir.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned->dir.y, 0.0f, 1e-5f);
}

TEST(FrameCtx, SunOnlyWithShadowsFromTheSun) {
    ui::frame_state::SCREEN.slot() = {640, 480, 2};
    auto& switches = ui::display::map_switches();
    const auto saved = switches.shadows;
    ui::daylight::LAST_HOUR.slot() = 12.0f;
    switches.shadows = ui::daylight::ShadowMode::Painted;
    EXPECT_FALSE(wv::FrameCtx::of(flat(640, 480)).sun_on);
    switches.shadows = ui::daylight::ShadowMode::Sun;
    const wv::FrameCtx ctx = wv::FrameCtx::of(flat(640, 480));
    EXPECT_TRUE(ctx.sun_on);
    EXPECT_NEAR(ctx.shadow_strength, 0.2f, 1e-5f);
    EXPECT_EQ(ctx.screen, (gfx::Rect{0, 0, 640, 480}));
    EXPECT_EQ(ctx.dpi, 2.0f);
    EXPECT_EQ(ctx.view_proj, gfx::IDENTITY);
    // The view is SCREEN_VIEW while a tilted drawing sets it.
    {
        wv::Keep<std::optional<gfx::Rect>> view(wv::SCREEN_VIEW, gfx::Rect{10, 20, 30, 40});
        EXPECT_EQ(wv::FrameCtx::of(flat(640, 480)).view, (gfx::Rect{10, 20, 30, 40}));
    }
    EXPECT_EQ(wv::FrameCtx::of(flat(640, 480)).view, (gfx::Rect{0, 0, 640, 480}));
    ui::daylight::LAST_HOUR.slot().reset();
    EXPECT_FALSE(wv::FrameCtx::of(flat(640, 480)).sun_on);
    switches.shadows = saved;
    ui::frame_state::SCREEN.slot() = {};
}

TEST(Shade, DarkensUnderShowingsAndTheShownLayer) {
    auto game = game_of(10, 10);
    const wv::Camera cam = flat(320, 220);
    // The centre of cell (2, 3) lies at flat pixel (2 x 32, 3 x 22).
    const float x = 2 * 32;
    const float y = 3 * 22;
    wv::Shade shade{&game.fog, {}, false};
    EXPECT_FLOAT_EQ(shade.at(cam, x, y), 1.0f);
    EXPECT_FLOAT_EQ(shade.at(cam, -100, y), 0.0f);  // outside the map: dark
    shade.extend_edge = true;
    EXPECT_FLOAT_EQ(shade.at(cam, -100, y), 1.0f);  // the edge cell's shade

    auto showing = std::make_shared<wv::Showing>();
    showing->veil = wv::Showing::Veil{10, 10, std::vector<std::uint8_t>(10 * 10 * 4, 0)};
    showing->veil->rgba[(3 * 10 + 2) * 4 + 3] = 128;
    const std::vector<std::shared_ptr<const wv::Showing>> list{showing};
    shade.reveals = {list, 0.0};
    const float half = shade.at(cam, x, y);
    const float t = ((1.0f - 128.0f / 255.0f) - 0.15f) / 0.7f;
    EXPECT_NEAR(half, t * t * (3 - 2 * t), 1e-5f);
    // A dissolve ended 2 s after its start no longer shades.
    showing->started = wv::Showing::Started{-2.5, {}};
    EXPECT_FLOAT_EQ(shade.at(cam, x, y), 1.0f);
    showing->started.reset();

    // The minimap's shown layer of the map's size darkens too.
    auto& shown = ui::minimap::SHOWN.slot();
    shown.width = 10;
    shown.height = 10;
    shown.darkness.assign(100, 0);
    shown.darkness[3 * 10 + 2] = 255;
    EXPECT_FLOAT_EQ(shade.at(cam, x, y), 0.0f);
    shown = {};
    // No fog, or a fog that is off: clear.
    game.fog.enabled = false;
    EXPECT_FLOAT_EQ(shade.at(cam, x, y), 1.0f);
    EXPECT_FLOAT_EQ((wv::Shade{}.at(cam, x, y)), 1.0f);
}

TEST(SurfaceColor, TableAndCodesAbove14) {
    EXPECT_EQ(wv::surface_color(0), (gfx::Color{120 / 255.0f, 170 / 255.0f, 200 / 255.0f, 1}));
    EXPECT_EQ(wv::surface_color(9), (gfx::Color{52 / 255.0f, 70 / 255.0f, 52 / 255.0f, 1}));
    EXPECT_EQ(wv::surface_color(14), (gfx::Color{230 / 255.0f, 234 / 255.0f, 240 / 255.0f, 1}));
    const gfx::Color snow{250 / 255.0f, 250 / 255.0f, 1, 1};
    EXPECT_EQ(wv::surface_color(15), snow);
    EXPECT_EQ(wv::surface_color(200), snow);
}

TEST(InView, AFlatCameraRunsTheStepAsItIs) {
    const wv::Camera cam = flat(100, 80);
    int runs = 0;
    auto step = [&](const wv::Camera& c) {
        ++runs;
        EXPECT_EQ(c.scroll, cam.scroll);
        EXPECT_FALSE(wv::SCREEN_VIEW.slot());
    };
    wv::in_view(cam, step);
    EXPECT_EQ(runs, 1);
}

}  // namespace frame_ctx_tests
}  // namespace
