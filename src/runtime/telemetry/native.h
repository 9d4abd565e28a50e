// The native crash capture: fixed buffers filled beforehand (the record's
// path, the program's load address, the screen on show, the first panic's
// message) and the handler that the fault filter calls first, which writes
// "crash-pending.json" without a lock or an allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telemetry::native {

inline constexpr std::size_t PATH_CAP = 1024;
inline constexpr std::size_t SCREEN_CAP = 64;
inline constexpr std::size_t SCREEN_USED = 63;
inline constexpr std::size_t HOOK_MSG_CAP = 200;
inline constexpr std::size_t REPORT_CAP = 8192;
inline constexpr std::size_t MAX_FRAMES = 48;
inline constexpr std::uint32_t ACCESS_VIOLATION = 0xC0000005;

// The handler is installed.
extern std::atomic<bool> ARMED;
// The record file's path, ended by a zero byte.
extern char PATH[PATH_CAP];
// The program's load address, taken at arming.
extern std::atomic<std::uint64_t> MODULE_BASE;
// Claimed by the first entry into the handler.
extern std::atomic<bool> IN_HANDLER;
// Set when a panic was handed to the crash recorder: the handler stays silent.
extern std::atomic<bool> PANICKED;
// The screen name's printable copy, at most 63 bytes; its length is stored
// after the bytes.
extern char SCREEN_BUF[SCREEN_CAP];
extern std::atomic<std::uint64_t> SCREEN_LEN;
// Every entry into the panic hook adds one.
extern std::atomic<std::uint64_t> HOOK_ENTRIES;
// Set by the first panic, which alone fills the buffer.
extern std::atomic<bool> HOOK_MSG_CLAIMED;
// Printable ASCII only; valid up to HOOK_MSG_LEN, which is stored (with
// release ordering) after the bytes.
extern char HOOK_MSG_BUF[HOOK_MSG_CAP];
extern std::atomic<std::size_t> HOOK_MSG_LEN;
// Where the record is formatted.
extern char REPORT[REPORT_CAP];

// A bounded writer: bytes past the capacity are dropped and clear `fits`.
struct Out {
    char* buf = nullptr;
    std::size_t cap = 0;
    std::size_t pos = 0;
    bool fits = true;

    void put(char c) {
        if (pos < cap) {
            buf[pos++] = c;
        } else {
            fits = false;
        }
    }
    void text(std::string_view s) {
        for (const char c : s) put(c);
    }
    // Decimal without leading zeros.
    void dec(std::uint64_t v);
    // "0x" and 16 lower-case hexadecimal digits.
    void addr(std::uint64_t v);
    // Lower-case hexadecimal without leading zeros.
    void hex(std::uint64_t v);
    // A line feed as "\n", '"' and '\' escaped, other control bytes and 127
    // as a space.
    void escaped(std::string_view s);
};

// The gathered values of one fault.
struct Report {
    std::uint32_t code = 0;
    std::uint64_t fault_address = 0;
    std::uint64_t module_base = 0;
    std::uint64_t time = 0;  // seconds since the epoch
    std::uint64_t hook_entries = 0;
    std::string_view screen;
    std::string_view panic_message;
    const std::uint64_t* frames = nullptr;
    std::size_t frame_count = 0;
};

// The pending crash record's text; its length, or 0 when it does not fit.
std::size_t format_report(char* buf, std::size_t cap, const Report& report);

// Installs the capture with the record's path (refused empty, holding a zero
// byte, or 1024 bytes or longer) and the program's load address. True when
// armed (now or before).
bool arm(std::string_view path);

// The handler, called first by the fault filter: the code and, for an access
// violation, the faulting address. Writes the record once per process, first
// without frames, then with up to 48 of them; never when a panic was handed over.
void on_fault(std::uint32_t code, std::uint64_t fault_address) noexcept;

}  // namespace telemetry::native

namespace telemetry {

// Whether telemetry runs in this process: not when MORVEK_TELEMETRY is
// exactly "off", nor in a snapshot run (MORVEK_SNAPSHOT) or a staged scene
// (MORVEK_SCENE).
bool active();

}  // namespace telemetry
