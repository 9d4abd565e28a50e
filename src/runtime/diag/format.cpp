/*
 * Turns diagnostic data into text and makes the small decisions around it, keeping no state of its
 * own. The functions that return strings serve the ordinary log, the panic hook and the message
 * box, and may allocate. code_for_signal, code_description, fault_head and stamp run inside the
 * crash filter's signal handler, so they work on integers, literals and the caller's buffer,
 * without allocation, locks or fmt. stamp must give the same layout as log_lines, since both write
 * to the same log.
 */
#include "runtime/diag/format.h"

#include <fmt/format.h>
#include <signal.h>

#include <iterator>

#include "runtime/diag/text.h"

namespace diag::format {
namespace {

std::string debug_path(const std::optional<std::filesystem::path>& p) {
    if (!p) return "None";
    return "Some(" + text::quoted(p->native()) + ")";
}

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 name pass through
// untouched.
char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends to a fixed buffer, dropping what does not fit.
struct Out {
    // Borrowed from the caller and never NUL-terminated; `len` says how much of it is filled.
    char* buf;
    std::size_t cap;
    std::size_t len = 0;

    void put(char c) noexcept {
        if (len < cap) buf[len++] = c;
    }
    void put(const char* s) noexcept {
        while (*s) put(*s++);
    }
    // `digits` 0 means as many as needed.
    void hex(std::uint64_t v, int digits, bool upper) noexcept {
        const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        // 16 hex digits hold a full 64-bit value, so `digits` must not be above 16.
        char tmp[16];
        int n = 0;
        // Digits come out lowest first and are put in reverse: 0x1F with 4 digits is stored as F,
        // 1, 0, 0 and written as 001F. The body runs once even for 0, which gives "0".
        do {
            tmp[n++] = set[v & 0xF];
            v >>= 4;
        } while (v != 0 && n < 16);
        while (n < digits) tmp[n++] = '0';
        while (n > 0) put(tmp[--n]);
    }
};

}  // namespace

// The views point into `text`, which must outlive them. Blank lines inside are kept, but a closing
// newline adds none: "a\r\n\nb\n" gives "a", "" and "b", and empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        pos = nl + 1;
    }
    return lines;
}

// Each line gets its own stamp, padded to 8 characters: 1.5 seconds and "a\nb" give "[   1.500] a"
// and "[   1.500] b". Empty text gives an empty string, which log takes as nothing to write.
std::string log_lines(double seconds, std::string_view text) {
    std::string out;
    for (std::string_view line : split_lines(text))
        fmt::format_to(std::back_inserter(out), "[{:8.3f}] {}\n", seconds, line);
    return out;
}

std::string play_lines(double seconds, std::string_view label, std::string_view text) {
    std::string out;
    for (std::string_view line : split_lines(text))
        fmt::format_to(std::back_inserter(out), "[{:8.1f}] {} | {}\n", seconds, label, line);
    return out;
}

// Accepts plain decimal digits after trimming, with one leading '+' allowed: "+16" gives 16, while
// "16ms" and "-5" give none.
std::optional<unsigned __int128> threshold_from(std::string_view raw) {
    if (!text::valid_utf8(raw)) return std::nullopt;
    std::string_view s = text::trim(raw);
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    using U = unsigned __int128;
    const U max = ~U{0};
    U v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        U d = static_cast<U>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. With a maximum
        // of 255, v = 25 and d = 6 would give 256: (255 - 6) / 10 is 24, and 25 > 24 refuses it,
        // while d = 5 passes as 255.
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    // 0 and 1 are no thresholds, so MORVEK_PROFILE=1 turns profiling on and leaves the threshold
    // to the next source.
    if (v < 2) return std::nullopt;
    return v;
}

// Matches a word anywhere in the name and in either case, so it errs towards hiding:
// MORVEK_KEYBOARD counts as secret because it contains KEY.
bool secret_name(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = upper_ascii(c);
    for (std::string_view word : {"KEY", "TOKEN", "SECRET", "PASSWORD"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

std::string summary_text(const SummaryInputs& in) {
    std::string out = "system: " + in.system + "\n";
    out += "log: " + (in.log_path ? in.log_path->string() : std::string("(none)")) + "\n";
    out += "program: " + debug_path(in.program) + "\n";
    out += "working folder: " + debug_path(in.working_folder) + "\n";
    out += "arguments: [";
    for (std::size_t i = 0; i < in.arguments.size(); ++i) {
        if (i) out += ", ";
        out += text::quoted(in.arguments[i]);
    }
    out += "]";
    for (const auto& [name, value] : in.environment) {
        // The caller passes the whole environment; this prefix test, which is case-sensitive,
        // keeps other programs' variables out of the log.
        if (!name.starts_with("MORVEK_")) continue;
        out += "\n" + name + "=";
        out += secret_name(name) ? std::string("<redacted>") : text::quoted(value);
    }
    return out;
}

// The leading space lets callers append the result straight to a message: "boom" becomes "boom at
// a.cpp:12".
std::string location(std::string_view file, unsigned line) {
    return fmt::format(" at {}:{}", file, line);
}

std::string short_report(std::string_view thread, std::string_view where,
                         std::string_view message) {
    return fmt::format("caught panic in thread '{}'{}: {}", thread, where, message);
}

std::string audio_report(std::string_view where, std::string_view message) {
    return fmt::format("audio: the sound thread stopped (no output device?){}: {}", where, message);
}

std::string full_report(std::string_view thread, std::string_view where, std::string_view message,
                        std::string_view backtrace) {
    return fmt::format("PANIC in thread '{}'{}: {}\nbacktrace:\n{}", thread, where, message,
                       backtrace);
}

std::string crash_note(std::string_view message, std::string_view where,
                       std::string_view backtrace) {
    return fmt::format("{}{}\n{}", message, where, backtrace);
}

// Recognises a missing driver by the wording of the error alone. The first text may stand anywhere
// in the message, the others only at its start.
bool no_gl(std::string_view message) {
    return message.find("WGL_ARB_pixel_format") != std::string_view::npos ||
           message.starts_with("WGL:") || message.starts_with("Could not create GL context") ||
           message.starts_with("Couldn't find matching GLX visual");
}

std::string_view no_gl_advice() {
    return "Не найден драйвер OpenGL. Так бывает без драйвера видеокарты, в удалённом сеансе "
           "или в виртуальной машине.\n"
           "Что сделать: установите драйверы OpenGL из Mesa (в Debian и Ubuntu — пакет "
           "libgl1-mesa-dri) или драйвер видеокарты; или запустите Morvek с переменной "
           "окружения LIBGL_ALWAYS_SOFTWARE=1.\n"
           "\n"
           "No OpenGL driver was found. This happens without a graphics driver, in a remote "
           "session or in a virtual machine.\n"
           "What to do: install Mesa's OpenGL drivers (on Debian and Ubuntu, the package "
           "libgl1-mesa-dri) or the graphics driver; or run Morvek with the environment "
           "variable LIBGL_ALWAYS_SOFTWARE=1.";
}

std::string box_text(std::string_view error, const std::optional<std::filesystem::path>& log) {
    std::string out = "Morvek has failed to run:\n\n";
    out += error;
    if (log) out += "\n\nDetails: " + log->string();
    return out;
}

// An unattended mark or one of the listed variables outweighs a display: with CI and DISPLAY both
// set, no box is shown. What counts as set is up to `is_set`; fatal passes env_set, for which an
// empty variable is unset.
bool box_allowed(bool unattended, const std::function<bool(const char*)>& is_set) {
    if (unattended) return false;
    for (const char* name : {"CI", "MORVEK_SNAPSHOT", "MORVEK_QUIT_AFTER", "MORVEK_TRAILER_SHOT",
                             "MORVEK_TRAILER_FLY", "MORVEK_TRAILER_RECORD"})
        if (is_set(name)) return false;
    return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
}

// `stack_overflow` matters for SIGSEGV alone. A signal not listed gives 0, for which
// code_description has no text.
std::uint32_t code_for_signal(int sig, bool stack_overflow) noexcept {
    switch (sig) {
        case SIGSEGV:
            return stack_overflow ? STACK_OVERFLOW : ACCESS_VIOLATION;
        case SIGBUS:
            return ACCESS_VIOLATION;
        case SIGILL:
            return ILLEGAL_INSTRUCTION;
        case SIGFPE:
            return INTEGER_DIVIDE_BY_ZERO;
        case SIGABRT:
            return FAST_FAIL;
        default:
            return 0;
    }
}

// The texts begin with a space so that fault_head can append them directly, and an unknown code
// adds nothing.
const char* code_description(std::uint32_t code) noexcept {
    switch (code) {
        case ACCESS_VIOLATION:
            return " (access violation)";
        case ILLEGAL_INSTRUCTION:
            return " (illegal instruction: the processor lacks an instruction)";
        case STACK_OVERFLOW:
            return " (stack overflow)";
        case DLL_NOT_FOUND:
            return " (a DLL was not found)";
        case ENTRYPOINT_NOT_FOUND:
            return " (an entry point was not found in a DLL)";
        case FAST_FAIL:
            return " (stack buffer overrun / fast fail)";
        default:
            return "";
    }
}

// Returns the length written, cut at `cap`, with no NUL or newline added. The code is padded to 8
// digits and the address is not: code 0 at address 0x1f gives "crash: exception 0x00000000 at
// 0x1f".
std::size_t fault_head(char* buf, std::size_t cap, std::uint32_t code,
                       std::uintptr_t address) noexcept {
    Out out{buf, cap};
    out.put("crash: exception 0x");
    out.hex(code, 8, true);
    out.put(" at 0x");
    out.hex(address, 0, false);
    out.put(code_description(code));
    return out.len;
}

std::size_t stamp(char* buf, std::size_t cap, std::int64_t nanos) noexcept {
    if (nanos < 0) nanos = 0;
    // Rounds to the nearest millisecond, halves upwards: 1'234'500'000 ns is 1234 ms with 500'000
    // left over, so it becomes 1235 and prints as "[   1.235] ".
    auto millis = static_cast<std::uint64_t>(nanos / 1000000 + (nanos % 1000000 >= 500000));
    char digits[32];
    int n = 0;
    std::uint64_t frac = millis % 1000;
    // Always three digits, so that zeros after the point survive: 5 ms is .005, not .5.
    for (int i = 0; i < 3; ++i) {
        digits[n++] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    digits[n++] = '.';
    std::uint64_t whole = millis / 1000;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    Out out{buf, cap};
    out.put('[');
    // From 10000 seconds on the number is longer than 8 characters; pad is then negative, no space
    // is added and the column simply widens.
    for (int pad = 8 - n; pad > 0; --pad) out.put(' ');
    while (n > 0) out.put(digits[--n]);
    out.put("] ");
    return out.len;
}

}  // namespace diag::format
