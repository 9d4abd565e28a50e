// What a shot says at a shot time: camera numbers, camera target, hour of day
// and battle pace. Pure functions of the parsed keys and the time.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "trailer/camera.h"
#include "trailer/shot.h"

namespace trailer {

// The ease curve on a fraction from 0 to 1.
float ease(Ease curve, float s);

// Each slot set by any keyframe, sampled on the keyframes that set it.
CameraValues sample_values(const std::vector<Keyframe>& keys, double t);

// The targets before and after `t` and how far the camera has gone between them.
struct TargetSample {
    Target from;
    Target to;
    float mix = 0;
    bool operator==(const TargetSample&) const = default;
};
std::optional<TargetSample> sample_target(const std::vector<Keyframe>& keys, double t);

std::optional<double> sample_hour(const std::vector<HourKey>& keys, double t);

// Linear between (time, pace) keys in time order.
std::optional<float> pace_at(const std::vector<std::pair<double, float>>& keys, double t);

}  // namespace trailer
