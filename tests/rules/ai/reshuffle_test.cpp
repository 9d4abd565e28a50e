// An AI army sharing troops with the garrison of its place: the order the
// rows serve, the caps, the gold stop, units bound to a garrison, and
// troops no round takes staying in the world.
#include "rules/ai/reshuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ai_world.h"
#include "rules/ai/sim.h"

namespace {

using namespace ai_test;
using rules::game::Game;

// Builds one army and one garrisoned place, runs ai_reshuffle once and reads back who ended up
// where. Troops carry a number in last_paid, so a single soldier can be followed from one side to
// the other. A table of cases goes through Shuffle, which owns the game and repeats the same
// setup; two more tests look at the size limit and at the battle records left in the cache.
constexpr std::uint32_t SHOOTER = 3;  // shot 6: kind 7
constexpr std::uint32_t DUMMY = 11;   // blow and shot alike: no attack kind
constexpr std::uint32_t WARDEN = 12;  // never leaves a garrison

std::shared_ptr<const Content> shuffle_content() {
    auto shooter = kind(SHOOTER, 12, 0, 30);
    shooter.attack_shot = 6;
    auto dummy = kind(DUMMY, 10, 3, 30);
    // Must equal the 3 passed to kind() as the blow. With the two apart the unit would gain an
    // attack kind, and the case about troops going back would test something else.
    dummy.attack_shot = 3;
    auto warden = kind(WARDEN, 10, 4, 30);
    // This class is what binds the warden to a garrison; its other figures are ordinary.
    warden.unit_class = ka::data::GARRISON_CLASS;
    std::vector<ka::data::UnitDef> units{kind(HERO, 60, 12, 0), kind(SOLDIER, 10, 5, 40), shooter,
                                         dummy, warden};
    return std::make_shared<const Content>(std::move(units), std::vector<ka::data::ArtefactDef>{},
                                           std::vector<ka::data::SpellDef>{},
                                           ka::data::GlobalOptions{}, true, 6);
}

// Troops of a kind, each tagged by its `last_paid`.
std::vector<Troop> tagged(std::uint32_t unit, std::size_t n, std::uint64_t first_tag) {
    // Tags run upwards from first_tag, so ranges handed to the two sides must not overlap: 100
    // with n = 3 gives 100, 101, 102.
    std::vector<Troop> out = troops(unit, n);
    for (std::size_t i = 0; i < n; ++i) out[i].last_paid = first_tag + i;
    return out;
}

std::vector<std::uint64_t> tags(const std::vector<Troop>& list) {
    std::vector<std::uint64_t> out;
    for (const Troop& t : list) out.push_back(t.last_paid);
    return out;
}

struct Shuffle {
    Game g = ai_game(shuffle_content());
    std::size_t a;

    // The army's troops are tagged 0, 1, ...; the garrison's 100, 101, ...
    Shuffle(std::vector<Troop> army, std::vector<Troop> garrison, LocationKind kind,
            std::int32_t garrison_level, std::int32_t gold) {
        a = add_army(g, std::move(army));
        // The reference is taken after add_army, which may move the vector's elements. It stays
        // valid below because the later push goes to locations, not to armies.
        Army& army_ = g.world.armies[a];
        army_.ai.garrison_level = garrison_level;
        army_.gold = gold;
        Location l = place(kind, {6, 6});
        l.garrison = std::move(garrison);
        // Set to true beforehand so that the table test can see the reshuffle clear it.
        l.strengths_bare = true;
        g.world.locations.push_back(std::move(l));
    }
    // The last argument is the place's index. Both this call and place_() count on the pushed
    // location being number 0, so the game from ai_game has to start without locations.
    void run() { rules::ai::ai_reshuffle(g, a, 0); }
    const Army& army() const { return g.world.armies[a]; }
    const Location& place_() const { return g.world.locations[0]; }
};

std::vector<Troop> army_of(std::vector<Troop> rest) {
    // The leader comes first with tag 0, which is why the rest of an army is tagged from 1 in the
    // cases.
    std::vector<Troop> out = tagged(HERO, 1, 0);
    for (Troop& t : rest) out.push_back(std::move(t));
    return out;
}

TEST(AiReshuffle, WhoGoesWhere) {
    struct Case {
        const char* name;
        std::vector<Troop> army;
        std::vector<Troop> garrison;
        LocationKind kind;
        std::int32_t level;
        std::int32_t gold;
        std::vector<std::uint64_t> army_after;
        std::vector<std::uint64_t> garrison_after;
        // How far a fort's head start carries depends on the ratings: only
        // the army's first choice is fixed.
        bool first_only = false;
    };
    // In the first case the soldiers 1, 2, 100 and 101 are handed out in turn: 1 to the garrison,
    // 2 to the army, 100 to the garrison, 101 to the army. With no gold the army drops out after
    // 2, so 100 and 101 both go to the garrison. Expected lists are compared in order, not as
    // sets.
    const Case cases[] = {
        {"equal entries serve the garrison's blows first, then alternate",
         army_of(tagged(SOLDIER, 2, 1)),
         tagged(SOLDIER, 2, 100),
         LocationKind::Castle,
         50,
         100000,
         {0, 2, 101},
         {1, 100}},
        {"a fort's garrison starts higher: the army takes first",
         army_of(tagged(SOLDIER, 2, 1)),
         tagged(SOLDIER, 2, 100),
         LocationKind::Fort,
         50,
         100000,
         {0, 1},
         {},
         true},
        {"no spare gold: the army stops after one",
         army_of(tagged(SOLDIER, 2, 1)),
         tagged(SOLDIER, 2, 100),
         LocationKind::Castle,
         50,
         0,
         {0, 2},
         {1, 100, 101}},
        {"a lone leader stays and may take from the garrison",
         army_of({}),
         tagged(SOLDIER, 1, 100),
         LocationKind::Castle,
         0,
         0,
         {0, 100},
         {}},
        {"troops of no attack kind go back where they came from",
         army_of(tagged(DUMMY, 2, 1)),
         tagged(DUMMY, 3, 100),
         LocationKind::Castle,
         0,
         100000,
         {0, 1, 2},
         {100, 101, 102}},
        {"bound units fill the garrison; the one left over joins the army",
         army_of(tagged(WARDEN, 1, 1)),
         [] {
             // Eleven wardens and one dummy fill the garrison's twelve places. The army's own
             // warden, tag 1, is bound as well and takes the twelfth, so dummy 111 has no room
             // there and leaves with the army.
             std::vector<Troop> g = tagged(WARDEN, 11, 100);
             g.push_back(tagged(DUMMY, 1, 111)[0]);
             return g;
         }(),
         LocationKind::Castle,
         0,
         100000,
         {0, 111},
         {110, 109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 1}},
    };
    for (const Case& k : cases) {
        // Shuffle takes its lists by value, so the case keeps its originals and their sizes can be
        // compared after the run.
        Shuffle s(k.army, k.garrison, k.kind, k.level, k.gold);
        s.run();
        const std::vector<std::uint64_t> army = tags(s.army().troops);
        std::vector<std::uint64_t> garrison = tags(s.place_().garrison);
        if (k.first_only) {
            // Guards the read of army[1]. A failure here ends the whole test, not just this case.
            ASSERT_GE(army.size(), 2u) << k.name;
            EXPECT_EQ(army[1], 1u) << k.name;
        } else {
            EXPECT_EQ(army, k.army_after) << k.name;
            EXPECT_EQ(garrison, k.garrison_after) << k.name;
        }
        EXPECT_EQ(army.size() + garrison.size(), k.army.size() + k.garrison.size()) << k.name;
        EXPECT_FALSE(s.place_().strengths_bare) << k.name;
        // Every troop has a cell of its own on each side.
        for (const auto* list : {&s.army().troops, &s.place_().garrison}) {
            // Equal slots collapse in the set, so a smaller count means two troops share a cell.
            std::set<rules::formation::Slot> cells;
            for (const Troop& t : *list) cells.insert(t.slot);
            EXPECT_EQ(cells.size(), list->size()) << k.name;
        }
    }
}

TEST(AiReshuffle, TwelveOnEachSideAtMost) {
    // The leader, 11 soldiers and 12 shooters make 24 troops, exactly two full sides of 12. Even
    // with no gold the army must end up full, since the garrison has no room for the remainder.
    Shuffle s(army_of(tagged(SOLDIER, 11, 1)), tagged(SHOOTER, 12, 100), LocationKind::Castle, 50,
              0);
    s.run();
    EXPECT_EQ(s.army().troops.size(), 12u);
    EXPECT_EQ(s.place_().garrison.size(), 12u);
    EXPECT_EQ(s.army().troops[0].last_paid, 0u);
    std::vector<std::uint64_t> all = tags(s.army().troops);
    for (const std::uint64_t t : tags(s.place_().garrison)) all.push_back(t);
    std::sort(all.begin(), all.end());
    // adjacent_find sees only neighbours, hence the sort before it. With 12 tags on each side, no
    // equal pair means that the 24 troops are still there, none lost or doubled.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(AiReshuffle, TheBattleRecordsHoldBothSides) {
    Shuffle s(army_of({}), tagged(SOLDIER, 2, 100), LocationKind::Castle, 0, 0);
    // The wound must not show in the record: after the run the soldier's entry still begins with
    // 10, the figure given to kind(), not 6.
    s.g.world.locations[0].garrison[0].hurt = 4;
    s.run();
    ASSERT_EQ(tags(s.army().troops), (std::vector<std::uint64_t>{0, 100}));
    const auto loan = s.g.sim_cache.borrow();
    EXPECT_EQ(loan->records[0][0], 60);
    EXPECT_EQ(loan->records[0][1], 6);
    EXPECT_EQ(loan->records[1][0], 10);
}

}  // namespace
