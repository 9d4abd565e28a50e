// The world map's camera: the one record through which map points reach the
// screen and the pointer a map cell, rebuilt from scratch every frame from
// the zoom, the wanted centre, the view rectangle and the view switches.
// Flat (pixel-exact scroll and zoom) or tilted (a `TiltCamera` in one of four
// set-ups: photo, free, behind the hero's back, through his eyes).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "settings/choices.h"
#include "ui/map/camera/tilt_camera.h"

namespace rules::game {
struct Game;
}

namespace ui::view25 {
struct TrailerCam;
// The near fade of standing sprites under the camera.
float near_of(const TrailerCam& cam);
}  // namespace ui::view25

namespace ui::world_view {

struct Camera {
    std::optional<view25::TiltCamera> tilt;  // absent in the flat view
    gfx::Rect footprint;                     // map units seen through the view (tilted)
    gfx::Rect bar_footprint;                 // the same down to the bottom bar's foot
    gfx::Vec2 scroll;                        // flat: the map pixel at the view's corner
    gfx::Vec2 origin;                        // the view's top-left corner on the screen
    gfx::Vec2 size;                          // the view's width and height
    gfx::Rect area;                          // the view with the bar's height added
    float tile_px = 32.0f;                   // pixels per map unit
    bool square = true;                      // square rows, else hex rows

    // The camera of the usual view rectangle: WATCH_AREA, else the frame
    // above the bottom bar.
    static Camera looking_at(const rules::game::Game& game, float zoom, gfx::Vec2 centre);
    // The camera showing map point `centre` in the middle of `rect`.
    static Camera looking_in(const rules::game::Game& game, float zoom, gfx::Vec2 centre,
                             gfx::Rect rect);
    struct Inputs;
    static Camera looking_in(const Inputs& in, const rules::game::Game& game, float zoom,
                             gfx::Vec2 centre, gfx::Rect rect);

    view25::Viewport viewport() const { return {origin.x, origin.y, size.x, size.y}; }
    // The screen position of map point `p`; (-100000, -100000) behind the eye.
    gfx::Vec2 screen_at(gfx::Vec2 p) const;
    // The cell under the pointer, or none.
    std::optional<rules::map::Tile> tile_under_mouse() const;
    // The point lies in the map area and not on the bottom bar.
    bool over_map(float x, float y) const;
};

inline constexpr gfx::Vec2 BEHIND_EYE{-100000.0f, -100000.0f};

// Photo mode's camera angles, while photo mode is on.
struct PhotoAngles {
    float pitch = 55.0f;
    float yaw = 0.0f;
};

// Everything the view switches and the camera read of the environment, the
// display mirrors, photo mode and a trailer run, gathered afresh by `now()`.
struct Camera::Inputs {
    std::optional<std::string_view> view;     // MORVEK_VIEW, as it is
    std::optional<std::string_view> horizon;  // MORVEK_VIEW_HORIZON, as it is
    bool tilt = false;                        // the display mirrors
    bool first = false;
    bool eyes = false;
    std::uint8_t far = 0;
    bool extend_edge = false;
    std::optional<PhotoAngles> photo;
    bool trailer = false;  // a trailer run drives the view
    bool trailer_flat = false;
    bool trailer_bar_hidden = false;
    bool trailer_edges_free = false;
    std::optional<std::array<float, 2>> trailer_centre;
    const view25::TrailerCam* trailer_cam = nullptr;  // the run's override
    const view25::TrailerCam* env_cam = nullptr;      // MORVEK_TRAILER_CAM's record

    static Inputs now();
};

// --- The statics of the view ---------------------------------------------------

// The two hero camera tunes, process-wide: the options write them, the
// camera copies them out. A C++ mutex is never poisoned, so the defaults of
// a poisoned lock never apply.
struct Tunes {
    std::mutex lock;
    view25::CameraTune third = view25::THIRD_PERSON;
    view25::CameraTune first = view25::FIRST_PERSON;
};
inline constinit Tunes TUNES;

// The free tilted camera's pitch, set by the map screen's pitch keys (35 to
// 75), and the yaw shown this frame; NaN until first set.
inline constinit local::Local<float> TILT_PITCH{
    [] { return std::numeric_limits<float>::quiet_NaN(); }};
// The tilted view's target yaw in degrees, which the shown yaw eases to; NaN
// until first set.
inline constinit local::Local<float> TILT_YAW{
    [] { return std::numeric_limits<float>::quiet_NaN(); }};
inline constinit local::Local<float> TILT_YAW_SHOWN{
    [] { return std::numeric_limits<float>::quiet_NaN(); }};
// When set, the map is drawn into this screen rectangle instead of the window.
inline constinit local::Local<std::optional<gfx::Rect>> WATCH_AREA{
    [] { return std::optional<gfx::Rect>{}; }};
// Photo mode's angles, written by the map screen while photo mode is on.
inline constinit local::Local<std::optional<PhotoAngles>> PHOTO_MODE{
    [] { return std::optional<PhotoAngles>{}; }};

void set_tunes(const view25::CameraTune& third, const view25::CameraTune& first);
// Both tunes, third person first.
std::array<view25::CameraTune, 2> tunes();
// The bits of both tunes' ten numbers, for keys that notice a change of tune.
std::array<std::uint32_t, 10> curve_bits();

// --- The view switches, each from its inputs afresh ------------------------------

bool tilt_view(const Camera::Inputs& in);
bool first_person(const Camera::Inputs& in);
bool eyes_view(const Camera::Inputs& in);
// 0 up, 1 horizon, 2 globe (the far_ground switch; its name is taken by the
// MORVEK_VIEW_HORIZON cell's namespace).
std::uint8_t far_ground_mode(const Camera::Inputs& in);
// The camera override in force: the running shot's, else MORVEK_TRAILER_CAM's.
const view25::TrailerCam* camera_override(const Camera::Inputs& in);
// The hero's eye point on the map: his shown position, gliding over the
// first 0.15 s of a step that ends there.
gfx::Vec2 hero_point(const rules::game::Game& game);

bool tilt_view();
bool first_person();
bool eyes_view();
std::uint8_t far_ground_mode();

// MORVEK_VIEW_YAW's degrees wrapped into (-180, 180]; 0 when unset or not a
// number. Read at every call.
float tilt_yaw_start();
float yaw_start_of(std::optional<std::string_view> raw);
// TILT_PITCH when set, else MORVEK_VIEW_PITCH (55 when unset), within 35..75.
float tilt_pitch();

}  // namespace ui::world_view
