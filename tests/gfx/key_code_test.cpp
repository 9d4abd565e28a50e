// The platform keys in the widget layer's codes.
#include <gtest/gtest.h>

#include "gfx/input.h"

namespace {

// Checks key_code one way only, from key to code. Keys that share a meaning keep separate codes:
// Enter and KeypadEnter differ, as do the left and right modifiers.
TEST(KeyCode, Table) {
    struct Case {
        gfx::Key key;
        std::uint16_t code;
    };
    // A letter gives its capital's code, so 'a' (97) becomes 'A' (65), while digits and
    // punctuation keep their own character value. Function keys run in sequence: F10 is F1 plus 9,
    // 0xffbe + 9 = 0xffc7. Keys with no code, here PrintScreen and Unknown, give 0.
    const Case cases[] = {
        {gfx::Key::Escape, 0xff1b},      {gfx::Key::Enter, 0xff0d},
        {gfx::Key::KeypadEnter, 0xff8d}, {gfx::Key::F1, 0xffbe},
        {gfx::Key::F10, 0xffc7},         {gfx::Key::F12, 0xffc9},
        {gfx::Key::Left, 0xff51},        {gfx::Key::Up, 0xff52},
        {gfx::Key::Right, 0xff53},       {gfx::Key::Down, 0xff54},
        {gfx::Key::Home, 0xff50},        {gfx::Key::End, 0xff57},
        {gfx::Key::PageUp, 0xff55},      {gfx::Key::PageDown, 0xff56},
        {gfx::Key::Insert, 0xff63},      {gfx::Key::Delete, 0xffff},
        {gfx::Key::Backspace, 0xff08},   {gfx::Key::Tab, 0xff09},
        {gfx::Key::LeftShift, 0xffe1},   {gfx::Key::RightShift, 0xffe2},
        {gfx::Key::LeftControl, 0xffe3}, {gfx::Key::RightControl, 0xffe4},
        {gfx::Key::LeftAlt, 0xffe9},     {gfx::Key::RightAlt, 0xffea},
        {gfx::Key::LeftSuper, 0xffeb},   {gfx::Key::RightSuper, 0xffec},
        {gfx::Key::Back, 0xff04},        {gfx::Key::Keypad0, 0xffb0},
        {gfx::Key::KeypadPlus, 0xffab},  {gfx::Key::KeypadMinus, 0xffad},
        {gfx::Key::Space, 0x20},         {gfx::char_key('a'), 'A'},
        {gfx::char_key('Z'), 'Z'},       {gfx::char_key('0'), '0'},
        {gfx::char_key('`'), 96},        {gfx::char_key('\\'), 92},
        {gfx::char_key(']'), 93},        {gfx::Key::PrintScreen, 0},
        {gfx::Key::Unknown, 0},
    };
    for (const Case& c : cases) {
        // The key's number is added to the message because the two compared codes alone would not
        // tell which row failed.
        EXPECT_EQ(gfx::key_code(c.key), c.code) << static_cast<std::int32_t>(c.key);
    }
}

}  // namespace
