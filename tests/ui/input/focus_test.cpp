// Keyboard questions, key repeat, the held key and the focus.
#include "ui/input/focus.h"

#include <gtest/gtest.h>

#include "input_fixture.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;
using w::Answer;

// Drives the keyboard questions through scripted frames and compares their answers. A test changes
// the input with press(), release() or in().chars, calls frame(), and then asks; next() separates
// one frame from the following one. frame() keeps a fixed order: begin_frame() takes up the frame,
// then track_held_key() settles the held and the repeat key. The flags and keys live in global
// slots, so a value set through slot() reaches the very next question. The focus, keyboard and
// hash checks at the end need no frames and use plain TEST.
class Keys : public ui_test::InputTest {
  protected:
    static void frame() {
        input::begin_frame({});
        w::track_held_key();
    }
};

TEST_F(Keys, EscapeAndTheFlags) {
    press(gfx::Key::Escape);
    frame();
    EXPECT_TRUE(w::esc_pressed());
    EXPECT_TRUE(w::key(w::keys::ESCAPE));
    // BLOCKED silences key() but not esc_pressed(), so Escape still gets through a block.
    w::BLOCKED.slot() = true;
    EXPECT_TRUE(w::esc_pressed());
    EXPECT_FALSE(w::key(w::keys::ESCAPE));
    // Back to false first, so that the refusal below can come only from input::HELD.
    w::BLOCKED.slot() = false;
    input::HELD.slot() = true;
    EXPECT_FALSE(w::esc_pressed());
    w::OUTSIDE_TAP.slot() = true;
    EXPECT_TRUE(w::esc_pressed());  // only the outside tap counts while held
}

TEST_F(Keys, EnterAndOkKeys) {
    press(gfx::Key::KeypadEnter);
    frame();
    EXPECT_TRUE(w::enter_pressed());
    EXPECT_TRUE(w::ok_key_pressed());
    // Set after frame(), which clears SWALLOWED; set before it, the flag would be gone by the time
    // the questions are asked.
    w::SWALLOWED.slot() = true;
    EXPECT_FALSE(w::enter_pressed());
    EXPECT_FALSE(w::ok_key_pressed());
    EXPECT_FALSE(w::any_key_pressed());

    // ok is the answer expected of ok_key_pressed() and ok_key_released(), any that of
    // any_key_pressed(). Tab gives false and true, F10 and Left Alt give false twice, and no row
    // has ok without any.
    struct Case {
        gfx::Key key;
        bool ok;
        bool any;
    };
    // A message closes on Enter, Space, Escape and Back only; the keys bound
    // to other actions (F5 saves, W watches) leave it up.
    const Case cases[] = {
        {gfx::Key::Tab, false, true},        {gfx::Key::F10, false, false},
        {gfx::Key::LeftAlt, false, false},   {gfx::Key::Home, false, true},
        {gfx::Key::PageDown, false, true},   {gfx::Key::Left, false, true},
        {gfx::Key::Right, false, true},      {gfx::Key::Up, false, true},
        {gfx::Key::F5, false, true},         {gfx::char_key('w'), false, true},
        {gfx::Key::Space, true, true},       {gfx::Key::Escape, true, true},
        {gfx::Key::Back, true, true},        {gfx::Key::Enter, true, true},
        {gfx::Key::KeypadEnter, true, true},
    };
    for (const Case& c : cases) {
        reset();
        press(c.key);
        frame();
        EXPECT_EQ(w::ok_key_pressed(), c.ok) << gfx::key_code(c.key);
        EXPECT_EQ(w::any_key_pressed(), c.any) << gfx::key_code(c.key);
        // The release gets a frame of its own and must agree with the press: Space counts both
        // times, F5 neither time.
        next();
        release(c.key);
        frame();
        EXPECT_EQ(w::ok_key_released(), c.ok) << gfx::key_code(c.key);
    }
}

// No wins when both answers are pressed in one frame. Y comes first in the rows with Escape and
// with N, so an answer taken from the first key pressed would fail them.
TEST_F(Keys, AnswerKey) {
    struct Case {
        std::vector<gfx::Key> keys;
        Answer want;
    };
    const Case cases[] = {
        {{gfx::char_key('y'), gfx::Key::Escape}, Answer::No},
        {{gfx::Key::Tab}, Answer::Open},
        {{gfx::Key::Up, gfx::Key::F10}, Answer::Open},
        {{gfx::char_key('n')}, Answer::No},
        {{gfx::Key::Back}, Answer::No},
        {{gfx::Key::Space}, Answer::Yes},
        {{gfx::char_key('y')}, Answer::Yes},
        {{gfx::Key::Enter}, Answer::Yes},
        {{gfx::Key::KeypadEnter}, Answer::Yes},
        {{gfx::char_key('y'), gfx::char_key('n')}, Answer::No},
        // Keys bound to other actions, or to none, leave the question open.
        {{gfx::Key::F5}, Answer::Open},
        {{gfx::Key::F1, gfx::Key::F9}, Answer::Open},
        {{gfx::char_key('x')}, Answer::Open},
        {{gfx::Key::Left}, Answer::Open},
        {{}, Answer::Open},
    };
    for (const Case& c : cases) {
        reset();
        for (gfx::Key k : c.keys) press(k);
        frame();
        EXPECT_EQ(w::answer_key(), c.want) << c.keys.size();
    }
    w::SWALLOWED.slot() = true;
    EXPECT_EQ(w::answer_key(), Answer::Open);
}

TEST_F(Keys, TypedCharsUnderControlAreDrained) {
    in().chars = U"ab";
    frame();
    EXPECT_EQ(w::typed_chars(), U"ab");
    // The first call hands the text over and empties it, so a second reader in the same frame gets
    // nothing.
    EXPECT_EQ(w::typed_chars(), U"");
    press(gfx::Key::LeftControl);
    in().chars = U"c";
    frame();
    EXPECT_TRUE(w::shortcut_held());
    // Under a shortcut the text is thrown away, not kept for later: in().chars ends up empty, so
    // the c can't turn up in a field once Control is let go.
    EXPECT_EQ(w::typed_chars(), U"");
    EXPECT_TRUE(in().chars.empty());
    // Right Alt together with Control is no shortcut, since on some systems AltGr arrives as this
    // pair while a character is typed.
    press(gfx::Key::RightAlt);
    EXPECT_FALSE(w::shortcut_held());
}

TEST_F(Keys, RepeatAtTenFramesASecond) {
    // Frames of 0.1 s: the press acts once, nothing until 0.5 s, then about 3 a frame.
    press(gfx::Key::Right);
    frame();
    EXPECT_EQ(w::key_repeat(w::keys::RIGHT), 1u);
    std::vector<std::uint32_t> counts;
    for (int i = 0; i < 10; ++i) {
        next();
        frame();
        counts.push_back(w::key_repeat(w::keys::RIGHT));
    }
    // counts[i] belongs to the frame (i + 1) * 0.1 s after the press, so these four end at 0.4 s,
    // before the repeat starts.
    EXPECT_EQ((std::vector<std::uint32_t>(counts.begin(), counts.begin() + 4)),
              (std::vector<std::uint32_t>{0, 0, 0, 0}));
    std::uint32_t total = 0;
    for (std::size_t i = 4; i < counts.size(); ++i) {
        EXPECT_GE(counts[i], 1u);
        EXPECT_LE(counts[i], 4u);
        total += counts[i];
    }
    // By the tick counts of the next test, the six frames from 0.5 s to 1.0 s give 1 + 5 * 3 = 16,
    // inside 16.5 plus or minus 2. The margin covers a tick that falls on a frame's edge and is
    // counted a frame later.
    EXPECT_NEAR(static_cast<double>(total), 0.55 * 30.0, 2.0);
    // Released while its caller did not ask: the next call answers 0 and forgets it.
    next();
    release(gfx::Key::Right);
    frame();
    EXPECT_EQ(w::key_repeat(w::keys::RIGHT), 0u);
    // This is the record behind key_repeat(), a different slot from the input::HELD flag.
    EXPECT_TRUE(w::HELD.slot().empty());
}

// The first argument is the time since the repeat began, at the frame's end, and the second is the
// frame's length. At 30 ticks a second, the frame from 0 to 0.1 s holds those at 0.033, 0.067 and
// 0.1 s, which makes 3.
TEST_F(Keys, RepeatTicks) {
    EXPECT_EQ(w::repeat_ticks(0.0, 0.1), 1u);  // the tick at 0.5 s
    EXPECT_EQ(w::repeat_ticks(0.1, 0.1), 3u);
    EXPECT_EQ(w::repeat_ticks(0.01, 0.005), 0u);  // a fast frame between ticks
}

TEST_F(Keys, HeldKeyFollowsPressesButNeverBack) {
    press(gfx::Key::Back);
    frame();
    // Back sets neither slot, though it is down; its release further on still counts as news.
    EXPECT_FALSE(w::REPEAT_KEY.slot());
    EXPECT_FALSE(w::HELD_KEY.slot());
    next();
    press(gfx::Key::Down);
    frame();
    EXPECT_EQ(w::HELD_KEY.slot(), w::keys::DOWN);
    EXPECT_EQ(w::REPEAT_KEY.slot()->key, w::keys::DOWN);
    // Held with no news: it stays.
    next();
    frame();
    EXPECT_EQ(w::HELD_KEY.slot(), w::keys::DOWN);
    // Another key let go clears the held key, but the repeat key takes over once repeating.
    next();
    release(gfx::Key::Back);
    frame();
    EXPECT_FALSE(w::HELD_KEY.slot());
    // When this loop ends, Down has been held for seven frames, 0.7 s and so past the 0.5 s delay.
    // It becomes the held key again without a new press.
    for (int i = 0; i < 5; ++i) {
        next();
        frame();
    }
    EXPECT_EQ(w::HELD_KEY.slot(), w::keys::DOWN);
    next();
    release(gfx::Key::Down);
    frame();
    EXPECT_FALSE(w::REPEAT_KEY.slot());
    EXPECT_FALSE(w::HELD_KEY.slot());
}

// The flag lasts until the next frame() and no longer, so swallowing one press doesn't mute the
// presses after it.
TEST_F(Keys, TrackHeldKeyClearsSwallowed) {
    w::SWALLOWED.slot() = true;
    frame();
    EXPECT_FALSE(w::SWALLOWED.slot());
}

TEST(Focus, TakeClearAndKeyboard) {
    w::take_focus("name");
    ASSERT_TRUE(w::FOCUS.slot());
    // The focus keeps the hash of the name rather than the name, so a field is recognised by
    // comparing field_id() values.
    EXPECT_EQ(w::FOCUS.slot()->id, w::field_id("name"));
    EXPECT_EQ(w::FOCUS.slot()->caret, w::NOT_PLACED);
    EXPECT_EQ(w::FOCUS.slot()->anchor, w::NOT_PLACED);
    EXPECT_TRUE(w::FOCUS.slot()->edit.empty());
    w::clear_focus();
    EXPECT_FALSE(w::FOCUS.slot());

    w::want_keyboard("abc", 2);
    EXPECT_EQ(w::KEYBOARD_TEXT.slot(), (std::pair<std::string, std::uint64_t>{"abc", 2}));
    // The first sync shows the keyboard and uses up the wish; the second finds no new wish and
    // hides it. A field has to call want_keyboard() again before each sync to keep the keyboard
    // up.
    w::sync_keyboard();
    EXPECT_TRUE(w::KEYBOARD_SHOWN.slot());
    EXPECT_FALSE(w::KEYBOARD_WANTED.slot());
    w::sync_keyboard();
    EXPECT_FALSE(w::KEYBOARD_SHOWN.slot());
}

TEST(FieldId, SipHash) {
    // The reference vector of SipHash-2-4 (key 00..0f, empty input).
    EXPECT_EQ(w::sip_hash(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, "", 2, 4),
              0x726fdb47dd0e0e31ull);
    // 15 bytes 00..0e.
    std::string m;
    // Fifteen bytes cover one full 8-byte block and a tail of 7, the longest tail there is. They
    // are pushed one by one because the first is zero, where a C string would end.
    for (int i = 0; i < 15; ++i) m.push_back(static_cast<char>(i));
    EXPECT_EQ(w::sip_hash(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, m, 2, 4),
              0xa129ca6149be45e5ull);
    EXPECT_NE(w::field_id("a"), w::field_id("b"));
    // Field ids take 1 and 3 rounds, not the 2 and 4 of the reference vectors, and a 0xff byte is
    // hashed besides the name.
    EXPECT_EQ(w::field_id(""), w::sip_hash(0, 0, "\xff", 1, 3));
}

}  // namespace
