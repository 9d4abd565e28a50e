#include "depth/cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace {
namespace depth_cache_tests {

namespace fs = std::filesystem;
using ka::cards::Card;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

const std::string EMPTY_2X2 = R"({"w":2,"h":2,"model":"v2-small-266","cards":[]})";
const std::string SOUND_CARD = R"({"foot":[1,2],"verts":[0,0,3,0,3,4],"tris":[0,1,2]})";

std::string entry(const std::string& w, const std::string& model, const std::string& cards) {
    return R"({"w":)" + w + R"(,"h":2,"model":")" + model + R"(","cards":[)" + cards + "]}";
}

TEST(DepthCache, FileNamesAreSixteenDigits) {
    EXPECT_EQ(depth::cache::file_name(171), "00000000000000ab.json");
    EXPECT_EQ(depth::cache::file_name(0xFEDCBA9876543210ULL), "fedcba9876543210.json");
}

TEST(DepthCache, CompactTextInKeyOrder) {
    EXPECT_EQ(depth::cache::entry_text(2, 2, {}), EMPTY_2X2);
    const Card card{{{0.1f, 2.5f}, {1e-7f, 300}, {-0.3f, 1}}, {0, 1, 2}, {1.25f, 0.7f}, true};
    EXPECT_EQ(depth::cache::entry_text(5, 6, std::vector<Card>{card}),
              R"({"w":5,"h":6,"model":"v2-small-266","cards":[{"foot":[1.25,0.7],)"
              R"("verts":[0.1,2.5,1e-7,300.0,-0.3,1.0],"tris":[0,1,2]}]})");
}

TEST(DepthCache, WriteThenReadBack) {
    const TempDir dir;
    const auto folder = dir / "a" / "cards";
    const Card card{{{0.1f, 2.5f}, {1e-7f, 300}, {-0.3f, 1}}, {0, 1, 2}, {1.25f, 0.7f}, false};
    ASSERT_TRUE(depth::cache::write(folder, 171, 5, 6, std::vector<Card>{card, card}));
    EXPECT_EQ(depth::cache::read(folder, 171, 5, 6), (std::vector<Card>{card, card}));
    ASSERT_TRUE(depth::cache::write(folder, 171, 5, 6, {}));
    EXPECT_EQ(depth::cache::read(folder, 171, 5, 6), std::vector<Card>{});
    // Nothing but the entry is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"00000000000000ab.json"});
}

TEST(DepthCache, ReadRefusesAnythingDoubtful) {
    const TempDir dir;
    const auto path = dir / depth::cache::file_name(9);
    EXPECT_FALSE(depth::cache::read(dir.path(), 9, 2, 2));  // no file
    struct Case {
        std::string text;
        std::uint32_t w;
        bool usable;
    };
    const std::vector<Case> cases = {
        {EMPTY_2X2, 2, true},
        {entry("2", "v2-small-266", SOUND_CARD), 2, true},
        {entry("2", "v2-small-518", SOUND_CARD), 2, false},
        {entry("2", "v2-small-266", SOUND_CARD), 1, false},
        {entry("2", "v2-small-266", SOUND_CARD), 3, false},
        {entry("2", "v2-small-266",
               SOUND_CARD + R"(,{"foot":[1,2],"verts":[0,0,3,0,3,4],"tris":[0,1]})"),
         2, false},
        {EMPTY_2X2.substr(0, EMPTY_2X2.size() - 3), 2, false},
        {R"({"w":2,"h":2,"cards":[]})", 2, false},
        {entry("2", "v2-small-266", R"({"foot":[1,2],"verts":[0,0,3,0,3,4]})"), 2, false},
    };
    for (const auto& c : cases) {
        write_file(path, c.text);
        EXPECT_EQ(depth::cache::read(dir.path(), 9, c.w, 2).has_value(), c.usable) << c.text;
    }
}

TEST(DepthCache, GroundIsReadWhenGiven) {
    const TempDir dir;
    write_file(dir / depth::cache::file_name(9),
               entry("2", "v2-small-266",
                     R"({"foot":[1,2],"verts":[0,0,3,0,3,4],"tris":[0,1,2],"ground":true},)" +
                         SOUND_CARD));
    const auto cards = depth::cache::read(dir.path(), 9, 2, 2);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 2U);
    EXPECT_TRUE((*cards)[0].ground);
    EXPECT_FALSE((*cards)[1].ground);
}

TEST(DepthCache, FailedRenameLeavesNoTemporaryFile) {
    const TempDir dir;
    // A non-empty folder under the entry's name cannot be replaced.
    write_file(dir / depth::cache::file_name(5) / "x", "");
    EXPECT_FALSE(depth::cache::write(dir.path(), 5, 2, 2, {}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"0000000000000005.json"});
}

}  // namespace depth_cache_tests
}  // namespace
