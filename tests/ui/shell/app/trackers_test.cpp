// The unit drag, the item pull and the pointer rest over the input layer.
#include <gtest/gtest.h>

#include "ui/input/input.h"
#include "ui/input/input_fixture.h"
#include "ui/input/pointer_trackers.h"

namespace {

// The drag, the pull, its drop flag and the rest are globals that outlive a test, so SetUp clears
// them. Nothing advances a tracker by itself: a test makes a frame with at() and then calls
// follow() or tick().
class Trackers : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        ui::unit_drag::drag() = {};
        ui::item_pull::state() = {};
        ui::item_pull::drop() = false;
        ui::rest::state() = {};
    }
    // A new frame with the pointer at (x, y) and the left button as given.
    void at(float x, float y, bool down) {
        next();
        in().mouse = {x, y};
        const bool was = in().button_down(gfx::MouseButton::Left);
        // Only a change is sent as a button event, so two calls with down true are one press and
        // then a held frame.
        if (down != was) button(gfx::MouseButton::Left, down);
        ui::input::begin_frame({});
    }
    std::optional<std::pair<std::uint8_t, ui::unit_drag::Source>> follow() {
        return ui::unit_drag::follow({}, 40.0f);
    }
    void start_drag(float x, float y) {
        auto& d = ui::unit_drag::drag();
        d = {};
        d.start = {x, y};
        d.kind = 3;
        d.source = {1, 2, 3, 4, 5, 6, 7, 8};
        d.moved = 0;
    }
};

TEST_F(Trackers, DragWithoutMovingIsAClick) {
    at(100, 100, true);
    start_drag(100, 100);
    // An offset of 3 and 4 is a distance of exactly 5, so the limit itself still counts as not
    // moved.
    at(103, 104, true);  // 5 px: not moved
    EXPECT_FALSE(follow());
    at(103, 104, false);
    EXPECT_FALSE(follow());
    // The phase went from 0 to 2 without passing 1, which is why the release returned nothing to
    // drop.
    EXPECT_EQ(ui::unit_drag::drag().moved, 2);
}

TEST_F(Trackers, MovedDragStaysMovedAndEndsWithItsSource) {
    at(100, 100, true);
    start_drag(100, 100);
    at(110, 100, true);
    EXPECT_FALSE(follow());
    at(101, 100, true);  // back within 5 px
    EXPECT_FALSE(follow());
    EXPECT_EQ(ui::unit_drag::drag().moved, 1);
    at(101, 100, false);
    const auto dropped = follow();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->first, 3);
    EXPECT_EQ(dropped->second[7], 8);
}

TEST_F(Trackers, ABlockedInputEndsTheDragAtOnce) {
    at(100, 100, true);
    start_drag(100, 100);
    at(120, 100, true);
    follow();
    ui::widgets::BLOCKED.slot() = true;
    at(120, 100, true);
    // The button is still held here: blocked input ends the drag like a release and hands out the
    // source.
    EXPECT_TRUE(follow());
    EXPECT_EQ(ui::unit_drag::drag().moved, 2);
}

TEST_F(Trackers, PullDropsOnlyAfterLeavingTheSlot) {
    at(15, 15, true);
    // The slot starts at 10 and is 20 wide, so it reaches to 30, and x = 40 below is outside.
    ui::item_pull::state() = {{10, 10, 20, 20}, 0};
    at(30, 30, true);  // the edge counts as inside
    ui::item_pull::tick();
    EXPECT_EQ(ui::item_pull::state().phase, 0);
    at(15, 15, false);
    ui::item_pull::tick();
    EXPECT_FALSE(ui::item_pull::drop()) << "let go inside its own slot";

    at(15, 15, true);
    ui::item_pull::state() = {{10, 10, 20, 20}, 0};
    at(40, 15, true);
    ui::item_pull::tick();
    EXPECT_EQ(ui::item_pull::state().phase, 1);
    at(15, 15, true);
    ui::item_pull::tick();
    // Coming back does not reset the phase, so a later release inside the slot is still a drop.
    EXPECT_EQ(ui::item_pull::state().phase, 1);
    at(15, 15, false);
    ui::item_pull::tick();
    EXPECT_TRUE(ui::item_pull::drop()) << "it left the slot once";
    at(15, 15, false);
    ui::item_pull::tick();
    EXPECT_FALSE(ui::item_pull::drop()) << "one frame only";
}

TEST_F(Trackers, RestKeepsThroughTwoPixelsOfJitter) {
    at(100, 100, false);
    ui::rest::tick();
    const double since = ui::rest::state().since;
    at(102, 100, false);
    ui::rest::tick();
    EXPECT_EQ(ui::rest::state().since, since);
    EXPECT_GT(ui::rest::resting_secs(), 0.0);
    // The distance counts from the resting place at 100, not from the last pointer position at
    // 102, so slow drift cannot go on unnoticed.
    at(102.1f, 100, false);
    ui::rest::tick();
    EXPECT_GT(ui::rest::state().since, since) << "2.1 px from where it rested";
    at(102.1f, 100, true);
    ui::rest::tick();
    EXPECT_FALSE(ui::rest::state().resting);
    EXPECT_EQ(ui::rest::resting_secs(), 0.0);
}

}  // namespace
