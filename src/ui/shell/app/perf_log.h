// The performance log: the machine, the OpenGL driver, the window, every
// setting that affects drawing, the map being played and how it is drawn,
// texture memory and, in debug mode, the memory in use. One `diag::log` call
// a line; only the UI thread calls these.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/local.h"

namespace ui {
class App;
}
namespace ui::audio {
struct Settings;
}

namespace ui::perf_log {

using Instant = std::chrono::steady_clock::time_point;

inline constinit local::Local<bool> MAP_LOGGED{[] { return false; }};
inline constinit local::Local<std::optional<std::string>> LAST_SETTINGS{
    [] { return std::optional<std::string>(); }};
inline constinit local::Local<bool> PROFILE_LOGGED{[] { return false; }};
inline constinit local::Local<std::optional<Instant>> LAST_MEM{
    [] { return std::optional<Instant>(); }};
inline constinit local::Local<std::optional<Instant>> LAST_THERMAL{
    [] { return std::optional<Instant>(); }};

// The OpenGL information strings.
enum class GlName : std::uint8_t { Vendor, Renderer, Version, ShadingLanguageVersion };

// What the map lines tell of the open game.
struct MapFacts {
    std::string file;  // "demo", the older game's map file, or "package/map"
    std::string title;
    std::string mod;  // the played mod's two texts joined by "@", or "none"
    std::uint32_t width = 0, height = 0;
    std::size_t objects = 0, buildings = 0, armies = 0;
    std::int32_t hero_x = 0, hero_y = 0;
    float map_zoom = 1;
};

// The window and display as the lines show them.
struct ScreenSize {
    std::uint32_t width = 0, height = 0;
    float dpi = 1;
};

// Writes the start-up lines; once, after the window and OpenGL are up.
void startup();
// After every frame: the settings line when an options screen was left, the
// map lines when the world map was entered from a loading screen or first.
void after_frame(ui::App& app, std::string_view screen_before);
// The memory line every 5 seconds while debug mode is on.
void tick();
// The profile line, once a run.
void profile_once();
// "Device: ", "Display: ", "Render: " and "Settings: " lines of a report.
std::vector<std::string> bench_header(const ui::audio::Settings& settings);
// Logs "settings: " and the line, and keeps the line.
void remember(const ui::audio::Settings& settings);
std::string settings_line(const ui::audio::Settings& settings);
std::string device_text();
std::string display_text();
// The driver's string, "unknown" when it gives none.
std::string gl_string(GlName name);
void push_extra(std::string& line, const std::optional<std::string>& extra);

// The pieces, for the lines above and their tests.
// A 32-bit float in its shortest decimal form ("1", "0.75").
std::string shortest(float value);
// The recorded screen size, or the window's when none was recorded.
ScreenSize screen_size();
// Width and height at the map render scale, at least 1 by 1.
std::pair<std::uint32_t, std::uint32_t> map_render_size(const ScreenSize& screen, float scale);
// 100, 75 or 50 for a scale within 0.001 of 1, 0.75 or 0.5; else 100.
std::uint32_t scale_percent(float scale);
// "flat", "first-person" or "2.5D".
std::string_view view_name(bool tilted, bool first_person);
// Whether the map lines are due on screen `now` after `before`.
bool map_lines_due(std::string_view now, std::string_view before, bool logged);
// What the map lines tell of the open game; none without one.
std::optional<MapFacts> map_facts(const ui::App& app);
std::vector<std::string> map_lines(const MapFacts& facts, const ScreenSize& screen,
                                   const ui::audio::Settings& settings, std::string_view terrain);
std::string profile_line(std::uint32_t setting, std::uint32_t in_use,
                         std::optional<std::int32_t> swap_interval);
std::string mem_line(std::optional<float> rss_mb, const std::string& textures);
// The driver's strings and largest texture size.
struct GlFacts {
    std::optional<std::string> vendor, renderer, version, glsl;
    std::int64_t max_texture = 0;
};
std::string gl_line(const GlFacts& gl);

namespace testing {
// A log in place of `diag::log` (nullptr: the real one again).
void set_log(void (*log)(std::string_view));
}  // namespace testing

}  // namespace ui::perf_log
