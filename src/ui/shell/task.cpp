/*
 * Takes the program from an opened window to its first real frame, then repeats one frame function
 * until something ends the run. The start-up shows a black frame, loads fonts, language and art,
 * makes the app, and draws wait frames over its main menu while a loader still owes the install.
 * Each loop frame runs the app, the overlays, the pictures, the exit checks and the presentation
 * in that order, so pictures are read back before the frame is presented. Exits from the loop go
 * through one method that stops a trailer first and returns false, which ends the loop when the
 * exit hook returns.
 */
#include "ui/shell/task.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "base/num.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "ka/game_import.h"
#include "ka/pic_cache.h"
#include "net/cloud_http/http.h"
#include "net/remote_config/config.h"
#include "net/server_status/status.h"
#include "rules/content/content.h"
#include "rules/script/run.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "runtime/lab.h"
#include "runtime/platform.h"
#include "runtime/telemetry/crash.h"
#include "runtime/telemetry/native.h"
#include "telemetry/hub.h"
#include "telemetry/worker.h"
#include "ui/art/assets.h"
#include "ui/audio/engine.h"
#include "ui/audio/file.h"
#include "ui/bench/screen.h"
#include "ui/cloud/store.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/gpu_probe.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/hub/screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/install/launch.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/cursor.h"
#include "ui/menu/main_menu.h"
#include "ui/session/session_recording.h"
#include "ui/shell/app/analytics_glue.h"
#include "ui/shell/app/perf_log.h"
#include "ui/shell/app/prep_line.h"
#include "ui/shell/app/probes.h"
#include "ui/shell/app/program_options.h"
#include "ui/staging/overlay.h"
#include "ui/staging/staging.h"
#include "ui/studio/requested.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/language.h"
#include "ui/text/text.h"
#include "ui/trailer/player.h"

namespace ui {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Instant from, Instant to = Clock::now()) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Unset gives nullopt, while a variable set to nothing gives an empty string, so callers that need
// a real value also test for empty. The text is copied because getenv's pointer may not outlast a
// later change of the environment.
std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

// The settings' orientation as the prep-wait line shows it.
std::string orientation_text(const std::optional<display::Orientation>& o) {
    if (!o) return "None";
    return *o == display::Orientation::Portrait ? "Some(Portrait)" : "Some(Landscape)";
}

void store_screen(const Host& host) {
    frame_state::SCREEN.slot() = {host.width(), host.height(), host.dpi_scale()};
}

// A command-line error of the start-up: the message, then exit code 2 at once.
[[noreturn]] void end_with_two(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    // _Exit runs no destructors or exit handlers and need not flush the streams, so both are
    // flushed by hand or the message could be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(2);
}

// The pan side of the menu behind the preparation line: its widgets are
// blocked, so its windows register no swipe areas and no press reaches the bar.
class WaitSide final : public pan::Input {
  public:
    void swipe_area(gfx::Rect, pan::Kind) override {}
    bool drag_controls() override { return false; }
    float pointer_y() override { return 0.0f; }
    bool pressed() override { return false; }
    void swallow() override {}
};

// Every pixel made opaque, as the saved pictures are.
void opaque(Picture& picture) {
    // Pixels are four bytes with alpha last, so the loop touches bytes 3, 7, 11 and so on and
    // leaves the colours alone.
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
}

}  // namespace

TaskHooks TaskHooks::real() {
    TaskHooks h;
    h.log = [](std::string_view line) { diag::log(line); };
    h.step = [](std::string_view name) { diag::step(name); };
    h.debug_mode = [] { return diag::debug_mode(); };
    h.profiling = [] { return diag::profiling(); };
    h.exit = [](App& app, std::string_view reason, int code) { exit_now(app, reason, code); };
    h.export_png = [](const Picture& picture, const std::string& path, std::string_view what) {
        export_exit_png(picture, path, what);
    };
    h.write_png = ui::write_png;
    h.env = env_value;
    h.program_hooks = use_program_hooks;
    return h;
}

Task::Task(Host& host, std::vector<std::string> args, TaskHooks hooks)
    : host_(host), args_(std::move(args)), hooks_(std::move(hooks)) {}

void Task::first_black_frame() {
    // The window only records a close request; the loop acts on it. First
    // put back a game folder that an interrupted import left aside.
    if (const auto dir = platform::unpack_dir()) ka::game_import::recover(*dir);
    // Background services only start threads: nothing slow runs before the black frame.
    remote_config::start();
    telemetry::start(hooks_.env("MORVEK_KA_DIR"));
    std::thread([] { (void)base::run_root(platform::tidy_app_dir); }).detach();
    std::thread([] {
        (void)base::run_root([] {
            if (const auto folder = cloud::http::header_folder())
                cloud::http::remove_stale_header_files(*folder);
        });
    }).detach();
    std::thread([] { (void)base::run_root(ka::picture_cache::prune); }).detach();
    hooks_.step(fmt::format("window open: {}, {}", host_.backend(), host_.gl_version()));
    perf_log::startup();
    // One black frame at once, so the window is never blank.
    host_.clear(Rgba{0, 0, 0, 1});
    host_.next_frame();
    // Taken after next_frame returns, so the logged time includes presenting the black frame, not
    // just drawing it.
    double black_ms = ms_since(host_.opened());
    hooks_.step("first black frame shown");
    hooks_.log(
        fmt::format("startup: the first black frame was shown {:.1f} ms after the window "
                    "opened",
                    black_ms));
}

void Task::startup() {
    // Set before the first frame is drawn, so the black frame and the wait frames already run
    // under the chosen clock mode.
    clock::fixed::FIXED.store(clock::fixed::SNAPSHOT.get());
    first_black_frame();
    fonts::load(hooks_.env, hooks_.log);
    hooks_.step("fonts loaded");
    language::init();
    content_ = std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    hooks_.step("loading the art and sounds");
    // The active mod's prepared folder is what the install loader loads.
    hub_view::use_mod_store();
    // The result is either a receiver, when the install is still to come over a channel, or the
    // art itself, possibly none. With a receiver the assets are first built without art, and
    // prep_wait hands the install over later.
    auto started = prep_line::start();
    prep_line::InstallReceiver receiver;
    std::optional<ui::ka_art::KaArt> art;
    if (auto* r = std::get_if<prep_line::InstallReceiver>(&started)) {
        receiver = *r;
    } else {
        art = std::move(std::get<std::optional<ui::ka_art::KaArt>>(started));
    }
    auto assets = ui::assets::Assets::load_with(std::move(art), content_);
    if (assets.art) ui::assets::announce_install(*assets.art);
    // Menu art without older-game art.
    if (!assets.art) {
        // A non-empty MORVEK_MENU_ART_DIR replaces the folder beside the program rather than
        // adding to it; if it lacks the marker file, no other place is tried.
        std::vector<std::string> candidates;
        auto dir = hooks_.env("MORVEK_MENU_ART_DIR");
        if (dir && !dir->empty()) {
            candidates.push_back(*dir);
        } else {
            std::error_code ec;
            // The error_code form keeps a failed lookup from throwing: where the link can't be
            // read there is simply no candidate and the start-up goes on.
            auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (!ec) candidates.push_back((program.parent_path() / "menu-art").string());
        }
        for (const auto& folder : candidates) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(
                    std::filesystem::path(folder) / "Graphics/Windows/Win-marble.lit", ec))
                continue;
            hooks_.log(fmt::format("menu art: {}", folder));
            chrome::set_install(folder);
            break;
        }
    }
    telemetry::install_loaded(assets.art.has_value());
    if (cloud_store::active() && cloud_store::on())
        cloud_store::submit(cloud::Job::Kind::Sync, false);
    server_status::start_probe(telemetry::active(), cloud_store::has_account());
    if (hooks_.program_hooks) hooks_.program_hooks();
    // The app must exist before the wait below, because wait frames draw its main menu and a
    // received install is adopted into it.
    app_ = App::make(std::move(assets), content_);
    analytics::session_start(analytics_view(*app_, host_));
    launch::start();
    if (receiver) prep_wait(receiver);
    hooks_.step("started");
    // The editor, then the studio, asked on the command line.
    for (std::size_t i = 1; i < args_.size(); ++i)
        if (args_[i] == "--editor") app_->open_editor();
    if (auto studio = studio::requested(args_)) {
        // Two layers are checked here: the outer one says whether the studio was asked for at all,
        // the inner one whether the request could be read. A bad request or a failed opening ends
        // the process instead of falling back to the menu.
        if (!*studio) end_with_two(studio->error());
        if (auto opened = app_->open_studio(**studio); !opened)
            end_with_two("--studio: " + opened.error());
    }
    // Staging, then the frame loop.
    snapshot::stage(*app_);
    auto quiet = hooks_.env("MORVEK_SCENE_QUIET");
    // Quiet staging goes by the variable being non-empty valid UTF-8, not by its meaning, so a
    // value of 0 also turns it on.
    stage(snapshot::target(), quiet && !quiet->empty() && base::unicode::is_valid(*quiet),
          quit_after());
}

Task::~Task() {
    // The app is absent if neither startup nor stage got as far as making it; then there is no
    // game to close.
    if (app_) recording::quit(app_->game);
}

// Sets up the loop's targets and restarts its counters, so frame numbers count from this call. If
// startup has not made an app, one is made here from empty assets, because frame dereferences the
// app without checking it.
void Task::stage(std::optional<snapshot::Target> target, bool quiet,
                 std::optional<std::uint64_t> limit) {
    if (!app_) {
        if (hooks_.program_hooks) hooks_.program_hooks();
        app_ = App::make({}, content_);
    }
    target_ = std::move(target);
    quiet_ = quiet;
    limit_ = limit;
    frames_ = 0;
    slow_countdown_ = 0;
}

// Resets the wait's figures, then alternates between polling the channel and drawing a frame, so
// the window stays alive while the loader works. It ends at the first message, good or bad, or
// when the channel closes empty; in each case the summary is logged.
void Task::prep_wait(const prep_line::InstallReceiver& receiver) {
    Instant start = Clock::now();
    Instant previous = start;
    prep_ = PrepWait{};
    for (;;) {
        auto message = receiver->try_recv();
        // A message sent just before the close is still taken.
        if (!message && receiver->closed()) message = receiver->try_recv();
        if (message) {
            // The message has two layers as well: an outer value means something arrived, and an
            // inner error means the install could not be used. That error is only logged, and the
            // app keeps the assets it was made with.
            if (!*message) {
                hooks_.log(fmt::format("Kovendar Ages install not usable, using placeholders: {}",
                                       message->error().message()));
            } else {
                app_->adopt_started_install(**message);
            }
            break;
        }
        // Reached only after the second receive above found nothing, so a closed channel here
        // really is empty.
        if (receiver->closed()) break;
        wait_frame(previous);
    }
    hooks_.log(fmt::format("prep wait: {} frames, longest {} ms, ended after {} ms", prep_.frames,
                           decimal(prep_.longest_ms), decimal(ms_since(start))));
}

// Draws the main menu as a dimmed backdrop with the preparation line on top, then presents it. The
// caller's time stamp is moved to the end of this frame, so the next measurement starts where this
// one stopped.
void Task::wait_frame(Instant& previous) {
    if (!prep_.first_logged) {
        prep_.first_logged = true;
        hooks_.log(fmt::format("prep wait: first wait frame, settings orientation {}",
                               orientation_text(app_->settings.orientation)));
    }
    store_screen(host_);
    host_.clear(Rgba{0, 0, 0, 1});
    ProgramNeighbours near;
    display::follow_settings(app_->settings, near);
    // Blocks the widgets for the menu alone. The flag is shared state outside this task, so it
    // must be cleared again below or the app's later frames would start with blocked widgets.
    widgets::BLOCKED.slot() = true;
    FrameContext ctx;
    // A throwaway screen: it and the menu's result are discarded, so a wait frame can't move the
    // app to another screen.
    screens::MainMenu shown;
    // Unpanned and without a window size, as before the app's first frame.
    static WaitSide side;
    pan::begin_frame(pan::FrameInput{}, side);
    (void)app_->table.main_menu(app_->context(), ctx, shown);
    pan::end_frame();
    widgets::BLOCKED.slot() = false;
    // Drawn after the menu and before the line and bar, so only the menu is darkened, by a tenth.
    host_.fill_rect(0, 0, host_.width(), host_.height(), Rgba{0, 0, 0, 0.1f});
    prep_line::draw_line_and_bar();
    host_.next_frame();
    prep_.frames += 1;
    Instant now = Clock::now();
    // Measures from the end of the previous frame, or from the start of the wait for the first
    // one, so time spent polling or adopting nothing between frames counts too.
    prep_.longest_ms = std::max(prep_.longest_ms, ms_since(previous, now));
    previous = now;
}

// Sizes come from the display's dp factor when it is known, otherwise from the chrome scale. With
// dp at 2 the bar is 60 high and the text 28.
void Task::debug_banner() {
    std::string_view text = i18n::tr("Debug mode is on — FPS may drop");
    float dp = display::DP.load();
    float bar, size;
    if (dp > 0) {
        bar = 30 * dp;
        size = 14 * dp;
    } else {
        float k = ::ui::chrome::k();
        bar = 24 * k;
        size = 13 * k;
    }
    float top = platform::safe_insets().top;
    float w = host_.width();
    // The strip starts at the window's edge and grows by the top inset, while the text is placed
    // below that inset so a cut-out can't cover it.
    host_.fill_rect(0, 0, w, top + bar, Rgba{0.42f, 0.22f, 0.02f, 0.94f});
    if (!main_menu::can_draw()) return;  // a host without a window draws no text
    const float text_w = widgets::measure(text, size).width;
    // Centred across by half the measured width. Downwards, a bar of 30 and a size of 14 give (30
    // + 9.8) / 2, so y is 19.9 below the inset.
    chrome::shadow_text(text, w / 2 - text_w / 2, top + (bar + 0.7f * size) / 2, size,
                        gfx::Color{0.96f, 0.91f, 0.76f, 1.0f});
}

// The probes are written first, so their output belongs to the same frame as the picture. A final
// picture goes through the logged export; earlier ones of a series are written silently and a
// failed write is ignored.
void Task::take_picture(const std::string& path, std::string_view what, bool final) {
    text_probe::write();
    touch_probe::write();
    Picture picture = host_.read_back();
    opaque(picture);
    if (final) {
        hooks_.export_png(picture, path, what);
    } else {
        (void)hooks_.write_png(picture, path);
    }
}

// Stops what is still running, then calls the exit hook. It returns false so that frame can return
// its result directly; that value matters only with a hook that returns, as a test's may. An
// interrupted trailer raises the code to 2 whatever the caller passed.
bool Task::exit(std::string_view reason, int code) {
    // A trailer recording the loop leaves before its last frame ends there,
    // its encoder waited for, and the run fails.
    if (trailer::stop([this] { return host_.quit_pending(); })) code = 2;
    launch::stop();
    hooks_.exit(*app_, reason, code);
    return false;
}

bool Task::frame() {
    App& app = *app_;
    store_screen(host_);
    ui::crt::frame_start();
    Instant start = Clock::now();
    // Kept from before the app's frame, which may switch screens; the slow-frame line names both
    // the old and the new one.
    std::string_view screen_at_start = screen_name(app.screen);
    // Deferred staging.
    if (snapshot::open_later(app, frames_)) slow_countdown_ = 6;
    snapshot::preset_later(app, frames_);
    // The app's frame: the screens draw and handle input.
    text_probe::begin_frame();
    touch_probe::begin_frame();
    const auto trailer_port = app.table.trailer_port(app);
    trailer::before_frame(*trailer_port);
    app.frame(host_);
    ui::audio::flush_deferred();
    perf_log::after_frame(app, screen_at_start);
    perf_log::tick();
    ui::pan::end_frame();
    app.draw_fps(host_);
    snapshot::draw_overlay(host_);
    // Overlays.
    if (hooks_.debug_mode()) debug_banner();
    if (!trailer::working()) cursor::draw();
    ui::crt::frame_end();
    // The performance test's pictures.
    auto mid_cell = hooks_.env("MORVEK_BENCH_MID_CELL");
    auto mid_path = hooks_.env("MORVEK_BENCH_MID");
    auto end_path = hooks_.env("MORVEK_BENCH_END");
    std::optional<std::uint64_t> cell;
    // The cell counts only when a path for its picture is set too; otherwise none is passed on.
    if (mid_cell && mid_path) cell = snapshot::unsigned_decimal(base::unicode::trim(*mid_cell));
    const bench::Pictures due = bench::pictures(cell, end_path.has_value());
    if (due.mid) {
        Picture picture = host_.read_back();
        opaque(picture);
        (void)hooks_.write_png(picture, *mid_path);
    }
    if (due.end) {
        // A path that isn't valid UTF-8 skips the picture but not the exit, so the test run still
        // ends here.
        if (base::unicode::is_valid(*end_path)) {
            Picture picture = host_.read_back();
            opaque(picture);
            hooks_.export_png(picture, *end_path, "performance test end picture");
        }
        return exit("performance test: end picture (MORVEK_BENCH_END)");
    }
    // A shot whose set-up failed rendered nothing, one whose encoder failed
    // left no whole video: such a run ends as failed.
    if (trailer::after_frame(*trailer_port, host_))
        return exit("trailer: last frame written", trailer::player().failed ? 2 : 0);
    // Quiet staging keeps dialogs and map-event windows off the screen.
    if (quiet_) {
        app.dialogs.clear();
        // The script's window is closed through the rules and its events drained, rather than just
        // hidden, so the script does not stay waiting on a window nobody sees.
        if (app.game && app.game->script && (*app.game->script)->saved.window) {
            (void)rules::script::event_window_closed(*app.game);
            (void)rules::script::drain_events(*app.game);
        }
    }
    // Frame counters of the fixed-step clock.
    const Clock::duration work_time = Clock::now() - start;
    double work = std::chrono::duration<double>(work_time).count();
    // Counted before the checks below, so the first frame is number 1 and a target of 1 takes its
    // picture from it.
    frames_ += 1;
    if (clock::fixed_step()) clock::FRAMES.fetch_add(1);
    clock::DRAW_FRAME.fetch_add(1);
    // The screenshot target.
    if (target_) {
        const std::uint64_t f = target_->frames;
        constexpr std::string_view reason = "snapshot taken (MORVEK_SNAPSHOT), the run ends";
        if (auto series = snapshot::series()) {
            // With f at 100, 3 pictures and a step of 10, last is 100 + 2 * 10 = 120, and pictures
            // fall on frames 100, 110 and 120. Saturating arithmetic keeps huge values from
            // wrapping round to an early end.
            std::uint64_t last =
                base::saturating_add(f, base::saturating_mul(series->count - 1, series->every));
            // The first test guards the unsigned subtraction, which would wrap to a huge number
            // before frame f.
            if (frames_ >= f && (frames_ - f) % series->every == 0) {
                std::string path = snapshot::series_path(target_->path, frames_ - f);
                take_picture(path, "snapshot", frames_ >= last);
            }
            if (frames_ >= last) return exit(reason);
        } else if (frames_ >= f) {
            take_picture(target_->path, "snapshot", true);
            return exit(reason);
        }
    }
    // Quit conditions; a close request acts only here. A quit request ends
    // the run at once (a trailer recording first ends as stopped); the
    // window's close first lets a tool with unsaved work ask, and ends the
    // run once that question is answered to leave.
    constexpr std::string_view closed = "window closed or quit requested";
    if (host_.close_requested()) return exit(closed);
    if (host_.take_window_close() && app.close_window()) return exit(closed);
    if (app.window_close == App::WindowClose::Granted) return exit(closed);
    if (app.quit_requested) return exit("quit from a menu or the game");
    // Checked after the screenshot target, so a picture due on the very frame of the limit is
    // still taken.
    if (limit_ && frames_ >= *limit_) return exit("MORVEK_QUIT_AFTER frames reached");
    widgets::sync_keyboard();
    // GPU bookkeeping: the interface's GPU wait or marker in map frames.
    auto gpu_finish = [this] { host_.finish(); };
    if (frame_probe::map_frame_now()) {
        // A sampled frame really waits for the GPU and times that wait; other map frames leave
        // only a timer marker, which avoids the stall.
        if (frame_probe::gpu_sampled_now()) {
            frame_probe::time(frame_probe::Stage::GpuUi, gpu_finish);
        } else if (frame_probe::gpu_waits_on()) {
            gpu_probe::timers::marker(frame_probe::current_frame(), frame_probe::Stage::GpuUi);
        }
    }
    if (lab::gpu_finish()) frame_probe::time(frame_probe::Stage::Finish, gpu_finish);
    if (auto swap = lab::take_swap()) host_.set_swap_interval(*swap);
    // The performance report's frame step.
    if (telemetry::hub()) {
        // Measured afresh, so unlike work_time it includes the pictures and GPU waits above, but
        // not the presentation below.
        const float work_ms =
            std::chrono::duration<float, std::milli>(Clock::now() - start).count();
        perf_analytics::step(perf_view(app, host_), diag::since_start(), work_ms);
    }
    // Present, then hold the frame rate to the cap.
    host_.next_frame();
    (void)pacer_.pace(frame_cap::this_frame(), !target_ && !trailer::working());
    // The second duration runs from the frame's start past presentation and pacing, so it covers
    // the whole frame.
    bench::after_frame(*app.table.bench_port(app), work_time, Clock::now() - start);
    if (frames_ == 1) hooks_.step("first frame shown");
    telemetry::crash::set_screen(screen_name(app.screen));
    // Profiling and the slow-frame line.
    if (hooks_.profiling()) {
        const Clock::duration total_time = Clock::now() - start;
        double total = std::chrono::duration<double>(total_time).count();
        if (frame_probe::on()) {
            // Taken only while the probe is on.
            Host::Counters c = host_.take_counters();
            frame_probe::submitted(frame_probe::Stage::Submit, c.draw_calls, c.bytes, c.seconds);
        }
        perf_log::profile_once();
        std::string_view screen_now = screen_name(app.screen);
        frame_probe::set_screen(screen_now);
        frame_probe::end_frame(work_time, total_time);
        // The cast drops the fraction: with a limit of 50, a frame of 50.9 ms is not slow and one
        // of 51 ms is.
        bool slow = static_cast<std::uint64_t>(total * 1000) > diag::slow_frame_ms();
        if (slow || slow_countdown_ > 0) {
            // A slow frame uses up the countdown as well, so the forced lines don't stretch beyond
            // their six frames.
            if (slow_countdown_ > 0) slow_countdown_ -= 1;
            std::string stages = frame_probe::last_frame_stages();
            if (!stages.empty()) stages = " | stages: " + stages;
            hooks_.log(fmt::format("slow frame: {} ms = work {} + render {} ({} -> {}){}",
                                   decimal(total * 1000), decimal(work * 1000),
                                   decimal((total - work) * 1000), screen_at_start, screen_now,
                                   stages));
        }
    }
    return true;
}

void Task::run() {
    while (frame()) {
    }
}

void amain(Host& host, std::vector<std::string> args) {
    // The task lives on this call's stack and keeps a reference to the host, which must therefore
    // outlive the call.
    Task task(host, std::move(args));
    task.startup();
    task.run();
}

}  // namespace ui
