// Stand-ins for the subsystems the program's spine calls before they exist.
//
// Each namespace is named for what replaces it; each function does nothing,
// or the least that keeps the spine honest, until the real one lands and its
// callers move over.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "frame_probe.h"
#include "ui/audio/settings.h"
#include "ui/host.h"
#include "ui/perf_log.h"
#include "ui/screen.h"
#include "ui/trailer.h"

namespace rules::content {
class Content;
}
namespace ui::audio {
class Audio;
}

namespace standin {

// --- older-game art and the install loader (replaced by the install and art
// subsystems) ---------------------------------------------------------------
struct KaArt {};
struct LoadedInstall {};
// One message of the loader thread: the loaded install or its error.
using InstallMessage = base::Result<LoadedInstall, std::string>;
using InstallReceiver = std::shared_ptr<base::Channel<InstallMessage>>;

// --- prep line without loader: no install lookup yet, so never a loader ------
namespace prep_line {
std::variant<InstallReceiver, KaArt> start();
void draw_line_and_bar(ui::Host& host);
}  // namespace prep_line

// --- assets -----------------------------------------------------------------
namespace assets {
struct Assets {
    std::optional<KaArt> art;
    std::shared_ptr<const rules::content::Content> content;
};
Assets load_with(std::optional<KaArt> art, std::shared_ptr<const rules::content::Content> content);
void announce_install(const Assets& assets);
void prune_picture_cache();
}  // namespace assets

// --- app (the app shell, its screens, display and probes) -------------------
struct App {
    ui::Screen screen = ui::Screen::MainMenu;
    bool quit = false;
    std::deque<std::string> dialogs;  // the modal dialog queue
    assets::Assets assets;

    static App make(assets::Assets assets);
    void frame(ui::Host& host);
    void adopt_started_install(LoadedInstall install);
    void open_editor();
    base::Result<void, std::string> open_studio(const std::string& folder);
    void draw_fps(float fps);

    // The player's settings, as the app loads them at its start.
    ui::audio::Settings settings;
    // The audio engine, which writes the settings when they changed.
    std::shared_ptr<ui::audio::Audio> audio;
};
namespace app {
void launch_start();
void follow_settings(ui::Host& host);
// The display-points scale; 0 until the display code measures one.
float dp();
void text_probe_begin_frame();
void touch_probe_begin_frame();
void text_probe_write();
void touch_probe_write();
void sync_keyboard();
// The screen orientation of the settings, in its optional debug form.
std::string settings_orientation();
// What the map lines tell of the open game; none while no game is open (the
// stand-in app opens none).
std::optional<ui::perf_log::MapFacts> map_facts(const App& app);
}  // namespace app

// --- menu -------------------------------------------------------------------
namespace menu {
void frame(App& app, ui::Host& host);
}

// --- chrome text (the widget kit's text and the window chrome) --------------
namespace chrome {
float k();
void set_install(const std::string& folder);
float measure_ttf(std::string_view text, float size);
void shadow_text(ui::Host& host, std::string_view text, float x, float y, float size,
                 ui::Rgba colour);
}  // namespace chrome

// --- cursor, pan, old-monitor pass ------------------------------------------
namespace cursor {
void draw(ui::Host& host);
}
namespace pan {
float end_frame();
}
namespace crt {
void frame_start(ui::Host& host);
void frame_end(ui::Host& host);
}  // namespace crt

// --- frame cap (the app shell's pacer): no cap, so no wait -----------------
namespace frame_cap {
void pace(bool real_time);
// The frame-cap setting as the pacer recorded it; 0 while unset.
std::uint32_t setting();
// The cap in force: none (0) while nothing paces the frames.
std::uint32_t in_use();
}  // namespace frame_cap

// --- GPU timer markers (the app shell's GPU probe): none placed yet --------
namespace gpu_probe::timers {
void marker(std::uint64_t frame, frame_probe::Stage stage);
}

// --- sprite retain mode of the drawing layer: off until it lands -----------
namespace sprite_retain {
bool enabled();
}

// --- quality presets: no preset is defined yet, so the settings match none --
namespace quality_preset {
// The name of the preset the settings match ("Original", "Low", ...), or none.
std::optional<std::string_view> current(const ui::audio::Settings& settings);
}  // namespace quality_preset

// --- map render scale in use: the settings' scale when it is 1, 0.75 or 0.5
// (within 0.001), else 1; no environment override yet -----------------------
namespace map_scale {
float in_use(const ui::audio::Settings& settings);
}

// --- the world view's tilt: the tilt setting, until the world view lands ----
namespace world_view {
bool tilt_view(const ui::audio::Settings& settings);
}

// --- benchmark (the performance test and its measuring) ---------------------
namespace bench {
void abort(App& app);
void measure_step(App& app);
// Whether the end picture is due (the test finished and it was not taken).
bool end_picture_due();
// Whether the mid-run picture of cell `cell` is due (a test runs and measures it).
bool mid_picture_due(std::uint64_t cell);
}  // namespace bench

// --- staging (scene staging of snapshot runs) -------------------------------
namespace staging {
void stage(App& app);
bool open_later(App& app, std::uint64_t frame);
void preset_later(App& app, std::uint64_t frame);
void draw_overlay(ui::Host& host);
}  // namespace staging

// --- trailer (the shot script reader, player and recorder) ------------------
namespace trailer {
// Declines every script until the shot script reader lands.
base::Result<::trailer::Shot, std::vector<std::string>> parse(std::string_view text);
void before_frame(App& app);
// True once the last frame was written.
bool after_frame(App& app);
}  // namespace trailer

// --- telemetry --------------------------------------------------------------
namespace telemetry {
void start(std::optional<std::string> ka_dir);
bool hub();
// The play session's end and the last performance report.
void session_end();
void send_perf(double since_start_secs);
void install_loaded(bool has_art);
void session_start(App& app);
void set_screen(std::string_view name);
}  // namespace telemetry

// --- cloud ------------------------------------------------------------------
namespace cloud {
bool active();
bool on();
bool has_account();
void submit_push();
void submit_sync();
// Waits for the running job, at most `limit_secs`.
void finish(double limit_secs);
}  // namespace cloud

// --- updater (self-update, remote configuration, server status) -------------
namespace updater {
void init();
void restart();
void remote_config_start();
void server_status_probe(bool has_account);
}  // namespace updater

// --- .env -------------------------------------------------------------------
namespace dotenv {
void load();
}

// --- language ---------------------------------------------------------------
namespace language {
void init();
}

// --- saves (the autosave writer and the import recovery) --------------------
namespace saves {
void finish_pending_writes();
void recover_import();
void tidy_app_dir();
}  // namespace saves

// --- session (the live recording and the session keeper) --------------------
namespace session {
void recording_quit(App& app);
void keeper_end(App& app);
}  // namespace session

// --- command-line modes of the rules harness and the hub exporter -----------
namespace difftest {
// An exit code when it ran the harness; declines until the harness lands.
std::optional<int> cli(const std::vector<std::string>& args);
}  // namespace difftest
namespace hub {
std::optional<int> export_cli(const std::vector<std::string>& args);
}

}  // namespace standin
