// What the audio engine reads from subsystems that fill it later: the input
// and touch state, the holiday look, the UI clock, the hub folder, the
// cloud's pulled settings and a running trailer recording. Each is a small
// per-thread slot with a do-nothing default; those subsystems (and tests)
// set them.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ka/sound.h"
#include "runtime/local.h"
#include "trailer/sound.h"
#include "ui/audio/jukebox.h"

namespace ui::audio {
struct Settings;
}

namespace ui::audio::inputs {

// Seconds of the steady clock since its first reading.
inline double steady_seconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Inputs {
    bool input_held = false;  // the input is held back
    bool fake_touch = false;  // a simulated touch mode is set
    bool left_down = false;   // the window reports the left button down
    bool touch_held = false;  // the merged input state reports a touch held
    bool holiday_on = false;
    bool holiday_mod_running = false;
    // The UI clock's seconds, and the last frame's length when the clock
    // gives one (else the engine measures it between frames).
    std::function<double()> now = steady_seconds;
    std::optional<float> frame_dt;
    // The monotonic clock of device following.
    std::function<double()> monotonic = steady_seconds;
    // The mod hub's holiday files, when its folder is known.
    std::optional<std::filesystem::path> hub_holiday_music;
    std::optional<std::filesystem::path> hub_holiday_hover;
    // Settings pulled from the cloud since the last frame: taken by the engine.
    std::vector<std::pair<std::string, std::string>> cloud_pulled;
    // How the cloud's values land: the interface language, and every other
    // synced setting.
    std::function<void(const std::string& code)> apply_language = [](const std::string&) {};
    std::function<void(Settings&, const std::string& key, const std::string& value)>
        apply_synced_audio = [](Settings&, const std::string&, const std::string&) {};
};

inline constinit local::Local<Inputs> INPUTS{[] { return Inputs{}; }};

// Set by the holiday start when it landed; read and cleared by the music step.
inline constinit std::atomic<bool> LANDED{false};

// A trailer recording's sound side: what it would play, logged by frame.
struct TrailerRuntime {
    ka::sound::SoundTable table;
    jukebox::Jukebox jukebox;
    bool music = true;  // the recording's music switch
    std::filesystem::path folder;
    ::trailer::SoundLog log;
};

// The running trailer recording, when one runs.
inline constinit local::Local<std::optional<TrailerRuntime>> TRAILER{
    [] { return std::optional<TrailerRuntime>{}; }};

}  // namespace ui::audio::inputs
