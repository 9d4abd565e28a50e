// The process entry's decisions: the trailer configuration from the command
// line and the environment, the shot run's private save folder, the clock's
// fixed step and the window size. Everything here runs once, on the main
// thread, before the window exists.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/core/snapshot.h"
#include "ui/core/trailer.h"

namespace ui::entry {

using Args = std::vector<std::string>;

// The argument after the option's first occurrence, matched byte for byte; none
// when the option is absent or the last argument.
std::optional<std::string> option_value(const Args& args, std::string_view option);
bool has_option(const Args& args, std::string_view option);

// --every: a decimal with an optional "+"; unreadable or absent gives 10, 0 gives 1.
std::uint64_t every_from(std::optional<std::string_view> value);

struct ShotLook {
    trailer::Mode mode;
    std::uint32_t width;
    std::uint32_t height;
    bool operator==(const ShotLook&) const = default;
};
// The mode and picture size of a shot run; arithmetic wraps in 32 bits.
ShotLook shot_look(std::uint32_t width, std::uint32_t height, bool plan, bool preview);

// round(fps x duration), saturated to 64 bits (negative gives 0).
std::uint64_t shot_frames(std::uint32_t fps, double duration);

// "trailer: {mode} of {path}: {frames} frames at {fps} fps, {width}x{height}".
std::string trailer_line(const trailer::Config& config);

// The most a shot script is read up to: a text of a few pages, so only a
// wrong file reaches it.
inline constexpr std::uint64_t SHOT_CAP = std::uint64_t{4} << 20;

// What the entry reads besides the arguments, replaceable in tests.
struct Sources {
    // An environment variable (none when unset).
    std::function<std::optional<std::string>(const char*)> env;
    // A whole file, or the reason it is not read (the real one never waits on
    // a pipe and reads at most SHOT_CAP).
    std::function<base::Result<std::string, std::string>(const std::string&)> read;
    std::function<base::Result<::trailer::Shot, std::vector<std::string>>(std::string_view)> parse;
    static Sources real();
};

// The trailer configuration, or the message for the standard error stream
// (exit code 2) when the shot file cannot be read or parsed.
base::Result<trailer::Config, std::string> build_config(const Args& args, const Sources& sources);

// The private save folder of a shot run: "morvek-trailer-saves-{pid}" made in
// `tmp` with mode 0700 and refused when anything exists there, else a fresh
// mkdtemp folder of that prefix. The error names both failures.
base::Result<std::filesystem::path, std::string> make_shot_save_dir(
    const std::filesystem::path& tmp, pid_t pid);

// A shot run's set-up, before any thread: the trailer line (diagnostics are
// not open yet, so it goes to the standard error stream), MORVEK_SAVE_DIR set
// to a private folder when unset or empty, and the clock's fixed step of
// 1 / fps. The error is the message for exit code 2.
base::Result<void, std::string> prepare_shot_run(const trailer::Config& config,
                                                 const std::filesystem::path& tmp, pid_t pid);

// Trailer work gives the configuration's size; else MORVEK_SIZE's; else 1280x800.
snapshot::Size window_size(const std::optional<trailer::Config>& config,
                           std::optional<snapshot::Size> asked);

}  // namespace ui::entry
