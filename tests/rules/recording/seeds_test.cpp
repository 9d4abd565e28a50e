// Replays the entry stream fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include "../../../fuzz/replay_stream_entry.h"
#include "support/support.h"

namespace {

TEST(ReplayStreamFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/recording/seeds", &replay_stream_fuzz::run_one);
}

}  // namespace
