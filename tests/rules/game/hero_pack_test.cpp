/*
 * Checks how items move between the hero's pack, the hand and the cells worn by the squad. One
 * item at most is held, and a press picks up, puts down or swaps it, while giving lets a unit wear
 * it, drink it or pass it to the pack. The tables set up a fresh squad for each case, then compare
 * the outcome, the cells and the hand, because a refusal must leave all of them as they were. The
 * last test checks that each press is logged as a player action.
 */
#include "rules/game/hero_pack.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../helpers.h"
#include "action_log.h"

namespace rules::items {
namespace {

using content::UnitId;
using formation::Row;
using ka::data::ArtefactType;
using ka::data::Stat;
using pack::Cell;

// Kinds 1 (the hero) and 5 (a ranger, melee and ranged). Items: 1 a sword of
// +10 hits, 2 a plain sword, 3 a bow, 4 a ring, 5 a healing potion of 20,
// 6 trade goods, 7 a second ring.
std::shared_ptr<const content::Content> fixture() {
    auto kind = [](std::uint32_t id, std::int32_t hits) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.hits = hits;
        u.attack_blow = 3;
        u.attack_shot = 2;
        u.cost_multipler = 100;
        return u;
    };
    auto item = [](std::uint32_t id, ArtefactType type) {
        auto a = rules_test::item(id, "Item " + std::to_string(id));
        a.artefact_type = type;
        return a;
    };
    auto sword = item(1, ArtefactType::BlowWeapon);
    sword.flat_changes = {{Stat::Hits, 10}};
    auto potion = item(5, ArtefactType::Potion);
    potion.fixed_values = {{Stat::Hits, 20}};
    return std::make_shared<const content::Content>(
        rules_test::content_of({kind(1, 30), kind(5, 40)},
                               {sword, item(2, ArtefactType::BlowWeapon),
                                item(3, ArtefactType::ShotWeapon), item(4, ArtefactType::Ring),
                                potion, item(6, ArtefactType::Item), item(7, ArtefactType::Ring)}));
}

// The hero is squad 0 with 30 hits and the ranger is squad 1 with 40. Both start at full health,
// which the hit point numbers below rely on.
game::Game squad_game() {
    game::Game g;
    g.content = fixture();
    for (auto [kind, col] : {std::pair{1u, 3}, {5u, 2}}) {
        auto u =
            units::Unit::make(*g.content, UnitId(kind), Row::Front, static_cast<std::uint8_t>(col));
        u.heal_full(*g.content);
        g.squad.push_back(u);
    }
    return g;
}

Cell at(std::uint32_t id) {
    return ItemId(id);
}
// A gap inside the pack. Gaps keep the other items in their cells.
constexpr Cell EMPTY = std::nullopt;

// Wears items on the ranger (squad 1) through the item rules.
void wear(game::Game& g, std::uint8_t cell, std::uint32_t item) {
    // Goes straight to the unit, so neither the pack nor the hand is touched.
    put_on(*g.content, g.squad[1], cell, ItemId(item));
}

TEST(HeroPack, PressOnPackCells) {
    struct Case {
        const char* what;
        std::vector<Cell> pack;
        std::optional<std::uint32_t> held;
        std::uint32_t cell;
        PressOutcome outcome;
        std::vector<Cell> pack_after;
        std::optional<std::uint32_t> held_after;
    };
    const ItemId A(1), B(2), C(3), X(4);
    // Gaps are kept in the middle but trimmed at the end: taking item 3 from {1, gap, 3} leaves
    // {1}. Putting down at cell 4 of a pack of one fills cells 1 to 3 with gaps. At
    // PACK_CELL_LIMIT the press does nothing and the item stays in the hand. The pack takes an id
    // that the content does not know, such as 99, which giving to a unit refuses.
    const Case cases[] = {
        {"last item", {at(1)}, {}, 0, PickedUp{A}, {}, 1},
        {"middle item", {at(1), at(2), at(3)}, {}, 1, PickedUp{B}, {at(1), EMPTY, at(3)}, 2},
        {"trailing gap trimmed", {at(1), EMPTY, at(3)}, {}, 2, PickedUp{C}, {at(1)}, 3},
        {"empty cell", {at(1), EMPTY, at(3)}, {}, 1, Nothing{}, {at(1), EMPTY, at(3)}, {}},
        {"past the end, nothing held", {at(1)}, {}, 5, Nothing{}, {at(1)}, {}},
        {"swap", {at(1), at(2)}, 4, 0, Swapped{X, A}, {at(4), at(2)}, 1},
        {"into a gap", {at(1), EMPTY, at(3)}, 4, 1, PutDown{X}, {at(1), at(4), at(3)}, {}},
        {"far past the end", {at(1)}, 4, 4, PutDown{X}, {at(1), EMPTY, EMPTY, EMPTY, at(4)}, {}},
        {"past the cell limit", {at(1)}, 4, PACK_CELL_LIMIT, Nothing{}, {at(1)}, 4},
        {"any item id", {}, 99, 0, PutDown{ItemId(99)}, {at(99)}, {}},
    };
    for (const Case& c : cases) {
        game::Game g = squad_game();
        g.pack.cells = c.pack;
        g.held_item = c.held;
        EXPECT_EQ(press_pack(g, c.cell), c.outcome) << c.what;
        EXPECT_EQ(g.pack.cells, c.pack_after) << c.what;
        EXPECT_EQ(g.held_item, c.held_after) << c.what;
    }
}

TEST(HeroPack, PressOnWornCells) {
    struct Case {
        const char* what;
        std::function<void(game::Game&)> setup;
        std::uint32_t squad;
        std::uint32_t cell;
        PressOutcome outcome;
        // Six cells, 0 to 5. A shorter list in a case leaves the remaining cells empty.
        std::array<std::optional<ItemId>, 6> worn_after;  // of the ranger
        std::optional<std::uint32_t> held_after;
    };
    const auto none = [](game::Game&) {};
    const auto sword_worn = [](game::Game& g) { wear(g, 0, 1); };
    const auto personal = [](game::Game& g) {
        wear(g, 0, 1);
        wear(g, 2, 4);
        // With this value cell 0 is the guarded one and cell 2 is free, as the cases below show,
        // so it is not simply the index of the cell.
        g.squad[1].personal = 2;
    };
    const auto fallen = [&](game::Game& g) {
        personal(g);
        // Death lifts the guard: the same press on cell 0 that did nothing now picks up the sword.
        g.squad[1].hp = 0;
    };
    const auto holding = [](std::uint32_t item, auto then) {
        // Captures by value, since the returned function runs long after holding's own parameters
        // are gone. The item goes into the hand after the inner setup.
        return [=](game::Game& g) {
            then(g);
            g.held_item = item;
        };
    };
    const std::optional<ItemId> E;
    const ItemId sword(1), plain(2), bow(3), ring(4);
    // Index 2 is past a squad of two, and cell 6 is past the six worn cells. In a swap the old
    // item comes off first, so sword for sword works, while a sword put beside a bow in another
    // cell is a second weapon and is refused.
    const Case cases[] = {
        {"cell 6", holding(4, none), 1, 6, Nothing{}, {}, 4},
        {"unit past the squad", sword_worn, 2, 0, Nothing{}, {sword}, {}},
        {"pick up", sword_worn, 1, 0, PickedUp{sword}, {}, 1},
        {"empty cell", sword_worn, 1, 1, Nothing{}, {sword}, {}},
        {"personal cell of a living unit", personal, 1, 0, Nothing{}, {sword, E, ring}, {}},
        {"other cell of that unit", personal, 1, 2, PickedUp{ring}, {sword}, 4},
        {"personal cell once fallen", fallen, 1, 0, PickedUp{sword}, {E, E, ring}, 1},
        {"put down in the pressed cell",
         holding(4, none),
         1,
         3,
         PutDown{ring},
         {E, E, E, ring},
         {}},
        {"sword for sword", holding(2, sword_worn), 1, 0, Swapped{plain, sword}, {plain}, 1},
        {"sword beside a bow",
         holding(2, [](game::Game& g) { wear(g, 1, 3); }),
         1,
         0,
         Refused{EquipError::SecondWeapon},
         {E, bow},
         2},
        {"swap refused after taking off",
         holding(7,
                 [](game::Game& g) {
                     // Ring 7 is pressed onto the sword in cell 0. The sword comes off, but ring 4
                     // in cell 1 still clashes with the new ring, so the sword has to return to
                     // its cell and ring 7 to the hand.
                     wear(g, 0, 1);
                     wear(g, 1, 4);
                 }),
         1,
         0,
         Refused{EquipError::SameType},
         {sword, ring},
         7},
    };
    for (const Case& c : cases) {
        game::Game g = squad_game();
        c.setup(g);
        EXPECT_EQ(press_worn(g, c.squad, c.cell), c.outcome) << c.what;
        EXPECT_EQ(g.squad[1].items, c.worn_after) << c.what;
        EXPECT_EQ(g.held_item, c.held_after) << c.what;
    }
}

TEST(HeroPack, WornPressesLetHitPointsFollow) {
    game::Game g = squad_game();
    wear(g, 0, 1);
    // The ranger's own 40 plus 10 from the sword. Taking the sword off brings 40 again, and
    // wearing it in another cell 50.
    ASSERT_EQ(g.squad[1].hp, 50);
    EXPECT_EQ(press_worn(g, 1, 0), PressOutcome(PickedUp{ItemId(1)}));
    EXPECT_EQ(g.squad[1].hp, 40);
    EXPECT_EQ(press_worn(g, 1, 3), PressOutcome(PutDown{ItemId(1)}));
    EXPECT_EQ(g.squad[1].hp, 50);

    // A refused swap gives back the unit exactly, its hit point fraction too.
    g.squad[1].hp = 33;
    // A fraction that taking the sword off and putting it on again could lose, which whole hit
    // points alone would not show.
    g.squad[1].carry = 0.25f;
    put_on(*g.content, g.squad[1], 1, ItemId(4));
    // Copied after ring 4 is on. The sword is now in cell 3, so pressing ring 7 there takes it off
    // before the clash with ring 4 is found.
    const units::Unit before = g.squad[1];
    g.held_item = 7;
    EXPECT_EQ(press_worn(g, 1, 3), PressOutcome(Refused{EquipError::SameType}));
    EXPECT_EQ(g.squad[1], before);
}

TEST(HeroPack, GiveHeld) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> held;
        std::uint32_t squad;
        std::function<void(game::Game&)> setup;
        GiveOutcome outcome;
    };
    const auto none = [](game::Game&) {};
    // What giving does depends on the unit as well as the item: a ring given to the hero goes into
    // the pack instead of being worn. A potion heals up to its 20, so the hero goes from 5 to 25
    // of 30, and at full health it heals 0 but is still used up. The fallen cannot drink.
    const Case cases[] = {
        {"nothing held", {}, 1, none, Refused{EquipError::NoSuchItem}},
        {"unit past the squad", 4, 2, none, Refused{EquipError::NoSuchItem}},
        {"unknown item", 99, 1, none, Refused{EquipError::NoSuchItem}},
        {"ring to the hero", 4, 0, none, Packed{}},
        {"potion at full health", 5, 1, none, Drunk{0}},
        {"potion to the hero", 5, 0, [](game::Game& g) { g.squad[0].hp = 5; }, Drunk{20}},
        {"potion to the fallen", 5, 1, [](game::Game& g) { g.squad[1].hp = 0; },
         Refused{EquipError::Dead}},
        {"sword worn", 1, 1, none, Worn{}},
        {"sword beside a bow", 1, 1, [](game::Game& g) { wear(g, 0, 3); },
         Refused{EquipError::SecondWeapon}},
        {"trade goods", 6, 1, none, Refused{EquipError::NotWearable}},
    };
    for (const Case& c : cases) {
        game::Game g = squad_game();
        g.pack.cells = {at(2), EMPTY, at(3)};
        g.held_item = c.held;
        c.setup(g);
        // Taken after the case's setup, so the comparisons below see only what the query and the
        // giving change.
        const game::Game before = g;
        // The query answers what giving would refuse, changing nothing; with
        // nothing held there is nothing to refuse.
        const auto refusal = held_refusal(g, c.squad);
        // Null for any outcome other than a refusal, so it also serves as the test for one.
        const auto* refused = std::get_if<Refused>(&c.outcome);
        const bool asks = refused && c.held;
        EXPECT_EQ(refusal, asks ? std::optional(refused->error) : std::nullopt) << c.what;
        EXPECT_TRUE(g.squad == before.squad && g.pack == before.pack) << c.what;

        EXPECT_EQ(give_held(g, c.squad), c.outcome) << c.what;
        if (refused) {
            // A refusal moves nothing, and the item stays in the hand for another try.
            EXPECT_TRUE(g.squad == before.squad && g.pack == before.pack) << c.what;
            EXPECT_EQ(g.held_item, c.held) << c.what;
        } else {
            // Every accepted outcome empties the hand, a potion that healed nothing included.
            EXPECT_FALSE(g.held_item) << c.what;
        }
    }

    game::Game g = squad_game();
    g.pack.cells = {at(2), EMPTY, at(3)};
    g.held_item = 4;
    give_held(g, 0);
    // The ring fills the first gap instead of going to the end.
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{at(2), at(4), at(3)}));
    g.held_item = 1;
    give_held(g, 1);
    EXPECT_EQ(g.squad[1].items[0], ItemId(1));
    EXPECT_EQ(g.squad[1].hp, 50);
    g.held_item = 5;
    give_held(g, 1);
    // The ranger is at 50 of 50 with the sword on, yet the potion still counts as drunk.
    EXPECT_EQ(g.squad[1].potions_drunk, 1);
}

TEST(HeroPack, DropHeld) {
    game::Game g = squad_game();
    g.pack.cells = {at(2), EMPTY, at(3)};
    // With an empty hand this changes nothing, and the gap stays.
    drop_held(g);
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{at(2), EMPTY, at(3)}));
    g.held_item = 6;
    drop_held(g);
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{at(2), at(6), at(3)}));
    EXPECT_FALSE(g.held_item);
    g.held_item = 4;
    drop_held(g);
    // No gap is left by now, so the ring is added at the end.
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{at(2), at(6), at(3), at(4)}));
}

// Each press is recorded with its arguments, a press that changes nothing too.
TEST(HeroPack, PressesAreRecorded) {
    namespace act = recording::actions;
    std::vector<act::PlayerAction> seen;
    {
        rules_test::ActionLog log;
        game::Game g = squad_game();
        g.pack.cells = {at(4)};
        press_pack(g, 0);
        give_held(g, 1);
        press_worn(g, 1, 5);
        drop_held(g);
        // The first drop has left the hand empty, so this one has nothing to move and is logged
        // all the same.
        drop_held(g);
        // Copied out before the block ends, because the log does not outlive it.
        seen = log.seen();
    }
    // One entry per call, in call order. Whatever a press does inside adds no entries of its own.
    EXPECT_EQ(seen, (std::vector<act::PlayerAction>{act::PressPack{0}, act::GiveHeld{1},
                                                    act::PressWorn{1, 5}, act::DropHeld{},
                                                    act::DropHeld{}}));
}

}  // namespace
}  // namespace rules::items
