#include "ui/standins.h"

#include "ui/audio/engine.h"

#include <cmath>

namespace standin {

namespace prep_line {
// No install lookup exists yet, so there is never a loader to wait for.
std::variant<InstallReceiver, KaArt> start() {
    return KaArt{};
}
void draw_line_and_bar(ui::Host&) {}
}  // namespace prep_line

namespace assets {
Assets load_with(std::optional<KaArt>, std::shared_ptr<const rules::content::Content> content) {
    // The placeholder art of the loader is not older-game art.
    return Assets{std::nullopt, std::move(content)};
}
void announce_install(const Assets&) {}
void prune_picture_cache() {}
}  // namespace assets

App App::make(assets::Assets assets) {
    App app;
    app.assets = std::move(assets);
    app.audio = std::make_shared<ui::audio::Audio>(ui::audio::Audio::make(std::nullopt));
    app.settings = app.audio->settings;
    return app;
}
// No screen draws yet: the frame is black.
void App::frame(ui::Host& host) {
    host.clear(ui::Rgba{0, 0, 0, 1});
}
void App::adopt_started_install(LoadedInstall) {}
void App::open_editor() {
    screen = ui::Screen::Editor;
}
base::Result<void, std::string> App::open_studio(const std::string&) {
    return base::err(std::string("the studio is not part of this build yet"));
}
void App::draw_fps(float) {}

namespace app {
void launch_start() {}
void follow_settings(ui::Host&) {}
float dp() {
    return 0;
}
void text_probe_begin_frame() {}
void touch_probe_begin_frame() {}
void text_probe_write() {}
void touch_probe_write() {}
void sync_keyboard() {}
std::string settings_orientation() {
    return "None";
}
std::optional<ui::perf_log::MapFacts> map_facts(const App&) {
    return std::nullopt;
}
}  // namespace app

namespace menu {
void frame(App&, ui::Host&) {}
}  // namespace menu

namespace chrome {
float k() {
    return 1;
}
void set_install(const std::string&) {}
float measure_ttf(std::string_view, float) {
    return 0;
}
void shadow_text(ui::Host&, std::string_view, float, float, float, ui::Rgba) {}
}  // namespace chrome

namespace cursor {
void draw(ui::Host&) {}
}  // namespace cursor
namespace pan {
float end_frame() {
    return 0;
}
}  // namespace pan
namespace crt {
void frame_start(ui::Host&) {}
void frame_end(ui::Host&) {}
}  // namespace crt

namespace frame_cap {
void pace(bool) {}
std::uint32_t setting() {
    return 0;
}
std::uint32_t in_use() {
    return 0;
}
}  // namespace frame_cap

namespace gpu_probe::timers {
void marker(std::uint64_t, frame_probe::Stage) {}
}  // namespace gpu_probe::timers

namespace sprite_retain {
bool enabled() {
    return false;
}
}  // namespace sprite_retain

namespace quality_preset {
std::optional<std::string_view> current(const ui::audio::Settings&) {
    return std::nullopt;
}
}  // namespace quality_preset

namespace map_scale {
float in_use(const ui::audio::Settings& settings) {
    for (float m : {1.0f, 0.75f, 0.5f})
        if (std::fabs(settings.map_render_scale - m) <= 0.001f) return m;
    return 1.0f;
}
}  // namespace map_scale

namespace world_view {
bool tilt_view(const ui::audio::Settings& settings) {
    return settings.map_tilt;
}
}  // namespace world_view

namespace bench {
void abort(App&) {}
void measure_step(App&) {}
bool end_picture_due() {
    return false;
}
bool mid_picture_due(std::uint64_t) {
    return false;
}
}  // namespace bench

namespace staging {
void stage(App&) {}
bool open_later(App&, std::uint64_t) {
    return false;
}
void preset_later(App&, std::uint64_t) {}
void draw_overlay(ui::Host&) {}
}  // namespace staging

namespace trailer {
base::Result<::trailer::Shot, std::vector<std::string>> parse(std::string_view) {
    return base::err(std::vector<std::string>{"shot scripts cannot be played by this build yet"});
}
void before_frame(App&) {}
bool after_frame(App&) {
    return false;
}
}  // namespace trailer

namespace telemetry {
void start(std::optional<std::string>) {}
bool hub() {
    return false;
}
void session_end() {}
void send_perf(double) {}
void install_loaded(bool) {}
void session_start(App&) {}
void set_screen(std::string_view) {}
}  // namespace telemetry

namespace cloud {
bool active() {
    return false;
}
bool on() {
    return false;
}
bool has_account() {
    return false;
}
void submit_push() {}
void submit_sync() {}
void finish(double) {}
}  // namespace cloud

namespace updater {
void init() {}
void restart() {}
void remote_config_start() {}
void server_status_probe(bool) {}
}  // namespace updater

namespace dotenv {
void load() {}
}  // namespace dotenv

namespace language {
void init() {}
}  // namespace language

namespace saves {
void finish_pending_writes() {}
void recover_import() {}
void tidy_app_dir() {}
}  // namespace saves

namespace session {
void recording_quit(App&) {}
void keeper_end(App&) {}
}  // namespace session

namespace difftest {
std::optional<int> cli(const std::vector<std::string>&) {
    return std::nullopt;
}
}  // namespace difftest
namespace hub {
std::optional<int> export_cli(const std::vector<std::string>&) {
    return std::nullopt;
}
}  // namespace hub

}  // namespace standin
