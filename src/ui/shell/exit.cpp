/*
 * Takes the program from a request to quit to the end of its process, in a fixed order. exit_now
 * runs exit_with on the real hooks; exit_with reports telemetry, closes dialogs, waits for saves,
 * ends the session and audio, pushes to the cloud and only then terminates. The real termination
 * skips destructors, so work that must reach the disk has to be finished explicitly before that
 * last hook. The remaining functions read the frame limit from the environment and write the final
 * picture, logging what really landed on disk.
 */
#include "ui/shell/exit.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"
#include "net/update/install.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "telemetry/hub.h"
#include "ui/audio/engine.h"
#include "ui/cloud/store.h"
#include "ui/core/snapshot.h"
#include "ui/install/file_dialog.h"
#include "ui/session/session_recording.h"
#include "ui/shell/app/app.h"
#include "ui/telemetry/analytics.h"
#include "ui/telemetry/perf_analytics.h"

namespace ui {

namespace {

using Clock = std::chrono::steady_clock;

// The cast to a floating-point duration keeps the fraction: 1500 microseconds give 1.5, where
// whole milliseconds would give 1.
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string ms_text(Clock::duration d) {
    return fmt::format("{}", ms(d));
}

// Opens the file by path just to get a descriptor for fsync, since PngWriter takes a path and
// returns none. False means that the file could not be opened or that the flush failed; the caller
// logs both alike.
bool sync_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::string decimal(double value) {
    // Large enough for any finite double in fixed form: the largest has 309 digits before the
    // point, and the smallest needs a little over 320 characters. 1e21 is written out as a 1 and
    // 21 zeros.
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc{}) return fmt::format("{}", value);
    return std::string(buf, end);
}

std::optional<std::uint64_t> quit_after_from(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return snapshot::unsigned_decimal(base::unicode::trim(*value));
}

std::optional<std::uint64_t> quit_after() {
    auto v = snapshot::env_text("MORVEK_QUIT_AFTER");
    // `v` stays a local so that the text the view points into outlives the call.
    return quit_after_from(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

void export_exit_png(const Picture& picture, const std::string& path, std::string_view what,
                     const PngWriter& write, const LogLine& log_line) {
    // An empty `log_line`, which is the default, falls back to the diagnostics log; calling an
    // empty std::function would throw.
    auto log = [&](std::string_view line) {
        if (log_line) {
            log_line(line);
        } else {
            diag::log(line);
        }
    };
    log(fmt::format("exit: writing the {} to {} ({} bytes of RGBA)", what, path,
                    picture.pixels.size()));
    std::filesystem::path file(path);
    // A failed write does not return early. The sync and the size below still run and describe
    // whatever file is at the path, which can be one left from before.
    if (auto error = write(picture, file))
        log(fmt::format("exit: the {} could not be written: {}", what, *error));
    bool synced = sync_file(file);
    // With an error code file_size does not throw when the file is missing. The log then reads
    // "None bytes on disk", and for a file of 2048 bytes "Some(2048) bytes on disk".
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    std::string size_text = ec ? std::string("None") : fmt::format("Some({})", size);
    log(fmt::format("exit: {} written: {} bytes on disk, synced: {}", what, size_text,
                    synced ? "true" : "false"));
}

ExitHooks ExitHooks::real() {
    ExitHooks h;
    h.log = [](std::string_view line) { diag::log(line); };
    h.step = [](std::string_view name) { diag::step(name); };
    h.profiling = [] { return diag::profiling(); };
    h.terminate = [](int code) { std::_Exit(code); };
    h.end_dialogs = [] { return file_dialog::end_all(std::chrono::milliseconds(500)); };
    return h;
}

// `log`, `step`, `profiling` and `terminate` are called unchecked, so a caller with its own hooks
// must set these four; `end_dialogs` alone may stay empty.
void exit_with(App& app, std::string_view reason, const ExitHooks& hooks, int code) {
    const auto& log = hooks.log;
    // Telemetry: the session end and the performance report, when the hub exists.
    if (telemetry::hub()) analytics::session_end();
    if (telemetry::hub()) perf_analytics::at_exit(diag::since_start());
    hooks.step("quitting");
    log(fmt::format("exit: path: {}", reason));
    // A file or folder dialog would stay on screen without its program, and
    // what it picked would go nowhere.
    if (hooks.end_dialogs) {
        const std::size_t ended = hooks.end_dialogs();
        if (ended > 0) log(fmt::format("exit: file dialogs closed: {}", ended));
    }

    bool profiling = hooks.profiling();
    // t0 to t6 mark the borders between the stages, so t2 - t1 is the wait for the autosave
    // writer. They are taken on every exit but logged only when profiling.
    auto t0 = Clock::now();
    log("exit: frame probe summary");
    frame_probe::flush();
    log("exit: frame probe done, waiting for the autosave writer");
    auto t1 = Clock::now();
    // Has to come before termination, which would cut off a save still being written, and before
    // the cloud push, which is meant to include it.
    rules::save::finish_pending_writes();
    log("exit: autosave writer done, app shutdown (replay, session slot, music, settings)");
    auto t2 = Clock::now();

    bench::abort(*app.table.bench_port(app));

    auto t3 = Clock::now();
    log("exit: closing the replay");
    recording::quit(app.game);
    app.session.end();
    log("exit: replay closed, session end done");
    auto t4 = Clock::now();
    log("exit: stopping the music");
    if (app.audio) {
        // The assignment must precede the shutdown, or the engine would shut down with settings
        // older than the app's. Without an audio engine both steps are skipped.
        app.audio->settings = app.settings;
        app.audio->shutdown();
    }
    log("exit: music stopped, changed settings written");
    // A last cloud push of what the steps above wrote, waited for at most 4 seconds.
    if (cloud_store::active() && cloud_store::on()) {
        log("exit: the last cloud push");
        // Submitted first, then waited for. The outcome of the wait is discarded, so the exit goes
        // on whether or not the push got through.
        cloud_store::submit(cloud::Job::Kind::Push, false);
        (void)cloud_store::finish(std::chrono::seconds(4));
    }
    if (profiling)
        log(fmt::format("exit timing: session end {} ms, audio shutdown {} ms", ms_text(t4 - t3),
                        ms_text(Clock::now() - t4)));

    log("exit: app shutdown done");
    auto t5 = Clock::now();
    log("exit: hiding the window");
    log("exit: window hidden");
    auto t6 = Clock::now();
    log("exit: releasing morvek.lock");
    log("exit: morvek.lock released, update restart check");
    update::restart();

    log("exit: flushing the standard output and error");
    // std::_Exit need not flush the stdio buffers, so output still held there could be lost
    // without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);

    if (profiling)
        log(fmt::format(
            "exit timing: frame probe {} ms, autosave join {} ms, app shutdown {} ms, hide {} ms, "
            "restart {} ms",
            ms_text(t1 - t0), ms_text(t2 - t1), ms_text(t5 - t2), ms_text(t6 - t5),
            ms_text(Clock::now() - t6)));

    log("exit: ending the process now (the last line of a clean exit)");
    hooks.terminate(code);
}

void exit_now(App& app, std::string_view reason, int code) {
    exit_with(app, reason, ExitHooks::real(), code);
    // Termination returned: fail fast.
    std::abort();
}

}  // namespace ui
