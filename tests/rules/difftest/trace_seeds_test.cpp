// Replays the random-number trace fuzz target's seed corpus through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/rng_trace_entry.h"
#include "support/support.h"

namespace {

TEST(RngTraceFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/difftest/trace_seeds", &rng_trace_fuzz::run_one);
}

}  // namespace
