// The telemetry hub: the one way into telemetry. It owns the telemetry
// folder's state record (behind the state lock) and the send queue (behind
// the queue lock), decides whether an item may be queued, keeps the install
// id and the crash ids, and builds the daily ping, the link-out report and
// the request to delete the install's data. One hub per process, published
// by `telemetry::start` (worker.h); every caller asks `telemetry::hub()` and
// does nothing without one. Locks: every operation takes one lock at a time;
// only the sender nests them, queue lock first.
//
// telemetry/ may include net/, wire/, rules/ and below; ui/ and cloud/
// include it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/result.h"
#include "record/value.h"
#include "runtime/telemetry/state.h"
#include "telemetry/queue.h"

namespace morvek_wire::analytics {
struct EventBatch;
struct CrashReport;
struct PerfReport;
}  // namespace morvek_wire::analytics

namespace telemetry {

using state::Consent;

// The program's version, stored as the answered consent text's version.
extern const std::string_view CONSENT_VERSION;

// Why an item was not queued.
namespace refused {
struct NoConsent {
    bool operator==(const NoConsent&) const = default;
};
struct Invalid {
    std::string text;
    bool operator==(const Invalid&) const = default;
};
struct Queue {
    queue::PushError error;
    bool operator==(const Queue&) const = default;
};
struct BattleCap {
    bool operator==(const BattleCap&) const = default;
};
}  // namespace refused
using Refused =
    std::variant<refused::NoConsent, refused::Invalid, refused::Queue, refused::BattleCap>;
// The log form: NoConsent, Invalid("text"), Queue(TooBig { len: 9, cap: 8 }), BattleCap.
std::string describe(const Refused& refused);

class Hub {
  public:
    static base::Result<std::unique_ptr<Hub>, std::string> open(const std::filesystem::path& folder,
                                                                std::uint64_t cap);

    const std::filesystem::path& folder() const { return folder_; }

    std::string install_id();
    Consent consent();
    // Read without the lock and without writing the record back.
    Consent consent_now() const;
    // Stores the answer; any answer but yes drops the queued consent items.
    // False when the record could not be written: the answer is not kept.
    bool set_consent(Consent consent, std::string_view version);
    bool question_due();
    // True: queued; false: already queued today.
    base::Result<bool, Refused> ping_if_due(std::uint64_t day, std::string_view game,
                                            std::string_view lang);

    base::Result<std::uint64_t, Refused> enqueue_bytes(std::string_view path, queue::Class klass,
                                                       std::span<const std::uint8_t> body,
                                                       std::optional<record::Value> header,
                                                       std::optional<std::string> token,
                                                       std::optional<std::string> after,
                                                       std::uint64_t not_before);
    // The message checked and written as compact JSON, then queued.
    base::Result<std::uint64_t, Refused> enqueue_token(
        std::string_view path, queue::Class klass,
        const morvek_wire::analytics::EventBatch& message, std::optional<std::string> token);
    base::Result<std::uint64_t, Refused> enqueue_token(
        std::string_view path, queue::Class klass,
        const morvek_wire::analytics::CrashReport& message, std::optional<std::string> token);
    base::Result<std::uint64_t, Refused> enqueue_token(
        std::string_view path, queue::Class klass,
        const morvek_wire::analytics::PerfReport& message, std::optional<std::string> token);

    void remember_crash_id(const std::string& token, const std::string& id);
    std::map<std::string, std::string> crash_ids();
    base::Result<void, Refused> link_out(std::string_view link, std::string_view place,
                                         std::uint64_t day);
    std::string new_install_id();
    // The old install id, whose data the queued request asks to delete.
    base::Result<std::string, Refused> delete_my_data();

    // Runs `change` on the record under the state lock and writes it back.
    template <class F>
    auto with_state(F&& change) {
        std::lock_guard lock(state_lock_);
        state::State record = state::load(folder_);
        if constexpr (std::is_void_v<decltype(change(record))>) {
            change(record);
            store(record);
        } else {
            auto result = change(record);
            store(record);
            return result;
        }
    }
    // The delay within hour `slot` for battle uploads, kept for one slot.
    std::int64_t battle_offset(std::int64_t slot, std::uint64_t seed);
    // How many queued items of `path` wait for exactly `not_before`.
    std::size_t count_queued(std::string_view path, std::uint64_t not_before);

    // The sender's side.
    std::mutex& queue_lock() { return queue_lock_; }
    queue::Queue& queue() { return queue_; }  // only under queue_lock()
    void wake() { wake_.store(true); }
    // Reads and clears the wake flag.
    bool take_wake() { return wake_.exchange(false); }

  private:
    Hub(std::filesystem::path folder, queue::Queue queue)
        : folder_(std::move(folder)), queue_(std::move(queue)) {}
    // Writes the record back; false when it failed. A failure is logged
    // once until it changes or a write goes through.
    bool store(const state::State& record);
    base::Result<std::uint64_t, Refused> enqueue_json(std::string_view path, queue::Class klass,
                                                      std::string_view json,
                                                      std::optional<std::string> token);

    std::filesystem::path folder_;
    std::mutex queue_lock_;
    queue::Queue queue_;
    std::mutex state_lock_;
    // The last save failure logged (under the state lock).
    std::optional<std::string> unsaved_;
    std::atomic<bool> wake_{false};
};

// The published hub, or none (telemetry off, no folder, no queue).
Hub* hub();
// Publishes `made` unless a hub is published already; true when it was.
bool publish(std::unique_ptr<Hub> made);
// Takes the published hub back, leaving none; the next hub published has
// its own crash check. Not while a sender runs on it (`telemetry::stop`).
std::unique_ptr<Hub> unpublish();

// The game id: the active mod's when an install is loaded and a mod is
// active, else "ka"; then `set_context` with the interface language.
void install_loaded(bool loaded);
// Stores the game id; with a hub, queues the day's ping and, once per run,
// runs the crash check.
void set_context(std::string game_id, std::string lang);
// The last game id given to set_context, or "ka".
std::string game_id();
// Whole seconds since the epoch, 0 before it.
std::uint64_t now_secs();

// The active mod's id, asked by install_loaded. The hub folder and the mod
// store sit above telemetry, so the shell fills this in.
void set_active_mod_lookup(std::function<std::optional<std::string>()> lookup);

// The crash check, run by the first set_context that finds a hub: a pending
// crash record becomes a queued report (report.h).
void crash_check(Hub& hub, std::string_view game_id);

// SplitMix64's output step.
std::uint64_t mix(std::uint64_t x);
// FNV-1a 64 of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

}  // namespace telemetry
