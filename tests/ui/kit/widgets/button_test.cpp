// Buttons and checkboxes over scripted input frames: press capture, which
// frame acts, the click cues, the touch probe and the finger areas.
#include "ui/kit/widgets/button.h"

#include <gtest/gtest.h>

#include "ui/kit/fake_text.h"

#include <functional>
#include <string>
#include <vector>

#include "ui/audio/cue.h"
#include "ui/input/input_fixture.h"
#include "ui/input/touch_probe.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/paint.h"
#include "ui/text/text_probe.h"

namespace {

namespace w = ui::widgets;
using Kind = ui::audio::Cue::Kind;

// Drives buttons and checkboxes with scripted pointer frames and checks what they return, paint,
// sound and report. A step calls frame(), which places the pointer, sets the button edges and
// starts the input frame, and then calls the widget, which reads that input. The press is kept in
// a capture slot between frames, so a widget has to be called in the press frame for a later
// release to click it. One fixture replaces the text face and the other draws in a window; both
// clear the shared slots around each test.
enum class Edge { Move, Press, Release, Tap };

class Buttons : public ui_test::InputTest {
  protected:
    // As a member it is in place before SetUp runs and is removed after TearDown.
    paint_test::FakeText fake_text;
    void SetUp() override {
        InputTest::SetUp();
        clean();
    }
    void TearDown() override {
        clean();
        InputTest::TearDown();
    }
    // Empties what a test could leave to the next one. A capture left behind could turn a later
    // release into a click.
    static void clean() {
        w::BUTTON_CAPTURE.slot().reset();
        w::CLAIMED.slot() = false;
        ui::audio::CUES.slot().clear();
        ui::touch_probe::ON.slot() = false;
        ui::touch_probe::LOG.slot().clear();
        ui::paint::LOG.slot().reset();
    }
    // A new frame with the pointer at (x, y) and the left button's edge.
    void frame(float x, float y, Edge edge = Edge::Move) {
        next();
        in().mouse = {x, y};
        // A tap passes both conditions, press first, so one frame carries both edges.
        if (edge == Edge::Press || edge == Edge::Tap) button(gfx::MouseButton::Left, true);
        if (edge == Edge::Release || edge == Edge::Tap) button(gfx::MouseButton::Left, false);
        // Has to follow the pointer and button changes, or the widgets would work with the frame
        // before.
        ui::input::begin_frame({});
        // Cleared each frame, so a claim seen after a widget call comes from that frame.
        w::CLAIMED.slot() = false;
    }
    static std::vector<Kind> cue_kinds() {
        std::vector<Kind> out;
        for (const ui::audio::Cue& c : ui::audio::CUES.slot()) out.push_back(c.kind);
        return out;
    }

    // A covers heights 10 to 40 and B 60 to 90, so (20, 20) lies in A, (20, 70) in B and (300,
    // 300) in neither.
    static constexpr gfx::Rect A{10, 10, 100, 30};
    static constexpr gfx::Rect B{10, 60, 100, 30};
};

// The same frames with a window: the marble and defeat frames draw for real.
class ButtonsDrawn : public piece_test::Pieces {
  protected:
    void SetUp() override {
        Pieces::SetUp();
        clean();
    }
    void TearDown() override {
        clean();
        // Input is written directly in this fixture, so a held button or pointer place is wiped
        // here by hand.
        gfx::input_mut() = {};
        Pieces::TearDown();
    }
    static void clean() {
        w::BUTTON_CAPTURE.slot().reset();
        w::CLAIMED.slot() = false;
        ui::audio::CUES.slot().clear();
        ui::touch_probe::ON.slot() = false;
        ui::touch_probe::LOG.slot().clear();
    }
    void frame(float x, float y, Edge edge = Edge::Move) {
        gfx::Input& in = gfx::input_mut();
        in.begin_frame();
        in.mouse = {x, y};
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(gfx::MouseButton::Left));
        // A press sets the held and the pressed bit; the release below drops the held bit and sets
        // the released one. A tap runs both blocks and ends with the button up and both edges set.
        if (edge == Edge::Press || edge == Edge::Tap) {
            in.buttons_held |= bit;
            in.buttons_pressed |= bit;
        }
        if (edge == Edge::Release || edge == Edge::Tap) {
            in.buttons_held &= static_cast<std::uint8_t>(~bit);
            in.buttons_released |= bit;
        }
        ui::input::begin_frame({});
        w::CLAIMED.slot() = false;
    }
    static std::vector<Kind> cue_kinds() {
        std::vector<Kind> out;
        for (const ui::audio::Cue& c : ui::audio::CUES.slot()) out.push_back(c.kind);
        return out;
    }

    static constexpr gfx::Rect A{10, 10, 100, 30};
    static constexpr gfx::Rect B{10, 60, 100, 30};
};

// Gives the tests one shared call site. A press belongs to the call site as well as the rectangle,
// so calling button_state directly counts as a different button.
w::ButtonFlags state(gfx::Rect r) {
    return w::button_state(r, true);
}

TEST_F(Buttons, PressOnOneReleaseOnAnotherClicksNeither) {
    frame(20, 20, Edge::Press);
    // This call takes the capture. B is drawn in the same frame from the same call site, but the
    // pointer is not on it.
    EXPECT_TRUE(state(A).down);
    EXPECT_FALSE(state(B).down);
    frame(20, 70);
    EXPECT_FALSE(state(A).down);  // the pointer left A
    const w::ButtonFlags b = state(B);
    EXPECT_TRUE(b.hovered);
    EXPECT_FALSE(b.down);  // B never shows down
    frame(20, 70, Edge::Release);
    // A holds the press but the pointer is elsewhere; B has the pointer but not the press. A click
    // needs both.
    EXPECT_FALSE(state(A).clicked);
    EXPECT_FALSE(state(B).clicked);
    // A press that begins on empty space clicks nothing it is released over.
    frame(300, 300, Edge::Press);
    // Called so that A sees the press frame and can be shown not to take a press outside it.
    state(A);
    frame(20, 20);
    EXPECT_FALSE(state(A).down);
    frame(20, 20, Edge::Release);
    EXPECT_FALSE(state(A).clicked);
}

TEST_F(Buttons, OffAndBackOnStillClicks) {
    frame(20, 20, Edge::Press);
    state(A);
    frame(300, 20);
    // Leaving the button hides its down look but keeps the capture, so coming back shows it down
    // again.
    EXPECT_FALSE(state(A).down);
    frame(30, 25);
    EXPECT_TRUE(state(A).down);
    frame(30, 25, Edge::Release);
    EXPECT_TRUE(state(A).clicked);
    // The release frees the capture, so the tap that follows starts from nothing.
    EXPECT_FALSE(w::BUTTON_CAPTURE.slot());
    // A tap (press and release in one frame) clicks too.
    frame(30, 25, Edge::Tap);
    EXPECT_TRUE(state(A).clicked);
}

TEST_F(Buttons, PressUnderAModalNeverClicks) {
    w::BLOCKED.slot() = true;
    frame(20, 20, Edge::Press);
    const w::ButtonFlags blocked = state(A);
    EXPECT_FALSE(blocked.hovered || blocked.down || blocked.clicked);
    // No capture was taken while blocked, so the release after the modal closes has no press to
    // finish.
    EXPECT_FALSE(w::BUTTON_CAPTURE.slot());
    w::BLOCKED.slot() = false;  // the modal closed
    frame(20, 20, Edge::Release);
    EXPECT_FALSE(state(A).clicked);
}

// A screen drawn under held input before a window (the app's editor under
// its notice) leaves the window's press alone.
TEST_F(Buttons, ButtonsDrawnUnderHeldInputKeepAnotherButtonsPress) {
    // Draws B under held input first, then the given button with input free again, and returns the
    // latter's flags. B comes first because it must not drop or take the capture before its owner
    // is drawn, above all in the release frame.
    const auto held_then = [&](gfx::Rect r) {
        ui::input::HELD.slot() = true;
        const w::ButtonFlags under = w::button_state(B, true);
        ui::input::HELD.slot() = false;
        EXPECT_FALSE(under.hovered || under.down || under.clicked);
        return state(r);
    };
    frame(20, 20, Edge::Press);
    EXPECT_TRUE(held_then(A).down);
    frame(20, 20);
    EXPECT_TRUE(held_then(A).down);
    frame(20, 20, Edge::Release);
    EXPECT_TRUE(held_then(A).clicked);
}

TEST_F(Buttons, ButtonsWithOneRectangleShareThePress) {
    frame(20, 20, Edge::Press);
    EXPECT_TRUE(state(A).down);
    EXPECT_TRUE(state(A).down);  // a hint drawn over the same button
    frame(20, 20, Edge::Release);
    EXPECT_TRUE(state(A).clicked);
    // The capture is gone once the first one saw the release.
    EXPECT_FALSE(state(A).clicked);
}

// A window that moves under a held press (half a pixel, as the start-up
// nudge does) keeps the press on the button drawn by the same call.
TEST_F(Buttons, AButtonThatMovesAHalfPixelKeepsThePress) {
    // Left edge and width both grow by half a pixel, so the right edge moves a whole one, from 110
    // to 111.
    const gfx::Rect moved{A.x + 0.5f, A.y, A.w + 0.5f, A.h};
    frame(20, 20, Edge::Press);
    EXPECT_TRUE(state(A).down);
    frame(20, 20);
    EXPECT_TRUE(state(moved).down);
    frame(20, 20, Edge::Release);
    EXPECT_TRUE(state(moved).clicked);
    EXPECT_FALSE(w::BUTTON_CAPTURE.slot());
    // Another call's button at the moved place is not the pressed one.
    frame(20, 20, Edge::Press);
    EXPECT_TRUE(state(A).down);
    frame(20, 20, Edge::Release);
    // The rectangle is the same as in the passing case above; the direct call alone makes it
    // another button.
    EXPECT_FALSE(w::button_state(moved, true).clicked);
}

TEST_F(ButtonsDrawn, WhichFrameActs) {
    const gfx::Rect r = A;
    // Holds one call for each widget and whether it acts on the press or on the release. Each
    // lambda is called in all three frames, so its call site stays the same, as the capture needs.
    const struct {
        const char* name;
        bool on_press;
        std::function<bool()> call;
    } cases[] = {
        {"button", false, [&] { return w::button(r.x, r.y, r.w, r.h, "Go", true); }},
        {"button_sized", false,
         [&] { return w::button_sized(r.x, r.y, r.w, r.h, "Go", true, 14); }},
        {"button_plain_sized", false,
         [&] { return w::button_plain_sized(r.x, r.y, r.w, r.h, "Go", true, 14); }},
        {"small_button", false, [&] { return w::small_button(r.x, r.y, r.w, r.h, "Go", true); }},
        {"toggle_button", false, [&] { return w::toggle_button(r.x, r.y, r.w, r.h, "Go", false); }},
        {"checkbox_row_centred", false,
         [&] { return w::checkbox_row_centred(r, 16, "Go", false).has_value(); }},
        {"pill_button", false, [&] { return ui::chrome::pill_button(r, "Go", true, false); }},
        {"red_button", true, [&] { return w::red_button(r.x, r.y, r.w, r.h, "Go", true); }},
        {"checkbox", true, [&] { return w::checkbox(r.x, r.y, r.w, "Go", false).has_value(); }},
    };
    for (const auto& c : cases) {
        // Keeps one widget's capture and cues from reaching the next case.
        clean();
        frame(20, 20, Edge::Press);
        EXPECT_EQ(c.call(), c.on_press) << c.name;
        frame(20, 20);
        // A held button acts in no case, so neither kind repeats while it is down.
        EXPECT_FALSE(c.call()) << c.name;
        frame(20, 20, Edge::Release);
        // Also shows that a widget acting on the press does not act a second time on the release.
        EXPECT_EQ(c.call(), !c.on_press) << c.name;
    }
}

TEST_F(ButtonsDrawn, DisabledButtonsNeverClick) {
    // Two frames, because the red button would act on the press and the other two on the release.
    for (int i = 0; i < 2; ++i) {
        frame(20, 20, i == 0 ? Edge::Press : Edge::Release);
        EXPECT_FALSE(w::button(A.x, A.y, A.w, A.h, "Go", false));
        EXPECT_FALSE(w::red_button(A.x, A.y, A.w, A.h, "Go", false));
        EXPECT_FALSE(w::small_button(A.x, A.y, A.w, A.h, "Go", false));
    }
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
}

TEST_F(ButtonsDrawn, CuesOnlyOnClicks) {
    frame(20, 20, Edge::Press);
    w::button(A.x, A.y, A.w, A.h, "Go", true);
    // B and the two buttons after it are drawn away from the pointer, so a cue from them would be
    // wrong as well.
    w::button_sounding(B.x, B.y, B.w, B.h, "Buy", true, Kind::ItemGold, 3);
    ui::chrome::pill_button({10, 110, 100, 30}, "Pill", true, false);
    w::small_button(10, 160, 100, 30, "Small", true);
    EXPECT_TRUE(cue_kinds().empty());
    frame(20, 20, Edge::Release);
    EXPECT_TRUE(w::button(A.x, A.y, A.w, A.h, "Go", true));
    EXPECT_EQ(cue_kinds(), std::vector<Kind>{Kind::ButtonDown});
    // Checks the number too, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(Kind::ButtonDown), 0);

    // Clears the cues, taps at the point, expects the call to click and returns the kinds it
    // queued.
    const auto tap = [&](float x, float y, const std::function<bool()>& call) {
        ui::audio::CUES.slot().clear();
        frame(x, y, Edge::Tap);
        EXPECT_TRUE(call());
        return cue_kinds();
    };
    EXPECT_EQ(
        tap(20, 70,
            [&] { return w::button_sounding(B.x, B.y, B.w, B.h, "Buy", true, Kind::ItemGold, 3); }),
        std::vector<Kind>{Kind::ItemGold});
    // Reads the cue left by the tap just above and has to stay before the next one, which clears
    // the list. The 3 is the value passed to the button.
    EXPECT_EQ(ui::audio::CUES.slot().front().value, 3);
    // The pill button is given no cue and picks ItemGold by itself.
    EXPECT_EQ(tap(20, 120,
                  [&] {
                      return ui::chrome::pill_button({10, 110, 100, 30}, "Pill", true, false);
                  }),
              std::vector<Kind>{Kind::ItemGold});
    EXPECT_EQ(static_cast<int>(Kind::ItemGold), 18);
    // Small and toggle buttons click without a sound.
    EXPECT_TRUE(
        tap(20, 170, [&] { return w::small_button(10, 160, 100, 30, "Small", true); }).empty());
    EXPECT_TRUE(
        tap(20, 170, [&] { return w::toggle_button(10, 160, 100, 30, "T", false); }).empty());
    EXPECT_EQ(tap(20, 20, [&] { return w::red_button(A.x, A.y, A.w, A.h, "Red", true); }),
              std::vector<Kind>{Kind::ButtonDown});
}

TEST_F(Buttons, ToggleAndCheckboxesClaimTheClick) {
    frame(20, 20, Edge::Tap);
    EXPECT_TRUE(w::toggle_button(A.x, A.y, A.w, A.h, "T", true));
    EXPECT_TRUE(w::CLAIMED.slot());
    // A plain press is enough for this checkbox, while the toggle and the row form need the
    // release and so get a tap.
    frame(20, 20, Edge::Press);
    // The result is the new state, so a ticked box gives false and the unticked row below gives
    // true.
    EXPECT_EQ(w::checkbox(A.x, A.y, 200, "Sound", true), std::optional<bool>(false));
    EXPECT_TRUE(w::CLAIMED.slot());
    frame(20, 20, Edge::Tap);
    EXPECT_EQ(w::checkbox_row_centred(A, 16, "Row", false), std::optional<bool>(true));
    EXPECT_TRUE(w::CLAIMED.slot());
    // The checkbox's target is the box and its label: 28 + label width, 22 high.
    frame(20, 33, Edge::Press);
    EXPECT_EQ(w::checkbox(A.x, A.y, 200, "Sound", true), std::nullopt);
}

TEST_F(Buttons, CheckboxDrawsTheBoxAndTick) {
    ui::paint::LOG.slot().emplace();
    // Keeps the pointer off the box, as the outline colour depends on it.
    frame(500, 500);
    w::checkbox(40, 100, 200, "Sound", true);
    const auto& log = *ui::paint::LOG.slot();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].kind, ui::paint::Kind::Fill);
    // The box is 18 high in a 22 high target, so it starts 2 below the given 100.
    EXPECT_EQ(log[0].rect, (gfx::Rect{40, 102, 18, 18}));
    EXPECT_EQ(log[0].color, w::FIELD_FILL);
    EXPECT_EQ(log[1].color, w::DIM);  // not hovered
    EXPECT_EQ(log[2].points, (std::vector<gfx::Vec2>{{44, 111}, {48, 116}}));
    EXPECT_EQ(log[3].points, (std::vector<gfx::Vec2>{{48, 116}, {55, 105}}));
    EXPECT_EQ(log[2].thickness, 2.5f);
    EXPECT_EQ(log[2].color, w::GOLD);
    // The row form scales the tick by g / 18 with g = max(0.8 size, 18).
    ui::paint::LOG.slot().emplace();
    // Here g = 0.8 * 45 = 36, so the scale is 2 and the box starts at 100 + (40 - 36) / 2 = 102.
    // The tick's offsets (4, 11) and (8, 16) double to (8, 22) and (16, 32), giving (48, 124) and
    // (56, 134). The stroke doubles from 2.5 to 5.
    w::checkbox_row_centred({40, 100, 300, 40}, 45, "Row", true);
    const auto& row = *ui::paint::LOG.slot();
    ASSERT_GE(row.size(), 3u);
    EXPECT_EQ(row[0].rect, (gfx::Rect{40, 102, 36, 36}));
    EXPECT_EQ(row[2].points, (std::vector<gfx::Vec2>{{48, 124}, {56, 134}}));
    EXPECT_EQ(row[2].thickness, 5.0f);
}

TEST_F(ButtonsDrawn, ReportsToTheTouchProbeWithTheCallSite) {
    ui::touch_probe::ON.slot() = true;
    frame(20, 20);
    // The button call has to stay on the very next line, as the probe's label carries the line of
    // the caller.
    const int line = __LINE__ + 1;
    w::button(A.x, A.y, A.w, A.h, "Go", false);
    const auto& log = ui::touch_probe::LOG.slot();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "button");
    EXPECT_EQ(log[0].label, "button_test.cpp:" + std::to_string(line));
    // A disabled button is reported too, with state 0 even under the pointer.
    EXPECT_EQ(log[0].state, 0);
    EXPECT_EQ((gfx::Rect{log[0].x, log[0].y, log[0].width, log[0].height}), A);
}

TEST_F(ButtonsDrawn, RecordTheirBoxesForTheTextProbeOnlyWhileItIsOn) {
    namespace tp = ui::text_probe;
    tp::WIDGETS.slot().clear();
    frame(300, 300);
    w::button(A.x, A.y, A.w, A.h, "Go", true);
    EXPECT_TRUE(tp::WIDGETS.slot().empty());
    tp::detail::FORCE_ON.slot() = true;
    // Emptied so that the first box is recorded after 0 texts.
    tp::LOG.slot().clear();
    w::button(A.x, A.y, A.w, A.h, "Go", true);
    w::small_button(200, 10, 60, 20, "Small", true);
    // The results are copied and the probe is switched off before the checks, because a failed
    // ASSERT leaves the test at once and would leave the probe on.
    const std::vector<tp::Widget> drawn = tp::WIDGETS.slot();
    const std::size_t texts = tp::LOG.slot().size();
    tp::detail::FORCE_ON.slot() = false;
    tp::WIDGETS.slot().clear();
    tp::LOG.slot().clear();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (tp::Widget{{A.x, A.y, A.w, A.h}, tp::Kind::Button, 0}));
    // The second after the first one's label.
    EXPECT_EQ(drawn[1].box, (gfx::Rect{200, 10, 60, 20}));
    // This field holds how many texts were logged before the box, so the first button's label
    // makes it at least 1.
    EXPECT_GE(drawn[1].after, 1u);
    EXPECT_GE(texts, 2u);
}

TEST_F(Buttons, TouchDisplaysGrowTheHitArea) {
    ui::display::DP.store(2.0f);
    const gfx::Rect small{100, 100, 20, 20};
    frame(0, 0);
    // This frame only registers the rectangle; the larger area takes effect in the next one, so a
    // widget has to be drawn once before a finger can hit beyond its edge.
    state(small);
    EXPECT_EQ(w::FINGER_NOW.slot(), (w::Rects{small}));
    // Next frame the finger area reaches 10 pixels beyond the drawn square.
    frame(125, 110, Edge::Tap);
    EXPECT_TRUE(state(small).clicked);
    // With the density at 0 the drawn square alone counts, and the same tap misses.
    ui::display::DP.store(0.0f);
    frame(125, 110, Edge::Tap);
    EXPECT_FALSE(state(small).clicked);
}

}  // namespace
