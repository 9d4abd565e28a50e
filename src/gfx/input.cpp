#include "gfx/input.h"

#include <algorithm>

#include "gfx/context.h"

namespace gfx {

namespace {

bool has(const std::vector<Key>& keys, Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::uint8_t bit(MouseButton button) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(button));
}

}  // namespace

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
static_assert(static_cast<std::int32_t>(Key::KeypadEnter) == SDLK_KP_ENTER);
static_assert(static_cast<std::int32_t>(Key::LeftControl) == SDLK_LCTRL);
static_assert(static_cast<std::int32_t>(Key::RightSuper) == SDLK_RGUI);
static_assert(static_cast<std::int32_t>(Key::Back) == SDLK_AC_BACK);

Key char_key(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return static_cast<Key>(static_cast<unsigned char>(c));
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
    pressed.clear();
    repeated.clear();
    released.clear();
    chars.clear();
    buttons_pressed = 0;
    buttons_released = 0;
    wheel = {};
    resized = false;
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    for (Touch& t : touches) t.phase = TouchPhase::Stationary;
}

const Input& input() {
    return input_mut();
}

Input& input_mut() {
    static Input none;
    detail::Context* c = detail::context();
    return c ? c->input : none;
}

}  // namespace gfx
