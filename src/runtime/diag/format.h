// The texts that diagnostics writes, as pure functions of their inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diag::format {

// The lines of a text: split at line feeds, a carriage return before a line
// feed dropped, no empty last line after a final line feed, none for "".
std::vector<std::string_view> split_lines(std::string_view text);

// "[" seconds as %8.3f "] " line "\n", for every line of the text.
std::string log_lines(double seconds, std::string_view text);
// "[" seconds as %8.1f "] " label " | " line "\n", for every line of the text.
std::string play_lines(double seconds, std::string_view label, std::string_view text);

// A slow-frame threshold from MORVEK_PROFILE or the "profile" file: trimmed,
// an optional "+", decimal digits within 128 bits, at least 2.
std::optional<unsigned __int128> threshold_from(std::string_view text);

// Whether a variable's value is kept out of the log.
bool secret_name(std::string_view name);

struct SummaryInputs {
    std::string system;  // "Linux 6.1.0 (x86_64)"
    std::optional<std::filesystem::path> log_path;
    std::optional<std::filesystem::path> program;
    std::optional<std::filesystem::path> working_folder;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;  // in the environment's order
};
std::string summary_text(const SummaryInputs& in);

// Reports of the panic hook.
std::string location(std::string_view file, unsigned line);
std::string short_report(std::string_view thread, std::string_view location,
                         std::string_view message);
std::string audio_report(std::string_view location, std::string_view message);
std::string full_report(std::string_view thread, std::string_view location,
                        std::string_view message, std::string_view backtrace);
std::string crash_note(std::string_view message, std::string_view location,
                       std::string_view backtrace);
inline constexpr std::string_view EXIT_LINE =
    "exit: the main thread panicked, the process ends after this report";

// The window library's failure to get an OpenGL context.
bool no_gl(std::string_view message);
// Two lines in Russian, an empty line, two lines in English.
std::string_view no_gl_advice();

inline constexpr std::string_view BOX_TITLE = "Morvek has failed";
std::string box_text(std::string_view error, const std::optional<std::filesystem::path>& log_path);

// Whether a box may be shown: a display is there and nothing says the run is
// unattended, neither `unattended` nor the environment. `is_set` tells
// whether an environment variable is set (and not empty, for the display
// variables).
bool box_allowed(bool unattended, const std::function<bool(const char*)>& is_set);

// Native fault codes, in the numbering the crash reports use everywhere.
inline constexpr std::uint32_t ACCESS_VIOLATION = 0xC0000005;
inline constexpr std::uint32_t ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr std::uint32_t INTEGER_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr std::uint32_t STACK_OVERFLOW = 0xC00000FD;
inline constexpr std::uint32_t DLL_NOT_FOUND = 0xC0000135;
inline constexpr std::uint32_t ENTRYPOINT_NOT_FOUND = 0xC0000139;
inline constexpr std::uint32_t FAST_FAIL = 0xC0000409;

// The code of a fatal signal (0 for a signal outside the crash filter).
std::uint32_t code_for_signal(int sig, bool stack_overflow) noexcept;
// " (access violation)" and so on; "" for a code outside the table.
const char* code_description(std::uint32_t code) noexcept;

// The following write into `buf` and give the number of bytes written (at most
// `cap`); they neither allocate nor lock, so a signal handler may use them.
// "crash: exception 0xC0000005 at 0x7f12ab (access violation)"
std::size_t fault_head(char* buf, std::size_t cap, std::uint32_t code,
                       std::uintptr_t address) noexcept;
// "[   2.125] " for a time in nanoseconds.
std::size_t stamp(char* buf, std::size_t cap, std::int64_t nanos) noexcept;

}  // namespace diag::format
