// The seasonal look: whether the holiday look is on and whether its mod
// runs, its cheap form, the change counter the app watches, the date the
// season rules use, the garlands' light show and the sleigh's pictures.
// Per thread; the map's ground, weather and scene, the menu and the audio
// read them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/image.h"
#include "gfx/texture.h"
#include "runtime/local.h"

namespace remote_config {
struct Date;
}

namespace ui::holiday {

// MORVEK_HOLIDAY, trimmed, is exactly "1".
bool env_on();

inline constinit local::Local<bool> ON{[] { return false; }};
inline constinit local::Local<bool> MOD_RUNNING{[] { return false; }};
inline constinit local::Local<bool> CHEAP{[] { return false; }};
inline constinit local::Local<bool> ENV_ON{[] { return env_on(); }};
// The mod last reported as running (none: the base game).
inline constinit local::Local<std::optional<std::string>> PLAYED{
    [] { return std::optional<std::string>{}; }};
// Bumped whenever the look or the running mod changes.
inline constinit local::Local<std::uint64_t> GENERATION{[] { return std::uint64_t{0}; }};

// The holiday look is drawn: it is on and its mod runs.
inline bool look() {
    return ON.slot() && MOD_RUNNING.slot();
}
// Its cheap form is drawn.
inline bool cheap_look() {
    return look() && CHEAP.slot();
}

// The look setting of this frame (or ENV_ON) and whether the cheap form is
// wanted.
void set_pref(bool pref, bool cheap);
// The mod the game now runs (none: the base game), matched against the
// cached catalogue's holiday mod; MORVEK_SCENE_HOLIDAY_MOD=1 counts as it.
void set_running_mod(const std::optional<std::string>& id);
// The holiday mod named by the cached catalogue of the hub folder; no
// network.
std::optional<std::string> catalog_holiday_mod();

// MORVEK_TODAY when it reads as a year-month-day date, else the UTC date of
// the system clock (1 January 1970 for a clock before it).
remote_config::Date today();

// A bulb's colour (0 to 3) and brightness at a moment.
struct BulbShow {
    std::uint8_t colour = 0;
    float brightness = 0.0f;
};

// The light show of one bulb of colour byte `colour`, parity 0 or 1 and
// phase `seed` in [0, 1) at screen x `x`, `t` seconds in: five modes of 8 s
// each with a 0.3 s cross-fade. Allocates nothing.
std::optional<BulbShow> garland_show(double t, std::uint8_t colour, std::uint8_t parity, float seed,
                                     float x);

// A sleigh picture from the folder: a file over 4 MiB, a picture wider or
// taller than 1024 pixels (read from its header) or one that does not
// decode gives none.
std::optional<gfx::Image> sleigh_picture(const std::filesystem::path& folder,
                                         std::string_view name);
// The same as a texture sampled at the nearest texel.
std::optional<gfx::Texture> load_sleigh(const std::filesystem::path& folder, std::string_view name);
// "frame-0.png" to "frame-3.png" and "present.png", in order; none when
// any is missing or broken.
inline constexpr std::array<std::string_view, 5> SLEIGH_FILES{
    "frame-0.png", "frame-1.png", "frame-2.png", "frame-3.png", "present.png"};
// The sleigh's folder: MORVEK_HOLIDAY_SLEIGH when set and not empty, else
// the hub's; none without a hub folder.
std::optional<std::filesystem::path> sleigh_dir();

namespace sleigh {
// The sleigh's four flight frames and the present it drops as sparkles.
struct Sleigh {
    std::array<gfx::Texture, 4> frames;
    gfx::Texture sparkle;
};
// The five pictures of `sleigh_dir`, loaded on the thread's first use.
std::optional<Sleigh> load();
inline constinit local::Local<std::optional<Sleigh>> SLEIGH{[] { return load(); }};
}  // namespace sleigh

}  // namespace ui::holiday
