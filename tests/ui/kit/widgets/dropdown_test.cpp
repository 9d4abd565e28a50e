// The dropdown: opening its list on a click, the pick arriving next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../input/input_fixture.h"
#include "../kit_seam.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

class Dropdown : public kit_test::KitTest {
  protected:
    // A frame of the screen and the open list after it, as the app shell runs them.
    w::Choice frame(float x, float y, std::optional<bool> down = {}) {
        next();
        in().mouse = {x, y};
        if (down) button(gfx::MouseButton::Left, *down);
        input::begin_frame({});
        w::track_held_key();
        const w::Choice c = w::dropdown("Colour", 10, 10, 150, current, items);
        if (c.changed) current = c.value;
        if (w::popup_open() && w::popup_frame()) {
            w::POPUP.slot().reset();
            w::CLAIMED.slot() = true;
        }
        return c;
    }

    std::int64_t current = 2;
    std::vector<w::PopupItem> items = {{1, "red"}, {2, "green"}, {3, "blue"}};
};

TEST_F(Dropdown, PickArrivesNextFrame) {
    frame(50, 20);
    EXPECT_EQ(seam_.drawn.back().text, "green");
    frame(50, 20, true);
    EXPECT_FALSE(w::popup_open());
    frame(50, 20, false);  // the click (on the release) opens the list
    ASSERT_TRUE(w::popup_open());
    EXPECT_EQ(w::POPUP.slot()->rect, (gfx::Rect{10, 34, 220, 96}));

    // A press on "blue" (the third row) picks it and closes the list.
    const w::Choice picked = frame(50, 34 + 26 + 44 + 5, true);
    EXPECT_FALSE(picked.changed);
    EXPECT_FALSE(w::popup_open());
    EXPECT_EQ(current, 2);
    const w::Choice next_frame = frame(50, 34 + 26 + 44 + 5, false);
    EXPECT_TRUE(next_frame.changed);
    EXPECT_EQ(current, 3);
    EXPECT_FALSE(w::PICKED.slot());

    // Picking the current key again changes nothing.
    frame(50, 20, true);
    frame(50, 20, false);
    ASSERT_TRUE(w::popup_open());
    frame(50, 34 + 26 + 44 + 5, true);
    EXPECT_FALSE(frame(50, 34 + 26 + 44 + 5, false).changed);
    EXPECT_EQ(current, 3);
}

TEST_F(Dropdown, ShownTextIsCutWhole) {
    current = 99;  // no item: its decimal form
    frame(300, 300);
    EXPECT_EQ(seam_.drawn.back().text, "99");
    items = {{99, std::string(20, 'x')}};  // 150 - 24 leaves room for 12
    frame(300, 300);
    EXPECT_EQ(seam_.drawn.back().text, std::string(12, 'x'));
    EXPECT_EQ(seam_.drawn.back().x, 15.0f);
    EXPECT_EQ(seam_.drawn.back().y, 27.0f);
}

}  // namespace
