/*
 * Checks the parts a move search rests on: which moves a fighter has, in what order they come,
 * what a hit or heal is worth, how a position scores and what playing a move does to the battle.
 * Fighters are addressed by index, the player's side first and the enemy's after it, so in a duel
 * 0 is the player's fighter and 1 the foe. The tests change fields such as hp, cells or end
 * directly once fight has built the battle. Where several cases share one starting battle, each
 * works on its own copy, so no change carries over.
 */
#include "rules/battle/max_ai/moves.h"
#include "world.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace max_test {
namespace {

using namespace rules::battle::max_ai;
using rules::battle::MaxMove;
using Type = MaxMove::Type;

// The type is tested before the row because row means something only in a move to a cell; an act
// or a pass may hold a stray value there. An empty list gives false.
bool has_row(const std::vector<MaxMove>& moves, std::uint8_t row) {
    return std::any_of(moves.begin(), moves.end(),
                       [&](const MaxMove& m) { return m.type == Type::Move && m.row == row; });
}

TEST(MaxMoves, EqualityLooksOnlyAtTheFieldsOfTheType) {
    // Overwrites all the payload fields but leaves the type alone, which gives a move whose unused
    // fields hold values that equality has to ignore.
    const auto with = [](MaxMove m, ActKind k, std::size_t t, std::uint8_t r, std::uint8_t c) {
        m.kind = k;
        m.target = t;
        m.row = r;
        m.col = c;
        return m;
    };
    struct Case {
        const char* what;
        MaxMove a;
        MaxMove b;
        bool equal;
    };
    // The last pair has zeros for both target and cell, so the type has to tell the two moves
    // apart.
    const Case cases[] = {
        {"pass with stray fields", with(MaxMove::pass(), ActKind::Heal, 3, 1, 2), MaxMove::pass(),
         true},
        {"wait with stray fields", with(MaxMove::wait(), ActKind::Curse, 1, 2, 0), MaxMove::wait(),
         true},
        {"act with a stray cell", with(MaxMove::act(ActKind::Shoot, 2), ActKind::Shoot, 2, 1, 4),
         MaxMove::act(ActKind::Shoot, 2), true},
        {"move with a stray target", with(MaxMove::move(1, 3), ActKind::Bless, 5, 1, 3),
         MaxMove::move(1, 3), true},
        {"other target", MaxMove::act(ActKind::Strike, 1), MaxMove::act(ActKind::Strike, 2), false},
        {"other kind", MaxMove::act(ActKind::Strike, 1), MaxMove::act(ActKind::Shoot, 1), false},
        {"other cell", MaxMove::move(1, 3), MaxMove::move(0, 3), false},
        {"pass and wait", MaxMove::pass(), MaxMove::wait(), false},
        {"strike on 0 and the move to (0, 0)", MaxMove::act(ActKind::Strike, 0),
         MaxMove::move(0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // The swapped comparison makes sure that the answer doesn't depend on which operand
        // carries the stray fields.
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

TEST(MaxMoves, AFighterWithNothingToDoPasses) {
    const World w = search_world();
    // The cart has no option and nowhere to go: its side has only its cell.
    Battle b = fight(w, {{8, Row::Front, 2}}, {{3, Row::Front, 2}});
    ASSERT_EQ(b.active, 0u);
    // The indexes of cells are side, row, column. Closing the whole side and reopening row 0,
    // column 2 leaves just the cell the fighter was placed on.
    for (auto& row : b.cells[0]) row.fill(false);
    b.cells[0][0][2] = true;
    EXPECT_EQ(max_moves(b, 0, true), std::vector<MaxMove>{MaxMove::pass()});
    // The built-in plan passes, so the pass heads the order alone; a plan
    // that waits puts the wait in front.
    EXPECT_EQ(max_order(b, 0, true), std::vector<MaxMove>{MaxMove::pass()});
    set_planner([](const Battle&) { return MaxMove::wait(); });
    // The wait isn't in the list max_moves gave above, so an order can hold a move that comes from
    // the plan alone.
    EXPECT_EQ(max_order(b, 0, true), (std::vector<MaxMove>{MaxMove::wait(), MaxMove::pass()}));
    // The planner isn't part of the battle and would outlive this test; left in place, it could
    // put a wait at the head of orders built by later tests.
    set_planner(nullptr);
}

TEST(MaxMoves, BackRowCellsOnlyWithoutAHitFromTheFront) {
    const World w = search_world();
    struct Case {
        const char* what;
        Row row;
        bool filter;
        bool back;
    };
    const Case cases[] = {
        {"front, may hit, filtered", Row::Front, true, false},
        {"front, may hit, unfiltered", Row::Front, false, true},
    };
    for (const Case& c : cases) {
        Battle b = fight(w, {{2, c.row, 2}}, {{3, Row::Front, 2}});
        ASSERT_EQ(b.active, 0u) << c.what;
        // With the filter on, a fighter that can hit from the front is offered no cell in row 1,
        // the back row; with it off, the same fighter in the same place is.
        const auto moves = max_moves(b, 0, c.filter);
        EXPECT_EQ(has_row(moves, 1), c.back) << c.what;
        EXPECT_FALSE(has_row(moves, 2)) << c.what;  // never the reserve
        EXPECT_EQ(moves.back(), MaxMove::pass()) << c.what;
    }
    // Without a damaging option the back row stays open.
    Battle b = fight(w, {{5, Row::Front, 2}}, {{3, Row::Front, 2}});
    EXPECT_TRUE(has_row(max_moves(b, 0, true), 1));
}

TEST(MaxMoves, OrderRanksActsByValueThenCellsThenThePass) {
    const World w = search_world();
    // Ann can strike the healthy Tom or the nearly dead Mite.
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}, {6, Row::Front, 3}});
    ASSERT_EQ(b.active, 0u);
    const auto order = max_order(b, 0, true);
    ASSERT_GE(order.size(), 4u);
    // The built-in plan finishes Mite off, and heads the order.
    EXPECT_EQ(order[0], MaxMove::act(ActKind::Strike, 2));
    // The plan's move is taken to the front, not copied there, so it must not turn up again at its
    // ranked place. That is also why the loop below starts at 1: the head need not follow the
    // ranking.
    EXPECT_EQ(std::count(order.begin(), order.end(), order[0]), 1);
    std::vector<std::int64_t> values;
    Type last = Type::Act;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const MaxMove& m = order[i];
        // This relies on the numeric order of the enumerators: from Act on, the type may stay or
        // rise but not fall, so an act listed after a move to a cell fails here.
        EXPECT_LE(static_cast<int>(last), static_cast<int>(m.type)) << i;
        last = m.type;
        if (m.type == Type::Act) values.push_back(act_hit_value(b, m));
    }
    // Reading the values backwards and asking for ascending order means they must not rise from
    // front to back, while ties are allowed: 9000, 4000, 4000 passes.
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    EXPECT_EQ(order.back(), MaxMove::pass());
}

TEST(MaxMoves, HitValueKillsOnExactHitPoints) {
    const World w = search_world();
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    Fighter& t = b.fighters[1];
    t.strength = 12;
    t.hp = 10;
    // The division comes first and drops the remainder, and the expected values depend on that.
    // With a max_hp of 35 the rate is 342, so 9 points are worth 3078, not the 3085 that dividing
    // last would give.
    const std::int64_t per_hp = 12 * 1000 / t.max_hp();
    EXPECT_EQ(hit_value(b, 1, 9), per_hp * 9);
    // Ten damage on ten hit points kills and adds strength times 1000; nine leaves the target
    // standing and adds nothing. At a max_hp of 40 the rate is 300, giving 2700 for nine and 15000
    // for ten.
    EXPECT_EQ(hit_value(b, 1, 10), per_hp * 10 + 12000);
    EXPECT_EQ(hit_value(b, 1, -3), 0);
    EXPECT_EQ(heal_value(b, 1, 10), per_hp * 10);
}

TEST(MaxEval, OutcomeAndMaterial) {
    const World w = search_world();
    const Battle start = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    // Recomputes a fighter's material: hit points plus strength times 1000, scaled by the share of
    // health left. With hp 10, strength 12 and max_hp 40 that is 10 + 3000 = 3010. The product is
    // formed in 64 bits, and the lower bound of 1 on max_hp prevents a division by zero.
    const auto worth = [](const Fighter& f) {
        return f.hp + std::int64_t{f.hp} * 1000 * std::max(f.strength, 1) / std::max(f.max_hp(), 1);
    };
    const std::int64_t mine = worth(start.fighters[0]);
    const std::int64_t theirs = worth(start.fighters[1]);

    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*apply)(Battle&);
        std::int64_t player;  // for the player's side
    };
    // A foe at zero hit points who is still dying loses its material but doesn't end the battle,
    // so WIN is not added; a foe who fled does bring the win.
    const Case cases[] = {
        {"running", [](Battle&) {}, mine - theirs},
        {"nobody stands",
         [](Battle& b) {
             for (Fighter& f : b.fighters) f.hp = 0;
         },
         -WIN},
        {"round limit", [](Battle& b) { b.end = 3; }, WIN + mine - theirs},
        {"foe dying at zero",
         [](Battle& b) {
             b.fighters[1].hp = 0;
             b.fighters[1].dying = true;
         },
         mine},
        {"foe fled",
         [](Battle& b) {
             b.fighters[1].fled = true;
             b.fighters[1].hp = 0;
         },
         WIN + mine},
    };
    for (const Case& c : cases) {
        Battle b = start;
        c.apply(b);
        EXPECT_EQ(max_eval(b, Team::Player), c.player) << c.what;
        // The enemy's score is the player's negated. When nobody stands, the win goes to the
        // enemy.
        EXPECT_EQ(max_eval(b, Team::Enemy),
                  c.what == std::string("nobody stands") ? WIN : -c.player)
            << c.what;
    }
    // A battle without fighters must score like one where nobody stands, as a loss for the player.
    Battle empty = start;
    empty.fighters.clear();
    EXPECT_EQ(max_eval(empty, Team::Player), -WIN);
    EXPECT_EQ(max_eval(empty, Team::Enemy), WIN);
}

TEST(MaxMoves, CasterExposedAndDamagingRoot) {
    const World w = search_world();
    Battle b = fight(w, {{2, Row::Front, 2}, {5, Row::Back, 2}}, {{4, Row::Back, 2}});
    ASSERT_EQ(b.fighters[1].xp_role, 2);  // Sage is a caster
    EXPECT_FALSE(caster_exposed(b, Team::Player));
    // Only the hit points change between the two checks, so low health alone exposes the caster,
    // even in the back row.
    b.fighters[1].hp = 2;
    EXPECT_TRUE(caster_exposed(b, Team::Player));
    EXPECT_FALSE(caster_exposed(b, Team::Enemy));

    // Asks whether there is an active fighter, not whether its index is nonzero; index 0 passes
    // too.
    ASSERT_TRUE(b.active);
    const std::size_t a = *b.active;
    for (const MaxMove& m : max_moves(b, a, false)) {
        // Works out the expected answer from the preview. The type is checked first, so no preview
        // is asked for a move or pass, whose target means nothing.
        const bool hits = m.type == Type::Act && m.kind != ActKind::Heal &&
                          m.kind != ActKind::Bless &&
                          b.preview(a, m.target, m.kind).kind == Preview::Kind::Damage;
        EXPECT_EQ(damaging_root(b, m), hits);
    }
    // Once the battle has ended, even a strike on the enemy at index 2 no longer counts as
    // damaging.
    b.end = 3;
    EXPECT_FALSE(damaging_root(b, MaxMove::act(ActKind::Strike, 2)));
}

TEST(MaxMoves, PlayingAMove) {
    const World w = search_world();
    const Battle start = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    ASSERT_EQ(start.active, 0u);

    Battle waited = start;
    const Played p = play_max_move(waited, MaxMove::wait());
    EXPECT_EQ(p.kind, Played::Kind::Waited);
    EXPECT_EQ(p.fighter, 0u);

    Battle struck = start;
    EXPECT_EQ(play_max_move(struck, MaxMove::act(ActKind::Strike, 1)).kind, Played::Kind::Done);
    EXPECT_LT(struck.fighters[1].hp, start.fighters[1].hp);

    // A refused act waits; a target past the list is refused, never indexed.
    Battle refused = start;
    EXPECT_EQ(play_max_move(refused, MaxMove::act(ActKind::Heal, 1)).kind, Played::Kind::Waited);
    Battle far = start;
    EXPECT_EQ(play_max_move(far, MaxMove::act(ActKind::Strike, 99)).kind, Played::Kind::Waited);

    Battle over = start;
    over.end = 3;
    // In an ended battle not even a pass is played, and the result differs from the wait that
    // stands in for a refused act.
    EXPECT_EQ(play_max_move(over, MaxMove::pass()).kind, Played::Kind::Nothing);

    // Nothing is reported to the recorder.
    Recorder rec;
    Battle quiet = start;
    play_max_move(quiet, MaxMove::act(ActKind::Strike, 1));
    EXPECT_TRUE(rec.acts().empty());
}

}  // namespace
}  // namespace max_test
