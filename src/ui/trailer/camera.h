// The trailer's camera: the settings a shot's sampled keyframes hand the map
// camera, the flat view's locked zoom, and the fly run's free camera steered
// by keys and mouse, with its F8 line in the shot script's terms.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "trailer/camera.h"
#include "ui/map/camera/trailer_cam.h"

namespace ui::trailer {

// The tilted view's camera from a shot's sampled values: pitch capped at
// 89.9, fov 35 when unset, the shape values' defaults, eye and horizon on
// from 0.5.
view25::TrailerCam shot_camera(const ::trailer::CameraValues& values);

// The flat view's home zoom from the sampled zoom: 1 when unset or not
// finite, clamped to 0.4..2.
float flat_zoom(std::optional<float> zoom);

struct FlyState {
    std::array<float, 2> target{};
    float pitch = 55;
    float yaw = 0;
    float dist = 30;
    float fov = 35;
    float speed = 6;
};

// What a frame of input says to the fly camera.
struct FlyInput {
    double frame_time = 0;  // real seconds
    bool w = false, a = false, s = false, d = false, q = false, e = false, shift = false;
    bool right_drag = false;
    std::array<float, 2> mouse_move{};  // the window's normalised units
    float wheel = 0;                    // notches, positive away from the player
};

// One frame of the fly controls; `pair` is the direction pair of the yaw.
void fly_step(FlyState& fly, const FlyInput& input, std::array<float, 2> pair);
// The fly camera as the map camera's settings (no fit, the shape defaults).
view25::TrailerCam fly_camera(const FlyState& fly);
// "at {s:.2}s pitch=… yaw=… dist=… fov=… target={x:.2},{y:.2}".
std::string fly_line(double seconds, const FlyState& fly);

}  // namespace ui::trailer
