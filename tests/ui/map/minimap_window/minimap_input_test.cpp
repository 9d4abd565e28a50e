// The minimap window in scripted frames over the demo game: the frame ring
// moves it to a corner, a double press on an inner edge resets its size, a
// drag resizes it, and a press on the picture asks for a map point.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "rules/game/shown.h"
#include "rules/save/load_helpers.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/window_input.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/scene/frame_ctx.h"

namespace {

namespace mm = ui::minimap;

class MinimapInput : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        shot_ = ui::clock::SHOT.load();
        ui::clock::SHOT.store(true);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        game = load_test::demo_game();
        mm::reset();
        mm::DRAG.slot().reset();
        mm::MOVE.slot().reset();
        mm::LAST_PRESS.slot() = -1.0 / 0.0;
    }
    void TearDown() override {
        mm::reset();
        mm::DRAG.slot().reset();
        mm::MOVE.slot().reset();
        mm::MINI_TEX.slot().reset();
        ui::clock::SHOT.store(shot_);
        WindowInput::TearDown();
    }
    // One frame with the pointer at `at`, the left button down or not and
    // pressed this frame or not.
    std::optional<gfx::Vec2> frame(gfx::Vec2 at, bool down, bool pressed = false) {
        next();
        in().mouse = at;
        if (pressed) {
            button(gfx::MouseButton::Left, false);
            next();
            in().mouse = at;
            button(gfx::MouseButton::Left, true);
        } else {
            button(gfx::MouseButton::Left, down);
        }
        ui::input::begin_frame({});
        ui::widgets::SWALLOWED.slot() = false;
        ui::clock::FRAMES.fetch_add(1);
        mm::ViewShown view;
        view.rect = {0, 0, 10, 10};
        return mm::window(game, nullptr, AREA, view, ui::world_view::surface_color);
    }
    gfx::Rect outer() const {
        return mm::outer_at(game.world.map.width, game.world.map.height, AREA, ui::chrome::k());
    }
    static constexpr gfx::Rect AREA{0, 0, 1280, 720};
    rules::game::Game game;

  private:
    bool shot_ = false;
};

TEST_F(MinimapInput, TheRingMovesItToTheCornerOfItsCentre) {
    const gfx::Rect o = outer();
    const gfx::Vec2 ring{o.x + o.w * 0.5f, o.y + 3};
    EXPECT_FALSE(frame(ring, true, true));
    ASSERT_TRUE(mm::MOVE.slot());
    EXPECT_FALSE(frame({ring.x - 900, ring.y + 500}, true));
    EXPECT_TRUE(mm::under_pointer(game.world.map, AREA));
    frame({ring.x - 900, ring.y + 500}, false);
    EXPECT_FALSE(mm::MOVE.slot());
    EXPECT_EQ(mm::CORNER.slot(), mm::Corner::BottomLeft);
}

TEST_F(MinimapInput, ADoublePressOnAnEdgeResetsTheSize) {
    mm::SIZE.slot() = std::array<float, 2>{300, 300};
    const gfx::Rect o = outer();
    const gfx::Vec2 edge{o.x, o.y + o.h * 0.5f};  // the left edge, top right corner
    frame(edge, true, true);
    ASSERT_TRUE(mm::DRAG.slot());
    // Dragging left widens; the size follows the map's aspect.
    frame({edge.x - 100, edge.y}, true);
    ASSERT_TRUE(mm::SIZE.slot());
    EXPECT_GT((*mm::SIZE.slot())[0], 300.0f);
    frame({edge.x - 100, edge.y}, false);
    EXPECT_FALSE(mm::DRAG.slot());
    // Dragging far right stops at the floor.
    const gfx::Rect wide = outer();
    const gfx::Vec2 again{wide.x, wide.y + wide.h * 0.5f};
    ui::clock::FRAMES.fetch_add(100);
    frame(again, true, true);
    frame({again.x + 2000, again.y}, true);
    EXPECT_GE((*mm::SIZE.slot())[0], 120.0f);
    frame(again, false);
    // Two presses within 0.4 s: the default size, no resize.
    const gfx::Rect now = outer();
    const gfx::Vec2 e2{now.x, now.y + now.h * 0.5f};
    ui::clock::FRAMES.fetch_add(100);
    frame(e2, true, true);
    frame(e2, false);
    frame(e2, true, true);
    EXPECT_FALSE(mm::SIZE.slot());
    EXPECT_FALSE(mm::DRAG.slot());
}

TEST_F(MinimapInput, APressOnThePictureGivesTheMapPoint) {
    const gfx::Rect o = outer();
    const mm::PictureRect p =
        mm::picture_rect(o, ui::chrome::k(), game.world.map.width, game.world.map.height);
    const float row = game.world.map.grid.kind() == rules::map::Grid::Hex ? rules::map::HEX_ROW
                                                                          : rules::map::SQUARE_ROW;
    const auto got = frame({p.rect.x + p.cell * 0.5f, p.rect.y + p.cell * 1.5f}, true, true);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, 0.0f, 1e-3);
    EXPECT_NEAR(got->y, row, 1e-3);
    // Held and dragged: still moving the view.
    EXPECT_TRUE(frame({p.rect.x + p.cell * 4.5f, p.rect.y + p.cell * 0.5f}, true));
    // Released, or on the frame ring: none.
    EXPECT_FALSE(frame({p.rect.x + p.cell * 4.5f, p.rect.y + p.cell * 0.5f}, false));
    EXPECT_FALSE(frame({o.x + o.w * 0.5f, o.y + 3}, true, true));
}

// Ten armies on open ground with the fog off, one named wider than a row.
void ten_armies(rules::game::Game& game) {
    game.fog.enabled = false;
    const rules::world::Army first = game.world.armies.front();
    game.world.armies.clear();
    for (std::int32_t i = 0; game.world.armies.size() < 10 && i < 400; ++i) {
        rules::world::Army a = first;
        const rules::map::Tile t{i % 20, i / 20};
        if (game.world.location_at(t)) continue;
        const auto [x, y] = game.world.map.center(t.x, t.y);
        a.pos = {x, y};
        a.name = game.world.armies.empty() ? std::string(60, 'W') : "";
        game.world.armies.push_back(a);
    }
    ASSERT_EQ(rules::game::visible_armies(game).size(), 10u);
}

TEST_F(MinimapInput, TheArmyListFitsItsRoomAndScrollsOneEntryAFrame) {
    const gfx::Rect o = outer();
    const float k = ui::chrome::k();
    const float rh = std::max(std::round(18.0f * k), 14.0f);
    const float top = o.y + o.h + 4.0f * k;
    // No visible army, then no room for one row.
    game.world.armies.clear();
    EXPECT_FALSE(mm::list_area(game, o, 800));
    ten_armies(game);
    EXPECT_FALSE(mm::list_area(game, o, top + 4.0f * k + rh - 1.0f));
    // Room for four rows of ten; room for more than ten is ten rows.
    const float four = top + 4.0f * k + 4.5f * rh;
    const auto list = mm::list_area(game, o, four);
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(list->h, 4.0f * rh);
    EXPECT_FLOAT_EQ(mm::list_area(game, o, top + 4.0f * k + 30.0f * rh)->h, 10.0f * rh);

    // The wheel over the list: one entry a frame, from 0 to 6 at most.
    mm::LIST_TOP.slot() = 0;
    const gfx::Vec2 over{list->x + 30, list->y + rh * 1.5f};
    for (int i = 0; i < 9; ++i) {
        next();
        in().mouse = over;
        in().wheel = {0, -3};
        ui::input::begin_frame({});
        EXPECT_FALSE(mm::army_list(game, o, four, "An army"));
    }
    EXPECT_EQ(mm::LIST_TOP.slot(), 6u);
    next();
    in().mouse = over;
    in().wheel = {0, 2};
    ui::input::begin_frame({});
    mm::army_list(game, o, four, "An army");
    EXPECT_EQ(mm::LIST_TOP.slot(), 5u);
    EXPECT_TRUE(mm::list_under_pointer(game, o, four));

    // A press on the second row shown gives the centre of that army's tile.
    next();
    in().mouse = over;
    in().wheel = {0, 0};
    button(gfx::MouseButton::Left, true);
    ui::input::begin_frame({});
    const auto got = mm::army_list(game, o, four, "An army");
    ASSERT_TRUE(got);
    const rules::map::Tile t = game.world.armies[6].tile(game.world.map);
    const auto [cx, cy] = game.world.map.center(t.x, t.y);
    EXPECT_NEAR(got->x, cx, 1e-4);
    EXPECT_NEAR(got->y, cy, 1e-4);
    mm::LIST_TOP.slot() = 0;
}

TEST_F(MinimapInput, LongNamesAreCutAtCodePoints) {
    const std::string cut = mm::fit_name(std::string(60, 'W'), 12.0f, 120.0f);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_LT(cut.size(), 60u);
    const std::string ru = mm::fit_name("Войско Северного Предела и его союзников", 12.0f, 90.0f);
    EXPECT_EQ(ru.substr(ru.size() - 3), "\xE2\x80\xA6");
    // Whole two-byte letters only before the ellipsis.
    const std::string body = ru.substr(0, ru.size() - 3);
    EXPECT_NE(static_cast<unsigned char>(body.back()) & 0xC0, 0xC0);
    EXPECT_EQ(mm::fit_name("Ox", 12.0f, 500.0f), "Ox");
}

}  // namespace
