/*
 * Checks how prices are split into bands and how a shop's shelf is refilled. The restocking tests
 * build a game whose location 0 holds a shop, over a small invented catalogue, call restock_market
 * on index 0 and read the goods left on the shelf. The shop's timer against the game clock decides
 * whether a refill is due, and the state of the game's random generator shows whether anything was
 * drawn. The catalogue's item numbers matter, since several checks look for particular ones.
 */
#include "rules/economy/market.h"

#include "rules/game/game.h"
#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace rules::economy {
namespace {

using namespace game::timeflow_test;
using ka::data::ArtefactType;
using world::LocationKind;

ka::data::ArtefactDef good(std::uint32_t id, ArtefactType type, std::int32_t cost,
                           std::optional<ka::data::MagicSchool> school = std::nullopt) {
    ka::data::ArtefactDef a = rules_test::item(id, "i" + std::to_string(id));
    a.artefact_type = type;
    a.cost = cost;
    a.magic = school;
    return a;
}

std::shared_ptr<const content::Content> wares() {
    std::vector<ka::data::ArtefactDef> items;
    for (std::uint32_t id = 1; id <= 40; ++id) {
        // The remainder by 4 picks the type: item 1 is an amulet, 2 a helm, 3 a potion and 4 a
        // ring, ten of each in all. Costs run from 20 to 800.
        const ArtefactType types[] = {ArtefactType::Ring, ArtefactType::Amulet, ArtefactType::Helm,
                                      ArtefactType::Potion};
        items.push_back(good(id, types[id % 4], static_cast<std::int32_t>(20 * id)));
    }
    // Items 41 and 42 are there to be refused: the market must not stock the first, nor the church
    // the second.
    items.push_back(good(41, ArtefactType::Amulet, 150));
    items.push_back(good(42, ArtefactType::Ring, 200, ka::data::MagicSchool::Death));
    // These five numbers are what the town test counts as specials. Being of type Item, they must
    // not turn up in a church, market or smithy.
    for (const std::uint32_t id : {95u, 96u, 97u, 114u, 115u}) {
        items.push_back(good(id, ArtefactType::Item, 100));
    }
    for (const std::uint32_t id : {98u, 99u, 100u}) {
        items.push_back(good(id, ArtefactType::Potion, 30));
    }
    return std::make_shared<const content::Content>(
        rules_test::content_of(content_with()->units(), items));
}

// Clock and timer both default to 720, so a refill is due at once unless a test changes one of
// them. The places start out empty.
game::Game shop_game(LocationKind kind, std::uint64_t random, std::size_t places,
                     double clock = 720) {
    game::Game g = game_in(grass(map::Grid::Square, 8, 6, clock), {1, 1}, wares());
    world::Location l;
    l.kind = kind;
    l.anchor = {6, 4};
    world::Shop s;
    s.places.resize(places);
    // The number of goods wanted, as long as there are places: 4 gives four goods on a shelf of
    // six.
    s.random = random;
    s.price = {5, 1000};
    s.timer = 720;
    l.shop = s;
    g.world.locations = {l};
    return g;
}

// Lists the goods in place order without the empty places, so its size is the number of goods and
// an index into it is not a place number.
std::vector<std::uint32_t> shelf(const game::Game& g) {
    std::vector<std::uint32_t> out;
    for (const auto& p : g.world.locations[0].shop->places) {
        if (p) out.push_back(p->item.value);
    }
    return out;
}

TEST(PriceBand, FromDearToCheap) {
    // 100 to 280: W = 180, A = 2.
    EXPECT_EQ(price_band(1, 5, 100, 280, false, false, 280), (std::pair{280, 190}));
    // The last argument is where the band before ended: the first stops at 190, so the second
    // starts there. The first band starts at the highest price, 280, even when 0 is passed, and
    // the fifth of five stops at the lowest, 100.
    EXPECT_EQ(price_band(2, 5, 100, 280, false, false, 190), (std::pair{190, 154}));
    EXPECT_EQ(price_band(5, 5, 100, 280, false, false, 120), (std::pair{120, 100}));
    EXPECT_EQ(price_band(1, 1, 100, 280, false, false, 0), (std::pair{280, 100}));
    // After a widened band the upper bound is worked out again.
    EXPECT_EQ(price_band(2, 5, 100, 280, false, true, 0), (std::pair{244, 154}));
}

TEST(RestockMarket, WhenTheTimerIsDue) {
    // A timer of 0 means no restocking at all, not one long overdue. At clock 720 a timer of 720
    // is just due and 721 is not yet.
    const std::pair<std::uint64_t, bool> cases[] = {{0, false}, {720, true}, {721, false}};
    for (const auto& [timer, restocks] : cases) {
        game::Game g = shop_game(LocationKind::Smithy, 4, 6);
        g.world.locations[0].shop->timer = timer;
        const auto before = g.rng.state;
        restock_market(g, 0);
        EXPECT_EQ(shelf(g).size(), restocks ? 4u : 0u) << timer;
        // A refill that is not due must leave the random generator alone, or later draws in the
        // game would shift.
        EXPECT_EQ(g.rng.state != before, restocks) << timer;
        EXPECT_EQ(g.world.locations[0].shop->timer, restocks ? 1440u : timer);
    }
}

TEST(RestockMarket, ATownSetsItsOwnWaresAside) {
    struct Case {
        std::uint64_t random;
        std::size_t fixed;
        std::size_t specials, potions, total;
    };
    // The total equals the wanted number in both cases, so the two goods placed beforehand do not
    // add to it. Going from 10 to 20 wanted raises the specials from 0 to 1 and the town's potions
    // from 2 to 4.
    const Case cases[] = {{10, 2, 0, 2, 10}, {20, 0, 1, 4, 20}};
    for (const auto& c : cases) {
        game::Game g = shop_game(LocationKind::Town, c.random, 24);
        auto& places = g.world.locations[0].shop->places;
        for (std::size_t i = 0; i < c.fixed; ++i)
            places[20 + i] = world::Good{content::ItemId{1}, true};
        restock_market(g, 0);
        std::size_t specials = 0, potions = 0;
        for (const auto id : shelf(g)) {
            specials += id == 95 || id == 96 || id == 97 || id == 114 || id == 115;
            // Only items 98 to 100 count here; ordinary potions such as item 3 do not.
            potions += id >= 98 && id <= 100;
        }
        EXPECT_EQ(specials, c.specials) << c.random;
        EXPECT_EQ(potions, c.potions) << c.random;
        EXPECT_EQ(shelf(g).size(), c.total) << c.random;
    }
}

TEST(RestockMarket, WhatEachBuildingSells) {
    for (const auto kind : {LocationKind::Church, LocationKind::Market, LocationKind::Smithy}) {
        game::Game g = shop_game(kind, 10, 10);
        // Lowers the highest price to 400, which brings the limit of two of a kind into force.
        g.world.locations[0].shop->price = {5, 400};
        restock_market(g, 0);
        std::map<std::uint32_t, int> seen;
        for (const auto id : shelf(g)) {
            const auto& def = g.content->item(content::ItemId{id});
            ++seen[id];
            EXPECT_NE(def.artefact_type, ArtefactType::Item);
            if (kind == LocationKind::Church) {
                EXPECT_TRUE(def.artefact_type == ArtefactType::Amulet ||
                            def.artefact_type == ArtefactType::Potion);
                EXPECT_NE(id, 42u);
            }
            if (kind == LocationKind::Market) {
                EXPECT_NE(def.artefact_type, ArtefactType::Potion);
                EXPECT_NE(id, 41u);
            }
        }
        // At most twice at a highest price of 500 or less.
        for (const auto& [id, n] : seen) EXPECT_LE(n, 2) << id;
    }
}

TEST(RestockMarket, UnknownItemsLeaveTheShelfEvenWhenNotDue) {
    game::Game g = shop_game(LocationKind::Smithy, 4, 3);
    auto& shop = *g.world.locations[0].shop;
    // A timer of 0 rules out a refill, so a change on the shelf can come only from the clearing of
    // unknown items.
    shop.timer = 0;
    shop.places[0] = world::Good{content::ItemId{5}, false};
    // The content has no item 999. It goes although its flag is set, while the known item 5 stays.
    shop.places[1] = world::Good{content::ItemId{999}, true};
    restock_market(g, 0);
    EXPECT_EQ(shelf(g), std::vector<std::uint32_t>{5});

    // A location without a shop draws nothing.
    g.world.locations[0].shop.reset();
    const auto before = g.rng.state;
    restock_market(g, 0);
    EXPECT_EQ(g.rng.state, before);
}

}  // namespace
}  // namespace rules::economy
