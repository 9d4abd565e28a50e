// The hub's pane routines in offscreen frames: tap against drag, pane
// scrolling by the wheel, line breaking and the picture box's heights.
#include "ui/kit/scroll_panes.h"

#include "ui/games/new_game/new_game_fixture.h"
#include "ui/kit/paint.h"
#include "ui/text/text.h"

namespace {
namespace hub_view_tests {

namespace hub_view = ui::hub_view;
using new_game_test::Click;

// Runs the hub's pane routines inside offscreen frames and checks their results and what they
// paint. The drag tests feed one PaneDrag through several frames, since a tap or a drag is
// recognised from the press, the moves and the release together. The scrolling test passes the
// same state but drives it with the wheel. The text and picture tests look at line breaks, heights
// and the paint log.
class HubView : public new_game_test::NewGameScreen {
  protected:
    static constexpr gfx::Rect PANE{100, 100, 300, 200};
    // Plays one frame of a drag and returns what drag_frame made of it. A row is 30 pixels high
    // and the largest value is 10. The caller passes the value anew each time, so a result does
    // not feed the next frame.
    hub_view::Drag drag(gfx::Vec2 at, Click click, bool held, float value) {
        hub_view::Drag out;
        frame(
            [&] {
                // Set inside the callback, just before the call that reads it.
                if (held) gfx::input_mut().buttons_held = 1;
                out = hub_view::drag_frame(state, PANE, value, 30, 10, 12);
            },
            at, click);
        return out;
    }
    hub_view::PaneDrag state;
};

TEST_F(HubView, ATapAgainstADrag) {
    EXPECT_FALSE(drag({150, 150}, Click::Press, true, 3).tap);
    EXPECT_EQ(state.phase, hub_view::PaneDrag::Phase::Pressed);
    // A move of 5 across and 3 down is still too small for a drag, so the release counts as a tap.
    EXPECT_FALSE(drag({155, 153}, Click::None, true, 3).tap);
    const auto tap = drag({155, 153}, Click::Release, false, 3);
    EXPECT_TRUE(tap.tap);
    // The tap is reported where the press began, not at (155, 153) where it ended.
    EXPECT_EQ(tap.at, (gfx::Vec2{150, 150}));
    EXPECT_EQ(state.phase, hub_view::PaneDrag::Phase::Idle);

    // Two rows of 30 upwards scroll by 2; the release is no tap.
    drag({150, 250}, Click::Press, true, 3);
    // From 250 to 190 is 60 pixels, or two rows, so 3 becomes 5.
    EXPECT_EQ(drag({150, 190}, Click::None, true, 3).value, 5.0f);
    EXPECT_EQ(state.phase, hub_view::PaneDrag::Phase::Dragging);
    // The way is measured from the press: 250 pixels are more than 8 rows, and 3 + 8 passes the
    // maximum. Counted from the last frame, 190 pixels would reach only about 9.
    EXPECT_EQ(drag({150, 0}, Click::None, true, 3).value, 10.0f);  // the maximum
    EXPECT_FALSE(drag({150, 0}, Click::Release, false, 3).tap);

    // A press outside is not tracked even when the pointer comes in.
    drag({20, 20}, Click::Press, true, 3);
    EXPECT_EQ(state.phase, hub_view::PaneDrag::Phase::Idle);
    // The button is held inside the pane, but with no tracked press the value comes back as given.
    EXPECT_EQ(drag({150, 150}, Click::None, true, 3).value, 3.0f);
}

TEST_F(HubView, PaneScrolling) {
    float scroll = 55;
    float kept = -1;
    // With nothing to scroll the old offset of 55 is pulled back to 0, and no width is kept for a
    // bar.
    frame([&] { kept = hub_view::pane_scroll(scroll, state, PANE, 0, 2, false); }, {150, 150});
    EXPECT_EQ(kept, 0.0f);
    EXPECT_EQ(scroll, 0.0f);

    scroll = 200;
    frame([&] { kept = hub_view::pane_scroll(scroll, state, PANE, 500, 2, false); }, {150, 150},
          Click::None, 1.0f);
    // At scale 2 the bar takes a gap of 8 and a width of 24, in all 32. The last argument set to
    // true doubles the width, giving 8 + 48 = 56 below.
    EXPECT_EQ(kept, 4.0f * 2 + 12.0f * 2);
    // One wheel step is 40 units, or 80 pixels at this scale: 200 becomes 120.
    EXPECT_EQ(scroll, 200.0f - 40.0f * 2);
    frame([&] { kept = hub_view::pane_scroll(scroll, state, PANE, 500, 2, true); }, {150, 150},
          Click::None, -20.0f);
    EXPECT_EQ(kept, 4.0f * 2 + 24.0f * 2);
    // Twenty steps down would reach 120 + 1600, so the offset stops at the limit of 500.
    EXPECT_EQ(scroll, 500.0f);
    // Outside the pane the wheel does nothing.
    frame([&] { hub_view::pane_scroll(scroll, state, PANE, 500, 2, false); }, {10, 10}, Click::None,
          1.0f);
    EXPECT_EQ(scroll, 500.0f);
}

TEST_F(HubView, BreakingLongLines) {
    const ui::widgets::TextSeam seam{
        [](std::string_view text, float size) {
            std::size_t chars = 0;
            // Counts characters, not bytes, by skipping UTF-8 continuation bytes. A character is
            // thus as wide as the text size, which makes the breaks below easy to work out.
            for (const char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
            return ui::widgets::TextSize{float(chars) * size, size, size * 0.8f};
        },
        [](std::string_view, float, float, float, gfx::Color) {}};
    // The slot points at a local object, so it has to be null again before the test returns.
    ui::widgets::SEAM.slot() = &seam;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(hub_view::break_long("abcdef", 10, 30), (Lines{"abc", "def"}));
    // The letter is wider than the line, yet it gets a line of its own; a line takes at least one
    // whole character.
    EXPECT_EQ(hub_view::break_long("ё", 10, 5), (Lines{"ё"}));
    EXPECT_EQ(hub_view::break_long("жжжжж", 10, 20), (Lines{"жж", "жж", "ж"}));
    EXPECT_TRUE(hub_view::break_long("", 10, 20).empty());
    // Here the width comes before the size: 50 / 10 gives five characters a line. The blank line
    // is dropped.
    EXPECT_EQ(hub_view::wrap_long("one\n\nabcdefgh", 50, 10), (Lines{"one", "abcde", "fgh"}));
    ui::widgets::SEAM.slot() = nullptr;
}

TEST_F(HubView, PictureBoxHeights) {
    const std::vector<std::uint8_t> rgba(40 * 20 * 4, 200);
    const auto texture = gfx::Texture::make(40, 20, rgba);
    auto& log = ui::paint::LOG.slot();
    // Finds the first picture in the paint log, or nothing if none was painted.
    const auto first_image = [&]() -> std::optional<ui::paint::Shape> {
        for (const auto& s : *log)
            if (s.kind == ui::paint::Kind::Image) return s;
        return std::nullopt;
    };
    float h = 0;
    log.emplace();
    frame([&] { h = hub_view::hero({10, 10}, 200, texture, 300, "Hills", 1, 1); });
    // The picture is half as high as it is wide, so 200 across gives 100, below the limit of 300.
    EXPECT_EQ(h, 100.0f);
    ASSERT_TRUE(first_image());
    EXPECT_EQ(first_image()->source, (gfx::Rect{0, 0, 40, 20}));

    log.emplace();
    frame([&] { h = hub_view::hero({10, 10}, 200, texture, 60, "Hills", 1, 1); });
    EXPECT_EQ(h, 60.0f);
    ASSERT_TRUE(first_image());
    // 60 of 100 pixels fit, so 12 of the 20 picture rows are used, starting at (20 - 12) / 2 = 4.
    EXPECT_EQ(first_image()->source, (gfx::Rect{0, 4, 40, 12}));  // the middle 60 %

    log.emplace();
    frame([&] { h = hub_view::hero({10, 10}, 160, std::nullopt, 300, "Hills", 1, 1); });
    // Without a picture the box takes a 16:9 shape: 160 * 9 / 16 = 90.
    EXPECT_EQ(h, 90.0f);
    EXPECT_FALSE(first_image());
    log.reset();
}

}  // namespace hub_view_tests
}  // namespace
