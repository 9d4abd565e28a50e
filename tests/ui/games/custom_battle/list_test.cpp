// The picker lists' machinery: the letter jump, one-row scrolling, the page
// note and the shortened name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custom_battle_fixture.h"
#include "ui/games/custom_battle/list.h"

namespace {
namespace custom_list_tests {

namespace cb = ui::custom_battle;

// Runs the list helpers on hand-made states and checks the fields they leave behind. JumpCase rows
// feed jump_to, which takes a ListState, the row names, the typed characters and the count of
// visible rows, and changes lit, lit_row and first in place. The later tests keep one ListState
// across several scroll_list calls, so each expectation there builds on the one before it.
// note_text and shown_name are checked by their return values alone.
struct JumpCase {
    const char* what;
    std::vector<std::string> names;
    cb::ListState from;
    std::u32string typed;
    std::size_t visible;
    bool lit;
    std::size_t lit_row;
    std::size_t first;
};

// The filler starts with x, so a typed q or w can match just the names placed here. The default
// at2 of 99 lies past the 20 rows and means no second name; at itself is not checked and must stay
// below 20.
std::vector<std::string> twenty(std::size_t at, const std::string& name, std::size_t at2 = 99,
                                const std::string& name2 = {}) {
    std::vector<std::string> out(20, "xylophone");
    out[at] = name;
    if (at2 < out.size()) out[at2] = name2;
    return out;
}

cb::ListState lit_at(std::size_t row, std::size_t first = 0) {
    cb::ListState s;
    s.lit = true;
    s.lit_row = row;
    s.first = first;
    return s;
}

// The search starts after the lit row and wraps, and each typed character is a jump of its own, so
// "aa" lands on the second match. A row outside the window gets first = row - visible / 2,
// stopping at 0: 15 - 5 = 10, and 3 - 5 becomes 0. That 10 is past the last full page, 20 - 11 =
// 9.
TEST(CustomBattleList, LetterJump) {
    const std::vector<std::string> beasts = {"Archer", " Axeman", "Bear"};
    const JumpCase cases[] = {
        {"a lights the first a", beasts, {}, U"a", 11, true, 0, 0},
        {"a again skips past the leading space", beasts, {}, U"aa", 11, true, 1, 0},
        {"b lights the bear", beasts, {}, U"b", 11, true, 2, 0},
        {"capitals fold", beasts, {}, U"B", 11, true, 2, 0},
        {"the jump wraps after the last match", beasts, lit_at(1), U"a", 11, true, 0, 0},
        {"Ё finds е", {"Archer", "ель", "Ёж"}, {}, U"Ё", 11, true, 1, 0},
        {"е finds Ё", {"Archer", "Ёж"}, {}, U"е", 11, true, 1, 0},
        {"punctuation changes nothing", beasts, {}, U"!", 11, false, 0, 0},
        {"a space changes nothing", beasts, lit_at(2), U" ", 11, true, 2, 0},
        {"no candidate changes nothing", beasts, lit_at(1), U"z", 11, true, 1, 0},
        {"a digit counts", {"Bear", "3 wolves"}, {}, U"3", 11, true, 1, 0},
        {"a row below the window centres", twenty(15, "quail"), {}, U"q", 11, true, 15, 10},
        {"a row above the window centres", twenty(3, "wolf"), lit_at(12, 10), U"w", 11, true, 3, 0},
        {"a row in the window keeps it", twenty(12, "wolf"), lit_at(0, 10), U"w", 11, true, 12, 10},
        {"nine visible halve to four", twenty(15, "quail"), {}, U"q", 9, true, 15, 11},
    };
    for (const JumpCase& c : cases) {
        cb::ListState s = c.from;
        cb::jump_to(s, c.names, c.typed, c.visible);
        EXPECT_EQ(s.lit, c.lit) << c.what;
        EXPECT_EQ(s.lit_row, c.lit_row) << c.what;
        EXPECT_EQ(s.first, c.first) << c.what;
    }
}

// The first argument counts from 0 and the note from 1: 9 with 11 visible reads 10 to 20. When all
// rows fit there is no note at all.
TEST(CustomBattleList, PageNote) {
    EXPECT_EQ(cb::note_text(0, 11, 20), std::optional<std::string>("1–11 of 20 (wheel scrolls)"));
    EXPECT_EQ(cb::note_text(9, 11, 20), std::optional<std::string>("10–20 of 20 (wheel scrolls)"));
    EXPECT_EQ(cb::note_text(0, 11, 11), std::nullopt);
    EXPECT_EQ(cb::note_text(0, 9, 12), std::optional<std::string>("1–9 of 12 (wheel scrolls)"));
}

using CustomBattleListDrawn = custom_battle_test::SetupScreen;

TEST_F(CustomBattleListDrawn, TheWheelMovesOneRowAFrame) {
    const gfx::Rect box{100, 100, 270, 286};
    // The mouse point lies inside the box. Input is global, so it is emptied before and after the
    // call.
    const auto scroll = [&](cb::ListState& s, float wheel, std::size_t rows) {
        gfx::next_frame();
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {150, 150};
        gfx::input_mut().wheel = {0.0f, wheel};
        const float bar = cb::scroll_list(s, box, 11, rows);
        gfx::flush();
        gfx::input_mut() = {};
        return bar;
    };
    cb::ListState s;
    // The size of the wheel step is ignored: -5 and -0.2 both move down by one row.
    EXPECT_EQ(scroll(s, -5.0f, 20), 14.0f);
    EXPECT_EQ(s.first, 1u);
    scroll(s, -0.2f, 20);
    EXPECT_EQ(s.first, 2u);
    scroll(s, 3.0f, 20);
    EXPECT_EQ(s.first, 1u);
    s.first = 9;
    scroll(s, -1.0f, 20);
    EXPECT_EQ(s.first, 9u);  // the last page
    // Clamping does not wait for the wheel: a zero step still pulls 15 back to 20 - 11 = 9.
    s.first = 15;
    scroll(s, 0.0f, 20);
    EXPECT_EQ(s.first, 9u);  // clamped
    cb::ListState few;
    EXPECT_EQ(scroll(few, -1.0f, 11), 0.0f);
    EXPECT_EQ(few.first, 0u);
}

TEST_F(CustomBattleListDrawn, AShortenedNameLosesItsMatch) {
    const std::string name = "Bandit chief of the northern hills";
    // The range is half open: bytes 7 to 11 spell "chief".
    const search::Range hit{7, 12};
    const cb::ShownName whole = cb::shown_name(name, hit, 2000.0f, 14.0f);
    EXPECT_EQ(whole.text, name);
    EXPECT_EQ(whole.match, std::optional<search::Range>(hit));
    const cb::ShownName cut = cb::shown_name(name, hit, 80.0f, 14.0f);
    EXPECT_NE(cut.text, name);
    EXPECT_TRUE(cut.text.ends_with("…"));
    EXPECT_EQ(cut.match, std::nullopt);
    // The text may shrink from the asked 14, but not below 9.
    EXPECT_GE(cut.size, 9.0f);
}

}  // namespace custom_list_tests
}  // namespace
