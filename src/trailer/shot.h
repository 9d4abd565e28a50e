// The trailer shot script: a line-based text naming the map, the hero, the
// frame size and rate, the look, camera keyframes, timed actions, a scripted
// battle, answers to map events and the shot's length. `parse` turns the text
// into one `Shot`, or into every problem it found as finished messages; it
// only reads text and runs nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "trailer/camera.h"

namespace trailer {

// The scenario or save a shot starts from.
struct MapRef {
    struct Scenario {
        std::string name;
        bool operator==(const Scenario&) const = default;
    };
    struct Save {
        std::string path;
        bool operator==(const Save&) const = default;
    };
    std::variant<Scenario, Save> value;
    bool operator==(const MapRef&) const = default;
};
// The debug form: Scenario("name") or Save("path").
std::string to_string(const MapRef& map);

struct HourKey {
    double time = 0;  // seconds
    double hour = 0;  // of day, 0 up to 24
    bool operator==(const HourKey&) const = default;
};

struct PaceKey {
    double time = 0;  // seconds; 0 for the header line
    std::size_t line = 0;
    float pace = 1;  // 0.05 to 8 times the animations
    bool operator==(const PaceKey&) const = default;
};

using Cell = std::array<std::int32_t, 2>;

// One timed action.
struct Action {
    struct Walk {
        double time = 0;
        std::size_t line = 0;
        std::vector<Cell> route;
        bool operator==(const Walk&) const = default;
    };
    struct Pass {
        double time = 0;
        std::size_t line = 0;
        std::uint32_t hours = 0;  // 1 to 8760
        bool operator==(const Pass&) const = default;
    };
    struct Reveal {
        double time = 0;
        std::size_t line = 0;
        Cell cell{};
        std::int32_t radius = 0;  // 0 to 40 cells
        bool operator==(const Reveal&) const = default;
    };
    std::variant<Walk, Pass, Reveal> value;
    double time() const;
    std::size_t line() const;
    bool operator==(const Action&) const = default;
};

struct Shot {
    std::optional<double> start_hour;
    std::optional<PaceKey> speed_header;
    std::optional<MapRef> map;
    std::string hero = "knight";
    std::vector<Keyframe> camera_keys;                            // in time order
    std::vector<Action> actions;                                  // sorted by time
    std::vector<HourKey> hour_keys;                               // sorted by time
    std::vector<std::pair<std::string, std::string>> look_pairs;  // in script order
    std::vector<PaceKey> speed_keys;                              // in time order
    std::optional<std::string> lang;                              // "ru" or "en"
    std::optional<std::uint32_t> battle_army;
    std::map<std::uint32_t, std::uint64_t> events;  // event number -> choice index
    double duration = 0;                            // seconds
    std::uint32_t seed = 24301;
    std::uint32_t width = 1920;
    std::uint32_t height = 1080;
    std::uint32_t fps = 60;
    bool music = true;
    bool battles_shown = false;  // battles are shown on their own screen
    bool duration_given = false;
    bool clock_hold = false;
    bool ui = false;
    bool fog = false;
    bool view_flat = false;  // the flat map view instead of the 2.5D view
    bool edge_free = false;
    bool layout_phone = false;
    bool fps_counter = false;

    // The battle pace at shot time `t`, from the header and the timed lines.
    std::optional<float> battle_pace(double t) const;

    bool operator==(const Shot&) const = default;
};

// The look keys with their allowed values, in order.
struct LookKey {
    std::string_view key;
    std::span<const std::string_view> values;
};
namespace look_values {
inline constexpr std::array<std::string_view, 5> PRESET = {"original", "оригинал", "low", "medium",
                                                           "high"};
inline constexpr std::array<std::string_view, 4> LIGHTING = {"off", "on", "cycle", "fixed"};
inline constexpr std::array<std::string_view, 2> SHADOWS = {"painted", "sun"};
inline constexpr std::array<std::string_view, 2> OFF_ON = {"off", "on"};
inline constexpr std::array<std::string_view, 3> WATER_RATE = {"every", "other", "third"};
inline constexpr std::array<std::string_view, 3> WATER_QUALITY = {"high", "medium", "low"};
inline constexpr std::array<std::string_view, 3> MIST = {"off", "flat", "clouds"};
inline constexpr std::array<std::string_view, 3> ANIM = {"on", "near", "off"};
}  // namespace look_values
inline constexpr std::array<LookKey, 10> LOOK_KEYS = {{
    {"preset", look_values::PRESET},
    {"lighting", look_values::LIGHTING},
    {"shadows", look_values::SHADOWS},
    {"water", look_values::OFF_ON},
    {"water_rate", look_values::WATER_RATE},
    {"water_quality", look_values::WATER_QUALITY},
    {"weather", look_values::OFF_ON},
    {"living", look_values::OFF_ON},
    {"mist", look_values::MIST},
    {"anim", look_values::ANIM},
}};

// The whole script as one shot, or every problem as "line {n}: {key}: {message}"
// (the end checks' own forms), in the order found.
base::Result<Shot, std::vector<std::string>> parse(std::string_view text);

// The line handlers' readers. `words` are a line's values, without its keyword.
using Words = std::span<const std::string_view>;
// Exactly one value word.
base::Result<std::string_view, std::string> one(Words words);
base::Result<bool, Problem> on_off(Words words, std::string_view key);
base::Result<double, Problem> parse_hour(std::string_view word);
base::Result<Action, Problem> parse_walk(Words words, std::size_t line);
base::Result<Action, Problem> parse_pass(Words words, std::size_t line);
base::Result<float, Problem> pace(std::string_view word);

}  // namespace trailer
