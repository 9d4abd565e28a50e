// The one place screens ask for keys, buttons, the pointer and the wheel.
// Once a frame `begin_frame` merges the keyboard and mouse with the gamepad
// and touch mappers' synthetic input and keeps a virtual pointer that stands
// in for the mouse while a pad or a finger drives it. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/input.h"
#include "gfx/types.h"
#include "gfx/window.h"
#include "runtime/local.h"
#include "ui/core/switches.h"
#include "ui/draw/pan.h"
#include "ui/input/gamepad.h"
#include "ui/input/gestures.h"
#include "ui/input/input_frame.h"
#include "ui/input/touchpad.h"

namespace ui::rest {
// Seconds the pointer has rested (ui/input/pointer_trackers.h).
double resting_secs();
}  // namespace ui::rest

namespace ui::input {

struct State {
    gestures::GestureMapper gestures;
    InputFrame frame;  // this frame's merged synthetic input
    touchpad::TouchMapper touchpad;
    gamepad::Mapper pad;
    gfx::Vec2 virtual_pointer;
    bool virtual_active = false;
    gfx::Vec2 last_size;  // zero before the first frame
    std::optional<gfx::Vec2> last_mouse;
    bool map_seen = false;  // set by each map view drawn this frame
    bool map_seen_last = false;
    bool touch_mode_last = false;
    bool touch_lifted = false;
    bool finger_down = false;
    std::vector<gestures::SwipeArea> swipe_areas;
    std::vector<gestures::SwipeArea> swipe_areas_last;
    std::vector<KeyCode> injected_keys;  // pressed by software, seen next frame
    std::vector<KeyCode> injected_keys_last;
    // Presses taken this frame (`take_key_press`), seen by no other query.
    std::vector<KeyCode> taken;
};

inline constinit local::Local<State> STATE{[] { return State{}; }};
// While true every key, wheel and button query answers nothing.
inline constinit local::Local<bool> HELD{[] { return false; }};
// Staged snapshot runs hold the right button down with it.
inline constinit local::Local<bool> SNAPSHOT_RIGHT{[] { return false; }};

// What the layer reads of the platform and the pointer's trackers; tests
// put their own.
struct Sources {
    std::optional<gamepad::PadReading> (*pad)() = gamepad::poll;
    // The window has the input focus.
    bool (*focused)() = [] { return gfx::window_focused(); };
    // Seconds the pointer has rested.
    double (*pointer_rest)() = rest::resting_secs;
};
inline constinit local::Local<Sources> SOURCES{[] { return Sources{}; }};

// What the gestures read of the world map this frame, handed by the frame:
// its view is tilted, its photo mode is on (either lets two fingers twist).
struct MapLook {
    bool tilted = false;
    bool photo = false;
};

enum class Button : std::uint8_t { Left, Middle, Right };

void begin_frame(MapLook map);

bool is_key_down(KeyCode key);
bool is_key_pressed(KeyCode key);
// Takes this frame's press of `key` for the one asking: whether it was
// pressed. From then on no query of this frame sees it pressed, and taking it
// again answers the same.
bool take_key_press(KeyCode key);
std::vector<KeyCode> get_keys_pressed();
std::vector<KeyCode> get_keys_released();
gfx::Vec2 mouse_position();
gfx::Vec2 mouse_wheel();  // notches
bool is_mouse_button_down(Button b);
bool is_mouse_button_pressed(Button b);
bool is_mouse_button_released(Button b);
bool any_press();
gfx::Vec2 map_pan();
bool hint_hover();
bool item_hint_hover();
void swipe_area(gfx::Rect rect, gestures::SwipeData data);

// The zoom a key pressed this frame asks for: 1 for a key whose cap gives
// "+" on the player's layout (the German "+", named "]"; the Nordic "+",
// named "-"), else "=" and the keypad's +; -1 for a key whose cap gives "-",
// else "-" and the keypad's -; 0 for any other key.
int zoom_of(KeyCode key);
// Whether a key pressed this frame zooms in (`in` set) or out.
bool zoom_pressed(bool in);

// The first key of `keys` held now (framework or synthetic), skipping F10,
// the Alt keys and Back; NO_KEY when none or while HELD.
KeyCode first_held(const std::vector<KeyCode>& keys);

// The framework's key state, in the layer's codes.
bool framework_key_down(KeyCode key);
// Typed characters of this frame, taken from the framework's queue.
std::u32string take_typed_chars();

// The panel pan's side of the input layer, handed with each frame: swipe
// areas, the item-drag controls (on unless units move by clicks), the
// pointer, the press the bottom bar takes and the swallowing of it.
pan::Input& pan_side();

}  // namespace ui::input

namespace ui::fake_touch {

using Mode = mode::Mode;
// This thread's fake-touch mode, read from MORVEK_FAKE_TOUCH.
inline constinit local::Local<Mode> MODE{[] { return mode::MODE.get(); }};

struct Finger {
    std::uint64_t id = 0;
    gfx::Vec2 position;
    bool active = false;
};
inline constinit local::Local<Finger> FINGER{[] { return Finger{}; }};

inline bool on() {
    return MODE.slot() != Mode::None;
}

// The finger faked from the left button, none when it is up.
std::optional<input::Touch> fake(Finger& finger, bool down, bool pressed, bool released,
                                 gfx::Vec2 mouse);

}  // namespace ui::fake_touch
