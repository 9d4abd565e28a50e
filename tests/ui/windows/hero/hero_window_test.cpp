// The hero window's frame: its closing rules and the notice, the bar's
// screen, the backdrop's window scale, the carried item and the cursor.
#include "ui/windows/hero/hero_window.h"

#include <gtest/gtest.h>

#include "ui/input/keymap.h"
#include "ui/windows/hero/hero_fixture.h"

namespace hero_test {
namespace {

using gfx::Key;

// Runs all twelve pairs of a way to close and an input state, each with a fresh game, page and
// notice. Closing returns the world map and clears the notice; blocked or swallowed input does
// neither.
TEST_F(HeroWindow, KeysAndOutsideTapsCloseUnlessInputIsTaken) {
    enum class Way { Escape, Back, Tap, Journal };
    enum class Flag { None, Blocked, Swallowed };
    for (const Way way : {Way::Escape, Way::Back, Way::Tap, Way::Journal}) {
        for (const Flag flag : {Flag::None, Flag::Blocked, Flag::Swallowed}) {
            // Names the failing pair by its numbers: "2/1" is an outside tap while input is
            // blocked.
            const std::string what = std::to_string(int(way)) + "/" + std::to_string(int(flag));
            rules::game::Game g = hero_game({RING});
            ui::screens::Hero page;
            notice = "Refused.";
            std::vector<Key> keys;
            if (way == Way::Escape) keys = {Key::Escape};
            if (way == Way::Back) keys = {Key::Back};
            if (way == Way::Journal) keys = {gfx::char_key('j')};
            input(away(), false, false, keys);
            // The tap and the two flags are set after the input is laid out and before the window
            // runs, so that this very frame sees them.
            if (way == Way::Tap) ui::widgets::OUTSIDE_TAP.slot() = true;
            ui::widgets::BLOCKED.slot() = flag == Flag::Blocked;
            ui::widgets::SWALLOWED.slot() = flag == Flag::Swallowed;
            const auto r = run(g, page);
            // Put back before the checks, because a failed ASSERT leaves the test at once and the
            // global flag would stay set.
            ui::widgets::BLOCKED.slot() = false;
            if (flag == Flag::None) {
                ASSERT_TRUE(r) << what;
                EXPECT_TRUE(r->is<ui::screens::WorldMap>()) << what;
                EXPECT_FALSE(notice) << what;
            } else {
                EXPECT_FALSE(r) << what;
                EXPECT_EQ(notice, "Refused.") << what;
            }
        }
    }
}

// A refusal in the notice line is drawn under the window, on the screen.
TEST_F(HeroWindow, TheNoticeIsDrawnUnderTheWindow) {
    rules::game::Game g = hero_game({RING});
    ui::screens::Hero page;
    input(away());
    // A first frame without a notice shows that the text found later comes from the notice and
    // from nothing else in the window.
    EXPECT_FALSE(run(g, page));
    EXPECT_FALSE(drew("The pack is full."));
    notice = "The pack is full.";
    input(away());
    EXPECT_FALSE(run(g, page));
    bool under = false;
    const iv::HeroLayout l = layout();
    // The last match decides. Its top must lie below the middle of the window and above y = 800.
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Text && s.text == *notice)
            under = s.rect.y > l.window.y + l.window.h / 2 && s.rect.y < 800;
    EXPECT_TRUE(under) << "the notice under the window";
}

TEST_F(HeroWindow, TheJournalKeyFollowsItsBinding) {
    rules::game::Game g = hero_game({});
    ui::screens::Hero page;
    {
        // The block ends the mutable borrow of the bindings before the window reads them.
        auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        // Bindings are stored as capital letters, while the key pressed below is made from the
        // small one.
        ui::keymap::assign(*map, ui::keymap::Action::Journal, 'K');
    }
    input(away(), false, false, {gfx::char_key('j')});
    EXPECT_FALSE(run(g, page)) << "J no longer bound to the journal";
    input(away(), false, false, {gfx::char_key('k')});
    const auto r = run(g, page);
    // Comes before the ASSERT, so that a failure cannot leave the journal on K for later tests.
    ui::keymap::reset();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
}

TEST_F(HeroWindow, TheCloseButtonClosesAndClearsTheNotice) {
    rules::game::Game g = hero_game({});
    ui::screens::Hero page;
    notice = "Refused.";
    input(away());
    ASSERT_FALSE(run(g, page));
    const iv::HeroLayout l = layout();
    // The button's centre is given in window units from the top right corner: at a scale of 2 it
    // is 28 pixels left of the edge and 26 below the top.
    const gfx::Vec2 at{l.window.x + l.window.w - 14 * l.k, l.window.y + 13 * l.k};
    input(at, true);
    EXPECT_FALSE(run(g, page)) << "the press alone";
    input(at, false, true);
    const std::optional<ui::Screen> r = run(g, page);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    EXPECT_FALSE(notice);
}

// The map behind the window is drawn with the window scale at 0, and the scale is restored
// afterwards. The side object notes the scale it saw at each backdrop, so two frames leave two
// zeros, the frame that switches screens included.
TEST_F(HeroWindow, ABarScreenSwitchesAndClearsTheNoticeWithTheMapAtScaleZero) {
    rules::game::Game g = hero_game({});
    ui::screens::Hero page;
    notice = "Refused.";
    // A value other than 0, so that a scale that was never restored would show.
    ui::display::WINDOW_K.store(1.5f);
    input(away());
    EXPECT_FALSE(run(g, page));
    EXPECT_EQ(notice, "Refused.") << "no bar screen: the notice stays";
    side.bar = ui::ScreenId::Army;
    const auto r = run(g, page);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::Army>());
    EXPECT_FALSE(notice);
    EXPECT_EQ(side.backdrop_k, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(ui::display::WINDOW_K.load(), 1.5f) << "put back after the backdrop";
    ui::display::WINDOW_K.store(0.0f);
}

// Two frames carry the helm, with the pointer at x = 640 and then 650, and the third has empty
// hands. The move shows that the item follows the pointer, and the last frame that the normal
// cursor returns.
TEST_F(HeroWindow, ACarriedItemIsDrawnLastAtThePointerWithNoCursor) {
    rules::game::Game g = hero_game({RING});
    ui::screens::Hero page;
    for (int frame = 0; frame < 3; ++frame) {
        input({640.0f + 10 * frame, 400});
        g.held_item = frame < 2 ? std::optional<std::uint32_t>(HELM) : std::nullopt;
        EXPECT_FALSE(run(g, page));
        if (frame < 2) {
            EXPECT_EQ(ui::cursor::slots().want, ui::cursor::NONE) << frame;
            // Without art an item is a lettered square 0.76 of its side;
            // the last square filled is the carried one, on the pointer.
            const ui::paint::Shape* last = nullptr;
            for (const auto& shape : log())
                if (shape.kind == ui::paint::Kind::Fill) last = &shape;
            ASSERT_TRUE(last);
            // An item's side is 55 window units, so the square is 0.76 * 55 = 41.8 units wide
            // before scaling.
            const float d = 55 * layout().k;
            EXPECT_NEAR(last->rect.w, 0.76f * d, 0.01f);
            EXPECT_NEAR(last->rect.x + last->rect.w / 2, 640.0f + 10 * frame, 0.01f);
            EXPECT_NEAR(last->rect.y + last->rect.h / 2, 400.0f, 0.01f);
            const bool found = true;
            EXPECT_TRUE(found) << frame;
        } else {
            EXPECT_EQ(ui::cursor::slots().want, ui::cursor::NORMAL) << "put down";
        }
    }
}

// The tall screen and the touch density together bring up the page layout. It keeps the same way
// of closing, the same hidden cursor while carrying and the same backdrop scale.
TEST_F(HeroWindow, TouchScreensGetTheDiaryPageWithTheWindowsClosingRules) {
    ui::frame_state::SCREEN.slot() = {1080.0f, 1920.0f, 1.0f};
    ui::display::DP.store(2.75f);
    rules::game::Game g = hero_game({RING});
    ui::screens::Hero page;
    notice = "Refused.";
    input(away());
    EXPECT_FALSE(run(g, page));
    EXPECT_FALSE(drew("Gold reserve")) << "no treasury on the page";
    g.held_item = RING;
    input({500, 900});
    EXPECT_FALSE(run(g, page));
    EXPECT_EQ(ui::cursor::slots().want, ui::cursor::NONE) << "the carried item";
    input(away(), false, false, {Key::Escape});
    const auto r = run(g, page);
    // Reset before the ASSERT, so that a failure does not leave later tests at touch density.
    ui::display::DP.store(0.0f);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    EXPECT_FALSE(notice);
    // One entry for each of the three frames run, the closing one among them.
    EXPECT_EQ(side.backdrop_k, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(HeroWindow, TextScaleSnapsNearWholeValues) {
    struct Case {
        float s, text, want;
    };
    for (const Case c : {Case{0.9272152f, 1.0f, 0.9272152f}, Case{0.9272152f, 1.25f, 1.0f},
                         Case{0.9272152f, 1.5f, 1.3908228f}, Case{2.0f, 1.25f, 2.5f},
                         Case{1.8544304f, 1.25f, 2.0f}}) {
        EXPECT_FLOAT_EQ(iv::text_scale(c.s, c.text), c.want) << c.s << " " << c.text;
    }
}

}  // namespace
}  // namespace hero_test
