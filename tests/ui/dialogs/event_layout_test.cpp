// Measuring the event window over a fixed-advance face: every character is
// half the font size wide.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/event_window.h"
#include "ui/kit/fake_text.h"

namespace {

namespace dialog = ui::dialog;
using dialog::Dialog;

// The fake face works simply by being a member: it is built before each test body and goes after
// TearDown. Tests therefore measure text without loading a font.
struct EventLayoutTest : ::testing::Test {
    // Both values are stored on each call, so a later call that leaves out dp puts the density
    // back to 0. A touch test has to pass it again when it turns the screen.
    void screen(float w, float h, float dp = 0.0f) {
        ui::frame_state::SCREEN.slot() = {w, h, 1.0f};
        ui::display::DP.store(dp);
    }
    void TearDown() override {
        ui::frame_state::SCREEN.slot() = {};
        ui::display::DP.store(0.0f);
        ui::display::LARGE_WINDOWS.store(false);
    }
    static Dialog with_unit() {
        Dialog d = Dialog::make("T");
        d.picture = dialog::Picture{dialog::Picture::Unit{1}};
        return d;
    }
    paint_test::FakeText face;
};

// Values near a whole number move to it and others stay: 1.12 and 0.9 become 1 and 2.2 becomes 2,
// while 1.3 and 2.4 are kept.
TEST_F(EventLayoutTest, Snapping) {
    struct Case {
        float x, want;
    };
    const Case cases[] = {{1.05f, 1.0f}, {1.3f, 1.3f}, {0.9f, 1.0f}, {0.5f, 0.5f},
                          {2.4f, 2.4f},  {2.2f, 2.0f}, {1.12f, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(dialog::snap(c.x), c.want) << c.x;
    screen(640, 900);
    // The limit is 628 / 634, about 0.99. Snapping that to 1 would make the 634-unit window wider
    // than the room left for it, so the fit must win over the snap.
    EXPECT_LE(dialog::base_scales().s, (640.0f - 12.0f) / 634.0f);
}

// With no content the box falls to its least height of 92, the whole window is 119 + 92 = 211
// high, and the wrap width is 634 - 38 - 40 = 556.
TEST_F(EventLayoutTest, TitleOnly) {
    screen(1920, 1080);
    const dialog::EventLayout l = dialog::event_layout(Dialog::make("Only"), 1, 1, 634, false);
    EXPECT_EQ(l.width, 634);
    EXPECT_EQ(l.box_h, 92);
    EXPECT_EQ(l.height, 119 + 92);
    EXPECT_EQ(l.total_lines, 0u);
    EXPECT_FALSE(l.has_picture);
    EXPECT_FLOAT_EQ(l.wrap_width, 634 - 38 - 40);
}

TEST_F(EventLayoutTest, CaptionsKeepThreeLines) {
    screen(1920, 1080);
    Dialog d = with_unit();
    // At size 11 / 0.72 a character is 7.64 px: 12 fit the 92-px picture.
    d.caption = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";
    // Two four-letter words take 9 characters and a third would make 14, over the 12 that fit. Ten
    // words would need five rows, so the third row ends in an ellipsis for the two that are
    // dropped.
    const dialog::EventLayout l = dialog::event_layout(d, 1, 1, 634, false);
    ASSERT_EQ(l.caption_rows.size(), 3u);
    EXPECT_EQ(l.caption_rows[0], "aaaa bbbb");
    EXPECT_TRUE(l.caption_rows[2].ends_with("…"));
    EXPECT_FLOAT_EQ(l.caption_h, (3 * 19 + 7) / 1.0f);
    EXPECT_FLOAT_EQ(l.side_column, 92 + 14);
    // One long word stands alone and is shortened.
    const auto lone = dialog::caption_lines("abcdefghijklmnopqrstuvwxyz ab", 92, 11 / 0.72f);
    ASSERT_EQ(lone.size(), 2u);
    // Eleven letters and the ellipsis make up the 12 characters that fit. The next word then
    // starts a row of its own.
    EXPECT_EQ(lone[0], "abcdefghijk…");
    EXPECT_EQ(lone[1], "ab");
    // At size 10 the ellipsis alone is 5 wide, more than the width of 1, and it is still returned.
    // In the next check 15 holds three characters, two letters and the ellipsis; Cyrillic letters
    // take two bytes, so the cut has to count characters.
    EXPECT_EQ(dialog::ellipsize_to("жжжжж", 1, 10), "…");
    EXPECT_EQ(dialog::ellipsize_to("жж жж", 15, 10), "жж…");
}

// Three resources on an upright touch screen take two rows of 104, the second only partly filled.
// The same dialog on the sideways screen fits them into one.
TEST_F(EventLayoutTest, UprightTouchReport) {
    screen(600, 1000, 2.0f);
    Dialog d = Dialog::make("R");
    d.report = true;
    for (int i = 0; i < 3; ++i) d.resources.emplace_back(dialog::Resource::Gold, "g");
    const dialog::EventLayout l = dialog::event_layout(d, 1, 1, 480, true);
    EXPECT_FLOAT_EQ(l.resources_h, 2 * 104);
    screen(1000, 600, 2.0f);  // sideways: one row
    EXPECT_FLOAT_EQ(dialog::event_layout(d, 1, 1, 480, true).resources_h, 104);
}

TEST_F(EventLayoutTest, RowsBesideAFlowingPicture) {
    screen(600, 1000, 2.0f);
    Dialog d = with_unit();
    std::string text;
    for (int i = 0; i < 60; ++i) text += "word ";
    d.text = text;
    const dialog::EventLayout l = dialog::event_layout(d, 1, 1, 480, true);
    // The row checks below mean something only when the text really flows around the picture, so
    // the test stops here otherwise.
    ASSERT_TRUE(l.stacked && l.wraps_picture);
    EXPECT_FLOAT_EQ(l.picture_w, 115);  // 92 enlarged by 1.25
    const float narrow = l.wrap_width - l.picture_column;
    // A row counts as beside the picture while its top lies above the picture block plus 8 units
    // of space.
    const float reach = l.picture_block_h + 8;
    ASSERT_GT(l.rows.size(), 8u);
    const float char_w = 0.5f * l.font_size;
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const float w = char_w * static_cast<float>(l.rows[i].text.size());
        // Rows beside the picture must fit the narrow width, and rows below must go past it, which
        // shows that the full width is used again. The last row is left out of the second check
        // because it may be short.
        if (static_cast<float>(i) * l.line_height < reach) {
            EXPECT_LE(w, narrow) << i;
        } else if (i + 1 < l.rows.size()) {
            EXPECT_GT(w, narrow) << i;
        }
    }
    // The box must hold the whole picture block and 32 units of padding, even if the text ends
    // sooner.
    EXPECT_FLOAT_EQ(l.box_h >= l.picture_block_h + 32 ? 1 : 0, 1);
}

TEST_F(EventLayoutTest, TinyRoomStillShowsALine) {
    screen(1920, 200);
    Dialog d = Dialog::make("T");
    for (int i = 0; i < 30; ++i) d.lines.push_back("line");
    // The least box holds 60 units of lines; at text scale 4 not even one.
    const dialog::EventLayout l = dialog::event_layout(d, 1, 4, 634, false);
    // All 30 lines still count in the total; only the visible number shrinks.
    EXPECT_EQ(l.total_lines, 30u);
    EXPECT_EQ(l.visible_lines, 1u);
    EXPECT_EQ(l.box_h, 92);
    // A room for several lines but not all.
    screen(1920, 600);
    const dialog::EventLayout some = dialog::event_layout(d, 1, 1, 634, false);
    EXPECT_LT(some.visible_lines, 30u);
    // 32 units of the box are padding, and only whole lines count in the rest, so a line that
    // would be cut at the lower edge is not shown.
    EXPECT_EQ(some.visible_lines,
              static_cast<std::size_t>(std::floor((some.box_h - 32) / some.line_height)));
}

TEST_F(EventLayoutTest, LargeWindowsNarrowToTheContent) {
    screen(1920, 1080);
    ui::display::LARGE_WINDOWS.store(true);
    Dialog d = Dialog::make("T");
    d.lines.push_back("short");
    // measure chooses width and scale itself, unlike event_layout, which is handed both. One short
    // line gives the window no reason to be wide, so it ends at 338.
    const dialog::EventLayout l = dialog::measure(d);
    EXPECT_FLOAT_EQ(l.width, 338);
    EXPECT_GE(l.scale, dialog::base_scales().opx - 0.5f);
}

}  // namespace
