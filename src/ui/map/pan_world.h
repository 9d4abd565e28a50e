// The world map screen's unpanned frame: entering photo mode, the scene
// drawn with panning off, and the frame's idle mark for the frame pacer.
// The screen gathers its inputs and acts on the answers.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gfx/types.h"
#include "ui/input/focus.h"
#include "ui/input/keymap.h"

namespace ui::pan {

inline constexpr keymap::KeyCode ESCAPE_KEY = 0xff1b;
// The platform's Back key, as the widgets read it.
inline constexpr keymap::KeyCode BACK_KEY = widgets::keys::BACK;

// What the world map screen knows of this frame when photo mode may start.
struct PhotoAsk {
    bool mode = false;     // photo mode is on
    bool request = false;  // the photo request flag is set
    bool dialog_queued = false;
    bool blocked = false;           // widget input is ignored
    bool swallowed = false;         // this frame's press is taken
    keymap::KeyCode photo_key = 0;  // the key bound to the Photo action
    bool photo_key_pressed = false;
    bool escape_pressed = false;
    bool back_pressed = false;
    bool outside_tap = false;
};

struct PhotoEntry {
    bool enter = false;
    bool clear_request = false;  // the request flag was taken
};

// Whether photo mode starts this frame. With the Photo key on Escape or
// Back, an outside tap or either of those keys starts it too.
PhotoEntry photo_entry(const PhotoAsk& ask);

// The map view's glide toward its current point, while under way.
struct Glide {
    gfx::Vec2 start{0.0f, 0.0f};
    gfx::Vec2 target{0.0f, 0.0f};
    float progress = 0.0f;
};

// The map view when photo mode starts.
struct PhotoView {
    gfx::Vec2 camera{0.0f, 0.0f};  // the map camera's point
    std::optional<Glide> glide;
    float yaw = 0.0f;
    float yaw_shown = 0.0f;
    float zoom = 1.0f;
};

// Photo mode's start values.
struct PhotoStart {
    gfx::Vec2 camera{0.0f, 0.0f};
    float view_pitch = 55.0f;
    float view_yaw = 0.0f;
    float pitch = 55.0f;
    float yaw = 0.0f;
    float zoom = 1.0f;
    bool strip = true;  // the strip is shown
    bool shot = false;  // a shot is taken at once
    bool operator==(const PhotoStart&) const = default;
};

// Answers an environment variable's value; none when unset.
using Env = std::function<std::optional<std::string>(const char* name)>;

// The start values from the view and MORVEK_VIEW_PITCH and the
// MORVEK_SCENE_PHOTO_ variables PITCH, YAW, ZOOM, STRIP and SHOT (trimmed).
// A glide under way with a progress below 0.15 gives the camera from its
// start toward its target by clamp(progress / 0.15, 0, 1).
PhotoStart photo_start(const PhotoView& view, const Env& env);

// The world view's frames (a later subsystem); the defaults draw nothing.
struct WorldView {
    // Draws the photo frame; true when the world frame is wanted as well.
    std::function<bool()> photo_frame = [] { return false; };
    // Draws the world map frame; true when it asks for a screen change.
    std::function<bool()> world_frame = [] { return false; };
    std::function<void()> clear_targeting = [] {};
};

// Draws the world map's scene with panning off: the photo frame in photo
// mode, the world frame when it asks for it or outside photo mode; a screen
// change asked for clears the world view's targeting. True on that change.
bool draw_world_map(bool photo_mode, const WorldView& view);

// The world view's state that an idle frame leaves unchanged.
struct ViewState {
    gfx::Vec2 watched{0.0f, 0.0f};
    gfx::Vec2 pointer{0.0f, 0.0f};
    float pitch = 0.0f;
    float yaw_shown = 0.0f;
    float yaw = 0.0f;
    bool operator==(const ViewState&) const = default;
};

// What the world map screen knows of this frame when marking it idle.
struct IdleAsk {
    bool key_pressed = false;
    bool press_arrived = false;
    bool left_held = false;  // a left-button drag
    bool touch_held = false;
    bool wheel_moved = false;
    bool control_held = false;  // a wheel turned with a control held counts as still
    bool right_down = false;
    bool dialog_queued = false;
    bool moving = false;  // the world view reports movement or turning
    ViewState view;
};

// Whether the frame is idle for the frame pacer; `last` is last frame's view
// state (none: not known yet, so not idle).
bool map_idle(const IdleAsk& ask, const std::optional<ViewState>& last);

}  // namespace ui::pan
