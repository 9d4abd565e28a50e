// Diagnostics: the run's log, the play log, step markers, the run summary,
// the process-wide debug and profiling switches, and the reports of panics
// and native faults.
//
// Every part logs through `diag::log`, beginning its text with its own name
// in lower case and a colon ("hub: ", "install: ").
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace diag {

// Starts diagnostics: reads the log's place, opens the log (moving the
// previous run's aside) and starts the play log anew, installs the panic hook
// and crash filter, writes the run summary, and runs the MORVEK_CRASH_TEST
// exercise ("panic" or "crash") when asked. Only a regular file is moved
// aside: a pipe, a device, a folder or a link at the log's place is left as
// it is, and the run logs to standard error only, with no play log.
void init();

// Writes each line of `text` stamped with the seconds since start, to the log
// file (once open) and to standard error, in one piece. Never fails.
void log(std::string_view text);

// "-- " and the step name.
void step(std::string_view name);

// A game event for the play log, stamped with the game clock's label. Writes
// nothing before `init`; the play log is opened at its first line.
void play(std::string_view clock_label, std::string_view text);

// $MORVEK_LOG when set and not empty, else morvek/morvek.log under the user's
// configuration folder; none when neither can be had. Read once per process.
std::optional<std::filesystem::path> log_path();

// Opens the log again after it could not be opened at start (without moving
// the old one aside) and writes the run summary into it.
void reopen_log();

// Logs the run summary: system, log path, program, working folder, arguments
// and the MORVEK_* variables (with the values of secret-looking names hidden).
void summary(const std::optional<std::filesystem::path>& log_path);

std::chrono::nanoseconds since_start();

bool debug_mode();
void set_debug(bool on);
void set_forced_profile(bool on);
// A benchmark forces profiling.
bool forced_profile();
// Debug mode, a benchmark's forced profiling, MORVEK_PROFILE or the marker
// file "profile" in the program's configuration folder.
bool profiling();
// From MORVEK_PROFILE or the "profile" file when that holds a number of at
// least 2; else 100.
std::uint64_t slow_frame_ms();

namespace detail {
void quiet_enter();
void quiet_leave();
class QuietSection {
  public:
    QuietSection() { quiet_enter(); }
    ~QuietSection() { quiet_leave(); }
    QuietSection(const QuietSection&) = delete;
    QuietSection& operator=(const QuietSection&) = delete;
};
}  // namespace detail

// Runs f with this thread's quiet counter raised and returns its result: a
// panic meanwhile is reported in its short form only.
template <class F>
decltype(auto) quiet(F&& f) {
    detail::QuietSection section;
    return std::forward<F>(f)();
}

// The fatal message box, shown only when someone can answer it (an
// interactive desktop session, not CI or an unattended run).
void fatal(std::string_view error);
// Marks this run unattended whatever its environment says (a trailer shot
// given on the command line): a fatal error shows no box.
void set_unattended();

namespace platform {
// A modal error box with an OK button (zenity or xmessage where present and
// a display is set); returns when it is closed, at once when none can be shown.
void message_box(std::string_view title, std::string_view text);
}  // namespace platform

}  // namespace diag
