// Experience, upgrades and items of the world AI's troops and units.
#include "rules/ai/growth.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/world/army.h"

namespace {

using namespace ai_test;
using rules::rng::Rng;

// Each case starts from a copy of `before` and checks the levels returned as well as the troop
// left behind. A soldier here pays 10 experience per level: 25 gives two levels and leaves 5.
TEST(AiTroopGainXp, LevelsAndHitPoints) {
    const auto c = ai_content();
    struct Case {
        const char* name;
        Troop before;
        std::int32_t amount;
        std::int32_t levels;
        std::int32_t level, xp, hurt;
        // The fraction of a hit point that whole numbers cannot hold. A soldier with 1 of 10 grows
        // to 15 x 1 / 10 = 1.5 of 15: 1 point left, so hurt is 14 and the carry 0.5.
        float carry;
    };
    // Has hurt 0 although it is dead, so the case shows that levelling leaves the hurt of a fallen
    // troop alone.
    Troop fallen = troop(SOLDIER, 1, 0);
    fallen.died_at = 5;
    // Only 3 below the largest value, so a plain sum with 100 would overflow; the result must stop
    // at the limit.
    Troop nearly = troop(VETERAN);
    nearly.xp = std::numeric_limits<std::int32_t>::max() - 3;
    Troop veteran = troop(VETERAN, 4);
    veteran.xp = 50;
    const Case cases[] = {
        {"nothing for 0", troop(SOLDIER), 0, 0, 1, 0, 0, 0.0f},
        {"nothing for less", troop(SOLDIER), -5, 0, 1, 0, 0, 0.0f},
        {"short of a level", troop(SOLDIER), 9, 0, 1, 9, 0, 0.0f},
        {"full health stays full", troop(SOLDIER), 10, 1, 2, 0, 0, 0.0f},
        {"1 of 10 becomes 1 of 15", troop(SOLDIER, 1, 9), 10, 1, 2, 0, 14, 0.5f},
        {"half health keeps its share", troop(SOLDIER, 1, 5), 10, 1, 2, 0, 8, 0.5f},
        {"several levels at once", troop(SOLDIER), 25, 2, 3, 5, 0, 0.0f},
        {"the fallen level without healing", fallen, 10, 1, 2, 0, 0, 0.0f},
        {"the last level keeps gaining", veteran, 1000, 0, 4, 1050, 0, 0.0f},
        {"experience saturates", nearly, 100, 0, 1, std::numeric_limits<std::int32_t>::max(), 0,
         0.0f},
    };
    for (const Case& k : cases) {
        Troop t = k.before;
        EXPECT_EQ(rules::ai::troop_gain_xp(*c, t, k.amount), k.levels) << k.name;
        EXPECT_EQ(t.level, k.level) << k.name;
        EXPECT_EQ(t.xp, k.xp) << k.name;
        EXPECT_EQ(t.hurt, k.hurt) << k.name;
        // Exact comparison works because 0 and 0.5 have exact binary forms.
        EXPECT_EQ(t.carry, k.carry) << k.name;
    }
}

TEST(AiRescale, ThroughA32BitFloat) {
    const auto c = ai_content();
    // A 1-level soldier (10) at 3 hit points with a carry grows to 15.
    Troop t = troop(SOLDIER, 2, 12);  // 3 of 15
    t.carry = 0.25f;
    // The last two arguments are the hit points and maximum before the change; the new maximum
    // comes from the troop, already at level 2. Of the 4.875 points, 4 are kept, so hurt is 15 - 4
    // = 11 and 0.875 is carried.
    rules::ai::rescale_hp(*c, t, 3, 10);
    // 15 x 3.25 / 10 = 4.875
    EXPECT_EQ(t.hurt, 11);
    EXPECT_EQ(t.carry, 0.875f);
    Troop dead = troop(SOLDIER, 2);
    // With 0 hit points before, the troop ends with its full 15 as hurt and no carry, so rescaling
    // does not revive it.
    rules::ai::rescale_hp(*c, dead, 0, 10);
    EXPECT_EQ(dead.hurt, 15);
    EXPECT_EQ(dead.carry, 0.0f);
}

// Checks the number of draws as well as the pick, because one draw more or less shifts all later
// results from the same generator.
TEST(AiPick, DrawsAndBranches) {
    const auto c = ai_content();
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::int32_t level;
        // 45 leaves 0 when divided by 3 and 41 leaves 2, so state 2 tests the first branch of the
        // rule and state 1 the other.
        std::uint32_t state;  // value of the first draw: 41 from 1, 45 from 2
        std::optional<std::uint32_t> want;
        std::size_t draws;
    };
    // A kind with upgrades uses up a draw even when the pick fails; SOLDIER has none and leaves
    // the generator alone. For PAGE the draws from state 1 are 41, 18467 and 6334, with remainders
    // 2, 2 and 1, so the third is the first to reach another branch.
    const Case cases[] = {
        {"kind 4, mod 3 = 0: branch 1", PIKE, 2, 2, KNIGHT, 1},
        {"kind 4, otherwise branch 3, which it lacks", PIKE, 2, 1, std::nullopt, 1},
        {"kind 4 below the level requirement", PIKE, 1, 2, std::nullopt, 1},
        {"kind 8, mod 3 = 0: branch 3", HORN, 2, 2, BRUTE, 1},
        {"kind 8, otherwise branch 1", HORN, 2, 1, KNIGHT, 1},
        {"others draw until a branch has one", PAGE, 2, 1, KNIGHT, 3},
        {"no candidates, no draw", SOLDIER, 9, 1, std::nullopt, 0},
    };
    for (const Case& k : cases) {
        Rng rng{k.state};
        // Recording covers this one call, so the list holds just the draws of ai_pick.
        rules::rng::trace::start();
        const auto got = rules::ai::ai_pick(*c, rng, UnitId(k.kind), k.level);
        const auto draws = rules::rng::trace::take();
        rules::rng::trace::stop();
        EXPECT_EQ(got ? std::optional<std::uint32_t>(got->value) : std::nullopt, k.want) << k.name;
        // A wrong count ends the whole test here, so later cases do not run.
        ASSERT_EQ(draws.size(), k.draws) << k.name;
        if (!draws.empty()) {
            EXPECT_EQ(draws[0].state, k.state) << k.name;
            EXPECT_EQ(draws[0].n, 3) << k.name;
        }
    }
}

TEST(AiPick, AnUnknownTargetGivesNoUpgrade) {
    // Id 4 with state 2 repeats the PIKE case that gave a KNIGHT, and level 5 is well above the
    // requirement. What stops the upgrade is that the content has no kind 99.
    auto lone = kind(4, 10, 4, 30);
    lone.upgrades = {upgrade(99, 1)};
    const Content c = rules_test::content_of({lone});
    Rng rng{2};
    EXPECT_EQ(rules::ai::ai_pick(c, rng, UnitId(4), 5), std::nullopt);
}

TEST(AiGainXp, AnUpgradeTakesOffEveryItemInCellOrder) {
    const auto c = ai_content();
    Troop t = troop(PIKE, 1, 5);  // 5 of 10
    // Even cells get a sword and odd ones a helm, and cell 3 is then emptied. The items come off
    // as cells 0, 1, 2, 4 and 5, which makes the order and the skipped gap visible.
    for (std::uint32_t cell = 0; cell < 6; ++cell) t.worn[cell] = ItemId(cell % 2 ? HELM : SWORD);
    t.worn[3].reset();
    // Starts with an item to show that the removed ones are appended behind it.
    std::vector<ItemId> off{ItemId(TOKEN)};
    Rng rng{2};
    // 10 x 150 / 100 = 15 experience: one level, then the draw upgrades.
    rules::ai::ai_gain_xp(*c, rng, t, 10, 150, off);
    EXPECT_EQ(t.unit, UnitId(KNIGHT));
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.xp, 0);
    EXPECT_EQ(off, (std::vector<ItemId>{ItemId(TOKEN), ItemId(SWORD), ItemId(HELM), ItemId(SWORD),
                                        ItemId(SWORD), ItemId(HELM)}));
    for (const auto& cell : t.worn) EXPECT_FALSE(cell);
    // 7 of 15 and a carry of 0.5 after the level, then 30 x 7.5 / 15 = 15 of 30.
    EXPECT_EQ(t.hurt, 15);
    EXPECT_EQ(t.carry, 0.0f);
    // One step of the generator from state 2, so gaining the level draws nothing and the upgrade
    // draws once.
    EXPECT_EQ(rng.state, 2u * 214013u + 2531011u);
}

// A gain of 0 skips the levelling but not the pick. Returning early for 0 would leave the
// generator behind and change later draws.
TEST(AiGainXp, NoExperienceStillDraws) {
    const auto c = ai_content();
    Troop t = troop(PIKE, 1);
    std::vector<ItemId> off;
    Rng rng{2};
    rules::ai::ai_gain_xp(*c, rng, t, 0, 100, off);
    EXPECT_EQ(t.unit, UnitId(PIKE));  // level 1 is not above the requirement 1
    EXPECT_NE(rng.state, 2u);
}

// The same pick for a stationed unit, which keeps hit points rather than hurt. With a gain of 0
// the upgrade is the only change: level 3 falls back to 1, and full health stays full at 30.
TEST(AiStationedGainXp, UpgradesAUnit) {
    const auto c = ai_content();
    rules::units::Unit u = rules::units::Unit::make(*c, UnitId(PIKE), Row::Front, 0);
    u.level = 3;
    u.items[1] = ItemId(HELM);
    // Set after level and item, so that the unit is at full health for the state being tested.
    u.hp = u.max_hp(*c);
    std::vector<ItemId> off;
    Rng rng{2};
    rules::ai::stationed_gain_xp(*c, rng, u, 0, 100, off);
    EXPECT_EQ(u.def, UnitId(KNIGHT));
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.hp, 30);
    EXPECT_EQ(off, std::vector<ItemId>{ItemId(HELM)});
}

// A wearer whose gains come from a table, recording what it puts on.
struct Dummy {
    std::map<std::uint32_t, std::int32_t> gains;  // by item; absent: cannot wear
    std::vector<std::uint32_t> worn;
    // No value means that the item cannot be worn, which differs from a gain of 0. The last
    // argument is ignored.
    std::optional<std::int32_t> gain_of(const Content&, ItemId item, std::int32_t) const {
        const auto it = gains.find(item.value);
        if (it == gains.end()) return std::nullopt;
        return it->second;
    }
    // Putting an item on does not change the gains, so one wearer can take several items, as the
    // second one does below.
    void wear_item(const Content&, ItemId item) { worn.push_back(item.value); }
};
// Makes a mismatch with what hand_out asks of its wearers fail here, at compile time.
static_assert(rules::ai::Wearer<Dummy>);

// The old pool and the new items are shared out together: item 5 comes from the pool and is worn,
// while items 1 and 3 come from the new ones and end in it.
TEST(AiHandOut, GainsAboveFiveThenThePoolByValue) {
    std::vector<ka::data::ArtefactDef> items;
    for (std::uint32_t id = 1; id <= 16; ++id) {
        items.push_back(gear(id, ka::data::ArtefactType::Ring, static_cast<std::int32_t>(id) * 10));
    }
    // Ids start at 1, so index 2 is item 3. Its absolute price of 200 puts it ahead of item 1 at
    // 10.
    items[2].cost = -200;  // item 3 counts by its absolute price
    const Content c = rules_test::content_of({kind(1, 10, 1, 0)}, items);

    std::vector<Dummy> wearers(2);
    wearers[0].gains = {{1, 5}, {2, 9}, {4, 7}};
    wearers[1].gains = {{1, 5}, {2, 9}, {4, 8}, {5, 6}};
    std::vector<std::uint32_t> pool{5, 99};
    rules::ai::hand_out(c, std::span<Dummy>(wearers), pool,
                        {ItemId(1), ItemId(2), ItemId(3), ItemId(4)}, 0);
    // Item 2 to the first (9, first of equals), then 4 to the second (8), then 5 (6).
    EXPECT_EQ(wearers[0].worn, std::vector<std::uint32_t>{2});
    EXPECT_EQ(wearers[1].worn, (std::vector<std::uint32_t>{4, 5}));
    // Item 1 (gain 5) and 3 go to the pool by value; 99 is unknown and worth 0.
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{3, 1}));
}

// With no wearers all items go to the pool, sorted by price, here equal to the id. Twelve places
// hold 15 down to 4, and items 3, 2 and 1 are lost.
TEST(AiHandOut, FifteenLooseItemsKeepTheTwelveMostValuable) {
    std::vector<ka::data::ArtefactDef> items;
    std::vector<ItemId> extra;
    for (std::uint32_t id = 1; id <= 15; ++id) {
        items.push_back(gear(id, ka::data::ArtefactType::Item, static_cast<std::int32_t>(id)));
        extra.push_back(ItemId(id));
    }
    const Content c = rules_test::content_of({kind(1, 10, 1, 0)}, items);
    std::vector<Dummy> nobody;
    std::vector<std::uint32_t> pool;
    rules::ai::hand_out(c, std::span<Dummy>(nobody), pool, extra, 0);
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
}

TEST(AiRedistribute, ABladeGoesToTheTroopGainingMoreThanFive) {
    const auto c = ai_content();
    // The blade raises a soldier by exactly 5, a brute by 28; an archer
    // cannot hold it.
    std::vector<Troop> list{troop(ARCHER), troop(SOLDIER)};
    std::vector<std::uint32_t> pool{TOKEN};
    // A gain of exactly 5 is not enough, so the blade joins the pool, ahead of the token although
    // it came later.
    rules::ai::redistribute(*c, list, pool, {ItemId(SWORD)}, 0);
    EXPECT_FALSE(list[0].worn[0]);
    EXPECT_FALSE(list[1].worn[0]);
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{SWORD, TOKEN}));

    list.push_back(troop(BRUTE));
    // No new items this time: the blade is taken out of the pool, so an item left over once is
    // offered again when a better wearer joins.
    rules::ai::redistribute(*c, list, pool, {}, 0);
    EXPECT_EQ(list[2].worn[0], std::optional<ItemId>(ItemId(SWORD)));
    EXPECT_EQ(pool, std::vector<std::uint32_t>{TOKEN});
}

// The bar is lower than in redistribute: the soldier's gain of 5 is enough here, where sharing out
// leaves the blade in the pool.
TEST(AiGiveItemTo, TheBestGainerOrThePool) {
    const auto c = ai_content();
    std::vector<Troop> list{troop(ARCHER), troop(SOLDIER)};
    std::vector<std::uint32_t> pool;
    rules::ai::give_item_to(*c, list, pool, ItemId(SWORD));  // any gain above 0
    EXPECT_EQ(list[1].worn[0], std::optional<ItemId>(ItemId(SWORD)));
    list = {troop(SOLDIER), troop(BRUTE), troop(BRUTE)};
    rules::ai::give_item_to(*c, list, pool, ItemId(SWORD));
    EXPECT_FALSE(list[0].worn[0]);
    EXPECT_EQ(list[1].worn[0], std::optional<ItemId>(ItemId(SWORD)));  // the first of equals
    EXPECT_FALSE(list[2].worn[0]);
    EXPECT_TRUE(pool.empty());

    // No troop gains from the token, so it goes to the pool.
    rules::ai::give_item_to(*c, list, pool, ItemId(TOKEN));
    EXPECT_EQ(pool, std::vector<std::uint32_t>{TOKEN});
    // A full pool with no troops to wear anything: the pool stays at twelve instead of growing.
    pool.assign(12, HELM);
    std::vector<Troop> none;
    rules::ai::give_item_to(*c, none, pool, ItemId(TOKEN));
    EXPECT_EQ(pool.size(), 12u);
}

TEST(AiRandomGoods, FilledPlacesCountFixedOnesAreLeftOut) {
    Location l = place(LocationKind::Market, {1, 1});
    EXPECT_TRUE(rules::ai::random_goods(l).empty());
    l.shop = rules::world::Shop{};
    using rules::world::Good;
    l.shop->places = {Good{ItemId(1), true}, std::nullopt, Good{ItemId(2), false},
                      Good{ItemId(3), false}};
    // The first number counts filled places, not positions. The fixed item is number 0 and is left
    // out, the empty place is not counted, and items 2 and 3 become 1 and 2 although they stand at
    // positions 2 and 3.
    EXPECT_EQ(rules::ai::random_goods(l),
              (std::vector<std::pair<std::size_t, ItemId>>{{1, ItemId(2)}, {2, ItemId(3)}}));
}

// A new troop is offered the reserve row first, column 3 and then column 2.
TEST(AiFreeSlot, MiddleColumnsFirstUntilFull) {
    const auto c = ai_content();
    using rules::formation::Slot;
    std::vector<Troop> list;
    EXPECT_EQ(rules::ai::free_slot(*c, list), std::optional<Slot>(Slot{Row::Reserve, 3}));
    list.push_back(troop(SOLDIER));
    list.back().slot = {Row::Reserve, 3};
    EXPECT_EQ(rules::ai::free_slot(*c, list), std::optional<Slot>(Slot{Row::Reserve, 2}));
    // The first six keep the slots that `troops` gave them. The others take back columns 1 to 4
    // and the two middle reserve columns, and with these twelve in place no slot is offered.
    std::vector<Troop> full = troops(SOLDIER, 12);
    for (std::uint8_t i = 0; i < 4; ++i) full[6 + i].slot = {Row::Back, std::uint8_t(i + 1)};
    full[10].slot = {Row::Reserve, 2};
    full[11].slot = {Row::Reserve, 3};
    EXPECT_EQ(rules::ai::free_slot(*c, full), std::nullopt);
}

}  // namespace
