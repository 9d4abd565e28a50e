// The open popup list drawn over the screen by the app's frame, with the
// screen's blocked input set aside while it runs.
#include <gtest/gtest.h>

#include <vector>

#include "rules/content/content.h"
#include "ui/core/fake_host.h"
#include "ui/install/game_import.h"
#include "ui/kit/kit_seam.h"
#include "ui/menu/screen.h"
#include "ui/shell/app/app.h"

namespace {

namespace w = ui::widgets;

class AppPopup : public kit_test::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        app.continue_checked = true;
        // The popup is drawn over whatever screen is up; the main menu would
        // draw into a window these frames do not have.
        app.table.main_menu = [](ui::AppContext&, ui::FrameContext&, ui::screens::MainMenu&) {
            return ui::main_menu::Answer::None;
        };
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        KitTest::TearDown();
    }
    // One frame of the app with the pointer at (x, y), the left button
    // going down when asked.
    void frame_at(float x, float y, bool down) {
        next();
        in().mouse = {x, y};
        if (down) button(gfx::MouseButton::Left, true);
        app.frame(host);
    }

    ui_test::FakeHost host;
    ui::App app;
    const std::vector<w::PopupItem> items{{1, "One"}, {2, "Two"}, {3, "Three"}};
};

TEST_F(AppPopup, TheListIsDrawnAndAClickOutsideClosesIt) {
    w::open_list("Pick", {10, 10, 200, 24}, 1, items, 1.0f);
    w::CLAIMED.slot() = false;
    frame_at(100, 40, false);
    ASSERT_TRUE(w::popup_open()) << "the list stays while nothing is clicked";
    EXPECT_FALSE(w::CLAIMED.slot());
    EXPECT_FALSE(w::BLOCKED.slot()) << "the screen's blocking is put back";
    frame_at(700, 500, true);
    EXPECT_FALSE(w::popup_open());
    EXPECT_TRUE(w::CLAIMED.slot()) << "the click that closed it is taken";
    EXPECT_FALSE(w::PICKED.slot());
}

TEST_F(AppPopup, APickClosesTheListWithItsValue) {
    w::open_list("Pick", {10, 10, 200, 24}, 1, items, 1.0f);
    const gfx::Rect r = w::POPUP.slot()->rect;
    const float row_y = r.y + w::POPUP.slot()->header_height + 0.5f * w::POPUP.slot()->row_height;
    frame_at(r.x + 20, row_y, true);
    EXPECT_FALSE(w::popup_open());
    ASSERT_TRUE(w::PICKED.slot());
    EXPECT_EQ(w::PICKED.slot()->id, w::field_id("Pick"));
}

}  // namespace
