/*
 * Keeps a list of open controllers and the id of the one last used, and turns that one's sticks
 * and buttons into a snapshot on request. Events fed to `gamepad_event` open and close handles and
 * move the active id, while `poll_gamepad` only reads them. Both share one static `Pads`, and
 * events are ignored until a poll has started the controller subsystem, so polling has to come
 * first.
 */
#include "gfx/gamepad.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gfx/context.h"

namespace gfx {

namespace {

enum class Library : std::uint8_t { NotTried, Unavailable, Open };

struct Pads {
    Library library = Library::NotTried;
    // Each entry owns one opened handle, closed when its removal event arrives.
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> open;  // in connection order
    std::optional<SDL_JoystickID> active;
};

Pads& pads() {
    static Pads p;
    return p;
}

SDL_GameController* find(SDL_JoystickID id) {
    for (auto& [pid, pad] : pads().open) {
        if (pid == id) return pad;
    }
    return nullptr;
}

// SDL's axis range is lopsided: -32768 / 32767 falls just below -1, so the clamp brings it back to
// -1.
float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

namespace detail {

void gamepad_event(const SDL_Event& e) {
    Pads& p = pads();
    if (p.library != Library::Open) return;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device `which` is a device index, not an instance id as in the other
            // events, so the id is taken from the opened pad.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) return;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (find(id)) {
                SDL_GameControllerClose(pad);  // the open handle keeps its reference
            } else {
                p.open.emplace_back(id, pad);
            }
            p.active = id;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const SDL_JoystickID id = e.cdevice.which;
            // With the id cleared, the next poll falls back to the front of `open`.
            if (p.active == id) p.active.reset();
            std::erase_if(p.open, [id](const auto& entry) {
                if (entry.first != id) return false;
                SDL_GameControllerClose(entry.second);
                return true;
            });
            break;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
            p.active = e.cdevice.which;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            p.active = e.cbutton.which;
            break;
        case SDL_CONTROLLERAXISMOTION:
            p.active = e.caxis.which;
            break;
        default:
            break;
    }
}

}  // namespace detail

std::optional<PadState> poll_gamepad() {
    Pads& p = pads();
    // Checked before the subsystem is tried, so a poll without a window leaves `NotTried` and a
    // later one can still start it.
    if (!detail::context()) return std::nullopt;
    if (p.library == Library::NotTried) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "gamepads: %s\n", SDL_GetError());
            p.library = Library::Unavailable;
        } else {
            p.library = Library::Open;
        }
    }
    if (p.library != Library::Open) return std::nullopt;
    SDL_GameController* pad = nullptr;
    if (p.active) {
        // An active id that has no open entry gives null, and so no pad; the first connected one
        // is not tried.
        pad = find(*p.active);
    } else if (!p.open.empty()) {
        pad = p.open.front().second;
    }
    // A pad can be unplugged before its removal event has been handled.
    if (!pad || !SDL_GameControllerGetAttached(pad)) return std::nullopt;

    PadState s;
    s.left_x = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    s.left_y = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    s.right_x = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    s.right_y = axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    // A button's place here is its bit in `buttons`, so the order must match `PadState`: A and
    // Start held give 1 + 64 = 65.
    constexpr SDL_GameControllerButton BUTTONS[] = {
        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    };
    for (std::size_t i = 0; i < std::size(BUTTONS); ++i) {
        if (SDL_GameControllerGetButton(pad, BUTTONS[i]))
            s.buttons |= static_cast<std::uint16_t>(1u << i);
    }
    return s;
}

}  // namespace gfx
