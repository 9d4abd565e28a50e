/*
 * Builds SDL input events by hand and puts them on SDL's own queue, where they wait among the
 * events of real devices. Each function fills a zeroed event, stamps it with the window's id and
 * sends it through push, whose result tells whether the event was queued.
 */
#include "gfx/events.h"

#include <SDL.h>

#include <cstring>

#include "gfx/context.h"
#include "gfx/window.h"

namespace gfx {

namespace {

bool push(SDL_Event& e) {
    if (!window_open()) return false;
    // SDL_PushEvent gives 1 when queued, 0 when an event filter dropped the event and a negative
    // value on error, so a filtered event counts as a failure too.
    return SDL_PushEvent(&e) == 1;
}

Uint32 window_id() {
    detail::Context* c = detail::context();
    return c ? SDL_GetWindowID(c->window) : 0;
}

std::uint8_t sdl_button(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return SDL_BUTTON_LEFT;
        case MouseButton::Middle:
            return SDL_BUTTON_MIDDLE;
        case MouseButton::Right:
            return SDL_BUTTON_RIGHT;
        case MouseButton::X1:
            return SDL_BUTTON_X1;
        case MouseButton::X2:
            return SDL_BUTTON_X2;
    }
    return SDL_BUTTON_LEFT;
}

// The length of the UTF-8 sequence a lead byte opens (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

bool push_pointer(Vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    // The cast drops the fraction: 10.9 becomes 10.
    e.motion.x = static_cast<Sint32>(at.x);
    e.motion.y = static_cast<Sint32>(at.y);
    return push(e);
}

bool push_button(MouseButton button, bool down, Vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.button = sdl_button(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    return push(e);
}

bool push_key(Key key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Key values are used directly as SDL keycodes, so the enum has to keep SDL's numbering. The
    // scancode is then looked up in the current keyboard layout.
    e.key.keysym.sym = static_cast<SDL_Keycode>(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    return push(e);
}

// Splits the text into as many events as it needs, cutting between UTF-8 sequences. With SDL 2's
// 32-byte field, 40 ASCII letters go out as 31 and 9. Empty text pushes nothing and returns true;
// after a false, earlier pieces stay queued.
bool push_text(std::string_view utf8) {
    SDL_Event e{};
    constexpr std::size_t room = sizeof(e.text.text) - 1;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t end = at;
        while (end < utf8.size()) {
            const std::size_t n = sequence_length(static_cast<unsigned char>(utf8[end]));
            if (end + n - at > room || end + n > utf8.size()) break;
            end += n;
        }
        if (end == at) return false;  // a cut-off sequence at the end
        // Zeroing again supplies the terminating zero; without it a shorter piece would be
        // followed by the tail of the previous one.
        e = SDL_Event{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_id();
        std::memcpy(e.text.text, utf8.data() + at, end - at);
        if (!push(e)) return false;
        at = end;
    }
    return true;
}

bool push_wheel(Vec2 notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window_id();
    // Whole notches only: 0.5 becomes 0 here and survives in preciseX and preciseY.
    e.wheel.x = static_cast<Sint32>(notches.x);
    e.wheel.y = static_cast<Sint32>(notches.y);
    e.wheel.preciseX = notches.x;
    e.wheel.preciseY = notches.y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(e);
}

bool push_touch(std::uint64_t finger, TouchPhase phase, Vec2 at) {
    if (!window_open()) return false;
    SDL_Event e{};
    // Cancelled goes out as a finger up, like Ended; the pressure below is what differs, 1 against
    // 0.
    e.type = phase == TouchPhase::Started                                   ? SDL_FINGERDOWN
             : phase == TouchPhase::Ended || phase == TouchPhase::Cancelled ? SDL_FINGERUP
                                                                            : SDL_FINGERMOTION;
    const float w = screen_width();
    const float h = screen_height();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    // SDL gives finger positions as fractions of the window: x = 200 in a width of 800 is sent as
    // 0.25.
    e.tfinger.x = w > 0 ? at.x / w : 0.0f;
    e.tfinger.y = h > 0 ? at.y / h : 0.0f;
    e.tfinger.pressure = phase == TouchPhase::Ended ? 0.0f : 1.0f;
    e.tfinger.windowID = window_id();
    return push(e);
}

}  // namespace gfx
