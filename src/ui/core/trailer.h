// The trailer run's configuration, built once by the process entry before the
// window opens and only read afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trailer {

// The parts of a parsed shot script that the process entry reads; the script's
// steps belong to the trailer player.
struct Shot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 0;
    double duration = 0;  // seconds
};

}  // namespace trailer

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

}  // namespace ui::trailer
