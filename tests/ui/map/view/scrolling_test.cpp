// The map's scrolling and panning: the speed option, the step in pixels, the
// key and edge directions, the bounds of the edge and what stops a scroll or
// a drag.
#include "ui/map/view/scrolling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rules/save/load_helpers.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/map/camera/camera.h"
#include "ui/map/view/map_view.h"

namespace {

namespace wv = ui::world_view;

// scroll_divisor falls in a straight line from 2 at speed 0 to 0.5 at speed 100, so speed 50 gives
// 2 - 1.5 x 0.5 = 1.25. The x step is the milliseconds over the divisor. The y step first scales
// them by 11 / 16 and is rounded to a whole pixel: 25 ms give 17.1875, then 17.1875 / 1.25 =
// 13.75, so 14.
TEST(Scroll, SpeedOptionGivesPixelsPerFrame) {
    struct Case {
        std::optional<std::string_view> speed;
        std::int64_t ms;
        float px, py;
    };
    const Case cases[] = {
        {"100", 16, 32.0f, 22.0f},         // 16 / 0.5, 11 / 0.5
        {"0", 16, 8.0f, 6.0f},             // 16 / 2, rint(5.5) ties to even
        {std::nullopt, 16, 32.0f, 22.0f},  // missing reads as 100
        {"50", 0, 0.0f, 0.0f},
        {"50", 25, 20.0f, 14.0f},  // 25 / 1.25, rint(13.75)
    };
    for (const Case& c : cases) {
        const gfx::Vec2 p = wv::scroll_pixels(c.ms, wv::scroll_divisor(c.speed));
        EXPECT_EQ(p.x, c.px) << c.speed.value_or("none") << " " << c.ms;
        EXPECT_EQ(p.y, c.py) << c.speed.value_or("none") << " " << c.ms;
    }
}

TEST(Scroll, EdgesWithinTheMarginAndNeverOffTheScreen) {
    const gfx::Vec2 screen{1280, 800};
    const float m = 4.6875f;
    struct Case {
        gfx::Vec2 p;
        gfx::Vec2 d;
    };
    // With a margin of 4.6875 the left band ends below x = 5 and the right one begins at 1280 -
    // 4.6875 = 1275.3125, which takes in 1277. The axes are judged apart, so a corner gives both
    // directions. A pointer past the screen gives none, even though it is also beyond the band's
    // inner limit.
    const Case cases[] = {
        {{3, 400}, {-1, 0}}, {{5, 400}, {0, 0}},    {{1277, 400}, {1, 0}},
        {{640, 3}, {0, -1}}, {{640, 797}, {0, 1}},  {{2, 2}, {-1, -1}},
        {{-1, 400}, {0, 0}}, {{1281, 400}, {0, 0}}, {{640, 801}, {0, 0}},
    };
    for (const Case& c : cases) {
        const gfx::Vec2 d = wv::edge_dir(c.p, screen, m);
        EXPECT_EQ(d.x, c.d.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ(d.y, c.d.y) << c.p.x << "," << c.p.y;
    }
}

class Scrolling : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        ui::display::SCALE.store(1.0f);
        game = load_test::demo_game();
        // The middle of the screen is outside the edge bands, so the pointer adds no direction
        // until a test moves it.
        ui::widgets::POINTER.slot() = gfx::Vec2{640, 400};
        ui::widgets::HELD_KEY.slot().reset();
        ui::widgets::BLOCKED.slot() = false;
        ui::chrome::set_option_override("ScrollSpeed", std::string("100"));
    }
    // These slots outlive the fixture, so values left in them would reach the tests that run later
    // in the same process.
    void TearDown() override {
        ui::widgets::POINTER.slot().reset();
        ui::widgets::HELD_KEY.slot().reset();
        ui::chrome::set_option_override("ScrollSpeed", std::nullopt);
        ui::display::SCALE.store(0.0f);
        ui::frame_state::SCREEN.slot() = {};
    }
    // Until something scrolls or drags, view_override is unset and the view is centred on the
    // hero's position.
    gfx::Vec2 centre() const {
        return view.view_override.value_or(gfx::Vec2{game.pos.first, game.pos.second});
    }
    // The view centre moved, in map units.
    gfx::Vec2 moved(gfx::Vec2 before) const {
        const gfx::Vec2 now = centre();
        return {now.x - before.x, now.y - before.y};
    }
    // A row's height in map units depends on the grid, so a vertical step in pixels has to be
    // scaled by it before it can be compared with a move of the centre.
    float row() const {
        return game.world.map.grid == rules::map::Grid::Square ? rules::map::SQUARE_ROW
                                                               : rules::map::HEX_ROW;
    }
    // Asks the camera for the size of a tile at the present zoom and centre, so the drag test
    // needs no fixed pixel size.
    float tile_px() const { return wv::Camera::looking_at(game, view.zoom, centre()).tile_px; }
    rules::game::Game game;
    wv::MapView view;
};

TEST_F(Scrolling, KeysAndEdgesAddAndTheSpeedFollowsTheOption) {
    // Start from the middle of the map so that the camera's bounds keep out.
    view.view_override = gfx::Vec2{static_cast<float>(game.world.map.width) / 2.0f,
                                   static_cast<float>(game.world.map.height) / 3.0f};
    gfx::Vec2 before = centre();
    ui::widgets::HELD_KEY.slot() = ui::widgets::keys::RIGHT;
    wv::scroll(game, view, 16, {});
    // 32 pixels of the older game's art: one tile at zoom 1.
    EXPECT_NEAR(moved(before).x, 1.0f, 1e-4f);
    EXPECT_NEAR(moved(before).y, 0.0f, 1e-4f);

    before = centre();
    // The right key is still held and 1278 lies in the right edge's band, so the two directions
    // add up to 2 and the step doubles to 64 pixels, or two tiles.
    ui::widgets::POINTER.slot() = gfx::Vec2{1278, 400};
    wv::scroll(game, view, 16, {});
    EXPECT_NEAR(moved(before).x, 2.0f, 1e-4f);  // d.x = 2

    before = centre();
    ui::widgets::HELD_KEY.slot().reset();
    ui::widgets::POINTER.slot() = gfx::Vec2{640, 400};
    ui::chrome::set_option_override("ScrollSpeed", std::string("0"));
    // With the key and the edge out of play, the direction passed in is the one source of
    // movement. A row is 22 pixels of the art high, so 6 pixels make 6 / 22 of a row.
    wv::scroll(game, view, 16, {0.0f, 1.0f});
    EXPECT_NEAR(moved(before).x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved(before).y, 6.0f / 22.0f * row(), 1e-4f);  // rint(5.5) = 6
}

TEST_F(Scrolling, NothingWhileAShowIsQueuedOrAWidgetHoldsTheInput) {
    ui::widgets::HELD_KEY.slot() = ui::widgets::keys::LEFT;
    // A null entry is enough here, as what counts is that the queue is not empty.
    view.shows.push_back(nullptr);
    wv::scroll(game, view, 16, {1.0f, 0.0f});
    wv::pan(game, view, {40.0f, 0.0f});
    EXPECT_FALSE(view.view_override);
    view.shows.clear();
    ui::widgets::BLOCKED.slot() = true;
    wv::scroll(game, view, 16, {1.0f, 0.0f});
    wv::pan(game, view, {40.0f, 0.0f});
    EXPECT_FALSE(view.view_override);
    ui::widgets::BLOCKED.slot() = false;
    // Nothing to do leaves the override unset too.
    ui::widgets::HELD_KEY.slot().reset();
    // A call with no movement must not write the override: once set, it replaces the hero's
    // position as the view's centre.
    wv::scroll(game, view, 16, {});
    wv::pan(game, view, {0.0f, 0.0f});
    EXPECT_FALSE(view.view_override);
}

TEST_F(Scrolling, ADragMovesTheMapWithThePointerWithinTheBounds) {
    view.view_override = gfx::Vec2{static_cast<float>(game.world.map.width) / 2.0f,
                                   static_cast<float>(game.world.map.height) / 3.0f};
    const gfx::Vec2 before = centre();
    const float px = tile_px();
    // The map follows the pointer, so the centre moves the opposite way: 32 pixels to the right
    // take it 32 / px to the left.
    wv::pan(game, view, {32.0f, -16.0f});
    EXPECT_NEAR(moved(before).x, -32.0f / px, 1e-4f);
    EXPECT_NEAR(moved(before).y, 16.0f / px, 1e-4f);
    // A drag far past the map's corner is cut back by the camera.
    wv::pan(game, view, {1e6f, 1e6f});
    // The first huge drag has already brought the centre to the bound, so repeating it must leave
    // exactly the same position, with no drift.
    const gfx::Vec2 held = centre();
    wv::pan(game, view, {1e6f, 1e6f});
    EXPECT_EQ(centre().x, held.x);
    EXPECT_EQ(centre().y, held.y);
}

}  // namespace
