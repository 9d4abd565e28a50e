// The native crash capture's record of the first panic, filled by the panic
// hook and read into the crash report.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace telemetry::native {

inline constexpr std::size_t HOOK_MSG_CAP = 200;

// Every entry into the panic hook adds one.
extern std::atomic<std::uint32_t> HOOK_ENTRIES;
// Set by the first panic, which alone fills the buffer.
extern std::atomic<bool> HOOK_MSG_CLAIMED;
// Printable ASCII only; valid up to HOOK_MSG_LEN, which is stored (with
// release ordering) after the bytes.
extern char HOOK_MSG_BUF[HOOK_MSG_CAP];
extern std::atomic<std::size_t> HOOK_MSG_LEN;

}  // namespace telemetry::native

namespace telemetry {

// Whether telemetry runs in this process: not when MORVEK_TELEMETRY is
// exactly "off", nor in a snapshot run (MORVEK_SNAPSHOT) or a staged scene
// (MORVEK_SCENE).
bool active();

}  // namespace telemetry
