// The sender: `telemetry::start` opens and publishes the hub and starts the
// thread "telemetry", which posts the queued items one at a time to the own
// server, retrying failures with a backoff and never holding the queue lock
// during a request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "telemetry/hub.h"
#include "telemetry/transport.h"

namespace telemetry {

inline constexpr std::uint64_t QUEUE_CAP = 5'242'880;

// Opens the hub on the telemetry folder, publishes it and starts the sender,
// once per process and only while telemetry is active. `ka_dir` (the value
// of MORVEK_KA_DIR) is kept for cleaning crash reports.
void start(std::optional<std::string> ka_dir);
// Ends the sender `start` left running and takes back its hub, so that a
// later `start` opens the hub afresh. The program's sender runs until the
// process ends; a process that runs the program's start more than once (a
// test) stops it in between.
void stop();
// The older game's folder given to start.
std::optional<std::filesystem::path> ka_dir();

// Arms the native crash capture with the crash record's path.
void arm_capture(const std::filesystem::path& record);

}  // namespace telemetry

namespace telemetry::worker {

namespace outcome {
struct NothingToSend {
    bool operator==(const NothingToSend&) const = default;
};
struct Wait {
    std::uint64_t secs = 0;
    bool operator==(const Wait&) const = default;
};
struct GoOn {
    bool operator==(const GoOn&) const = default;
};
struct NoServer {
    bool operator==(const NoServer&) const = default;
};
}  // namespace outcome
using Outcome =
    std::variant<outcome::NothingToSend, outcome::Wait, outcome::GoOn, outcome::NoServer>;

// Sends at most one item: the first eligible one that is due.
Outcome step(Hub& hub, transport::Transport& transport, const std::vector<std::string>& bases,
             std::uint64_t now);

// The backoff after `tries` failures: 75 to 125 % of 60 s × 2^min(tries, 8),
// fixed for one install id.
std::uint64_t retry_wait(Hub& hub, std::uint32_t tries);

// What the loop reads from outside, replaceable in tests.
struct Env {
    std::function<bool()> allowed;                    // the remote permission
    std::function<std::vector<std::string>()> bases;  // the API addresses, best first
    std::function<std::uint64_t()> clock;             // seconds since the epoch
    std::function<void()> sleep_second;
    std::function<bool()> keep_going;  // the program's loop never ends
};
// The program's inputs: the remote configuration, the system clock, real sleeps.
Env live_env();

// Steps and waits while `env.keep_going()`; a wait ends early when the
// hub's wake flag is found set.
void run(Hub& hub, transport::Transport& transport, const Env& env);

}  // namespace telemetry::worker
