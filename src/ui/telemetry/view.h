// The telemetry windows: the one-time consent question, the crash question
// after a crash, and the "My id" panel with its delete and new-id
// confirmations. The decisions belong to the hub and the crash reports; this
// decides which window shows, what it says and which answer calls what.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "runtime/local.h"

namespace telemetry {
class Hub;
}

namespace ui::telemetry_view {

inline constexpr std::uint8_t MY_ID = 0;
inline constexpr std::uint8_t DELETE_DATA = 1;
inline constexpr std::uint8_t NEW_ID = 2;
inline constexpr std::uint8_t NO_PANEL = 3;

struct Panel {
    std::mutex lock;
    std::uint8_t open = NO_PANEL;
};
extern Panel PANEL;
// The consent question was dismissed in this run.
inline constinit local::Local<bool> DISMISSED{[] { return false; }};

enum class ConsentAnswer : std::uint8_t { Yes, No, Dismissed };
enum class CrashAnswer : std::uint8_t { Send, DoNotSend };

// Once a frame: at most one window, and its answer acted on.
void modal();
// Whether `modal` shows a window this frame (read without writing).
bool up();
// The options' rows "My id", "Delete my data" and "New id".
void open(std::uint8_t panel);
bool consent_yes();
void toggle_consent();

std::optional<ConsentAnswer> consent_window();
void consent_step(telemetry::Hub& hub);
std::optional<CrashAnswer> crash_window(bool with_save);
void crash_step(telemetry::Hub& hub, bool with_save);
void panel_step(telemetry::Hub* hub, std::uint8_t panel);

}  // namespace ui::telemetry_view
