// The wrapped field's two halves without the toolkit: where the shown
// breaks go, and an edit of the shown text carried into the text, with a
// piece one unit wide a byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ui/studio/wrapped_field.h"

namespace {
namespace studio_wrapped_field_test {

namespace wf = ui::studio::wrapped_field;

float bytes(std::string_view piece) {
    return float(piece.size());
}

TEST(StudioWrappedField, BreaksTakeTheLastSpaceBeforeAWordThatPassesTheWidth) {
    const struct {
        const char* text;
        float width;
        const char* shown;
    } cases[] = {
        {"", 5, ""},
        {"one two three", 7, "one two\nthree"},
        {"one two three", 100, "one two three"},
        {"one two three", 0, "one two three"},
        {"one two three", 3, "one\ntwo\nthree"},
        {"abcdefghij klm", 5, "abcdefghij\nklm"},  // a wide word stays whole
        {"aaa bbb\nccc ddd", 7, "aaa bbb\nccc ddd"},
        {"aa  bb", 3, "aa \nbb"},      // the run's last space
        {"aa bb   ", 3, "aa\nbb   "},  // no break without a word after it
        {"  aa bb", 4, "  aa\nbb"},    // the line's own leading blanks count
        {"aa bb \ncc", 4, "aa\nbb \ncc"},
        {"Жили были", 6, "Жили\nбыли"},  // bytes, not letters, with this measure
    };
    for (const auto& c : cases) {
        const std::string shown = wf::shown(c.text, c.width, bytes);
        EXPECT_EQ(shown, c.shown) << c.text << " at " << c.width;
        EXPECT_EQ(shown.size(), std::string_view(c.text).size());
    }
}

// Every case starts from "aa bb" shown as "aa\nbb" (the break at 2), or as
// given; the caret `was` before the edit and `caret` after it.
TEST(StudioWrappedField, AnEditKeepsTheTextsSpacesAndWhatWasTyped) {
    const struct {
        const char* what;
        const char* before;
        const char* text;
        const char* after;
        wf::Caret was, caret;
        const char* carried;
    } cases[] = {
        {"typed at the second line's start",
         "aa\nbb",
         "aa bb",
         "aa\nxbb",
         {3, 3},
         {4, 4},
         "aa xbb"},
        {"typed at the first line's end", "aa\nbb", "aa bb", "aax\nbb", {2, 2}, {3, 3}, "aax bb"},
        {"Enter at the first line's end", "aa\nbb", "aa bb", "aa\n\nbb", {2, 2}, {3, 3}, "aa\n bb"},
        {"Enter at the second line's start",
         "aa\nbb",
         "aa bb",
         "aa\n\nbb",
         {3, 3},
         {4, 4},
         "aa \nbb"},
        {"Backspace at the second line's start", "aa\nbb", "aa bb", "aabb", {3, 3}, {2, 2}, "aabb"},
        {"Delete at the first line's end", "aa\nbb", "aa bb", "aabb", {2, 2}, {2, 2}, "aabb"},
        {"the break selected and typed over with Enter",
         "aa\nbb",
         "aa bb",
         "aa\nbb",
         {2, 3},
         {3, 3},
         "aa\nbb"},
        {"a selection across the break typed over",
         "aa\nbb",
         "aa bb",
         "ayb",
         {4, 1},
         {2, 2},
         "ayb"},
        {"pasted with a line feed", "aa\nbb", "aa bb", "aa\nx\nybb", {3, 3}, {6, 6}, "aa x\nybb"},
        {"the caret moved after the edit", "aa\nbb", "aa bb", "aax\nbb", {2, 2}, {0, 0}, "aax bb"},
        {"a typed line feed beside a break deleted",
         "x\n\ny",
         "x \ny",
         "x\ny",
         {3, 3},
         {2, 2},
         "x y"},
        {"the break beside a typed line feed deleted",
         "x\n\ny",
         "x \ny",
         "x\ny",
         {2, 2},
         {1, 1},
         "x\ny"},
        {"everything replaced", "aa\nbb", "aa bb", "c", {0, 5}, {1, 1}, "c"},
    };
    for (const auto& c : cases) {
        const wf::Carried out = wf::carried(c.before, c.text, c.after, c.was, c.caret);
        EXPECT_EQ(out.text, c.carried) << c.what;
        EXPECT_EQ(out.text.size(), std::string_view(c.after).size()) << c.what;
    }
    // A cut names the stretch it took, for the clipboard.
    const wf::Carried cut = wf::carried("aa\nbb", "aa bb", "ab", {1, 4}, {1, 1});
    EXPECT_EQ(cut.from, 1u);
    EXPECT_EQ(cut.to, 4u);
}

}  // namespace studio_wrapped_field_test
}  // namespace
