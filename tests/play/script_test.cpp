// The scripted player's script format and where it presses, by tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "play/finder.h"
#include "play/player.h"
#include "play/script.h"
#include "support/support.h"

namespace {

using play::Op;
using play::Step;

// Builds the Step a script line should parse to. Fields with no parameter here (the two target
// flags, `any`, `any_targets`, `to_x`, `to_y`) keep their defaults, so a row that needs them is
// patched after the table is built. `x` and `y` change meaning with the op: a wait, a hold or a
// repeat has its count in `x`, while the wheel has its notches in `y` and leaves `x` at 0.
Step step(Op op, int line, std::string text = {}, int x = 0, int y = 0, int nth = 1,
          std::string target = {}) {
    Step s;
    s.op = op;
    s.line = line;
    s.text = std::move(text);
    s.x = x;
    s.y = y;
    s.nth = nth;
    s.target = std::move(target);
    return s;
}

// One script uses every Op, and the whole parsed list is compared at once. Blocks are not parsed
// into a tree: Repeat and End stand in the same flat list as the steps between them, so a nested
// block is told only by the order of its steps.
TEST(PlayScript, EveryStepOfTheFormat) {
    const char* text = R"(# a comment line

click "New game"
click "OK" 2   # the second OK
right-click "Knight"
point "Knight"
click-tile 12 5
drag "Knight" "Rear row"
drag "Knight" @cell
click @cell 2
key Escape
  key F10
type "Aldric \"the Bold\" \\ ok"
type ""
wheel -2
wait-until world-map
wait-until battle 3000
wait-for "Victory!" 60
wait-for "Hero # one"
frames 30
shot arrival
restart
check-after-run
repeat 20 until "Victory"
  click-any "A: 22" @move "A: 15"
  repeat 3
    frames 2
  end
end
hold Right 20
swipe -300 40
wait-for @acting 200
drag-tile 3 4 9 5
key Ctrl+A
wheel -3 "Warning"
wheel 2 @list
wait-for-whole "C" 90
)";
    const play::Script s = play::parse(text);
    ASSERT_FALSE(s.error) << *s.error;
    std::vector<Step> want = {
        step(Op::Click, 3, "New game"),
        step(Op::Click, 4, "OK", 0, 0, 2),
        step(Op::RightClick, 5, "Knight"),
        step(Op::Point, 6, "Knight"),
        step(Op::ClickTile, 7, {}, 12, 5),
        step(Op::Drag, 8, "Knight", 0, 0, 1, "Rear row"),
        step(Op::Drag, 9, "Knight", 0, 0, 1, "cell"),
        step(Op::Click, 10, "cell", 0, 0, 2),
        step(Op::Key, 11, "Escape"),
        step(Op::Key, 12, "F10"),
        step(Op::Type, 13, "Aldric \"the Bold\" \\ ok"),
        step(Op::Type, 14, ""),
        step(Op::Wheel, 15, {}, 0, -2),
        step(Op::WaitUntil, 16, "world-map", play::WAIT_FRAMES),
        step(Op::WaitUntil, 17, "battle", 3000),
        step(Op::WaitFor, 18, "Victory!", 60),
        step(Op::WaitFor, 19, "Hero # one", play::WAIT_FRAMES),
        step(Op::Frames, 20, {}, 30),
        step(Op::Shot, 21, "arrival"),
        step(Op::Restart, 22),
        step(Op::CheckAfterRun, 23),
        step(Op::Repeat, 24, "Victory", 20),
        step(Op::ClickAny, 25),
        step(Op::Repeat, 26, {}, 3),
        step(Op::Frames, 27, {}, 2),
        step(Op::End, 28),
        step(Op::End, 29),
        step(Op::Hold, 30, "Right", 20),
        step(Op::Swipe, 31, {}, -300, 40),
        step(Op::WaitFor, 32, "acting", 200),
        step(Op::DragTile, 33, {}, 3, 4),
        step(Op::Key, 34, "Ctrl+A"),
        step(Op::Wheel, 35, "Warning", 0, -3),
        step(Op::Wheel, 36, "list", 0, 2),
        step(Op::WaitForWhole, 37, "C", 90),
    };
    // The name is stored without its @, so only this flag tells `wheel 2 @list` from a wheel over
    // a drawn text "list".
    want[33].text_is_target = true;
    want[29].text_is_target = true;
    want[30].to_x = 9;
    want[30].to_y = 5;
    // The two lists run side by side in the order written: entry 1, "move", is the target, and the
    // quoted texts around it are not. The step's own `text` stays empty.
    want[22].any = {"A: 22", "move", "A: 15"};
    want[22].any_targets = {false, true, false};
    want[6].target_is_target = true;
    want[7].text_is_target = true;
    // Step's equality is the defaulted one, so it covers every field, the line number included. A
    // field added to Step joins this comparison by itself.
    EXPECT_EQ(s.steps, want);
}

// Each row pairs a script with its complete error message, so a change of wording in the parser
// has to be made here too.
TEST(PlayScript, ABadLineIsNamedAndNothingIsKept) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"jump 3", "line 1: unknown step \"jump\""},
        {"frames 2\n\nclick New", "line 3: click wants a \"quoted\" text or an @target"},
        {"drag \"S\" @", "line 1: drag wants a \"quoted\" text or an @target"},
        {"click \"New game", "line 1: the quote is not closed"},
        {"click \"a\"b\"", "line 1: a space must follow the closing quote"},
        {"click \"\"", "line 1: click wants a text that is not empty"},
        {"click \"OK\" 0", "line 1: click: 0 is below 1"},
        {"click \"OK\" two", "line 1: click: \"two\" is not a whole number"},
        {"click", "line 1: click takes 1 to 2 arguments"},
        {"click-tile 3", "line 1: click-tile takes 2 arguments"},
        {"click-tile 3 -1", "line 1: click-tile: -1 is below 0"},
        {"click-tile 3 4x", "line 1: click-tile: \"4x\" is not a whole number"},
        {"key \"Escape\"", "line 1: key wants a name, not a quoted text"},
        {"key Escape Enter", "line 1: key takes 1 argument"},
        {"type Aldric", "line 1: type wants a \"quoted\" text"},
        {"type \"a\\n\"", "line 1: unknown escape \\n"},
        {"type \"a\\", "line 1: a \\ at the end of the line"},
        {"wheel 0", "line 1: wheel wants a whole number of notches, not 0"},
        {"wheel -2 Problems", "line 1: wheel wants a \"quoted\" text or an @target"},
        {"wheel -2 \"a\" 3", "line 1: wheel takes 1 to 2 arguments"},
        {"wait-until world-map 0", "line 1: wait-until: 0 is below 1"},
        {"frames", "line 1: frames takes 1 argument"},
        {"shot", "line 1: shot takes 1 argument"},
        {"restart now", "line 1: restart takes 0 arguments"},
        {"click a\"b", "line 1: a quote inside a word"},
        {"frames 1\nend", "line 2: end without repeat"},
        {"repeat 2\n  repeat 3\n  end\n", "line 1: repeat without end"},
        {"repeat 2 until Won\nend", "line 1: repeat wants a \"quoted\" text"},
        {"repeat 2 while \"Won\"\nend", "line 1: repeat: `until` must follow the count"},
        {"repeat 2 until\nend", "line 1: repeat takes a count, then `until` and a text"},
        {"repeat 0\nend", "line 1: repeat: 0 is below 1"},
        {"click-any", "line 1: click-any takes at least 1 argument"},
        {"wait-for Victory", "line 1: wait-for wants a \"quoted\" text or an @target"},
        {"click-any \"A\" B", "line 1: click-any wants a \"quoted\" text or an @target"},
        {"\"click\" \"OK\"", "line 1: unknown step \"click\""},
        {"hold Right", "line 1: hold takes 2 arguments"},
        {"hold \"Right\" 5", "line 1: hold wants a name, not a quoted text"},
        {"hold Right 0", "line 1: hold: 0 is below 1"},
        {"swipe 0 0", "line 1: swipe wants a move, not 0 0"},
        {"swipe left 3", "line 1: swipe wants two whole numbers of pixels"},
        {"drag-tile 3 4 9", "line 1: drag-tile takes 4 arguments"},
        {"drag-tile 3 4 9 -5", "line 1: drag-tile: -5 is below 0"},
    };
    for (const Case& c : cases) {
        const play::Script s = play::parse(c.text);
        // The error is dereferenced next, so a script that parses by mistake must stop the test
        // here. The rows after it are then not tried.
        ASSERT_TRUE(s.error) << c.text;
        EXPECT_EQ(*s.error, c.error) << c.text;
        // Holds also for rows whose first lines are good: `frames 1` before a stray `end` must not
        // be left behind as a half script.
        EXPECT_TRUE(s.steps.empty()) << c.text;
    }
}

// `load` puts the path as it was passed, a colon and a space before the message. For a file that
// can be read, the rest is the parser's own error with its line number, so the two prefixes follow
// each other.
TEST(PlayScript, AFileThatCannotBeReadIsNamed) {
    testing_support::TempDir dir;
    const play::Script missing = play::load((dir / "none.play").string());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(*missing.error, (dir / "none.play").string() + ": cannot be read");
    // The first line is good and the second lacks its argument, which shows that lines are counted
    // from the start of the file.
    testing_support::write_file(dir / "bad.play", "frames 1\nkey\n");
    const play::Script bad = play::load((dir / "bad.play").string());
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(*bad.error, (dir / "bad.play").string() + ": line 2: key takes 1 argument");
}

// A letter gives its lower-case code in either case, so "s" and "S" are the same key. The function
// keys end at F12 and begin at F1, and a shortened name such as "Esc" is refused rather than
// matched to Escape.
TEST(PlayScript, KeysByName) {
    EXPECT_EQ(play::key_named("Escape"), int(gfx::Key::Escape));
    EXPECT_EQ(play::key_named("F1"), int(gfx::Key::F1));
    EXPECT_EQ(play::key_named("F12"), int(gfx::Key::F12));
    EXPECT_EQ(play::key_named("s"), int('s'));
    EXPECT_EQ(play::key_named("S"), int('s'));
    EXPECT_EQ(play::key_named("PageDown"), int(gfx::Key::PageDown));
    EXPECT_FALSE(play::key_named("F13"));
    EXPECT_FALSE(play::key_named("F0"));
    EXPECT_FALSE(play::key_named("Esc"));
    EXPECT_FALSE(play::key_named(""));
}

// A chord is a list of keys in the order written, with the names split at "+". A letter after a
// modifier is still the lower-case code: "Ctrl+A" ends in 'a'.
TEST(PlayScript, KeysWithModifiersHeld) {
    using Keys = std::vector<std::int32_t>;
    const auto k = [](gfx::Key key) { return static_cast<std::int32_t>(key); };
    EXPECT_EQ(play::chord_named("Ctrl+A"), (Keys{k(gfx::Key::LeftControl), int('a')}));
    EXPECT_EQ(play::chord_named("Ctrl+Shift+Tab"),
              (Keys{k(gfx::Key::LeftControl), k(gfx::Key::LeftShift), k(gfx::Key::Tab)}));
    EXPECT_EQ(play::chord_named("Escape"), (Keys{k(gfx::Key::Escape)}));
    // "+" itself is a key.
    EXPECT_EQ(play::chord_named("+"), (Keys{int('+')}));
    // The first "+" separates and the second is the key, so splitting at each "+" alone would
    // leave an empty name here.
    EXPECT_EQ(play::chord_named("Shift++"), (Keys{k(gfx::Key::LeftShift), int('+')}));
    // No modifier is needed: two plain keys make a chord as well.
    EXPECT_EQ(play::chord_named("4+Enter"), (Keys{int('4'), k(gfx::Key::Enter)}));
    // One unknown part refuses the whole chord. Here the modifier is unknown, and in the next line
    // the key is, though Ctrl by itself is good.
    EXPECT_FALSE(play::chord_named("Meta+A"));
    EXPECT_FALSE(play::chord_named("Ctrl+Esc"));
}

// The last two values are the same for every text, so the expected press point follows from the
// other arguments: `x` plus half the width, and the baseline less 7. "New game" at 100, 200 with
// width 120 gives 160, 193.
ui::text_probe::Drawn drawn(std::string text, float x, float baseline, float width) {
    return {std::move(text), x, baseline, width, 20.0f, 14.0f};
}

// Exact texts are looked for first, with blanks at the ends ignored, and texts that merely hold
// the words count only when there is no exact one. So "Quit" finds the button and not "Quit the
// game", while "game" counts New game, Save game and Quit the game as 1, 2 and 3. The three "OK"
// records count as two showings, because the shadow one pixel away is merged with its text.
TEST(PlayFinder, WhereATextIsPressed) {
    play::Records r;
    r.screen = {800, 600};
    r.texts = {
        drawn("New game", 100, 200, 120),    // middle 160, 193
        drawn("  Load  ", 100, 260, 60),     // middle 130, 253
        drawn("OK", 300, 400, 40),           // middle 320, 393
        drawn("OK", 301, 401, 40),           // the first one's shadow
        drawn("OK", 500, 400, 40),           // middle 520, 393
        drawn("Save game", 100, 320, 100),   // middle 150, 313
        drawn("Off screen", 900, 100, 100),  // middle 950: off
        drawn("Quit", 600, 500, 50),         // middle 625, 493
        drawn("Quit the game", 100, 560, 130),
    };
    // An empty `at` means the search must fail, and only then is `why` compared. Rows that find a
    // point leave it blank.
    struct Case {
        const char* text;
        int nth;
        std::optional<gfx::Vec2> at;
        const char* why;
    };
    const Case cases[] = {
        {"New game", 1, gfx::Vec2{160, 193}, ""},
        {"Load", 1, gfx::Vec2{130, 253}, ""},  // drawn with blanks around
        {"OK", 1, gfx::Vec2{320, 393}, ""},
        {"OK", 2, gfx::Vec2{520, 393}, ""},
        {"OK", 3, std::nullopt, "\"OK\" is shown 2 times, not 3"},
        {"game", 1, gfx::Vec2{160, 193}, ""},  // no exact text: the first holding it
        {"game", 3, gfx::Vec2{165, 553}, ""},
        {"Off screen", 1, std::nullopt, "\"Off screen\" is not on the screen"},
        {"Quit", 1, gfx::Vec2{625, 493}, ""},
        {"Quit the", 1, gfx::Vec2{165, 553}, ""},
        {"Nothing", 1, std::nullopt, "\"Nothing\" is not on the screen"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto at = play::find_text(r, c.text, c.nth, &why);
        // Found or not must agree before either point is read, so below this line both exist or
        // neither does.
        ASSERT_EQ(at.has_value(), c.at.has_value()) << c.text << " " << c.nth << ": " << why;
        if (at) {
            EXPECT_FLOAT_EQ(at->x, c.at->x) << c.text << " " << c.nth;
            EXPECT_FLOAT_EQ(at->y, c.at->y) << c.text << " " << c.nth;
        } else {
            EXPECT_EQ(why, c.why) << c.text << " " << c.nth;
        }
    }
}

// The press point is the middle of the rectangle: 100, 100 with size 40 by 60 gives 120, 130.
// Targets are counted per name and only where their middle is on the screen, so the cell at 900
// takes no number and the one at 200 is cell 2.
TEST(PlayFinder, ATargetByItsNameAndPlace) {
    play::Records r;
    r.screen = {800, 600};
    r.targets = {
        {"a.cpp:1", "button", 10, 10, 20, 20, 1},
        {"b.cpp:2", "cell", 100, 100, 40, 60, 1},
        {"b.cpp:2", "cell", 900, 100, 40, 60, 1},  // off the screen
        {"b.cpp:2", "cell", 200, 100, 40, 60, 1},
    };
    EXPECT_EQ(play::find_target(r, "cell", 1), (gfx::Vec2{120, 130}));
    EXPECT_EQ(play::find_target(r, "cell", 2), (gfx::Vec2{220, 130}));
    EXPECT_EQ(play::find_target(r, "button", 1), (gfx::Vec2{20, 20}));
    std::string why;
    // The reason tells how many were counted, 2 of the 3 cells recorded, since the one off the
    // screen is left out.
    EXPECT_FALSE(play::find_target(r, "cell", 3, &why));
    EXPECT_EQ(why, "@cell 3 is not on the screen (2 shown)");
}

// The point recorded with a tile is returned as it is, with no half size added, unlike a text or a
// target.
TEST(PlayFinder, ATileIsPressedWhereTheMapShowsIt) {
    play::Records r;
    r.tiles = {{3, 4, {100, 120}}, {4, 4, {132, 120}}};
    ASSERT_TRUE(play::find_tile(r, 4, 4));
    EXPECT_EQ(*play::find_tile(r, 4, 4), (gfx::Vec2{132, 120}));
    // Both coordinates must match in the same record: 4 is one tile's column and 3 another's, but
    // no tile is at 4, 3.
    EXPECT_FALSE(play::find_tile(r, 4, 3));
}

}  // namespace
