// "audio.json" in the save root: the settings record's file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/local.h"

namespace ui::audio {

inline constexpr std::string_view FILE_NAME = "audio.json";

// The file text parked while the saves move runs; the last one parked wins.
inline constinit local::Local<std::optional<std::string>> DEFERRED{
    [] { return std::optional<std::string>{}; }};

// Writes `text` as "audio.json", whole or not at all. Writes from any thread
// are taken one at a time. A failure is logged, not retried.
void write_file(std::string_view text);

// Writes the parked text once the saves move is over; once per frame.
void flush_deferred();

}  // namespace ui::audio
