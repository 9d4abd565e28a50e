/*
 * Follows a battle from the Game's foe to its outcome: start_battle builds the fighters and keeps
 * an undo copy, battle_write_back carries hit points back into squad and troops, and then either
 * resolve_battle settles the result or retreat_battle restores the state before the start. The
 * tests often skip the fighting and set the fighters' hit points directly. The Game names foes,
 * buildings and squad members by index, while logs and the chronicle use the numbers given to
 * armies and places. Recording goes through a process-wide hook, so its state and the patch
 * counters are reset around the tests.
 */
#include "rules/day/battle.h"

#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/day/step.h"
#include "rules/game/field.h"
#include "rules/game/routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <tuple>

namespace rules::game {
namespace {

using namespace rules_test::field;
using battle::Team;
using formation::Row;
using formation::Slot;
using world::LocationKind;

// Shields the tests from each other's process-wide state. A tape or playback installed by one test
// would otherwise still be in the hook when the next one runs.
class Battles : public ::testing::Test {
  protected:
    // Both resets are needed before a test: one of them puts a replay's patch counters in force,
    // and these are not part of the hook.
    void SetUp() override {
        recording::hook::HOOK.slot() = recording::hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
    }
    void TearDown() override { recording::hook::HOOK.slot() = recording::hook::Hook{}; }
};

constexpr Tile BACK{1, 3};  // where the hero stood before the contact
// One tile from (2, 3), where the hero stands at the start.
constexpr Tile ARMY_AT{3, 3};

// The hero meets a two-bandit army next to him.
Game against_army(Game g = field_game()) {
    // The foe holds the index that add_army returned, so it must be set after the army is in the
    // world.
    const auto a = add_army(g, ARMY_AT, {troop(BANDIT, 0), troop(BANDIT, 1)});
    g.foe = Army{a};
    g.back_to = BACK;
    return g;
}

// The hero storms a hostile castle with a two-bandit garrison.
Game against_garrison(Game g = field_game(), LocationKind kind = LocationKind::Castle) {
    world::Location l = place(kind, {6, 6}, 12);
    l.name = "Keep";
    // A negative attitude makes the place hostile.
    l.attitude = -1;
    l.garrison = {troop(BANDIT, 0), troop(BANDIT, 1)};
    // The location is moved into the world, so its fields must be filled in before this and
    // reached through the index afterwards.
    const auto at = add_place(g, std::move(l));
    g.foe = Garrison{at};
    g.back_to = BACK;
    return g;
}

std::vector<std::uint32_t> player_sources(const battle::Battle& b) {
    std::vector<std::uint32_t> out;
    for (const battle::Fighter& f : b.fighters) {
        // The source is the squad index a fighter came from. 99 lies far outside the squads used
        // here, so a player fighter without a source shows up as a mismatch.
        if (f.team == Team::Player) out.push_back(f.source.value_or(99));
    }
    return out;
}

std::size_t enemies(const battle::Battle& b) {
    return static_cast<std::size_t>(std::count_if(
        b.fighters.begin(), b.fighters.end(), [](const auto& f) { return f.team == Team::Enemy; }));
}

// Sets the hit points of a side's fighters in battle order.
void set_hp(battle::Battle& b, Team team, std::vector<std::int32_t> hps) {
    // The counter advances only on fighters of the chosen side, and a short list leaves the rest
    // untouched: {9} changes the first fighter alone.
    std::size_t k = 0;
    for (battle::Fighter& f : b.fighters) {
        if (f.team == team && k < hps.size()) f.hp = hps[k++];
    }
}

BattleResult finish(Game& g, const battle::Battle& b) {
    // Write-back goes first so that squad and troops already hold the final hit points when the
    // battle is resolved.
    battle_write_back(g, b);
    return resolve_battle(g, b);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline gives no empty last entry for a text ending in a newline, so the number of entries
    // equals the number of log lines.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// --- Starting ---

TEST_F(Battles, PlayerSideTakesTheHeroAndTheFitUnits) {
    struct Case {
        const char* what;
        bool garrison;
        bool benching;
        std::function<void(Game&)> change;
        std::vector<std::uint32_t> fighting;
        std::vector<battle::Cell> bench;
    };
    // The fighting column lists squad indices, which keep their gaps: with unit 1 out it reads 0,
    // 2. The bench column lists row and column of those left out, {0, 2} for unit 1 and {1, 1} for
    // unit 2. An unpaid unit fights an army but not a garrison, and the hero fights in every row.
    const Case cases[] = {
        {"all fit", false, true, [](Game&) {}, {0, 1, 2}, {}},
        {"the hero fights even at 0 hp",
         false,
         true,
         [](Game& g) { g.squad[0].hp = 0; },
         {0, 1, 2},
         {}},
        {"a dead unit sits out", false, true, [](Game& g) { g.squad[1].hp = 0; }, {0, 2}, {{0, 2}}},
        {"unpaid units fight an army",
         false,
         true,
         [](Game& g) { g.squad[1].unpaid = true; },
         {0, 1, 2},
         {}},
        {"unpaid units refuse a garrison",
         true,
         true,
         [](Game& g) { g.squad[1].unpaid = true; },
         {0, 2},
         {{0, 2}}},
        {"a benched unit sits out",
         false,
         true,
         [](Game& g) { g.squad[2].battle_disabled = true; },
         {0, 1},
         {{1, 1}}},
        {"benching off ignores the flag",
         false,
         false,
         [](Game& g) { g.squad[2].battle_disabled = true; },
         {0, 1, 2},
         {}},
        {"the hero alone",
         false,
         true,
         [](Game& g) {
             g.squad[1].hp = 0;
             g.squad[2].hp = 0;
         },
         {0},
         {{0, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        Game g = c.garrison ? against_garrison() : against_army();
        // Must be set before the start, since it decides whether a unit's battle_disabled flag
        // counts.
        g.allow_unit_benching = c.benching;
        c.change(g);
        const battle::Battle b = start_battle(g);
        EXPECT_EQ(player_sources(b), c.fighting) << c.what;
        EXPECT_EQ(b.held_cells, c.bench) << c.what;
    }
}

TEST_F(Battles, DeadTroopsNeitherFightNorAreCounted) {
    Game g = against_army();
    // Put between the two living troops, so that skipping it leaves a hole: battle_troops must be
    // 0 and 2, the positions in the army's full list, which write-back needs to reach the right
    // troop.
    g.world.armies[0].troops.insert(g.world.armies[0].troops.begin() + 1, troop(BANDIT, 2));
    g.world.armies[0].troops[1].died_at = 100;
    const battle::Battle b = start_battle(g);
    EXPECT_EQ(g.battle_troops, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(enemies(b), 2u);
    EXPECT_EQ(b.foe_percent, 80);  // the army's experience correction

    // A garrison whose troops have all died still gives a valid battle, with an empty enemy side
    // and the neutral 100 percent.
    Game empty = against_garrison();
    for (auto& t : empty.world.locations[0].garrison) t.died_at = 5;
    const battle::Battle none = start_battle(empty);
    EXPECT_TRUE(empty.battle_troops.empty());
    EXPECT_EQ(enemies(none), 0u);
    EXPECT_EQ(none.foe_percent, 100);
}

TEST_F(Battles, AFoeMissingFromTheWorldIsAFault) {
    Game g = against_army();
    // Only army 0 exists, so this index points at nothing.
    g.foe = Army{5};
    EXPECT_EQ(rules_test::panic_of([&] { start_battle(g); }),
              std::optional<std::string>("a battle's foe is in the world"));
    // The panic leaves start_battle midway, and the depth must still return to 0, or later actions
    // would count as nested.
    EXPECT_EQ(recording::hook::HOOK.slot().action_depth, 0u);
    EXPECT_FALSE(can_retreat(g));

    // Without a foe the enemy side is empty.
    g.foe.reset();
    const battle::Battle b = start_battle(g);
    EXPECT_EQ(enemies(b), 0u);
    EXPECT_TRUE(g.battle_troops.empty());
    // rfind with position 0 finds a match only at the start of the line. A missing foe is printed
    // as a question mark.
    EXPECT_EQ(lines_of(battle_start_text(g, b))[0].rfind("BATTLE starts against ? at (2, 3)", 0),
              0u);
}

TEST_F(Battles, BuildingDefenceOfBothSides) {
    struct Case {
        const char* what;
        std::function<void(Game&)> set;
        // Compared with defence[0] and defence[1] of the battle.
        std::int32_t player, enemy;
        bool can_retreat;
    };
    // Returns the index of the new place, which the hero cases store as the Game's location. The
    // army cases only put the building under the army's tile.
    auto building = [](Game& g, Tile at, world::Owner owner, std::int8_t attitude,
                       std::int32_t defence) {
        world::Location l = place(LocationKind::Castle, at, 30);
        l.owner = owner;
        l.attitude = attitude;
        l.garrison_defence = defence;
        return add_place(g, std::move(l));
    };
    // An army gains the building's defence only on a hostile place that is not the player's: -1
    // with a neutral owner gives 25, while attitude 0 or the player as owner gives 0. The hero
    // gains it in his own or a friendly building. Retreat is refused exactly in the rows where the
    // hero's side has a defence above 0.
    const Case cases[] = {
        {"open ground", [](Game&) {}, 0, 0, true},
        {"army on a hostile building",
         [&](Game& g) { building(g, ARMY_AT, world::NeutralOwner{}, -1, 25); }, 0, 25, true},
        {"army on a building that is not hostile",
         [&](Game& g) { building(g, ARMY_AT, world::NeutralOwner{}, 0, 25); }, 0, 0, true},
        {"army on the player's building",
         [&](Game& g) { building(g, ARMY_AT, world::PlayerOwner{}, -1, 25); }, 0, 0, true},
        {"hero in his building without defence",
         [&](Game& g) {
             g.location = building(g, {2, 3}, world::PlayerOwner{}, 0, 0);
         },
         0, 0, true},
        {"hero defends his building",
         [&](Game& g) {
             g.location = building(g, {2, 3}, world::PlayerOwner{}, 0, 40);
         },
         40, 0, false},
        {"hero in a friendly neutral building",
         [&](Game& g) {
             g.location = building(g, {2, 3}, world::NeutralOwner{}, 2, 15);
         },
         15, 0, false},
    };
    for (const Case& c : cases) {
        Game g = against_army();
        c.set(g);
        EXPECT_EQ(can_retreat(g), c.can_retreat) << c.what;
        const battle::Battle b = start_battle(g);
        EXPECT_EQ(b.defence[0], c.player) << c.what;
        EXPECT_EQ(b.defence[1], c.enemy) << c.what;
    }
    Game g = against_garrison();
    g.world.locations[0].garrison_defence = 30;
    // Reaches the battle as level_stats for the enemy side, index 1.
    g.world.locations[0].strengths_bare = true;
    const battle::Battle b = start_battle(g);
    EXPECT_EQ(b.defence[1], 30);
    EXPECT_TRUE(b.level_stats[1]);
}

TEST_F(Battles, StartLogNamesTheFoeAndEveryFighter) {
    Game g = against_garrison();
    g.world.locations[0].garrison_defence = 30;
    g.max_ai = true;
    g.improved_ai = true;
    const battle::Battle b = start_battle(g);
    // With both AI switches on, the level is 2 and the log calls it max; with neither touched, the
    // army battle below logs easy.
    EXPECT_EQ(b.ai_level, 2);
    const auto lines = lines_of(battle_start_text(g, b));
    // One heading and one line per fighter: three from the squad and two bandits make six lines.
    ASSERT_EQ(lines.size(), 1 + b.fighters.size());
    EXPECT_EQ(lines[0],
              "BATTLE starts against garrison of building 12 «Keep» at (2, 3); building defence "
              "player 0 / enemy 30; AI max");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(i <= 3 ? "  Player " : "  Enemy ", 0), 0u) << lines[i];
        for (const char* label :
             {" lv", " hp ", " AB ", " AS ", " DB ", " DS ", " MP ", " Ini ", " Mnvr ",
              " prot L/E/D ", " regen ", " vamp ", " bonuses ", " items "}) {
            EXPECT_NE(lines[i].find(label), std::string::npos) << label;
        }
    }

    Game a = against_army();
    // Carried items appear by name in the heading, and only for an army that has some, as the
    // garrison's heading above shows none.
    a.world.armies[0].items = {RING};
    const battle::Battle ab = start_battle(a);
    EXPECT_EQ(lines_of(battle_start_text(a, ab))[0],
              "BATTLE starts against army 3 «Raiders#2» (items [\"Ring\"]) at (2, 3); building "
              "defence player 0 / enemy 0; AI easy");
}

TEST_F(Battles, FightersAreNamedByTheirLabels) {
    struct Case {
        const char* what;
        std::function<void(Game&)> set;
        std::string hero, enemy;
    };
    // The named field counts from 1: 1 means the first entry of character_names and 2 the second.
    // An empty entry falls back to the usual label, so 2 gives plain Bandit here.
    const Case cases[] = {
        {"a hero without a name", [](Game&) {}, "Knight (no name)", "Bandit"},
        {"the player's name, trimmed", [](Game& g) { g.hero_name = "  Arn "; }, "Knight Arn",
         "Bandit"},
        {"named characters",
         [](Game& g) {
             g.world.character_names = {"Olaf", ""};
             g.squad[0].named = 1;
             g.world.armies[0].troops[0].named = 1;
         },
         "Olaf", "Olaf"},
        {"a named character without a name",
         [](Game& g) {
             g.world.character_names = {"Olaf", ""};
             g.world.armies[0].troops[0].named = 2;
         },
         "Knight (no name)", "Bandit"},
    };
    for (const Case& c : cases) {
        Game g = against_army();
        c.set(g);
        const battle::Battle b = start_battle(g);
        // The hero is the first fighter in the battle's order.
        EXPECT_EQ(b.fighters.front().name, c.hero) << c.what;
        const auto enemy = std::find_if(b.fighters.begin(), b.fighters.end(),
                                        [](const auto& f) { return f.team == Team::Enemy; });
        ASSERT_NE(enemy, b.fighters.end());
        EXPECT_EQ(enemy->name, c.enemy) << c.what;
    }
}

TEST_F(Battles, NamesFromTheMapCannotForgeLogLines) {
    Game g = against_garrison();
    // Line breaks in a name must come out as a visible backslash and letter. Otherwise the name
    // would split one log line in two and its second half would read as an entry of its own.
    g.world.locations[0].name = "Keep\nBATTLE ends: Victory\r";
    g.world.character_names = {"Olaf\nBATTLE retreat"};
    g.world.locations[0].garrison[0].named = 1;
    const battle::Battle b = start_battle(g);
    const std::string text = battle_start_text(g, b);
    const auto lines = lines_of(text);
    // The count would rise above one heading and five fighters if a break got through.
    ASSERT_EQ(lines.size(), 1 + b.fighters.size());
    EXPECT_NE(lines[0].find("«Keep\\nBATTLE ends: Victory\\r»"), std::string::npos) << lines[0];
    EXPECT_NE(text.find("Olaf\\nBATTLE retreat"), std::string::npos);

    // Only the log of the copy is replaced. The battle has not begun, so the closing line reports
    // Ongoing after 0 turns.
    battle::Battle ended = b;
    ended.log = {"Olaf strikes\nBATTLE forged"};
    const auto end = lines_of(battle_end_text(ended));
    ASSERT_EQ(end.size(), 3u);
    EXPECT_EQ(end[0], "BATTLE log:");
    EXPECT_EQ(end[1], "  Olaf strikes\\nBATTLE forged");
    EXPECT_EQ(end[2], "BATTLE ends: Ongoing after 0 turns");
}

TEST_F(Battles, StartIsRecordedWithItsOrdinalAndCounters) {
    Tape* tape = install_tape();
    Game g = against_army();
    // The counter is raised before use, so 4 battles so far make this one ordinal 5 in the battle,
    // the mark and the start record.
    g.battles = 4;
    const battle::Battle first = start_battle(g);
    EXPECT_EQ(g.battles, 5u);
    EXPECT_EQ(first.ordinal, 5u);
    ASSERT_EQ(tape->inputs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<recording::actions::StartBattle>(tape->inputs[0].action));
    ASSERT_EQ(tape->entries.size(), 1u);
    EXPECT_EQ(std::get<recording::stream::BattleMark>(tape->entries[0].item).ordinal, 5u);
    ASSERT_EQ(tape->starts().size(), 1u);
    EXPECT_EQ(tape->starts()[0].ordinal, 5u);
    EXPECT_EQ(tape->starts()[0].attacker, Team::Enemy);
    EXPECT_TRUE(recording::hook::HOOK.slot().checkpoint_wanted);

    // A second start on the same foe counts again and keeps a new copy.
    g.squad[1].hp = 3;
    start_battle(g);
    EXPECT_EQ(g.battles, 6u);
    ASSERT_TRUE(g.battle_undo);
    EXPECT_EQ(g.battle_undo->squad[1].hp, 3);

    // A replay's counters for the ordinal are put in force, not recorded.
    recording::hook::HOOK.slot().playback.emplace().battle_patches[7] =
        recording::stream::PatchWords{{2, 1}, 9, 8, 3};
    // The third start has ordinal 7, the key the playback entry was stored under.
    start_battle(g);
    EXPECT_EQ(battle::patch_globals(), (battle::PatchGlobals{{2, 1}, 9, 8, 3}));
    // The marks of the first two starts; the third took its counters from the playback and added
    // none.
    EXPECT_EQ(tape->entries.size(), 2u);
    EXPECT_EQ(recording::hook::HOOK.slot().action_depth, 0u);
}

TEST_F(Battles, BenchingIsTheHerosOwnChoiceForLivingUnits) {
    struct Case {
        const char* what;
        std::uint64_t index;
        bool benching;
        std::int32_t hp;
        bool set;
    };
    const Case cases[] = {
        {"a living unit", 1, true, 10, true},   {"never the hero", 0, true, 10, false},
        {"not a dead unit", 1, true, 0, false}, {"not past the squad", 3, true, 10, false},
        {"benching off", 1, false, 10, false},
    };
    for (const Case& c : cases) {
        Tape* tape = install_tape();
        Game g = field_game();
        g.allow_unit_benching = c.benching;
        // Keeps the setup inside the squad of three for the row that asks for index 3.
        g.squad[std::min<std::uint64_t>(c.index, 2)].hp = c.hp;
        EXPECT_EQ(set_unit_battle_disabled(g, c.index, true), c.set) << c.what;
        if (c.index < g.squad.size()) {
            EXPECT_EQ(g.squad[c.index].battle_disabled, c.set) << c.what;
        }
        ASSERT_EQ(tape->inputs.size(), 1u) << c.what;  // refused ones too
        // The record holds the request as made, with true even where the flag was not set.
        EXPECT_EQ(tape->inputs[0].action,
                  recording::actions::PlayerAction(recording::actions::SetUnitBattleDisabled{
                      static_cast<std::uint32_t>(c.index), true}));
    }
}

// --- Write-back and retreat ---

TEST_F(Battles, WriteBackKeepsTheFirstDeath) {
    Game g = against_army();
    battle::Battle b = start_battle(g);
    // The list is shorter than the squad, so the third fighter keeps his hit points. The value
    // below zero must be stored as 0.
    set_hp(b, Team::Player, {-5, 7});
    set_hp(b, Team::Enemy, {0, 4});
    battle_write_back(g, b);
    EXPECT_EQ(g.squad[0].hp, 0);  // the hero like any other
    EXPECT_EQ(g.squad[1].hp, 7);
    const auto now = static_cast<std::uint64_t>(g.clock.minutes);
    auto& troops = g.world.armies[0].troops;
    EXPECT_EQ(troops[0].died_at, now);
    // Troops store the wound, not the health: a bandit has 12 hits, so 4 left means hurt is 8.
    EXPECT_EQ(troops[1].hurt, 12 - 4);

    // Brought back later: the death time stays, the wound follows.
    g.clock.minutes += 30;
    set_hp(b, Team::Enemy, {9});
    battle_write_back(g, b);
    EXPECT_EQ(troops[0].died_at, now);
    EXPECT_EQ(troops[0].hurt, 3);
    // Writing back the same battle twice must change nothing the second time, which would fail if
    // wounds were added up rather than set.
    const auto once = g.world.armies;
    battle_write_back(g, b);
    EXPECT_EQ(g.world.armies, once);
}

TEST_F(Battles, RetreatUndoesTheBattle) {
    Game g = against_garrison();
    const auto squad = g.squad;
    const auto garrison = g.world.locations[0].garrison;
    battle::Battle b = start_battle(g);
    set_hp(b, Team::Player, {20, 0, 0});
    set_hp(b, Team::Enemy, {0, 1});
    battle_write_back(g, b);
    // A leftover path and goal would lead the hero straight back, so retreat has to clear them.
    g.path = {{4, 4}};
    g.goal = Tile{4, 4};
    // Makes sure the battle really changed the garrison; otherwise the equality check after the
    // retreat would prove nothing.
    ASSERT_NE(g.world.locations[0].garrison, garrison);

    EXPECT_TRUE(retreat_battle(g));
    EXPECT_EQ(g.squad, squad);
    EXPECT_EQ(g.world.locations[0].garrison, garrison);
    EXPECT_FALSE(g.foe || g.back_to || g.battle_undo || g.formation_before_battle);
    EXPECT_TRUE(g.battle_troops.empty());
    EXPECT_TRUE(g.path.empty());
    EXPECT_FALSE(g.goal);
    EXPECT_EQ(tile(g), BACK);
    // The counter is not undone, so the next battle gets a fresh ordinal.
    EXPECT_EQ(g.battles, 1u);
}

TEST_F(Battles, RetreatLetsTheArmyAloneForTwoHours) {
    Game g = against_army();
    g.world.armies[0].ignore_until = 1e9;  // a later value before
    start_battle(g);
    EXPECT_TRUE(retreat_battle(g));
    // The pause replaces the old value even though that one lay further ahead: it is the present
    // time plus 120 minutes, not the later of the two.
    EXPECT_EQ(g.world.armies[0].ignore_until, g.clock.minutes + 120);
}

TEST_F(Battles, RetreatStaysPutWhenTheFallBackTileHoldsAContact) {
    Game g = against_army();
    // Stands on the tile the hero would fall back to, where arriving would start another contact.
    add_army(g, BACK, {troop(BANDIT)}, 8, 4);
    battle::Battle b = start_battle(g);
    set_hp(b, Team::Player, {1, 1, 1});
    battle_write_back(g, b);
    EXPECT_TRUE(retreat_battle(g));
    // He keeps the tile of the battle, yet the undo still applies: unit 1 is back from 1 to 20
    // hits.
    EXPECT_EQ(tile(g), (Tile{2, 3}));
    EXPECT_EQ(g.squad[1].hp, 20);  // undone all the same
}

TEST_F(Battles, NoRetreatFromADefendedOwnBuilding) {
    Tape* tape = install_tape();
    Game g = against_army();
    world::Location home = place(LocationKind::Castle, {2, 3}, 40);
    home.owner = world::PlayerOwner{};
    home.garrison_defence = 10;
    // Being inside his own building with a defence of 10 is what forbids the retreat.
    g.location = add_place(g, std::move(home));
    start_battle(g);
    EXPECT_FALSE(retreat_battle(g));
    // Foe, fall-back tile and undo copy must all survive the refusal, since the battle is still to
    // be fought or resolved.
    EXPECT_TRUE(g.foe && g.back_to && g.battle_undo);
    EXPECT_TRUE(
        std::holds_alternative<recording::actions::RetreatBattle>(tape->inputs.back().action));
}

// --- Resolving ---

TEST_F(Battles, VictoryKeepsTheHeroAndBuriesTheFallen) {
    for (const bool undying : {false, true}) {
        content::ExperimentalRules rules;
        rules.undying_units = undying;
        Game g = against_army(field_game(field_content({}, rules)));
        battle::Battle b = start_battle(g);
        // The hero and unit 1 both end at 0 hits, so one battle shows how a win treats each of
        // them.
        set_hp(b, Team::Player, {0, 0, 8});
        set_hp(b, Team::Enemy, {0, 0});
        const auto result = finish(g, b);
        const auto* won = std::get_if<Won>(&result);
        ASSERT_NE(won, nullptr);
        // A win brings the hero back with 1 hit point under either rule. The undying rule extends
        // the same to the other units, who then do not count as fallen.
        EXPECT_EQ(g.squad[0].hp, 1);
        EXPECT_FALSE(g.squad[0].died_at);
        const auto now = static_cast<std::uint64_t>(g.clock.minutes);
        if (undying) {
            EXPECT_EQ(g.squad[1].hp, 1);
            EXPECT_FALSE(g.squad[1].died_at);
            EXPECT_EQ(won->fallen, 0u);
        } else {
            EXPECT_EQ(g.squad[1].hp, 0);
            EXPECT_EQ(g.squad[1].died_at, now);
            EXPECT_EQ(won->fallen, 1u);
        }
        EXPECT_FALSE(g.foe || g.battle_undo || g.formation_before_battle);
    }
}

TEST_F(Battles, DefeatGivesNothingButIsChronicled) {
    Game g = against_army();
    g.gold = 10;
    battle::Battle b = start_battle(g);
    // The whole player side is down and no enemy is touched, so the result is a loss with no foe
    // losses.
    set_hp(b, Team::Player, {0, 0, 0});
    EXPECT_TRUE(std::holds_alternative<Lost>(finish(g, b)));
    EXPECT_EQ(g.squad[0].hp, 0);
    // The hero's death is told by the result, not by a death time; his companions do get one.
    EXPECT_FALSE(g.squad[0].died_at);
    EXPECT_TRUE(g.squad[1].died_at && g.squad[2].died_at);
    EXPECT_EQ(g.gold, 10);
    EXPECT_EQ(g.world.armies.size(), 1u);
    ASSERT_FALSE(g.chronicle.chapters.empty());
    const auto& entry = g.chronicle.chapters.back().entries.back();
    const auto& noted = std::get<chronicle::Battle>(entry.kind);
    EXPECT_FALSE(noted.won);
    // The hero counts among the losses.
    EXPECT_EQ(noted.own_losses, 3u);
    EXPECT_EQ(noted.foe_losses, 0u);
    // The chronicle keeps the army's number 3, not its index 0, because indices change once armies
    // are removed.
    EXPECT_EQ(noted.foe, std::optional<chronicle::FoeRef>(chronicle::ArmyFoe{3}));
    EXPECT_EQ(noted.at, (chronicle::Tile{2, 3}));
}

TEST_F(Battles, WithdrawalSparesTheFoe) {
    Game g = against_army();
    battle::Battle b = start_battle(g);
    // The hero lives and so do the enemies, which makes it a withdrawal. Unit 1 at 0 hits is the
    // one counted in the result.
    set_hp(b, Team::Player, {5, 0, 5});
    const auto result = finish(g, b);
    EXPECT_EQ(result, BattleResult(Withdrew{1}));
    EXPECT_EQ(g.world.armies[0].ignore_until, g.clock.minutes + 120);

    Game h = against_garrison();
    h.world.locations[0].strengths_bare = true;
    const auto troops = h.world.locations[0].garrison;
    battle::Battle hb = start_battle(h);
    EXPECT_EQ(finish(h, hb), BattleResult(Withdrew{0}));
    EXPECT_EQ(h.world.locations[0].garrison, troops);
    // The mark is cleared even though the garrison stays as it was and the place does not change
    // hands.
    EXPECT_FALSE(h.world.locations[0].strengths_bare);
    EXPECT_FALSE(std::holds_alternative<world::PlayerOwner>(h.world.locations[0].owner));
}

TEST_F(Battles, GarrisonSpoilsByKind) {
    struct Case {
        LocationKind kind;
        bool captured;
        bool ruins;
    };
    // All three kinds give the same spoils. A camp is cleared but not taken over, while castle and
    // ruins become the player's.
    const Case cases[] = {
        {LocationKind::Castle, true, false},
        {LocationKind::Camp, false, false},
        {LocationKind::Ruins, true, true},
    };
    for (const Case& c : cases) {
        Game g = against_garrison(field_game(), c.kind);
        g.world.relations[0] = {5, 1, 2, 3};
        world::Location& l = g.world.locations[0];
        l.owner_name = "Lord";
        l.garrison[1].worn[2] = content::ItemId(AMULET);
        l.treasure = {content::ItemId(FURS)};
        l.tribute_gold = 10;
        l.treasure_gold = 5;
        l.gold_income = -7;  // a negative income adds nothing
        // Two rolls must yield two rings, since the ring is the only kind listed as loot in this
        // content.
        l.loot_rolls = 2;
        g.pack.cells = {content::ItemId(AMULET)};
        battle::Battle b = start_battle(g);
        set_hp(b, Team::Enemy, {0, 0});
        const auto result = finish(g, b);
        const auto* won = std::get_if<Won>(&result);
        ASSERT_NE(won, nullptr) << int(c.kind);
        EXPECT_EQ(won->beat, Beat(BeatGarrison{"Lord", c.ruins}));
        // The order is fixed: what the garrison wore, then the treasure, then the rolled items.
        EXPECT_EQ(won->items, (std::vector<std::uint32_t>{AMULET, FURS, RING, RING}));
        // 10 tribute and 5 treasure gold; the income of -7 is left out rather than subtracted.
        EXPECT_EQ(won->gold, 15);
        EXPECT_EQ(g.gold, 15);
        const world::Location& after = g.world.locations[0];
        EXPECT_TRUE(after.cleared);
        EXPECT_TRUE(after.garrison.empty() && after.treasure.empty());
        // Emptied stores keep the same spoils from being handed out a second time.
        EXPECT_EQ(after.tribute_gold + after.treasure_gold, 0);
        EXPECT_EQ(after.loot_rolls, 0u);
        EXPECT_EQ(won->captured.has_value(), c.captured);
        EXPECT_EQ(std::holds_alternative<world::PlayerOwner>(after.owner), c.captured);
        if (c.captured) {
            EXPECT_EQ(after.faction, 1);
            // The attitude equals the first number of relations row 0, and the place takes over
            // that whole row.
            EXPECT_EQ(after.attitude, 5);
            EXPECT_EQ(after.relations, g.world.relations[0]);
        }
        // The amulet already held plus four new items; the second amulet takes a cell of its own.
        ASSERT_EQ(g.pack.cells.size(), 5u);
        const auto& entries = g.chronicle.chapters.back().entries;
        const auto found = std::count_if(entries.begin(), entries.end(), [](const auto& e) {
            return std::holds_alternative<chronicle::ArtefactFound>(e.kind);
        });
        // One entry for each item, the two equal rings included.
        EXPECT_EQ(found, 4);
    }
}

TEST_F(Battles, ArmySpoilsGoldShareAndBounty) {
    struct Case {
        const char* what;
        std::int32_t div;
        bool no_money;
        ai::Style style;
        bool ai_driven;
        std::int32_t gold;  // share + bounty
    };
    // 101 gold and a wage bill of 8; an army the world AI does not drive is
    // paid by its troops' wages, and its troops have all fallen.
    const Case cases[] = {
        {"half the gold and the wage bill", 2, false, ai::Style::Feudal, true, 50 + 8},
        {"no money: the share only", 2, true, ai::Style::Feudal, true, 50},
        {"peasants pay no bounty", 2, false, ai::Style::Peasant, true, 50},
        {"divisor 1 takes it all", 1, false, ai::Style::Feudal, true, 101 + 8},
        {"divisor 0 takes it all", 0, false, ai::Style::Feudal, true, 101 + 8},
        {"divisor 3", 3, false, ai::Style::Rogue, true, 33 + 8},
        {"fallen troops earn no wages", 2, false, ai::Style::Feudal, false, 50},
    };
    for (const Case& c : cases) {
        ka::data::GlobalOptions options;
        // The divisor is part of the content, so it must be set before the Game is built.
        options.victory_gold_div = c.div;
        Game g = against_army(field_game(field_content({}, {}, options)));
        world::Army& a = g.world.armies[0];
        a.gold = 101;
        a.ai.no_money = c.no_money;
        a.ai.style = c.style;
        a.ai.enabled = c.ai_driven;
        a.mind.wage_bill = 8;
        a.items = {RING};
        battle::Battle b = start_battle(g);
        set_hp(b, Team::Enemy, {0, 0});
        const auto result = finish(g, b);
        const auto* won = std::get_if<Won>(&result);
        ASSERT_NE(won, nullptr) << c.what;
        EXPECT_EQ(won->gold, c.gold) << c.what;
        EXPECT_EQ(g.gold, c.gold) << c.what;
        EXPECT_EQ(won->beat, Beat(BeatArmy{"Raiders"})) << c.what;
        EXPECT_EQ(won->items, (std::vector<std::uint32_t>{RING})) << c.what;
        EXPECT_TRUE(g.world.armies.empty()) << c.what;
        // The beaten army is removed from the world but remembered by its number 3, which outlives
        // its index.
        EXPECT_TRUE(g.beaten_armies.contains(3)) << c.what;
    }
}

TEST_F(Battles, BeatenArmysEmptyHomeFortIsTaken) {
    for (const bool guarded : {false, true}) {
        Game g = against_army();
        world::Location fort = place(LocationKind::Fort, {8, 1}, 44);
        if (guarded) fort.garrison = {troop(BANDIT)};
        // The home is an index into the locations, so the fort must be added first, together with
        // any garrison.
        g.world.armies[0].home = add_place(g, std::move(fort));
        battle::Battle b = start_battle(g);
        set_hp(b, Team::Enemy, {0, 0});
        const auto result = finish(g, b);
        const auto& won = std::get<Won>(result);
        // A fort with a single living defender stays with its owner; only an empty one falls with
        // its army.
        EXPECT_EQ(won.captured.has_value(), !guarded);
        EXPECT_EQ(std::holds_alternative<world::PlayerOwner>(g.world.locations[0].owner), !guarded);
        const auto& entries = g.chronicle.chapters.back().entries;
        // The capture is noted under the place's number 44, not its index 0. The note may lie
        // anywhere in the chapter, hence the search.
        const bool noted = std::any_of(entries.begin(), entries.end(), [](const auto& e) {
            return e.kind == chronicle::EntryKind(chronicle::Captured{44});
        });
        EXPECT_EQ(noted, !guarded);
    }
}

TEST_F(Battles, TakeItemsFillsGapsBeforeGrowing) {
    struct Case {
        std::vector<pack::Cell> before;
        std::vector<std::uint32_t> ids;
        std::vector<pack::Cell> after;
    };
    const content::ItemId a(1), b(2);
    // Gaps are filled from the front and only the remainder is appended: with the pack {empty, 2},
    // item 7 takes cell 0 and item 8 becomes cell 2.
    const Case cases[] = {
        {{a, std::nullopt, a}, {7}, {a, content::ItemId(7), a}},
        {{a}, {7}, {a, content::ItemId(7)}},
        {{}, {7, 8}, {content::ItemId(7), content::ItemId(8)}},
        {{std::nullopt, b}, {7, 8}, {content::ItemId(7), b, content::ItemId(8)}},
    };
    for (const Case& c : cases) {
        Game g = field_game();
        g.pack.cells = c.before;
        const auto [taken, left] = take_items(g, c.ids);
        EXPECT_EQ(taken, c.ids);
        // The pack grew as needed, so nothing was left behind.
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(g.pack.cells, c.after);
    }
}

TEST_F(Battles, RollItemDrawsAmongTheListedKinds) {
    Game g = field_game();
    EXPECT_EQ(roll_item(g, 1), std::optional<std::uint32_t>(RING));  // loot
    EXPECT_EQ(roll_item(g, 0), std::nullopt);                        // market: none listed
    const std::uint32_t state = g.rng.state;
    EXPECT_EQ(roll_item(g, 9), std::nullopt);
    // Reading the state just before the call shows that an empty list costs no random number.
    EXPECT_EQ(g.rng.state, state);  // nothing to draw from, no draw
}

TEST_F(Battles, KeepFormationReturnsUnitsToTheirStartSlots) {
    for (const bool keep : {false, true}) {
        Game g = against_army();
        g.keep_formation = keep;
        battle::Battle b = start_battle(g);
        b.begin();
        // The soldier at front 2 ended at front 3.
        for (auto& f : b.fighters) {
            // Stands in for a move during the fight. The source ties the fighter to squad unit 1,
            // whatever his place in the fighter list.
            if (f.source == 1u) f.col = 3;
        }
        set_hp(b, Team::Enemy, {0, 0});
        finish(g, b);
        // With the option on, the slot from the start wins over the one he ended in: column 2
        // instead of 3.
        EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, std::uint8_t(keep ? 2 : 3)})) << keep;
        EXPECT_EQ(g.squad[2].slot, (Slot{Row::Back, 1})) << keep;
    }
    // Without the slots from the start, the slots the fighters ended in stand.
    Game g = against_army();
    g.keep_formation = true;
    battle::Battle b = start_battle(g);
    // Takes away what the option works from, so keep_formation alone must not restore anything.
    g.formation_before_battle.reset();
    for (auto& f : b.fighters) {
        if (f.source == 1u) f.col = 3;
    }
    set_hp(b, Team::Enemy, {0, 0});
    finish(g, b);
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 3}));
}

TEST_F(Battles, SlotsOutsideTheNarrowRowsAreReseated) {
    Game g = against_army(field_game(field_content({true, 6})));
    battle::Battle b = start_battle(g);
    // Two fighters end where a three-row, six-column shape has no cell, and
    // the third on a taken one.
    const std::pair<std::uint8_t, std::uint8_t> ends[] = {{2, 0}, {1, 5}, {0, 1}};
    for (auto& f : b.fighters) {
        // The table has entries for the three squad members only, and the source is read without a
        // check, so enemies must be skipped first.
        if (f.team != Team::Player) continue;
        // Row and column are written together from the pair, indexed by squad position: the hero
        // to {2, 0}, unit 1 to {1, 5}, unit 2 to {0, 1}.
        std::tie(f.row, f.col) = ends[*f.source];
    }
    set_hp(b, Team::Enemy, {0, 0});
    finish(g, b);
    const formation::Formation shape{true, 6};
    std::vector<Slot> seen;
    for (const auto& u : g.squad) {
        EXPECT_TRUE(shape.contains(u.slot)) << formation::debug(u.slot);
        // Of the six columns, Reserve has only the middle two.
        if (u.slot.row == Row::Reserve) {
            EXPECT_TRUE(u.slot.col == 2 || u.slot.col == 3);
        }
        // Checked before the slot is added, so a count above 0 means an earlier unit already
        // stands there.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), u.slot), 0);
        seen.push_back(u.slot);
    }
    EXPECT_EQ(g.squad[2].slot, (Slot{Row::Front, 1}));
}

// The same game and battle played twice give the same records.
TEST_F(Battles, SameSeedSameBattle) {
    // Holds everything two runs must agree on, as values, so the first run's records stay whole
    // after the second has reset the hook.
    struct Run {
        BattleResult result;
        std::vector<Tape::Input> inputs;
        std::vector<recording::stream::Entry> entries;
        std::vector<recording::battle_start::BattleStart> starts;
        std::vector<units::Unit> squad;
        std::vector<world::Army> armies;
        std::int32_t gold;
        pack::Pack pack;
        chronicle::Chronicle chronicle;
        std::uint32_t rng;
    };
    auto play = [] {
        // SetUp runs once for the test, but the battle is played twice, so each play has to clear
        // the process-wide state itself.
        recording::hook::HOOK.slot() = recording::hook::Hook{};
        battle::set_patch_globals(battle::PatchGlobals{});
        Tape* tape = install_tape();
        // The hero walks into a gang; the contact makes it the foe.
        Game g = field_game();
        add_army(g, ARMY_AT, {troop(BANDIT, 0), troop(BANDIT, 1)}, 7, 0);
        g.world.armies[0].gold = 40;
        // A fixed seed is what makes the two runs comparable; the final state is compared too,
        // which shows an extra or missing draw.
        g.rng.state = 12345;
        g.path = {ARMY_AT};
        g.goal = ARMY_AT;
        tick_within(g, 0.2f, [] { return true; });
        EXPECT_EQ(g.foe, std::optional<Foe>(Army{0}));
        // The contact happens at the hero's first step, so the tile to fall back to is the one he
        // started from.
        EXPECT_EQ(g.back_to, std::optional<Tile>(Tile{2, 3}));
        battle::Battle b = start_battle(g);
        // The battle must be begun before the auto-play can carry it to its end.
        b.begin();
        battle::hero_auto_play_to_end(b);
        BattleResult r = finish(g, b);
        return Run{r,      tape->inputs, tape->entries, tape->starts(), g.squad, g.world.armies,
                   g.gold, g.pack,       g.chronicle,   g.rng.state};
    };
    const Run one = play();
    const Run two = play();
    EXPECT_NE(std::get_if<Won>(&one.result), nullptr) << "the hero's side beats two bandits";
    EXPECT_EQ(one.result, two.result);
    EXPECT_EQ(one.inputs, two.inputs);
    EXPECT_EQ(one.entries, two.entries);
    EXPECT_EQ(one.starts, two.starts);
    EXPECT_EQ(one.squad, two.squad);
    EXPECT_EQ(one.armies, two.armies);
    EXPECT_EQ(one.gold, two.gold);
    EXPECT_EQ(one.pack, two.pack);
    EXPECT_EQ(one.chronicle, two.chronicle);
    EXPECT_EQ(one.rng, two.rng);
    // Start, auto-play and resolving are recorded as player inputs, in this order. The walk, begin
    // and the write-back leave no record.
    ASSERT_EQ(one.inputs.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<recording::actions::StartBattle>(one.inputs[0].action));
    EXPECT_EQ(one.inputs[1].action, recording::actions::PlayerAction(recording::actions::Battle{
                                        recording::actions::HeroAutoPlayToEnd{}}));
    EXPECT_TRUE(std::holds_alternative<recording::actions::ResolveBattle>(one.inputs[2].action));
}

}  // namespace
}  // namespace rules::game
