// The trailer run's configuration, built once by the process entry before the
// window opens and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/local.h"
#include "trailer/shot.h"

namespace ui::view25 {
struct TrailerCam;
}

namespace ui::trailer {

enum class Mode : std::uint8_t { Render = 0, Plan = 1, Preview = 2, Fly = 3 };
std::string_view to_string(Mode mode);

enum class Kind : std::uint8_t {
    Off,   // no trailer work
    Fly,   // the free camera fly mode, no script
    Shot,  // a parsed shot script plays
};

struct Config {
    Kind kind = Kind::Off;
    Mode mode = Mode::Fly;
    std::optional<::trailer::Shot> shot;
    std::optional<std::string> shot_path;
    std::optional<std::string> out;
    std::optional<std::string> frames;  // kept unparsed
    std::optional<std::string> hashes;  // kept unparsed
    std::uint64_t every = 10;           // at least 1
    std::string encoder = "h264_nvenc";
    std::uint32_t width = 1280;  // the picture size of the window and the recording
    std::uint32_t height = 720;
};

// The process-wide, set-once configuration. `set` stores `config` unless the
// cell already holds one (then the stored one stays); it answers whether it
// stored. `get` is none until set.
namespace CONFIG {
bool set(Config config);
const std::optional<Config>& get();
}  // namespace CONFIG

// Trailer work runs: the configuration is set and its kind is not off.
bool working();
// A shot script plays (not a fly run).
bool shot_run();

// What a trailer run tells the map view, filled by the trailer player; the
// map camera asks it only while `working()`. Empty: no shot running.
struct Runtime {
    bool bar_hidden = false;  // the map's bottom bar is not shown
    bool flat_shot = false;   // the current shot asks for the flat view
    bool edges_free = false;  // the camera is freed from the map's edges
    // The map point the view is centred on, when the shot sets one.
    std::optional<std::array<float, 2>> centre;
    // The running shot's camera override, when it has one.
    std::shared_ptr<const view25::TrailerCam> camera;
    // The renderer's settings ask for smooth (linear) ground textures.
    bool smooth_textures = false;
};
inline constinit local::Local<Runtime> RUNTIME{[] { return Runtime{}; }};

// The running shot's camera override, or null.
inline const view25::TrailerCam* camera() {
    return RUNTIME.slot().camera.get();
}

// The fitted orbit distance of the free tilted camera, written by the map
// camera each time it builds that camera.
inline constinit local::Local<float> FITTED{[] { return 0.0f; }};

}  // namespace ui::trailer
