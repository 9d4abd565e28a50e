// The cheat console over scripted input frames: opening and closing by the
// key and the toggle characters, the help line, typing and its limits, the
// history, completions, scrolling and submitting; the layout the hit tests
// and the drawing share; and what the panel draws.
#include "ui/dialogs/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../input/input_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "ui/core/scale.h"
#include "ui/input/keymap.h"
#include "ui/kit/paint.h"
#include "ui/text/text.h"

namespace {
namespace console_tests {

using ui::console::Answer;
using ui::console::Console;
using ui::console::LogLine;
using Key = gfx::Key;

// The log cases compare against this text exactly, so it must match what the console prints while
// the default binding is in force. With another key bound the part before "or Esc" changes, as the
// F12 test expects.
const std::string HELP = "Cheat console: help lists the commands; ~ or Esc closes it.";

// One frame of input: keys pressed (and let go after it), keys held through
// it, typed characters, a tap, a wheel turn, the app's permission.
struct Frame {
    // Characters and key presses are separate inputs: a frame may carry "~" without any key, or a
    // key without a character, and the cases use both.
    std::u32string chars;
    std::vector<Key> keys;
    std::vector<Key> held;
    std::optional<gfx::Vec2> tap;
    float wheel = 0.0f;
    bool enabled = true;
    // Stands for a tap outside the console. It is handed over through OUTSIDE_TAP, so no tap
    // position is needed.
    bool outside = false;
};

// The state expected after the last frame of a case. The cases fill it by position, so a new field
// belongs at the end or every case shifts. A case that leaves out the last field expects no
// suggestions at all.
struct Expect {
    bool open = true;
    std::string line;
    std::vector<LogLine> log;
    std::vector<std::string> history;
    // In the case tables {} here means that no row is picked, while 0 means that the first row is.
    std::optional<std::size_t> pick;
    std::size_t scroll = 0;
    Answer answer;
    std::size_t suggestions = 0;
};

struct Case {
    const char* what;
    // May be left empty, as {} in the tables; check then feeds the frames to a newly built, closed
    // console.
    std::function<void(Console&)> start;
    std::vector<Frame> frames;
    Expect expect;
};

Frame key(Key k) {
    Frame f;
    f.keys = {k};
    return f;
}
Frame chars(std::u32string c) {
    Frame f;
    f.chars = std::move(c);
    return f;
}
// Shift is held rather than pressed, so the frame has a single pressed key, k.
Frame shifted(Key k) {
    Frame f = key(k);
    f.held = {Key::LeftShift};
    return f;
}

// Puts the help line first, with kind 1, where it stands when the console was opened before
// anything else was printed.
std::vector<LogLine> with_help(std::vector<LogLine> more) {
    more.insert(more.begin(), LogLine{HELP, 1});
    return more;
}

std::vector<std::string> numbered(std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < to; ++i) out.push_back("line " + std::to_string(i));
    return out;
}

// Matches what logged() prints, kind 1 included, so results(0, n) is the log expected after
// logged(n).
std::vector<LogLine> results(std::size_t from, std::size_t to) {
    std::vector<LogLine> out;
    for (const std::string& s : numbered(from, to)) out.push_back({s, 1});
    return out;
}

void opened(Console& c) {
    c.show();
}

// Open with its help line, the line set as typed.
std::function<void(Console&)> typed(std::string line) {
    return [line](Console& c) {
        c.show();
        c.line = line;
        // 1000 lies beyond the 200 characters a line can hold, so the input has to bring the caret
        // back to the end. The paste case depends on it: "qrstu" must land after the 195 z's.
        c.edit = {1000, 1000};  // the caret at the end
    };
}

// Open, the log holding `n` lines and no help line.
std::function<void(Console&)> logged(std::size_t n, std::size_t scroll = 0) {
    return [n, scroll](Console& c) {
        // Printing comes before show(), because a log that already has a line gets no help line on
        // opening. With n = 0 the help line would appear after all.
        for (const std::string& s : numbered(0, n)) c.print(s, 1);
        c.show();
        // Set last, so that the case starts from this value whatever the prints and the opening
        // did to it.
        c.scroll = scroll;
    };
}

std::function<void(Console&)> remembering(std::vector<std::string> history) {
    return [history](Console& c) {
        c.show();
        // Written straight into the field, oldest first, so the log holds no echo of these lines
        // and stays at the help line.
        c.history = history;
    };
}

// Item names for the completions of "item a": three begin with "a".
void items(Console& c) {
    c.show();
    // Matching ignores case and keeps this order, so "item a" gives Amulet, Axe and Arrow as picks
    // 0, 1 and 2; Sword is there to be left out.
    c.names.items = {"Amulet", "Axe", "Sword", "Arrow"};
    c.line = "item a";
}

// Feeds Console::input one scripted frame at a time. The key bindings and the clipboard outlive a
// single console, so they are put back to a known state around the tests.
class ConsoleInput : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        ui::keymap::reset();
        gfx::set_clipboard_text("");
    }
    void TearDown() override {
        ui::keymap::reset();
        InputTest::TearDown();
    }

    // Plays one frame and returns the console's answer. All input must be in place before
    // begin_frame, and the widget flags must be set before c.input reads them.
    static Answer run(Console& c, const Frame& f) {
        next();
        for (Key k : f.held) in().held.push_back(k);
        for (Key k : f.keys) press(k);
        in().chars = f.chars;
        in().wheel = {0.0f, f.wheel};
        if (f.tap) {
            in().mouse = *f.tap;
            button(gfx::MouseButton::Left, true);
        }
        ui::widgets::OUTSIDE_TAP.slot() = f.outside;
        // Cleared before the input but not after it, so a test can read after run() whether this
        // very frame swallowed its tap.
        ui::widgets::SWALLOWED.slot() = false;
        ui::input::begin_frame({});
        ui::widgets::track_held_key();
        const Answer a = c.input(f.enabled);
        // Letting go here makes the same key in the next frame a new press; the case with four
        // Tabs in a row needs that.
        for (Key k : f.keys) release(k);
        for (Key k : f.held) release(k);
        if (f.tap) button(gfx::MouseButton::Left, false);
        // Put back so that the outside tap does not linger for code that runs without going
        // through run().
        ui::widgets::OUTSIDE_TAP.slot() = false;
        return a;
    }

    // Runs every case on a new console with default bindings, so cases cannot affect one another
    // through them. The clipboard is left alone, which lets a test fill it before calling check.
    // Only the answer of the last frame is compared.
    static void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            ui::keymap::reset();
            Console console;
            if (c.start) c.start(console);
            Answer last;
            for (const Frame& f : c.frames) last = run(console, f);
            const Expect& e = c.expect;
            // These are EXPECT checks, so one failing case does not stop the rest; the case's own
            // text in the message tells which one failed.
            EXPECT_EQ(console.open, e.open) << c.what;
            EXPECT_EQ(console.line, e.line) << c.what;
            EXPECT_EQ(console.log, e.log) << c.what;
            EXPECT_EQ(console.history, e.history) << c.what;
            EXPECT_EQ(console.pick, e.pick) << c.what;
            EXPECT_EQ(console.scroll, e.scroll) << c.what;
            EXPECT_EQ(last, e.answer) << c.what;
            EXPECT_EQ(console.suggestions.size(), e.suggestions) << c.what;
        }
    }
};

// The first member says whether the console took the frame's input, the second holds a submitted
// line. Here nothing was submitted; a submission reads {true, "gold 5"}.
const Answer TAKEN{true, std::nullopt};
const Answer PASSED{false, std::nullopt};

// Four characters toggle the console: ~ and the grave accent, and Ё and ё, which sit on the same
// key in the Russian layout. None of them ends up in the line, and closing keeps what was typed,
// as the "z" shows. An open console takes even a key that does nothing, such as b without its
// character.
TEST_F(ConsoleInput, OpensAndClosesByTheKeyAndTheToggleCharacters) {
    check({
        {"~ opens it and is not typed",
         {},
         {chars(U"~")},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
        {"a second ~ closes it",
         {},
         {chars(U"~"), chars(U"~")},
         {false, "", with_help({}), {}, {}, 0, TAKEN}},
        {"the grave accent",
         {},
         {chars(U"`"), chars(U"`")},
         {false, "", with_help({}), {}, {}, 0, TAKEN}},
        {"Ё opens, ё closes",
         {},
         {chars(U"Ё"), chars(U"z"), chars(U"ё")},
         {false, "z", with_help({}), {}, {}, 0, TAKEN}},
        {"the console key without a character",
         {},
         {key(static_cast<Key>('`'))},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
        {"a closed console passes other keys",
         {},
         {chars(U"b")},
         {false, "", {}, {}, {}, 0, PASSED}},
        {"not enabled, a closed console stays closed",
         {},
         {[] {
             Frame f = chars(U"~");
             // Without permission the toggle is ignored and passed on. The empty log expected here
             // shows that the console was never opened, not even for a moment.
             f.enabled = false;
             return f;
         }()},
         {false, "", {}, {}, {}, 0, PASSED}},
        {"not enabled, an open console closes",
         opened,
         {[] {
             Frame f;
             // Losing permission closes an open console, yet the answer is PASSED: the frame stays
             // available to the rest of the program, unlike a closing by key or tap.
             f.enabled = false;
             return f;
         }()},
         {false, "", with_help({}), {}, {}, 0, PASSED}},
        {"Escape closes",
         typed("go"),
         {key(Key::Escape)},
         {false, "go", with_help({}), {}, {}, 0, TAKEN}},
        {"Back closes", opened, {key(Key::Back)}, {false, "", with_help({}), {}, {}, 0, TAKEN}},
        {"a tap outside closes",
         opened,
         {[] {
             Frame f;
             f.outside = true;
             return f;
         }()},
         {false, "", with_help({}), {}, {}, 0, TAKEN}},
        {"an open console takes every key",
         opened,
         {key(static_cast<Key>('b'))},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
    });
}

TEST_F(ConsoleInput, TheKeyOfAChangedBindingToggles) {
    {
        // The inner block ends the mutable borrow of the bindings before the first frame runs and
        // the console looks its key up.
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*map, ui::keymap::Action::Console, 0xffc9);  // F12
    }
    Console c;
    EXPECT_EQ(run(c, key(Key::F12)), TAKEN);
    EXPECT_TRUE(c.open);
    // Its first line names the key bound now.
    EXPECT_EQ(c.log, (std::vector<LogLine>{
                         {"Cheat console: help lists the commands; F12 or Esc closes it.", 1}}));
    // Typing first shows that closing by the bound key leaves the line as it was.
    EXPECT_EQ(run(c, chars(U"ab")), TAKEN);
    EXPECT_EQ(run(c, key(Key::F12)), TAKEN);
    EXPECT_FALSE(c.open);
    EXPECT_EQ(c.line, "ab");
    // The grave accent's key no longer opens it; its character still does.
    EXPECT_EQ(run(c, key(static_cast<Key>('`'))), PASSED);
    EXPECT_EQ(run(c, chars(U"`")), TAKEN);
    EXPECT_TRUE(c.open);
}

// Sets up the frames by hand instead of through run(), since the point is what the console leaves
// in the shared character buffer for code that reads it afterwards.
TEST_F(ConsoleInput, AClosedConsoleLeavesTheCharactersToTheScreens) {
    Console c;
    next();
    in().chars = U"b";
    ui::input::begin_frame({});
    EXPECT_EQ(c.input(true), PASSED);
    EXPECT_EQ(in().chars, U"b");
    // Opening takes the frame's characters: the "~" reaches no screen.
    next();
    in().chars = U"~";
    ui::input::begin_frame({});
    EXPECT_EQ(c.input(true), TAKEN);
    EXPECT_TRUE(in().chars.empty());
}

// Five toggles open, close, open, close and open again, and the log still has one help line. A
// line printed beforehand suppresses the help altogether.
TEST_F(ConsoleInput, TheHelpLineIsPrintedOnTheFirstOpeningOnly) {
    const Frame toggle = chars(U"~");
    check({
        {"three openings",
         {},
         {toggle, toggle, toggle, toggle, toggle},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
        {"a line printed before the first opening",
         [](Console& c) { c.print("ready", 1); },
         {toggle},
         {true, "", {{"ready", 1}}, {}, {}, 0, TAKEN}},
        {"closing keeps the line, log, history and suggestions",
         [](Console& c) {
             c.show();
             c.history = {"mana 5"};
             // The line is set without typing, so the empty frame that follows lets the input work
             // out the suggestions. "go" has two, "gold N" and "god", and both must still be there
             // after closing and reopening.
             c.line = "go";
         },
         {Frame{}, key(Key::Escape), toggle},
         {true, "go", with_help({}), {"mana 5"}, {}, 0, TAKEN, 2}},
    });
}

TEST_F(ConsoleInput, HistoryKeepsOneOfARepeatAndTheNewestThirty) {
    Frame enter = key(Key::Enter);
    // Text and Enter share one frame, so the characters must be entered before Enter is handled;
    // otherwise an empty line would be submitted.
    Frame gold = chars(U"gold 5");
    gold.keys = {Key::Enter};
    std::vector<std::string> thirty = numbered(0, 30);
    std::vector<std::string> shifted_on = numbered(1, 30);
    shifted_on.push_back("mana 1");
    Frame mana = chars(U"mana 1");
    mana.keys = {Key::Enter};
    check({
        {"the same line twice",
         opened,
         {gold, gold},
         {true,
          "",
          with_help({{"> gold 5", 0}, {"> gold 5", 0}}),
          {"gold 5"},
          {},
          0,
          {true, "gold 5"}}},
        {"the 31st line drops the oldest",
         remembering(thirty),
         {mana},
         {true, "", with_help({{"> mana 1", 0}}), shifted_on, {}, 0, {true, "mana 1"}}},
        {"the line is trimmed",
         typed("  reveal  "),
         {enter},
         {true, "", with_help({{"> reveal", 0}}), {"reveal"}, {}, 0, {true, "reveal"}}},
        {"a blank line is not submitted",
         typed("   "),
         {enter},
         {true, "   ", with_help({}), {}, {}, 0, TAKEN}},
        {"Up on an empty history",
         opened,
         {key(Key::Up)},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
        {"Up from the newest to the oldest and no further",
         remembering({"heal", "reveal"}),
         {key(Key::Up), key(Key::Up), key(Key::Up)},
         {true, "heal", with_help({}), {"heal", "reveal"}, {}, 0, TAKEN}},
        {"Down to the newer entry",
         remembering({"heal", "reveal"}),
         {key(Key::Up), key(Key::Up), key(Key::Down)},
         {true, "reveal", with_help({}), {"heal", "reveal"}, {}, 0, TAKEN}},
        {"Down past the newest empties the line",
         remembering({"heal", "reveal"}),
         {key(Key::Up), key(Key::Down)},
         {true, "", with_help({}), {"heal", "reveal"}, {}, 0, TAKEN}},
    });
}

// Tab and Shift+Tab write the pick into the line, while Up and Down only move it. The list stays
// the one made for the typed text, so after Tab has written "item Amulet" there are still three
// rows, and the fourth Tab comes back to row 0. Typing a character drops the pick and makes the
// list anew. Up and Down reach the history only when there are no suggestions, as in the history
// test.
TEST_F(ConsoleInput, CompletionsCycleAndEnterCompletesOrSubmits) {
    check({
        {"Tab picks the first",
         items,
         {key(Key::Tab)},
         {true, "item Amulet", with_help({}), {}, 0, 0, TAKEN, 3}},
        {"Shift+Tab picks the last",
         items,
         {shifted(Key::Tab)},
         {true, "item Arrow", with_help({}), {}, 2, 0, TAKEN, 3}},
        {"Tab goes round",
         items,
         {key(Key::Tab), key(Key::Tab), key(Key::Tab), key(Key::Tab)},
         {true, "item Amulet", with_help({}), {}, 0, 0, TAKEN, 3}},
        {"Up and Down move the pick only",
         items,
         {key(Key::Down), key(Key::Down), key(Key::Up)},
         {true, "item a", with_help({}), {}, 0, 0, TAKEN, 3}},
        {"Enter on a pick without the flag only completes",
         typed("go"),
         {key(Key::Down), key(Key::Enter)},
         {true, "gold ", with_help({}), {}, 0, 0, TAKEN, 2}},
        {"Enter on a pick with the flag submits",
         typed("go"),
         {key(Key::Up), key(Key::Enter)},
         {true, "", with_help({{"> god", 0}}), {"god"}, {}, 0, {true, "god"}}},
        {"a typed character makes new suggestions",
         typed("go"),
         {key(Key::Tab), chars(U"l")},
         {true, "gold l", with_help({}), {}, {}, 0, TAKEN, 0}},
    });
}

// The scroll counts the lines hidden below the view, which shows nine. Its greatest value is
// therefore the log's length less nine: 3 for 12 lines, and 0 for 9. Page keys and wheel turns
// move it by three and stop at either end, so Page Down from 2 gives 0.
TEST_F(ConsoleInput, ScrollsByThreeWithinTheLog) {
    Frame enter = chars(U"heal");
    enter.keys = {Key::Enter};
    Frame up = key(Key::PageUp);
    Frame wheel_up;
    wheel_up.wheel = 1.0f;
    Frame wheel_down;
    wheel_down.wheel = -1.0f;
    std::vector<LogLine> dropped = results(1, 80);
    dropped.push_back({"> heal", 0});
    check({
        {"Page Up with 12 lines", logged(12), {up}, {true, "", results(0, 12), {}, {}, 3, TAKEN}},
        {"no further than the oldest",
         logged(12),
         {up, up},
         {true, "", results(0, 12), {}, {}, 3, TAKEN}},
        {"with 9 lines not at all", logged(9), {up}, {true, "", results(0, 9), {}, {}, 0, TAKEN}},
        {"the wheel",
         logged(20),
         {wheel_up, wheel_up, wheel_down},
         {true, "", results(0, 20), {}, {}, 3, TAKEN}},
        {"Page Down",
         logged(20, 2),
         {key(Key::PageDown)},
         {true, "", results(0, 20), {}, {}, 0, TAKEN}},
        {"the 81st line drops the oldest and shows the newest",
         logged(80, 6),
         {enter},
         {true, "", dropped, {"heal"}, {}, 0, {true, "heal"}}},
    });
}

TEST_F(ConsoleInput, TypingKeepsToTheLimitAndIgnoresShortcuts) {
    // Exactly the limit, so a single further character must be refused and the line left
    // unchanged.
    const std::string full(200, 'z');
    Frame paste = key(static_cast<Key>('v'));
    paste.held = {Key::LeftControl};
    Frame control = chars(U"abc");
    // The characters arrive as typed text, yet with Control down they count as part of a shortcut
    // and must not reach the line.
    control.held = {Key::LeftControl};
    Frame tab = chars(U"a\tb");
    check({
        {"the 201st character typed",
         typed(full),
         {chars(U"y")},
         {true, full, with_help({}), {}, {}, 0, TAKEN}},
        {"nothing typed while Control is held",
         opened,
         {control},
         {true, "", with_help({}), {}, {}, 0, TAKEN}},
        {"a typed Tab is dropped", opened, {tab}, {true, "ab", with_help({}), {}, {}, 0, TAKEN}},
    });
    // Pasted text loses the toggle characters and stops at the limit.
    gfx::set_clipboard_text("~q`rЁsёtuvwxyz");
    check({
        {"pasted",
         typed(std::string(195, 'z')),
         {paste},
         {true, std::string(195, 'z') + "qrstu", with_help({}), {}, {}, 0, TAKEN}},
    });
}

TEST_F(ConsoleInput, ARowTapCompletesAndIsSwallowed) {
    Console c;
    typed("go")(c);
    (void)run(c, Frame{});
    // The row must exist before it can be tapped, hence the empty frame above, which makes the
    // suggestions for "go". The layout is then asked for the same number of rows.
    ASSERT_EQ(c.suggestions.size(), 2u);
    const gfx::Rect row = ui::console::current_layout(2).rows[1];
    Frame tap;
    tap.tap = gfx::Vec2{row.x + row.w / 2, row.y + row.h / 2};
    EXPECT_EQ(run(c, tap), TAKEN);
    // A tap only completes, even on "god", which Enter on the pick would submit at once. The space
    // at the end leaves the line ready for more typing.
    EXPECT_EQ(c.line, "god ");
    EXPECT_EQ(c.pick, std::optional<std::size_t>(1));
    EXPECT_TRUE(ui::widgets::SWALLOWED.slot());
}

TEST_F(ConsoleInput, OnTouchScreensTheCloseButtonAndTheInputTapDriveIt) {
    // A non-zero density switches the layout to its touch form, the one that has a close button.
    ui::display::DP.store(2.75f);
    Console c;
    c.show();
    // Taken away by hand, so that the focus seen after the tap on the input line can only come
    // from that tap.
    c.focused = false;
    const ui::console::Layout l = ui::console::current_layout(0);
    // Fatal on failure, because the close button's rectangle is dereferenced further down.
    ASSERT_TRUE(l.close);
    // A tap elsewhere keeps the focus as it was; one on the input line takes it.
    Frame away;
    away.tap = gfx::Vec2{l.input.x + 2, l.log.y + 5};
    (void)run(c, away);
    EXPECT_FALSE(c.focused);
    Frame field;
    field.tap = gfx::Vec2{l.input.x + l.input.w / 2, l.input.y + l.input.h / 2};
    (void)run(c, field);
    EXPECT_TRUE(c.focused);
    Frame close;
    close.tap = gfx::Vec2{l.close->x + l.close->w / 2, l.close->y + l.close->h / 2};
    EXPECT_EQ(run(c, close), TAKEN);
    EXPECT_FALSE(c.open);
    // The closing tap is marked as used, so that widgets handled later in the frame can tell it is
    // not meant for them.
    EXPECT_TRUE(ui::widgets::SWALLOWED.slot());
}

TEST(ConsoleContent, TheSameContentChangesNothing) {
    auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    Console c;
    c.set_content(content);
    ASSERT_FALSE(c.names.items.empty());
    // Made-up values that no real line would produce: if setting the same content again rebuilt
    // the suggestions, they would be gone.
    c.suggestions = {{"x", "x", "", false}};
    c.shown = "x";
    c.pick = 0;
    c.set_content(content);
    EXPECT_EQ(c.suggestions.size(), 1u);
    EXPECT_EQ(c.shown, "x");
    // Null content is allowed and clears the names together with everything derived from them: the
    // suggestions, the text they were made for and the pick.
    c.set_content(nullptr);
    EXPECT_TRUE(c.names.items.empty());
    EXPECT_TRUE(c.suggestions.empty());
    EXPECT_TRUE(c.shown.empty());
    EXPECT_FALSE(c.pick);
}

// Compares field by field with a float tolerance, since values such as 201.8 are not exact; the
// message names the rectangle.
void expect_rect(const gfx::Rect& got, const gfx::Rect& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
    EXPECT_FLOAT_EQ(got.h, want.h) << what;
}

TEST(ConsoleLayout, DesktopAtOneAndTwo) {
    // The arguments are the screen width, the scale k, the touch density (0 on a desktop), the
    // left, top and right insets, and the number of suggestion rows.
    const auto one = ui::console::layout({1280, 1, 0, 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(one.b, 16);
    EXPECT_FLOAT_EQ(one.L, 21);
    EXPECT_FLOAT_EQ(one.x, 10);
    EXPECT_FLOAT_EQ(one.right, 1270);
    EXPECT_FLOAT_EQ(one.first_baseline, 26.8f);
    EXPECT_FLOAT_EQ(one.input_baseline, 219.8f);
    // Nine lines of 21 give the height of 189. The width is 1280 less a margin of 10 on both
    // sides.
    expect_rect(one.log, {10, 10, 1260, 189}, "log");
    expect_rect(one.input, {5, 201.8f, 1270, 23}, "input");
    expect_rect(one.separator, {0, 236, 1280, 2}, "separator");
    expect_rect(one.panel, {0, 0, 1280, 236}, "panel without suggestions");
    EXPECT_TRUE(one.rows.empty());
    EXPECT_FALSE(one.lower_separator);
    EXPECT_FALSE(one.close);

    const auto two = ui::console::layout({1280, 2, 0, 0, 0, 0, 3});
    EXPECT_FLOAT_EQ(two.b, 32);
    EXPECT_FLOAT_EQ(two.L, 42);  // 41.6 rounded
    EXPECT_FLOAT_EQ(two.first_baseline, 53.6f);
    expect_rect(two.input, {10, 403.6f, 1260, 46}, "input at 2");
    expect_rect(two.separator, {0, 472, 1280, 4}, "separator at 2");
    ASSERT_EQ(two.rows.size(), 3u);
    // The rows start at the top of the separator, 472, not below it. Three rows of 42 end at 598,
    // where the lower separator begins and the panel stops.
    expect_rect(two.rows[0], {0, 472, 1280, 42}, "first row");
    expect_rect(two.rows[2], {0, 556, 1280, 42}, "last row");
    ASSERT_TRUE(two.lower_separator);
    expect_rect(*two.lower_separator, {0, 598, 1280, 4}, "lower separator");
    expect_rect(two.panel, {0, 0, 1280, 598}, "panel under the rows");

    // Safe-area insets move the text and narrow the usable width.
    const auto inset = ui::console::layout({1280, 1, 0, 40, 20, 30, 1});
    EXPECT_FLOAT_EQ(inset.x, 50);
    // 1280 less the insets of 40 and 30. Text then keeps its margin of 10 inside that width, from
    // 50 to 1240, while the row below fills all of it.
    EXPECT_FLOAT_EQ(inset.W, 1210);
    EXPECT_FLOAT_EQ(inset.right, 1240);
    EXPECT_FLOAT_EQ(inset.first_baseline, 46.8f);
    expect_rect(inset.rows[0], {40, 256, 1210, 21}, "inset row");
}

TEST(ConsoleLayout, TouchScreens) {
    const auto phone = ui::console::layout({1280, 1, 2.75f, 0, 0, 0, 2});
    // On touch screens the sides keep at least 66 pixels even with no inset, which leaves 1280 - 2
    // * 66 = 1148.
    EXPECT_FLOAT_EQ(phone.left, 66);
    EXPECT_FLOAT_EQ(phone.W, 1148);
    EXPECT_FLOAT_EQ(phone.x, 76);
    EXPECT_FLOAT_EQ(phone.right, 1073);  // 66 + 1148 - 10 - (10 + 121)
    ASSERT_EQ(phone.rows.size(), 2u);
    expect_rect(phone.rows[0], {66, 236, 1148, 132}, "row of 48 dp");
    expect_rect(phone.rows[1], {66, 368, 1148, 132}, "second row");
    ASSERT_TRUE(phone.lower_separator);
    EXPECT_FLOAT_EQ(phone.lower_separator->y, 500);
    ASSERT_TRUE(phone.close);
    // Flush with the right end of the usable width: 66 + 1148 - 121 = 1093.
    expect_rect(*phone.close, {1093, 0, 121, 121}, "close button");

    // Wider safe-area insets win over the touch minimum; at k 2 the rows
    // keep 48 dp.
    const auto notch = ui::console::layout({2340, 2, 2.75f, 90, 30, 10, 1});
    EXPECT_FLOAT_EQ(notch.left, 90);
    // The two sides are decided separately: the left inset of 90 beats the minimum of 66, while
    // the right one of 10 gives way to it.
    EXPECT_FLOAT_EQ(notch.W, 2340 - 90 - 66);
    expect_rect(*notch.close, {90 + notch.W - 121, 30, 121, 121}, "close under the inset");
    expect_rect(notch.rows[0], {90, 30 + 52 + 420, notch.W, 132}, "row at 2");
}

// The drawn texts and fills of an open panel, with texts measured 10 pixels
// a character.
class ConsoleDraw : public ui_test::InputTest {
  protected:
    struct Text {
        std::string text;
        float x;
        float y;
        gfx::Color colour;
    };
    void SetUp() override {
        InputTest::SetUp();
        seam_.measure = [](std::string_view text, float size) {
            // Counts characters, not bytes, so the expected positions can be worked out by hand
            // for any text.
            const auto n = static_cast<float>(ui::text_edit::char_count(text));
            return ui::widgets::TextSize{10.0f * n, size, 0.8f * size};
        };
        // Records the text instead of drawing it, in drawing order.
        seam_.draw = [this](std::string_view text, float x, float y, float, gfx::Color colour) {
            texts.push_back({std::string(text), x, y, colour});
        };
        // The slot holds a bare pointer to this fixture's member, so TearDown must clear it before
        // the fixture is destroyed.
        ui::widgets::SEAM.slot() = &seam_;
        // An empty list, as opposed to no list, turns the recording of shapes on; filled()
        // dereferences it and so needs it present.
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
    }
    void TearDown() override {
        ui::widgets::SEAM.slot() = nullptr;
        ui::paint::LOG.slot().reset();
        InputTest::TearDown();
    }
    // Returns the first text that matches exactly, or null. The pointer goes into the vector, so
    // another draw may invalidate it.
    const Text* find(std::string_view text) const {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    bool filled(gfx::Rect r, gfx::Color c) const {
        for (const auto& s : *ui::paint::LOG.slot())
            if (s.kind == ui::paint::Kind::Fill && s.rect == r && s.color == c) return true;
        return false;
    }

    ui::widgets::TextSeam seam_;
    std::vector<Text> texts;
};

TEST_F(ConsoleDraw, TheNineLinesOfTheScrollInTheirKindsColours) {
    Console c;
    for (std::size_t i = 0; i < 12; ++i) c.print("line " + std::to_string(i), i % 3);
    c.open = true;
    c.scroll = 3;
    c.line = "go";
    // No input frame runs here, so the suggestions, the text they belong to and the pick are
    // filled in by hand to agree with the line.
    c.shown = "go";
    c.suggestions = rules::cheats::suggestions("go", {});
    c.pick = 1;
    c.draw();
    const ui::console::Layout l = ui::console::current_layout(2);
    EXPECT_FALSE(find("line 9"));
    EXPECT_FALSE(find("line 8") == nullptr);
    const Text* first = find("line 0");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->y, l.first_baseline);
    EXPECT_EQ(first->colour, (gfx::Color{0.65f, 0.62f, 0.55f, 1}));
    EXPECT_EQ(find("line 1")->colour, (gfx::Color{0.93f, 0.90f, 0.82f, 1}));
    EXPECT_EQ(find("line 2")->colour, (gfx::Color{1.0f, 0.33f, 0.25f, 1}));
    // The ninth and last visible line stands eight line heights below the first.
    EXPECT_FLOAT_EQ(find("line 8")->y, l.first_baseline + 8 * l.L);
    const Text* hint = find("PgDn: newer lines");
    ASSERT_NE(hint, nullptr);
    // The hint is aligned to the right edge: its 17 characters at 10 pixels make 170.
    EXPECT_FLOAT_EQ(hint->x + 170.0f, l.right);
    EXPECT_FLOAT_EQ(hint->y, l.first_baseline);
    // The rows: the picked one on the field's fill, its label in gold, and
    // each hint 20 units after its label.
    EXPECT_TRUE(filled(l.rows[1], {0.07f, 0.07f, 0.065f, 1}));
    EXPECT_FALSE(filled(l.rows[0], {0.07f, 0.07f, 0.065f, 1}));
    const Text* god = find("god");
    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->colour, (gfx::Color{0.95f, 0.78f, 0.30f, 1}));
    EXPECT_EQ(find("gold N")->colour, (gfx::Color{0.93f, 0.90f, 0.82f, 1}));
    const Text* god_hint = find(c.suggestions[1].hint);
    ASSERT_NE(god_hint, nullptr);
    // "god" measures 30 pixels, and the gap of 20 grows with the scale k.
    EXPECT_FLOAT_EQ(god_hint->x, l.x + 30 + 20 * l.k);
    EXPECT_TRUE(filled(l.panel, {0.02f, 0.02f, 0.02f, 0.86f}));
    EXPECT_TRUE(filled(l.separator, {1.0f, 0.82f, 0.42f, 1}));
    EXPECT_TRUE(filled(*l.lower_separator, {1.0f, 0.82f, 0.42f, 1}));
    EXPECT_TRUE(find("> "));
}

TEST_F(ConsoleDraw, AClosedConsoleDrawsNothing) {
    Console c;
    // Gives the console something it could draw, so that the empty result comes from its being
    // closed and not from an empty log.
    c.print("kept", 1);
    c.draw();
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(ui::paint::LOG.slot()->empty());
}

}  // namespace console_tests
}  // namespace
