/*
 * Runs a table of command lines through the studio's argument parser, with a lambda standing in
 * for the disk check, so no row depends on which folders exist.
 */
#include "ui/studio/requested.h"

#include <gtest/gtest.h>

namespace {

TEST(StudioRequested, Table) {
    struct Case {
        std::vector<std::string> args;
        bool example_here;
        // With both this and the error empty, the row expects no studio request at all, as for a
        // bare "morvek".
        std::optional<std::string> folder;
        std::optional<std::string> error;
    };
    const std::string missing =
        "--studio: name a package folder (examples/packs/hello-story is not here)";
    // In the fifth row "--editor" follows "--studio" and is not taken as a folder name, so the
    // missing-folder error results.
    const Case cases[] = {
        {{"morvek"}, true, std::nullopt, std::nullopt},
        {{"morvek", "--studio", "packs/mine"}, false, "packs/mine", std::nullopt},
        {{"morvek", "--studio"}, true, "examples/packs/hello-story", std::nullopt},
        {{"morvek", "--studio"}, false, std::nullopt, missing},
        {{"morvek", "--studio", "--editor"}, false, std::nullopt, missing},
        {{"morvek", "--editor", "--studio", "p"}, false, "p", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = ui::studio::requested(c.args, [&](const std::string& f) {
            return c.example_here && f == "examples/packs/hello-story";
        });
        if (!c.folder && !c.error) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        if (c.folder) {
            // The outer optional says whether the studio was asked for, the inner result whether a
            // folder was found.
            ASSERT_TRUE(*got);
            EXPECT_EQ(**got, *c.folder);
        } else {
            ASSERT_FALSE(*got);
            EXPECT_EQ(got->error(), *c.error);
        }
    }
}

}  // namespace
