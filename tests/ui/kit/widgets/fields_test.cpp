// Text fields and the editing keys, driven by scripted framework frames.
#include "ui/kit/widgets/fields.h"

#include <gtest/gtest.h>

#include <string>

#include "../../input/input_fixture.h"
#include "../kit_seam.h"
#include "ui/kit/widgets/popup.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;
using ui::text_edit::TextEdit;

class Fields : public kit_test::KitTest {
  protected:
    static void frame() {
        input::begin_frame({});
        w::track_held_key();
    }
    // One frame of the field "Name" at (10, 10, 300, 24), or multi-line 300 x 100.
    bool field(std::string& text, bool multi = false) {
        return w::text_field_sized("Name", 10, 10, 300, multi ? 100 : 24, text, multi, 17);
    }
    static void focus(std::size_t caret, std::size_t anchor) {
        w::take_focus("Name");
        w::FOCUS.slot()->caret = caret;
        w::FOCUS.slot()->anchor = anchor;
    }
    static TextEdit edit() {
        const w::Focus& f = *w::FOCUS.slot();
        return {f.caret, f.anchor};
    }
    void tap_key(gfx::Key k) {
        next();
        press(k);
        frame();
    }
};

TEST_F(Fields, ClickFocusesAndPlacesTheCaret) {
    std::string text = "hello";
    in().mouse = {16, 20};  // before the first character
    button(gfx::MouseButton::Left, true);
    frame();
    EXPECT_FALSE(field(text));
    ASSERT_TRUE(w::FOCUS.slot());
    EXPECT_EQ(w::FOCUS.slot()->id, w::field_id("Name"));
    EXPECT_EQ(edit(), (TextEdit{0, 0}));
    EXPECT_TRUE(w::CLAIMED.slot());
    EXPECT_EQ(w::DRAG.slot(), w::field_id("Name"));
    next();
    button(gfx::MouseButton::Left, false);
    frame();
    field(text);
    EXPECT_FALSE(w::DRAG.slot());

    // Shift during the focusing click selects from the end to the pointer.
    w::clear_focus();
    next();
    press(gfx::Key::LeftShift);
    button(gfx::MouseButton::Left, true);
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{0, 5}));

    // A click elsewhere that nothing claims drops the focus at the frame's end.
    next();
    button(gfx::MouseButton::Left, false);
    frame();
    next();
    in().mouse = {500, 500};
    button(gfx::MouseButton::Left, true);
    frame();
    w::CLAIMED.slot() = false;
    field(text);
    w::fields_end_frame();
    EXPECT_FALSE(w::FOCUS.slot());
}

TEST_F(Fields, LimitsOfTypingAndPasting) {
    std::string full(2000, 'x');
    focus(~std::size_t{0}, ~std::size_t{0});
    next();
    in().chars = U"abc";
    frame();
    EXPECT_FALSE(field(full));
    EXPECT_EQ(full, std::string(2000, 'x'));

    std::string text(1995, 'y');
    gfx::set_clipboard_text("0123456789");
    focus(10, 13);
    next();
    press(gfx::Key::LeftControl);
    press(gfx::char_key('v'));
    frame();
    EXPECT_TRUE(field(text));
    EXPECT_EQ(text.size(), 2000u);
    EXPECT_EQ(text.substr(10, 8), "01234567");
    EXPECT_EQ(text[18], 'y');
    EXPECT_EQ(edit(), (TextEdit{18, 18}));
}

TEST_F(Fields, ClipboardKeys) {
    std::string text = "abc";
    gfx::set_clipboard_text("kept");
    focus(1, 1);
    next();
    press(gfx::Key::LeftControl);
    press(gfx::char_key('c'));
    frame();
    field(text);
    EXPECT_EQ(gfx::clipboard_text(), "kept");

    // Ctrl+A, then Ctrl+X cuts everything and Ctrl+V brings it back.
    next();
    press(gfx::char_key('a'));
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{3, 0}));
    tap_key(gfx::char_key('x'));
    EXPECT_TRUE(field(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(gfx::clipboard_text(), "abc");
    tap_key(gfx::char_key('v'));
    EXPECT_TRUE(field(text));
    EXPECT_EQ(text, "abc");

    // Typing while Control is held is dropped; Ctrl+A then Backspace empties.
    next();
    in().chars = U"zz";
    press(gfx::char_key('a'));
    frame();
    field(text);
    next();
    release(gfx::Key::LeftControl);
    press(gfx::Key::Backspace);
    frame();
    EXPECT_TRUE(field(text));
    EXPECT_EQ(text, "");
}

TEST_F(Fields, PastedLinesInBothKinds) {
    struct Case {
        bool multi;
        std::string want;
    };
    for (const Case& c : {Case{false, "a b c"}, Case{true, "a b\nc\n"}}) {
        std::string text;
        gfx::set_clipboard_text("a\tb\nc\n");
        focus(0, 0);
        next();
        press(gfx::Key::LeftShift);
        press(gfx::Key::Insert);
        frame();
        EXPECT_TRUE(field(text, c.multi));
        EXPECT_EQ(text, c.want);
        reset();
    }
}

TEST_F(Fields, EnterEndsOneLineFieldsUnlessSwallowed) {
    std::string text = "ab";
    focus(~std::size_t{0}, ~std::size_t{0});
    next();
    press(gfx::Key::Enter);
    frame();
    w::SWALLOWED.slot() = true;
    EXPECT_FALSE(field(text));
    EXPECT_TRUE(w::FOCUS.slot());
    EXPECT_FALSE(field(text, true));
    EXPECT_EQ(text, "ab");

    w::SWALLOWED.slot() = false;
    EXPECT_TRUE(field(text, true));
    EXPECT_EQ(text, "ab\n");
    EXPECT_TRUE(w::FOCUS.slot());
    field(text);
    EXPECT_FALSE(w::FOCUS.slot());
}

TEST_F(Fields, ArrowsHomeEndAndRepeat) {
    std::string text = "abcdef";
    focus(4, 1);
    tap_key(gfx::Key::Left);  // a selection collapses to its left end
    field(text);
    EXPECT_EQ(edit(), (TextEdit{1, 1}));
    next();
    release(gfx::Key::Left);
    press(gfx::Key::LeftShift);
    press(gfx::Key::Right);
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{2, 1}));
    next();
    release(gfx::Key::LeftShift);
    release(gfx::Key::Right);
    press(gfx::Key::End);
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{6, 6}));

    // Backspace held: once on the press, again only after half a second.
    next();
    press(gfx::Key::Backspace);
    frame();
    field(text);
    EXPECT_EQ(text, "abcde");
    for (int i = 0; i < 4; ++i) {
        next();
        frame();
        field(text);
    }
    EXPECT_EQ(text, "abcde");  // 0.4 s
    for (int i = 0; i < 2; ++i) {
        next();
        frame();
        field(text);
    }
    EXPECT_EQ(text.size(), 1u);  // 0.6 s: three ticks a 0.1 s frame
}

TEST_F(Fields, LongLineFollowsTheCaret) {
    // 40 characters of 10 pixels in a box 290 wide: 29 fit.
    std::string text;
    for (int i = 0; i < 40; ++i) text.push_back(static_cast<char>('A' + i % 26));
    const auto shown = [&] { return seam_.drawn.back(); };
    frame();
    field(text);  // unfocused: the end
    EXPECT_EQ(shown().text, text.substr(11));
    focus(38, 38);
    field(text);  // the caret at the right edge, the start cut
    EXPECT_EQ(shown().text, text.substr(9, 29));
    EXPECT_EQ(shown().x, 15.0f);
    focus(2, 2);
    field(text);
    EXPECT_EQ(shown().text, text.substr(0, 29));

    // A click puts the caret at the nearest stop of the visible text.
    next();
    in().mouse = {15 + 10 * 7 + 4, 20};
    button(gfx::MouseButton::Left, true);
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{7, 7}));
    // Dragging selects; the selection survives the release.
    next();
    in().mouse = {15 + 10 * 12 - 3, 20};
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{12, 7}));
    next();
    button(gfx::MouseButton::Left, false);
    in().mouse = {15 + 10 * 20, 20};
    frame();
    field(text);
    EXPECT_EQ(edit(), (TextEdit{12, 7}));
}

TEST_F(Fields, MultiLineRowsAndPointer) {
    // 300 wide: an inner width of 290, 29 characters a row; 100 high: 4 rows.
    std::string text = std::string(35, 'x') + "\n\nab";
    frame();
    field(text, true);
    ASSERT_EQ(seam_.drawn.size(), 4u);
    EXPECT_EQ(seam_.drawn[0].text, std::string(29, 'x'));
    EXPECT_EQ(seam_.drawn[1].text, std::string(6, 'x'));
    EXPECT_EQ(seam_.drawn[2].text, "");
    EXPECT_EQ(seam_.drawn[3].text, "ab");
    EXPECT_EQ(seam_.drawn[1].y, 13 + 0.82f * 17 + 19);

    // A press on the last row, past its end, puts the caret at the text's end.
    next();
    focus(0, 0);
    in().mouse = {200, 13 + 19 * 3 + 5};
    button(gfx::MouseButton::Left, true);
    frame();
    field(text, true);
    EXPECT_EQ(edit(), (TextEdit{39, 39}));
    // Typing a line break scrolls the caret's row into view at the bottom.
    next();
    button(gfx::MouseButton::Left, false);
    press(gfx::Key::Enter);
    frame();
    seam_.drawn.clear();
    field(text, true);
    EXPECT_EQ(text.size(), 40u);
    ASSERT_EQ(seam_.drawn.size(), 4u);
    EXPECT_EQ(seam_.drawn[0].text, std::string(6, 'x'));
}

TEST(FieldLayout, VisibleSpan) {
    // Ten characters 10 wide in a box 45 wide.
    std::vector<float> xs;
    for (int i = 0; i <= 10; ++i) xs.push_back(10.0f * static_cast<float>(i));
    EXPECT_EQ(w::visible_span(xs, 9, 45), (w::Span{5, 9}));    // caret at the right edge
    EXPECT_EQ(w::visible_span(xs, 2, 45), (w::Span{0, 4}));    // from the beginning
    EXPECT_EQ(w::visible_span(xs, 10, 45), (w::Span{6, 10}));  // unfocused: its end
    EXPECT_EQ(w::visible_span(xs, 10, 200), (w::Span{0, 10}));
    EXPECT_EQ(w::visible_span({0.0f}, 0, 5), (w::Span{0, 0}));
    EXPECT_EQ(w::nearest_stop(xs, 5, 9, 100, 114), 6u);
    EXPECT_EQ(w::nearest_stop(xs, 5, 9, 100, 115), 6u);  // the first of equals
    EXPECT_EQ(w::nearest_stop(xs, 5, 9, 100, 0), 5u);
}

TEST(FieldLayout, WrappedRows) {
    const auto xs_of = [](std::string_view t) {
        std::vector<float> xs{0.0f};
        for (std::size_t i = 0; i < t.size(); ++i) xs.push_back(xs.back() + 10.0f);
        return xs;
    };
    struct Case {
        std::string text;
        std::vector<w::Span> rows;
    };
    const Case cases[] = {
        {"abcdefgh", {{0, 4}, {4, 8}}},  // a long word breaks inside
        {"ab cdef", {{0, 3}, {3, 7}}},   // after the last space, kept on the row
        {"a bcdefghij", {{0, 2}, {2, 6}, {6, 10}, {10, 11}}},
        {"ab\n\ncd\n", {{0, 2}, {3, 3}, {4, 6}, {7, 7}}},
        {"", {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w::wrap_rows(c.text, xs_of(c.text), 45), c.rows) << c.text;
    // Narrower than one character: each row still holds one.
    EXPECT_EQ(w::wrap_rows("abc", xs_of("abc"), 5), (std::vector<w::Span>{{0, 1}, {1, 2}, {2, 3}}));

    const std::string text = "abcdefgh ij\nk";
    const std::vector<float> xs = xs_of(text);
    const std::vector<w::Span> rows = w::wrap_rows(text, xs, 45);
    ASSERT_EQ(rows, (std::vector<w::Span>{{0, 4}, {4, 8}, {8, 11}, {12, 13}}));
    EXPECT_EQ(w::caret_row(rows, 4), 1u);
    EXPECT_EQ(w::first_row(rows, 13, 2, true), 2u);
    EXPECT_EQ(w::first_row(rows, 13, 2, false), 0u);
    EXPECT_EQ(w::edit_rows(rows, xs, 0, 12, 25), 5u);    // row 1, one character in
    EXPECT_EQ(w::edit_rows(rows, xs, 1, 99, 500), 13u);  // capped at the last row
    EXPECT_EQ(w::edit_rows(rows, xs, 0, -4, -30), 0u);
}

}  // namespace
