// Where a finished performance test started from the automatic test's
// trigger file goes: its result files, written by ui/bench/autorun's writer;
// tests watch it through the hook.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"
#include "runtime/local.h"

namespace ui::bench_autorun {

using Outcome = base::Result<std::filesystem::path, std::string>;

// The running test was started by the automatic test's trigger file.
inline constinit local::Local<bool> FROM_FILE{[] { return false; }};
inline constinit local::Local<std::function<void(const Outcome&)>> FINISHED_HOOK{
    [] { return std::function<void(const Outcome&)>{}; }};

// Writes the trigger's result files; set by the trigger's start.
inline constinit local::Local<void (*)(const Outcome&)> FINISHED_WRITER{
    []() -> void (*)(const Outcome&) { return nullptr; }};

// The test started from the trigger file ended: the saved report's path, or
// why there is none.
inline void finished(const Outcome& outcome) {
    if (auto& hook = FINISHED_HOOK.slot()) hook(outcome);
    if (auto* writer = FINISHED_WRITER.slot()) writer(outcome);
}

}  // namespace ui::bench_autorun
