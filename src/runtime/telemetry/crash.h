// The pending crash record "crash-pending.json", left by a panic (here) or a
// native fault (native.h) for the next start to report, and the name of the
// screen on show that both records carry.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "record/fwd.h"

namespace telemetry::crash {

struct Pending {
    std::uint64_t at = 0;  // seconds since the epoch
    std::string screen;
    std::string panic_text;
    bool operator==(const Pending&) const = default;
};
void to_json(record::Writer& out, const Pending& v);
bool from_json(record::Reader& in, Pending& v);

inline constexpr const char* PENDING_FILE = "crash-pending.json";

// The screen on show; its printable copy for the native handler is
// SCREEN_BUF/SCREEN_LEN.
struct Screen {
    std::mutex lock;
    std::string name;
};
extern Screen SCREEN;

// Records a panic handed over by the panic hook (the message with its
// location, a line feed and the backtrace): marks the process as panicked,
// then, while telemetry is active and the text is no sound device failure,
// writes the pending record. Never waits for the screen's lock; file errors
// are ignored.
void note_panic(std::string_view text);

// The text's first line names an audio device failure.
bool is_sound_failure(std::string_view text);

// Called every frame with the current screen's name.
void set_screen(std::string_view name);

}  // namespace telemetry::crash
