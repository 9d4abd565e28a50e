// Pan arithmetic: settling, the frame update, registered areas, the card
// grid, the menu backdrop's crop and photo mode's start values.
#include "ui/draw/pan.h"

#include "base/panic.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_retain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using ui::pan::FrameInput;
using ui::pan::Pan;

constexpr float BAR = 80.0f;

// An input at UI scale 1, where the design area is 960 x 720. Pointer, button, movement, dialogs
// and key keep their defaults for the test to set.
FrameInput frame(float w, float h, bool enabled = true) {
    FrameInput in;
    in.w = w;
    in.h = h;
    in.k = 1.0f;
    in.bar = BAR;
    in.enabled = enabled;
    return in;
}

TEST(PanSettle, RangesFollowTheOverflow) {
    struct Case {
        float w, h;
        gfx::Vec2 in, out;
    };
    // Sideways the offset may reach half the missing width either way: (960 - 860) / 2 = 50.
    // Vertically it runs from (h - bar) - 720 up to 0, since the content hangs from the top. At
    // height 760 there is no vertical pan although 760 - 80 is less than 720: half a bar of
    // overlap is accepted.
    for (const Case c : {
             Case{860, 800, {-500, 0}, {-50, 0}},  // 100 too narrow
             Case{860, 800, {500, 0}, {50, 0}},
             Case{860, 800, {20.5f, 0}, {21, 0}},  // half away from zero
             Case{860, 800, {-20.5f, 0}, {-21, 0}}, Case{1000, 800, {30, -30}, {0, 0}},  // fits
             Case{1000, 760, {0, -500}, {0, 0}},     // 720 + bar/2: no vertical pan
             Case{1000, 600, {0, -500}, {0, -200}},  // (600 - 80) - 720
             Case{1000, 600, {0, 40}, {0, 0}},       // anchored at the top
         }) {
        const gfx::Vec2 got = ui::pan::settle(c.in, c.w, c.h, 1.0f, BAR);
        EXPECT_EQ(got.x, c.out.x) << c.w << " x " << c.h << " from " << c.in.x;
        EXPECT_EQ(got.y, c.out.y) << c.w << " x " << c.h << " from " << c.in.y;
    }
}

TEST(PanUpdate, MiddleHoldMovesByThePointerAfterItsFirstFrame) {
    Pan pan;
    FrameInput in = frame(860, 600);
    in.pointer = {100, 100};
    // Gives the pan a pointer position before the button goes down.
    ui::pan::update(pan, in);
    in.button = true;
    in.pointer = {120, 90};
    // The pointer has moved by (20, -10) since the last update, but the press only sets the
    // starting point; otherwise the view would jump as the hold begins.
    ui::pan::update(pan, in);  // first frame of the hold: nothing moves
    EXPECT_EQ(pan.offset.x, 0.0f);
    EXPECT_EQ(pan.offset.y, 0.0f);
    in.pointer = {130, 70};
    ui::pan::update(pan, in);
    // Counted from the press at (120, 90): 130 - 120 = 10 and 70 - 90 = -20.
    EXPECT_EQ(pan.offset.x, 10.0f);
    EXPECT_EQ(pan.offset.y, -20.0f);
    in.pointer = {1000, 70};
    ui::pan::update(pan, in);
    EXPECT_EQ(pan.offset.x, 50.0f);  // clamped to half the overflow
    in.button = false;
    in.movement = {-5, 0};
    ui::pan::update(pan, in);
    // The clamped 50 is what was stored, not the far pointer's overshoot, so a movement of -5
    // takes effect at once.
    EXPECT_EQ(pan.offset.x, 45.0f);
}

TEST(PanUpdate, NewScreenOrDialogRecentresAClosingDialogKeeps) {
    Pan pan;
    FrameInput in = frame(860, 600);
    in.movement = {30, -40};
    ui::pan::update(pan, in);
    in.movement = {};
    in.dialogs = 1;
    // A rising dialog count recentres, a falling one does not. The offset made while the dialog
    // was open therefore survives its closing.
    ui::pan::update(pan, in);  // a dialog opens
    EXPECT_EQ(pan.offset.x, 0.0f);
    in.movement = {20, -10};
    ui::pan::update(pan, in);
    in.movement = {};
    in.dialogs = 0;
    ui::pan::update(pan, in);  // it closes
    EXPECT_EQ(pan.offset.x, 20.0f);
    EXPECT_EQ(pan.offset.y, -10.0f);
    in.key = 3;
    ui::pan::update(pan, in);  // another screen
    EXPECT_EQ(pan.offset.x, 0.0f);
    // The key is the same as in the last update, so this movement adds up instead of recentring.
    in.key = 3;
    in.movement = {20, 0};
    ui::pan::update(pan, in);
    in.enabled = false;
    // The movement of 20 is still set in the input, yet turning panning off wins and the offset
    // returns to 0.
    ui::pan::update(pan, in);
    EXPECT_EQ(pan.offset.x, 0.0f);
    EXPECT_FALSE(pan.dragging);
}

TEST(PanAreas, CutAtTheBar) {
    const float h = 600.0f;
    // Moved by (5, -20), the rectangle spans 480 to 540 and is cut at the bar's top, 520, leaving
    // 40.
    const gfx::Rect reaching =
        ui::pan::screen_rect({10, 500, 50, 60}, true, {5, -20}, true, h, BAR);
    EXPECT_EQ(reaching.x, 15.0f);
    EXPECT_EQ(reaching.y, 480.0f);
    EXPECT_EQ(reaching.h, 40.0f);  // bottom at 600 - 80
    // An area that does not pan ignores the offset. This one starts below 520, so its height
    // becomes 0 and not a negative number.
    const gfx::Rect below = ui::pan::screen_rect({10, 560, 50, 30}, false, {5, -20}, true, h, BAR);
    EXPECT_EQ(below.y, 560.0f);
    EXPECT_EQ(below.h, 0.0f);
    // A height that is not a number is treated as reaching down to the bar: 520 - 100 = 420.
    const gfx::Rect nan =
        ui::pan::screen_rect({0, 100, 10, std::nanf("")}, false, {}, true, h, BAR);
    EXPECT_EQ(nan.h, 420.0f);
    // With no bar over the screen the same kind of area keeps its full height.
    const gfx::Rect uncovered = ui::pan::screen_rect({0, 560, 10, 30}, false, {}, false, h, BAR);
    EXPECT_EQ(uncovered.h, 30.0f);
}

TEST(PanAreas, ClipSaturates) {
    EXPECT_FALSE(ui::pan::clip_for(false, 800, 600, 2, BAR));
    const auto clip = ui::pan::clip_for(true, 800.2f, 600, 1.5f, BAR);
    ASSERT_TRUE(clip);
    // The width rounds up, 800.2 * 1.5 = 1200.3 to 1201, and the height leaves out the bar: (600 -
    // 80) * 1.5 = 780.
    EXPECT_EQ(clip->w, 1201);
    EXPECT_EQ(clip->h, 780);
    const auto odd = ui::pan::clip_for(true, std::nanf(""), 1e30f, 1, BAR);
    ASSERT_TRUE(odd);
    // Converting a NaN or an oversized float to an integer is undefined in C++, so such sizes must
    // be pinned to 0 and to the largest value before the cast.
    EXPECT_EQ(odd->w, 0);
    EXPECT_EQ(odd->h, std::numeric_limits<std::int32_t>::max());
}

TEST(PanGrid, UnionOfTheCards) {
    // Pairs of row and column. The grid only views this vector, which therefore has to outlive it.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> places{{0, 0}, {0, 2}, {1, 1}};
    ui::pan::Grid grid;
    grid.origin = {10.4f, 20.0f};
    grid.step = {30.0f, 50.0f};
    grid.card = {28.0f, 40.0f};
    grid.last_row = 1;
    grid.places = places;
    auto area = ui::pan::grid_union(grid);
    ASSERT_TRUE(area);
    // Mirrored rows: row 0 is drawn at row 1.
    EXPECT_EQ(area->x, 10.0f);
    EXPECT_EQ(area->y, 20.0f);
    // Columns 0 to 2 are two steps of 30 plus one card of 28; the two rows are one step of 50 plus
    // a card of 40.
    EXPECT_EQ(area->w, 60.0f + 28.0f);
    EXPECT_EQ(area->h, 50.0f + 40.0f);
    // Row 0 is now drawn at the top. With only its two cards left, the union is one card high and
    // starts at the origin.
    grid.front_first = true;
    grid.places = std::span(places).first(2);
    area = ui::pan::grid_union(grid);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->y, 20.0f);
    EXPECT_EQ(area->h, 40.0f);
    grid.places = {};
    // No cards give no area, not an empty rectangle at the origin.
    EXPECT_FALSE(ui::pan::grid_union(grid));
}

TEST(PanBackdrop, CropsOfTheMenuPicture) {
    // A window wider than the picture: 15/112 of the excess from the top.
    auto r = ui::pan::backdrop_source(800, 600, 1000, 500, true);
    ASSERT_TRUE(r);
    // The window is twice as wide as high, so 800 of the picture's width needs 400 of its 600
    // rows. Of the 200 spare rows, 26.8 rounded to 27 are cut from the top.
    EXPECT_EQ(r->x, 0.0f);
    EXPECT_EQ(r->y, std::round(200.0f * 0.13392857f));
    EXPECT_EQ(r->w, 800.0f);
    EXPECT_EQ(r->h, 400.0f);
    // A picture wider than the window: the sides cut equally.
    r = ui::pan::backdrop_source(800, 600, 1000, 1000, true);
    ASSERT_TRUE(r);
    // A square window takes 600 x 600 and leaves 800 - 600 = 200 columns, 100 a side.
    EXPECT_EQ(r->x, 100.0f);
    EXPECT_EQ(r->w, 600.0f);
    EXPECT_EQ(r->h, 600.0f);
    // Frame off: a landscape window shows the whole picture; a portrait one is cut.
    EXPECT_FALSE(ui::pan::backdrop_source(800, 600, 1000, 500, false));
    r = ui::pan::backdrop_source(800, 600, 500, 1000, false);
    ASSERT_TRUE(r);
    // A 500 x 1000 window shows half as much width as height: 600 / 2 = 300.
    EXPECT_EQ(r->w, 300.0f);
    EXPECT_FALSE(ui::pan::backdrop_source(0, 600, 500, 1000, true));
}

// The menu's pitch is trimmed and capped at 75, and text that is no number gives 55. Photo pitch
// stays within 8 to 89.9 and falls back to its second argument.
TEST(PanPhoto, ClampsAndYawWrap) {
    EXPECT_EQ(ui::pan::view_pitch(std::nullopt), 55.0f);
    EXPECT_EQ(ui::pan::view_pitch(" 90 "), 75.0f);
    EXPECT_EQ(ui::pan::view_pitch("x"), 55.0f);
    EXPECT_EQ(ui::pan::photo_pitch("2", 55), 8.0f);
    EXPECT_EQ(ui::pan::photo_pitch("95", 55), 89.9f);
    EXPECT_EQ(ui::pan::photo_pitch(std::nullopt, 40), 40.0f);
    // Yaw wraps into the range above -180 up to and including 180: 190 - 360 = -170, and -180
    // becomes 180. An infinite yaw cannot be wrapped and gives 0, not the fallback of 30.
    EXPECT_EQ(ui::pan::photo_yaw("190", 0), -170.0f);
    EXPECT_EQ(ui::pan::photo_yaw("-180", 0), 180.0f);
    EXPECT_EQ(ui::pan::photo_yaw("540", 0), 180.0f);
    EXPECT_EQ(ui::pan::photo_yaw(std::nullopt, 30), 30.0f);
    EXPECT_EQ(ui::pan::photo_yaw("inf", 30), 0.0f);
}

// A 64 x 48 window under the UI scale 0.1: the design area is 96 x 72.
TEST(PanWindow, CameraShiftsDrawingAndUnpannedDoesNot) {
    ASSERT_TRUE(gfx_test::open_test_window(64, 48));
    gfx::next_frame();
    gfx::set_default_camera();
    gfx::clear_background(gfx::BLACK);

    FrameInput in = frame(64, 48);
    in.k = 0.1f;
    in.bar = 8;
    // Within the limits of this window, 16 sideways and (48 - 8) - 72 = -32 upwards, so the
    // movement is not clamped.
    in.movement = {10, -10};
    pan_test::FakeInput input;
    ui::pan::begin_frame(in, input);
    EXPECT_TRUE(ui::pan::CAMERA.slot());
    gfx::draw_rectangle(20, 20, 4, 4, {1, 0, 0, 1});
    // Drawn with the camera set aside; the check after it shows that the camera is back for
    // whatever follows.
    ui::pan::unpanned([] { gfx::draw_rectangle(40, 30, 4, 4, {0, 1, 0, 1}); });
    EXPECT_TRUE(ui::pan::CAMERA.slot());
    ui::pan::cover_bar();
    EXPECT_TRUE(ui::sharp::retain::CLIP.slot().set);
    // Ends the camera, the scissor and the clip left by cover_bar, so none of them affects the
    // next frame or the read-back below.
    ui::pan::end_frame();
    EXPECT_FALSE(ui::pan::CAMERA.slot());
    EXPECT_FALSE(ui::pan::ON.slot());
    EXPECT_FALSE(gfx::scissor());
    EXPECT_FALSE(ui::sharp::retain::CLIP.slot().set);

    const gfx::Image shot = gfx::read_screen();
    const float s = gfx::dpi_scale();
    const auto at = [&](float x, float y) {
        return shot.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s)) >>
               8;
    };
    // The red square lands on (30, 10) to (34, 14). Its unmoved place must be black, and the green
    // one must be where it was drawn.
    EXPECT_EQ(at(31, 11), 0xff0000u);  // (20, 20) moved by (10, -10)
    EXPECT_EQ(at(21, 21), 0x000000u);
    EXPECT_EQ(at(41, 31), 0x00ff00u);
    *ui::pan::PAN.slot().borrow() = Pan{};
    gfx::close_window();
}

// A registering input side, the pointer on the bar's top row, a press down.
pan_test::FakeInput recording_input() {
    pan_test::FakeInput in;
    in.drag = true;
    // The bar starts at 600 - 80 = 520 in the 800 x 600 frames, so 530 lies on it.
    in.y = 530.0f;
    in.press = true;
    return in;
}

TEST(PanAreas, RegisteredOnlyWhenTheDesignAreaOverflows) {
    pan_test::FakeInput input = recording_input();
    ui::pan::COVER.slot() = false;
    // 960 x 720 fits: no drag or window areas, no cover; pull sources always.
    ui::pan::begin_frame(frame(960, 720, false), input);
    ui::pan::drag_source({0, 0, 10, 10});
    ui::pan::window_area({0, 0, 10, 10});
    ui::pan::pull_source({1, 2, 3, 4}, {0, 7});
    ui::pan::cover_bar();
    EXPECT_FALSE(ui::pan::COVER.slot());
    ASSERT_EQ(input.areas.size(), 1u);
    EXPECT_EQ(input.areas[0].second.tag, 0);
    EXPECT_EQ(input.swallowed, 0);

    // 800 x 600 overflows: each kind registers, the cover swallows a bar press.
    input.areas.clear();
    ui::pan::begin_frame(frame(800, 600, false), input);
    ui::pan::drag_source({0, 0, 10, 10});
    ui::pan::window_area({0, 0, 10, 10});
    // Panning is switched off in this frame too: the areas depend on the design area not fitting,
    // not on the switch.
    ASSERT_EQ(input.areas.size(), 2u);
    EXPECT_EQ(input.areas[0].second.tag, 4);
    EXPECT_EQ(input.areas[1].second.tag, 2);
    ui::pan::COVER.slot() = false;
    ui::sharp::retain::CLIP.slot() = {};
    ui::pan::cover_bar();
    EXPECT_TRUE(ui::pan::COVER.slot());
    EXPECT_EQ(input.swallowed, 1);  // 530 is below 600 - 80
    EXPECT_FALSE(ui::pan::on_bar(519, false, 0, 600, BAR));
    EXPECT_TRUE(ui::pan::on_bar(540, true, -20, 600, BAR));

    // Item-drag controls off: no drag area.
    input.areas.clear();
    input.drag = false;
    ui::pan::drag_source({0, 0, 10, 10});
    EXPECT_TRUE(input.areas.empty());

    ui::pan::end_frame();
    // The frame and the pan are shared slots that outlive the test, so they are put back for the
    // next one.
    ui::pan::FRAME.slot() = {};
    *ui::pan::PAN.slot().borrow() = Pan{};
}

// Outside a frame nothing is handed to register with or to ask: the areas and
// the bar's cover stop the program rather than go nowhere.
TEST(PanAreas, OutsideAFrameTheyStop) {
    pan_test::FakeInput input;
    // A frame is begun and ended first, so its input was known once. The calls must still stop,
    // and the empty list at the end shows that none of them reached that old input.
    ui::pan::begin_frame(frame(800, 600, false), input);
    ui::pan::end_frame();
    EXPECT_THROW(ui::pan::drag_source({0, 0, 10, 10}), base::Panic);
    EXPECT_THROW(ui::pan::window_area({0, 0, 10, 10}), base::Panic);
    EXPECT_THROW(ui::pan::pull_source({0, 0, 10, 10}, {0, 0}), base::Panic);
    EXPECT_THROW(ui::pan::cover_bar(), base::Panic);
    EXPECT_FALSE(ui::pan::COVER.slot());
    EXPECT_TRUE(input.areas.empty());
    ui::pan::FRAME.slot() = {};
    *ui::pan::PAN.slot().borrow() = Pan{};
}

}  // namespace
