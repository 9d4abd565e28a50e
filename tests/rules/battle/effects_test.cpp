/*
 * Plays single actions and checks what they leave behind: the report, the log lines, hit points,
 * buffs and marks. Battles are begun with their log cleared, then changed by hand before the
 * action. act_with makes the active fighter act on a target, while run_case names actor and target
 * itself and is used where one effect is wanted alone. Rules and options are set on the world
 * first, because the battle takes its content from there.
 */
#include "rules/battle/support.h"

#include <gtest/gtest.h>

#include <functional>

namespace battle_test {
namespace {

using ka::data::MagicSchool;
using ka::data::Nature;

// Ann (player, quick) acts first against Tom (enemy) and his neighbours.
World effects_world() {
    // Kinds from 5 up are casters, and run relies on that numbering to choose the row. Tom's
    // initiative of 1 keeps him behind the others.
    World w;
    w.kinds = {
        {.id = 2, .name = "Ann", .hits = 40, .attack_blow = 10, .initiative = 50, .manevres = 2},
        {.id = 3, .name = "Tom", .hits = 40, .attack_blow = 4, .initiative = 1},
        {.id = 4, .name = "Bow", .hits = 40, .attack_shot = 10, .initiative = 50},
        // Two actions each, so that nobody steps forward after the first.
        {.id = 5,
         .name = "Sage",
         .hits = 40,
         .initiative = 50,
         .manevres = 2,
         .magic_power = 24,
         .magic = MagicSchool::Life},
        {.id = 6,
         .name = "Rot",
         .hits = 40,
         .initiative = 50,
         .manevres = 2,
         .magic_power = 24,
         .magic = MagicSchool::Death},
        {.id = 7,
         .name = "Gale",
         .hits = 40,
         .initiative = 50,
         .manevres = 2,
         .magic_power = 20,
         .magic = MagicSchool::Elemental},
    };
    return w;
}

// Goes through base and a refresh, so values written by hand into stats have to come after this
// call.
void give(Battle& b, std::size_t i, Bonus::Kind k) {
    b.fighters[i].base.abilities.push_back(Bonus(k));
    b.refresh(i);
}

void set(Battle& b, std::size_t i, Stat s, std::int32_t v) {
    b.fighters[i].base[s] = v;
    b.refresh(i);
}

// A begun battle whose log is cleared, with the first fighter active. A held
// front cell keeps a lone caster in the back row.
Battle fight(const World& w, const std::vector<Placed>& player, const std::vector<Placed>& enemy) {
    Battle b = make_battle(w.content(), player, enemy);
    // The cell is held before begin, since a lone back row would otherwise step forward.
    b.held_cells.push_back({0, 5});
    b.begin();
    b.log.clear();
    return b;
}

// One action against Tom, who is fighter 1. amount is what the report says, and it can differ from
// the hit points he loses.
struct Case {
    const char* what;
    std::uint32_t actor;  // kind, front row column 2 (a caster: back row)
    std::function<void(Battle&)> setup;
    ActKind kind;
    std::vector<std::string> log;
    std::int32_t amount;
    bool killed;
    std::int32_t tom_hp;
};

// Takes the world by value, so a case cannot change it for the next. A failed ASSERT leaves this
// function alone, and the remaining cases still run.
void run(const Case& c, World w = effects_world()) {
    SCOPED_TRACE(c.what);
    const bool caster = c.actor >= 5;
    Battle b = fight(w, {{c.actor, caster ? Row::Back : Row::Front, 2}}, {{3, Row::Front, 2}});
    // act_with takes no actor, so the case is meaningless unless fighter 0 has the turn.
    ASSERT_EQ(b.active, 0u);
    // A nullptr setup becomes an empty std::function, which throws when called.
    if (c.setup) c.setup(b);
    const auto r = b.act_with(1, c.kind);
    ASSERT_TRUE(r) << int(r.error());
    EXPECT_EQ(r->primary.amount, c.amount);
    EXPECT_EQ(r->primary.killed, c.killed);
    EXPECT_EQ(b.fighters[1].hp, c.tom_hp);
    // Drop the round-change lines that may follow the action.
    std::vector<std::string> log;
    for (const std::string& l : b.log) {
        // rfind with position 0 matches at the start of the line only, which makes it a prefix
        // test.
        if (l.rfind("-- Turn", 0) != 0) log.push_back(l);
    }
    EXPECT_EQ(log, c.log);
}

TEST(Effects, BlowsAndShots) {
    const Case cases[] = {
        {"a strike", 2, nullptr, ActKind::Strike, {"Ann hits Tom for 10"}, 10, false, 30},
        {"a killing strike",
         2,
         [](Battle& b) { b.fighters[1].hp = 6; },
         ActKind::Strike,
         {"Ann kills Tom (6)"},
         6,
         true,
         0},
        {"a shot", 4, nullptr, ActKind::Shoot, {"Bow hits Tom for 10"}, 10, false, 30},
        {"a long strike",
         2,
         [](Battle& b) { b.fighters[1].col = 4; },
         ActKind::LongStrike,
         {"Ann hits Tom with a long strike for 10"},
         10,
         false,
         30},
        {"a killing long strike",
         2,
         [](Battle& b) {
             // Two columns away from Ann at column 2, where this case uses the long strike.
             b.fighters[1].col = 4;
             // The reported amount stops at the hit points left: a blow of 10 on 3 reads 3.
             b.fighters[1].hp = 3;
         },
         ActKind::LongStrike,
         {"Ann kills Tom with a long strike (3)"},
         3,
         true,
         0},
        {"a counter-blow",
         2,
         [](Battle& b) { give(b, 1, Bonus::Counterblow); },
         ActKind::Strike,
         {"Ann hits Tom for 10", "Tom hits back for 4"},
         10,
         false,
         30},
        {"a first strike",
         2,
         [](Battle& b) { give(b, 1, Bonus::PreventiveStrike); },
         ActKind::Strike,
         {"Tom strikes first for 4", "Ann hits Tom for 10"},
         10,
         false,
         30},
        {"a first strike without a bow does not answer a shot",
         4,
         [](Battle& b) { give(b, 1, Bonus::PreventiveStrike); },
         ActKind::Shoot,
         {"Bow hits Tom for 10"},
         10,
         false,
         30},
        {"a first strike with a bow answers a blow when there is no blade",
         2,
         [](Battle& b) {
             // The blade is taken away and the bow gives 7, so the answer uses the shot attack
             // even against a blow.
             give(b, 1, Bonus::PreventiveStrike);
             set(b, 1, Stat::AttackBlow, 0);
             set(b, 1, Stat::AttackShot, 7);
         },
         ActKind::Strike,
         {"Tom strikes first for 7", "Ann hits Tom for 10"},
         10,
         false,
         30},
        {"a first strike that kills cancels the attack",
         2,
         [](Battle& b) {
             give(b, 1, Bonus::PreventiveStrike);
             // Tom's 4 is cut to Ann's last 3. Her attack then never happens, so the report stays
             // at 0 and Tom keeps 40.
             b.fighters[0].hp = 3;
         },
         ActKind::Strike,
         {"Tom strikes first for 3"},
         0,
         false,
         40},
        {"a killing strike finishes the weak",
         2,
         [](Battle& b) {
             give(b, 0, Bonus::KillingStrike);
             // With 20 of 40 hit points Tom is finished; with 21, in the next case, he is not and
             // ends at 11. The report still reads 10, the blow itself, although he loses all 20.
             b.fighters[1].hp = 20;
         },
         ActKind::Strike,
         {"Ann finishes Tom", "Ann kills Tom (10)"},
         10,
         true,
         0},
        {"a killing strike leaves the strong",
         2,
         [](Battle& b) {
             give(b, 0, Bonus::KillingStrike);
             b.fighters[1].hp = 21;
         },
         ActKind::Strike,
         {"Ann hits Tom for 10"},
         10,
         false,
         11},
        {"fate spares once",
         2,
         [](Battle& b) {
             give(b, 1, Bonus::FateGift);
             // The blow of 10 would take exactly his last points. He ends at 48 instead, above his
             // kind's 40 hits, so that number is no upper bound for hp.
             b.fighters[1].hp = 10;
         },
         ActKind::Strike,
         {"Tom is spared by fate", "Ann hits Tom for 10"},
         10,
         false,
         48},
        {"suicide leaves the attacker dying",
         2,
         [](Battle& b) { give(b, 0, Bonus::Suicide); },
         ActKind::Strike,
         {"Ann gives its life", "Ann hits Tom for 10"},
         10,
         false,
         30},
        {"a death curse takes the killer",
         2,
         [](Battle& b) {
             give(b, 1, Bonus::DeathCurse);
             // The report's killed flag speaks of Tom; Ann's death shows in the log.
             b.fighters[1].hp = 5;
         },
         ActKind::Strike,
         {"Ann kills Tom (5)", "Ann dies by Tom's curse"},
         5,
         true,
         0},
    };
    for (const Case& c : cases) run(c);
}

TEST(Effects, MagicAndHealing) {
    const Case cases[] = {
        {"a curse",
         5,
         nullptr,
         ActKind::Curse,
         {"Sage curses Tom: Attack -2, Defence -9"},
         0,
         false,
         40},
        {"a magic hit on the cursed",
         5,
         [](Battle& b) { b.fighters[1].buff.defence = -1; },
         ActKind::MagicHit,
         {"Sage hits Tom with magic for 24"},
         24,
         false,
         16},
        {"a kill by magic",
         5,
         [](Battle& b) {
             b.fighters[1].buff.defence = -1;
             // Magic writes two lines for a kill, the hit and then the death, where a blow writes
             // one. The 24 is cut to the 10 he has left.
             b.fighters[1].hp = 10;
         },
         ActKind::MagicHit,
         {"Sage hits Tom with magic for 10", "Sage kills Tom with magic"},
         10,
         true,
         0},
        {"an undead death caster drains with its curse",
         6,
         [](Battle& b) {
             b.fighters[0].base.nature = Nature::Undead;
             // Rot is wounded, but run looks at Tom alone: the drain shows as his fall from 40 to
             // 37, not as what Rot gains.
             b.fighters[0].hp = 30;
         },
         ActKind::Curse,
         {"Rot curses Tom: Attack -5, Defence -2"},
         3,
         false,
         37},
        {"drying takes a share of the maximum",
         5,
         [](Battle& b) { give(b, 0, Bonus::Drying); },
         ActKind::Curse,
         {"Sage curses Tom: Attack -2, Defence -9"},
         3,
         false,
         37},
    };
    for (const Case& c : cases) run(c);
}

TEST(Effects, HealAndBless) {
    World w = effects_world();
    // Not called Row, because that would hide the Row enum used in the loop below.
    struct Row_ {
        const char* what;
        std::int32_t hp;
        bool blessed;
        bool once;
        ActKind kind;
        std::vector<std::string> log;
        CaseReport report;
        std::int32_t actions;  // the ally's actions left after
    };
    const Row_ cases[] = {
        {"a heal",
         20,
         false,
         false,
         ActKind::Heal,
         {"Sage heals Ann +20"},
         {{}, 20, ActKind::Heal, false},
         2},
        {"a heal of the last points",
         35,
         false,
         false,
         ActKind::Heal,
         {"Sage heals Ann +5"},
         {{}, 5, ActKind::Heal, false},
         2},
        {"a blessing",
         40,
         false,
         false,
         ActKind::Bless,
         {"Sage blesses Ann: Attack +3, Defence +7"},
         {{3, 7, 0, 0}, 0, ActKind::Bless, false},
         2},
    };
    for (const Row_& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before fight, which builds the battle's content from this world.
        w.rules.bless_once = c.once;
        Battle b = fight(w, {{5, Row::Back, 2}, {2, Row::Front, 2}}, {{3, Row::Front, 2}});
        // Sage and Ann share initiative 50, so the caster is made active by hand.
        b.active = 0;
        b.fighters[1].hp = c.hp;
        b.fighters[1].blessed = c.blessed;
        const auto r = b.act_with(1, c.kind);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->primary, c.report);
        // Compares the first line alone, as the turn may add more after the action.
        EXPECT_EQ(std::vector<std::string>(b.log.begin(), b.log.begin() + 1), c.log);
        // A Life blessing changes attack and defence, so Ann's two actions stay as they were.
        EXPECT_EQ(b.fighters[1].actions_left, c.actions);
    }
}

TEST(Effects, ElementalBlessingsAndActions) {
    World w = effects_world();
    // Gale (power 20) blesses: band 1 gives an action, unless already blessed.
    for (const bool blessed_before : {false, true}) {
        Battle b = fight(w, {{7, Row::Back, 2}, {2, Row::Front, 2}}, {{3, Row::Front, 2}});
        b.fighters[1].blessed = blessed_before;
        b.fighters[1].hp = 40;
        const std::int32_t before = b.fighters[1].actions_left;
        // run_case hands back a counter-blow through its last argument. The lambda keeps that
        // variable out of the way, as a blessing has no use for it.
        const CaseReport r = [&] {
            std::optional<std::int32_t> hit_back;
            return b.run_case(0, 1, ActKind::Bless, hit_back);
        }();
        // The initiative is 1 + 20 / 7 = 3 either way. An earlier blessing withholds just the
        // extra action, so repeating the spell cannot pile up actions.
        EXPECT_EQ(r.buff, (Buff{0, 0, 3, blessed_before ? 0 : 1}));
        EXPECT_EQ(b.fighters[1].actions_left, before + (blessed_before ? 0 : 1));
        EXPECT_EQ(b.log.back(), blessed_before ? "Gale blesses Ann: Initiative +3"
                                               : "Gale blesses Ann: Initiative +3, Actions +1");
    }
    // With bless once, a second blessing in a round does nothing.
    w.rules.bless_once = true;
    Battle b = fight(w, {{7, Row::Back, 2}, {2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.fighters[1].blessed = true;
    std::optional<std::int32_t> hit_back;
    const CaseReport r = b.run_case(0, 1, ActKind::Bless, hit_back);
    // The report still names the spell, but it carries no buff and nothing is logged.
    EXPECT_EQ(r, (CaseReport{{}, 0, ActKind::Bless, false}));
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(b.fighters[1].buff, Buff{});
}

TEST(Effects, CurseOfATargetWithoutAttacks) {
    Battle b = fight(effects_world(), {{5, Row::Back, 2}}, {{3, Row::Front, 2}});
    set(b, 1, Stat::AttackBlow, 0);
    // The preview leaves out the attack part because Tom has no attack to lower. The real curse
    // below still stores and logs the full -2, so the two differ on purpose of the rule.
    EXPECT_EQ(b.preview(0, 1, ActKind::Curse), (Preview{Preview::Kind::Effect, 0, {0, -9, 0, 0}}));
    ASSERT_TRUE(b.act_with(1, ActKind::Curse));
    EXPECT_EQ(b.log.front(), "Sage curses Tom: Attack -2, Defence -9");
    EXPECT_TRUE(b.fighters[1].cursed);
    EXPECT_EQ(b.fighters[1].buff, (Buff{-2, -9, 0, 0}));
}

TEST(Effects, TheGodRule) {
    World w = effects_world();
    // Tom strikes Ann for 4 while the cheat is on: nothing is lost, the
    // number stands.
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.god = true;
    // Ann would act first, so Tom is given the turn by hand.
    b.active = 1;
    const auto r = b.act_with(0, ActKind::Strike);
    ASSERT_TRUE(r);
    // The report and the log keep the reckoned 4, while hit points and both loss counters stay
    // untouched.
    EXPECT_EQ(r->primary.amount, 4);
    EXPECT_EQ(b.fighters[0].hp, 40);
    EXPECT_EQ(b.fighters[0].lost, 0);
    EXPECT_EQ(b.losses_turn[0], 0);
    EXPECT_EQ(b.log.front(), "Tom hits Ann for 4");

    // A counter-blow against the protected side reads 0 and adds nothing.
    Battle c = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    c.god = true;
    give(c, 1, Bonus::Counterblow);
    const auto back = c.act_with(1, ActKind::Strike);
    ASSERT_TRUE(back);
    // A direct strike on the protected side reads its full number, but a counter-blow reads 0. Tom
    // is not protected and loses his 10 as usual.
    EXPECT_EQ(back->hit_back, 0);
    EXPECT_EQ(c.log[1], "Tom hits back for 0");
    EXPECT_EQ(c.fighters[1].lost, 10);
    EXPECT_EQ(c.losses_turn[1], 10);
}

TEST(Effects, CounterBlowThatKillsTheAttacker) {
    for (const bool counter_curse : {false, true}) {
        World w = effects_world();
        w.rules.death_curse_counter = counter_curse;
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        give(b, 0, Bonus::DeathCurse);
        give(b, 1, Bonus::Counterblow);
        // Exactly the strength of Tom's counter-blow, so it fells her.
        b.fighters[0].hp = 4;
        const auto r = b.act_with(1, ActKind::Strike);
        ASSERT_TRUE(r);
        // killed belongs to the target and actor_fell to the one who acted; both are needed to
        // tell who died.
        EXPECT_FALSE(r->primary.killed);
        EXPECT_TRUE(r->actor_fell);
        EXPECT_EQ(r->hit_back, 4);
        EXPECT_EQ(b.fighters[0].hp, 0);
        EXPECT_EQ(b.fighters[0].lost, 0) << "a counter-blow is not counted as a loss";
        std::vector<std::string> want = {"Ann hits Tom for 10", "Tom hits back for 4"};
        if (counter_curse) want.push_back("Tom dies by Ann's curse");
        EXPECT_EQ(b.log, want);
        EXPECT_EQ(b.fighters[1].hp, counter_curse ? 0 : 30);
        // With the counter curse on, both fighters are at 0, and the result is still a defeat for
        // the player.
        EXPECT_EQ(b.outcome(), Outcome::Defeat);
    }
}

TEST(Effects, ArmourBreaking) {
    struct Case {
        std::int32_t blow;
        std::int32_t defence;
        std::int32_t after;
    };
    // The loss fits a quarter of the defence with the fraction dropped: 7 loses 1 and 40 loses 10.
    // It does not follow the size of the hit, which is 13 in the first row and 10 in the second.
    const Case cases[] = {{20, 7, 6}, {50, 40, 30}, {7, 7, 7}};  // a hit of 1 breaks nothing
    for (const Case& c : cases) {
        Battle b = fight(effects_world(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        give(b, 0, Bonus::ArmorBreaker);
        set(b, 0, Stat::AttackBlow, c.blow);
        set(b, 1, Stat::DefenceBlow, c.defence);
        set(b, 1, Stat::DefenceShot, c.defence);
        ASSERT_TRUE(b.act_with(1, ActKind::Strike));
        // The loss is in base, so a refresh does not bring the armour back. A blow lowers the shot
        // defence as well.
        EXPECT_EQ(b.fighters[1].base[Stat::DefenceBlow], c.after) << c.defence;
        EXPECT_EQ(b.fighters[1].base[Stat::DefenceShot], c.after) << c.defence;
    }
}

TEST(Effects, PoisonReachOfSpells) {
    struct Case {
        std::uint32_t caster;
        std::optional<MagicSchool> school;
        std::int32_t power;
        bool poisons;
    };
    // The reckoned reach has to be at least 16: the rows with 17 and 16 poison, those with 15 do
    // not.
    const Case cases[] = {
        {7, MagicSchool::Elemental, 20, true},   // 99 * 20 / 114 = 17
        {7, MagicSchool::Elemental, 18, false},  // 15
        {5, MagicSchool::Life, 17, true},        // 16
        {5, MagicSchool::Life, 16, false},       // 15
        {5, std::nullopt, 17, true},             // no school counts as Life
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.power);
        Battle b = fight(effects_world(), {{c.caster, Row::Back, 2}}, {{3, Row::Front, 2}});
        give(b, 0, Bonus::Poison);
        b.fighters[0].power = c.power;
        // Written after give, whose refresh works on the same fighter.
        b.fighters[0].stats.magic = c.school;
        std::optional<std::int32_t> hit_back;
        b.run_case(0, 1, ActKind::Curse, hit_back);
        EXPECT_EQ(b.fighters[1].regen, c.poisons ? -20 : 0);
    }
    // A protection above 99 never poisons; the undead can be spared.
    Battle b = fight(effects_world(), {{7, Row::Back, 2}}, {{3, Row::Front, 2}});
    give(b, 0, Bonus::PoisonS);
    // Even a very large power does not get past a protection of 100.
    b.fighters[0].power = 1000;
    set(b, 1, Stat::ProtectElemental, 100);
    std::optional<std::int32_t> hit_back;
    b.run_case(0, 1, ActKind::Curse, hit_back);
    EXPECT_EQ(b.fighters[1].regen, 0);
    World spare = effects_world();
    spare.rules.undead_poison_immune = true;
    Battle u = fight(spare, {{7, Row::Back, 2}}, {{3, Row::Front, 2}});
    give(u, 0, Bonus::Poison);
    u.fighters[1].base.nature = Nature::Undead;
    // The nature was changed in base, so a refresh is needed for stats to follow.
    u.refresh(1);
    u.run_case(0, 1, ActKind::Curse, hit_back);
    EXPECT_EQ(u.fighters[1].regen, 0);
}

TEST(Effects, PoisonsOfBlows) {
    World w = effects_world();
    struct Case {
        Bonus::Kind ability;
        bool on_target;
        std::int32_t tom;
        std::int32_t ann;
    };
    // regen is negative for poison, and the strength depends on the ability. CtrPoison sits on the
    // target and poisons the attacker. NoHeal leaves regen at 0, as its effect is a mark on a
    // place.
    const Case cases[] = {
        {Bonus::Poison, false, -20, 0},
        {Bonus::PoisonS, false, -25, 0},
        {Bonus::PoisonArmorIgnore, false, -10, 0},
        {Bonus::CtrPoison, true, 0, -20},
        {Bonus::NoHeal, false, 0, 0},
    };
    for (const Case& c : cases) {
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        give(b, c.on_target ? 1 : 0, c.ability);
        ASSERT_TRUE(b.act_with(1, ActKind::Strike));
        EXPECT_EQ(b.fighters[1].regen, c.tom) << int(c.ability);
        EXPECT_EQ(b.fighters[0].regen, c.ann) << int(c.ability);
    }
}

TEST(Effects, NoHealMarksAPlace) {
    World w = effects_world();
    Battle b = fight(w, {{2, Row::Front, 2}, {5, Row::Back, 2}},
                     {{3, Row::Front, 1}, {3, Row::Front, 2}, {3, Row::Back, 2}});
    give(b, 0, Bonus::NoHeal);
    ASSERT_TRUE(b.act_with(3, ActKind::Strike));  // the enemy's second place
    // The player's two fighters come first, so the enemy's places are 2, 3 and 4.
    EXPECT_TRUE(b.crippled(3));
    EXPECT_FALSE(b.crippled(2));
    // The mark stays with the place: when the first falls, the third holds it.
    b.fighters[2].hp = 0;
    EXPECT_FALSE(b.crippled(3));
    // Places are counted among those still alive: with 2 gone, 3 is first and 4 becomes second,
    // the marked one.
    EXPECT_TRUE(b.crippled(4));
}

TEST(Effects, VampirismAndHunger) {
    World w = effects_world();
    {
        // A blow heals by the damage reckoned, not the hit points taken.
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        set(b, 0, Stat::Vampirizm, 50);
        b.fighters[0].hp = 10;
        // Half of the full 10 is 5, so Ann goes from 10 to 15. Counting the 2 hit points Tom had
        // would give 11.
        b.fighters[1].hp = 2;
        ASSERT_TRUE(b.act_with(1, ActKind::Strike));
        EXPECT_EQ(b.fighters[0].hp, 15);
    }
    {
        // A Death caster heals from the full magic damage.
        Battle b = fight(w, {{6, Row::Back, 2}}, {{3, Row::Front, 2}});
        set(b, 0, Stat::Vampirizm, 50);
        b.fighters[0].hp = 10;
        b.fighters[1].buff.defence = -1;
        // Half of 24 is 12, which takes Rot from 10 to 22 although Tom had 4 left.
        b.fighters[1].hp = 4;
        ASSERT_TRUE(b.act_with(1, ActKind::MagicHit));
        EXPECT_EQ(b.fighters[0].hp, 22);
    }
    {
        // No blood from the undead.
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        set(b, 0, Stat::Vampirizm, 50);
        b.fighters[0].hp = 10;
        b.fighters[1].base.nature = Nature::Undead;
        b.refresh(1);
        ASSERT_TRUE(b.act_with(1, ActKind::Strike));
        EXPECT_EQ(b.fighters[0].hp, 10);
    }
    {
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        give(b, 0, Bonus::Hunger);
        b.fighters[0].hp = 10;
        // The blow kills Tom, and Ann goes from 10 to her full 40.
        b.fighters[1].hp = 2;
        ASSERT_TRUE(b.act_with(1, ActKind::Strike));
        EXPECT_EQ(b.fighters[0].hp, 40);
    }
}

TEST(Effects, SuicideFallsAtTheNextRound) {
    World w = effects_world();
    // A second Ann keeps the player's side in play after the first gives its life.
    Battle b = fight(w, {{2, Row::Front, 2}, {2, Row::Front, 3}}, {{3, Row::Front, 2}});
    give(b, 0, Bonus::Suicide);
    ASSERT_TRUE(b.act_with(2, ActKind::Strike));
    const Fighter& ann = b.fighters[0];
    EXPECT_EQ(ann.hp, 0);
    EXPECT_TRUE(ann.dying);
    // Dying is a state of its own: at 0 hit points she still stands and holds her place, but she
    // cannot act.
    EXPECT_TRUE(ann.standing());
    EXPECT_FALSE(ann.able());
    EXPECT_EQ(ann.actions_left, 0);
    EXPECT_EQ(b.active, 1u) << "the dying one acts no more";
    b.pass();
    b.pass();
    b.pass();
    // Three passes bring round 2, and the change of round is what removes her.
    EXPECT_EQ(b.round, 2u);
    EXPECT_FALSE(b.fighters[0].standing());
    EXPECT_FALSE(b.fighters[0].dying);
}

TEST(Effects, Stun) {
    struct Case {
        ActKind kind;
        std::uint32_t actor;
        bool variant;
        std::int32_t initiative;  // Tom's buff from a turn initiative of 100
    };
    // The curse rows measure the stun alone, since Sage's Life curse touches attack and defence
    // but not initiative. Under the variant the loss depends on the kind of action, and a shot
    // stuns nobody.
    const Case cases[] = {
        {ActKind::Strike, 2, false, -30}, {ActKind::Strike, 2, true, -25},
        {ActKind::Shoot, 4, false, -30},  {ActKind::Shoot, 4, true, 0},
        {ActKind::Curse, 5, false, -30},  {ActKind::Curse, 5, true, -21},
    };
    for (const Case& c : cases) {
        World w = effects_world();
        w.globals.drain_rule_a = c.variant;
        Battle b =
            fight(w, {{c.actor, c.actor >= 5 ? Row::Back : Row::Front, 2}}, {{3, Row::Front, 2}});
        give(b, 0, Bonus::Stun);
        // Set directly, so the loss does not depend on Tom's own initiative of 1.
        b.fighters[1].turn_initiative = 100;
        std::optional<std::int32_t> hit_back;
        b.run_case(0, 1, c.kind, hit_back);
        EXPECT_EQ(b.fighters[1].buff.initiative, c.initiative) << int(c.kind) << " " << c.variant;
    }
}

TEST(Effects, SplashRepeatsLeftThenRight) {
    World w = effects_world();
    // Enemies: 1 at column 2, 2 at column 1, 3 at column 3, 4 at column 4.
    Battle b =
        fight(w, {{4, Row::Back, 2}},
              {{3, Row::Front, 2}, {3, Row::Front, 1}, {3, Row::Front, 3}, {3, Row::Front, 4}});
    give(b, 0, Bonus::Splash);
    const auto r = b.act_with(1, ActKind::Shoot);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->primary.amount, 8);  // the first target of a splash shooter
    // Pairs of fighter and damage, left neighbour before right. The first target takes 8 of 10 and
    // each repeat 3; fighter 4, two columns off, is spared.
    EXPECT_EQ(r->splash, (std::vector<std::pair<std::size_t, std::int32_t>>{{2, 3}, {3, 3}}));
    // A lone back row then steps forward.
    EXPECT_EQ(b.log, (std::vector<std::string>{"Bow hits Tom for 8", "Bow hits Tom for 3",
                                               "Bow hits Tom for 3", "Your rear steps forward"}));
    // The pending repeat has to be cleared, or the next matching hit would be scaled down too.
    EXPECT_EQ(b.splash, Splash{});
    EXPECT_EQ(b.fighters[4].hp, 40);

    // Blows repeat only within one column of the attacker.
    Battle m = fight(w, {{2, Row::Front, 1}},
                     {{3, Row::Front, 1}, {3, Row::Front, 0}, {3, Row::Front, 2}});
    give(m, 0, Bonus::Splash);
    const auto blow = m.act_with(1, ActKind::Strike);
    ASSERT_TRUE(blow);
    // The attacker stands at column 1, so columns 0 and 2 are both within reach.
    EXPECT_EQ(blow->splash, (std::vector<std::pair<std::size_t, std::int32_t>>{{2, 3}, {3, 3}}));

    // With the side counts off, blows, shots and spells do not repeat.
    Battle off = fight(w, {{4, Row::Back, 2}}, {{3, Row::Front, 2}, {3, Row::Front, 1}});
    give(off, 0, Bonus::Splash);
    off.side_blocks_on = false;
    const auto none = off.act_with(1, ActKind::Shoot);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->splash.empty());

    // Healing repeats even then: the wounded neighbours of the first ally.
    Battle heal =
        fight(w, {{5, Row::Back, 2}, {2, Row::Front, 2}, {2, Row::Front, 1}, {2, Row::Front, 3}},
              {{3, Row::Front, 2}});
    give(heal, 0, Bonus::Splash);
    heal.side_blocks_on = false;
    // All three are wounded by more than they can get back, so no heal is cut short.
    for (std::size_t i = 1; i <= 3; ++i) heal.fighters[i].hp = 10;
    heal.active = 0;
    const auto healed = heal.act_with(1, ActKind::Heal);
    ASSERT_TRUE(healed);
    EXPECT_EQ(healed->primary.amount, 19);  // 24 scaled for a splash healer's first target
    // The neighbours get 9 of the 24, the same 39 in 100 as a repeated shot.
    EXPECT_EQ(healed->splash, (std::vector<std::pair<std::size_t, std::int32_t>>{{2, 9}, {3, 9}}));
}

TEST(Effects, PreviewChangesNothing) {
    Battle b =
        fight(effects_world(), {{2, Row::Front, 2}, {5, Row::Back, 2}}, {{3, Row::Front, 2}});
    b.fighters[0].hp = 30;
    // A full copy taken before the previews, to compare with afterwards.
    const Battle before = b;
    EXPECT_EQ(b.preview(0, 2, ActKind::Strike), (Preview{Preview::Kind::Damage, 10, {}}));
    // Sage could heal 24, but Ann lacks only 10.
    EXPECT_EQ(b.preview(1, 0, ActKind::Heal), (Preview{Preview::Kind::Healing, 10, {}}));
    EXPECT_EQ(b.preview(1, 0, ActKind::Bless), (Preview{Preview::Kind::Effect, 0, {3, 7, 0, 0}}));
    EXPECT_EQ(b.preview(1, 2, ActKind::MagicHit), (Preview{Preview::Kind::Damage, 24, {}}));
    b.fighters[2].hp = 5;
    // A preview of damage is also cut to the hit points left, so 10 reads as 5.
    EXPECT_EQ(b.preview(0, 2, ActKind::Strike).amount, 5);
    b.fighters[2].hp = 40;
    EXPECT_EQ(b.log, before.log);
    EXPECT_EQ(b.fighters[0].hp, before.fighters[0].hp);
}

}  // namespace
}  // namespace battle_test
