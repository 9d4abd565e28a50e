// Diagnostics: the run's log, the play log, step markers, the run summary and
// the process-wide debug and profiling switches.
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

namespace diag {

// Starts diagnostics: opens the log (moving the previous run's aside), installs
// the panic hook and crash filter, writes the run summary.
void init();

// Writes each line of `text` stamped with the seconds since start.
void log(std::string_view text);

// "-- " and the step name.
void step(std::string_view name);

// A game event, stamped with the game clock's label.
void play(std::string_view clock_label, std::string_view text);

std::optional<std::filesystem::path> log_path();
std::chrono::nanoseconds since_start();

bool debug_mode();
void set_debug(bool on);
void set_forced_profile(bool on);
bool profiling();
std::uint64_t slow_frame_ms();

// Runs f with this thread's quiet counter raised: a panic meanwhile is
// reported in its short form.
void quiet(const std::function<void()>& f);

}  // namespace diag
