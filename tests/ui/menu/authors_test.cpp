// The authors window's credits scroll, its picture pair, where the credit
// lines go, and what closes the window.
#include "ui/menu/authors.h"

#include <gtest/gtest.h>

#include "../input/input_fixture.h"
#include "../kit/fake_text.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/chrome_fixture.h"

namespace {

namespace mm = ui::main_menu;

TEST(AuthorsScroll, ClampsAndForgetsTheNudgeOnReopening) {
    mm::Nudge stored;
    // At the start, scrolling up stays at 0.
    mm::Scroll s = mm::scroll_offset(stored, 10.0, 10.0, -48, 1000);
    EXPECT_FLOAT_EQ(s.offset, 0);
    EXPECT_FLOAT_EQ(s.nudge, 0);
    // Two seconds on: 70 px of automatic scroll plus a notch down.
    s = mm::scroll_offset(stored, 10.0, 12.0, 48, 1000);
    EXPECT_FLOAT_EQ(s.offset, 118);
    EXPECT_FLOAT_EQ(s.nudge, 48);
    s = mm::scroll_offset(stored, 10.0, 13.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 153);
    // Past the end it clamps, and the automatic scroll stays there.
    s = mm::scroll_offset(stored, 10.0, 13.0, 5000, 1000);
    EXPECT_FLOAT_EQ(s.offset, 1000);
    s = mm::scroll_offset(stored, 10.0, 14.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 1000);
    // Reopened: the old nudge belongs to another opening.
    s = mm::scroll_offset(stored, 20.0, 20.0, 0, 1000);
    EXPECT_FLOAT_EQ(s.offset, 0);
}

TEST(AuthorsCredits, PictureBytes) {
    const std::vector<std::uint8_t> alpha = {10, 200, 30, 1, 0, 0, 0, 9};
    const std::vector<std::uint8_t> colour = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto pair = mm::credit_bytes(alpha, 2, 1, colour, 2, 1);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->shade, (std::vector<std::uint8_t>{0, 0, 0, 200, 0, 0, 0, 0}));
    EXPECT_EQ(pair->colour, (std::vector<std::uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));
    EXPECT_FALSE(mm::credit_bytes(alpha, 2, 1, colour, 1, 2));
    EXPECT_FALSE(mm::credit_bytes({}, 65536, 0, {}, 65536, 0));
}

TEST(AuthorsColumns, SizesAndPlaces) {
    paint_test::FakeText text;  // half the size a character
    const std::vector<mm::CreditLine> lines = mm::credit_lines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0].text, "Morvek developer");
    EXPECT_FLOAT_EQ(lines[2].gap, 14);
    // One column per line lays them side by side: the height of the tallest.
    const mm::BlockSize side = mm::columns_size(lines.data(), lines.size(), lines.size(), 1);
    EXPECT_FLOAT_EQ(side.height, 1.3f * 20 + 14);
    const mm::BlockSize one = mm::columns_size(lines.data(), lines.size(), 1, 1);
    EXPECT_FLOAT_EQ(one.width, 0.5f * 20 * 21);  // "Thanks to the players"
    // Too wide a block shrinks as a whole, never below 0.3.
    EXPECT_FLOAT_EQ(mm::columns_scale(lines.data(), lines.size(), 1, {0, 0, one.width / 2, 1e4}, 1),
                    0.5f);
    EXPECT_FLOAT_EQ(mm::columns_scale(lines.data(), lines.size(), 1, {0, 0, 1, 1}, 1), 0.3f);
    // Beside a window with room to its right; below it on a narrow screen.
    const gfx::Rect window{100, 100, 594, 480};
    mm::LinesPlace p = mm::lines_place(window, 1280, 800, 1, 760, lines);
    EXPECT_EQ(p.columns, 1u);
    EXPECT_FLOAT_EQ(p.rect.x, 694 + 16);
    p = mm::lines_place({3, 10, 594, 480}, 600, 1400, 1, 1300, lines);
    EXPECT_FLOAT_EQ(p.rect.y, 490 + 16);
    EXPECT_GE(p.columns, 1u);
    const mm::BlockSize b = mm::columns_size(lines.data(), lines.size(), p.columns, 1);
    EXPECT_GE(std::min({1.0f, p.rect.h / b.height, p.rect.w / b.width}), 0.6f);
    if (p.columns > 1) {
        const mm::BlockSize fewer = mm::columns_size(lines.data(), lines.size(), p.columns - 1, 1);
        EXPECT_LT(std::min({1.0f, p.rect.h / fewer.height, p.rect.w / fewer.width}), 0.6f);
    }
}

// One frame of the window in a small offscreen window, with what the
// frame's input and the other widgets left.
class AuthorsClosing : public ui_test::InputTest {
  protected:
    pan_test::Frame pan_frame;
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(gfx_test::open_test_window(int(W), int(H)));
        sharp_test::reset_context();
        chrome_test::reset_chrome();
    }
    void TearDown() override {
        mm::SHOWN.slot().reset();
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::OUTSIDE_TAP.slot() = false;
        sharp_test::reset_context();
        chrome_test::reset_chrome();
        gfx::close_window();
        InputTest::TearDown();
    }
    struct Frame {
        const char* name;
        bool blocked = false;
        bool swallowed = false;
        bool outside_tap = false;
        std::optional<gfx::Key> key;
        bool click_in_box = false;
        bool click_on_ok = false;
        bool closes = false;
    };
    bool run(const Frame& f) {
        next();
        if (f.key) press(*f.key);
        if (f.click_in_box || f.click_on_ok) {
            const mm::Parts& at = mm::SHOWN.slot()->parts;
            const gfx::Rect& r = f.click_on_ok ? at.ok : at.box;
            in().mouse = {r.x + r.w / 2, r.y + r.h / 2};
            button(gfx::MouseButton::Left, true);
        } else {
            in().mouse = {1, 1};
        }
        ui::input::begin_frame({});
        ui::widgets::BLOCKED.slot() = f.blocked;
        ui::widgets::SWALLOWED.slot() = f.swallowed;
        ui::widgets::OUTSIDE_TAP.slot() = f.outside_tap;
        const bool closed = mm::authors_window(0.0);
        if (f.key) release(*f.key);
        if (f.click_in_box || f.click_on_ok) button(gfx::MouseButton::Left, false);
        return closed;
    }
    paint_test::FakeText text;
};

TEST_F(AuthorsClosing, KeysTapsAndClicks) {
    const Frame frames[] = {
        {.name = "nothing"},
        {.name = "Esc", .key = gfx::Key::Escape, .closes = true},
        {.name = "Esc while blocked", .blocked = true, .key = gfx::Key::Escape},
        {.name = "Esc while swallowed", .swallowed = true, .key = gfx::Key::Escape},
        {.name = "tap outside", .outside_tap = true, .closes = true},
        {.name = "tap outside while blocked", .blocked = true, .outside_tap = true},
        {.name = "Enter", .key = gfx::Key::Enter, .closes = true},
        {.name = "keypad Enter", .key = gfx::Key::KeypadEnter, .closes = true},
        {.name = "Enter while blocked", .blocked = true, .key = gfx::Key::Enter},
        {.name = "keypad Enter while swallowed", .swallowed = true, .key = gfx::Key::KeypadEnter},
        {.name = "click in the picture box", .click_in_box = true, .closes = true},
        {.name = "click on OK", .click_on_ok = true, .closes = true},
        {.name = "click on OK while blocked", .blocked = true, .click_on_ok = true},
    };
    ASSERT_FALSE(run(frames[0]));
    ASSERT_TRUE(mm::SHOWN.slot());
    for (const Frame& f : frames) EXPECT_EQ(run(f), f.closes) << f.name;
}

}  // namespace
