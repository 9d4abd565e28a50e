// The army list's stamp and its cached lookup by uid: every operation that
// changes which armies are listed or their order takes a new stamp, and the
// lookup answers as a plain scan of the list after each of them.
#include "rules/world/army_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "rules/world/world.h"

namespace {

using rules::world::Army;
using rules::world::ArmyList;
using rules::world::World;

Army with_uid(std::uint32_t uid) {
    Army a;
    a.uid = uid;
    a.name = "army " + std::to_string(uid);
    return a;
}

World fixture() {
    World w = World::empty("armies",
                           rules::map::TileMap::from_codes(rules::map::Grid::Square, 8, 8,
                                                           std::vector<std::uint8_t>(64, 5), {}),
                           0);
    rules::world::Location home;
    home.anchor = {4, 4};
    w.locations = {home};
    w.armies = {with_uid(10), with_uid(20), with_uid(30)};
    return w;
}

std::optional<std::size_t> scan(const ArmyList& list, std::uint32_t uid) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].uid == uid) return i;
    }
    return std::nullopt;
}

std::set<std::uint32_t> uids(const ArmyList& list) {
    std::set<std::uint32_t> out{99};  // never listed
    for (const Army& a : list) out.insert(a.uid);
    return out;
}

// Looks every uid up, so that the lookup is cached for the list as it is.
void look_up_all(const ArmyList& list) {
    for (const std::uint32_t uid : uids(list)) (void)list.index_of(uid);
}

void expect_lookups(const ArmyList& list, const std::set<std::uint32_t>& asked,
                    const std::string& what) {
    for (const std::uint32_t uid : asked) {
        EXPECT_EQ(list.index_of(uid), scan(list, uid)) << what << ": uid " << uid;
    }
}

TEST(ArmyList, EveryChangeOfTheListTakesANewStampAndLookupsFollow) {
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        bool restamps;
    };
    const std::vector<Case> cases{
        {"push_back", [](World& w) { w.armies.push_back(with_uid(40)); }, true},
        {"emplace_back", [](World& w) { w.armies.emplace_back(with_uid(40)); }, true},
        {"insert in front", [](World& w) { w.armies.insert(w.armies.begin(), with_uid(40)); },
         true},
        {"insert a range in the middle",
         [](World& w) {
             const std::vector<Army> more{with_uid(40), with_uid(50)};
             w.armies.insert(w.armies.begin() + 1, more.begin(), more.end());
         },
         true},
        {"erase the first", [](World& w) { w.armies.erase(w.armies.begin()); }, true},
        {"erase a range", [](World& w) { w.armies.erase(w.armies.begin(), w.armies.begin() + 2); },
         true},
        {"pop_back", [](World& w) { w.armies.pop_back(); }, true},
        {"clear", [](World& w) { w.armies.clear(); }, true},
        {"resize", [](World& w) { w.armies.resize(1); }, true},
        {"a vector assigned",
         [](World& w) {
             w.armies = std::vector<Army>{with_uid(30), with_uid(10)};
         },
         true},
        {"a list given in braces", [](World& w) { w.armies = {with_uid(20)}; }, true},
        // A repeated uid is found at its first army.
        {"a list with a repeated uid first",
         [](World& w) {
             w.armies = {with_uid(20), with_uid(20), with_uid(30)};
         },
         true},
        {"the first of a repeated uid erased",
         [](World& w) {
             w.armies = {with_uid(20), with_uid(30), with_uid(20)};
             look_up_all(w.armies);
             w.armies.erase(w.armies.begin());
         },
         true},
        {"taken out and put back, as the day's end does",
         [](World& w) {
             ArmyList out = std::exchange(w.armies, {});
             out.push_back(with_uid(40));
             w.armies = std::move(out);
         },
         true},
        {"swapped with another list",
         [](World& w) {
             ArmyList other{with_uid(30), with_uid(40)};
             look_up_all(other);
             swap(w.armies, other);
         },
         true},
        {"read from its record",
         [](World& w) {
             auto read = record::from_text<ArmyList>(record::to_text(w.armies));
             ASSERT_TRUE(read.has_value());
             w.armies = std::move(*read);
         },
         true},
        {"a gang spawned", [](World& w) { w.spawn_gang(0, 2, 3); }, true},
        {"a story army spawned", [](World& w) { w.spawn_army(7, 5, 5, 2, 1, {}, 4); }, true},
        // Changes made through an army keep the stamp; the lookup checks the
        // uid it finds and scans for one it does not know.
        {"armies reordered in place", [](World& w) { std::swap(w.armies[0], w.armies[2]); }, false},
        {"a uid changed in place", [](World& w) { w.armies[1].uid = 40; }, false},
        {"an army moved",
         [](World& w) {
             w.armies[1].pos = {3.0f, 4.0f};
         },
         false},
    };
    for (const Case& c : cases) {
        World w = fixture();
        const std::set<std::uint32_t> before = uids(w.armies);
        look_up_all(w.armies);
        const std::uint64_t stamp = w.armies.stamp();
        c.change(w);
        EXPECT_EQ(w.armies.stamp() != stamp, c.restamps) << c.what;
        std::set<std::uint32_t> asked = uids(w.armies);
        asked.insert(before.begin(), before.end());
        expect_lookups(w.armies, asked, c.what);
    }
}

TEST(ArmyList, CopiesShareTheStampUntilOneChanges) {
    World w = fixture();
    look_up_all(w.armies);
    World copy = w;
    EXPECT_EQ(copy.armies.stamp(), w.armies.stamp());
    copy.armies.erase(copy.armies.begin());
    EXPECT_NE(copy.armies.stamp(), w.armies.stamp());
    // Asked in turn, each list answers for itself.
    for (int round = 0; round < 2; ++round) {
        expect_lookups(w.armies, {10, 20, 30, 99}, "the original");
        expect_lookups(copy.armies, {10, 20, 30, 99}, "the copy");
    }

    // A list moved from is empty under a stamp of its own.
    ArmyList moved = std::move(copy.armies);
    EXPECT_TRUE(copy.armies.empty());
    EXPECT_NE(copy.armies.stamp(), moved.stamp());
    expect_lookups(copy.armies, {20, 30}, "moved from");
    expect_lookups(moved, {10, 20, 30}, "moved to");

    // Every new list has a stamp no other list had.
    EXPECT_NE(ArmyList{}.stamp(), ArmyList{}.stamp());
    EXPECT_NE(fixture().armies.stamp(), fixture().armies.stamp());
}

}  // namespace
