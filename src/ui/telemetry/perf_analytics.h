// The performance reports' screen side: the per-thread glue that the frame
// loop feeds, the device record and the quality map, and the ten-minute send.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/local.h"
#include "settings/settings.h"
#include "telemetry/perf.h"

namespace ui::perf_analytics {

inline constexpr std::uint32_t GL_RENDERER = 0x1F01;
inline constexpr std::uint32_t GL_VERSION = 0x1F02;
inline constexpr std::chrono::seconds SEND_EVERY{600};

// What the step reads of the app, filled by the shell.
struct FrameView {
    std::string_view screen;
    const audio::Settings* settings = nullptr;
    float window_w = 0.0f;
    float window_h = 0.0f;
    float scale = 1.0f;  // the frame's scale, else the window's DPI scale
    std::function<std::string(std::uint32_t)> gl_string;
};

struct Device {
    morvek_wire::analytics::DeviceInfo info;
    std::map<std::string, std::string> quality;
};

struct Glue {
    telemetry::perf::Collector collector;
    std::optional<Device> device;
    std::chrono::nanoseconds last_sent{0};
    std::optional<std::chrono::nanoseconds> map_mark;
    std::optional<std::chrono::nanoseconds> battle_mark;
};

inline constinit local::Local<std::optional<Glue>> GLUE{[] { return std::optional<Glue>{}; }};

// After each frame is drawn, while the hub exists: `t` since the program's
// start, the frame's work time.
void step(const FrameView& view, std::chrono::nanoseconds t, float work_ms);
// Makes the period's report and queues it with consent; the period's
// measurements are gone either way.
void send(telemetry::Hub& hub, Glue& glue, std::chrono::nanoseconds t);
// The last report, at exit.
void at_exit(std::chrono::nanoseconds t);

// A game loaded or a campaign started; a battle entered.
void mark_map(std::chrono::nanoseconds t);
void mark_battle(std::chrono::nanoseconds t);

Device device(const FrameView& view);
// "unknown" as empty; others cut to 256 characters.
std::string gl_text(std::string text);
std::map<std::string, std::string> quality(const audio::Settings& settings);

}  // namespace ui::perf_analytics
