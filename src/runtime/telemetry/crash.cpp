#include "runtime/telemetry/crash.h"

#include <atomic>
#include <mutex>

namespace telemetry::crash {
namespace {

std::atomic<bool> PANICKED{false};
std::mutex NOTE_LOCK;
std::optional<std::string> NOTE;

}  // namespace

void note_panic(std::string text) {
    PANICKED.store(true);
    std::lock_guard lock(NOTE_LOCK);
    NOTE = std::move(text);
}

bool panicked() {
    return PANICKED.load();
}

std::optional<std::string> last_note() {
    std::lock_guard lock(NOTE_LOCK);
    return NOTE;
}

}  // namespace telemetry::crash
