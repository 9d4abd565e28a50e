/*
 * Checks what a player may do with cards before a battle starts, and the related commands once it
 * runs. A small world of four kinds feeds make_battle, which leaves the battle arranging until
 * begin() is called. Cards are moved with move_card and benched with sit_out, and a benched card's
 * cell stays held for its return. After begin() those two stop working and move_active and
 * own_cell take over, at the cost of an action.
 */
#include "rules/battle/support.h"

#include <gtest/gtest.h>

namespace battle_test {
namespace {

using ka::data::MagicSchool;

// Hero and Monk have the only initiative set here, so in these small battles the hero acts before
// the pikes and orcs.
World arrange_world() {
    World w;
    w.kinds = {
        {.id = 1, .name = "Hero", .hits = 30, .attack_blow = 5, .initiative = 40},
        {.id = 2, .name = "Pike", .hits = 10, .attack_blow = 3},
        {.id = 3,
         .name = "Monk",
         .hits = 10,
         .initiative = 30,
         .magic_power = 10,
         .magic = MagicSchool::Life},
        {.id = 4, .name = "Orc", .hits = 10, .attack_blow = 3},
    };
    return w;
}

// The list holds both sides, the player's fighters first and the enemy's after them, so tests can
// address a player card by its index.
std::vector<Cell> cells_of(const Battle& b) {
    std::vector<Cell> out;
    for (const Fighter& f : b.fighters) out.push_back({f.row, f.col});
    return out;
}

// Enemies carry no source and show up as 99, which none of the player cards here uses.
std::vector<std::uint32_t> sources(const std::vector<Fighter>& list) {
    std::vector<std::uint32_t> out;
    for (const Fighter& f : list) out.push_back(f.source.value_or(99));
    return out;
}

TEST(Arranging, MoveCard) {
    struct Case {
        const char* what;
        Cell from;
        Cell to;
        MoveCode want;
        // Positions expected after the move. A refusal must leave both cards where they stood, so
        // those cases repeat the starting cells.
        std::vector<Cell> after;  // player fighters 0 and 1
    };
    const Case cases[] = {
        {"onto an occupied cell: a swap", {0, 2}, {0, 3}, MoveCode::Done, {{0, 3}, {0, 2}}},
        {"onto an empty cell", {0, 2}, {1, 2}, MoveCode::Done, {{1, 2}, {0, 3}}},
        {"onto its own cell", {0, 2}, {0, 2}, MoveCode::Done, {{0, 2}, {0, 3}}},
        {"onto a held cell", {0, 2}, {0, 4}, MoveCode::Refused, {{0, 2}, {0, 3}}},
        {"outside the narrowing shape: back row column 0",
         {0, 2},
         {1, 0},
         MoveCode::Refused,
         {{0, 2}, {0, 3}}},
        {"outside the narrowing shape: reserve column 1",
         {0, 2},
         {2, 1},
         MoveCode::Refused,
         {{0, 2}, {0, 3}}},
        {"no such row", {0, 2}, {3, 2}, MoveCode::Refused, {{0, 2}, {0, 3}}},
        {"from a cell without a card", {1, 1}, {1, 2}, MoveCode::Refused, {{0, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh battle per case, since a move that succeeds would change the start of the next
        // one. The enemy also stands at row 0, column 2: the sides have separate grids, so it
        // blocks nothing.
        Battle b = make_battle(arrange_world().content(), {{1, Row::Front, 2}, {2, Row::Front, 3}},
                               {{4, Row::Front, 2}});
        // Held by hand here; in play sit_out adds such an entry for the cell a card leaves.
        b.held_cells.push_back({0, 4});
        EXPECT_EQ(b.move_card(c.from.row, c.from.col, c.to.row, c.to.col), c.want);
        const std::vector<Cell> cells = cells_of(b);
        // Cuts off the enemy, which comes third in the list.
        EXPECT_EQ(std::vector<Cell>(cells.begin(), cells.begin() + 2), c.after);
    }
}

TEST(Arranging, MoveCardOnlyMovesStandingPlayerCards) {
    Battle b = make_battle(arrange_world().content(), {{1, Row::Front, 2}, {2, Row::Front, 3}},
                           {{4, Row::Front, 1}});
    b.fighters[1].hp = 0;
    EXPECT_EQ(b.move_card(0, 3, 0, 4), MoveCode::Refused) << "a fallen card";
    EXPECT_EQ(b.move_card(0, 1, 0, 0), MoveCode::Refused) << "an enemy card";
    EXPECT_EQ(b.move_card(0, 2, 0, 3), MoveCode::Done) << "a fallen card is no obstacle";
    // Fighters 0 and 1 now share a cell: the fallen card was not swapped away, unlike a standing
    // one.
    EXPECT_EQ(cells_of(b), (std::vector<Cell>{{0, 3}, {0, 3}, {0, 1}}));
}

TEST(Arranging, SitOutAndBringBack) {
    const auto content = arrange_world().content();
    Battle b = make_battle(
        content, {{1, Row::Front, 2}, {2, Row::Front, 1}, {2, Row::Front, 3}, {2, Row::Back, 2}},
        {{4, Row::Front, 2}});
    EXPECT_FALSE(b.sit_out(0, true)) << "the hero never sits out";
    // The argument is a source number, not an index into fighters. The player's sources are 0 to
    // 3, so 7 names nobody.
    EXPECT_FALSE(b.sit_out(7, true));
    EXPECT_TRUE(b.sit_out(3, true));
    EXPECT_TRUE(b.sit_out(1, true));
    EXPECT_FALSE(b.sit_out(1, true)) << "already on the bench";
    // The bench is kept in source order although 3 left before 1, while held_cells below keeps the
    // order of leaving.
    EXPECT_EQ(sources(b.bench), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(sources(b.fighters), (std::vector<std::uint32_t>{0, 2, 99}));
    EXPECT_EQ(b.held_cells, (std::vector<Cell>{{1, 2}, {0, 1}}));
    EXPECT_EQ(b.move_card(0, 2, 0, 1), MoveCode::Refused) << "a benched unit's cell is held";

    // Coming back puts the unit at its place by source, between 0 and 2, and releases the cell (0,
    // 1) that was held for it.
    EXPECT_TRUE(b.sit_out(1, false));
    EXPECT_FALSE(b.sit_out(1, false));
    EXPECT_EQ(sources(b.fighters), (std::vector<std::uint32_t>{0, 1, 2, 99}));
    EXPECT_EQ(sources(b.bench), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(b.held_cells, (std::vector<Cell>{{1, 2}}));
    EXPECT_EQ(b.fighters[1].row, 0);
    EXPECT_EQ(b.fighters[1].col, 1);

    EXPECT_TRUE(b.sit_out(3, false));
    EXPECT_EQ(sources(b.fighters), (std::vector<std::uint32_t>{0, 1, 2, 3, 99}));
    EXPECT_TRUE(b.held_cells.empty());

    // The arrangement lists those in play, then the bench.
    EXPECT_TRUE(b.sit_out(2, true));
    b.begin();
    // Each entry is source, row, column. Unit 2 is on the bench, so it comes last, after 3, with
    // the cell it left.
    EXPECT_EQ(b.arrangement, (std::vector<Arranged>{{0, 0, 2}, {1, 0, 1}, {3, 1, 2}, {2, 0, 3}}));
    EXPECT_FALSE(b.sit_out(2, false)) << "after the start the bench stays out";
    // Once the battle runs the answer is Nothing rather than Refused, even for a cell that is
    // free.
    EXPECT_EQ(b.move_card(0, 2, 0, 4), MoveCode::Nothing);
}

TEST(Arranging, MoveActive) {
    const auto content = arrange_world().content();
    // A second card keeps the front row manned, so nobody steps forward.
    Battle b = make_battle(content, {{1, Row::Front, 2}, {2, Row::Front, 5}}, {{4, Row::Front, 2}});
    EXPECT_EQ(b.move_active(0, 3), MoveCode::NotNow) << "arranging";
    b.begin();
    // The hero's initiative of 40 puts it first. The moves below apply to whoever is active, so
    // the test stops here if that is someone else.
    ASSERT_EQ(b.active, 0u);
    // Emptied so that front() below is the line written by the move and not one from begin().
    b.log.clear();
    // The second card stands there. Unlike move_card, move_active does not swap with it.
    EXPECT_EQ(b.move_active(0, 5), MoveCode::Refused);
    EXPECT_EQ(b.fighters[0].actions_used, 0) << "a refused move spends nothing";
    EXPECT_EQ(b.move_active(2, 3), MoveCode::Done);
    EXPECT_EQ(b.log.front(), "Hero moves");
    EXPECT_EQ(b.fighters[0].row, 2);
    EXPECT_EQ(b.fighters[0].col, 3);
    EXPECT_FALSE(b.fighters[0].ready) << "into the reserve";
    EXPECT_EQ(b.fighters[0].actions_used, 1);
    // One move used up the hero's turn, and the pike is next.
    EXPECT_EQ(b.active, 1u);

    // A move within the field keeps the fighter ready.
    Battle c = make_battle(content, {{1, Row::Front, 2}, {2, Row::Front, 5}}, {{4, Row::Front, 2}});
    c.begin();
    EXPECT_EQ(c.move_active(1, 3), MoveCode::Done);
    EXPECT_TRUE(c.fighters[0].ready);
}

TEST(Arranging, OwnCell) {
    const auto content = arrange_world().content();
    // A healer at its own cell heals itself.
    Battle b = make_battle(content, {{3, Row::Back, 2}}, {{4, Row::Front, 2}});
    b.begin();
    // Six hits short of the Monk's ten, so the heal stops at the maximum and the log reports the 6
    // gained, not the magic power of 10.
    b.fighters[0].hp = 4;
    b.log.clear();
    const auto r = b.own_cell();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->target, 0u);
    EXPECT_EQ(r->primary.kind, ActKind::Heal);
    EXPECT_EQ(b.fighters[0].hp, 10);
    EXPECT_EQ(b.log.front(), "Monk heals Monk +6");

    // Anyone else spends an action doing nothing.
    Battle c = make_battle(content, {{2, Row::Front, 2}}, {{4, Row::Front, 2}});
    c.begin();
    // Set up after begin(), so that the recorded acts start with the own-cell command.
    Recorder rec;
    EXPECT_EQ(c.own_cell(), std::nullopt);
    EXPECT_EQ(c.fighters[0].actions_used, 1);
    EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::OwnCell{}}));

    Battle arranging = make_battle(content, {{2, Row::Front, 2}}, {{4, Row::Front, 2}});
    // The result is empty here just as in the running battle above; the action count is what tells
    // a refused command from a spent one.
    EXPECT_EQ(arranging.own_cell(), std::nullopt);
    EXPECT_EQ(arranging.fighters[0].actions_used, 0);
}

TEST(Arranging, CommandsWhileArranging) {
    Battle b = make_battle(arrange_world().content(), {{2, Row::Front, 2}}, {{4, Row::Front, 2}});
    EXPECT_EQ(b.act(1).error(), ActError::NotNow);
    EXPECT_EQ(b.act_with(1, ActKind::Strike).error(), ActError::NotNow);
    // Neither call reports a refusal through a checked result, so the unchanged action count and
    // the arranging flag stand in for it.
    b.pass();
    b.skip();
    EXPECT_EQ(b.fighters[0].actions_used, 0);
    EXPECT_TRUE(b.arranging);
}

TEST(Arranging, Retitle) {
    World w = arrange_world();
    Battle b =
        make_battle(w.content(), {{1, Row::Front, 2}, {2, Row::Front, 3}}, {{4, Row::Front, 2}});
    // A name given to one fighter does not survive retitle, which takes the name of the fighter's
    // kind from the new content.
    b.fighters[0].name = "Sir Edgar";
    // With the pike gone, fighters holds the hero and the orc, so index 1 below is the orc.
    ASSERT_TRUE(b.sit_out(1, true));
    w.kinds[0].name = "Герой";
    w.kinds[1].name = "Пикинёр";
    w.kinds[3].name = "Орк";
    const auto fresh = w.content();
    b.retitle(fresh);
    EXPECT_EQ(b.fighters[0].name, "Герой");
    EXPECT_EQ(b.fighters[1].name, "Орк");
    EXPECT_EQ(b.bench[0].name, "Pike") << "the bench keeps its names";
    EXPECT_EQ(b.content, fresh);
}

}  // namespace
}  // namespace battle_test
