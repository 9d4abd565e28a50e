/*
 * Answers the widgets' keyboard questions from this frame's input and keeps what spans frames in
 * shared slots: held keys, the focus and the keyboard's wish. Questions such as `key` and
 * `answer_key` stay silent while input is blocked or swallowed; others test less. `track_held_key`
 * belongs once at the start of a frame, since it lifts the swallow flag and picks the key that
 * acts. `sync_keyboard` belongs after the fields have called `want_keyboard`, whose wish it uses
 * up.
 */
#include "ui/input/focus.h"

#include <algorithm>
#include <cmath>

#include "base/siphash.h"
#include "gfx/window.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"

namespace ui::widgets {

namespace {

using namespace keys;

bool blocked() {
    return BLOCKED.slot() || SWALLOWED.slot();
}

bool is_one_of(KeyCode k, std::initializer_list<KeyCode> set) {
    return std::find(set.begin(), set.end(), k) != set.end();
}

// Keys that never repeat or act as the held key.
bool repeatable(KeyCode k) {
    return !is_one_of(k, {F10, LEFT_ALT, RIGHT_ALT, BACK});
}

}  // namespace

// Tests neither flag, so a direct caller hears Escape even while input is blocked; `key(ESCAPE)`
// is the guarded way. An outside tap counts as Escape.
bool esc_pressed() {
    return OUTSIDE_TAP.slot() || input::is_key_pressed(ESCAPE) || input::is_key_pressed(BACK);
}

// Still answers while `BLOCKED` is set; the swallow flag alone silences it.
bool enter_pressed() {
    if (SWALLOWED.slot()) return false;
    return input::is_key_pressed(RETURN) || input::is_key_pressed(KP_ENTER);
}

bool key(KeyCode code) {
    if (blocked()) return false;
    // Both codes ask the same question: `key(BACK)` is also true for Escape or an outside tap.
    if (code == ESCAPE || code == BACK) return esc_pressed();
    return input::is_key_pressed(code);
}

bool any_key_pressed() {
    if (blocked()) return false;
    const std::vector<KeyCode> pressed = input::get_keys_pressed();
    return std::any_of(pressed.begin(), pressed.end(), [](KeyCode k) {
        return !is_one_of(k, {F10, LEFT_ALT, RIGHT_ALT});
    });
}

bool ok_key(KeyCode k) {
    return is_one_of(k, {RETURN, KP_ENTER, SPACE, ESCAPE, BACK});
}

bool ok_key_pressed() {
    if (blocked()) return false;
    const std::vector<KeyCode> pressed = input::get_keys_pressed();
    return std::any_of(pressed.begin(), pressed.end(), ok_key);
}

bool ok_key_released() {
    if (blocked()) return false;
    const std::vector<KeyCode> released = input::get_keys_released();
    return std::any_of(released.begin(), released.end(), ok_key);
}

Answer answer_key() {
    if (blocked()) return Answer::Open;
    const std::vector<KeyCode> pressed = input::get_keys_pressed();
    const auto any = [&](std::initializer_list<KeyCode> set) {
        return std::any_of(pressed.begin(), pressed.end(),
                           [set](KeyCode k) { return is_one_of(k, set); });
    };
    if (any({ESCAPE, BACK, N})) return Answer::No;
    if (any({Y, RETURN, KP_ENTER, SPACE})) return Answer::Yes;
    return Answer::Open;
}

bool dismiss_key() {
    if (blocked()) return false;
    const std::vector<KeyCode> pressed = input::get_keys_pressed();
    return std::any_of(pressed.begin(), pressed.end(), [](KeyCode k) {
        return !is_one_of(k, {F10, LEFT_ALT, RIGHT_ALT, TAB, UP, DOWN});
    });
}

bool shortcut_held() {
    const bool command = input::is_key_down(LEFT_CONTROL) || input::is_key_down(RIGHT_CONTROL) ||
                         input::is_key_down(LEFT_SUPER) || input::is_key_down(RIGHT_SUPER);
    const bool alt = input::is_key_down(LEFT_ALT) || input::is_key_down(RIGHT_ALT);
    // Alt rules a shortcut out because AltGr can arrive as Control plus Alt, and `typed_chars`
    // would then drop the characters it types.
    return command && !alt;
}

std::u32string typed_chars() {
    // Taken before the test, so that characters arriving with a shortcut are discarded and not
    // left for a later call.
    std::u32string chars = input::take_typed_chars();
    if (shortcut_held()) return {};
    return chars;
}

// Counts the tick marks passed between t - f and t. With t = 0.1 and f = 0.05 the floors are 3 and
// 1, so 2 ticks. The small addend keeps rounding from losing a mark that is just reached. The
// floor of -1 makes the mark at t = 0 count once, however far before it a long frame began.
std::uint32_t repeat_ticks(double t, double f) {
    const double now = std::max(std::floor(t * 30.0 + 0.000001), -1.0);
    const double before = std::max(std::floor((t - f) * 30.0 + 0.000001), -1.0);
    return static_cast<std::uint32_t>(std::max(0.0, now - before));
}

std::uint32_t key_repeat(KeyCode code) {
    std::vector<Held>& held = HELD.slot();
    const double now = clock::now();
    // A fresh press acts at once and restarts the half-second wait; erasing first keeps one record
    // per key.
    if (input::is_key_pressed(code)) {
        std::erase_if(held, [code](const Held& h) { return h.key == code; });
        held.push_back({code, now});
        return 1;
    }
    if (!input::is_key_down(code)) {
        std::erase_if(held, [code](const Held& h) { return h.key == code; });
        return 0;
    }
    const auto it =
        std::find_if(held.begin(), held.end(), [code](const Held& h) { return h.key == code; });
    // Down, but its press was not seen by this function: it does not repeat until pressed again.
    if (it == held.end()) return 0;
    const double t = now - it->since - 0.5;
    if (t < 0.0) return 0;
    return repeat_ticks(t, clock::frame_dt());
}

// The first repeatable key pressed this frame takes over with a new start time, if it is still
// down; a tap that ended within the frame does not. Otherwise the current key goes on until it is
// released.
std::optional<Held> next_repeat(std::optional<Held> current, const std::vector<KeyCode>& pressed,
                                const std::vector<KeyCode>& released, double now) {
    for (KeyCode k : pressed) {
        if (repeatable(k) && input::is_key_down(k)) return Held{k, now};
    }
    if (current && std::find(released.begin(), released.end(), current->key) == released.end() &&
        input::is_key_down(current->key)) {
        return current;
    }
    return std::nullopt;
}

std::optional<KeyCode> next_held(std::optional<KeyCode> current,
                                 const std::vector<KeyCode>& pressed, bool any_released) {
    for (KeyCode k : pressed) {
        if (repeatable(k) && input::is_key_down(k)) return k;
    }
    // The release of any key ends the hold, even when it is another key that went up.
    if (any_released) return std::nullopt;
    return current;
}

void track_held_key() {
    SWALLOWED.slot() = false;
    const std::vector<KeyCode> pressed = input::get_keys_pressed();
    const std::vector<KeyCode> released = input::get_keys_released();
    const double now = clock::now();
    std::optional<Held>& repeat = REPEAT_KEY.slot();
    repeat = next_repeat(repeat, pressed, released, now);
    std::optional<KeyCode>& held = HELD_KEY.slot();
    const std::optional<KeyCode> h = next_held(held, pressed, !released.empty());
    if (repeat) {
        const double t = now - repeat->since - 0.5;
        if (t >= 0.0 && repeat_ticks(t, clock::frame_dt()) > 0) {
            // A due tick names the repeating key again, even if the release of another key has
            // just emptied `h`.
            held = repeat->key;
            return;
        }
    }
    held = h;
}

std::uint64_t sip_hash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d) {
    return base::sip_hash(base::SipKey{k0, k1}, data, c, d);
}

// Fields with equal labels get equal ids and so share the focus.
std::uint64_t field_id(std::string_view label) {
    return base::sip13_text(label);
}

void take_focus(std::string_view label) {
    FOCUS.slot() = Focus{{}, field_id(label), NOT_PLACED, NOT_PLACED};
}

void clear_focus() {
    FOCUS.slot().reset();
}

void want_keyboard(std::string_view text, std::uint64_t caret) {
    KEYBOARD_WANTED.slot() = true;
    KEYBOARD_TEXT.slot() = {std::string(text), caret};
}

void sync_keyboard() {
    const bool was = KEYBOARD_SHOWN.slot();
    KEYBOARD_SHOWN.slot() = KEYBOARD_WANTED.slot();
    // The wish lasts one frame: a field that wants the keyboard to stay has to ask again before
    // the next call.
    KEYBOARD_WANTED.slot() = false;
    // Text input (and on touch displays the system's keyboard) follows the
    // wish; desktops keep text input on throughout, as the framework starts.
    if (!gfx::window_open() || KEYBOARD_SHOWN.slot() == was) return;
    if (KEYBOARD_SHOWN.slot()) {
        gfx::start_text_input();
    } else if (display::DP.load() > 0.0f) {
        gfx::stop_text_input();
    }
}

}  // namespace ui::widgets
