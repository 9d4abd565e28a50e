// A world-AI army at a market: where it trades, what its items sell for,
// and which goods it buys for which troop.
#include "rules/ai/trade.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "arrive_world.h"
#include "rules/ai/scores.h"
#include "rules/ai/wear.h"

namespace {

using namespace arrive_test;
using rules::game::Game;
using rules::world::Good;

// Sets one army beside one place with a shop, then checks whether ai_trades lets the two deal,
// what ai_trade pays for the army's items and which goods it buys. The fixture gives the army far
// more gold than the goods here cost, so a test about money has to lower it first. gain_of
// measures an item with the same wear and tactical value functions the rules offer, which lets
// tests assert their premise before they trade.
struct Market {
    Game g = arrive_game();
    std::size_t a;
    std::size_t b = 0;

    explicit Market(std::vector<Troop> list, std::vector<std::uint32_t> goods = {},
                    LocationKind kind = LocationKind::Market)
        : a(add_army(g, std::move(list))) {
        Location l = open_place(kind, {6, 6});
        l.shop.emplace();
        // The flag marks fixed goods; false leaves the item open to purchase by the world AI.
        for (const std::uint32_t item : goods) l.shop->places.push_back(Good{ItemId(item), false});
        g.world.locations.push_back(std::move(l));
        army().gold = 100000;
    }
    Army& army() { return g.world.armies[a]; }
    Location& where() { return g.world.locations[b]; }
};

// The gain in tactical value a troop would get from wearing the item.
std::int32_t gain_of(const Game& g, const Troop& t, std::uint32_t item) {
    // Tried on a copy, so measuring a gain does not dress the troop in the game.
    Troop copy = t;
    if (!rules::ai::wear(*g.content, copy, ItemId(item))) return 0;
    // The difference covers what the troop wears in total, so it is this item's own gain when the
    // troop started bare, as in these tests.
    const auto [bare, now] = rules::ai::tactical_modes(*g.content, copy, 0);
    return now - bare;
}

TEST(AiTrades, TheLivingTradeAtMarketsAndChurchesTheUndeadAtAltars) {
    struct Case {
        std::vector<Troop> troops;
        LocationKind kind;
        bool trades;
    };
    // In the mixed armies the first troop does not suit the place and the second would, and both
    // are refused. An empty army is treated like the living: a market takes it, an altar does not.
    const std::vector<Case> cases{
        {{troop(SOLDIER)}, LocationKind::Market, true},
        {{troop(SOLDIER)}, LocationKind::Church, true},
        {{troop(SOLDIER)}, LocationKind::Altar, false},
        {{troop(ZOMBIE), troop(SOLDIER)}, LocationKind::Market, false},
        {{troop(ZOMBIE)}, LocationKind::Church, false},
        {{troop(ZOMBIE)}, LocationKind::Altar, true},
        {{troop(SOLDIER), troop(ZOMBIE)}, LocationKind::Altar, false},
        {{}, LocationKind::Market, true},
        {{}, LocationKind::Altar, false},
        {{troop(SOLDIER)}, LocationKind::Smithy, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        Market m(cases[k].troops, {}, cases[k].kind);
        EXPECT_EQ(rules::ai::ai_trades(m.g, m.a, m.b), cases[k].trades) << k;
    }
    Market bare({troop(SOLDIER)});
    // A fitting army and a fitting kind of place are not enough without a shop.
    bare.where().shop.reset();
    EXPECT_FALSE(rules::ai::ai_trades(bare.g, bare.a, bare.b));
}

TEST(AiTrades, AHostilePlaceRefusesOnlyArmiesOfTheFourFactions) {
    struct Case {
        std::uint8_t faction;
        std::int8_t regard;
        bool trades;
    };
    // Factions 1 and 2 are turned away at a negative regard and welcome from 0 up; 0 and 5 trade
    // even at -3.
    for (const Case& c : {Case{2, -1, false}, Case{2, 0, true}, Case{1, -1, false},
                          Case{1, 2, true}, Case{0, -3, true}, Case{5, -3, true}}) {
        Market m({troop(SOLDIER)});
        m.army().faction = c.faction;
        m.where().attitude = c.regard;
        // The cast wraps a negative regard, so -1 is stored as 255 and -3 as 253.
        m.where().relations.fill(static_cast<std::uint8_t>(c.regard));
        EXPECT_EQ(rules::ai::ai_trades(m.g, m.a, m.b), c.trades) << int{c.faction};
    }
}

TEST(AiTrade, SellsKnownItemsAtHalfThePlacesPrice) {
    Market m({troop(SOLDIER)});
    m.army().faction = 1;
    // Starting from nothing, the final gold is exactly the proceeds, 1 + 11 = 12.
    m.army().gold = 0;
    m.army().items = {PEBBLE, 999, TOKEN, DUST};
    rules::ai::ai_trade(m.g, m.a, m.b);
    // 3 x 1.1 rounds to 3, halved to 1; 20 x 1.1 = 22, halved to 11.
    EXPECT_EQ(m.army().gold, 12);
    EXPECT_EQ(m.army().items, (std::vector<std::uint32_t>{999, DUST}));
}

TEST(AiTrade, TheFirstTroopGetsAGoodBothWouldGainFrom) {
    Market m({troop(KNIGHT), troop(KNIGHT)}, {SWORD});
    // Both knights are bare and alike, so this premise for the first holds for the second as well,
    // and only their order can decide.
    ASSERT_GE(gain_of(m.g, m.army().troops[0], SWORD), 6);
    const std::int32_t before = m.army().gold;
    rules::ai::ai_trade(m.g, m.a, m.b);
    EXPECT_EQ(m.army().troops[0].worn[0], std::optional{ItemId(SWORD)});
    EXPECT_EQ(m.army().troops[1].worn, Troop{}.worn);
    EXPECT_EQ(m.army().gold, before - 110);
    EXPECT_EQ(m.g.ai_stats.bought, 1u);
    // A sold good leaves an empty place behind; the list is not shortened, so other goods keep
    // their positions.
    EXPECT_EQ(m.where().shop->places[0], std::nullopt);
}

TEST(AiTrade, GoodsLeaveTheShopFromTheLastPositionToTheFirst) {
    // One sword for each knight, with tokens between them. Both tokens must still be at 0 and 2
    // after the purchases.
    Market m({troop(KNIGHT), troop(KNIGHT)}, {TOKEN, SWORD, TOKEN, SWORD});
    rules::ai::ai_trade(m.g, m.a, m.b);
    EXPECT_EQ(m.g.ai_stats.bought, 2u);
    const auto& places = m.where().shop->places;
    EXPECT_EQ(places[0], (Good{ItemId(TOKEN), false}));
    EXPECT_EQ(places[1], std::nullopt);
    EXPECT_EQ(places[2], (Good{ItemId(TOKEN), false}));
    EXPECT_EQ(places[3], std::nullopt);
}

TEST(AiTrade, OnlyGainsOfSixOrMoreAreBought) {
    struct Case {
        std::uint32_t kind;
        std::int32_t gain;
    };
    // A sword is worth 5 to a soldier and 14 to a knight.
    for (const Case& c : {Case{SOLDIER, 5}, Case{KNIGHT, 14}}) {
        Market m({troop(c.kind)}, {SWORD});
        // Fixes the gains on both sides of the threshold of six; shop and gold are the same in
        // both cases.
        ASSERT_EQ(gain_of(m.g, m.army().troops[0], SWORD), c.gain);
        rules::ai::ai_trade(m.g, m.a, m.b);
        EXPECT_EQ(m.g.ai_stats.bought, c.gain >= 6 ? 1u : 0u) << c.kind;
        EXPECT_EQ(m.army().troops[0].worn[0].has_value(), c.gain >= 6) << c.kind;
    }
}

TEST(AiTrade, TheSpareGoldNotTheGoldBoundsThePurchases) {
    Market m({troop(KNIGHT)}, {TOKEN, SWORD});
    m.army().ai.style = rules::ai::Style::Feudal;
    m.army().gold = 115;
    // The sword's price of 110 is within the 115 gold but above what the army counts as spare, so
    // the purchase must fail on the spare gold.
    ASSERT_LT(rules::ai::spare_gold(m.g, m.a), 110);
    rules::ai::ai_trade(m.g, m.a, m.b);
    EXPECT_EQ(m.army().gold, 115);
    EXPECT_EQ(m.g.ai_stats.bought, 0u);
    EXPECT_EQ(m.where().shop->places[1], (Good{ItemId(SWORD), false}));
}

TEST(AiTrade, FixedGoodsAreNotForTheWorldAi) {
    Market m({troop(KNIGHT)});
    // A knight gains 14 from a sword and has ample gold, so the fixed flag alone holds the
    // purchase back.
    m.where().shop->places.push_back(Good{ItemId(SWORD), true});
    rules::ai::ai_trade(m.g, m.a, m.b);
    EXPECT_EQ(m.g.ai_stats.bought, 0u);
}

}  // namespace
