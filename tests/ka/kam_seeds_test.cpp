// Replays the map fuzz target's seed corpus through the target's own entry.
#include <gtest/gtest.h>

#include "../../fuzz/kam_entry.h"
#include "support/support.h"

namespace {

TEST(KamFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("ka/kam/seeds", &kam_fuzz::run_one);
}

}  // namespace
