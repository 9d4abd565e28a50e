/*
 * Turns arguments and environment variables into the set-up of a trailer run. build_config reads
 * its input through Sources and yields a configuration; prepare_shot_run then acts on it, changing
 * the process environment and the shared clock; window_size picks the window from it. Failures
 * travel back as message text, so nothing here ends the process.
 */
#include "ui/shell/entry.h"

#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "base/num.h"
#include "base/utf8.h"
#include "runtime/diag.h"
#include "ui/core/clock.h"
#include "ui/core/files.h"

namespace ui::entry {

// Starts at 1 to pass over the program name. The next argument is taken whatever it looks like,
// and a first occurrence in last place ends the search with none.
std::optional<std::string> option_value(const Args& args, std::string_view option) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != option) continue;
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

bool has_option(const Args& args, std::string_view option) {
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == option) return true;
    return false;
}

// The result is never 0.
std::uint64_t every_from(std::optional<std::string_view> value) {
    if (!value) return 10;
    auto n = snapshot::unsigned_decimal(*value);
    if (!n) return 10;
    return *n == 0 ? 1 : *n;
}

// Plan wins when both flags are set. The smaller pictures keep the shot's proportions, rounded
// down: for 1920x1080 a plan works out at 36 high and is raised to 64, while a preview is 640x360.
// A width of 0 counts as 1, which keeps the divisions defined.
ShotLook shot_look(std::uint32_t width, std::uint32_t height, bool plan, bool preview) {
    std::uint32_t w = width == 0 ? 1 : width;
    if (plan) {
        std::uint32_t h = base::wrapping_mul<std::uint32_t>(height, 64) / w;
        return {trailer::Mode::Plan, 64, h < 64 ? 64 : h};
    }
    if (preview) {
        std::uint32_t h = base::wrapping_mul<std::uint32_t>(height, 640) / w;
        // Clearing the lowest bit makes the height even: 1920x1084 gives 361, then 360.
        return {trailer::Mode::Preview, 640, h & ~std::uint32_t{1}};
    }
    return {trailer::Mode::Render, w, height};
}

// Halves round away from zero: 30 fps for 2.25 seconds is 67.5, so 68 frames.
std::uint64_t shot_frames(std::uint32_t fps, double duration) {
    double frames = std::round(static_cast<double>(fps) * duration);
    return base::sat_cast<std::uint64_t>(frames);
}

// A path is printed as Some("...") and a missing one as None; without a shot the frames and fps
// are both 0.
std::string trailer_line(const trailer::Config& config) {
    std::string path =
        config.shot_path ? fmt::format("Some(\"{}\")", *config.shot_path) : std::string("None");
    std::uint32_t fps = config.shot ? config.shot->fps : 0;
    double duration = config.shot ? config.shot->duration : 0;
    return fmt::format("trailer: {} of {}: {} frames at {} fps, {}x{}", to_string(config.mode),
                       path, shot_frames(fps, duration), fps, config.width, config.height);
}

Sources Sources::real() {
    Sources s;
    s.env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        // Copied, because a later setenv, such as the one in prepare_shot_run, may invalidate the
        // pointer getenv gave.
        return std::string(v);
    };
    s.read = [](const std::string& path) { return read_whole_file(path, SHOT_CAP); };
    s.parse = [](std::string_view text) { return ::trailer::parse(text); };
    return s;
}

// Starts from the fly settings at 1280x720, then lets a shot file override kind, mode and size.
// The mode is Fly even when the kind is Off, so the kind is what tells whether there is trailer
// work. An error text ends with a line break and can be written out as it stands.
base::Result<trailer::Config, std::string> build_config(const Args& args, const Sources& sources) {
    trailer::Config config;
    auto fly = sources.env("MORVEK_TRAILER_FLY");
    config.kind = fly && base::unicode::trim(*fly) == "1" ? trailer::Kind::Fly : trailer::Kind::Off;
    config.mode = trailer::Mode::Fly;
    config.width = 1280;
    config.height = 720;

    // The argument beats the variable. The variable is also consulted when --trailer comes last
    // with no value, and an empty variable means no shot.
    std::optional<std::string> path = option_value(args, "--trailer");
    if (!path) {
        auto shot_env = sources.env("MORVEK_TRAILER_SHOT");
        if (shot_env && !shot_env->empty()) path = shot_env;
    }
    if (path) {
        auto text = sources.read(*path);
        if (!text)
            return base::err(
                fmt::format("{}: cannot read the shot file: {}\n", *path, text.error()));
        auto shot = sources.parse(*text);
        if (!shot) {
            // Parse errors are gathered into one message, each on its own line, indented under the
            // path.
            std::string message = *path + ":";
            for (const auto& line : shot.error()) message += "\n  " + line;
            return base::err(message + "\n");
        }
        ShotLook look = shot_look(shot->width, shot->height, has_option(args, "--plan"),
                                  has_option(args, "--preview"));
        config.kind = trailer::Kind::Shot;
        config.mode = look.mode;
        config.width = look.width;
        config.height = look.height;
        config.shot = *shot;
        config.shot_path = path;
    }

    config.out = option_value(args, "--out");
    if (!config.out) config.out = sources.env("MORVEK_TRAILER_RECORD");
    config.frames = option_value(args, "--frames");
    config.hashes = option_value(args, "--hashes");
    auto every = option_value(args, "--every");
    config.every = every_from(every ? std::optional<std::string_view>(*every) : std::nullopt);
    // Without the option the configuration's default encoder stands.
    if (auto encoder = option_value(args, "--encoder")) config.encoder = *encoder;
    return config;
}

// For pid 4242 the first choice is morvek-trailer-saves-4242. The folder is created rather than
// looked up, so a returned path is one this call has just made.
base::Result<std::filesystem::path, std::string> make_shot_save_dir(
    const std::filesystem::path& tmp, pid_t pid) {
    std::filesystem::path named = tmp / fmt::format("morvek-trailer-saves-{}", pid);
    // mkdir refuses anything already there, a link included.
    if (::mkdir(named.c_str(), 0700) == 0) return named;
    // The reason is taken at once, before later calls can overwrite errno.
    std::string first = std::generic_category().message(errno);
    // mkdtemp writes the chosen name over the X characters, so it needs a string of its own to
    // change, which then holds the real path.
    std::string pattern = (tmp / "morvek-trailer-saves-XXXXXX").string();
    if (::mkdtemp(pattern.data())) return std::filesystem::path(pattern);
    std::string second = std::generic_category().message(errno);
    return base::err(fmt::format("trailer: no private save folder could be made: {}: {}; {}: {}",
                                 named.string(), first, pattern, second));
}

// The save folder is settled before the clock is touched, so a failure leaves the clock as it was.
// The environment is changed here, which is only sound while no other thread reads it.
base::Result<void, std::string> prepare_shot_run(const trailer::Config& config,
                                                 const std::filesystem::path& tmp, pid_t pid) {
    diag::log(trailer_line(config));
    // A shot runs unattended, given by --trailer or by its variable: a panic
    // ends it with its report, never waiting on a box.
    diag::set_unattended();
    const char* saves = std::getenv("MORVEK_SAVE_DIR");
    // An empty value counts as unset, which is why the setenv below must overwrite.
    if (!saves || !*saves) {
        auto dir = make_shot_save_dir(tmp, pid);
        if (!dir) return base::err(dir.error());
        ::setenv("MORVEK_SAVE_DIR", dir->c_str(), 1);
    }
    std::uint32_t fps = config.shot ? config.shot->fps : 0;
    // At 60 fps each step is 1/60 second. With 0 fps the division is skipped and the step keeps
    // its value.
    if (fps > 0) clock::STEP.store(1.0 / fps);
    clock::FRAMES.store(0);
    clock::SHOT.store(true);
    return {};
}

// Fly and shot runs both count as trailer work, so a size asked for is ignored in either.
snapshot::Size window_size(const std::optional<trailer::Config>& config,
                           std::optional<snapshot::Size> asked) {
    if (config && config->kind != trailer::Kind::Off)
        return {base::wrap_narrow<std::int32_t>(config->width),
                base::wrap_narrow<std::int32_t>(config->height)};
    if (asked) return *asked;
    return {1280, 800};
}

}  // namespace ui::entry
