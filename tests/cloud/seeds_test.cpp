// Replays the seed corpora of the phrase and save body fuzz targets through
// their own entries.
#include <gtest/gtest.h>

#include "../../fuzz/cloud_body_entry.h"
#include "../../fuzz/cloud_phrase_entry.h"
#include "support/support.h"

namespace {

TEST(CloudPhraseFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("cloud/phrase_seeds", &cloud_phrase_fuzz::run_one);
}

TEST(CloudBodyFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("cloud/body_seeds", &cloud_body_fuzz::run_one);
}

}  // namespace
