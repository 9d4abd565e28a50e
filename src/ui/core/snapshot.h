// Snapshot runs: the screenshot target, the picture series and the window
// size asked through the environment.
//
// Number forms of the staging variables: an unsigned decimal is one or more
// ASCII digits after at most one "+", within 64 bits; a signed decimal may
// also begin with one "-" and must fit its width. An empty text is never a
// number. Values are trimmed of white space first.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::snapshot {

// Staging switches that act once per run.
// The scenario list's language list was opened for MORVEK_SCENE_LANG_LIST.
inline constinit std::atomic<bool> LANG_LIST_OPENED{false};
// The scenario list's base-game section was staged for MORVEK_SCENE_BASE_MAPS.
inline constinit std::atomic<bool> BASE_MAPS_SHOWN{false};

struct Target {
    std::string path;      // MORVEK_SNAPSHOT as it is
    std::uint64_t frames;  // the frame count at which the (first) picture is taken
    bool operator==(const Target&) const = default;
};

struct Series {
    std::uint64_t count;  // pictures, at least 1
    std::uint64_t every;  // frames between them, at least 1
    bool operator==(const Series&) const = default;
};

struct Size {
    std::int32_t width;
    std::int32_t height;
    bool operator==(const Size&) const = default;
};

std::optional<std::uint64_t> unsigned_decimal(std::string_view text);
std::optional<std::int32_t> signed_decimal32(std::string_view text);

// An environment variable's value; none when unset or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

// MORVEK_SNAPSHOT and MORVEK_SNAPSHOT_FRAMES (20 when unusable).
std::optional<Target> target();
std::optional<Target> target_from(std::optional<std::string_view> snapshot,
                                  std::optional<std::string_view> frames);

// MORVEK_SNAPSHOT_SERIES: "count:every".
std::optional<Series> series();
std::optional<Series> series_from(std::optional<std::string_view> value);

// The path of the series picture at frame offset k: "-" and k padded to three
// digits go before the last "." of the path, or at its end without one.
std::string series_path(std::string_view path, std::uint64_t k);

// MORVEK_SIZE: "{width}x{height}".
std::optional<Size> size();
std::optional<Size> size_from(std::optional<std::string_view> value);

}  // namespace ui::snapshot
