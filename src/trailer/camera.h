// Camera keyframes of a shot script: the "at" lines, the camera numbers they
// set, the camera target and the ease with which the camera arrives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace trailer {

// A problem of one script line: its key and its message.
struct Problem {
    std::string key;
    std::string message;
    bool operator==(const Problem&) const = default;
};

// Sixteen optional camera numbers, in slot order.
struct CameraValues {
    std::optional<float> pitch, fov, dist, bend, flat, radius, width, ahead, behind, near, yaw, fit,
        eye, height, horizon, zoom;
    bool operator==(const CameraValues&) const = default;
};

// The camera key names in the order the messages list them (not the slot order).
inline constexpr std::array<std::string_view, 16> CAMERA_KEYS = {
    "pitch", "fov",    "dist", "fit", "bend", "flat",   "radius",  "width",
    "ahead", "behind", "near", "yaw", "eye",  "height", "horizon", "zoom"};

enum class Ease : std::uint8_t { Linear = 0, In = 1, Out = 2, InOut = 3 };

// The camera target.
struct Target {
    struct Cell {
        float x = 0, y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct Hero {
        float dx = 0, dy = 0;
        bool operator==(const Hero&) const = default;
    };
    struct Army {
        std::uint8_t id = 0;
        float dx = 0, dy = 0;
        bool operator==(const Army&) const = default;
    };
    std::variant<Cell, Hero, Army> value;
    bool operator==(const Target&) const = default;
};
// The debug form: "Cell(12.5, 30.0)", "Hero(0.0, 0.0)", "Army(7, 0.0, -2.5)".
std::string to_string(const Target& target);

struct Keyframe {
    CameraValues values;
    double time = 0;  // seconds
    std::size_t line = 0;
    std::optional<Target> target;
    Ease ease = Ease::InOut;
    bool operator==(const Keyframe&) const = default;
};

// The slot a key name stands for, by slot number: pitch 0, fov 1, dist 2,
// bend 3, flat 4, radius 5, width 6, ahead 7, behind 8, near 9, yaw 10, fit 11,
// eye 12, height 13, horizon 14, zoom 15; any other name gives yaw's.
std::size_t slot_index(std::string_view key);
std::optional<float>& slot(CameraValues& values, std::string_view key);
const std::optional<float>& slot(const CameraValues& values, std::string_view key);
// The slot by its number (0 to 15; other numbers give zoom's).
std::optional<float>& slot_at(CameraValues& values, std::size_t index);
const std::optional<float>& slot_at(const CameraValues& values, std::size_t index);

// A target value of an "at" line ("hero", "hero+dx,dy", "army:<id>",
// "army:<id>+dx,dy" or "x,y"), or its message.
base::Result<Target, std::string> parse_target(std::string_view value);

// An "at" line's values (the time, then key=value words) as the keyframe that
// follows `before`, the good keyframes so far; or the line's first problem.
base::Result<Keyframe, Problem> at_line(std::span<const std::string_view> values, std::size_t line,
                                        const std::vector<Keyframe>& before);

// The keyframes' problems under the shot's view, as finished messages in
// keyframe order.
void view_checks(const std::vector<Keyframe>& keys, bool view_flat,
                 std::vector<std::string>& problems);

}  // namespace trailer
