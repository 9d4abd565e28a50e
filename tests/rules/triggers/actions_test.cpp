/*
 * Applies single story actions to a small field game and checks what each changes, from variables,
 * gold and items to spells, armies and dialogs. Each test builds its game with field_game, sets up
 * the state it needs and sends actions through run, which hands them to act and returns the queue.
 * State carries over between run calls on the same game, so later expectations in a test can
 * depend on earlier actions. Many cases use missing targets or values at the edge of a range,
 * where the action must do nothing or clamp.
 */
#include "rules/triggers/actions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../game/field.h"

namespace story_actions_test {

using namespace rules::triggers;
using ::pack::triggers::VarValue;
using rules::content::ItemId;
using rules::game::Game;
using rules_test::field::field_game;
using rules_test::field::FURS;
using rules_test::field::RING;
using rules_test::field::SOLDIER;

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// Runs one action on the game outside a run; the moments it queued.
Queue run(Game& g, const Act& action, const Story& story = {}) {
    // A fresh queue for each call, so its size counts only what this one action queued.
    Queue q;
    act(g, story, action, q);
    return q;
}

TEST(StoryActions, VariableArithmetic) {
    struct Case {
        // Empty means the variable does not exist before the action.
        std::optional<VarValue> start;
        Add add;
        std::int64_t expected;
        bool changed;
    };
    // Add takes a name, an amount, a minimum and a maximum. A boolean counts as 0, so true plus 5
    // is 5, and a missing variable also starts at 0. In the third case 0 + 10 = 10 already passes
    // the minimum 7 and is then cut to the maximum 3. Sums past either 64-bit limit stay at the
    // limit.
    const std::vector<Case> cases = {
        {VarValue{true}, Add{"x", 5, std::nullopt, std::nullopt}, 5, true},
        {std::nullopt, Add{"x", 4, std::nullopt, std::nullopt}, 4, true},
        {VarValue{std::int64_t{0}}, Add{"x", 10, 7, 3}, 3, true},  // max wins over min
        {VarValue{std::int64_t{0}}, Add{"x", 1, 7, std::nullopt}, 7, true},
        {VarValue{I64_MAX}, Add{"x", 1, std::nullopt, std::nullopt}, I64_MAX, false},
        {VarValue{std::numeric_limits<std::int64_t>::min()},
         Add{"x", -1, std::nullopt, std::nullopt}, std::numeric_limits<std::int64_t>::min(), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Game g = field_game();
        if (cases[i].start) g.triggers.vars["x"] = *cases[i].start;
        const Queue q = run(g, cases[i].add);
        EXPECT_EQ(g.triggers.vars.at("x"), VarValue{cases[i].expected}) << "case " << i;
        // A moment is queued only if the stored value changed. The two sums held at a limit equal
        // their start, so they queue nothing.
        EXPECT_EQ(q.size(), cases[i].changed ? 1u : 0u) << "case " << i;
    }
}

TEST(StoryActions, RandomVarDrawsFromTheStoryGenerator) {
    Game g = field_game();
    g.triggers.rng = 1;
    run(g, RandomVar{"d", 1, 6});
    EXPECT_EQ(g.triggers.vars.at("d"), VarValue{std::int64_t{2}});
    // The state steps by multiplying with 1103515245 and adding 12345, modulo 2^32: from 1 that is
    // 1103527590.
    EXPECT_EQ(g.triggers.rng, 1103527590u);
    run(g, RandomVar{"e", 6, 1});  // a reversed range still draws
    // The reversed range gives its first bound, 6, and the generator state moves on all the same.
    EXPECT_EQ(g.triggers.vars.at("e"), VarValue{std::int64_t{6}});
    EXPECT_EQ(g.triggers.rng, 2524885223u);
}

TEST(StoryActions, GoldStaysWithinItsRange) {
    struct Case {
        std::int32_t start;
        std::int64_t amount;
        std::int32_t expected;
    };
    // Gold is 32-bit but the amount is 64-bit. 300 - 500 stops at 0, and 10 + I64_MAX would
    // overflow even 64-bit arithmetic, so the addition itself has to saturate before the result is
    // narrowed.
    for (const Case& c : {Case{300, -500, 0}, Case{I32_MAX, 1, I32_MAX}, Case{10, 5, 15},
                          Case{10, I64_MAX, I32_MAX}}) {
        Game g = field_game();
        g.gold = c.start;
        run(g, GiveGold{c.amount});
        EXPECT_EQ(g.gold, c.expected) << c.start << " + " << c.amount;
    }
}

TEST(StoryActions, GiveItemByHolder) {
    using Cells = std::vector<rules::pack::Cell>;
    const auto A = ItemId(RING);
    const auto B = ItemId(FURS);
    const auto X = ItemId(rules_test::field::AMULET);
    {
        Game g = field_game();
        // An empty cell is filled before the pack grows: the item lands in cell 0 here, and is
        // appended below, where both cells are taken.
        g.pack.cells = {std::nullopt, A};
        run(g, GiveItem{X.value, Pack{}});
        EXPECT_EQ(g.pack.cells, (Cells{X, A}));
        g.pack.cells = {A, B};
        run(g, GiveItem{X.value, Player{}});
        EXPECT_EQ(g.pack.cells, (Cells{A, B, X}));
    }
    for (const bool six : {false, true}) {
        Game g = field_game();
        g.experimental.six_cells = six;
        g.squad[2].named = 210;
        // Cells 0 to 3 are full. With six cells the item goes to cell 4; with four the unit has no
        // room and the item goes to the pack instead.
        for (int c = 0; c < 4; ++c) g.squad[2].items[static_cast<std::size_t>(c)] = A;
        run(g, GiveItem{X.value, Named{210}});
        EXPECT_EQ(g.squad[2].items[4], six ? std::optional<ItemId>(X) : std::nullopt);
        EXPECT_EQ(g.pack.cells, six ? Cells{} : Cells{X});
    }
    {
        Game g = field_game();
        rules_test::field::add_army(g, {5, 5}, {});
        run(g, GiveItem{X.value, Army{3}});
        // An item for a holder that does not exist is dropped. It does not fall back to the pack,
        // which must still be empty at the end.
        run(g, GiveItem{X.value, Army{4}});    // no such army
        run(g, GiveItem{X.value, Named{99}});  // no such unit
        EXPECT_EQ(g.world.armies[0].items, std::vector<std::uint32_t>{X.value});
        EXPECT_TRUE(g.pack.cells.empty());
    }
}

TEST(StoryActions, CastOnArmyRenewsOrTakesAFreeSlot) {
    Game g = field_game();
    const std::uint64_t now = g.clock.whole();
    using rules::units::SpellSlot;
    auto& hero = g.squad[0];
    // Spell 3 has run out in slot 1 while slot 2 is empty. Casting 3 again must reuse slot 1, so
    // that a unit never holds the same spell twice.
    hero.spells = {SpellSlot{1, now + 50}, SpellSlot{3, now - 1}, std::nullopt, std::nullopt};
    auto& full = g.squad[1];
    // Four running spells leave no room, and the cast must not push one out.
    full.spells = {SpellSlot{4, now + 5}, SpellSlot{5, now + 5}, SpellSlot{6, now + 5},
                   SpellSlot{7, now + 5}};
    const auto full_before = full.spells;
    auto& stale = g.squad[2];
    // Slot 1 ends exactly at now. An end equal to the current minute already counts as over, so
    // the cast takes this slot ahead of the empty ones after it.
    stale.spells = {SpellSlot{4, now + 5}, SpellSlot{5, now}, std::nullopt, std::nullopt};

    run(g, CastOnArmy{3, Player{}, 30});
    EXPECT_EQ(hero.spells[1], (SpellSlot{3, now + 30}));  // the expired slot renewed
    EXPECT_FALSE(hero.spells[2]);
    EXPECT_EQ(full.spells, full_before);
    EXPECT_EQ(stale.spells[1], (SpellSlot{3, now + 30}));  // ended this minute: free

    // now plus this duration would wrap round to a time in the past, so the end is held at the
    // largest value.
    run(g, CastOnArmy{1, Player{}, std::numeric_limits<std::uint64_t>::max()});
    EXPECT_EQ(hero.spells[0]->until, std::numeric_limits<std::uint64_t>::max());
    // No duration means a permanent spell, stored as a fixed end value.
    run(g, CastOnArmy{1, Player{}, std::nullopt});
    EXPECT_EQ(hero.spells[0]->until, PERMANENT_SPELL_END);

    // No unit has code 250, so the hero keeps his spells. The Pack target below clears the whole
    // squad.
    run(g, RemoveSpells{Named{250}});
    EXPECT_TRUE(hero.spells[0]);
    run(g, RemoveSpells{Pack{}});
    for (const auto& u : g.squad)
        for (const auto& s : u.spells) EXPECT_FALSE(s);
}

TEST(StoryActions, HeroSpellsRecountEvenWithoutUnits) {
    Game g = field_game();
    auto keep = rules_test::field::place(rules::world::LocationKind::Castle, {2, 3}, 12);
    keep.owner = rules::world::PlayerOwner{};
    keep.garrison_defence = 40;
    rules_test::field::add_place(g, keep);
    rules_test::field::add_army(g, {6, 6}, {}, 7, 3);
    g.world.armies[0].mind.clean = {0, 9};
    // A marker value that a recount would replace. The recount gives 40, the garrison defence of
    // the player's castle.
    g.hero_strength_bd = -5;

    run(g, CastOnArmy{3, Named{250}, std::nullopt});  // nobody carries that code
    EXPECT_EQ(g.hero_strength_bd, 40);
    // The same cast takes 0 out of the other army's clean set and leaves 9 alone.
    EXPECT_EQ(g.world.armies[0].mind.clean, (std::set<std::uint32_t>{9}));

    g.hero_strength_bd = -5;
    run(g, CastOnArmy{3, Army{3}, std::nullopt});
    EXPECT_EQ(g.hero_strength_bd, -5);  // not the hero's side
}

TEST(StoryActions, SpawnArmyRefusals) {
    struct Case {
        const char* why;
        SpawnArmy spawn;
        bool waiting;
    };
    const std::vector<std::uint32_t> troops = {SOLDIER};
    // The field is 10 wide and 8 high, so x = 10 and y = 8 are the first tiles outside it.
    const std::vector<Case> cases = {
        {"waiting to respawn", SpawnArmy{200, {1, 1}, 4, 5, troops}, true},
        {"no troops", SpawnArmy{200, {1, 1}, 4, 5, {}}, false},
        {"x at the width", SpawnArmy{200, {10, 1}, 4, 5, troops}, false},
        {"y at the height", SpawnArmy{200, {1, 8}, 4, 5, troops}, false},
        {"negative", SpawnArmy{200, {-1, 1}, 4, 5, troops}, false},
    };
    for (const Case& c : cases) {
        Game g = field_game();
        if (c.waiting) {
            // An army waiting to respawn still owns its id, so a second army with id 200 may not
            // appear.
            rules::ai::Respawn r;
            r.army.id = 200;
            g.world.respawns.push_back(r);
        }
        run(g, c.spawn);
        EXPECT_TRUE(g.world.armies.empty()) << c.why;
        // A refused spawn must not be noted as done either.
        EXPECT_TRUE(g.triggers.spawned.empty()) << c.why;
    }
}

// The field's content with a unit of id 2, which story armies walk slower
// behind.
std::shared_ptr<const rules::content::Content> with_unit_two() {
    using rules_test::field::fighter;
    return std::make_shared<const rules::content::Content>(rules::content::Content(
        {fighter(rules_test::field::HERO, "Knight", 60, 12, 0), fighter(2, "Wolf", 10, 2, 10),
         fighter(SOLDIER, "Soldier", 20, 5, 40)},
        {}, {}, {}, false, 4));
}

TEST(StoryActions, SpawnArmySetsUpItsMind) {
    struct Case {
        double clock;
        double noon;
    };
    const double day = 1440.0 * 5;
    // Noon is minute 720 of a day. Spawning exactly at noon keeps that same noon, one minute later
    // moves to the next day's, and minute 100 waits for noon of the same day.
    for (const Case& c : {Case{day + 720, day + 720}, Case{day + 721, day + 1440 + 720},
                          Case{day + 100, day + 720}}) {
        Game g = field_game(with_unit_two());
        g.clock.minutes = c.clock;
        rules_test::field::add_army(g, {6, 6}, {}, 7, 3);
        g.world.armies[0].mind.clean = {1, 2, 3};
        Story story;
        story.army_names = {{200, "Wolves"}};
        // The trace is optional and has to exist before the action for anything to be recorded in
        // it.
        g.triggers.trace.emplace();
        run(g, SpawnArmy{200, {4, 4}, 4, 5, {2, SOLDIER}}, story);
        ASSERT_EQ(g.world.armies.size(), 2u);
        const auto& a = g.world.armies[1];
        EXPECT_EQ(a.id, 200);
        EXPECT_EQ(a.tile(g.world.map), (rules::map::Tile{4, 4}));
        EXPECT_EQ(a.speed, 4u);  // led by unit 2
        EXPECT_EQ(a.troops.size(), 2u);
        EXPECT_EQ(a.mind.next_noon, c.noon) << c.clock;
        EXPECT_TRUE(a.mind.no_path);
        EXPECT_EQ(a.mind.village_today, 50);
        EXPECT_EQ(a.mind.buildings.size(), g.world.locations.size());
        // Pay counts from the moment of spawning, not from minute 0.
        for (const auto& t : a.troops) EXPECT_EQ(t.last_paid, g.clock.whole());
        // A new army's uid may not remain in an older army's clean set.
        EXPECT_FALSE(g.world.armies[0].mind.clean.contains(a.uid));
        EXPECT_TRUE(g.triggers.spawned.contains(200));
        ASSERT_EQ(g.triggers.trace->size(), 1u);
        EXPECT_EQ(g.triggers.trace->front().second.detail, "Wolves");

        // An army with id 200 is on the map, so the second spawn is refused even though its tile
        // is different.
        run(g, SpawnArmy{200, {5, 5}, 4, 5, {SOLDIER}});  // already there
        EXPECT_EQ(g.world.armies.size(), 2u);
    }
}

TEST(StoryActions, TheFirstEndingStays) {
    Game g = field_game();
    run(g, End{Ending::Victory});
    run(g, End{Ending::Defeat});
    EXPECT_EQ(g.triggers.ended, Ending::Victory);
}

TEST(StoryActions, RemoveUnitHandsWornItemsToThePack) {
    Game g = field_game();
    using rules_test::field::troop;
    std::vector<rules::world::Troop> troops = {troop(SOLDIER), troop(SOLDIER, 1),
                                               troop(SOLDIER, 2)};
    // The first and last troops share code 220. Both must go, leaving the one in column 1, and
    // their worn items reach the pack in troop order.
    troops[0].named = 220;
    troops[0].worn[1] = ItemId(RING);
    troops[2].named = 220;
    troops[2].worn[0] = ItemId(FURS);
    rules_test::field::add_army(g, {6, 6}, troops);
    run(g, RemoveUnit{220, Army{3}});
    ASSERT_EQ(g.world.armies[0].troops.size(), 1u);
    EXPECT_EQ(g.world.armies[0].troops[0].slot.col, 1);
    EXPECT_EQ(g.pack.cells, (std::vector<rules::pack::Cell>{ItemId(RING), ItemId(FURS)}));

    g.squad[2].named = 221;
    g.squad[2].items[3] = ItemId(RING);
    // The hero shares code 221 with squad[2], yet only squad[2] leaves. Its ring becomes the third
    // item in the pack.
    g.squad[0].named = 221;  // the hero never leaves
    run(g, RemoveUnit{221, Named{221}});
    EXPECT_EQ(g.squad.size(), 2u);
    EXPECT_EQ(g.pack.cells.size(), 3u);
}

TEST(StoryActions, ArmySpeedStoresThePace) {
    Game g = field_game();
    rules_test::field::add_army(g, {6, 6}, {});
    // 100 percent is stored as 0, which stands for the ordinary pace; 150 is stored as it is.
    for (const auto& [percent, pace] : {std::pair{100u, 0u}, std::pair{150u, 150u}}) {
        run(g, ArmySpeed{3, percent});
        EXPECT_EQ(g.world.armies[0].mind.pace, pace) << percent;
    }
}

TEST(StoryActions, AnUnknownDialogDoesNothing) {
    Game g = field_game();
    Story story;
    story.dialogs = {DialogDef{"known", "T", "X", {}, std::nullopt}};
    run(g, OpenDialog{"missing"}, story);
    EXPECT_TRUE(g.journal.entries.empty());
    EXPECT_TRUE(g.triggers.dialogs.empty());
    // A known dialog does two things: it writes a journal entry and adds itself to the pending
    // dialogs.
    run(g, OpenDialog{"known"}, story);
    EXPECT_EQ(g.journal.entries.size(), 1u);
    EXPECT_EQ(g.triggers.dialogs, (std::vector<PendingDialog>{{"known", {}}}));
}

TEST(StoryActions, RestoreArmyRaisesTheFallen) {
    Game g = field_game();
    g.squad[1].hp = 0;
    g.squad[1].died_at = 5;
    g.squad[1].unpaid = true;
    // A living but wounded unit is healed to its maximum as well, not only the fallen one.
    g.squad[2].hp = 1;
    run(g, RestoreArmy{});
    for (const auto& u : g.squad) {
        EXPECT_EQ(u.hp, u.max_hp(*g.content));
        EXPECT_FALSE(u.died_at);
        EXPECT_FALSE(u.unpaid);
    }
}

TEST(StoryActions, ArmiesMoveTakeGoalsAndTroops) {
    Game g = field_game();
    rules_test::field::add_army(g, {6, 6}, {});
    // This reference holds only while no army is added, since growing the vector could move its
    // elements.
    auto& a = g.world.armies[0];
    a.path = {{6, 7}};
    a.box_centre = rules::world::TilePair{1, 1};
    auto fort = rules_test::field::place(rules::world::LocationKind::Fort, {8, 2}, 30);
    fort.garrison_defence = 20;
    rules_test::field::add_place(g, fort);

    run(g, TeleportArmy{3, Cell{10, 0}});  // off the map
    EXPECT_EQ(a.tile(g.world.map), (rules::map::Tile{6, 6}));
    // Teleporting to a building uses the building's tile. It also moves the post there and drops
    // the old path and box centre, which belonged to the former position.
    run(g, TeleportArmy{3, OfBuilding{30}});
    EXPECT_EQ(a.tile(g.world.map), (rules::map::Tile{8, 2}));
    EXPECT_EQ(a.post, (rules::world::TilePair{8, 2}));
    EXPECT_FALSE(a.box_centre);
    EXPECT_TRUE(a.path.empty());

    // Teleporting emptied the path, so it is filled again to show that a new goal clears it too.
    a.path = {{6, 7}};
    a.mind.countdown = 4;
    g.triggers.trace.emplace();
    run(g, SetArmyGoal{3, rules::ai::Goal{rules::ai::GoTo{{1, 2}}}});
    ASSERT_EQ(g.triggers.trace->size(), 1u);
    EXPECT_EQ(g.triggers.trace->back().second.detail, "3 go_to [1, 2]");
    ASSERT_TRUE(a.mind.goal);
    EXPECT_EQ(a.mind.goal->leg, 0u);
    EXPECT_TRUE(a.path.empty());
    // An empty goal removes the current one, and the countdown ends at 0.
    run(g, SetArmyGoal{3, std::nullopt});
    EXPECT_FALSE(a.mind.goal);
    EXPECT_EQ(a.mind.countdown, 0);

    run(g, AddUnits{OfArmy{3}, {SOLDIER, SOLDIER}});
    ASSERT_EQ(a.troops.size(), 2u);
    // Units added in one action must not share a slot.
    EXPECT_NE(a.troops[0].slot, a.troops[1].slot);
    // For a building the new units join its garrison.
    run(g, AddUnits{OfBuilding{30}, {SOLDIER}});
    EXPECT_EQ(g.world.locations.back().garrison.size(), 1u);
    run(g, AddUnits{OfBuilding{31}, {SOLDIER}});  // no such building
}

}  // namespace story_actions_test
