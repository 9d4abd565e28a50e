/*
 * Turns SDL key events into Key values and answers questions about the input gathered for one
 * frame. Key shares its numbers with SDL's keycodes, so event_key can cast a symbol straight
 * across, then uses key_code to see whether the bindings can name it and falls back to the key's
 * place on the keyboard. The queries read lists and bit masks held in Input, and begin_frame
 * empties the per-frame ones, so it has to run before a new frame's events are added. The state
 * lives in the context, or in a shared fallback when there is none.
 */
#include "gfx/input.h"

#include <algorithm>
#include <string_view>

#include "base/text_case.h"
#include "gfx/context.h"

namespace gfx {

namespace {

bool has(const std::vector<Key>& keys, Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Left is bit 0, so Right, with value 2, gives 1 << 2 = 4. The three button masks share this
// layout, and the five buttons fit in their 8 bits.
std::uint8_t bit(MouseButton button) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(button));
}

// The keys the bindings can name: letters, digits, F1 to F12, Tab, Space and
// eleven punctuation keys.
bool nameable(std::uint16_t code) {
    constexpr std::string_view PUNCTUATION = "`-=,./;'[]\\";
    // Letters are tested in upper case only, because the codes come from key_code, which has
    // already raised them.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == ' ') return true;
    if (code >= 0xffbe && code <= 0xffc9) return true;
    if (code == 0xff09) return true;
    // The range test comes before the cast: without it a code like 0xff2d would be cut to 0x2d and
    // pass as "-". Code 0, an unknown key, is not found in the list and so is not nameable.
    return code < 0x80 && PUNCTUATION.find(static_cast<char>(code)) != std::string_view::npos;
}

// The key a US layout gives at the place of a nameable key; Unknown elsewhere.
Key us_key(SDL_Scancode place) {
    // SDL numbers the letter places in a row from A to Z, so the distance from A is also the
    // distance from 'a': the place of C gives 'a' + 2 = 'c'.
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z)
        return static_cast<Key>('a' + (place - SDL_SCANCODE_A));
    // The digit places run from 1 to 9 with 0 after them, so 0 needs its own case below.
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9)
        return static_cast<Key>('1' + (place - SDL_SCANCODE_1));
    switch (place) {
        case SDL_SCANCODE_0:
            return static_cast<Key>('0');
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_MINUS:
            return static_cast<Key>('-');
        case SDL_SCANCODE_EQUALS:
            return static_cast<Key>('=');
        case SDL_SCANCODE_LEFTBRACKET:
            return static_cast<Key>('[');
        case SDL_SCANCODE_RIGHTBRACKET:
            return static_cast<Key>(']');
        case SDL_SCANCODE_BACKSLASH:
            return static_cast<Key>('\\');
        case SDL_SCANCODE_SEMICOLON:
            return static_cast<Key>(';');
        case SDL_SCANCODE_APOSTROPHE:
            return static_cast<Key>('\'');
        case SDL_SCANCODE_GRAVE:
            return static_cast<Key>('`');
        case SDL_SCANCODE_COMMA:
            return static_cast<Key>(',');
        case SDL_SCANCODE_PERIOD:
            return static_cast<Key>('.');
        case SDL_SCANCODE_SLASH:
            return static_cast<Key>('/');
        default:
            return Key::Unknown;
    }
}

}  // namespace

// The casts between Key and SDL_Keycode hold only while both use the same numbers; a mismatch in a
// checked key stops the build. F2 to F11 are covered by the two ends of their run.
static_assert(static_cast<std::int32_t>(Key::Escape) == SDLK_ESCAPE);
static_assert(static_cast<std::int32_t>(Key::Enter) == SDLK_RETURN);
static_assert(static_cast<std::int32_t>(Key::F1) == SDLK_F1);
static_assert(static_cast<std::int32_t>(Key::F12) == SDLK_F12);
static_assert(static_cast<std::int32_t>(Key::PrintScreen) == SDLK_PRINTSCREEN);
static_assert(static_cast<std::int32_t>(Key::Insert) == SDLK_INSERT);
static_assert(static_cast<std::int32_t>(Key::Home) == SDLK_HOME);
static_assert(static_cast<std::int32_t>(Key::PageUp) == SDLK_PAGEUP);
static_assert(static_cast<std::int32_t>(Key::End) == SDLK_END);
static_assert(static_cast<std::int32_t>(Key::PageDown) == SDLK_PAGEDOWN);
static_assert(static_cast<std::int32_t>(Key::Right) == SDLK_RIGHT);
static_assert(static_cast<std::int32_t>(Key::Up) == SDLK_UP);
static_assert(static_cast<std::int32_t>(Key::KeypadMinus) == SDLK_KP_MINUS);
static_assert(static_cast<std::int32_t>(Key::KeypadPlus) == SDLK_KP_PLUS);
static_assert(static_cast<std::int32_t>(Key::KeypadEnter) == SDLK_KP_ENTER);
static_assert(static_cast<std::int32_t>(Key::Keypad0) == SDLK_KP_0);
static_assert(static_cast<std::int32_t>(Key::LeftControl) == SDLK_LCTRL);
static_assert(static_cast<std::int32_t>(Key::RightSuper) == SDLK_RGUI);
static_assert(static_cast<std::int32_t>(Key::Back) == SDLK_AC_BACK);

std::uint16_t key_code(Key key) {
    const auto k = static_cast<std::int32_t>(key);
    // Letters must be caught before the printable range below, which would return them in lower
    // case.
    if (k >= 'a' && k <= 'z') return static_cast<std::uint16_t>(k - 'a' + 'A');
    // 0x7f is left out because Delete has a code of its own in the switch.
    if (k >= 0x20 && k < 0x7f) return static_cast<std::uint16_t>(k);
    if (k >= static_cast<std::int32_t>(Key::F1) && k <= static_cast<std::int32_t>(Key::F12)) {
        // Both runs are unbroken, so the offset carries over: F3 is F1 + 2 and gives 0xffbe + 2 =
        // 0xffc0.
        return static_cast<std::uint16_t>(0xffbe + (k - static_cast<std::int32_t>(Key::F1)));
    }
    switch (k) {
        case SDLK_ESCAPE:
            return 0xff1b;
        case SDLK_RETURN:
            return 0xff0d;
        case SDLK_KP_ENTER:
            return 0xff8d;
        case SDLK_TAB:
            return 0xff09;
        case SDLK_BACKSPACE:
            return 0xff08;
        case SDLK_DELETE:
            return 0xffff;
        case SDLK_INSERT:
            return 0xff63;
        case SDLK_HOME:
            return 0xff50;
        case SDLK_LEFT:
            return 0xff51;
        case SDLK_UP:
            return 0xff52;
        case SDLK_RIGHT:
            return 0xff53;
        case SDLK_DOWN:
            return 0xff54;
        case SDLK_PAGEUP:
            return 0xff55;
        case SDLK_PAGEDOWN:
            return 0xff56;
        case SDLK_END:
            return 0xff57;
        case SDLK_LSHIFT:
            return 0xffe1;
        case SDLK_RSHIFT:
            return 0xffe2;
        case SDLK_LCTRL:
            return 0xffe3;
        case SDLK_RCTRL:
            return 0xffe4;
        case SDLK_LALT:
            return 0xffe9;
        case SDLK_RALT:
            return 0xffea;
        case SDLK_LGUI:
            return 0xffeb;
        case SDLK_RGUI:
            return 0xffec;
        case SDLK_KP_PLUS:
            return 0xffab;
        case SDLK_KP_MINUS:
            return 0xffad;
        case SDLK_KP_0:
            return 0xffb0;
        case SDLK_AC_BACK:
            return 0xff04;
        default:
            // Keys without a case, such as PrintScreen, end here; event_key then tries their
            // place.
            return 0;
    }
}

// Prefers the key of the player's layout and uses the place only when the bindings have no name
// for that key. The German "+" has code 0x2b, which is not nameable, and its scancode is that of
// the US "]", so the result is ']'.
Key detail::event_key(const SDL_Keysym& keysym) {
    const auto key = static_cast<Key>(keysym.sym);
    if (nameable(key_code(key))) return key;
    const Key placed = us_key(keysym.scancode);
    // A key that has neither a nameable code nor a listed place, such as Escape or an arrow, keeps
    // its own value.
    return placed != Key::Unknown ? placed : key;
}

Key char_key(char c) {
    // The step through unsigned char keeps bytes above 0x7f from turning into negative key values
    // where char is signed.
    return static_cast<Key>(static_cast<unsigned char>(base::ascii::lower(c)));
}

bool Input::key_down(Key key) const {
    return has(held, key);
}
bool Input::key_pressed(Key key) const {
    return has(pressed, key);
}
bool Input::key_released(Key key) const {
    return has(released, key);
}
Key Input::layout_key(Key key) const {
    // Each pair holds the place name first and the layout's key second, so ']' can give back '+'.
    // The first match wins if a key came twice in the frame.
    for (const auto& [name, gives] : placed)
        if (name == key) return gives;
    return key;
}
bool Input::button_down(MouseButton button) const {
    return (buttons_held & bit(button)) != 0;
}
bool Input::button_pressed(MouseButton button) const {
    return (buttons_pressed & bit(button)) != 0;
}
bool Input::button_released(MouseButton button) const {
    return (buttons_released & bit(button)) != 0;
}
bool Input::shift() const {
    return key_down(Key::LeftShift) || key_down(Key::RightShift);
}
bool Input::control() const {
    return key_down(Key::LeftControl) || key_down(Key::RightControl);
}
bool Input::alt() const {
    return key_down(Key::LeftAlt) || key_down(Key::RightAlt);
}

void Input::begin_frame() {
    ++frame;
    pressed.clear();
    repeated.clear();
    released.clear();
    placed.clear();
    chars.clear();
    buttons_pressed = 0;
    buttons_released = 0;
    wheel = {};
    resized = false;
    // An ended touch is dropped here and not when it ends, so that its last phase can be read for
    // one frame.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    // Runs after the removal: done earlier it would overwrite Ended and Cancelled, and those
    // touches would stay in the list.
    for (Touch& t : touches) t.phase = TouchPhase::Stationary;
}

const Input& input() {
    return input_mut();
}

Input& input_mut() {
    // Without a context all callers share this one object, so synthetic input can be set and read
    // with no window open.
    static Input none;
    detail::Context* c = detail::context();
    return c ? c->input : none;
}

}  // namespace gfx
