/*
 * Collects frame and loading times per thread and turns them into a performance report for each
 * period. `step` runs after each frame: its first call records the device, and every call feeds
 * the collector and closes the loading marks that `mark_map` and `mark_battle` set. `send` empties
 * the collector into a report, called by `step` once `SEND_EVERY` has passed and by `at_exit`.
 * Marks and frames are subtracted from each other, so their times must come from the same clock.
 */
#include "ui/telemetry/perf_analytics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <thread>

#include "base/text_case.h"
#include "base/utf8.h"
#include "record/record.h"
#include "telemetry/hub.h"
#include "ui/display/quality_preset.h"

namespace ui::perf_analytics {
namespace {

namespace wire = morvek_wire::analytics;
using std::chrono::nanoseconds;

std::uint32_t ms_of(nanoseconds d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    if (ms <= 0) return 0;
    return ms > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(ms);
}

std::uint32_t pixels(float v) {
    if (!(v > 0)) return 0;
    // As a float this bound is 4294967296, one past the largest result, so a value below it fits:
    // the next lower float is 4294967040.
    if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// A float in its shortest form, whole values with ".0".
std::string float_text(float v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    std::string text(buf, end);
    // 1.0f is written as "1" and becomes "1.0", while 1.5f stays "1.5". Text with an exponent is
    // left alone, as are infinities and NaN.
    if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return base::ascii::lower(text);
}

// An enumeration value by its variant name, lower-cased.
template <class E>
std::string variant_name(E value) {
    std::string text = record::to_text(value);
    if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
    return base::ascii::lower(text);
}

}  // namespace

std::string gl_text(std::string text) {
    if (text == "unknown") return {};
    std::size_t at = 0;
    // Counts decoded characters, not bytes, and `at` ends after a whole one, so the cut does not
    // split a multi-byte character.
    for (std::size_t count = 0; at < text.size() && count < 256; ++count) {
        (void)base::unicode::next_lossy(text, at);
    }
    text.resize(at);
    return text;
}

std::map<std::string, std::string> quality(const audio::Settings& s) {
    std::map<std::string, std::string> q;
    const auto preset = quality_preset::current(s);
    q["preset"] = preset ? base::ascii::lower(std::string(quality_preset::name(*preset))) : "none";
    q["map_render_scale"] = float_text(s.map_render_scale);
    q["map_sprite_size"] = float_text(s.map_sprite_size);
    q["map_zoom"] = float_text(s.map_zoom);
    q["ui_scale"] = float_text(s.ui_scale);
    q["text_size"] = float_text(s.text_size);
    q["frame_cap"] = std::to_string(s.frame_cap);
    const std::pair<const char*, bool> flags[] = {
        {"battery_saver", s.battery_saver}, {"map_live_water", s.map_live_water},
        {"map_weather", s.map_weather},     {"map_living", s.map_living},
        {"map_tilt", s.map_tilt},           {"map_first_person", s.map_first_person},
        {"map_horizon", s.map_horizon},     {"map_globe", s.map_globe},
        {"map_extended", s.map_extended},   {"map_steady", s.map_steady},
    };
    for (const auto& [key, on] : flags) q[key] = on ? "true" : "false";
    q["map_anim"] = variant_name(s.map_anim);
    q["map_light"] = variant_name(s.map_light);
    // An optional setting keeps its two states apart: unset is "none", a set one is its name
    // inside "some()".
    q["map_light_quality"] = s.map_light_quality
                                 ? "some(" + variant_name(*s.map_light_quality) + ")"
                                 : std::string("none");
    q["map_shadows"] = variant_name(s.map_shadows);
    q["map_mist"] = variant_name(s.map_mist);
    q["map_water_rate"] = variant_name(s.map_water_rate);
    q["map_water_quality"] = variant_name(s.map_water_quality);
    q["display"] = variant_name(s.display);
    return q;
}

Device device(const FrameView& view) {
    Device d;
    wire::DeviceInfo& info = d.info;
    info.os = "linux";
    const unsigned threads = std::thread::hardware_concurrency();
    // `hardware_concurrency` may return 0 when it cannot tell; that counts as one core.
    info.cpu_cores = std::clamp<std::uint32_t>(threads == 0 ? 1 : threads, 1, 1024);
    info.ram_mb = 0;
    info.screen_w = pixels(view.window_w);
    info.screen_h = pixels(view.window_h);
    if (view.gl_string) {
        info.gpu = gl_text(view.gl_string(GL_RENDERER));
        info.gpu_driver = gl_text(view.gl_string(GL_VERSION));
    }
    const double pct = std::round(static_cast<double>(view.scale) * 100.0);
    // A scale of 1.25 gives 125. NaN and infinity become 100 before the clamp, because
    // `std::clamp` lets NaN through and casting it is undefined.
    info.scale_pct =
        static_cast<std::uint32_t>(std::clamp(std::isfinite(pct) ? pct : 100.0, 1.0, 1000.0));
    if (view.settings) d.quality = quality(*view.settings);
    return d;
}

void send(telemetry::Hub& hub, Glue& glue, nanoseconds t) {
    // Moved on even when nothing is queued, so `step` waits a whole period before the next try.
    glue.last_sent = t;
    telemetry::perf::Window window = glue.collector.take();
    if (hub.consent() != telemetry::Consent::Yes || !glue.device) return;
    auto report = telemetry::perf::report(hub.install_id(), glue.device->info, glue.device->quality,
                                          std::move(window), std::nullopt);
    if (report) (void)telemetry::perf::enqueue(hub, *report);
}

void step(const FrameView& view, nanoseconds t, float work_ms) {
    telemetry::Hub* hub = telemetry::hub();
    if (!hub) return;
    auto& slot = GLUE.slot();
    if (!slot) slot.emplace(Glue{{}, std::nullopt, t, std::nullopt, std::nullopt});
    Glue& glue = *slot;
    // Taken once per thread, so the reports keep the window size and quality settings of the first
    // frame. That frame's time since the program's start is the "start" load.
    if (!glue.device) {
        glue.device = device(view);
        glue.collector.load("start", ms_of(t));
    }
    glue.collector.frame(t, work_ms, view.screen);
    // A mark waits through other screens until the world map is drawn, then is cleared so that it
    // is measured once: marked at 12 s and drawn at 14.5 s gives 2500.
    if (view.screen == "world map" && glue.map_mark) {
        glue.collector.load("map", ms_of(t - *glue.map_mark));
        glue.map_mark.reset();
    }
    if (view.screen == "battle" && glue.battle_mark) {
        glue.collector.load("battle_entry", ms_of(t - *glue.battle_mark));
        glue.battle_mark.reset();
    }
    if (t - glue.last_sent >= SEND_EVERY) send(*hub, glue, t);
}

void at_exit(nanoseconds t) {
    telemetry::Hub* hub = telemetry::hub();
    if (!hub) return;
    auto& slot = GLUE.slot();
    if (!slot) slot.emplace(Glue{{}, std::nullopt, t, std::nullopt, std::nullopt});
    send(*hub, *slot, t);
}

void mark_map(nanoseconds t) {
    auto& slot = GLUE.slot();
    // A mark can come before the first `step`, so it makes the glue itself. A second mark before
    // the map is drawn replaces the first.
    if (!slot) slot.emplace(Glue{{}, std::nullopt, t, std::nullopt, std::nullopt});
    slot->map_mark = t;
}

void mark_battle(nanoseconds t) {
    auto& slot = GLUE.slot();
    if (!slot) slot.emplace(Glue{{}, std::nullopt, t, std::nullopt, std::nullopt});
    slot->battle_mark = t;
}

}  // namespace ui::perf_analytics
