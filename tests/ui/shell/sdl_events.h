// Events pushed into SDL's queue for the program under test: keys and the
// left mouse button. The frame after the push reads them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace sdl_events
