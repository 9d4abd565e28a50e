// Replays the seed corpora of the entry stream and replay file fuzz targets.
#include <gtest/gtest.h>

#include "../../../fuzz/replay_file_entry.h"
#include "../../../fuzz/replay_stream_entry.h"
#include "support/support.h"

namespace {

TEST(ReplayStreamFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/recording/seeds", &replay_stream_fuzz::run_one);
}

TEST(ReplayFileFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("rules/recording/file_seeds", &replay_file_fuzz::run_one);
}

}  // namespace
