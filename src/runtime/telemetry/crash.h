// Crash notes handed over by the panic hook.
#pragma once

#include <optional>
#include <string>

namespace telemetry::crash {

// Takes the crash note of a panic (message, location, line feed, backtrace)
// and marks that a panic happened. Only the latest note is kept.
void note_panic(std::string text);

// Whether a panic was noted in this process.
bool panicked();

// The latest note, if any.
std::optional<std::string> last_note();

}  // namespace telemetry::crash
