// Replays the save-load and snapshot-restore fuzz targets' seed corpus.
#include <gtest/gtest.h>

#include "../../../fuzz/save_load_entry.h"
#include "support/support.h"

namespace {

TEST(SaveLoadFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/save/load_seeds", &save_load_fuzz::run_one);
}

}  // namespace
