// The popup list: placement, filtering, wheel, picking, touch drags, closing.
#include "ui/kit/widgets/popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../input/input_fixture.h"
#include "../kit_seam.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

std::vector<w::PopupItem> numbered(int n) {
    std::vector<w::PopupItem> items;
    for (int i = 0; i < n; ++i) items.push_back({i, "Item " + std::to_string(i)});
    return items;
}

class Popups : public kit_test::KitTest {
  protected:
    // A new frame with the pointer at (x, y), the left button going down
    // or up, and a wheel turn.
    void at(float x, float y, std::optional<bool> down = {}, float wheel = 0) {
        next();
        in().mouse = {x, y};
        in().wheel = {0, wheel};
        if (down) button(gfx::MouseButton::Left, *down);
        input::begin_frame({});
        w::track_held_key();
    }
    static w::Popup& popup() { return *w::POPUP.slot(); }
};

TEST_F(Popups, Placement) {
    const std::vector<w::PopupItem> items = numbered(30);
    w::take_focus("other");
    w::open_list("Pick", {10, 10, 200, 24}, 20, items, 1.0f);
    ASSERT_TRUE(w::popup_open());
    EXPECT_TRUE(w::CLAIMED.slot());
    EXPECT_FALSE(w::FOCUS.slot());
    EXPECT_EQ(popup().first, 14u);  // rows 14 to 25 around item 20
    EXPECT_EQ(popup().rows, 12u);
    EXPECT_EQ(popup().rect, (gfx::Rect{10, 34, 220, 294}));
    EXPECT_EQ(popup().id, w::field_id("Pick"));

    struct Case {
        gfx::Rect box;
        std::size_t count;
        float sh;
        float dp;
        gfx::Rect want;
        std::size_t rows;
    };
    const Case cases[] = {
        {{700, 500, 100, 24}, 30, 600, 0, {580, 206, 220, 294}, 12},  // above, kept on screen
        {{10, 100, 100, 24}, 30, 300, 0, {10, 0, 220, 294}, 12},      // no room: top 0
        {{10, 100, 300, 24}, 2, 600, 0, {10, 124, 300, 74}, 2},
        {{0, 0, 100, 48}, 5, 600, 2, {0, 48, 360, 488}, 4},  // touch: rows of 96
        // Touch near the bottom: above, with the rows that fit there.
        {{0, 400, 100, 48}, 12, 600, 2, {0, 8, 360, 392}, 3},
    };
    for (const Case& c : cases) {
        const w::Placement p = w::place_list(c.box, c.count, 0, 800, c.sh, c.dp, 1.0f);
        EXPECT_EQ(p.rect, c.want) << c.box.y;
        EXPECT_EQ(p.rows, c.rows) << c.box.y;
    }
    EXPECT_EQ(w::place_list({0, 0, 10, 10}, 30, 3, 800, 600, 0, 1).first, 0u);
    EXPECT_EQ(w::place_list({0, 0, 10, 10}, 1, 0, 800, 600, 0, 1).rows, 1u);
}

TEST(PopupMatches, Filters) {
    const std::vector<w::PopupItem> items = {
        {12, "twelve"}, {5, "a12b"}, {112, "x"}, {7, "12"}, {3, "\xd0\xb6\xd1\x83\xd0\xba"}};
    EXPECT_EQ(w::popup_matches(items, "12"), (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(w::popup_matches(items, ""), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(w::popup_matches(items, "TWEL"), (std::vector<std::size_t>{0}));
    // "ЖУ" finds "жук".
    EXPECT_EQ(w::popup_matches(items, "\xd0\x96\xd0\xa3"), (std::vector<std::size_t>{4}));
    EXPECT_EQ(w::popup_matches(items, "112"), (std::vector<std::size_t>{2}));
}

TEST_F(Popups, FilterWheelAndPick) {
    const std::vector<w::PopupItem> items = numbered(30);
    w::open_list("Pick", {10, 10, 200, 24}, 20, items, 1.0f);
    at(100, 100, {}, -1);
    EXPECT_FALSE(w::popup_frame());
    EXPECT_EQ(popup().first, 17u);
    EXPECT_TRUE(ui::widgets::KEYBOARD_WANTED.slot());
    at(100, 100, {}, -1);
    w::popup_frame();
    EXPECT_EQ(popup().first, 18u);  // the last full page
    at(100, 100, {}, 1);
    w::popup_frame();
    EXPECT_EQ(popup().first, 15u);

    // Typing filters; Control held drops the typing.
    at(100, 100);
    in().chars = U"2";
    w::popup_frame();
    EXPECT_EQ(popup().filter, "2");
    EXPECT_EQ(popup().first, 0u);  // 12 matches: all fit
    next();
    press(gfx::Key::LeftControl);
    in().chars = U"9";
    input::begin_frame({});
    w::popup_frame();
    EXPECT_EQ(popup().filter, "2");
    release(gfx::Key::LeftControl);

    // A press on a row picks it and closes: rows from y 34 + 26, 22 high.
    at(100, 34 + 26 + 22 + 5, true);  // the second match: item 12
    EXPECT_TRUE(w::popup_frame());
    EXPECT_EQ(w::PICKED.slot(), (w::Picked{w::field_id("Pick"), 12}));
}

TEST_F(Popups, HeaderAndLabelsAreCutWhole) {
    // 220 wide: texts are cut to 204 pixels, 20 characters.
    std::string long_label;
    for (int i = 0; i < 25; ++i) long_label += "\xd0\xb6";  // "ж"
    const std::vector<w::PopupItem> items = {{1, long_label}, {2, "short"}};
    w::open_list("Pick", {10, 10, 200, 24}, 0, items, 1.0f);
    at(500, 500);
    w::popup_frame();
    ASSERT_EQ(seam_.drawn.size(), 3u);
    EXPECT_EQ(seam_.drawn[0].text, "type to filter");
    EXPECT_EQ(seam_.drawn[0].y, 34 + 19);
    EXPECT_EQ(seam_.drawn[1].text, long_label.substr(0, 40));
    EXPECT_EQ(seam_.drawn[1].x, 18);
    EXPECT_EQ(seam_.drawn[2].text, "short");
    EXPECT_EQ(seam_.drawn[2].y, 34 + 26 + 22 + 16);

    seam_.drawn.clear();
    at(500, 500);
    in().chars = U"\u0416" + std::u32string(30, U'q');
    w::popup_frame();
    ASSERT_EQ(seam_.drawn.size(), 1u);  // nothing matches
    EXPECT_EQ(seam_.drawn[0].text, "filter: \xd0\x96qqqqqqqqqqq");
}

TEST_F(Popups, FilterLimitAndClosing) {
    const std::vector<w::PopupItem> items = numbered(3);
    w::open_list("Pick", {10, 10, 200, 24}, 0, items, 1.0f);
    at(100, 50);
    in().chars = std::u32string(41, U'z');
    w::popup_frame();
    EXPECT_EQ(popup().filter, std::string(40, 'z'));

    at(700, 500, true);  // outside
    EXPECT_TRUE(w::popup_frame());
    EXPECT_FALSE(w::PICKED.slot());
    at(700, 500, false);
    at(20, 36, true);  // the panel's edge counts as inside
    EXPECT_FALSE(w::popup_frame());
    at(20, 36, false);
    next();
    press(gfx::Key::Escape);
    input::begin_frame({});
    EXPECT_TRUE(w::popup_frame());
    release(gfx::Key::Escape);
    at(20, 36);
    w::OUTSIDE_TAP.slot() = true;
    EXPECT_TRUE(w::popup_frame());
}

TEST_F(Popups, TouchDragScrollsAndTapPicks) {
    ui::display::DP.store(1.0f);  // rows of 48; the screen is 600 high
    const std::vector<w::PopupItem> items = numbered(30);
    w::open_list("Pick", {10, 10, 200, 24}, 0, items, 1.0f);
    ASSERT_TRUE(popup().touch);
    const float top = popup().rect.y + popup().header_height;
    const float limit = 12.0f / 1080.0f * 600.0f;

    // A short tap on the second row picks it.
    at(100, top + 48 + 10, true);
    EXPECT_FALSE(w::popup_frame());
    at(100 + limit / 2, top + 48 + 10, false);
    EXPECT_TRUE(w::popup_frame());
    EXPECT_EQ(w::PICKED.slot(), (w::Picked{w::field_id("Pick"), 1}));

    // A drag up by two rows scrolls by two and never picks.
    w::PICKED.slot().reset();
    w::open_list("Pick", {10, 10, 200, 24}, 0, items, 1.0f);
    at(100, top + 200, true);
    w::popup_frame();
    at(100, top + 200 - 96);
    w::popup_frame();
    EXPECT_EQ(popup().first, 2u);
    at(100, top + 200 - 96, false);
    EXPECT_FALSE(w::popup_frame());
    EXPECT_FALSE(w::PICKED.slot());
    EXPECT_EQ(popup().first, 2u);

    // The keyboard is asked for by a press on the filter line and dropped
    // once the on-screen keyboard went away.
    EXPECT_FALSE(popup().keyboard);
    at(100, popup().rect.y + 5, true);
    w::popup_frame();
    EXPECT_TRUE(popup().keyboard);
    at(100, top + 60, false);
    w::popup_frame();
    EXPECT_TRUE(popup().keyboard);
    ui::display::KEYBOARD_CLOSED.store(true);
    at(100, top + 60);
    w::popup_frame();
    EXPECT_FALSE(popup().keyboard);
}

}  // namespace
