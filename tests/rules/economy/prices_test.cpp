/*
 * Checks the prices asked and paid in trade and for healing or raising squad members.
 * relation_price is tested alone first, as the step that turns a base price and a place's attitude
 * into what the player pays. The later tests go through buy_price, sell_price, heal_price and
 * resurrect_price on a small game from trade_game, where the price percent, the place and the
 * Merchant bonus vary. The last test looks for that bonus in an army instead of the squad.
 */
#include "rules/economy/prices.h"

#include "rules/game/game.h"

#include <gtest/gtest.h>

#include <memory>

#include "../helpers.h"

namespace rules::economy {
namespace {

using content::ItemId;
using content::UnitId;
using ka::data::Bonus;

TEST(RelationPrice, FactorsAndRoundings) {
    // The rows at price 100 show the factors directly, from 1.7 at attitude -3 down to 0.75 at +3.
    // The next rows fall on halves: 5 × 0.9 = 4.5 gives 5 and 15 × 1.1 = 16.5 gives 17, because
    // the stored factors lie slightly high, while 6 × 0.75 is exactly 4.5 and goes to the even 4.
    struct Case {
        std::int32_t price;
        std::int8_t attitude;
        // Ownership overrides the attitude: at -3 a price of 100 becomes 75 instead of 170.
        bool owned;
        // Results beyond the 32-bit range stop at its ends instead of wrapping round.
        std::int32_t expected;
    };
    const Case cases[] = {
        {100, -3, false, 170},
        {100, -2, false, 145},
        {100, -1, false, 125},
        {100, 0, false, 110},
        {100, 1, false, 100},
        {100, 2, false, 90},
        {100, 3, false, 75},
        // The stored 0.9 lies above 0.9; 1.1 above 1.1; 6 × 0.75 is a tie.
        {5, 2, false, 5},
        {15, 0, false, 17},
        {6, 3, false, 4},
        {250, -2, false, 362},
        // Outside -3..+3 the price stays; a place of the player's is +3.
        {100, 4, false, 100},
        {100, -4, false, 100},
        {100, -3, true, 75},
        // A negative price rounds by magnitude and keeps its sign.
        {-6, 3, false, -4},
        {-100, -3, false, -170},
        {INT32_MAX, -3, false, INT32_MAX},
        {INT32_MIN, -3, false, INT32_MIN},
        {0, -3, false, 0},
    };
    for (const auto& c : cases) {
        // An int8_t would be printed as a character, so the attitude is widened to show as a
        // number.
        EXPECT_EQ(relation_price(c.price, c.attitude, c.owned), c.expected)
            << c.price << " at " << int(c.attitude) << (c.owned ? " owned" : "");
    }
}

// The hero (kind 1), a Merchant (kind 2, cost 60) and a plain kind 3 (cost
// 100, 40 hits); items 1 (cost 100), 2 (cost 1), 3 (cost 2), 4 (cost 100,
// carries Merchant).
game::Game trade_game(bool merchant_item = false, std::int32_t price_percent = 120) {
    auto kind = [](std::uint32_t id, std::int32_t cost, std::int32_t hits) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.cost = cost;
        u.hits = hits;
        return u;
    };
    auto merchant = kind(2, 60, 10);
    merchant.bonus = Bonus(Bonus::Merchant);
    auto priced = [](std::uint32_t id, std::int32_t cost) {
        auto a = rules_test::item(id, "Item " + std::to_string(id));
        a.cost = cost;
        return a;
    };
    auto charm = priced(4, 100);
    charm.bonus = Bonus(Bonus::Merchant);
    content::ExperimentalRules rules;
    // Without this rule the bonus on item 4 has no effect on prices; with it the item counts like
    // a Merchant in the squad.
    rules.merchant_item = merchant_item;
    auto c = rules_test::content_of({kind(1, 0, 30), merchant, kind(3, 100, 40)},
                                    {priced(1, 100), priced(2, 1), priced(3, 2), charm})
                 .with_experimental(rules);
    // The percent must be set before the content moves into the shared pointer, which holds it as
    // const.
    c.set_price_percent(price_percent);
    game::Game g;
    g.content = std::make_shared<const content::Content>(std::move(c));
    g.squad = {units::Unit::make(*g.content, UnitId(1), formation::Row::Front, 2)};
    return g;
}

void add_unit(game::Game& g, std::uint32_t kind, std::int32_t hp) {
    auto u = units::Unit::make(*g.content, UnitId(kind), formation::Row::Back, 2);
    // The hit points are written after the unit is made, so a test can ask for a hurt unit or,
    // with zero or less, a fallen one. The unit lands at index 1, behind the hero.
    u.hp = hp;
    g.squad.push_back(u);
}

TEST(TradePrices, ByPlaceAndTradeBonus) {
    struct Case {
        const char* what;
        std::optional<std::int8_t> attitude;  // none: outside any location
        bool owned;
        // Kind 2 has 10 hits, so 10 is unhurt and 0 is dead. Both give the same prices: a fallen
        // Merchant still counts.
        std::optional<std::int32_t> merchant_hp;  // a Merchant in the squad
        bool charm;                               // a Merchant item in the pack
        bool merchant_item;
        // At attitude 0 item 1 costs 110. The Merchant takes off 30%, which is 33, leaving 77, and
        // raises the sale from 30 to 45. Having both the unit and the charm gives the same 77, so
        // the discount is not applied twice.
        std::int32_t buy;
        std::int32_t sell;
    };
    const Case cases[] = {
        {"outside any location", std::nullopt, false, std::nullopt, false, false, 75, 30},
        {"hostile town", -3, false, std::nullopt, false, false, 170, 30},
        {"own town", -3, true, std::nullopt, false, false, 75, 30},
        {"merchant in the squad", 0, false, 10, false, false, 77, 45},
        {"fallen merchant", 0, false, 0, false, false, 77, 45},
        {"charm with the rule off", 0, false, std::nullopt, true, false, 110, 30},
        {"charm with the rule on", 0, false, std::nullopt, true, true, 77, 45},
        {"both count once", 0, false, 10, true, true, 77, 45},
    };
    for (const auto& c : cases) {
        game::Game g = trade_game(c.merchant_item);
        // Without an attitude no location is added and none is current, and the buyer then pays
        // 75, as in an own town.
        if (c.attitude) {
            world::Location l;
            l.attitude = *c.attitude;
            if (c.owned) l.owner = world::PlayerOwner{};
            g.world.locations.push_back(l);
            g.location = 0;
        }
        if (c.merchant_hp) add_unit(g, 2, *c.merchant_hp);
        // An empty cell and an item the content does not know come before the charm, so the search
        // has to pass over both to find it.
        if (c.charm) g.pack.cells = {std::nullopt, ItemId(9), ItemId(4)};
        EXPECT_EQ(buy_price(g, ItemId(1)), c.buy) << c.what;
        EXPECT_EQ(sell_price(g, ItemId(1)), c.sell) << c.what;
    }
}

TEST(TradePrices, DiscountAndSaleArithmetic) {
    // Selling depends on the percent: item 1 brings 30 at 120% and 25 at 100%.
    game::Game g = trade_game(false, 100);
    g.world.locations.push_back(world::Location{});
    g.location = 0;
    // Attitude 1 leaves prices as they are, so the purchases below show the discount alone.
    g.world.locations[0].attitude = 1;
    EXPECT_EQ(sell_price(g, ItemId(1)), 25);  // the demo's 100%
    add_unit(g, 2, 10);
    // The 30% off truncates: 2 and 1 stay; 2 sells for 0 + 0.
    EXPECT_EQ(buy_price(g, ItemId(3)), 2);
    EXPECT_EQ(buy_price(g, ItemId(2)), 1);
    // At 100% a sale brings a quarter of the cost. For a cost of 2 that truncates to 0, and the
    // Merchant's extra half of 0 adds nothing.
    EXPECT_EQ(sell_price(g, ItemId(3)), 0);
    // Unknown items cost nothing.
    EXPECT_EQ(buy_price(g, ItemId(77)), 0);
    EXPECT_EQ(sell_price(g, ItemId(77)), 0);
}

// A cost of 1 is too little for a sale and a cost of 2 is enough. An unknown item cannot be sold.
TEST(TradePrices, WhatCanBeSold) {
    const game::Game g = trade_game();
    EXPECT_TRUE(can_sell(g, ItemId(1)));
    EXPECT_FALSE(can_sell(g, ItemId(2)));
    EXPECT_TRUE(can_sell(g, ItemId(3)));
    EXPECT_FALSE(can_sell(g, ItemId(77)));
}

TEST(SquadPrices, HealAndRaise) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::int32_t hp;
        // No value means the service does not apply, which differs from a price of 0: the fallen
        // free kind can be raised for nothing. In these rows heal and raise never both have a
        // price.
        std::optional<std::int32_t> heal;
        std::optional<std::int32_t> raise;
    };
    // Kind 3: cost 100, 40 hits. Healing: missing × 50 × 100 / (120 × 40);
    // raising 100 × 300 / 120.
    const Case cases[] = {
        {"one hit point missing", 3, 39, 1, std::nullopt}, {"half hurt", 3, 20, 21, std::nullopt},
        {"unhurt", 3, 40, std::nullopt, std::nullopt},     {"fallen", 3, 0, std::nullopt, 250},
        {"fallen, free kind", 1, -5, std::nullopt, 0},
    };
    // With 20 hits missing, 20 × 50 × 100 / 4800 is about 20.8 and becomes 21, while one missing
    // hit gives about 1.04 and becomes 1, so the price goes to the nearest whole number.
    for (const auto& c : cases) {
        game::Game g = trade_game();
        add_unit(g, c.kind, c.hp);
        const auto heal = heal_price(g, 1);
        const auto raise = resurrect_price(g, 1);
        EXPECT_EQ(heal ? std::optional(heal->first) : std::nullopt, c.heal) << c.what;
        EXPECT_EQ(raise ? std::optional(raise->first) : std::nullopt, c.raise) << c.what;
        // Index 2 lies just past the hero and the added unit.
        EXPECT_FALSE(heal_price(g, 2).has_value()) << c.what;
        EXPECT_FALSE(resurrect_price(g, 2).has_value()) << c.what;
    }
}

TEST(Abilities, ArmyTroopsAtTheirLevel) {
    const game::Game g = trade_game();
    world::Army a;
    world::Troop t;
    t.unit = UnitId(3);
    t.level = 0;
    a.troops = {t};
    EXPECT_FALSE(army_has(*g.content, a, Bonus::Merchant));
    t.unit = UnitId(2);
    // Far more than kind 2's 10 hits. The list already holds its own copy of the first troop, so
    // changing t here leaves that one alone.
    t.hurt = 1000;  // health plays no part
    a.troops.push_back(t);
    EXPECT_TRUE(army_has(*g.content, a, Bonus::Merchant));
}

}  // namespace
}  // namespace rules::economy
