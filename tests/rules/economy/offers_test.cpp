/*
 * Checks how a village's offer trades against its tribute. Accepting an offer gives its benefit
 * and empties the village, while declining brings the tribute in; a blessing that cannot be cast
 * also brings it in. The tests build a fresh game with village_game, answer through accept_offer
 * or decline_offer, then compare the gold, the mana, the stored offer and the village's tribute.
 * The witch's mana needs a second step, finish_offer, before it reaches the player. The last test
 * replays recorded answers on a copy of the starting game and expects the same serialized state.
 */
#include "rules/economy/offers.h"
#include "rules/recording/actions.h"

#include "rules/economy/tribute.h"
#include "rules/game/game.h"
#include "rules/recording/record.h"

#include <gtest/gtest.h>

#include <memory>

#include "../helpers.h"
#include "../recording/tape.h"

namespace rules::economy {
namespace {

using content::ItemId;
using content::UnitId;
using formation::Row;

// Kinds 1 (the hero) and 2; kind 3 is a rogue hero. Spell 1 heals 10 hit
// points; blessing spell 9 lasts 4 hours; item 20 comes with tributes.
content::Content offer_content(
    bool with_priest = true, ka::data::SpellTarget blessing_target = ka::data::SpellTarget::Hero) {
    auto kind = [](std::uint32_t id, std::int32_t hits) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.hits = hits;
        return u;
    };
    // The rogue is not in the usual squad. DecliningCollects puts it in the hero's place to get a
    // village that is not ready to pay.
    auto rogue = kind(3, 30);
    rogue.nature = ka::data::Nature::Rogue;
    std::vector<ka::data::SpellDef> spells;
    // Leaving this spell out gives a priest offer with nothing behind it, which
    // PriestWithoutItsSpellAnswersNothing relies on.
    if (with_priest) {
        ka::data::SpellDef priest;
        priest.id = PRIEST_SPELL;
        priest.delta_fixed_hits = 10;
        spells.push_back(priest);
    }
    ka::data::SpellDef blessing;
    blessing.id = 9;
    blessing.time_work = 4;
    blessing.target = blessing_target;
    spells.push_back(blessing);
    auto furs = rules_test::item(FURS_ITEM);
    auto gift = rules_test::item(20);
    // Only item 20 carries this mark. Item 21 is present without it, so a tribute draw that
    // ignored the mark could hand out the wrong item and be noticed.
    gift.extra["Sources"] = "tribute";
    return content::Content({kind(1, 30), kind(2, 40), rogue}, {furs, gift, rules_test::item(21)},
                            std::move(spells), {}, true, 6);
}

// The hero in a village with 40 gold and 5 mana gathered and an offer made.
game::Game village_game(std::optional<VillageOffer> offer, std::int32_t roll = 0,
                        bool with_priest = true) {
    game::Game g;
    // The content has to be set first, because Unit::make reads it for the squad below.
    g.content = std::make_shared<const content::Content>(offer_content(with_priest));
    g.squad = {units::Unit::make(*g.content, UnitId(1), Row::Front, 2),
               units::Unit::make(*g.content, UnitId(2), Row::Back, 2)};
    world::Location v;
    v.kind = world::LocationKind::Village;
    v.tribute_gold = 40;
    v.tribute_mana = 5;
    // The village sits at index 1 behind a blank location, so index 0 can serve as a different
    // place in the test of an offer made elsewhere.
    g.world.locations = {world::Location{}, v};
    g.location = 1;
    if (offer) g.offer = std::pair{game::LocationIndex{1}, *offer};
    // The roll fixes what a blessing or the witch gives: here roll 3 leads to spell 9, roll 9 to
    // spell 11, and the witch's roll 4 to 500 mana.
    g.offer_roll = roll;
    g.gold = 100;
    g.mana = 10;
    // A clock other than zero lets the tests tell a time counted from now from one counted from
    // the start, as with the blessing's end and the date of the last pay.
    g.clock.minutes = 3000;
    return g;
}

TEST(VillageOffers, AcceptingForfeitsTheTribute) {
    struct Case {
        const char* what;
        VillageOffer offer;
        std::int32_t roll;
        std::optional<AcceptedOffer> answer;
    };
    // The second value of an answer depends on the offer: a spell id, the hit points healed, an
    // item id, the mana due, or for the innkeeper 3. That 3 matches the whole squad of three,
    // although only two units are marked unpaid below.
    const Case cases[] = {
        {"blessing, roll 3", VillageOffer::Blessing, 3, AcceptedOffer{VillageOffer::Blessing, 9}},
        {"priest", VillageOffer::Priest, 0, AcceptedOffer{VillageOffer::Priest, 10}},
        {"furs", VillageOffer::Furs, 0, AcceptedOffer{VillageOffer::Furs, FURS_ITEM}},
        {"witch, roll 4", VillageOffer::Witch, 4, AcceptedOffer{VillageOffer::Witch, 500}},
        {"innkeeper", VillageOffer::Innkeeper, 0, AcceptedOffer{VillageOffer::Innkeeper, 3}},
    };
    for (const auto& c : cases) {
        game::Game g = village_game(c.offer, c.roll);
        // The priest's spell heals exactly 10, so 30 becomes the full 40.
        g.squad[1].hp = 30;  // ten short of its maximum
        // A dead and unpaid third unit joins, to show that the innkeeper settles the pay of the
        // fallen too.
        units::Unit fallen = units::Unit::make(*g.content, UnitId(2), Row::Back, 3);
        fallen.hp = 0;
        fallen.unpaid = true;
        g.squad.push_back(fallen);
        g.squad[1].unpaid = true;
        // Asking for the offer must not use it up, since accept_offer still has to find it on the
        // next line.
        EXPECT_EQ(village_offer(g), c.offer) << c.what;
        EXPECT_EQ(accept_offer(g), c.answer) << c.what;
        EXPECT_EQ(g.offer, std::nullopt) << c.what;
        EXPECT_EQ(g.world.locations[1].tribute_gold, 0) << c.what;
        EXPECT_EQ(g.world.locations[1].tribute_mana, 0) << c.what;
        // The stock stays at 100 gold and 10 mana rather than rising to 140 and 15, so the tribute
        // is lost, not collected. The witch's case passes as well because her mana is still only
        // owed at this point.
        EXPECT_EQ(g.gold, 100) << c.what;
        EXPECT_EQ(g.mana, 10) << c.what;
        switch (c.offer) {
            case VillageOffer::Blessing: {
                const bool cast = c.roll == 3;
                EXPECT_EQ(g.squad[0].spells[0].has_value(), cast) << c.what;
                if (cast) {
                    // The spell's 4 hours are 240 minutes, added to the clock's 3000.
                    EXPECT_EQ(g.squad[0].spells[0]->until, 3000u + 240u);
                }
                break;
            }
            case VillageOffer::Priest:
                EXPECT_EQ(g.squad[1].hp, 40);
                break;
            case VillageOffer::Furs:
                EXPECT_EQ(g.pack.cells.back(), ItemId(FURS_ITEM));
                break;
            case VillageOffer::Witch:
                // Accepting only notes the 500 as due. finish_offer pays it into the 10 mana in
                // stock, giving 510, and clears the debt so that a second call adds nothing.
                EXPECT_EQ(g.offer_mana_due, 500);
                finish_offer(g);
                EXPECT_EQ(g.mana, 510);
                EXPECT_EQ(g.offer_mana_due, 0);
                finish_offer(g);  // nothing due: the mana stays
                EXPECT_EQ(g.mana, 510);
                break;
            case VillageOffer::Innkeeper:
                for (const auto& u : g.squad) {
                    EXPECT_FALSE(u.unpaid);
                    // The date of the last pay becomes the current clock for the whole squad, the
                    // hero included.
                    EXPECT_EQ(u.last_paid, 3000u);
                }
                break;
        }
        // Nothing waits any more.
        EXPECT_EQ(accept_offer(g), std::nullopt) << c.what;
    }
}

// A blessing whose spell the content lacks, or casts on the enemy, takes
// nothing: the tribute comes in as on declining, and nothing is cast.
TEST(VillageOffers, ABlessingWithNothingToCastCollectsTheTribute) {
    const struct {
        const char* what;
        std::int32_t roll;
        ka::data::SpellTarget target;
        std::uint32_t spell;
    } cases[] = {
        {"the content lacks spell 11", 9, ka::data::SpellTarget::Hero, 11},
        {"spell 9 curses the enemy", 3, ka::data::SpellTarget::Enemy, 9},
    };
    for (const auto& c : cases) {
        game::Game g = village_game(VillageOffer::Blessing, c.roll);
        // The content is swapped after the squad has been made, so only the blessing's target
        // differs from the usual game. In the first case the target stays the hero, and the cast
        // fails because roll 9 asks for a spell that is not there.
        g.content = std::make_shared<const content::Content>(offer_content(true, c.target));
        // The answer still names the spell that was rolled. The true and the tribute of 40 gold
        // after it set this result apart from a blessing that was cast.
        EXPECT_EQ(accept_offer(g), (AcceptedOffer{VillageOffer::Blessing, c.spell, true,
                                                  game::Tribute{game::Gold{40}}}))
            << c.what;
        EXPECT_EQ(g.offer, std::nullopt) << c.what;
        // 100 + 40 gold and 10 + 5 mana: the same sums as after a decline.
        EXPECT_EQ(g.gold, 140) << c.what;
        EXPECT_EQ(g.mana, 15) << c.what;
        EXPECT_EQ(g.world.locations[1].tribute_gold, 0) << c.what;
        for (const auto& u : g.squad) {
            for (const auto& slot : u.spells) EXPECT_FALSE(slot) << c.what;
        }
    }
}

// Unlike a blessing that cannot be cast, a priest without the spell does not fall back on the
// tribute: the offer is used up and the village's gold is gone, with no answer returned.
TEST(VillageOffers, PriestWithoutItsSpellAnswersNothing) {
    game::Game g = village_game(VillageOffer::Priest, 0, false);
    EXPECT_EQ(accept_offer(g), std::nullopt);
    EXPECT_EQ(g.offer, std::nullopt);
    EXPECT_EQ(g.world.locations[1].tribute_gold, 0);
}

TEST(VillageOffers, DecliningCollects) {
    game::Game g = village_game(VillageOffer::Furs);
    // Set by hand so that the check below can see the decline clear it along with the offer.
    g.offered_at = 1;
    {
        rules_test::TapeLog log;
        const auto t = decline_offer(g);
        ASSERT_TRUE(t);
        // The returned tribute names only the gold. The 5 mana comes in beside it and shows up in
        // the stock alone.
        EXPECT_EQ(*t, game::Tribute(game::Gold{40}));
        // Only the decline is recorded.
        ASSERT_EQ(log.actions().size(), 1u);
        EXPECT_TRUE(std::holds_alternative<recording::actions::DeclineOffer>(log.actions()[0]));
    }
    EXPECT_EQ(g.gold, 140);
    EXPECT_EQ(g.mana, 15);
    EXPECT_EQ(g.offer, std::nullopt);
    EXPECT_EQ(g.offered_at, std::nullopt);
    EXPECT_EQ(decline_offer(g), std::nullopt);

    // An offer made elsewhere is not answered here.
    game::Game away = village_game(std::nullopt);
    // The hero stands at location 1, so this offer at location 0 must survive the decline
    // untouched.
    away.offer = std::pair{game::LocationIndex{0}, VillageOffer::Witch};
    EXPECT_EQ(decline_offer(away), std::nullopt);
    EXPECT_TRUE(away.offer.has_value());

    // A rogue hero collects nothing; the declined offer is gone all the same.
    game::Game rogue = village_game(VillageOffer::Witch);
    rogue.squad[0] = units::Unit::make(*rogue.content, UnitId(3), Row::Front, 2);
    EXPECT_FALSE(village_ready(rogue).first);
    EXPECT_EQ(decline_offer(rogue), std::nullopt);
    EXPECT_EQ(rogue.offer, std::nullopt);
    EXPECT_EQ(rogue.gold, 100);
    // The 40 gold stays in the village, so a decline that collects nothing does not forfeit the
    // tribute either.
    EXPECT_EQ(rogue.world.locations[1].tribute_gold, 40);
}

TEST(VillageOffers, DemoItemTributeFollowsTheDraws) {
    int items = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        game::Game g = village_game(std::nullopt);
        g.world.demo = true;
        g.rng = rng::Rng{seed};
        // Drawing from a copy predicts the game's first draw without advancing the game's own
        // generator. If collect_tribute made another draw before this one, the prediction would no
        // longer fit.
        rng::Rng trace = g.rng;
        // In the demo a first draw of 0 to 24 out of 100 turns the tribute into an item.
        const bool item = trace.random(100) < 25;
        const auto t = collect_tribute(g);
        ASSERT_TRUE(t) << seed;
        if (item) {
            ++items;
            // The item takes the place of the gold, which stays at 100, but the mana is gathered
            // in both branches.
            EXPECT_EQ(*t, game::Tribute(game::Item{20})) << seed;
            EXPECT_EQ(g.gold, 100) << seed;
            EXPECT_EQ(g.pack.cells.back(), ItemId(20)) << seed;
        } else {
            EXPECT_EQ(*t, game::Tribute(game::Gold{40})) << seed;
            EXPECT_EQ(g.gold, 140) << seed;
        }
        EXPECT_EQ(g.mana, 15) << seed;
    }
    // Guards the loop itself: with both bounds met, the 40 seeds have gone through the item branch
    // and the gold branch at least once each.
    EXPECT_GT(items, 0);
    EXPECT_LT(items, 40);
}

TEST(VillageOffers, RecordedAnswersReplay) {
    const game::Game start = village_game(VillageOffer::Witch, 2);
    game::Game played = start;
    std::vector<recording::actions::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        (void)accept_offer(played);
        finish_offer(played);
        (void)decline_offer(played);  // nothing left to decline
        (void)accept_offer(played);
        tape = log.actions();
    }
    // Four calls give four actions, so an answer that finds no offer is recorded too.
    ASSERT_EQ(tape.size(), 4u);
    game::Game replayed = start;
    // Actions that changed nothing in the first run must also apply with success.
    for (const auto& a : tape) EXPECT_TRUE(recording::actions::apply_game(replayed, a));
    std::string x;
    std::string y;
    // Comparing the serialized text covers all that serialize writes, without naming fields here.
    game::serialize(played, x);
    game::serialize(replayed, y);
    EXPECT_EQ(x, y);
    // The starting 10 plus the witch's 400 for roll 2. This shows that the offer took effect and
    // the two games are not equal merely by having stayed unchanged.
    EXPECT_EQ(played.mana, 410);
}

}  // namespace
}  // namespace rules::economy
