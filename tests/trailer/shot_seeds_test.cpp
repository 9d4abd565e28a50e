// Replays the shot script fuzz target's seed corpus through its entry.
#include <gtest/gtest.h>

#include "../../fuzz/shot_entry.h"
#include "support/support.h"

namespace {

TEST(ShotFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("trailer/shot_seeds", &shot_fuzz::run_one);
}

}  // namespace
