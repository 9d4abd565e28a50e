// Replays the wire fuzz target's seed corpus (the golden texts and frame)
// through its own entry.
#include <gtest/gtest.h>

#include "../../fuzz/wire_entry.h"
#include "support/support.h"

namespace {

TEST(WireFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("wire/seeds", &wire_fuzz::run_one);
}

}  // namespace
