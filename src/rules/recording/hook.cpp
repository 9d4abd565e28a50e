/*
 * Passes game starts, actions and entries to the recorder in the thread's hook slot, which can
 * also supply a game start's seed.
 */
#include "rules/recording/hook.h"

#include <chrono>

namespace rules::recording::hook {

std::uint32_t game_start(std::uint8_t kind) {
    // The copied pointer keeps the recorder alive through the calls below even if the slot is
    // changed meanwhile.
    std::shared_ptr<Recorder> recorder = HOOK.slot().recorder;
    if (recorder) {
        if (auto seed = recorder->replay_seed(kind)) return *seed;
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    // XOR folds the clock's upper 32 bits into the lower ones, so both halves shape the seed.
    const auto seed = static_cast<std::uint32_t>(nanos ^ (nanos >> 32));
    if (recorder && !HOOK.slot().read_only) recorder->started(kind, seed);
    return seed;
}

void record_input(Position at, const actions::PlayerAction& action) {
    std::shared_ptr<Recorder> recorder;
    {
        // The slot reference ends with this block, before the recorder is called.
        const Hook& h = HOOK.slot();
        if (h.read_only) return;
        recorder = h.recorder;
    }
    if (recorder) recorder->input(at, action);
}

void record_at(Position at, const Entry& entry) {
    std::shared_ptr<Recorder> recorder;
    {
        const Hook& h = HOOK.slot();
        if (h.read_only) return;
        recorder = h.recorder;
    }
    if (recorder) recorder->entry(at, entry);
}

void leave_action() {
    Hook& h = HOOK.slot();
    if (h.depth > 0) --h.depth;
}

}  // namespace rules::recording::hook
