// Replays the saved-record fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "../../../fuzz/game_record_entry.h"
#include "support/support.h"

namespace {

TEST(GameRecordFuzzSeeds, EverySeedRunsCleanly) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_support::data_path("rules/save/seeds"))) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const std::string bytes = testing_support::read_file(seed);
        EXPECT_EQ(game_record_fuzz::run_one(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()),
                  0);
    }
}

}  // namespace
