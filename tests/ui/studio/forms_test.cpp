// The form fields in headless frames: typed text commits only in the frame
// its field loses the focus, numbers are read and clamped, a choice answers
// only a different entry, and the text key field's note and precedence.
#include "ui/studio/forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "ui/studio/frames.h"

namespace {
namespace studio_forms_test {

using namespace ui::studio;

// Spaces around the number and one sign are accepted, then the value is clamped: "1500" becomes
// 999 and "-3" becomes 0. Clamping needs a number that could be read, so the twenty nines, too
// large for 64 bits, answer nullopt and not 999.
TEST(StudioForms, WholeNumbersAreReadAndClamped) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    for (const Case& c : {Case{"1500", 999}, Case{"-3", 0}, Case{" 42 ", 42}, Case{"+7", 7},
                          Case{"4.5", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"", std::nullopt}, Case{"+-5", std::nullopt},
                          Case{"12a", std::nullopt}, Case{"99999999999999999999", std::nullopt}})
        EXPECT_EQ(forms::parse_int(c.text, 0, 999), c.value) << c.text;
}

// An empty key and a key whose text is blank both give no note. Only a key that is absent from the
// map gives the warning, so a blank text is not taken for a missing one.
TEST(StudioForms, TheKeyNoteNamesAMissingKey) {
    const std::map<std::string, std::string> texts{{"hello", "Hello there"}, {"blank", ""}};
    EXPECT_EQ(forms::key_note("", texts), std::nullopt);
    EXPECT_EQ(forms::key_note("blank", texts), std::nullopt);
    EXPECT_EQ(forms::key_note("hello", texts), "Hello there");
    EXPECT_EQ(forms::key_note("gone", texts), "No text for this key in the language: gone");
}

class StudioFormFrames : public studio_frames::Frames {};

TEST_F(StudioFormFrames, TypedTextCommitsOnEnterOrFocusLossOnly) {
    std::vector<std::string> seen;
    // stored stays "old" throughout, as the body does not write a commit back. The later parts of
    // the test therefore start from "old" again and not from "newer".
    const std::string stored = "old";
    const auto body = [&] {
        if (auto t = forms::text_field("name", stored, 200)) seen.push_back(*t);
    };
    frame(body);
    focus(body);
    clear(body);
    // The word is typed in two parts, so that a field that answered on a change would leave "new"
    // in the list as well.
    type(U"new", body);
    type(U"er", body);
    EXPECT_TRUE(seen.empty()) << "nothing is committed while the field is focused";
    enter(body);
    // One more frame shows that the commit is answered once and does not repeat after the field
    // has lost the focus.
    frame(body);
    EXPECT_EQ(seen, std::vector<std::string>{"newer"});

    // Enter without a change answers nothing.
    seen.clear();
    focus(body);
    enter(body);
    frame(body);
    EXPECT_TRUE(seen.empty());

    // A click elsewhere commits as well.
    focus(body);
    clear(body);
    // Letters outside ASCII must come back as the same UTF-8 text.
    type(U"Голд", body);
    // The point lies well outside the field, which is 200 wide, so the click takes the focus from
    // it without Enter.
    click({400, 300}, body);
    frame(body);
    EXPECT_EQ(seen, std::vector<std::string>{"Голд"});
}

TEST_F(StudioFormFrames, TextLongerThanAnyBufferIsKept) {
    std::optional<std::string> seen;
    const std::string stored(2000, 'a');
    const auto body = [&] {
        if (auto t = forms::text_field("long", stored, 200)) seen = t;
    };
    focus(body);
    // End puts the caret after the last of the 2000 characters wherever focusing left it, so the
    // typed letters are appended and do not land inside the text.
    frame(body, [](gfx::Input& in) {
        in.pressed = {gfx::Key::End};
        in.held = {gfx::Key::End};
    });
    type(U"zé", body);
    enter(body);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, stored + "zé");
}

// The typed number is clamped first and compared with the current one after that: "1500" over 5
// commits 999, but over 999 it commits nothing. Text that is no whole number is dropped and the
// current value stands.
TEST_F(StudioFormFrames, NumbersCommitClampedAndOnlyWhenChanged) {
    struct Case {
        std::u32string typed;
        std::int64_t current;
        std::optional<std::int64_t> committed;
    };
    for (const Case& c : {Case{U"1500", 5, 999}, Case{U"-3", 5, 0}, Case{U" 42 ", 5, 42},
                          Case{U"4.5", 5, std::nullopt}, Case{U"ten", 5, std::nullopt},
                          Case{U"1500", 999, std::nullopt}}) {
        std::vector<std::int64_t> seen;
        const auto body = [&] {
            if (auto n = forms::int_field("count", c.current, 0, 999)) seen.push_back(*n);
        };
        frame(body);
        focus(body);
        clear(body);
        type(c.typed, body);
        // Nothing may be answered while typing, or "1500" could commit 1, 15 and 150 on its way.
        EXPECT_TRUE(seen.empty());
        enter(body);
        frame(body);
        if (c.committed)
            EXPECT_EQ(seen, std::vector<std::int64_t>{*c.committed});
        else
            EXPECT_TRUE(seen.empty());
    }
}

TEST_F(StudioFormFrames, AChoiceAnswersOnlyADifferentEntry) {
    const std::vector<std::string> entries{"ally", "enemy", "neutral"};
    std::vector<std::string> seen;
    ImVec2 box_min, box_max;
    const auto body = [&] {
        if (auto c = forms::choice("side", "enemy", entries)) seen.push_back(*c);
        // The box is measured only in frames with no popup open, so the clicks below aim at the
        // closed box's own rectangle.
        if (!ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
            box_min = ImGui::GetItemRectMin();
            box_max = ImGui::GetItemRectMax();
        }
    };
    frame(body);
    // The n-th entry of the open list.
    const auto entry = [&](int n) {
        // The list opens right under the box: entry n lies the window padding plus n steps below
        // it, a step being the font size plus the item spacing. Half a font size more reaches the
        // middle of the text, so entry(1) hits "enemy".
        const ImGuiStyle& style = ImGui::GetStyle();
        const float step = ImGui::GetFontSize() + style.ItemSpacing.y;
        return gfx::Vec2{box_min.x + 20, box_max.y + style.WindowPadding.y + step * float(n) +
                                             ImGui::GetFontSize() / 2};
    };
    const gfx::Vec2 box{box_min.x + 10, (box_min.y + box_max.y) / 2};
    click(box, body);
    click(entry(1), body);  // the current one
    EXPECT_TRUE(seen.empty());
    // Choosing an entry closes the list, even the current one, so the box is clicked again before
    // the next choice.
    click(box, body);
    click(entry(2), body);
    EXPECT_EQ(seen, std::vector<std::string>{"neutral"});
}

TEST_F(StudioFormFrames, AKeyIsPickedFromTheListOrTyped) {
    const std::vector<std::string> keys_offered{"intro", "outro"};
    const std::map<std::string, std::string> texts{{"intro", "Welcome"}};
    std::vector<std::string> seen;
    ImVec2 box_min, box_max;
    const auto body = [&] {
        // text_key draws a list box and a text field side by side, so the last item's rectangle
        // would not be the box's. The position is therefore taken before the call: 10 to the right
        // of it falls on the box, 150 on the field.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (auto k = forms::text_key("title", "intro", keys_offered, texts)) seen.push_back(*k);
        box_min = at;
        box_max = ImVec2(at.x + 64, at.y + ImGui::GetFrameHeight());
    };
    frame(body);
    const gfx::Vec2 box{box_min.x + 10, (box_min.y + box_max.y) / 2};
    const gfx::Vec2 field{box_min.x + 150, box.y};
    // A key picked from the list alone.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float step = ImGui::GetFontSize() + style.ItemSpacing.y;
    // "outro" is the second key offered, hence one step below the first entry.
    const gfx::Vec2 outro{box_min.x + 20,
                          box_max.y + style.WindowPadding.y + step + ImGui::GetFontSize() / 2};
    click(box, body);
    click(outro, body);
    EXPECT_EQ(seen, std::vector<std::string>{"outro"});
    // A key typed, then the list opened and an entry clicked: the click that
    // opens the list takes the field's focus, which commits the typed key.
    seen.clear();
    click(field, body);
    // The click at 150 lands to the right of the short "intro" and leaves the caret at its end, so
    // the typed part makes "intro_2".
    type(U"_2", body);
    click(box, body);
    click(outro, body);
    ASSERT_FALSE(seen.empty());
    // Only the first answer is checked, since the entry clicked afterwards may add one of its own.
    // The typed key has to come before it, or it would be lost to the pick.
    EXPECT_EQ(seen.front(), "intro_2");
}

}  // namespace studio_forms_test
}  // namespace
