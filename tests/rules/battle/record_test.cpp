/*
 * Checks how a Battle is built from units, how it is copied, and what it reports before and after
 * begin(). The first tests feed units through make_battle() or Battle::create() and compare the
 * resulting fighters, cells and starting values. Later ones cover the text shown for buffs and
 * stats and the reading of names and saved records. The PatchGlobals tests deal with state kept
 * per thread, so they start threads of their own and put back what they change.
 */
#include "record/record.h"
#include "rules/battle/support.h"

#include <gtest/gtest.h>

#include <thread>

namespace battle_test {
namespace {

// Archer has a shot and no blow, the other two a blow and no shot. The placement cases depend on
// this split, and the hit points 30, 10 and 20 are compared directly further down.
World world() {
    World w;
    w.kinds = {
        {.id = 1, .name = "Hero", .hits = 30, .attack_blow = 5},
        {.id = 2, .name = "Archer", .hits = 10, .attack_shot = 4},
        {.id = 3, .name = "Knight", .hits = 20, .attack_blow = 6},
    };
    return w;
}

// Lists cells in fighter order, the player's units before the enemy's. Row 0 is the front and row
// 1 the back.
std::vector<Cell> cells_of(const Battle& b) {
    std::vector<Cell> out;
    for (const Fighter& f : b.fighters) out.push_back({f.row, f.col});
    return out;
}

TEST(BattleRecord, PlacementRepair) {
    struct Case {
        const char* what;
        bool three_rows;
        std::vector<Placed> player;
        std::vector<Cell> want;
    };
    // A unit whose cell is free and inside the shape stays, as the Hero does at the back in the
    // second case. A unit that must move goes to the row that suits its attack: in the last case
    // back column 0 and reserve column 4 both lie outside the narrowing shape, so the Archer lands
    // at (1, 3) and the Knight at (0, 3).
    const Case cases[] = {
        {"two units in one cell: the second moves, melee to the front",
         true,
         {{1, Row::Front, 2}, {3, Row::Front, 2}},
         {{0, 2}, {0, 3}}},
        {"a shooter in a taken cell prefers the back row",
         true,
         {{1, Row::Back, 3}, {2, Row::Back, 3}},
         {{1, 3}, {1, 2}}},
        {"a reserve cell of a two-row formation is moved", false, {{3, Row::Reserve, 0}}, {{0, 3}}},
        {"a cell outside the narrowing shape is moved",
         true,
         {{2, Row::Back, 0}, {3, Row::Reserve, 4}},
         {{1, 3}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w = world();
        w.three_rows = c.three_rows;
        const Battle b = make_battle(w.content(), c.player, {});
        EXPECT_EQ(cells_of(b), c.want);
    }
}

TEST(BattleRecord, EachSideRepairsOnItsOwn) {
    // The same cell on both sides is no clash.
    const Battle b = make_battle(world().content(), {{3, Row::Front, 2}}, {{3, Row::Front, 2}});
    EXPECT_EQ(cells_of(b), (std::vector<Cell>{{0, 2}, {0, 2}}));
}

TEST(BattleRecord, FighterFromUnit) {
    World w = world();
    const auto content = w.content();
    Unit hurt = Unit::make(*content, UnitId(3), Row::Front, 1);
    hurt.hp = 7;
    Unit over = Unit::make(*content, UnitId(2), Row::Back, 2);
    over.hp = 99;
    over.named = 4;
    // The number paired with a player unit comes back as the fighter's source. Enemy units are
    // passed without one, so their source stays empty.
    const std::vector<std::pair<std::uint32_t, Unit>> player = {
        {0, Unit::make(*content, UnitId(1), Row::Front, 3)}, {5, hurt}};
    const std::vector<Unit> enemy = {over};
    // The last argument turns up as search_mode below; make_battle() passes false, which is why
    // this test calls create() itself.
    const Battle b = Battle::create(content, player, enemy, true);

    ASSERT_EQ(b.size(), 3u);
    EXPECT_TRUE(b.fighters[0].hero);
    EXPECT_EQ(b.fighters[0].source, 0u);
    EXPECT_FALSE(b.fighters[1].hero);
    EXPECT_EQ(b.fighters[1].source, 5u);
    EXPECT_EQ(b.fighters[1].hp, 7);
    EXPECT_EQ(b.fighters[2].source, std::nullopt);
    EXPECT_EQ(b.fighters[2].team, Team::Enemy);
    EXPECT_EQ(b.fighters[2].hp, 10) << "saved hit points above the maximum are cut";
    EXPECT_EQ(b.fighters[2].named, 4);
    EXPECT_EQ(b.fighters[2].name, "Archer");
    EXPECT_TRUE(b.hero_side[0]);
    EXPECT_FALSE(b.hero_side[1]);
    EXPECT_TRUE(b.search_mode);

    // From here on these are the values a battle holds before begin(). The mean initiative is
    // still 1.0 on both sides although the kinds have initiative 10, so it is not yet worked out
    // from the fighters.
    EXPECT_TRUE(b.arranging);
    EXPECT_TRUE(b.log_on);
    EXPECT_EQ(b.end, 4);
    EXPECT_EQ(b.ai_level, 1);
    EXPECT_EQ(b.splash.team, 2);
    EXPECT_EQ(b.foe_percent, 100);
    EXPECT_EQ(b.active, std::nullopt);
    EXPECT_EQ(b.mean_initiative, (std::array<double, 2>{1.0, 1.0}));
}

TEST(BattleRecord, OneAbilityUnlessAllCount) {
    for (const bool all : {false, true}) {
        World w = world();
        w.kinds.push_back(
            {.id = 4, .name = "Scout", .attack_shot = 3, .bonus = Bonus(Bonus::FirstShot)});
        ka::data::ArtefactDef wings;
        wings.global_index = 50;
        wings.artefact_type = ka::data::ArtefactType::Ring;
        wings.name = "Wings";
        wings.bonus = Bonus(Bonus::Flying);
        w.items = {wings};
        // The rule has to be set before content() is called, since the content is built from the
        // world as it stands then.
        w.rules.simultaneous_bonuses = all;
        const auto content = w.content();
        Unit scout = Unit::make(*content, UnitId(4), Row::Back, 2);
        scout.items[0] = rules::content::ItemId(50);
        const std::vector<std::pair<std::uint32_t, Unit>> player = {{0, scout}};
        const Battle b = Battle::create(content, player, {}, false);
        const Fighter& f = b.fighters[0];
        // The ring's Flying is there under both settings. The Scout's own FirstShot survives
        // beside it only when simultaneous bonuses are on; otherwise the item's bonus takes its
        // place.
        EXPECT_TRUE(f.has(Bonus::Flying)) << all;
        EXPECT_EQ(f.has(Bonus::FirstShot), all);
        EXPECT_EQ(f.stats.abilities, f.base.abilities);
    }
}

TEST(BattleRecord, OnlyPlayerFighters) {
    const Battle b = make_battle(world().content(), {{1, Row::Front, 0}}, {});
    EXPECT_EQ(b.size(), 1u);
    EXPECT_TRUE(b.hero_side[0]);
    EXPECT_FALSE(b.hero_side[1]);
}

TEST(BattleRecord, CellsFollowTheFormation) {
    struct Case {
        bool three_rows;
        std::uint8_t cols;
        std::array<std::array<bool, 6>, 3> want;
    };
    // Three rows of six narrow towards the reserve. Two rows of four leave the reserve row and
    // columns 4 and 5 shut. With eight columns the whole table is open, but it is still six wide.
    const Case cases[] = {
        {true, 6, {{{1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 0, 0}}}},
        {false, 4, {{{1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
        {true, 8, {{{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}}},
    };
    for (const Case& c : cases) {
        World w = world();
        w.three_rows = c.three_rows;
        w.cols = c.cols;
        const Battle b = make_battle(w.content(), {}, {});
        EXPECT_EQ(b.cells[0], c.want) << int(c.cols);
        EXPECT_EQ(b.cells[1], c.want) << int(c.cols);
    }
}

TEST(BattleRecord, CopiesShareOnlyTheContent) {
    const auto content = world().content();
    Battle a = make_battle(content, {{1, Row::Front, 0}}, {{3, Row::Front, 0}});
    const long uses = content.use_count();
    Battle b = a.clone();
    // The clone adds exactly one owner of the content, while the changes to its fighters and log
    // below do not reach the battle it came from.
    EXPECT_EQ(content.use_count(), uses + 1);
    b.fighters[0].hp = 1;
    b.log.push_back("x");
    EXPECT_EQ(a.fighters[0].hp, 30);
    EXPECT_TRUE(a.log.empty());

    // clone_from keeps the target's storage when it is large enough.
    Battle c = make_battle(content, {{1, Row::Front, 0}, {3, Row::Front, 1}}, {{3, Row::Front, 0}});
    // c starts with three fighters and a has two, so the copy fits in the memory c already holds.
    // An unchanged data pointer shows that nothing was reallocated.
    const Fighter* storage = c.fighters.data();
    c.clone_from(a);
    EXPECT_EQ(c.fighters.data(), storage);
    EXPECT_EQ(c.size(), a.size());
    EXPECT_EQ(c.fighters[0].hp, 30);
}

TEST(BattleRecord, BuffDescribe) {
    // The four numbers are attack, defence, initiative and actions. A zero is left out, a gain is
    // written with its plus sign, and a buff of zeros gives an empty text.
    const std::pair<Buff, std::string> cases[] = {
        {{2, 0, -1, 0}, "Attack +2, Initiative -1"},
        {{0, 0, 0, 0}, ""},
        {{-3, 5, 0, 2}, "Attack -3, Defence +5, Actions +2"},
    };
    for (const auto& [b, text] : cases) EXPECT_EQ(b.describe(), text);
}

TEST(BattleRecord, ShownStats) {
    const auto content = world().content();
    Battle b = make_battle(content, {{3, Row::Front, 0}}, {{3, Row::Front, 0}});
    // The two entries are the bonuses of the two sides. The Knight's own blow defence is 0, so the
    // 7 shown comes entirely from its side.
    b.defence = {7, 0};
    EXPECT_EQ(b.shown_stats_of(0)[Stat::DefenceBlow], 7);
    EXPECT_EQ(b.shown_stats_of(0)[Stat::Manevres], 1) << "arranging: the stat itself";
    b.begin();
    ASSERT_EQ(b.active, 0u);
    b.pass();
    EXPECT_EQ(b.shown_stats_of(0)[Stat::Manevres], 0) << "in play: the actions left";
}

TEST(BattleRecord, NamesOfTeamsAndOutcomes) {
    EXPECT_EQ(debug(Team::Enemy), "Enemy");
    EXPECT_EQ(debug(Outcome::Victory), "Victory");
    EXPECT_EQ(record::from_text<Team>(R"("Player")"), Team::Player);
    // A name can also come as an object with that name as its key and null as its value. An
    // unknown name gives an error, not a default.
    EXPECT_EQ(record::from_text<Team>(R"({"Enemy":null})"), Team::Enemy);
    EXPECT_FALSE(record::from_text<Team>(R"("Neutral")"));
    EXPECT_EQ(act_kind(6), ActKind::Bless);
    EXPECT_EQ(act_kind(7), std::nullopt);
}

TEST(PatchGlobals, DefaultsOnAFreshThread) {
    PatchGlobals seen;
    // The values are read on a new thread because an earlier test may have set this one's. join()
    // also orders the write to seen before the checks.
    std::thread([&] { seen = patch_globals(); }).join();
    EXPECT_EQ(seen.side_blocks, (std::array<std::uint64_t, 2>{0, 0}));
    EXPECT_EQ(seen.hunger_counter, 3u);
    EXPECT_EQ(seen.hunger_seen, 3u);
    EXPECT_EQ(seen.screen_living, 0u);
}

TEST(PatchGlobals, ValuesStayOnTheirThread) {
    // The old values are kept and put back at the end, since later tests in the same program run
    // on this thread and would otherwise start from 4 to 8.
    const PatchGlobals before = patch_globals();
    set_patch_globals({{4, 5}, 6, 7, 8});
    PatchGlobals other;
    std::thread([&] { other = patch_globals(); }).join();
    EXPECT_EQ(other, PatchGlobals{});
    EXPECT_EQ(patch_globals(), (PatchGlobals{{4, 5}, 6, 7, 8}));
    set_patch_globals(before);
}

TEST(PatchGlobals, SavedForm) {
    const PatchGlobals p{{1, 2}, 9, 8, 7};
    EXPECT_EQ(record::to_text(p),
              R"({"hunger_counter":9,"hunger_seen":8,"screen_living":7,"side_blocks":[1,2]})");
    // Objects may list their keys in another order and carry unknown ones. The array form follows
    // the order of the saved text, not of the struct, so side_blocks comes last. A missing key, a
    // repeated key, a negative count and a list of one block are refused.
    const std::pair<const char*, bool> cases[] = {
        {R"({"hunger_counter":9,"hunger_seen":8,"screen_living":7,"side_blocks":[1,2]})", true},
        {R"({"side_blocks":[1,2],"screen_living":7,"extra":{},"hunger_seen":8,"hunger_counter":9})",
         true},
        {R"([9,8,7,[1,2]])", true},
        {R"({"hunger_counter":9,"hunger_seen":8,"screen_living":7})", false},
        {R"({"hunger_counter":9,"hunger_counter":9,"hunger_seen":8,"screen_living":7,"side_blocks":[1,2]})",
         false},
        {R"({"hunger_counter":-1,"hunger_seen":8,"screen_living":7,"side_blocks":[1,2]})", false},
        {R"({"hunger_counter":9,"hunger_seen":8,"screen_living":7,"side_blocks":[1]})", false},
    };
    for (const auto& [text, ok] : cases) {
        const auto got = record::from_text<PatchGlobals>(text);
        EXPECT_EQ(got.has_value(), ok) << text;
        if (ok && got) {
            EXPECT_EQ(*got, p) << text;
        }
    }
    const auto missing = record::from_text<PatchGlobals>(
        R"({"hunger_counter":9,"hunger_seen":8,"screen_living":7})");
    // Stops the test here if the text was accepted, as there would be no error to read below.
    ASSERT_FALSE(missing);
    EXPECT_NE(record::message(missing.error()).find("missing field `side_blocks`"),
              std::string::npos);
}

}  // namespace
}  // namespace battle_test
