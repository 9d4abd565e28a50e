// The watched map in scripted frames over the demo game inside a watch
// area: following and free viewing, its zoom keys, the tilted view's keys
// under the hero camera; the trailer camera with nothing set; the
// performance test's pans.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/game/routes.h"
#include "rules/save/load_helpers.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/window_input.h"
#include "ui/display/display_follow.h"
#include "ui/map/camera/camera.h"
#include "ui/map/camera/trailer_in_force.h"
#include "ui/map/view/map_view.h"
#include "ui/map/view/view_state.h"
#include "ui/map/view/watch_map.h"

namespace {

namespace wv = ui::world_view;

class WatchMap : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::frame_state::SCREEN.slot() = {800.0f, 600.0f, 1.0f};
        switches_ = ui::display::map_switches();
        game = load_test::demo_game();
        game.path.clear();
        wv::TILT_PITCH.slot() = std::nanf("");
        wv::TILT_YAW.slot() = std::nanf("");
        wv::TILT_YAW_SHOWN.slot() = std::nanf("");
        wv::AUTO_PAUSED = false;
    }
    void TearDown() override {
        ui::display::map_switches() = switches_;
        wv::WATCH_AREA.slot().reset();
        wv::TILT_PITCH.slot() = std::nanf("");
        wv::TILT_YAW.slot() = std::nanf("");
        wv::TILT_YAW_SHOWN.slot() = std::nanf("");
        WindowInput::TearDown();
    }
    // One frame inside a 640 x 400 watch area with `key` pressed.
    void frame(bool follow, std::optional<gfx::Key> key = std::nullopt) {
        next();
        if (key) press(*key);
        ui::input::begin_frame({});
        wv::WATCH_AREA.slot() = gfx::Rect{0, 0, 640, 400};
        wv::watch_map(game, nullptr, view, follow, 16);
        wv::WATCH_AREA.slot().reset();
        if (key) release(*key);
    }
    rules::game::Game game;
    wv::MapView view;

  private:
    ui::display::MapSwitches switches_;
};

TEST_F(WatchMap, FreeViewingStartsAtTheStandingHerosTileCentre) {
    const rules::map::Tile t = rules::game::tile(game);
    const auto [cx, cy] = game.world.map.center(t.x, t.y);
    // The shown point off the tile's centre: a standing hero is followed by
    // his tile.
    game.pos = {cx + 0.3f, cy - 0.2f};
    frame(true);
    EXPECT_FALSE(view.view_override);
    frame(false);
    ASSERT_TRUE(view.view_override);
    EXPECT_NEAR(view.view_override->x, cx, 1e-3);
    EXPECT_NEAR(view.view_override->y, cy, 1e-3);
    // Following again lets the free centre go.
    frame(true);
    EXPECT_FALSE(view.view_override);
}

TEST_F(WatchMap, OneZoomStepAPressAndNoHomeKey) {
    frame(true);
    ASSERT_EQ(view.zoom_step, 0);
    EXPECT_NEAR(view.zoom, 1.0f, 1e-5);
    frame(true, static_cast<gfx::Key>('='));
    EXPECT_EQ(view.zoom_step, 1);
    EXPECT_NEAR(view.zoom, 1.1f, 1e-5);
    frame(true, static_cast<gfx::Key>('0'));
    EXPECT_EQ(view.zoom_step, 1);
    frame(true, static_cast<gfx::Key>('-'));
    EXPECT_EQ(view.zoom_step, 0);
    // A locked zoom stays home whatever the keys do.
    ui::display::map_switches().zoom_locked = true;
    ui::display::map_switches().home_zoom = 1.5f;
    frame(true, static_cast<gfx::Key>('='));
    EXPECT_NEAR(view.zoom, 1.5f, 1e-5);
}

TEST_F(WatchMap, TheHeroCameraKeepsItsPitchButTurns) {
    ui::display::map_switches().tilt_view = true;
    ui::display::map_switches().first_person = true;
    frame(true);
    const float pitch = wv::TILT_PITCH.slot();
    frame(true, gfx::Key::PageDown);
    frame(true, gfx::Key::PageUp);
    EXPECT_TRUE(std::isnan(pitch) ? std::isnan(wv::TILT_PITCH.slot())
                                  : wv::TILT_PITCH.slot() == pitch);
    const float yaw = wv::TILT_YAW.slot();
    frame(true, static_cast<gfx::Key>('q'));
    EXPECT_NEAR(wv::TILT_YAW.slot(), yaw - 45.0f, 1e-4);
    EXPECT_TRUE(wv::AUTO_PAUSED.load());
    // Without the hero camera Page Down tilts by 5 within 35 .. 75.
    ui::display::map_switches().first_person = false;
    frame(true, gfx::Key::PageDown);
    EXPECT_NEAR(wv::TILT_PITCH.slot(), 60.0f, 1e-4);
}

TEST_F(WatchMap, NoTrailerCameraWithNothingSet) {
    EXPECT_EQ(wv::trailer_camera(), nullptr);
}

TEST_F(WatchMap, BenchmarkPansReachTheNearestAllowedCentres) {
    wv::WATCH_AREA.slot() = gfx::Rect{0, 0, 640, 400};
    const std::array<float, 4> path = wv::bench_pan_path(game, 1.0f);
    const float left = path[0], right = path[1], row = path[2], cells = path[3];
    const wv::Camera cam = wv::Camera::looking_at(game, 1.0f, {left, row});
    EXPECT_NEAR(cells, 640.0f / cam.tile_px, 1e-3);
    EXPECT_LE(left, right);
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, static_cast<float>(game.world.map.width));
    // A look far beyond either end stops at the path's ends.
    view.zoom = 1.0f;
    wv::bench_pan_look(game, view, -1e6f, row);
    ASSERT_TRUE(view.view_override);
    EXPECT_NEAR(view.view_override->x, left, 1e-3);
    wv::bench_pan_look(game, view, 1e6f, row);
    EXPECT_NEAR(view.view_override->x, right, 1e-3);
    EXPECT_NEAR(view.view_override->y, row, 1e-3);
}

}  // namespace
