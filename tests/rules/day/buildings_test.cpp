/*
 * Checks what happens when the hero enters, re-enters or waits at a building: the events reported,
 * first visits, village offers, tribute, defence bonuses and market goods. Most tests build a
 * fresh game with in_village, adjust it per table row, enter through the enter helper, then
 * compare events and game state. Offers depend on random draws, so those tests set the generator's
 * state just before entering and compare the bounds of the draws made, which shows how far the
 * choice of offer got. An entry that makes an offer leaves the tribute in place, and a later entry
 * collects it. The recording hook and the draw trace are global, so they are reset around each
 * fixture test.
 */
#include "rules/day/buildings.h"

#include "rules/economy/tribute.h"
#include "rules/game/field.h"
#include "rules/game/start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rules::game {
namespace {

using namespace rules_test::field;
using economy::VillageOffer;
using world::LocationKind;

class Buildings : public ::testing::Test {
  protected:
    // A fresh Hook on both sides of a test keeps an installed tape or a changed action depth from
    // reaching the next one.
    void SetUp() override { recording::hook::HOOK.slot() = recording::hook::Hook{}; }
    void TearDown() override {
        recording::hook::HOOK.slot() = recording::hook::Hook{};
        rng::trace::stop();
    }
};

// Every place in these tests goes on this tile. The defence test also relies on the hero standing
// here, since it never sets g.location.
constexpr Tile HERE{2, 3};

// The hero stands in a village that has gathered 40 gold and 6 mana.
Game in_village(Game g = field_game()) {
    world::Location v = place(LocationKind::Village, HERE, 20);
    v.tribute_gold = 40;
    v.tribute_mana = 6;
    g.location = add_place(g, std::move(v));
    return g;
}

// Requires g.location to be set, as it is dereferenced unchecked. The events come back in the
// order the entry appended them.
std::vector<Event> enter(Game& g, bool arriving = false) {
    std::vector<Event> out;
    enter_building(g, *g.location, arriving, out);
    return out;
}

// Keeps only the upper bound of each traced draw, not its result. That is enough to tell which
// candidates were tried, because the bounds follow a fixed order.
std::vector<std::int32_t> bounds_drawn() {
    std::vector<std::int32_t> out;
    for (const auto& d : rng::trace::take()) out.push_back(d.n);
    return out;
}

std::size_t first_visits(const Game& g) {
    // With no chapter yet, back() would be undefined, so an empty chronicle counts as no visits.
    // Otherwise only the latest chapter is counted.
    if (g.chronicle.chapters.empty()) return 0;
    const auto& entries = g.chronicle.chapters.back().entries;
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(),
        [](const auto& e) { return std::holds_alternative<chronicle::FirstVisit>(e.kind); }));
}

TEST(StopsHero, SpellsAndOutcomesThatShowOrChangeSomething) {
    using namespace events;
    // The two Fired rows differ only in their flag, so the flag alone decides there. Losses differ
    // by sort: lost units stop the hero, lost items do not.
    const std::pair<Event, bool> cases[] = {
        {EventSpell{4}, true},
        {EventOutcome{Fired{1, true}}, true},
        {EventOutcome{Fired{1, false}}, false},
        {EventOutcome{ItemsLost{1, {3}}}, false},
        {EventOutcome{UnitsLost{1, {3}}}, true},
        {EventOutcome{MeetingArmy{1, 2}}, false},
        {EventOutcome{Question{1}}, true},
        {EventOutcome{Declined{1}}, false},
        {EventOutcome{QuestAdded{1}}, false},
        {EventOutcome{QuestCompleted{1, 2}}, false},
        {EventOutcome{Victory{1}}, true},
        {EventOutcome{Defeat{1}}, true},
        {EventOutcome{LoopGuard{}}, false},
        {EventOutcome{ChainCut{1}}, false},
        {Arrived{0}, false},
    };
    for (const auto& [event, stops] : cases) {
        // The printed index names the Event alternative, so all EventOutcome rows show the same
        // number on failure.
        EXPECT_EQ(stops_hero(event), stops) << event.index();
    }
}

TEST_F(Buildings, FirstVisitsAreNotedExceptOnBridgesAndObelisks) {
    const std::pair<LocationKind, bool> cases[] = {
        {LocationKind::StoneBridge, false}, {LocationKind::WoodenBridge, false},
        {LocationKind::Obelisk, false},     {LocationKind::Town, true},
        {LocationKind::Castle, true},       {LocationKind::Ruins, true},
    };
    for (const auto& [kind, noted] : cases) {
        Game g = field_game();
        g.location = add_place(g, place(kind, HERE, 9));
        const auto out = enter(g);
        EXPECT_EQ(out, (std::vector<Event>{Arrived{0}})) << int(kind);
        // The second entry proves that a visit is noted once: the count stays at 1 for a town and
        // at 0 for a bridge.
        enter(g);
        EXPECT_EQ(first_visits(g), noted ? 1u : 0u) << int(kind);
    }
}

TEST_F(Buildings, EntryForgetsTheHerosCleanContacts) {
    Game g = in_village();
    // Without tribute the village makes no offer and collects nothing, so the entry's effect on
    // the armies is tested alone.
    g.world.locations[0].tribute_gold = 0;
    g.world.locations[0].tribute_mana = 0;
    add_army(g, {7, 7}, {troop(BANDIT)}, 7);
    add_army(g, {8, 7}, {troop(BANDIT)}, 0, 0);
    g.world.armies[0].mind.clean = {0, 5};
    g.world.armies[1].mind.clean = {5, 9};
    enter(g);
    // From {0, 5} only 0 is forgotten and 5 stays, while the second army's {5, 9} is emptied
    // completely.
    EXPECT_EQ(g.world.armies[0].mind.clean, (std::set<std::uint32_t>{5}));
    EXPECT_TRUE(g.world.armies[1].mind.clean.empty());
}

// The first seed whose draws pass the blessing's chance and roll `roll`,
// with the innkeeper's and the priest's chances hit too when asked.
std::uint32_t blessing_seed(std::int32_t roll, bool every_chance = false) {
    for (std::uint32_t seed = 1;; ++seed) {
        rng::Rng r{seed};
        // Both draws are stored before either is tested, so the generator always advances by two.
        // A short-circuited test could skip the second draw, and the later ones would no longer
        // line up with the village's own order of 2, 3, 6, 5.
        const bool first = r.random(2) == 0;
        const bool second = r.random(3) == 0;
        if (every_chance && !(first && second)) continue;
        // The roll is drawn only after the chance hits, as in the village. The loop has no upper
        // limit, so roll must be one that random(5) can give, 0 to 4.
        if (r.random(6) == 0 && r.random(5) == roll) return seed;
    }
}

TEST_F(Buildings, VillageOfferKinds) {
    struct Case {
        const char* what;
        std::uint32_t seed;
        std::function<void(Game&)> set;
        VillageOffer offer;
        // Expected bounds in order: 2 for the innkeeper, 3 for the priest, 6 for the blessing, 6
        // for the furs, 6 for the witch. The blessing and the witch add a 5 for their roll once
        // their chance hits. A candidate draws even if its other conditions fail, and the list
        // ends at the one offered: {2, 3, 6, 6} is the furs after the blessing missed.
        std::vector<std::int32_t> draws;
    };
    auto unpaid_and_broke = [](Game& g) {
        for (auto& u : g.squad) u.unpaid = true;
    };
    auto wounded = [](Game& g) {
        g.squad[0].hp = 10;
        g.squad[1].hp = 10;
    };
    auto witch = [](Game& g) {
        g.gold = 10;
        g.spells = {1, 3, 5};
    };
    // Seeds: 1729 hits every chance; 8 the first two; 9 Innkeeper and Furs;
    // 5 Innkeeper and Witch.
    const Case cases[] = {
        {"unpaid and broke", 1729, unpaid_and_broke, VillageOffer::Innkeeper, {2}},
        {"paid up: the priest still draws", 8, wounded, VillageOffer::Priest, {2, 3}},
        {"nothing to heal",
         blessing_seed(0, true),
         [](Game&) {},
         VillageOffer::Blessing,
         {2, 3, 6, 5}},
        {"furs", 9, [](Game&) {}, VillageOffer::Furs, {2, 3, 6, 6}},
        {"witch", 5, witch, VillageOffer::Witch, {2, 3, 6, 6, 6, 5}},
    };
    for (const Case& c : cases) {
        Game g = in_village();
        c.set(g);
        // The state is set after the row's changes and right before the entry, so the first traced
        // draw is the innkeeper's.
        g.rng.state = c.seed;
        rng::trace::start();
        const auto out = enter(g);
        EXPECT_EQ(bounds_drawn(), c.draws) << c.what;
        ASSERT_TRUE(g.offer) << c.what;
        EXPECT_EQ(g.offer->second, c.offer) << c.what;
        EXPECT_EQ(g.offer->first, 0u);
        // Remembering the village is what stops it from offering again on the next entry, while
        // last_offer blocks the same kind.
        EXPECT_EQ(g.offered_at, std::optional<LocationIndex>(0));
        EXPECT_EQ(g.last_offer, c.offer);
        const bool rolled = c.offer == VillageOffer::Witch || c.offer == VillageOffer::Blessing;
        EXPECT_TRUE(g.offer_roll >= 0 && g.offer_roll <= 4);
        // The innkeeper, the priest and the furs make no roll, so the field must read 0 for them.
        if (!rolled) {
            EXPECT_EQ(g.offer_roll, 0) << c.what;
        }
        // No tribute on the entry that made the offer.
        EXPECT_EQ(out, (std::vector<Event>{Arrived{0}})) << c.what;
        EXPECT_EQ(g.world.locations[0].tribute_gold, 40);
    }
}

// The blessing draws its roll once it passes its chance and is offered only
// for a spell of the content that helps the hero's side; a roll that names
// none is spent and the next candidates are tried.
TEST_F(Buildings, ABlessingNamesASpellForTheHerosSide) {
    // Only the target of spell 5 varies between the contents built here, so a different result can
    // come from nothing else. Roll 0 names spell 3 and roll 1 names spell 5.
    auto with_spell_5 = [](ka::data::SpellTarget target) {
        auto rust = spell(5, "Fifth");
        rust.target = target;
        return field_content({}, {}, {}, std::vector{spell(1, "Heal"), spell(3, "Bless"), rust});
    };
    const struct {
        const char* what;
        std::int32_t roll;
        std::shared_ptr<const content::Content> content;
        bool offered;
        std::vector<std::int32_t> draws;
    } cases[] = {
        {"roll 0, spell 3", 0, field_content(), true, {2, 3, 6, 5}},
        {"roll 1, no spell 5", 1, field_content(), false, {2, 3, 6, 5, 6, 6}},
        {"roll 1, spell 5 for the hero",
         1,
         with_spell_5(ka::data::SpellTarget::Hero),
         true,
         {2, 3, 6, 5}},
        {"roll 1, spell 5 against the enemy",
         1,
         with_spell_5(ka::data::SpellTarget::Enemy),
         false,
         {2, 3, 6, 5, 6, 6}},
    };
    for (const auto& c : cases) {
        Game g = in_village(field_game(c.content));
        // A full pack rules out the furs whatever their draw gives, so after a spent blessing the
        // entry ends with no offer.
        g.pack.cells.assign(3, content::ItemId(FURS));  // no room for furs
        g.rng.state = blessing_seed(c.roll);
        rng::trace::start();
        enter(g);
        EXPECT_EQ(bounds_drawn(), c.draws) << c.what;
        if (c.offered) {
            ASSERT_TRUE(g.offer) << c.what;
            EXPECT_EQ(g.offer->second, VillageOffer::Blessing) << c.what;
            EXPECT_EQ(g.offer_roll, c.roll) << c.what;
        } else {
            // The draws {2, 3, 6, 5, 6, 6} show the blessing passing its chance and rolling, then
            // the furs and the witch each being tried and failing.
            EXPECT_FALSE(g.offer) << c.what;
            EXPECT_FALSE(g.last_offer) << c.what;
        }
    }
}

TEST_F(Buildings, NoOfferTwiceInARowNeitherFromTheVillageNorOfTheKind) {
    Game g = in_village();
    for (auto& u : g.squad) u.unpaid = true;
    g.rng.state = 1729;
    enter(g);
    ASSERT_EQ(g.last_offer, VillageOffer::Innkeeper);

    // The same village again: no draw, no offer, and the tribute comes in.
    rng::trace::start();
    const auto again = enter(g);
    EXPECT_TRUE(bounds_drawn().empty());
    EXPECT_FALSE(g.offer);
    EXPECT_EQ(again, (std::vector<Event>{Arrived{0}, Tributed{0, Gold{40}, 6}}));
    EXPECT_EQ(g.gold, 40);
    EXPECT_EQ(g.mana, 6);
    EXPECT_FALSE(g.offered_at);  // collecting clears it

    // Collecting freed the village to offer again: the innkeeper would fit,
    // but it was the last kind.
    g.world.locations[0].tribute_gold = 40;
    // The 40 gold just collected is taken away again so that the hero is broke and the innkeeper's
    // condition holds. Only the rule against repeating a kind can then turn him down.
    g.gold = 0;
    g.rng.state = blessing_seed(0, true);
    enter(g);
    ASSERT_TRUE(g.offer);
    EXPECT_EQ(g.offer->second, VillageOffer::Blessing);

    // Every candidate failing clears the last kind.
    g.offered_at.reset();
    g.rng.state = 1;  // misses the innkeeper's chance
    for (auto& u : g.squad) {
        for (auto& s : u.spells) s = units::SpellSlot{3, 1u << 30};  // four blessings each
    }
    g.pack.cells.assign(3, content::ItemId(FURS));
    // Tracing starts anew so that only this entry's draws are compared. The missing 5 shows that
    // neither the blessing nor the witch got as far as a roll.
    rng::trace::start();
    enter(g);
    EXPECT_EQ(bounds_drawn(), (std::vector<std::int32_t>{2, 3, 6, 6, 6}));
    EXPECT_FALSE(g.offer);
    EXPECT_FALSE(g.last_offer);
}

TEST_F(Buildings, OnlyAReadyVillageWithGoldOffers) {
    struct Case {
        const char* what;
        std::function<void(Game&)> set;
    };
    const Case cases[] = {
        {"no gold gathered", [](Game& g) { g.world.locations[0].tribute_gold = 0; }},
        {"not a village", [](Game& g) { g.world.locations[0].kind = LocationKind::Town; }},
        {"a rogue hero collects nothing",
         [](Game& g) {
             // The content is shared and const, so the row changes a copy of the units and swaps
             // in a whole new Content instead of editing the old one.
             auto units = g.content->units();
             units[0].nature = ka::data::Nature::Rogue;
             g.content = std::make_shared<const content::Content>(
                 units, g.content->items(), g.content->spells(), g.content->globals(), false, 4);
         }},
    };
    for (const Case& c : cases) {
        Game g = in_village();
        c.set(g);
        // This seed hits every chance, so an empty trace means the candidates were never reached,
        // not that they missed.
        g.rng.state = 1729;
        rng::trace::start();
        enter(g);
        EXPECT_TRUE(bounds_drawn().empty()) << c.what;
        EXPECT_FALSE(g.offer) << c.what;
    }
}

TEST_F(Buildings, HeroDefenceOfHisOwnAndOfFriendlyBuildings) {
    struct Case {
        const char* what;
        world::Owner owner;
        std::int8_t attitude;
        std::int32_t defence;
        std::int32_t strength;  // hero_strength_bd
        std::int32_t standing;  // hero_building_defence
    };
    // In his own castle the standing defence is the garrison's value as it is, while
    // hero_strength_bd does not go below zero: -5 gives 0 and -5, 40 gives 40 and 40. A friendly
    // neutral building adds only to the standing defence, and a hostile one adds to neither.
    const Case cases[] = {
        {"own castle, negative", world::PlayerOwner{}, 0, -5, 0, -5},
        {"own castle", world::PlayerOwner{}, 0, 40, 40, 40},
        {"friendly neutral", world::NeutralOwner{}, 1, 30, 0, 30},
        {"hostile", world::NeutralOwner{}, -1, 30, 0, 0},
    };
    for (const Case& c : cases) {
        // Installed anew for each row, so that the check for exactly one recorded input counts
        // this row's window alone.
        Tape* tape = install_tape();
        Game g = field_game();
        world::Location l = place(LocationKind::Castle, HERE, 31);
        l.owner = c.owner;
        l.attitude = c.attitude;
        l.garrison_defence = c.defence;
        add_place(g, std::move(l));  // found by the hero's tile
        army_window_opened(g);
        EXPECT_EQ(g.hero_strength_bd, c.strength) << c.what;
        EXPECT_EQ(hero_building_defence(g), c.standing) << c.what;
        ASSERT_EQ(tape->inputs.size(), 1u);
        EXPECT_EQ(tape->inputs[0].action,
                  recording::actions::PlayerAction(recording::actions::ArmyWindowOpened{}));
    }
    EXPECT_EQ(hero_building_defence(field_game()), 0);  // open ground
}

TEST_F(Buildings, ReentryWaitsForTheScreensAndTheEngine) {
    struct Case {
        const char* what;
        std::function<void(Game&)> set;
        bool enters;
    };
    const Case cases[] = {
        {"free to enter", [](Game&) {}, true},
        {"a map event is pending",
         [](Game& g) {
             g.script.emplace();
             (*g.script)->saved.pending = 3;
         },
         false},
        {"events still held",
         [](Game& g) {
             g.held.push_back({0, Arrived{1}});
         },
         false},
        {"on no location", [](Game& g) { g.location.reset(); }, false},
    };
    for (const Case& c : cases) {
        Game g = in_village();
        g.world.locations[0].tribute_gold = 0;
        g.world.locations[0].tribute_mana = 0;
        c.set(g);
        const auto out = reenter_building(g);
        // A completed entry reports at least Arrived, so an empty list means the entry was
        // refused.
        EXPECT_EQ(!out.empty(), c.enters) << c.what;
        // The depth must return to zero on refusals too, or later actions would look nested inside
        // this one.
        EXPECT_EQ(recording::hook::HOOK.slot().action_depth, 0u);
    }
}

TEST_F(Buildings, WaitingEntryIsTakenOnlyWhenNothingStandsInTheWay) {
    struct Case {
        const char* what;
        std::function<void(Game&)> set;
        bool enters;
        bool still_waiting;
    };
    // Obstacles that can pass, a foe or a pending map event, keep the entry waiting. An ended map
    // or a hero who has left makes it pointless, so it is dropped without entering.
    const Case cases[] = {
        {"enters", [](Game&) {}, true, false},
        {"a battle foe keeps it waiting", [](Game& g) { g.foe = Army{0}; }, false, true},
        {"a pending map event keeps it waiting",
         [](Game& g) {
             g.script.emplace();
             (*g.script)->saved.pending = 3;
         },
         false, true},
        {"a map that ended drops it",
         [](Game& g) {
             g.script.emplace();
             (*g.script)->saved.ended = events::EventOutcome{events::Defeat{2}};
         },
         false, false},
        {"the hero moved on", [](Game& g) { g.location.reset(); }, false, false},
    };
    for (const Case& c : cases) {
        Game g = in_village();
        g.world.locations[0].tribute_gold = 0;
        g.world.locations[0].tribute_mana = 0;
        // Names the village the hero stands in, so the first row can enter without further setup.
        g.waiting_entry = 0;
        c.set(g);
        const auto out = enter_waiting_building(g);
        EXPECT_EQ(!out.empty(), c.enters) << c.what;
        EXPECT_EQ(g.waiting_entry.has_value(), c.still_waiting) << c.what;
    }
}

TEST_F(Buildings, MarketGoodsWhereTheHeroStands) {
    Game g = field_game();
    EXPECT_EQ(market_here(g), std::nullopt);  // on no location
    world::Location town = place(LocationKind::Town, HERE, 3);
    g.location = add_place(g, town);
    EXPECT_EQ(market_here(g), std::nullopt);  // no shop
    world::Shop shop;
    // Gaps before and between the goods check that empty places are skipped and the order is kept,
    // giving RING, then FURS.
    shop.places = {std::nullopt, world::Good{content::ItemId(RING)}, std::nullopt,
                   world::Good{content::ItemId(FURS), true}};
    g.world.locations[0].shop = shop;
    EXPECT_EQ(market_here(g), (std::vector<std::uint32_t>{RING, FURS}));
    g.world.locations[0].shop->places.assign(4, std::nullopt);
    // A shop that is sold out gives an empty list, which is distinct from the nullopt given where
    // there is no shop.
    EXPECT_EQ(market_here(g), std::vector<std::uint32_t>{});
}

TEST_F(Buildings, TributeIsCollectedOnceAndOnlyInTheVillage) {
    Game g = in_village();
    // Marking the village as the last to offer makes the entry skip the candidates and go straight
    // to collecting.
    g.offered_at = 0;  // no offer this time
    EXPECT_EQ(economy::village_ready(g), (std::pair<bool, std::optional<LocationIndex>>{true, 0}));
    const auto out = enter(g);
    EXPECT_EQ(out, (std::vector<Event>{Arrived{0}, Tributed{0, Gold{40}, 6}}));
    EXPECT_EQ(g.world.locations[0].tribute_gold, 0);
    EXPECT_EQ(g.world.locations[0].tribute_mana, 0);
    EXPECT_FALSE(economy::village_ready(g).first);
    // A second collection finds nothing and must not pay again, so the gold stays at 40.
    EXPECT_EQ(economy::collect_tribute(g), std::nullopt);
    EXPECT_EQ(g.gold, 40);
}

}  // namespace
}  // namespace rules::game
