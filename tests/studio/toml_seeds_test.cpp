// Replays the seed corpus of the studio TOML fuzz target: every seed is
// accepted by the editor exactly when the package loader accepts it, reads
// the same values, and renders back byte for byte.
#include <gtest/gtest.h>

#include "../../fuzz/studio_toml_entry.h"
#include "support/support.h"

namespace {

TEST(StudioTomlFuzzSeeds, EverySeedRunsCleanly) {
    testing_support::replay_seeds("studio/toml_seeds", &studio_toml_fuzz::run_one);
}

// The corpus holds texts both readers accept and texts both refuse.
TEST(StudioTomlFuzzSeeds, TheCorpusHoldsBothSides) {
    for (const auto& [name, parses] : std::vector<std::pair<std::string, bool>>{
             {"map_file", true},
             {"crlf", true},
             {"multiline_strings", true},
             {"nested_arrays_of_tables", true},
             {"deep_nesting_ok", true},
             {"bad_deep_nesting", false},
             {"bad_deep_values", false},
             {"bad_redefine_table", false},
             {"bad_invalid_utf8", false},
         }) {
        const std::string text =
            testing_support::read_file(testing_support::data_path("studio/toml_seeds/") / name);
        EXPECT_EQ(studio::toml::Document::parse(text).has_value(), parses) << name;
    }
}

}  // namespace
