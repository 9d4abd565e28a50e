// The map camera's rules over scripted frames: the fitted zoom and its steps,
// the tilted view's turns, pitch and easing, the centring glide, the right
// drag and its stop, and the compass's place.
#include "ui/map/view/camera_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/map/view/map_view.h"

namespace {

namespace wv = ui::world_view;
namespace cc = ui::world_view::camera_control;

TEST(Camera, FittedZoom) {
    // A small map fits at more than 0.4: held at 0.4.
    EXPECT_FLOAT_EQ(cc::fitted_zoom({1280, 640}, 1.0f, 20, 20, 0.6875f), 0.4f);
    // A big one: the tighter side decides.
    const float fit = cc::fitted_zoom({1280, 640}, 1.0f, 400, 100, 0.6875f);
    EXPECT_FLOAT_EQ(fit, 1280.0f / (400 * 32 * 0.9375f));
    // Never below 0.01; no size: 0.4.
    EXPECT_FLOAT_EQ(cc::fitted_zoom({100, 100}, 1.0f, 100000, 100000, 0.6875f), 0.01f);
    EXPECT_FLOAT_EQ(cc::fitted_zoom({0, 640}, 1.0f, 400, 100, 0.6875f), 0.4f);
    EXPECT_FLOAT_EQ(cc::fitted_zoom({1280, 640}, 1.0f, 0, 100, 0.6875f), 0.4f);
    EXPECT_FLOAT_EQ(cc::fitted_zoom({1280, NAN}, 1.0f, 40, 10, 0.6875f), 0.4f);
}

TEST(Camera, ZoomStepsStayBetweenFitAndFour) {
    struct Case {
        const char* what;
        std::int32_t step;
        cc::ZoomInput in;
        float zoom;
    };
    const std::vector<Case> cases{
        {"= moves two steps", 0, {0.0f, 1, false}, 1.21f},
        {"a notch one step", 0, {1.0f, 0, false}, 1.1f},
        {"a big wheel still one step", 0, {-7.0f, 0, false}, 1.0f / 1.1f},
        {"- two steps out", 0, {0.0f, -1, false}, 1.0f / 1.21f},
        {"out stops above the fit", -8, {0.0f, -1, false}, std::pow(1.1f, -9.0f)},
        {"in stops at four", 14, {1.0f, 1, false}, std::pow(1.1f, 14.0f)},
        {"0 goes home", -9, {0.0f, 0, true}, 1.0f},
        {"a step out of range is clamped", 40, {}, std::pow(1.1f, 14.0f)},
    };
    for (const Case& c : cases) {
        const std::int32_t step = cc::step_zoom(c.step, 0.4f, 1.0f, c.in);
        EXPECT_NEAR(cc::zoom_of(step, 0.4f, 1.0f), c.zoom, 1e-4f) << c.what;
    }
    // Pressing zoom out over and over never goes below the fitted 0.4.
    std::int32_t step = 0;
    for (int i = 0; i < 20; ++i) step = cc::step_zoom(step, 0.4f, 1.0f, {0.0f, -1, false});
    EXPECT_GE(cc::zoom_of(step, 0.4f, 1.0f), 0.4f);
    EXPECT_LT(cc::zoom_of(step, 0.4f, 1.0f), 0.4f * 1.1f);
    // A home zoom other than 1 scales every step.
    EXPECT_NEAR(cc::zoom_of(cc::step_zoom(0, 0.4f, 2.0f, {1.0f, 0, false}), 0.4f, 2.0f), 2.2f,
                1e-4f);
}

TEST(Camera, TurnsPitchAndHeading) {
    EXPECT_FLOAT_EQ(cc::turned_yaw(170.0f, 1), -145.0f);
    EXPECT_FLOAT_EQ(cc::turned_yaw(-170.0f, -1), 145.0f);
    EXPECT_FLOAT_EQ(cc::turned_yaw(135.0f, 1), 180.0f);
    EXPECT_FLOAT_EQ(cc::turned_yaw(0.0f, 3), 135.0f);
    EXPECT_FLOAT_EQ(cc::wrap_deg(-180.0f), 180.0f);
    EXPECT_FLOAT_EQ(cc::wrap_deg(540.0f), 180.0f);
    // The pitch floor, and the first Page Down from the unset pitch.
    EXPECT_FLOAT_EQ(cc::moved_pitch(35.0f, -1, 55.0f), 35.0f);
    EXPECT_FLOAT_EQ(cc::moved_pitch(NAN, 1, 55.0f), 60.0f);
    EXPECT_FLOAT_EQ(cc::moved_pitch(75.0f, 1, 55.0f), 75.0f);
    // Facing: up the map is 0, right is -90; too short a step faces nowhere.
    EXPECT_NEAR(*cc::heading_yaw({0.0f, -1.0f}), 0.0f, 1e-4f);
    EXPECT_NEAR(*cc::heading_yaw({1.0f, 0.0f}), -90.0f, 1e-4f);
    EXPECT_NEAR(*cc::heading_yaw({0.0f, 1.0f}), 180.0f, 1e-4f);
    EXPECT_FALSE(cc::heading_yaw({0.0005f, 0.0f}));
}

TEST(Camera, YawEasesTheShortWayRound) {
    // From 170 to -170 the way is +20 through 180, not -340.
    const float one = cc::ease_yaw(-170.0f, 170.0f, 1000.0 / 60.0, 12.0f);
    EXPECT_GT(one, 170.0f);
    EXPECT_NEAR(one, 170.0f + 20.0f * (1.0f - std::exp(-12.0f / 60.0f)), 1e-3f);
    // The slower automatic rate moves less in the same frame.
    EXPECT_LT(cc::ease_yaw(90.0f, 0.0f, 16.0, 5.0f), cc::ease_yaw(90.0f, 0.0f, 16.0, 12.0f));
    // Close enough lands on the target.
    EXPECT_FLOAT_EQ(cc::ease_yaw(10.0f, 9.96f, 16.0, 12.0f), 10.0f);
    float shown = 0.0f;
    for (int i = 0; i < 240; ++i) shown = cc::ease_yaw(-135.0f, shown, 1000.0 / 60.0, 5.0f);
    EXPECT_FLOAT_EQ(shown, -135.0f);
}

TEST(Camera, CentringGlideTakesNineTenthsOfASecond) {
    const wv::Glide glide{10.0, {0.0f, 0.0f}};
    const gfx::Vec2 hero{100.0f, 50.0f};
    EXPECT_EQ(cc::centring_at(glide, 10.0, hero).centre, (gfx::Vec2{0.0f, 0.0f}));
    const cc::GlidePoint half = cc::centring_at(glide, 10.45, hero);
    EXPECT_NEAR(half.centre.x, 50.0f, 0.2f);
    EXPECT_FALSE(half.done);
    EXPECT_FALSE(cc::centring_at(glide, 10.898, hero).done);
    const cc::GlidePoint end = cc::centring_at(glide, 10.9, hero);
    EXPECT_TRUE(end.done);
    EXPECT_EQ(end.centre, hero);
}

TEST(Camera, RightDragAndItsStop) {
    struct Frame {
        bool press, down, held;
        gfx::Vec2 pointer;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        bool stop;
        std::optional<gfx::Vec2> moved;  // of the last frame
    };
    const std::vector<Case> cases{
        {"press and release in place",
         {{true, true, false, {100, 100}}, {false, false, false, {100, 100}}},
         true,
         std::nullopt},
        {"4 pixels is still a stop",
         {{true, true, false, {100, 100}},
          {false, true, false, {104, 100}},
          {false, false, false, {104, 100}}},
         true,
         std::nullopt},
        {"5 pixels drags",
         {{true, true, false, {100, 100}}, {false, true, false, {105, 100}}},
         false,
         gfx::Vec2{5, 0}},
        {"once moving, back under 4 still drags",
         {{true, true, false, {100, 100}},
          {false, true, false, {110, 100}},
          {false, true, false, {101, 100}}},
         false,
         gfx::Vec2{1, 0}},
        {"released after dragging is no stop",
         {{true, true, false, {100, 100}},
          {false, true, false, {110, 100}},
          {false, false, false, {110, 100}}},
         false,
         std::nullopt},
        {"a widget taking the input is no stop",
         {{true, true, false, {100, 100}}, {false, true, true, {100, 100}}},
         false,
         std::nullopt},
        {"no press, nothing",
         {{false, true, false, {100, 100}}, {false, true, false, {150, 100}}},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        wv::Drag drag;
        cc::DragStep step;
        bool stopped = false;
        for (const Frame& fr : c.frames) {
            step = cc::drag_step(drag, {fr.press, fr.down, fr.held, fr.pointer, {7.0f, 8.0f}});
            stopped = stopped || step.stop;
        }
        EXPECT_EQ(stopped, c.stop) << c.what;
        EXPECT_EQ(step.moved, c.moved) << c.what;
    }
    // The press keeps the view centre the drag moves from.
    wv::Drag drag;
    (void)cc::drag_step(drag, {true, true, false, {3, 4}, {7.0f, 8.0f}});
    EXPECT_EQ(drag.centre, (gfx::Vec2{7.0f, 8.0f}));
    EXPECT_EQ(drag.state, wv::Drag::PRESSED);
}

TEST(Camera, CompassTakesTheFirstFreePlace) {
    const cc::CompassFrame frame{{1280, 720}, 1.0f, 0.0f, 0.0f, 40.0f};
    // Right of the bar, centred on its height.
    const auto first = cc::compass_place(frame, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (gfx::Rect{1120 + 8, 640 + 20, 40, 40}));
    // A wide window leaves room left and right; a minimap over the right
    // places sends it to the left of the bar.
    const std::vector<gfx::Rect> minimap{{1100, 400, 180, 320}};
    const auto second = cc::compass_place(frame, minimap);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (gfx::Rect{160 - 8 - 40, 660, 40, 40}));
    // With the bar filling the width the sides are off screen; above it.
    const cc::CompassFrame narrow{{960, 720}, 1.0f, 0.0f, 0.0f, 40.0f};
    EXPECT_EQ(*cc::compass_place(narrow, {}), (gfx::Rect{920, 640 - 8 - 40, 40, 40}));
    // The minimap over the right corner passes on to the left one above the bar.
    const std::vector<gfx::Rect> right{{700, 300, 260, 420}};
    EXPECT_EQ(*cc::compass_place(narrow, right), (gfx::Rect{0, 592, 40, 40}));
    // Everything taken: no compass.
    const std::vector<gfx::Rect> all{{0, 0, 960, 720}};
    EXPECT_FALSE(cc::compass_place(narrow, all));
}

}  // namespace
