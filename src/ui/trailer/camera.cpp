/*
 * Fills the map camera's settings either from a shot's sampled values or from the fly run's state.
 * Both builders start from a fresh TrailerCam, so a field they leave alone keeps that type's own
 * default. fly_step advances the fly state by one frame, and fly_camera and fly_line then read it.
 */
#include "ui/trailer/camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ui::trailer {

view25::TrailerCam shot_camera(const ::trailer::CameraValues& v) {
    view25::TrailerCam cam;
    if (v.pitch) cam.pitch = std::min(*v.pitch, 89.9f);
    cam.fov = v.fov.value_or(35.0f);
    cam.dist = v.dist;
    cam.yaw = v.yaw;
    cam.zoom = v.fit;
    cam.bend = v.bend.value_or(0.0f);
    cam.flat = v.flat.value_or(3.0f);
    cam.radius = v.radius.value_or(8.0f);
    cam.width = v.width.value_or(40.0f);
    cam.ahead = v.ahead.value_or(90.0f);
    cam.behind = v.behind.value_or(8.0f);
    cam.near = v.near.value_or(8.0f);
    cam.height = v.height.value_or(0.7f);
    cam.eyes = v.eye && *v.eye >= 0.5f;
    cam.down = v.horizon && *v.horizon >= 0.5f;
    return cam;
}

float flat_zoom(std::optional<float> zoom) {
    const float z = zoom.value_or(1.0f);
    // Tested before the clamp, because std::clamp hands a NaN back unchanged.
    if (!std::isfinite(z)) return 1.0f;
    return std::clamp(z, 0.4f, 2.0f);
}

void fly_step(FlyState& fly, const FlyInput& in, std::array<float, 2> pair) {
    // A long stall counts as 0.1 s at most, so the camera cannot leap after one.
    const float c = static_cast<float>(std::min(in.frame_time, 0.1));
    const float m = in.shift ? 4.0f : 1.0f;
    const float p = pair[0], q = pair[1];
    std::array<float, 2> v{0, 0};
    if (in.w) v = {-p, -q};
    if (in.s) v = {v[0] + p, v[1] + q};
    if (in.d) v = {v[0] + q, v[1] - p};
    if (in.a) v = {v[0] - q, v[1] + p};
    // Panning scales with the distance: 60 moves twice as fast as 30, and below 6 the floor of 0.2
    // keeps the target moving.
    const float k = fly.speed * m * std::max(fly.dist / 30.0f, 0.2f) * c;
    fly.target = {fly.target[0] + v[0] * k, fly.target[1] + v[1] * k};
    if (in.q) fly.dist = std::min(fly.dist * (1.0f + 1.5f * c), 400.0f);
    if (in.e) fly.dist = std::max(fly.dist / (1.0f + 1.5f * c), 2.0f);
    if (in.right_drag) {
        float yaw = std::fmod(fly.yaw + 180.0f * in.mouse_move[0], 360.0f);
        // std::fmod keeps the sign of its input, so -10 comes back as -10 and becomes 350 here.
        if (yaw < 0) yaw += 360.0f;
        fly.yaw = yaw;
        fly.pitch = std::clamp(fly.pitch - 90.0f * in.mouse_move[1], 5.0f, 89.9f);
    }
    if (in.wheel != 0) fly.fov = std::clamp(fly.fov + (in.wheel > 0 ? -2.0f : 2.0f), 5.0f, 120.0f);
}

view25::TrailerCam fly_camera(const FlyState& fly) {
    view25::TrailerCam cam;
    cam.pitch = fly.pitch;
    cam.fov = fly.fov;
    cam.dist = fly.dist;
    cam.yaw = fly.yaw;
    return cam;
}

std::string fly_line(double seconds, const FlyState& fly) {
    return fmt::format(
        "at {:.2f}s pitch={:.1f} yaw={:.1f} dist={:.1f} fov={:.1f} target={:.2f},{:.2f}", seconds,
        fly.pitch, fly.yaw, fly.dist, fly.fov, fly.target[0], fly.target[1]);
}

}  // namespace ui::trailer
