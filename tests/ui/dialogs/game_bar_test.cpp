// The game bar's layout with and without rounded screen corners, and its
// buttons, time buttons and clock over scripted input frames.
#include "ui/dialogs/game_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "rules/content/content.h"
#include "rules/content/spell_records.h"
#include "rules/game/start.h"
#include "ui/audio/cue.h"
#include "ui/core/scale.h"
#include "ui/dialogs/window_input.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"

namespace {

namespace bar = ui::game_bar;
using bar::BarButton;
using bar::ButtonLook;
using bar::TimeButton;

// Each test plays input frame by frame and then looks at what the bar returned, which texts it
// drew and which sounds it asked for.
class GameBar : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        bar::SAFE_AREA.slot() = std::optional<bar::SafeArea>{};
        // A button still held by an earlier test would take the first press, so the capture is
        // dropped.
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        ui::audio::CUES.slot().clear();
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    void TearDown() override {
        bar::SAFE_AREA.slot().reset();
        WindowInput::TearDown();
    }
    void screen(float w, float h) { ui::frame_state::SCREEN.slot() = {w, h, 1.0f}; }
    // Sets the pointer, queues the button change and then lets begin_frame turn both into this
    // frame's input. It draws nothing: call draw after it, or the bar never sees the frame. A
    // click takes two such pairs, a press and a release.
    void frame(gfx::Vec2 at, bool press = false, bool release = false) {
        next();
        in().mouse = at;
        if (press) button(gfx::MouseButton::Left, true);
        if (release) button(gfx::MouseButton::Left, false);
        ui::input::begin_frame({});
    }
    // The bar drawn once with every button of one look; the texts drawn.
    std::pair<BarButton, TimeButton> draw(ButtonLook look = ButtonLook::Normal) {
        // Starts a fresh log on every call, so drew answers for the latest drawing alone. drew
        // reads the log without checking that it exists, so something must have been drawn first.
        ui::paint::LOG.slot().emplace();
        return bar::draw_bar(
            game, [look](std::uint8_t) { return look; }, true);
    }
    static bool drew(std::string_view text) {
        for (const ui::paint::Shape& s : *ui::paint::LOG.slot()) {
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        }
        return false;
    }
    static gfx::Vec2 centre(const gfx::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    rules::game::Game game;
};

// Slots 0 to 3 form the left group and 4 to 7 the right one. They stand 8 units in from the two
// ends of the bar, with the middle zone between them.
TEST_F(GameBar, LayoutWithoutSafeArea) {
    const float k = ui::chrome::bar_k();
    const bar::BarLayout l = bar::current_layout();
    EXPECT_FLOAT_EQ(l.bar.h, std::round(80 * k));
    EXPECT_FLOAT_EQ(l.bar.y, SH - l.bar.h);
    EXPECT_FLOAT_EQ(l.slots[0].x, l.bar.x + 8 * k);
    EXPECT_FLOAT_EQ(l.slots[7].x + l.slots[7].w, l.bar.x + l.bar.w - 8 * k);
    EXPECT_EQ(l.bar, bar::bar_rect());
    // Runs over i = 0, 1, 2 and checks each group for gaps. The step from slot 3 to slot 4 is left
    // out, because the middle lies there.
    for (std::size_t i = 0; i + 1 < 4; ++i) {
        EXPECT_FLOAT_EQ(l.slots[i].x + l.slots[i].w, l.slots[i + 1].x);
        EXPECT_FLOAT_EQ(l.slots[i + 4].x + l.slots[i + 4].w, l.slots[i + 5].x);
    }
    EXPECT_GE(l.middle.w, 0);
    // A narrow window: the whole width from the left inset.
    bar::SAFE_AREA.slot() = bar::SafeArea{30.4f, 0, 10, 0, 0, 0, 0, 0};
    screen(200, 600);
    const bar::BarLayout narrow = bar::current_layout();
    // The left edge falls on a whole pixel, 30 for an inset of 30.4, while the width keeps the
    // exact value 200 - 30.4 - 10 = 159.6.
    EXPECT_FLOAT_EQ(narrow.bar.x, 30);
    EXPECT_FLOAT_EQ(narrow.bar.w, 200 - 30.4f - 10);
    EXPECT_FLOAT_EQ(narrow.middle.w, 0);  // the groups meet: never negative
}

TEST_F(GameBar, RoundedCornersMoveTheOuterButtons) {
    // The two values of 150 are the lower corners: the checks further down reject a point at the
    // lower left and accept one at the upper left.
    bar::SAFE_AREA.slot() = bar::SafeArea{0, 0, 0, 0, 150, 150, 0, 0};
    const bar::BarLayout l = bar::current_layout();
    bar::SAFE_AREA.slot() = std::optional<bar::SafeArea>{};
    const bar::BarLayout plain = bar::current_layout();
    const float shift = l.slots[0].x - plain.slots[0].x;
    EXPECT_GT(shift, 0);
    EXPECT_FLOAT_EQ(plain.slots[7].x - l.slots[7].x, shift);  // the same on the right
    // Just far enough: half a unit less fails the corner test somewhere.
    const std::optional<bar::SafeArea> safe = bar::SafeArea{0, 0, 0, 0, 150, 150, 0, 0};
    // A button fits when its centre and 64 points on a circle around it pass. The radius is 0.35
    // of the shorter side, so the outermost corners of the rectangle may lie beyond the arc.
    const auto fits = [&](const gfx::Rect& r) {
        const gfx::Vec2 c = centre(r);
        const float rad = 0.35f * std::min(r.w, r.h);
        for (int j = 0; j < 64; ++j) {
            const float a = 2 * 3.14159265f * static_cast<float>(j) / 64;
            if (!bar::corner_ok(c.x + rad * std::cos(a), c.y + rad * std::sin(a), safe, SW, SH))
                return false;
        }
        return bar::corner_ok(c.x, c.y, safe, SW, SH);
    };
    EXPECT_TRUE(fits(l.slots[0]));
    gfx::Rect less = l.slots[0];
    // The search is exact to about 0.5, so moving back by 0.6 must land on a place that does not
    // fit.
    less.x -= 0.6f;
    EXPECT_FALSE(fits(less));
    // The corner test itself: inside the square, outside the arc.
    EXPECT_FALSE(bar::corner_ok(1, SH - 1, safe, SW, SH));
    // At x = 150 the corner square has ended, so even the lowest row passes. The next points are
    // an upper corner without rounding and a place left of the screen.
    EXPECT_TRUE(bar::corner_ok(150, SH - 1, safe, SW, SH));
    EXPECT_TRUE(bar::corner_ok(1, 1, safe, SW, SH));
    EXPECT_FALSE(bar::corner_ok(-1, 10, safe, SW, SH));
    // A search that fits nowhere keeps its place.
    EXPECT_EQ(bar::corner_search([](float) { return false; }, 100), 0);
    // The least shift that satisfies the test is 10, and the search may miss it by half a unit.
    EXPECT_NEAR(bar::corner_search([](float s) { return s >= 10; }, 100), 10, 0.5);
    // No safe area: the readouts stay at the eighths.
    const std::array<bar::Readout, 4> r{};
    // With no corners to avoid, the four readouts stand at 1/8, 3/8, 5/8 and 7/8 of the width.
    const std::array<float, 4> c = bar::stat_centres(r, SH - 20, 20, 0, SW, std::nullopt, SW, SH);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(c[i], (0.125f + 0.25f * static_cast<float>(i)) * SW);
}

TEST_F(GameBar, TimeButtonsInTheMiddleZone) {
    const bar::BarLayout l = bar::current_layout();
    // The unit is taken from the rounded height of 60 scaled units divided by 64, so the zone's
    // edges here follow the same rounding and 139 and 141 fall on either side of 140.
    const float u = std::round(60 * ui::chrome::bar_k()) / 64;
    const float cx = l.bar.x + l.bar.w / 2;
    const float cy = l.bar.y + 30 * u;
    // Both edges of the zone: 139 units in shows the buttons, 141 the clock.
    for (const float side : {1.0f, -1.0f}) {
        frame({cx + side * 139 * u, cy});
        draw();
        EXPECT_TRUE(drew("1 h")) << side;
        EXPECT_FALSE(drew("Time:")) << side;
        frame({cx + side * 141 * u, cy});
        draw();
        EXPECT_FALSE(drew("1 h")) << side;
        EXPECT_TRUE(drew("Time:")) << side;
    }
    // While blocked, the time buttons stay away even with the pointer in the middle of the zone.
    // The flag is cleared again because the click below needs them.
    ui::widgets::BLOCKED.slot() = true;
    frame({cx, cy});
    draw();
    EXPECT_FALSE(drew("1 h"));
    ui::widgets::BLOCKED.slot() = false;
    // A click on the hero time button: pressed, then released there.
    frame({cx, cy}, true);
    // The press has to be drawn once so that the button can take hold of it. Without this call the
    // release would have no press to complete.
    draw();
    frame({cx, cy}, false, true);
    EXPECT_EQ(draw(), (std::pair{BarButton::None, TimeButton::ShowHero}));
}

// The same click is played on one slot with two looks: Disabled swallows it, and Active still
// answers with the button.
TEST_F(GameBar, ButtonsAndLooks) {
    const bar::BarLayout l = bar::current_layout();
    const gfx::Vec2 save = centre(l.slots[3]);  // Save stands right of Load
    frame(save, true);
    draw(ButtonLook::Disabled);
    frame(save, false, true);
    EXPECT_EQ(draw(ButtonLook::Disabled).first, BarButton::None);
    frame(save, true);
    draw(ButtonLook::Active);
    frame(save, false, true);
    EXPECT_EQ(draw(ButtonLook::Active).first, BarButton::Save);
    ASSERT_FALSE(ui::audio::CUES.slot().empty());
    EXPECT_EQ(ui::audio::CUES.slot().back().kind, ui::audio::Cue::Kind::PanelDown);
    // Without art every button shows its label.
    EXPECT_TRUE(drew("Save") && drew("Load") && drew("X") && drew("Book"));
}

// The comment below counts slots from one and the cases count from zero: 2 is Load, 3 Save, 4 Hero
// and 5 Army.
TEST_F(GameBar, SameFrameClicksPreferTheLaterDrawn) {
    // Insets so wide that the groups overlap: Load's slot (3) under Hero's
    // (5), Save's (4) under Army's (6).
    bar::SAFE_AREA.slot() = bar::SafeArea{200, 0, 200, 0, 0, 0, 0, 0};
    const bar::BarLayout l = bar::current_layout();
    struct Case {
        std::size_t left, right;
        BarButton want;
    };
    const Case cases[] = {{2, 4, BarButton::Hero}, {3, 5, BarButton::Army}};
    for (const Case& c : cases) {
        const gfx::Rect a = l.slots[c.left];
        const gfx::Rect b = l.slots[c.right];
        // These two checks make sure that the rectangles overlap by more than a unit. Otherwise
        // the point computed next would lie over only one button.
        ASSERT_LT(b.x + 1, a.x + a.w) << c.left;
        ASSERT_LT(a.x + 1, b.x + b.w) << c.left;
        // The middle of the overlap runs from the larger left edge to the smaller right edge.
        const gfx::Vec2 both{(std::max(a.x, b.x) + std::min(a.x + a.w, b.x + b.w)) / 2,
                             a.y + a.h / 2};
        // Pressed and let go within one frame over both.
        ui::audio::CUES.slot().clear();
        next();
        in().mouse = both;
        button(gfx::MouseButton::Left, true);
        button(gfx::MouseButton::Left, false);
        ui::input::begin_frame({});
        ui::paint::LOG.slot().emplace();
        const auto got = bar::draw_bar(
            game, [](std::uint8_t) { return ButtonLook::Normal; }, false);
        // Only one button can be returned, and the right one wins. The two cues below show that
        // the left one was clicked as well.
        EXPECT_EQ(got, (std::pair{c.want, TimeButton::None})) << c.left;
        EXPECT_EQ(ui::audio::CUES.slot().size(), 2u) << "both buttons were clicked";
    }
}

TEST_F(GameBar, ReadoutsAndClock) {
    // The last argument adds a second part to the fourth readout only when it is not 0: 120 and 3
    // give "- 120 / 3", while 120 and 0 give "- 120".
    EXPECT_EQ(bar::readout_values(1, 2, 0, 120, 0)[3], "- 120");
    EXPECT_EQ(bar::readout_values(1, 2, 0, 120, 3)[3], "- 120 / 3");
    EXPECT_EQ(bar::readout_values(1, 2, 0, 120, 3)[2], "+ 0");
    EXPECT_EQ(bar::time_lines(game).size(), 2u);
    // The states pile up on one game: the wait remains when reading is set, and both remain when a
    // path is added. Each check thus shows which one takes the third line: a path before reading,
    // reading before waiting.
    game.wait_ticks = 4;
    ASSERT_EQ(bar::time_lines(game).size(), 3u);
    EXPECT_EQ(bar::time_lines(game)[2].first, "waiting…");
    game.reading = rules::magic::Reading{};
    EXPECT_EQ(bar::time_lines(game)[2].first, "Reading: " + rules::clock::duration_label(120.0));
    game.path.push_back({1, 1});
    EXPECT_TRUE(bar::time_lines(game)[2].first.starts_with("Path left: "));
}

// The number passed last is the slot. The state is changed step by step, so each check also
// depends on the lines above it until st is reset.
TEST_F(GameBar, CallerLooks) {
    using C = bar::Caller;
    bar::CallerState st;
    st.idle = false;
    EXPECT_EQ(bar::caller_look(C::WorldMap, st, 2), ButtonLook::Disabled);
    EXPECT_EQ(bar::caller_look(C::WorldMap, st, 4), ButtonLook::Normal);
    st.minimap_open = true;
    EXPECT_EQ(bar::caller_look(C::WorldMap, st, 7), ButtonLook::Attention);
    st.blocked = true;
    // Slot 4 was Normal two checks earlier with the same caller; being blocked overrides that.
    EXPECT_EQ(bar::caller_look(C::WorldMap, st, 4), ButtonLook::Disabled);
    EXPECT_EQ(bar::caller_look(C::SettingsBackdrop, st, 1), ButtonLook::Active);
    EXPECT_EQ(bar::caller_look(C::SettingsBackdrop, st, 0), ButtonLook::Disabled);
    // Clears blocked and minimap_open, which would otherwise carry over into the checks of an open
    // window.
    st = {};
    st.open_window = 5;
    EXPECT_EQ(bar::caller_look(C::LitBackdrop, st, 5), ButtonLook::Active);
    EXPECT_EQ(bar::caller_look(C::WindowBackdrop, st, 5), ButtonLook::Active);
    EXPECT_EQ(bar::caller_look(C::WindowBackdrop, st, 0), ButtonLook::Normal);
    // In battle the slot is disabled even though its window is the open one.
    EXPECT_EQ(bar::caller_look(C::Battle, st, 5), ButtonLook::Disabled);
}

}  // namespace
