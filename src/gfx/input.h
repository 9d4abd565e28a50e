// The input state gathered by `next_frame`: held and newly pressed keys,
// typed characters, mouse buttons and wheel, touches.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"

namespace gfx {

// Key codes: printable keys are their lower-case character ('a', '1', ' ').
enum class Key : std::int32_t {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    Delete = 127,
    F1 = 0x4000003A,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PrintScreen = 0x40000046,
    Insert = 0x40000049,
    Home = 0x4000004A,
    PageUp = 0x4000004B,
    End = 0x4000004D,
    PageDown = 0x4000004E,
    Right = 0x4000004F,
    Left = 0x40000050,
    Down = 0x40000051,
    Up = 0x40000052,
    KeypadMinus = 0x40000056,
    KeypadPlus = 0x40000057,
    KeypadEnter = 0x40000058,
    Keypad0 = 0x40000062,
    LeftControl = 0x400000E0,
    LeftShift = 0x400000E1,
    LeftAlt = 0x400000E2,
    LeftSuper = 0x400000E3,
    RightControl = 0x400000E4,
    RightShift = 0x400000E5,
    RightAlt = 0x400000E6,
    RightSuper = 0x400000E7,
    Back = 0x4000010E,  // the Android back key
};

// The key's code for the widget layer: X11 key symbol values for named keys
// (Escape 0xff1b, Return 0xff0d, F1 0xffbe, Back 0xff04, ...), upper-case
// ASCII for letters, ASCII for digits and punctuation; 0 for keys it does not
// know.
std::uint16_t key_code(Key key);

// The key of a printable character ('A' and 'a' give the same key).
Key char_key(char c);

enum class MouseButton : std::uint8_t { Left, Middle, Right, X1, X2 };

enum class TouchPhase : std::uint8_t { Started, Stationary, Moved, Ended, Cancelled };

struct Touch {
    std::uint64_t id = 0;
    TouchPhase phase = TouchPhase::Started;
    Vec2 position;  // logical pixels
    bool operator==(const Touch&) const = default;
};

struct Input {
    std::vector<Key> held;      // in the order they went down
    std::vector<Key> pressed;   // went down during the last frame (repeats excluded)
    std::vector<Key> repeated;  // auto-repeats during the last frame
    std::vector<Key> released;
    // The presses of the last frame that came named by their place (a key
    // the bindings cannot name, the German "+" at the US "]"), each with the
    // key the player's layout gives there.
    std::vector<std::pair<Key, Key>> placed;
    std::u32string chars;           // characters typed during the last frame
    Vec2 mouse;                     // logical pixels
    std::uint8_t buttons_held = 0;  // bit per MouseButton
    std::uint8_t buttons_pressed = 0;
    std::uint8_t buttons_released = 0;
    Vec2 wheel;  // summed over the last frame
    std::vector<Touch> touches;
    bool resized = false;     // the window changed size during the last frame
    std::uint64_t frame = 0;  // the frames begun so far

    bool key_down(Key key) const;
    bool key_pressed(Key key) const;
    bool key_released(Key key) const;
    // The key the player's layout gives for `key` pressed in the last frame:
    // `key` itself unless it came named by its place.
    Key layout_key(Key key) const;
    bool button_down(MouseButton button) const;
    bool button_pressed(MouseButton button) const;
    bool button_released(MouseButton button) const;
    bool shift() const;
    bool control() const;
    bool alt() const;

    // Forgets what belongs to one frame (pressed, released, characters,
    // wheel, ended touches), keeping what is held.
    void begin_frame();
};

// The window's input state (empty while no window is open).
const Input& input();
// The same, writable: for tests and for synthetic input.
Input& input_mut();

}  // namespace gfx
