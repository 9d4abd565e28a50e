// Keyboard questions under the arbitration flags, key repeat (0.5 s, then
// 30 a second), the key that acts this frame for continuous actions, the
// keyboard focus and the on-screen keyboard's wish. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/local.h"
#include "ui/input/input_frame.h"

namespace ui::widgets {

using input::KeyCode;

namespace keys {
inline constexpr KeyCode ESCAPE = 0xff1b;
inline constexpr KeyCode BACK = 0xff04;
inline constexpr KeyCode RETURN = 0xff0d;
inline constexpr KeyCode KP_ENTER = 0xff8d;
inline constexpr KeyCode TAB = 0xff09;
inline constexpr KeyCode BACKSPACE = 0xff08;
inline constexpr KeyCode DELETE = 0xffff;
inline constexpr KeyCode INSERT = 0xff63;
inline constexpr KeyCode F10 = 0xffc7;
inline constexpr KeyCode HOME = 0xff50;
inline constexpr KeyCode LEFT = 0xff51;
inline constexpr KeyCode UP = 0xff52;
inline constexpr KeyCode RIGHT = 0xff53;
inline constexpr KeyCode DOWN = 0xff54;
inline constexpr KeyCode PAGE_UP = 0xff55;
inline constexpr KeyCode PAGE_DOWN = 0xff56;
inline constexpr KeyCode END = 0xff57;
inline constexpr KeyCode LEFT_SHIFT = 0xffe1;
inline constexpr KeyCode RIGHT_SHIFT = 0xffe2;
inline constexpr KeyCode LEFT_CONTROL = 0xffe3;
inline constexpr KeyCode RIGHT_CONTROL = 0xffe4;
inline constexpr KeyCode LEFT_ALT = 0xffe9;
inline constexpr KeyCode RIGHT_ALT = 0xffea;
inline constexpr KeyCode LEFT_SUPER = 0xffeb;
inline constexpr KeyCode RIGHT_SUPER = 0xffec;
inline constexpr KeyCode KP_ADD = 0xffab;
inline constexpr KeyCode KP_SUBTRACT = 0xffad;
inline constexpr KeyCode KP_0 = 0xffb0;
inline constexpr KeyCode SPACE = 0x20;
inline constexpr KeyCode MINUS = 0x2d;
inline constexpr KeyCode DIGIT_0 = 0x30;
inline constexpr KeyCode EQUALS = 0x3d;
inline constexpr KeyCode A = 0x41;
inline constexpr KeyCode C = 0x43;
inline constexpr KeyCode E = 0x45;
inline constexpr KeyCode N = 0x4e;
inline constexpr KeyCode Q = 0x51;
inline constexpr KeyCode V = 0x56;
inline constexpr KeyCode X = 0x58;
inline constexpr KeyCode Y = 0x59;
}  // namespace keys

struct Held {
    KeyCode key = input::NO_KEY;
    double since = 0.0;
};
inline constinit local::Local<std::vector<Held>> HELD{[] { return std::vector<Held>{}; }};
inline constinit local::Local<std::optional<Held>> REPEAT_KEY{[] { return std::optional<Held>{}; }};
inline constinit local::Local<std::optional<KeyCode>> HELD_KEY{
    [] { return std::optional<KeyCode>{}; }};

inline constexpr std::uint64_t NOT_PLACED = ~std::uint64_t{0};

struct Focus {
    // The number field's digits being typed; the text field's text as it
    // was last drawn.
    std::string edit;
    std::uint64_t id = 0;
    std::uint64_t caret = NOT_PLACED;
    std::uint64_t anchor = NOT_PLACED;
    // The number field's digits are its value again on its next frame.
    bool reread = false;
    // An undo or redo changed the document: drawn next, the field puts its
    // caret at the end of what changed in its text since it was last drawn.
    bool moved = false;
    bool operator==(const Focus&) const = default;
};
inline constinit local::Local<std::optional<Focus>> FOCUS{[] { return std::optional<Focus>{}; }};
// Set for one frame before something decides on what the fields hold (the
// window's close, a command with the caret in a field): the focused number
// field commits its typing then and keeps the caret, its box showing the
// value from the next frame.
inline constinit local::Local<bool> COMMIT_TYPING{[] { return false; }};
inline constinit local::Local<bool> KEYBOARD_WANTED{[] { return false; }};
inline constinit local::Local<bool> KEYBOARD_SHOWN{[] { return false; }};
inline constinit local::Local<std::pair<std::string, std::uint64_t>> KEYBOARD_TEXT{
    [] { return std::pair<std::string, std::uint64_t>{}; }};

enum class Answer : std::uint8_t { Yes, No, Open };

bool esc_pressed();
bool enter_pressed();
bool key(KeyCode code);
bool any_key_pressed();
// The keys that close a message (OK): Enter, keypad Enter, Space, Escape
// and Back; other keys go to nothing while it is up.
bool ok_key(KeyCode k);
bool ok_key_pressed();
bool ok_key_released();
// A question's answer by its own keys only: Escape, Back or N say no (over
// any yes in the same frame); Y, Enter or Space say yes; any other key
// leaves it open.
Answer answer_key();
// Some key other than F10, Alt, Tab, Up and Down was pressed: a message
// that any key closes.
bool dismiss_key();
bool shortcut_held();
std::u32string typed_chars();
std::uint32_t key_repeat(KeyCode code);

// Repeat ticks (30 a second) of a key held t seconds past its first half
// second that fall within the last frame of f seconds.
std::uint32_t repeat_ticks(double t, double f);

std::optional<Held> next_repeat(std::optional<Held> current, const std::vector<KeyCode>& pressed,
                                const std::vector<KeyCode>& released, double now);
std::optional<KeyCode> next_held(std::optional<KeyCode> current,
                                 const std::vector<KeyCode>& pressed, bool any_released);
void track_held_key();

// The identity of a field's label: SipHash-1-3 with the zero key over its
// bytes and a closing 0xff.
std::uint64_t field_id(std::string_view label);
// SipHash with c compression and d finalisation rounds, keyed (k0, k1).
std::uint64_t sip_hash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d);
void take_focus(std::string_view label);
void clear_focus();
void want_keyboard(std::string_view text, std::uint64_t caret);
void sync_keyboard();

}  // namespace ui::widgets
