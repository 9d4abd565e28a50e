// Photo mode: a free camera over the world map that saves PNG shots. The
// state lives in `MODE` while the mode is on; `step` turns one frame's input
// into the new state, `save_shot` writes a picture under a fresh name.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "gfx/image.h"
#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::photo {

struct Drag {
    static constexpr std::uint8_t PENDING = 0;  // pressed, not moved 4 pixels yet
    static constexpr std::uint8_t MOVING = 1;
    static constexpr std::uint8_t NONE = 2;
    gfx::Vec2 start{0.0f, 0.0f};
    gfx::Vec2 last{0.0f, 0.0f};
    bool turn = false;  // the middle button turns, the left one pans
    std::uint8_t phase = NONE;
};

struct State {
    std::optional<gfx::Vec2> saved_centre;  // the map view's free centre at the start
    Drag drag;
    float pitch = 55.0f;  // 8 .. 89.9 degrees
    float yaw = 0.0f;     // (-180, 180] degrees
    float zoom = 1.0f;
    bool strip = true;
    bool shot = false;           // a shot queued, taken once
    std::array<bool, 3> held{};  // the buttons drawn pressed
};

inline constinit local::Local<std::optional<State>> MODE{[] { return std::optional<State>{}; }};

// The strip's buttons: "Shot", "Hide the strip", "Exit photo mode".
inline constexpr int SHOT = 0;
inline constexpr int HIDE = 1;
inline constexpr int EXIT = 2;

struct Strip {
    gfx::Rect box;
    std::array<gfx::Rect, 3> buttons;
};
// The strip on a w × h screen with bottom inset `inset`: the touch layout
// when `dp` > 0, else the desktop one at chrome scale `k`.
Strip strip_layout(float w, float h, float inset, float dp, float k);

// One frame's input as photo mode reads it.
struct Input {
    bool opened_now = false;  // photo mode opened in this frame
    bool keys_free = true;    // no widget blocks input or holds the keys
    bool back = false;        // Esc, Back or a tap outside the widgets
    bool photo_key = false;   // the Photo action's key was pressed
    bool photo_key_is_back = false;
    std::array<bool, 3> clicked{};  // the strip's buttons (only while shown)
    gfx::Vec2 pointer{0.0f, 0.0f};
    bool over_strip = false;
    bool left_pressed = false, left_down = false, left_released = false;
    bool middle_pressed = false, middle_down = false;
    // The touch layer: its second press kind turns as the middle button does;
    // a one-finger pan and a two-finger move in pixels, a twist in degrees.
    bool touch_turn_pressed = false, touch_turn_down = false;
    gfx::Vec2 touch_pan{0.0f, 0.0f};
    float touch_drag_y = 0.0f;
    float twist = 0.0f;
    float dt = 0.0f;  // the frame time
    // Held keys.
    bool yaw_up = false, yaw_down = false;      // E, Q
    bool pitch_up = false, pitch_down = false;  // Page Down, Page Up
    bool right = false, left = false, down = false, up = false;
    float wheel = 0.0f;  // zoom steps, the mouse's and the touch wheel's
    bool zoom_in = false, zoom_out = false;
    bool shot_key = false;  // Space or Enter
    // The zoom's lower bound.
    float lower = 0.2f;
};

struct Outcome {
    bool leave = false;
    bool shot = false;
    gfx::Vec2 pan{0.0f, 0.0f};  // screen pixels; the view centre moves against it
};

// Steps the state by one frame of input.
Outcome step(State& state, const Input& in);

// The zoom's lower bound for a view of view_w × view_h pixels over a map of
// cols × rows tiles (`hex` rows 0.8660254 high, else 0.6875), `u` being the
// scale times 0.9375.
float lower_zoom(float view_w, float view_h, float cols, float rows, bool hex, float u);

// "morvek-YYYY-MM-DD-hh-mm-ss.png" for a UTC time; from n = 2 "-n" before ".png".
std::string shot_name(std::int64_t unix_seconds, int n = 1);

// Writes the picture (alpha set to 255) as PNG into `folder`, created with
// its parents, under the first free name; an existing file is never
// replaced, and a failed write leaves no file behind. The file name alone.
base::Result<std::string, std::string> save_shot(gfx::Image picture,
                                                 const std::filesystem::path& folder,
                                                 std::int64_t unix_seconds);

}  // namespace ui::photo
