// Replays the saved-record fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include "../../../fuzz/game_record_entry.h"
#include "support/support.h"

namespace {

TEST(GameRecordFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/save/seeds", &game_record_fuzz::run_one);
}

}  // namespace
