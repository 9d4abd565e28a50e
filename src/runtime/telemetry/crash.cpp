/*
 * Records a panic as the pending crash file and keeps the current screen's name in two forms: a
 * string behind a mutex for that record, and a filtered byte copy for the native fault handler.
 * note_panic passes a chain of early returns and writes only when none applies, taking the name
 * that set_screen stored last.
 */
#include "runtime/telemetry/crash.h"

#include <chrono>
#include <system_error>

#include "base/atomic_file.h"
#include "record/record.h"
#include "runtime/telemetry/native.h"
#include "runtime/telemetry/state.h"

namespace telemetry::crash {
namespace {

constexpr auto PENDING = record::table<Pending>("Pending", record::key("at", &Pending::at),
                                                record::key("screen", &Pending::screen),
                                                record::key("panic_text", &Pending::panic_text));

// Compared as written, letter case and spelling included.
constexpr std::string_view SOUND_FAILURES[] = {
    "PCM",
    "ALSA",
    "no sound device",
    "software parameters",
    "harware parameters",
    "Can't set rate.",
    "channels number",
    "Cant's set buffer size",
    "interleaved mode",
    "start mode",
    "audio interface",
};

}  // namespace

Screen SCREEN;

void to_json(record::Writer& out, const Pending& v) {
    PENDING.write(out, v);
}
bool from_json(record::Reader& in, Pending& v) {
    return PENDING.read(in, v);
}

bool is_sound_failure(std::string_view text) {
    // Without a line feed find gives npos and substr keeps the whole text, so a bare message is
    // tested too.
    std::string_view first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    for (const auto failure : SOUND_FAILURES) {
        if (first.find(failure) != std::string_view::npos) return true;
    }
    return false;
}

void note_panic(std::string_view text) {
    // Comes before the early returns, so the native handler also stays silent after a panic that
    // is not recorded here, such as a sound failure.
    native::PANICKED.store(true);
    if (!active()) return;
    if (is_sound_failure(text)) return;
    const auto folder = state::telemetry_dir();
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    Pending pending;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    pending.at = secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
    // A busy lock leaves the screen name empty in the record instead of holding up the panic.
    if (std::unique_lock lock(SCREEN.lock, std::try_to_lock); lock.owns_lock()) {
        pending.screen = SCREEN.name;
    }
    pending.panic_text = std::string(text);
    (void)base::write_atomically(*folder / PENDING_FILE, record::to_text(pending), {.mode = 0600});
}

void set_screen(std::string_view name) {
    std::lock_guard lock(SCREEN.lock);
    if (SCREEN.name == name) return;
    SCREEN.name = std::string(name);
    std::size_t kept = 0;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 126 || c == '\\' || c == '"') continue;
        // Counts kept bytes, not read ones: characters dropped above take nothing from the 63.
        if (kept == native::SCREEN_USED) break;
        native::SCREEN_BUF[kept++] = c;
    }
    // Pairs with the acquire load in on_fault: a handler that sees this length also sees the bytes
    // stored before it.
    native::SCREEN_LEN.store(kept, std::memory_order_release);
}

}  // namespace telemetry::crash
