// Replays the seed corpus of the hub catalogue fuzz target through its entry.
#include <gtest/gtest.h>

#include "../../fuzz/hub_catalog_entry.h"
#include "support/support.h"

namespace {

TEST(HubCatalogFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("hub/catalog_seeds", &hub_catalog_fuzz::run_one);
}

TEST(HubCatalogFuzzSeeds, TheValidSeedsPass) {
    for (const char* name : {"valid", "valid_compact", "only_format"}) {
        const auto catalog = hub::Catalog::parse(
            testing_support::read_file(testing_support::data_path("hub/catalog_seeds/") / name));
        EXPECT_TRUE(catalog) << name << ": " << catalog.error();
    }
}

}  // namespace
