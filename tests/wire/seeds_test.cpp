// Replays the seed corpus of the wire and analytics fuzz targets (the golden
// texts and frame) through their own entries.
#include <gtest/gtest.h>

#include "../../fuzz/analytics_entry.h"
#include "../../fuzz/wire_entry.h"
#include "support/support.h"

namespace {

TEST(WireFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("wire/seeds", &wire_fuzz::run_one);
}

TEST(AnalyticsFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("wire/seeds", &analytics_fuzz::run_one);
}

}  // namespace
