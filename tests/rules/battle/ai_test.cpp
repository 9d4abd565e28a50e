/*
 * Runs the battle AI on small hand-made battles and checks the move it plans, the step it reports,
 * the acts it records and the cells it arranges fighters on. Most tests build a world of unit
 * kinds, turn it into a battle with begun or battle_of, adjust a few fighter fields and then call
 * plan. Fighters are numbered with the player's side first and the enemy's after it, and active,
 * target and the fighters index all use that numbering. Rows are 0 front, 1 back and 2 reserve.
 * The auto-play tests also share the patch globals, which they save and put back.
 */
#include "rules/battle/ai.h"
#include "rules/battle/support.h"

#include <gtest/gtest.h>

#include <string>

namespace battle_test {
namespace {

using ka::data::MagicDirection;
using ka::data::MagicSchool;
using ka::data::Nature;
using MoveType = MaxMove::Type;

// Kind ids start at 10: kind 1 would make its side a hero's side.
World ai_world() {
    World w;
    // Kinds are tuned against each other, so changing a number can shift what a test expects.
    // Seer, Lich and Oracle, for example, have the same hits and magic power and differ only in
    // nature and direction, so a different choice between them must come from those two fields.
    w.kinds = {
        {.id = 10, .name = "Blade", .hits = 100, .attack_blow = 10, .manevres = 3},
        {.id = 11, .name = "Weak", .hits = 25, .attack_blow = 2},
        {.id = 12, .name = "Strong", .hits = 100, .attack_blow = 6},
        {.id = 13, .name = "Bow", .hits = 20, .attack_shot = 8, .manevres = 2},
        {.id = 14, .name = "Guard", .hits = 30, .attack_blow = 5},
        {.id = 15, .name = "Tank", .hits = 50, .attack_blow = 5},
        {.id = 16,
         .name = "Mage",
         .hits = 20,
         .manevres = 2,
         .magic_power = 10,
         .magic = MagicSchool::Life},
        {.id = 17, .name = "Archer", .hits = 100, .attack_shot = 8},
        {.id = 18,
         .name = "Seer",
         .hits = 500,
         .magic_power = 20,
         .magic = MagicSchool::Death,
         .direction = MagicDirection::ToEnemy},
        {.id = 19,
         .name = "Lich",
         .hits = 500,
         .magic_power = 20,
         .magic = MagicSchool::Death,
         .direction = MagicDirection::ToEnemy,
         .nature = Nature::Undead},
        {.id = 20, .name = "Oracle", .hits = 500, .magic_power = 20, .magic = MagicSchool::Death},
        {.id = 21, .name = "Wall", .hits = 1000, .defence_shot = 100},
        {.id = 22,
         .name = "Priest",
         .hits = 20,
         .initiative = 15,
         .magic_power = 18,
         .magic = MagicSchool::Life},
        {.id = 23, .name = "Orc", .hits = 30, .attack_blow = 4},
        {.id = 24, .name = "Shade", .hits = 30, .attack_blow = 4, .bonus = Bonus(Bonus::Ghost)},
        {.id = 25,
         .name = "Warlock",
         .hits = 40,
         .magic_power = 20,
         .magic = MagicSchool::Death,
         .direction = MagicDirection::ToEnemy},
        {.id = 26, .name = "Sloth", .hits = 30, .attack_blow = 5, .initiative = 0},
        {.id = 27, .name = "Sage", .hits = 20, .magic_power = 20, .magic = MagicSchool::Elemental},
    };
    return w;
}

// These must match the ids in ai_world. Tests place fighters by them and also compare them with a
// fighter's def to see which kind was chosen.
constexpr std::uint32_t BLADE = 10, WEAK = 11, STRONG = 12, BOW = 13, GUARD = 14, TANK = 15,
                        MAGE = 16, ARCHER = 17, SEER = 18, LICH = 19, ORACLE = 20, WALL = 21,
                        PRIEST = 22, ORC = 23, SHADE = 24, WARLOCK = 25, SLOTH = 26, SAGE = 27;

// Squad indexes from 1, so nobody is the hero.
Battle battle_of(const std::shared_ptr<const Content>& content, const std::vector<Placed>& player,
                 const std::vector<Placed>& enemy) {
    // The AI hooks go in before the battle is created, so tests that build their battles here need
    // no setup of their own.
    install_ai_hooks();
    std::vector<std::pair<std::uint32_t, Unit>> mine;
    for (std::size_t i = 0; i < player.size(); ++i) {
        mine.emplace_back(
            static_cast<std::uint32_t>(i + 1),
            Unit::make(*content, UnitId(player[i].kind), player[i].row, player[i].col));
    }
    std::vector<Unit> theirs;
    for (const Placed& p : enemy)
        theirs.push_back(Unit::make(*content, UnitId(p.kind), p.row, p.col));
    // The battle comes back still arranging. Tests that need a turn in progress go through begun
    // or call start_play themselves.
    Battle b = Battle::create(content, mine, theirs, false);
    // Forecasting is off by default here; CopiesPlayAlike turns it back on because it compares the
    // forecasts.
    b.forecast_on = false;
    return b;
}

// Begun, with the given fighter's turn.
Battle begun(const std::shared_ptr<const Content>& content, const std::vector<Placed>& player,
             const std::vector<Placed>& enemy, std::size_t active) {
    Battle b = battle_of(content, player, enemy);
    b.start_play();
    // Assigned after start_play, so the test's chosen fighter holds the turn whatever start_play
    // left there.
    b.active = active;
    return b;
}

// Used as a precondition check: it proves that a move was open to the actor, so a test that
// expects a different choice is testing preference and not legality.
bool offers(const Battle& b, std::size_t actor, std::size_t target, ActKind kind) {
    for (const auto& [t, k] : b.all_options(actor)) {
        if (t == target && k == kind) return true;
    }
    return false;
}

TEST(AiRatings, PowerAndRole) {
    // In role, 0 stands for blows, 1 for shots and 2 for magic. The power expected is the
    // strongest attack plus a part of the others: blow 3 with shot 6 gives 7, not 9.
    struct Case {
        std::int32_t blow, shot, magic;
        std::optional<Bonus> bonus;
        std::int32_t power;
        std::uint8_t role;
    };
    const Case cases[] = {
        {9, 0, 0, std::nullopt, 9, 0},
        {3, 6, 0, std::nullopt, 7, 1},
        {0, 0, 18, std::nullopt, 18, 2},
        {4, 4, 4, std::nullopt, 6, 2},  // a tie of all three: magic first
        {10, 0, 0, Bonus(Bonus::Counterblow), 20, 0},
        {10, 0, 0, Bonus(Bonus::GodStrike), 30, 0},
        {10, 0, 0, Bonus(Bonus::ArmorIgnore), 25, 0},
        {10, 0, 0, Bonus(Bonus::FlankStrike), 20, 0},
        {10, 0, 0, Bonus(Bonus::GodAnger), 20, 0},
    };
    // Bonuses scale the rating and leave the role alone. From a blow of 10, Counterblow,
    // FlankStrike and GodAnger give 20, ArmorIgnore 25 and GodStrike 30.
    for (const Case& c : cases) {
        Stats s;
        s[Stat::AttackBlow] = c.blow;
        s[Stat::AttackShot] = c.shot;
        s[Stat::MagicPower] = c.magic;
        if (c.bonus) s.abilities.push_back(*c.bonus);
        const auto [power, role] = ai_power_role(s, false);
        EXPECT_EQ(power, c.power) << c.blow << " " << c.shot << " " << c.magic;
        EXPECT_EQ(role, c.role) << c.blow << " " << c.shot << " " << c.magic;
    }
}

TEST(AiPlan, WaitsWithoutAPlayableTurn) {
    const auto content = ai_world().content();
    const std::vector<Placed> player = {{ORC, Row::Front, 2}};
    const std::vector<Placed> enemy = {{BLADE, Row::Front, 2}};
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // spoils one condition of an otherwise playable turn.
        void (*change)(Battle&);
    };
    const Case cases[] = {
        {"arranging", [](Battle& b) { b.arranging = true; }},
        {"ended", [](Battle& b) { b.end = 3; }},
        {"nobody active", [](Battle& b) { b.active.reset(); }},
        {"active at 0 hit points", [](Battle& b) { b.fighters[1].hp = 0; }},
        {"active dying",
         [](Battle& b) {
             b.fighters[1].hp = 0;
             b.fighters[1].dying = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new battle for each case, so that one spoiled condition can't hide another. Fighter 1
        // is the enemy Blade, which holds the turn and is the one the hit point cases change.
        Battle b = begun(content, player, enemy, 1);
        c.change(b);
        EXPECT_EQ(plan(b, false), MaxMove::wait());
        EXPECT_EQ(ai_step(b), std::nullopt);
        // Even a ready-made pass is refused, so the check for a playable turn applies to carrying
        // out a plan as well as to making one.
        EXPECT_EQ(step_plan(b, MaxMove::pass()), std::nullopt);
        EXPECT_EQ(auto_step_by(b, false), std::nullopt);
    }
    // Not begun at all.
    Battle fresh = battle_of(content, player, enemy);
    // An automatic step doesn't begin the battle by itself: it reports nothing and leaves the
    // arranging phase as it was.
    EXPECT_EQ(auto_step_by(fresh, true), std::nullopt);
    EXPECT_TRUE(fresh.arranging);
}

TEST(AiPlan, KillTestByAiLevel) {
    const auto content = ai_world().content();
    // 10 damage a blow with 3 actions: Weak (25 hit points) dies only when
    // every action counts; Strong threatens more.
    struct Case {
        std::uint8_t level;
        bool player_acts;
        std::uint32_t want;
    };
    // Weak is wanted where three blows are counted, 3 x 10 = 30 against 25 hit points. One blow of
    // 10 leaves it alive, and then Strong wins with its attack of 6 against 2. Level 2 counts all
    // actions for both sides, level 1 does so for the player's side, and levels 0 and 3 choose
    // Strong in the cases listed.
    const Case cases[] = {
        {1, false, STRONG}, {2, false, WEAK}, {3, false, STRONG}, {0, false, STRONG},
        {1, true, WEAK},    {2, true, WEAK},  {3, true, STRONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.player_acts ? " player" : " enemy"));
        const std::vector<Placed> blade = {{BLADE, Row::Front, 3}};
        const std::vector<Placed> targets = {{WEAK, Row::Front, 2}, {STRONG, Row::Front, 3}};
        Battle b =
            c.player_acts ? begun(content, blade, targets, 0) : begun(content, targets, blade, 2);
        b.ai_level = c.level;
        // The Blade is fighter 0 when it is the player's only unit, and fighter 2 when it comes
        // after the two targets.
        const std::size_t a = c.player_acts ? 0 : 2;
        // The kill sum depends on exactly three actions, so the count is set here and doesn't rest
        // on what start_play gives.
        b.fighters[a].actions_left = 3;
        const MaxMove m = plan(b, false);
        ASSERT_EQ(m.type, MoveType::Act);
        EXPECT_EQ(m.kind, ActKind::Strike);
        EXPECT_EQ(b.fighters[m.target].def, c.want);
    }
}

TEST(AiPlan, EqualScoresGoMiddleOut) {
    struct Case {
        std::uint8_t cols;
        std::uint8_t actor_col;
        std::array<std::uint8_t, 2> target_cols;  // in fighter order
        std::uint8_t want;
    };
    // The target nearer the centre of the row wins. With 6 columns the centre lies between 2 and
    // 3, so column 2 is half a column away and column 4 one and a half. The first two cases swap
    // the targets, which shows that fighter order doesn't decide.
    const Case cases[] = {
        {6, 3, {4, 2}, 2}, {6, 3, {2, 4}, 2}, {6, 2, {1, 3}, 3},
        {4, 2, {3, 1}, 1}, {4, 1, {0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " columns, actor at " + std::to_string(c.actor_col));
        World w = ai_world();
        w.cols = c.cols;
        const auto content = w.content();
        Battle b =
            begun(content,
                  {{STRONG, Row::Front, c.target_cols[0]}, {STRONG, Row::Front, c.target_cols[1]}},
                  {{BLADE, Row::Front, c.actor_col}}, 2);
        // Both strikes must be open to the actor; with one of them blocked, the choice would be
        // forced and the test would prove nothing about ties.
        ASSERT_TRUE(offers(b, 2, 0, ActKind::Strike) && offers(b, 2, 1, ActKind::Strike));
        const MaxMove m = plan(b, false);
        ASSERT_EQ(m.type, MoveType::Act);
        EXPECT_EQ(b.fighters[m.target].col, c.want);
    }
}

TEST(AiPlan, Retreat) {
    const auto content = ai_world().content();
    const std::vector<Placed> foe = {{ORC, Row::Front, 2}};
    struct Case {
        const char* what;
        std::vector<Placed> side;  // the acting side, the actor first
        bool player_side;
        bool hero;
        std::optional<Cell> want;  // a move, or none for anything else
    };
    // The Tank has 50 hit points and the Guard 30, so the shooter should end up behind the Tank,
    // in column 1 of the back row, though the Guard is just as close to it.
    const std::vector<Placed> company = {
        {BOW, Row::Front, 2}, {GUARD, Row::Front, 3}, {TANK, Row::Front, 1}};
    const Case cases[] = {
        {"behind the healthiest front-row fighter", company, false, false, Cell{1, 1}},
        {"the player's side without the hero flag", company, true, false, Cell{1, 1}},
        {"the hero flag stops it", company, true, true, std::nullopt},
        {"a lone shooter stays", {{BOW, Row::Front, 2}}, false, false, std::nullopt},
        {"a lone caster goes back, middle first",
         {{MAGE, Row::Front, 2}},
         false,
         false,
         Cell{1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = c.player_side ? begun(content, c.side, foe, 0) : begun(content, foe, c.side, 1);
        // The actor is first on its side: fighter 0 for the player, or fighter 1 after the single
        // foe.
        const std::size_t a = c.player_side ? 0 : 1;
        b.active = a;
        b.fighters[a].actions_left = 2;
        const MaxMove m = plan(b, c.hero);
        if (c.want) {
            EXPECT_EQ(m, MaxMove::move(c.want->row, c.want->col));
        } else {
            // Anything but a move into the back row passes, including an attack or a step along
            // the front, since these cases pin down only that no retreat happens.
            EXPECT_FALSE(m.type == MoveType::Move && m.row == 1);
        }
    }
}

TEST(AiPlan, ShotsAtBackRowCasters) {
    const auto content = ai_world().content();
    // The caster at column 3 wins equal scores; Seer shares the archer's
    // nature and aims at enemies, so it weighs half.
    struct Case {
        std::uint32_t at2, at3;
        std::uint8_t want;
    };
    // With Seer's weight halved, Lich wins from either column, as its nature differs, and Oracle
    // wins too, as it isn't set to aim at enemies. Two Lichs or two Seers score the same, so
    // column 3 takes it.
    const Case cases[] = {
        {LICH, SEER, 2}, {SEER, LICH, 3}, {LICH, LICH, 3}, {ORACLE, SEER, 2}, {SEER, SEER, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at2) + " " + std::to_string(c.at3));
        Battle b =
            begun(content, {{WALL, Row::Front, 0}, {c.at2, Row::Back, 2}, {c.at3, Row::Back, 3}},
                  {{ARCHER, Row::Front, 2}}, 3);
        // Fighter 0 is the Wall in front, so the casters are fighters 1 and 2. Both must be within
        // reach of the shot for the weights to matter.
        ASSERT_TRUE(offers(b, 3, 1, ActKind::Shoot) && offers(b, 3, 2, ActKind::Shoot));
        const MaxMove m = plan(b, false);
        ASSERT_EQ(m.type, MoveType::Act);
        EXPECT_EQ(m.kind, ActKind::Shoot);
        // Row 1 rules out the Wall, which would also be a legal-looking answer if only the column
        // were checked.
        EXPECT_EQ(b.fighters[m.target].row, 1);
        EXPECT_EQ(b.fighters[m.target].col, c.want);
    }
}

TEST(AiPlan, LifeCasterHealsUnlessAGhostFaces_it) {
    const auto content = ai_world().content();
    struct Case {
        std::uint32_t foe;
        ActKind want;
    };
    // Against a Ghost it strikes at once, with the option it has on the foe.
    for (const Case& c : {Case{ORC, ActKind::Heal}, Case{SHADE, ActKind::Curse}}) {
        SCOPED_TRACE(c.foe);
        Battle b = begun(content, {{c.foe, Row::Front, 2}},
                         {{GUARD, Row::Front, 2}, {PRIEST, Row::Back, 2}}, 2);
        // The Guard is down to 5 of 30 hit points in both cases, so there is something to heal
        // each time and the foe's kind alone makes the difference.
        b.fighters[1].hp = 5;
        const MaxMove m = plan(b, false);
        ASSERT_EQ(m.type, MoveType::Act);
        EXPECT_EQ(m.kind, c.want);
        // Fighter 1 is the wounded Guard and fighter 0 the foe.
        EXPECT_EQ(m.target, c.want == ActKind::Heal ? 1u : 0u);
    }
}

TEST(AiPlan, DeathCasterSelfCare) {
    // Power 20: with CurseMainSpell 1 a strike of 20 is "small".
    struct Case {
        std::int32_t curse_main;
        std::int32_t hp;
        MoveType want;
    };
    const Case cases[] = {
        {1, 10, MoveType::Pass},  // a quarter of 40, missing 30
        {1, 11, MoveType::Act},   // above a quarter
        {5, 10, MoveType::Act},   // the strike is worth taking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.curse_main) + " " + std::to_string(c.hp));
        World w = ai_world();
        // The globals belong to the world, so they must be set before content() builds what the
        // battle reads.
        w.globals.curse_main_spell = c.curse_main;
        const auto content = w.content();
        Battle b = begun(content, {{GUARD, Row::Front, 2}},
                         {{GUARD, Row::Front, 2}, {WARLOCK, Row::Back, 2}}, 2);
        b.fighters[2].hp = c.hp;
        // The cases hold for a strike of 20, so the test stops here if the Warlock's power comes
        // out different.
        ASSERT_EQ(b.fighters[2].power, 20);
        const MaxMove m = plan(b, false);
        EXPECT_EQ(m.type, c.want);
        if (m.type == MoveType::Act) {
            // Fighter 0 is the opposing Guard, so acting here means attacking and not helping its
            // own side.
            EXPECT_EQ(m.target, 0u);
        }
    }
}

TEST(AiPlan, ElementalCasterTiesGoToTheFoe) {
    const auto content = ai_world().content();
    // With one action the caster weighs a curse on the Orc (power band 1
    // times the Orc's rating 4) against healing the Sloth (its missing hit
    // points, at most 13); the Sloth gains nothing from haste.
    struct Case {
        std::int32_t missing;
        std::size_t want;
    };
    // The curse is worth 1 x 4 = 4. Missing 3 scores less and missing 4 only ties, so both go to
    // the Orc; missing 5 beats it. Missing 20 counts as at most 13, which still beats 4.
    for (const Case c : {Case{3, 0}, Case{4, 0}, Case{5, 1}, Case{20, 1}}) {
        SCOPED_TRACE(c.missing);
        Battle b = begun(content, {{ORC, Row::Front, 2}},
                         {{SLOTH, Row::Back, 2}, {SAGE, Row::Back, 3}}, 2);
        b.fighters[0].actions_left = 1;
        b.fighters[2].actions_left = 1;
        b.fighters[1].hp -= c.missing;
        // The Orc's rating is one factor of the curse's score; if it weren't 4, the turning point
        // between 4 and 5 missing hit points would move.
        ASSERT_EQ(b.fighters[0].ai_power, 4);
        const MaxMove m = plan(b, false);
        ASSERT_EQ(m.type, MoveType::Act);
        EXPECT_EQ(m.target, c.want);
        if (c.want == 1) {
            EXPECT_EQ(m.kind, ActKind::Heal);
        }
    }
}

TEST(AiPlan, FallbacksAndMovement) {
    const auto content = ai_world().content();
    // Nobody of the other side in the front or back rows: every cell
    // scores 0 and the fighter passes.
    Battle idle = begun(content, {{ORC, Row::Reserve, 2}}, {{BLADE, Row::Front, 3}}, 1);
    EXPECT_EQ(plan(idle, false), MaxMove::pass());
    const auto step = auto_step_by(idle, false);
    ASSERT_TRUE(step.has_value());
    // The pass is a real step with a report naming fighter 1, unlike the empty result given when
    // no turn can be played.
    EXPECT_EQ(*step, StepReport(Passed{1}));

    // A reserve caster mends a wounded reserve fighter; unwounded, it takes
    // a back-row cell near its column.
    for (const bool wounded : {true, false}) {
        Battle b =
            begun(content, {{ORC, Row::Front, 2}},
                  {{GUARD, Row::Front, 2}, {PRIEST, Row::Reserve, 2}, {ORC, Row::Reserve, 3}}, 2);
        if (wounded) b.fighters[3].hp = 10;
        const MaxMove m = plan(b, false);
        if (wounded) {
            // Shows that healing within the reserve row is open to the caster, so the expected
            // move is one the battle allows.
            ASSERT_TRUE(offers(b, 2, 3, ActKind::Heal));
            EXPECT_EQ(m, MaxMove::act(ActKind::Heal, 3));
        } else {
            // Row 1 is the back row, and column 2 is the one the Priest already stands in.
            EXPECT_EQ(m, MaxMove::move(1, 2));
        }
    }

    // A reserve fighter heads for the front, middle first.
    Battle reserve = begun(content, {{ORC, Row::Front, 2}}, {{BLADE, Row::Reserve, 2}}, 1);
    EXPECT_EQ(plan(reserve, false), MaxMove::move(0, 3));
    // The plan is asked for again and then carried out, so the report can be compared from both
    // ends: out of reserve cell (2, 2) and into front cell (0, 3).
    const auto moved = step_plan(reserve, plan(reserve, false));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, StepReport(Moved{1, Cell{2, 2}, Cell{0, 3}}));
}

std::vector<Placed> full_side() {
    // Seven fighters on separate cells across all three rows, mixing blows, shots, healing and
    // death magic, so a full auto-played battle goes through many of the AI's choices.
    return {{BLADE, Row::Front, 2}, {GUARD, Row::Front, 3}, {TANK, Row::Front, 1},
            {BOW, Row::Back, 2},    {PRIEST, Row::Back, 3}, {WARLOCK, Row::Back, 1},
            {ORC, Row::Reserve, 2}};
}

TEST(AutoPlay, CopiesPlayAlike) {
    const auto content = ai_world().content();
    const PatchGlobals saved = patch_globals();
    Battle original = battle_of(content, full_side(), full_side());
    original.forecast_on = true;
    // Cloned before any play, so both battles start from the same state.
    Battle copy = original.clone();
    set_patch_globals(saved);
    const Outcome first = auto_play_to_end(original);
    // The first run may have changed the patch globals, which live outside the battle. Without
    // resetting them the second run could start from other values and the logs could differ for
    // that reason alone.
    set_patch_globals(saved);
    const Outcome second = auto_play_to_end(copy);
    EXPECT_NE(first, Outcome::Ongoing);
    EXPECT_EQ(first, second);
    // Guards the comparison below: two empty or nearly empty logs would be equal without showing
    // anything.
    EXPECT_GT(original.log.size(), 10u);
    EXPECT_EQ(original.log, copy.log);
    EXPECT_EQ(original.forecast, copy.forecast);
    set_patch_globals(saved);
}

TEST(AutoPlay, Recording) {
    const auto content = ai_world().content();
    const PatchGlobals saved = patch_globals();
    {
        // Plain auto-play runs a whole battle and records no act, though it begins the battle
        // itself.
        Battle b = battle_of(content, full_side(), full_side());
        Recorder rec;
        EXPECT_NE(auto_play_to_end(b), Outcome::Ongoing);
        EXPECT_TRUE(rec.acts().empty());
    }
    {
        Battle b = battle_of(content, full_side(), full_side());
        // Begun before the Recorder exists, so the start isn't among the acts and the whole run
        // shows up as a single one.
        b.start_play();
        Recorder rec;
        EXPECT_NE(hero_auto_play_to_end(b), Outcome::Ongoing);
        EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::HeroAutoPlayToEnd{}}));
    }
    {
        // The same call on a battle not yet begun: it starts the battle itself, and Begin is
        // recorded ahead of the auto-play act.
        Battle b = battle_of(content, full_side(), full_side());
        Recorder rec;
        hero_auto_play_to_end(b);
        EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::Begin{}, act::HeroAutoPlayToEnd{}}));
    }
    {
        Battle b = battle_of(content, full_side(), full_side());
        b.start_play();
        Recorder rec;
        // A single step is recorded as its own kind of act, not as the act for playing to the end.
        ASSERT_TRUE(hero_auto_step(b).has_value());
        EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::HeroAutoStep{}}));
    }
    set_patch_globals(saved);
}

// --- Arranging ---

World shooter_world(bool three_rows, std::uint8_t cols) {
    World w;
    w.three_rows = three_rows;
    w.cols = cols;
    w.kinds = {{.id = 10, .name = "Knight", .hits = 30, .attack_blow = 5}};
    // Makes kinds 20 to 26, each stronger than the one before in both hits and shot: 20 has 10
    // hits and a shot of 2, while 26 has 70 and 14. A higher id therefore means a better shooter,
    // which is how to read the expected cells in Shapes.
    for (std::uint32_t i = 0; i < 7; ++i) {
        w.kinds.push_back({.id = 20 + i,
                           .name = "Bow" + std::to_string(i),
                           .hits = 10 + 10 * static_cast<std::int32_t>(i),
                           .attack_shot = 2 + 2 * static_cast<std::int32_t>(i)});
    }
    return w;
}

std::vector<Cell> enemy_cells(const Battle& b) {
    std::vector<Cell> out;
    // Keeps fighter order, so the n-th cell belongs to the n-th enemy placed.
    for (const Fighter& f : b.fighters) {
        if (f.team == Team::Enemy) out.push_back({f.row, f.col});
    }
    return out;
}

TEST(AutoArrange, Shapes) {
    struct Case {
        const char* what;
        bool three_rows;
        std::uint8_t cols;
        std::vector<std::uint32_t> kinds;  // in fighter order
        std::vector<Cell> want;
    };
    // Stronger shooters get the middle of the back row first. In the first case 22 takes (1, 1),
    // 21 takes (1, 0) and 20 takes (1, 2). With six columns the back row holds four, filled as 3,
    // 2, 4, 1, and the next two go to the reserve. With seven shooters it is the weakest, 20, that
    // lands in front at (0, 2), beside the Knight.
    const Case cases[] = {
        {"two rows of three", false, 3, {20, 10, 22, 21}, {{1, 2}, {0, 1}, {1, 1}, {1, 0}}},
        {"the narrowing shape with six shooters",
         true,
         6,
         {10, 20, 21, 22, 23, 24, 25},
         {{0, 3}, {2, 2}, {2, 3}, {1, 1}, {1, 4}, {1, 2}, {1, 3}}},
        {"a seventh shooter goes to the front",
         true,
         6,
         {10, 20, 21, 22, 23, 24, 25, 26},
         {{0, 3}, {0, 2}, {2, 2}, {2, 3}, {1, 1}, {1, 4}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = shooter_world(c.three_rows, c.cols).content();
        std::vector<Placed> enemy;
        // All enemies start on the same cell, so the expected layout has to come from auto_arrange
        // and not from the starting positions.
        for (const std::uint32_t k : c.kinds) enemy.push_back({k, Row::Front, 0});
        Battle b = battle_of(content, {{10, Row::Front, 0}}, enemy);
        auto_arrange(b, Team::Enemy);
        EXPECT_EQ(enemy_cells(b), c.want);
    }
}

TEST(AutoArrange, MoreFightersThanCells) {
    const auto content = shooter_world(false, 3).content();
    // Two rows of three give 6 cells for 7 fighters, so one is left over.
    std::vector<Placed> enemy(7, Placed{10, Row::Front, 0});
    Battle b = battle_of(content, {{10, Row::Front, 0}}, enemy);
    const std::vector<Cell> before = enemy_cells(b);
    auto_arrange(b, Team::Enemy);
    const std::vector<Cell> after = enemy_cells(b);
    // The last fighter is set aside, as it is the one expected to find no cell.
    std::vector<Cell> placed(after.begin(), after.end() - 1);
    // Sorted because the Knights are all alike and it doesn't matter which stands where. What
    // counts is that the six cells are each taken once; a doubled cell would leave another one out
    // of the list.
    std::sort(placed.begin(), placed.end(),
              [](Cell x, Cell y) { return std::pair(x.row, x.col) < std::pair(y.row, y.col); });
    const std::vector<Cell> all = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(placed, all);
    // The fighter left over keeps the cell it had before.
    EXPECT_EQ(after.back(), before.back());
}

}  // namespace
}  // namespace battle_test
