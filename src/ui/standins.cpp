/*
 * Answers most of the app's subsystem calls by doing nothing or by returning a fixed "no", "none"
 * or zero, so callers run on without special cases. A smaller group does real work: it starts the
 * install load, builds the app with its settings, clears the frame and passes chrome, keyboard and
 * clock calls on to the ui code. The frame cap is shared state: App::make stores it, and the
 * frame_cap functions read it back.
 */
#include "ui/standins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/thread.h"
#include "rules/save/folders.h"
#include "ui/audio/engine.h"
#include "ui/audio/file.h"
#include "ui/chrome/window_art.h"
#include "ui/focus.h"
#include "ui/input.h"
#include "ui/map_freeze.h"
#include "ui/pan.h"
#include "ui/switches.h"
#include "ui/touch_probe.h"

namespace standin {

namespace prep_line {
namespace {
// The loader thread, kept so that it is never joined on the UI thread.
std::optional<base::Thread>& loader() {
    static std::optional<base::Thread> thread;
    return thread;
}
}  // namespace

// Returns one of two things: a receiver on which the loader thread's result will arrive, or the
// art taken from the environment at once. The caller has to handle both, and the art may itself be
// empty.
std::variant<InstallReceiver, std::optional<ui::ka_art::KaArt>> start() {
    // When no load is begun there is no thread to wait for, so the art is settled here.
    if (!ka::install::begin_load()) return ui::ka_art::KaArt::from_env();
    auto results = base::make_channel<ka::install::LoadResult>();
    auto thread = ka::install::start_install_load(results);
    // A thread that could not be started takes the same way out; returning the receiver would
    // leave the caller waiting for a result that no thread sends.
    if (!thread) return ui::ka_art::KaArt::from_env();
    // Moved into static storage before the return, because a local thread object would be
    // destroyed at the end of this function.
    loader() = std::move(*thread);
    return results;
}
void draw_line_and_bar(ui::Host&) {}
}  // namespace prep_line

// Builds the app in a fixed order: the audio object comes first because the settings are taken
// from it, and the frame cap is then published from those settings.
App App::make(ui::assets::Assets assets) {
    App app;
    app.assets = std::move(assets);
    app.audio = std::make_shared<ui::audio::Audio>(ui::audio::Audio::make(std::nullopt));
    app.settings = app.audio->settings;
    // The unsigned cap is limited before the cast to a signed number: 3000000000 is stored as
    // 2147483647 instead of turning negative.
    frame_cap::SETTING.store(static_cast<std::int32_t>(
        std::min<std::uint32_t>(app.settings.frame_cap, std::numeric_limits<std::int32_t>::max())));
    return app;
}
// No screen draws yet: the frame is black. Of the pollers only the settings
// file's put-off write runs.
void App::frame(ui::Host& host) {
    // The pan hooks are put in place before the input frame begins, and held keys are tracked
    // after it.
    ui::pan::INPUT.slot() = ui::input::pan_hooks();
    ui::input::begin_frame();
    ui::widgets::track_held_key();
    ui::map_freeze::begin_frame();
    ui::map_freeze::note_settings(settings);
    host.clear(ui::Rgba{0, 0, 0, 1});
    ui::audio::flush_deferred();
}
void App::adopt_started_install(ka::install::KaInstall install) {
    assets.art = ui::ka_art::KaArt::load(std::move(install));
    // Announcing comes second because it reads the art the line above has just stored; `install`
    // itself has been moved from by then.
    ui::assets::announce_install(*assets.art);
}
void App::open_editor() {
    screen = ui::Screen::Editor;
}
// Fails for any argument and leaves the screen as it was, so the caller only has an error text to
// show.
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
void touch_probe_begin_frame() {
    // The log is emptied at the start of a frame only when a probe path is set; otherwise it is
    // left untouched.
    if (ui::touch_probe::path::PATH.get()) ui::touch_probe::LOG.slot().clear();
}
void text_probe_write() {}
void touch_probe_write() {}
void sync_keyboard() {
    ui::widgets::sync_keyboard();
}
std::optional<ui::perf_log::MapFacts> map_facts(const App&) {
    return std::nullopt;
}
}  // namespace app

namespace menu {
void frame(App&, ui::Host&) {}
}  // namespace menu

namespace chrome {
// The leading :: makes the call reach the global ui::chrome function and not a name inside this
// namespace.
void set_install(const std::string& folder) {
    ::ui::chrome::set_install(folder);
}
float measure_ttf(std::string_view, float) {
    return 0;
}
void shadow_text(ui::Host&, std::string_view, float, float, float, ui::Rgba) {}
std::optional<ka::gfx::Image> image(std::string_view name) {
    return ::ui::chrome::image(name);
}
}  // namespace chrome

namespace cursor {
void draw(ui::Host&) {}
}  // namespace cursor

namespace frame_cap {
void pace(bool) {}
std::uint32_t setting() {
    // A negative stored value reads as 0, which keeps the cast from turning it into a huge number.
    return static_cast<std::uint32_t>(std::max(SETTING.load(), 0));
}
std::uint32_t in_use() {
    return in_use_of(ui::frame_cap::in_use::SWITCH.get(), SETTING.load());
}
// The override wins and is returned unchecked, even a value such as 45. Without one only the
// settings 30 and 60 count: a stored 45 gives 0 here, although setting() still reports 45.
std::uint32_t in_use_of(std::optional<std::uint32_t> override, std::int32_t setting) {
    if (override) return *override;
    return setting == 30 || setting == 60 ? static_cast<std::uint32_t>(setting) : 0;
}
}  // namespace frame_cap

namespace gpu_probe::timers {
void marker(std::uint64_t, frame_probe::Stage) {}
}  // namespace gpu_probe::timers

namespace quality_preset {
std::optional<std::string_view> current(const ui::audio::Settings&) {
    return std::nullopt;
}
}  // namespace quality_preset

namespace world_view {
// The answer comes from the saved setting alone.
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
// Any script is refused with a list holding one message, in the form a caller expects for parse
// errors.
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
    // This and the two answers below are all "no", in line with the push and sync calls that do
    // nothing.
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

namespace language {
void init() {}
}  // namespace language

namespace saves {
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

// === Sharp drawing's stand-ins ==============================================
#include "gfx/window.h"
#include "local.h"
#include "ui/clock.h"

namespace standin {

namespace minimap {
namespace {
// Starts as a default-made Shown. The accessor below returns a reference into this slot, so what a
// caller writes through it is still there at the next call.
inline constinit local::Local<Shown> SHOWN{[] { return Shown{}; }};
}
Shown& shown() {
    return SHOWN.slot();
}
}  // namespace minimap

namespace ui_clock {
double now() {
    // Forwards to the ui clock, so times read here and there can be compared.
    return ui::clock::now();
}
}  // namespace ui_clock

}  // namespace standin
