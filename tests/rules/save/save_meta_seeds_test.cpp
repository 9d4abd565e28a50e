// Replays the save header fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include "../../../fuzz/save_meta_entry.h"
#include "support/support.h"

namespace {

TEST(SaveMetaFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/save/meta_seeds", &save_meta_fuzz::run_one);
}

}  // namespace
