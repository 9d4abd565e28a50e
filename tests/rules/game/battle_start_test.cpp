/*
 * Checks the record that battle_start builds from a Game: who attacks, which units fight on each
 * side, what defence the buildings add and which settings go along. Each test starts from
 * field_game, sets the opponent, place or squad by hand, calls battle_start and compares fields of
 * the result. The patch globals are state shared beyond the Game, so the fixture sets them before
 * each test and puts the defaults back afterwards. The last test takes the record through its JSON
 * text and back, including text that lacks some keys.
 */
#include "rules/hook/battle_start.h"

#include "record/record.h"
#include "rules/game/game.h"

#include "rules/game/field.h"

#include <gtest/gtest.h>

#include <string>

namespace rules::recording {
namespace {

using battle::Team;
using battle_start::BattleStart;
using namespace rules_test::field;
using formation::Row;
using formation::Slot;

constexpr Tile ARMY_AT{3, 3};

// The values 1 to 5 differ from each other and from a default PatchGlobals, so a record that
// failed to pick up the current globals, or mixed up two of them, would not compare equal.
struct StartRecord : ::testing::Test {
    void SetUp() override { battle::set_patch_globals(battle::PatchGlobals{{1, 2}, 3, 4, 5}); }
    void TearDown() override { battle::set_patch_globals(battle::PatchGlobals{}); }
};

// Returns the squad positions of the player's fighters. They are positions in the whole squad, so
// units left out show as gaps: {0, 4} means that 1, 2 and 3 stay out.
std::vector<std::uint32_t> fighting(const BattleStart& s) {
    std::vector<std::uint32_t> out;
    for (const auto& [i, u] : s.player) out.push_back(i);
    return out;
}

// Here the player attacks and the garrison's place defends, so its defence goes to index 1 of
// building_defence. The loop tries both signs: 30 is kept as 30, while -20 is raised to 0.
TEST_F(StartRecord, AgainstAGarrison) {
    for (const std::int32_t defence : {30, -20}) {
        Game g = field_game();
        world::Location l = place(world::LocationKind::Castle, {6, 6}, 12);
        l.attitude = -1;
        l.garrison = {troop(BANDIT, 0), troop(BANDIT, 1), troop(BANDIT, 2)};
        // A set died_at is what marks this troop as dead; two of the three remain.
        l.garrison[1].died_at = 100;
        l.garrison_defence = defence;
        l.strengths_bare = true;
        g.foe = game::Garrison{add_place(g, std::move(l))};
        // The ordinal is one more than the battles already counted, so 6 gives 7.
        g.battles = 6;
        const BattleStart s = battle_start::battle_start(g);
        EXPECT_EQ(s.attacker, Team::Player);
        EXPECT_EQ(s.xp_correction, 100);
        EXPECT_EQ(s.enemy.size(), 2u);  // the dead troop stays out
        EXPECT_EQ(s.building_defence[1], std::max(defence, 0));
        EXPECT_TRUE(s.bare_enemy);
        EXPECT_EQ(s.ordinal, 7u);
        EXPECT_EQ(s.day, 2u);
        EXPECT_EQ(s.patch, (battle::PatchGlobals{{1, 2}, 3, 4, 5}));
        EXPECT_EQ(s.max_stakes, battle::MaxStakes::Campaign);
        EXPECT_TRUE(s.formation_cols.has_value());
    }
}

// An army as foe makes the enemy the attacker and gives an xp_correction of 80 instead of the 100
// seen against a garrison. The place on the army's tile adds its defence to the enemy only if it
// is both owned and of negative attitude; the second and third cases each drop one of the two
// conditions.
TEST_F(StartRecord, AgainstAnArmyOnAHostileTown) {
    Game g = field_game();
    const auto a = add_army(g, ARMY_AT, {troop(BANDIT, 0), troop(BANDIT, 1)});
    g.foe = game::Army{a};
    struct Case {
        const char* what;
        bool owned;
        std::int8_t attitude;
        std::int32_t defence;
        std::int32_t want;
    };
    const Case cases[] = {
        {"hostile and owned", true, -1, 40, 40},
        {"friendly", true, 0, 40, 0},
        {"unowned", false, -1, 40, 0},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so the place added for one case does not stand on the
        // same tile in the next.
        Game h = g;
        world::Location l = place(world::LocationKind::Fort, ARMY_AT);
        if (c.owned) l.owner = world::ArmyOwner{3};
        l.attitude = c.attitude;
        l.garrison_defence = c.defence;
        add_place(h, std::move(l));
        const BattleStart s = battle_start::battle_start(h);
        EXPECT_EQ(s.attacker, Team::Enemy) << c.what;
        EXPECT_EQ(s.xp_correction, 80) << c.what;
        EXPECT_EQ(s.enemy.size(), 2u) << c.what;
        EXPECT_EQ(s.building_defence[1], c.want) << c.what;
        EXPECT_FALSE(s.bare_enemy) << c.what;
    }
}

// With no foe set, the defence goes to index 0, the player's side. An unowned place lends its 25
// whatever its attitude, here 0 and -2. An owned one must have a positive attitude: 1 gives 25,
// but 0 and -2 give nothing.
TEST_F(StartRecord, WithNoOpponentTheHerosPlaceDefends) {
    struct Case {
        const char* what;
        bool inside;  // the game's current location, else the one on the hero's tile
        bool owned;
        std::int8_t attitude;
        std::int32_t want;
    };
    const Case cases[] = {
        {"inside an unowned town", true, false, 0, 25},
        {"inside an owned friend", true, true, 1, 25},
        {"inside an owned neutral", true, true, 0, 0},
        {"on an owned foe's tile", false, true, -2, 0},
        {"on an unowned tile", false, false, -2, 25},
    };
    for (const Case& c : cases) {
        Game g = field_game();
        // The last two cases leave g.location unset and so rely on this tile being the one the
        // hero stands on.
        world::Location l = place(world::LocationKind::Castle, {2, 3});
        if (c.owned) l.owner = world::PlayerOwner{};
        l.attitude = c.attitude;
        l.garrison_defence = 25;
        const auto at = add_place(g, std::move(l));
        if (c.inside) g.location = at;
        const BattleStart s = battle_start::battle_start(g);
        EXPECT_TRUE(s.enemy.empty()) << c.what;
        EXPECT_EQ(s.attacker, Team::Player) << c.what;
        EXPECT_EQ(s.building_defence, (std::array<std::int32_t, 2>{c.want, 0})) << c.what;
    }
    // With no place added at all, both sides get 0.
    const BattleStart nowhere = battle_start::battle_start(field_game());
    EXPECT_EQ(nowhere.building_defence, (std::array<std::int32_t, 2>{0, 0}));
}

// Position 0 fights even with 0 hp, while a dead, a disabled and an unpaid unit go to the bench
// list by slot. The unit in Row::Reserve still fights, so the row alone benches nobody.
TEST_F(StartRecord, WhoFightsAndWhoSitsOnTheBench) {
    Game g = field_game();
    g.squad.push_back(member(*g.content, SOLDIER, Row::Back, 2));
    g.squad.push_back(member(*g.content, SOLDIER, Row::Reserve, 0));
    g.squad[0].hp = 0;  // the hero always fights
    g.squad[1].hp = 0;  // dead
    g.squad[2].battle_disabled = true;
    g.squad[3].unpaid = true;
    g.allow_unit_benching = true;
    const BattleStart s = battle_start::battle_start(g);
    EXPECT_EQ(fighting(s), (std::vector<std::uint32_t>{0, 4}));
    // The second entry of player is squad position 4, since the pairs skip the benched units but
    // keep the squad's order.
    EXPECT_EQ(s.player[1].second, g.squad[4]);
    EXPECT_EQ(s.bench, (std::vector<Slot>{g.squad[1].slot, g.squad[2].slot, g.squad[3].slot}));

    // Against an army the unpaid fight; with benching off the benched fight.
    const auto a = add_army(g, ARMY_AT, {troop(BANDIT, 0)});
    g.foe = game::Army{a};
    // Two changes act together here: the army as foe brings back position 3, the unpaid unit, and
    // switching benching off brings back position 2. Position 1 is dead and stays out in both
    // runs.
    g.allow_unit_benching = false;
    EXPECT_EQ(fighting(battle_start::battle_start(g)), (std::vector<std::uint32_t>{0, 2, 3, 4}));

    Game alone = field_game();
    alone.squad.resize(1);
    const BattleStart hero = battle_start::battle_start(alone);
    EXPECT_EQ(fighting(hero), (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(hero.bench.empty());
}

// Pins the exact text, so a renamed or reordered key fails here. An empty formation_cols is left
// out of the text altogether, and a new BattleStart carries default patch values even while the
// fixture's globals are set.
TEST_F(StartRecord, JsonKeysDefaultsAndErrors) {
    BattleStart s;
    s.ordinal = 3;
    s.bench = {Slot{Row::Back, 2}};
    s.building_defence = {5, -1};
    s.day = 9;
    const std::string text = record::to_text(s);
    EXPECT_EQ(text,
              "{\"ordinal\":3,\"attacker\":\"Player\",\"player\":[],\"enemy\":[],"
              "\"bench\":[{\"row\":\"Back\",\"col\":2}],\"xp_correction\":100,"
              "\"improved_ai\":false,\"max_ai\":false,\"max_guard\":false,\"god\":false,"
              "\"bare_enemy\":false,\"building_defence\":[5,-1],\"patch\":" +
                  record::to_text(battle::PatchGlobals{}) +
                  ",\"max_stakes\":\"Campaign\",\"day\":9}");
    EXPECT_EQ(record::from_text<BattleStart>(text), s);
    // Fills what the first round trip left empty or at its default: the optional columns, the
    // stakes and one player pair with its squad position.
    s.formation_cols = 6;
    s.max_stakes = battle::MaxStakes::Quick;
    s.player = {{2, field_game().squad[1]}};
    EXPECT_EQ(record::from_text<BattleStart>(record::to_text(s)), s);

    // Without the three later keys: their defaults; without the ordinal: an error.
    const std::string old =
        "{\"ordinal\":3,\"attacker\":\"Enemy\",\"player\":[],\"enemy\":[],\"bench\":[],"
        "\"xp_correction\":80,\"improved_ai\":true,\"max_ai\":false,\"max_guard\":false,"
        "\"god\":false,\"bare_enemy\":false,\"building_defence\":[0,0],\"patch\":" +
        record::to_text(battle::PatchGlobals{}) + ",\"extra\":1}";
    const auto read = record::from_text<BattleStart>(old);
    ASSERT_TRUE(read) << record::message(read.error());
    EXPECT_EQ(read->max_stakes, battle::MaxStakes::Campaign);
    EXPECT_EQ(read->day, 0u);
    EXPECT_FALSE(read->formation_cols);
    EXPECT_EQ(read->attacker, Team::Enemy);
    // Cuts the opening brace and the ordinal key from the front and puts the brace back, so the
    // rest is still a valid object and the missing field is the one thing wrong with it.
    const auto missing =
        record::from_text<BattleStart>("{" + old.substr(std::string("{\"ordinal\":3,").size()));
    ASSERT_FALSE(missing);
    EXPECT_NE(record::message(missing.error()).find("missing field `ordinal`"), std::string::npos);
}

}  // namespace
}  // namespace rules::recording
