// The ordered exit: every normal end of the program, the frame limit of
// MORVEK_QUIT_AFTER and the final picture of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/core/host.h"
#include "ui/draw/png.h"
#include "ui/shell/app/app.h"

namespace ui {

// A number as decimal digits with its fraction, the shortest that reads back
// the same, never in exponent form ("0.00005", "12.5", "3").
std::string decimal(double value);

// MORVEK_QUIT_AFTER trimmed, read as a decimal with an optional leading "+";
// none when unset, not valid text, empty, malformed or too large.
std::optional<std::uint64_t> quit_after();
std::optional<std::uint64_t> quit_after_from(std::optional<std::string_view> value);

// Writes a picture as PNG; the error text, or none.
using PngWriter =
    std::function<std::optional<std::string>(const Picture&, const std::filesystem::path&)>;

// Writes `picture` as PNG to `path` and logs it and what reached the disk;
// `what` names the picture in the log ("snapshot"). Failures are only logged.
using LogLine = std::function<void(std::string_view)>;
void export_exit_png(const Picture& picture, const std::string& path, std::string_view what,
                     const PngWriter& write = write_png, const LogLine& log = {});

// The parts of the exit that tests replace.
struct ExitHooks {
    std::function<void(std::string_view)> log;
    std::function<void(std::string_view)> step;
    std::function<bool()> profiling;
    std::function<void(int)> terminate;  // ends the process with the exit code
    // Ends the desktop's dialogs still open; how many there were.
    std::function<std::size_t()> end_dialogs;
    static ExitHooks real();
};

// Finishes the work that must not be lost, logging every step, and ends the
// process with `code` (0 but for a run that failed) without unwinding.
[[noreturn]] void exit_now(App& app, std::string_view reason, int code = 0);
// exit_now with its hooks; returns only when `terminate` does.
void exit_with(App& app, std::string_view reason, const ExitHooks& hooks, int code = 0);

}  // namespace ui
