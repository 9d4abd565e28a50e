// The trailer camera: optional overrides of the tilted view's camera that a
// trailer run sets shot by shot or MORVEK_TRAILER_CAM sets for a whole run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "ui/core/switches.h"

namespace ui::view25 {

struct TrailerCam {
    std::optional<float> pitch;  // degrees
    std::optional<float> fov;    // degrees
    std::optional<float> dist;   // orbit distance, map units
    std::optional<float> yaw;    // degrees
    std::optional<float> zoom;   // factor on the fitted distance (trailer player only)
    float bend = 0.0f;           // bend angle in degrees; above 0 bends the ground
    float flat = 3.0f;
    float radius = 8.0f;
    float width = 40.0f;  // half width of the ground box round the camera when bent
    float ahead = 90.0f;  // its reach ahead of the target
    float behind = 8.0f;  // and behind it
    float near = 8.0f;    // the near fade of standing sprites
    float height = 0.7f;  // eye height through the hero's eyes
    bool eyes = false;    // the shot looks through the hero's eyes
    bool down = false;    // the bend curves down

    bool operator==(const TrailerCam&) const = default;
};

// A comma-separated list of key=value items, each trimmed, empty ones
// skipped; a later item overrides an earlier one. The first fault ends the
// parse with its message.
base::Result<TrailerCam, std::string> parse_trailer(std::string_view text);

}  // namespace ui::view25

namespace ui::world_view::trailer_env {
// Unset: none; a bad text logs "MORVEK_TRAILER_CAM: " and its message and
// gives the record with every default.
std::optional<view25::TrailerCam> parse(env::Raw raw);
inline constinit const env::Once<std::optional<view25::TrailerCam>> TRAILER{"MORVEK_TRAILER_CAM",
                                                                            parse};
}  // namespace ui::world_view::trailer_env
