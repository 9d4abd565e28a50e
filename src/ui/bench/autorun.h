// The performance test started by a trigger file: "bench-autorun.txt" in the
// program's folder is taken once a run, at a quiet moment on the main menu;
// the test it names is started, and "bench-autorun.finished" or
// "bench-autorun.error" tells how it went. UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "runtime/lab.h"
#include "runtime/local.h"

namespace ui::bench_autorun {

inline constexpr std::string_view TRIGGER = "bench-autorun.txt";
inline constexpr std::string_view DONE = "bench-autorun.done";
inline constexpr std::string_view ERROR = "bench-autorun.error";
inline constexpr std::string_view FINISHED = "bench-autorun.finished";

using Outcome = base::Result<std::filesystem::path, std::string>;

// The running test was started by the trigger file.
inline constinit local::Local<bool> FROM_FILE{[] { return false; }};

// The trigger was taken in this run; the waiting line was written.
inline constinit local::Local<bool> CONSUMED{[] { return false; }};
inline constinit local::Local<bool> WAIT_LOGGED{[] { return false; }};

// What a trigger file asks for.
struct Trigger {
    bool all = false;
    std::optional<std::string> map;
    bool profile = false;
    bool pan = false;
    lab::Flags lab;
    bool operator==(const Trigger&) const = default;
};

// The trigger's text; the error names what is wrong with it.
base::Result<Trigger, std::string> parse(std::string_view text);

// The app's state this frame, as the trigger needs it.
struct Moment {
    bool install = false;  // the install's content is built
    bool quiet = false;    // main menu, no dialog, notice or update offer, no test
};
// Starts the test; the error text when it cannot.
using Start = std::function<std::optional<std::string>(const Trigger&)>;

// The test started from the trigger file ended: writes the result file for
// the saved report's path, or for why there is none. Nothing unless the
// running test came from the file.
void finished(const Outcome& outcome);

// Once a frame: takes the trigger when it is there and the moment allows.
void tick(const Moment& now, const Start& start);

// Back to a fresh run (tests).
void reset_for_tests();

}  // namespace ui::bench_autorun
