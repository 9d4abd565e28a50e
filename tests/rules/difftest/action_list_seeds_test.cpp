// Replays the action list fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include "../../../fuzz/action_list_entry.h"
#include "support/support.h"

namespace {

TEST(ActionListFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/difftest/seeds", &action_list_fuzz::run_one);
}

}  // namespace
