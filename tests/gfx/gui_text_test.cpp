// The fold that gives the GUI toolkit's 16-bit fields a text they can hold
// and takes it back: how it picks its stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "gfx/gui_text.h"

namespace {

// Every character of what a field holds fits 16 bits and is no NUL.
bool holdable(std::string_view held) {
    std::size_t pos = 0;
    while (pos < held.size()) {
        const auto c = base::unicode::next_strict(held, pos);
        if (!c || *c == 0 || *c > 0xFFFF) return false;
    }
    return true;
}

TEST(GuiFold, StandInsAvoidTheTextsOwnAndTheFontsCharacters) {
    // The fonts draw U+F8FE; the text holds U+F8FD of its own.
    gfx::gui::Fold fold([](char32_t c) { return c == 0xF8FE; });
    const std::string text = "\uF8FD🐉";
    const std::string held = fold.in(text);
    EXPECT_TRUE(holdable(held));
    EXPECT_EQ(held.find("\uF8FE"), std::string::npos);
    EXPECT_EQ(held.find("\uF8FD"), 0u);
    EXPECT_EQ(fold.out(held), text);
    // A character typed that is a stand-in already gets one of its own.
    const char32_t dragon = fold.in(U'🐉');
    std::string typed;
    base::unicode::append(typed, dragon);
    const char32_t own = fold.in(dragon);
    EXPECT_NE(own, dragon);
    base::unicode::append(typed, own);
    EXPECT_EQ(fold.out(held + typed), text + "🐉" + typed.substr(0, 3));
}

// A text of more characters than there are stand-ins says so and takes
// none of them: it reads U+FFFD, one for each character it could not hold,
// and the stand-ins given out before stay as they were.
TEST(GuiFold, ATextTooBigForTheStandInsTakesNone) {
    gfx::gui::Fold fold;
    const std::string held_before = fold.in("🐉");
    std::string many = "\xff🐉";
    for (char32_t c = 0x20000; c < 0x20000 + 7000; ++c) base::unicode::append(many, c);
    bool lost = false;
    const std::string held = fold.in(many, &lost);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(holdable(held));
    EXPECT_EQ(fold.size(), 1u);
    std::string want = "\uFFFD" + held_before;
    for (int i = 0; i < 7000; ++i) want += "\uFFFD";
    EXPECT_EQ(held, want);
    EXPECT_EQ(fold.out(held_before), "🐉");
    lost = false;
    EXPECT_EQ(fold.out(fold.in("😀\xff", &lost)), "😀\xff");
    EXPECT_FALSE(lost);
    EXPECT_NE(fold.in(U'🦄'), 0u);
}

}  // namespace
