// The number field: buttons, wheel, typing, committing and cancelling.
#include "ui/kit/widgets/number_field.h"

#include <gtest/gtest.h>

#include <string>

#include "../../input/input_fixture.h"
#include "../kit_seam.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

// The field "Count" at (10, 10), 200 wide: minus at x 10, plus at 188, the
// box from 34 to 186.
class NumberField : public kit_test::KitTest {
  protected:
    // Starts the input frame from the events queued since next(), so it runs after they are set
    // and before field() reads them.
    static void frame() {
        input::begin_frame({});
        w::track_held_key();
    }
    // Draws the field once and stores a changed value as a caller would, so the next frame starts
    // from it. Unless the answer says changed, value stays as it was.
    w::NumberAnswer field() {
        const w::NumberAnswer a = w::number_field("Count", 10, 10, 200, value, lo, hi);
        if (a.changed) value = a.value;
        return a;
    }
    // A press on the box, its frame and its release.
    void focus_box() {
        // Press and release get a frame each, which leaves the button up, so a later press in the
        // same test counts as a new one.
        next();
        in().mouse = {100, 20};
        button(gfx::MouseButton::Left, true);
        frame();
        field();
        next();
        button(gfx::MouseButton::Left, false);
        frame();
        field();
    }
    w::NumberAnswer typed(const std::u32string& chars) {
        next();
        in().chars = chars;
        frame();
        return field();
    }
    // Returns the answer of the frame in which the key goes down. The release comes after field()
    // and is not seen before the next frame.
    w::NumberAnswer tap(gfx::Key k) {
        next();
        press(k);
        frame();
        const w::NumberAnswer a = field();
        release(k);
        return a;
    }
    void click(float x) {
        next();
        in().mouse = {x, 20};
        button(gfx::MouseButton::Left, true);
        frame();
        field();
        next();
        button(gfx::MouseButton::Left, false);
        frame();
        field();
    }
    // "(none)" tells a field without focus from one whose edit text is empty.
    std::string buffer() const { return w::FOCUS.slot() ? w::FOCUS.slot()->edit : "(none)"; }

    std::int64_t value = 5;
    std::int64_t lo = -5;
    std::int64_t hi = 100;
};

TEST_F(NumberField, TypingCommitsOnEnter) {
    focus_box();
    ASSERT_TRUE(w::FOCUS.slot());
    EXPECT_EQ(buffer(), "5");
    EXPECT_EQ(w::FOCUS.slot()->caret, 1u);  // all selected
    EXPECT_EQ(w::FOCUS.slot()->anchor, 0u);
    // The selected "5" is replaced by the typing; with a bare caret at its end the buffer would
    // read "50099".
    typed(U"0099");
    EXPECT_EQ(buffer(), "0099");
    const w::NumberAnswer a = tap(gfx::Key::Enter);
    EXPECT_TRUE(a.changed);
    EXPECT_EQ(value, 99);
    EXPECT_FALSE(w::FOCUS.slot());

    struct Case {
        std::int64_t lo;
        std::u32string typed;
        std::string buffer;
        std::int64_t want;
    };
    // The buffer is checked before Enter and the value after it, which separates what typing
    // refuses from what committing clamps: nine digits are cut to 1234567 while typing, and Enter
    // then brings that down to 100.
    const Case cases[] = {
        {-5, U"-", "-", 99},      // a lone sign reads as nothing
        {0, U"-3", "3", 3},       // no minus when the range has no negatives
        {-5, U"-12", "-12", -5},  // clamped
        {-5, U"123456789", "1234567", 100},
    };
    for (const Case& c : cases) {
        lo = c.lo;
        // Reset for each case, as the previous commit has changed it; 99 also shows when a commit
        // keeps the old value.
        value = 99;
        focus_box();
        typed(c.typed);
        EXPECT_EQ(buffer(), c.buffer);
        tap(gfx::Key::Enter);
        EXPECT_EQ(value, c.want) << c.buffer;
    }
}

TEST_F(NumberField, PressOutsideCommitsAndEscapeCancels) {
    focus_box();
    typed(U"42");
    next();
    in().mouse = {400, 400};
    button(gfx::MouseButton::Left, true);
    frame();
    const w::NumberAnswer a = field();
    EXPECT_TRUE(a.changed);
    EXPECT_EQ(a.value, 42);
    EXPECT_FALSE(w::FOCUS.slot());
    // The release needs its own frame, or the press in the next focus_box() would not be a new
    // one.
    next();
    button(gfx::MouseButton::Left, false);
    frame();

    focus_box();
    typed(U"7");
    const w::NumberAnswer b = tap(gfx::Key::Escape);
    EXPECT_FALSE(b.changed);
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(w::FOCUS.slot());
}

TEST_F(NumberField, WheelWhileTypingThenEnter) {
    focus_box();
    typed(U"30");
    next();
    in().wheel = {0, 1};
    frame();
    // The wheel steps the value from 5 to 6, not the text being typed, so Enter still commits 30
    // over the 6.
    const w::NumberAnswer a = field();
    EXPECT_TRUE(a.changed);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(buffer(), "30");
    tap(gfx::Key::Enter);
    EXPECT_EQ(value, 30);
}

TEST_F(NumberField, ButtonsStepAndStop) {
    lo = 0;
    value = 3;
    press(gfx::Key::LeftShift);
    click(20);  // minus by 10 from min + 3
    EXPECT_EQ(value, 0);
    click(20);  // disabled at the minimum
    EXPECT_EQ(value, 0);
    click(200);  // plus by 10
    EXPECT_EQ(value, 10);
    release(gfx::Key::LeftShift);
    click(200);
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(w::FOCUS.slot());
}

TEST_F(NumberField, StepsSaturateAtTheEndsOfTheRange) {
    lo = INT64_MIN;
    hi = INT64_MAX;
    // Three from the end with a step of 10: plain signed arithmetic would overflow, so the step
    // has to stop at the limit.
    value = INT64_MIN + 3;
    press(gfx::Key::LeftShift);
    click(20);
    EXPECT_EQ(value, INT64_MIN);
    value = INT64_MAX - 3;
    click(200);
    EXPECT_EQ(value, INT64_MAX);
}

TEST(NumberRead, Forms) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> want;
    };
    // The range reaches one further below zero than above, so 9223372036854775808 reads with a
    // minus and gives nothing without it.
    const Case cases[] = {
        {" 0099 ", 99},
        {"+7", 7},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"1-2", std::nullopt},
        {"--1", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(w::read_number(c.text), c.want) << c.text;
}

}  // namespace
