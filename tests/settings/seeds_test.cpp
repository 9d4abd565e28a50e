// Replays the settings fuzz target's seed corpus through its own entry.
#include <gtest/gtest.h>

#include "../../fuzz/settings_entry.h"
#include "support/support.h"

namespace {

TEST(SettingsFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("settings/seeds", &settings_fuzz::run_one);
}

}  // namespace
