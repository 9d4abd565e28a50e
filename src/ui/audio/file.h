// "audio.json" in the save root: the settings record's file.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/local.h"
#include "settings/settings.h"

namespace ui::audio {

// The file text parked while the saves move runs; the last one parked wins.
inline constinit local::Local<std::optional<std::string>> DEFERRED{
    [] { return std::optional<std::string>{}; }};

// Writes `text` as "audio.json", whole or not at all. Writes from any thread
// are taken one at a time. A failure is logged, not retried. A file that
// exists but cannot be read is never replaced; one that read as bad is kept
// aside first.
void write_file(std::string_view text);

// Held by every load–change–save of the file from its load to its save, so
// that the UI and cloud threads never lose each other's change. Recursive:
// `Settings::load` may save, and a holder loads and saves.
std::recursive_mutex& file_lock();

// What the player is to be told about the file, once: a bad file kept aside
// and the settings reset, or a file that cannot be opened and is not written.
std::optional<std::string> take_notice();

// Writes the parked text once the saves move is over; once per frame.
void flush_deferred();

}  // namespace ui::audio
