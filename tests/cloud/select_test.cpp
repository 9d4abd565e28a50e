/*
 * Checks the two decisions of cloud::select: which local saves go to the cloud, and which spare
 * cloud saves give way to one more. Both work on plain values, so no file or server takes part,
 * and a failing table row prints its name. choose() ranks the candidates and walks them once under
 * a limit of count and a limit of bytes. make_room() gives up spares oldest first until one more
 * save fits, and answers with the whole list to delete or with none.
 */
#include "cloud/select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace select_tests {

namespace select = cloud::select;
using morvek_wire::cloud::SaveKind;
using select::Candidate;
using select::Limits;
using select::Spare;
using Paths = std::vector<std::string>;

// Arguments follow path, content, time, size. Two rows with the same content string stand for one
// save held twice.
Candidate save(std::string path, std::string content, std::uint64_t at, std::uint64_t size,
               bool pinned = false, SaveKind kind = SaveKind::Manual) {
    return {std::move(path), std::move(content), at, size, pinned, kind};
}

TEST(Choose, Table) {
    const struct {
        const char* what;
        std::vector<Candidate> candidates;
        std::uint64_t count;
        // With 500 bytes and sizes 600, 400 and 100, the 600 is passed over, 400 leaves 100, and
        // the last 100 fits exactly. The check has to compare with what is left: UINT64_MAX plus 1
        // would wrap to 0 and let both in.
        std::uint64_t bytes;
        // The order counts too: pinned first, then sessions before manual saves, then newer, then
        // by path.
        Paths chosen;
    } cases[] = {
        {"nothing to choose from", {}, 10, 1000, {}},
        {"a count of 0", {save("a", "1", 5, 1)}, 0, 1000, {}},
        {"pinned quick before unpinned session",
         {save("s", "1", 9, 1, false, SaveKind::Session),
          save("q", "2", 1, 1, true, SaveKind::Quick)},
         10,
         1000,
         {"q", "s"}},
        {"unpinned session before a newer manual",
         {save("m", "1", 9, 1), save("s", "2", 1, 1, false, SaveKind::Session)},
         10,
         1000,
         {"s", "m"}},
        {"newer first", {save("old", "1", 1, 1), save("new", "2", 2, 1)}, 10, 1000, {"new", "old"}},
        {"equal saves by path, a prefix first",
         {save("b", "1", 5, 1), save("ab", "2", 5, 1), save("a", "3", 5, 1)},
         10,
         1000,
         {"a", "ab", "b"}},
        {"each content once, the first in order",
         {save("old", "same", 1, 1), save("new", "same", 2, 1)},
         10,
         1000,
         {"new"}},
        {"a first one too large is passed over",
         {save("big", "1", 9, 600), save("small", "2", 5, 400), save("tiny", "3", 1, 100)},
         10,
         500,
         {"small", "tiny"}},
        {"exactly the bytes left",
         {save("a", "1", 9, 300), save("b", "2", 5, 200)},
         10,
         500,
         {"a", "b"}},
        {"a skipped duplicate does not count",
         {save("a", "x", 9, 1), save("b", "x", 8, 1), save("c", "y", 7, 1)},
         2,
         1000,
         {"a", "c"}},
        {"the count stops the walk",
         {save("a", "1", 9, 1), save("b", "2", 8, 1), save("c", "3", 7, 1)},
         2,
         1000,
         {"a", "b"}},
        {"no bytes at all", {save("a", "1", 9, 1), save("empty", "2", 1, 0)}, 10, 0, {"empty"}},
        {"sizes near the top do not wrap",
         {save("a", "1", 9, UINT64_MAX), save("b", "2", 8, UINT64_MAX - 1), save("c", "3", 7, 1)},
         10,
         UINT64_MAX,
         {"a"}},
        {"a duplicate too large to fit leaves its content free",
         {save("a", "x", 9, 600), save("b", "x", 8, 100)},
         10,
         500,
         {"b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(select::choose(c.candidates, c.count, c.bytes), c.chosen) << c.what;
    }
}

std::vector<std::string> ids(const std::vector<Spare>& spares) {
    std::vector<std::string> out;
    for (const auto& s : spares) out.push_back(s.id);
    return out;
}

TEST(MakeRoom, Table) {
    // The numbers are the device's saves and their limit, the account's saves and their limit, the
    // bytes used and the quota. 3 of 5, 10 of 400 and 1000 + 100 bytes leave room, so nothing has
    // to go.
    const Limits roomy{3, 5, 10, 400, 1000, 20971520};
    const struct {
        const char* what;
        std::vector<Spare> spares;
        Limits limits;
        std::uint64_t size;
        // An empty list is not the same as none: it says the save fits as things are. When all the
        // spares together are too little the answer is none, so that nothing is deleted in vain.
        std::optional<std::vector<std::string>> taken;  // none: no room
    } cases[] = {
        {"room from the start", {{"a", "x", 1, 10}}, roomy, 100, std::vector<std::string>{}},
        {"no spares and the account full", {}, {3, 5, 400, 400, 0, 20971520}, 1, std::nullopt},
        {"device at its count: the oldest goes",
         {{"new", "x", 9, 10}, {"old", "y", 1, 10}, {"mid", "z", 5, 10}},
         {5, 5, 10, 400, 0, 20971520},
         1,
         std::vector<std::string>{"old"}},
        {"equal times by id",
         {{"b", "x", 4, 10}, {"a", "y", 4, 10}},
         {5, 5, 10, 400, 0, 20971520},
         1,
         std::vector<std::string>{"a"}},
        {"bytes freed one by one until it fits",
         {{"a", "", 1, 100}, {"b", "", 2, 100}, {"c", "", 3, 100}},
         {3, 50, 3, 400, 1000, 1000},
         150,
         std::vector<std::string>{"a", "b"}},
        {"exactly the quota", {}, {0, 1, 0, 400, 900, 1000}, 100, std::vector<std::string>{}},
        {"spares too small: nothing, not a part",
         {{"a", "", 1, 10}, {"b", "", 2, 10}},
         {2, 50, 2, 400, 1000, 1000},
         100,
         std::nullopt},
        {"all of them make room",
         {{"a", "", 1, 10}, {"b", "", 2, 10}},
         {2, 50, 2, 400, 1000, 1000},
         20,
         std::vector<std::string>{"a", "b"}},
        {"a save larger than the quota",
         {{"a", "", 1, 10}},
         {1, 50, 1, 400, 0, 1000},
         1001,
         std::nullopt},
        {"counts and bytes below the spares do not wrap",
         {{"a", "", 1, 500}, {"b", "", 2, 500}},
         {1, 1, 1, 400, 100, 1000},
         1000,
         std::vector<std::string>{"a"}},
        {"a count of 0 per device never fits",
         {{"a", "", 1, 1}},
         {0, 0, 0, 400, 0, 1000},
         1,
         std::nullopt},
        {"the account's count as well as the device's",
         {{"a", "", 1, 1}, {"b", "", 2, 1}},
         {2, 50, 401, 400, 0, 1000},
         1,
         std::vector<std::string>{"a", "b"}},
    };
    // In the row that frees bytes one by one, 1000 of 1000 are used and 150 are to come: without a
    // it is 900 + 150, still over, without b as well 800 + 150, which fits, so c stays.
    for (const auto& c : cases) {
        const auto taken = select::make_room(c.spares, c.limits, c.size);
        // Ends the test on a mismatch, since the line below reads through the optional.
        ASSERT_EQ(taken.has_value(), c.taken.has_value()) << c.what;
        if (c.taken) {
            EXPECT_EQ(ids(*taken), *c.taken) << c.what;
        }
    }
}

TEST(MakeRoom, TakesCopiesOfTheSparesInOrder) {
    const std::vector<Spare> spares = {{"s-2", "bb", 7, 30}, {"s-1", "aa", 3, 20}};
    // The device holds 4 saves with a limit of 3. One deletion leaves 3, still at the limit, so
    // both spares go, and the result is sorted by time although the input was not.
    const auto taken = select::make_room(spares, {4, 3, 4, 400, 0, 100}, 1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, (std::vector<Spare>{{"s-1", "aa", 3, 20}, {"s-2", "bb", 7, 30}}));
}

}  // namespace select_tests
}  // namespace
