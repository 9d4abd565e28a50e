// Events pushed into SDL's queue for the program under test: keys and the
// left mouse button. The frame after the push reads them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>

#include "gfx/types.h"

namespace sdl_events {

inline void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    push(e);
}

// Moves the pointer to `at`, then presses (true) or releases (false) the
// left button there, or neither.
inline void mouse(gfx::Vec2 at, std::optional<bool> down) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = int(at.x);
    m.motion.y = int(at.y);
    push(m);
    if (!down) return;
    SDL_Event e{};
    e.type = *down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    push(e);
}

// The left button pressed over `from`, moved to `to` in eight steps and
// released, with `frames(n)` running the program's frames between.
inline void drag(gfx::Vec2 from, gfx::Vec2 to, const std::function<void(int)>& frames) {
    mouse(from, std::nullopt);
    frames(1);
    mouse(from, true);
    frames(1);
    constexpr int STEPS = 8;
    for (int i = 1; i <= STEPS; ++i) {
        const float t = float(i) / STEPS;
        mouse({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, std::nullopt);
        frames(1);
    }
    mouse(to, false);
    frames(2);
}

// A key tapped for a frame with the modifiers `mods` held around it.
inline void chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods,
                  const std::function<void(int)>& frames) {
    for (const SDL_Keycode m : mods) key(m, true);
    frames(1);
    key(code, true);
    frames(1);
    key(code, false);
    for (const SDL_Keycode m : mods) key(m, false);
    frames(2);
}

// A letter key as a keyboard sends it: the key down, its character typed,
// the key up, with `frames(n)` running the program's frames between.
inline void letter(char c, const std::function<void(int)>& frames) {
    key(SDL_Keycode(c), true);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = c;
    push(e);
    frames(1);
    key(SDL_Keycode(c), false);
    frames(2);
}

}  // namespace sdl_events
