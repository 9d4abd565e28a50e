/*
 * Tests the cheat console from the typed line to its effect on the game. A line goes through
 * parse, which gives a command or an error text, and run then applies the command to a Game, a
 * Battle or both and returns lines to show or a refusal. Name lookup and suggestions are tested on
 * a small content table of their own, the commands themselves on field_game. The tests also follow
 * the marks a cheat leaves on the game, which help and refused commands must not set.
 */
#include "rules/game/cheats.h"

#include "field.h"
#include "rules/battle/battle.h"
#include "rules/day/battle.h"

#include <gtest/gtest.h>

#include <limits>

namespace rules::cheats {
namespace {

using namespace rules_test::field;
using game::Game;
using rules_test::item;

// Folds both outcomes into one string, so a single table can hold accepted and refused lines. An
// accepted line gives "ok" and the command's name, which tells a wrongly accepted line from the
// expected usage text.
std::string parse_error(std::string_view line) {
    const auto r = parse(line);
    return r ? "ok " + std::string(r->name()) : r.error().message();
}

TEST(CheatParse, Lines) {
    struct Case {
        std::string_view line;
        std::string_view result;
    };
    // Command names match in any case, but an unknown one is echoed as typed. Numbers may carry a
    // sign, yet must be whole and in range: -1000000 passes, 1000001 does not, and a number too
    // long for any integer type gets the same usage text. A trailing 0 or 120 after a unit name
    // counts as a bad level, not as part of the name.
    const Case cases[] = {
        {"   ", "Type a command; help lists them."},
        {"HELP", "ok help"},
        {"?", "ok help"},
        {"? x", "Usage: help"},
        {"Foo bar", "Unknown command \"Foo\"; help lists them."},
        {"gold", "Usage: gold N"},
        {"gold 5 6", "Usage: gold N"},
        {"gold 1e3", "Usage: gold N"},
        {"gold 1000001", "Usage: gold N"},
        {"gold 99999999999999999999", "Usage: gold N"},
        {"gold -1000000", "ok gold"},
        {"  Gold\t+7 ", "ok gold"},
        {"xp 0", "Usage: xp N"},
        {"level 100", "Usage: level N"},
        {"time 721", "Usage: time H"},
        {"event 0", "Usage: event N"},
        {"event 65535", "ok event"},
        {"speed 21", "Usage: speed N"},
        {"unit guard 0", "Usage: unit <id | name> [level]"},
        {"unit guard 120", "Usage: unit <id | name> [level]"},
        {"unit", "Usage: unit <id | name> [level]"},
        {"item", "Usage: item <id | name>"},
        {"reveal now", "Usage: reveal"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_error(c.line), c.result) << c.line;
}

TEST(CheatParse, Arguments) {
    EXPECT_EQ(std::get<Cheat::Gold>(parse("gold +7")->command).amount, 7);
    // The command is copied out because the result of parse is a temporary that ends with the
    // statement.
    const auto unit = [](std::string_view line) {
        const auto u = std::get<Cheat::Unit>(parse(line)->command);
        return std::pair{u.query, u.level};
    };
    EXPECT_EQ(unit("unit guard 3"),
              (std::pair<std::string, std::optional<std::int32_t>>{"guard", 3}));
    // A number is the level only if something to look up stands before it: "12" alone is the
    // query, while in "12 4" the 4 is the level. Runs of blanks inside a name shrink to one, so
    // the next case yields "old guard".
    EXPECT_EQ(unit("unit 12"), (std::pair<std::string, std::optional<std::int32_t>>{"12", {}}));
    EXPECT_EQ(unit("unit 12 4"), (std::pair<std::string, std::optional<std::int32_t>>{"12", 4}));
    EXPECT_EQ(unit("unit old   guard  2"),
              (std::pair<std::string, std::optional<std::int32_t>>{"old guard", 2}));
    EXPECT_EQ(unit("unit old guard"),
              (std::pair<std::string, std::optional<std::int32_t>>{"old guard", {}}));
    // A name that is no command falls back to the entry for help.
    EXPECT_EQ(usage("nosuch").usage, "help");
    EXPECT_EQ(usage("time").usage, "time H");
}

// The names overlap on purpose: sword occurs in three items and guard in three units, so exact,
// leading and inner matches can be told apart. Ghost has 0 hit points and Ёлка needs folding of
// both case and Ё.
std::shared_ptr<const content::Content> lookup_content() {
    content::Content c(
        {fighter(1, "Knight", 60, 12, 0), fighter(2, "Guard", 20, 5, 40),
         fighter(3, "Old Guard", 30, 6, 60), fighter(4, "Guardian", 30, 6, 60),
         fighter(5, "Ghost", 0, 1, 1)},
        {item(5, "Ёлка"), item(6, "Sword"), item(7, "Broadsword"), item(8, "Swordfish")},
        {spell(1, "Heal"), spell(3, "Bless"), spell(300, "Far")}, {}, false, 4);
    return std::make_shared<const content::Content>(c);
}

TEST(CheatLookup, IdsAndNames) {
    const auto c = lookup_content();
    struct Case {
        std::string_view query;
        std::string_view name;  // empty: refused
        std::size_t hits;
    };
    // An exact name beats the others but hits still counts them all: "sword" finds Sword,
    // Broadsword and Swordfish. "word" starts none of them, so the first item containing it wins.
    // "-5" is no id and is looked up as a name.
    const Case items[] = {
        {"+5", "Ёлка", 1},
        {"5", "Ёлка", 1},
        {"елка", "Ёлка", 1},
        {"sword", "Sword", 3},
        {"SWORDF", "Swordfish", 1},
        {"word", "Sword", 3},
        {"99", "", 0},
        {"-5", "", 0},
    };
    for (const Case& k : items) {
        const auto r = find_item(*c, k.query);
        // A refused lookup holds no value to read, so the loop moves on before r is dereferenced.
        if (k.name.empty()) {
            EXPECT_FALSE(r) << k.query;
            continue;
        }
        ASSERT_TRUE(r) << k.query;
        EXPECT_EQ(r->name, k.name) << k.query;
        EXPECT_EQ(r->hits, k.hits) << k.query;
    }
    EXPECT_EQ(find_item(*c, "99").error(), "Nothing has id 99.");
    EXPECT_EQ(find_item(*c, " -5 ").error(), "Nothing is called \"-5\".");
    // A number past 32 bits is a name.
    EXPECT_EQ(find_item(*c, "4294967296").error(), "Nothing is called \"4294967296\".");
    // "guard" starts "Guardian" but "Guard" is exact; kinds with no hit points
    // are not offered.
    EXPECT_EQ(find_unit(*c, "guard")->name, "Guard");
    EXPECT_EQ(find_unit(*c, "guard")->hits, 3u);
    EXPECT_FALSE(find_unit(*c, "ghost"));
    // The hint about further matches appears just when there is more than one.
    EXPECT_EQ(among("Guard", 3), "Guard (of 3 that match; type more of the name or the id)");
    EXPECT_EQ(among("Guard", 1), "Guard");
}

TEST(CheatSuggestions, CommandsAndNames) {
    const auto c = lookup_content();
    const Names names = Names::of(*c);
    // Ghost is missing here too, so suggestions do not offer a unit that find_unit would refuse.
    // The others keep the order of the content table.
    EXPECT_EQ(names.units, (std::vector<std::string>{"Knight", "Guard", "Old Guard", "Guardian"}));
    const auto g = suggestions("  g", names);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0], (Suggestion{"gold ", "gold N", "gives N gold (a negative N takes it)", false}));
    EXPECT_EQ(g[1].line, "god ");
    // ready separates commands that can run as they stand, such as god, from those still waiting
    // for an argument, such as gold.
    EXPECT_TRUE(g[1].ready);
    EXPECT_TRUE(suggestions("gold ", names).empty());
    EXPECT_TRUE(suggestions("", names).empty());
    // A number as the query is an id, so no names are offered for it.
    EXPECT_TRUE(suggestions("unit 5", names).empty());
    const auto u = suggestions("Unit gu 5", names);
    std::vector<std::string> lines;
    for (const auto& s : u) lines.push_back(s.line);
    // Names that start with the query come before those that merely contain it, so Old Guard moves
    // behind Guardian although it comes first in the table. The typed level 5 is carried over into
    // each line.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"unit Guard 5", "unit Guardian 5", "unit Old Guard 5"}));
    EXPECT_EQ(suggestions("item sword", names)[0].line, "item Sword");
    Names many;
    for (int i = 0; i < 20; ++i) many.items.push_back("Stone " + std::to_string(i));
    // Twenty names match but the list stops at 8.
    EXPECT_EQ(suggestions("item stone", many).size(), 8u);
    EXPECT_EQ(suggestions("", many).size(), 0u);
    // Commands match from their start, so "e" gives event but not reveal or help.
    EXPECT_EQ(suggestions("e", many).size(), 1u);
}

// Steps through a list of the given length and wraps at both ends: from 2 of 3 forward is 0, from
// 0 backward is 2. With nothing selected, forward enters at the first entry and backward at the
// last; an empty list gives nothing.
TEST(CheatSuggestions, Cycle) {
    EXPECT_EQ(cycle(std::nullopt, 0, true), std::nullopt);
    EXPECT_EQ(cycle(2, 3, true), 0u);
    EXPECT_EQ(cycle(0, 3, false), 2u);
    EXPECT_EQ(cycle(std::nullopt, 3, true), 0u);
    EXPECT_EQ(cycle(std::nullopt, 3, false), 2u);
}

// Parses and runs one line, which must be valid: a refusal by parse fails the test, one by run is
// returned to the caller. A null g stands for a custom battle and a null b for no battle.
base::Result<Done, std::string> run_line(std::string_view line, Game* g,
                                         battle::Battle* b = nullptr) {
    const auto cheat = parse(line);
    EXPECT_TRUE(cheat) << line;
    return run(*cheat, g, b);
}

// Empties the recording hook's slot before and after each test, so no recorder left there by one
// test is still in place for the next.
class Cheats : public ::testing::Test {
  protected:
    void SetUp() override { rules::recording::hook::HOOK.slot() = {}; }
    void TearDown() override { rules::recording::hook::HOOK.slot() = {}; }
};

TEST_F(Cheats, HelpListsTheTableAndMarksNothing) {
    Game g = field_game();
    const auto done = run_line("help", &g);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->lines.size(), 19u);
    EXPECT_EQ(done->lines[1], "gold N \u2014 gives N gold (a negative N takes it)");
    EXPECT_FALSE(g.cheats.used);
    EXPECT_FALSE(g.run_mark);
}

TEST_F(Cheats, GoldSaturatesAndMarks) {
    Game g = field_game();
    // Leaves room for 3 more, so adding 1000 must stop at 2147483647 instead of overflowing. The
    // mana line does the same at the lower end, where 1 above the minimum less 5 stops at
    // -2147483648.
    g.gold = std::numeric_limits<std::int32_t>::max() - 3;
    EXPECT_EQ(run_line("gold 1000", &g)->lines, (std::vector<std::string>{"Gold: 2147483647."}));
    EXPECT_TRUE(g.cheats.used);
    g.mana = std::numeric_limits<std::int32_t>::min() + 1;
    EXPECT_EQ(run_line("mana -5", &g)->lines[0], "Mana: -2147483648.");
}

TEST_F(Cheats, RefusalsChangeNothing) {
    Game g = field_game();
    // Puts Bless, id 3, in the book so that learning it again is refused.
    g.spells = {3};
    struct Case {
        std::string_view line;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"win", "Only in battle."},
        {"spell bless", "Bless is in the book already."},
        {"spell 300", "Nothing has id 300."},
        {"item 99", "Nothing has id 99."},
        {"unit nobody", "Nothing is called \"nobody\"."},
        {"event 1", "This game has no events."},
    };
    // All the cases run on the same g, and the copy taken here is compared after the last of them,
    // so a change by any one shows up.
    const Game before = g;
    for (const Case& c : cases) {
        const auto r = run_line(c.line, &g);
        ASSERT_FALSE(r) << c.line;
        EXPECT_EQ(r.error(), c.refusal) << c.line;
    }
    EXPECT_EQ(g.squad, before.squad);
    EXPECT_EQ(g.spells, before.spells);
    EXPECT_EQ(g.pack, before.pack);
    EXPECT_EQ(g.cheats, before.cheats);
    EXPECT_FALSE(g.run_mark);
    EXPECT_EQ(run_line("gold 5", nullptr).error(), "Only in a game (not in a custom battle).");
}

// The commands run in sequence on one game, so later checks build on earlier ones. The soldier
// gets its own experience figures so that 1000 XP is enough to raise its level.
TEST_F(Cheats, SquadCommands) {
    ka::data::UnitDef soldier = fighter(SOLDIER, "Soldier", 20, 5, 40);
    soldier.start_expirience = 100;
    soldier.level_multipler = 50;
    const auto c = std::make_shared<const content::Content>(content::Content(
        {fighter(HERO, "Knight", 60, 12, 0), soldier, fighter(BANDIT, "Bandit", 12, 3, 30)},
        {item(FURS, "Furs")}, {spell(1, "Heal")}, {}, false, 4));
    Game g = field_game(c);
    // One dead unit and one merely wounded: both end up healed, but only the first counts as
    // raised, and its died_at must be cleared as well.
    g.squad[1].hp = 0;
    g.squad[1].died_at = 50;
    g.squad[2].hp = 1;
    EXPECT_EQ(run_line("heal", &g)->lines[0], "The army is healed; 1 raised from the dead.");
    EXPECT_FALSE(g.squad[1].died_at);
    EXPECT_EQ(g.squad[2].hp, g.squad[2].max_hp(*g.content));

    // With hp 0 this unit is dead again, even without a died_at. The expected total of levels is
    // the gain of squad[1] alone, so the hero adds none to it.
    g.squad[2].hp = 0;
    const auto xp = run_line("xp 1000", &g);
    ASSERT_TRUE(xp);
    EXPECT_EQ(g.squad[2].level, 1);  // the dead gain nothing
    EXPECT_EQ(g.squad[2].xp, 0);
    EXPECT_GT(g.squad[1].level, 1);
    EXPECT_EQ(xp->lines[0], "+1000 XP to every living unit; " +
                                std::to_string(g.squad[1].level - 1) + " levels gained.");

    EXPECT_EQ(run_line("level 7", &g)->lines[0], "The hero is at level 7.");
    EXPECT_EQ(g.squad[0].level, 7);
    // Setting the level also drops the experience the hero had just received.
    EXPECT_EQ(g.squad[0].xp, 0);

    EXPECT_EQ(run_line("unit soldier 4", &g)->lines[0], "Soldier (level 4) joins the army.");
    ASSERT_EQ(g.squad.size(), 4u);
    EXPECT_EQ(g.squad[3].level, 4);
    EXPECT_EQ(g.squad[3].hp, g.squad[3].max_hp(*g.content));
    // The newcomer counts as paid at the current whole minute, so no pay is owed for the time
    // before it joined.
    EXPECT_EQ(g.squad[3].last_paid, clock::whole_minutes(g.clock.minutes));
    // Each success adds a unit, so the loop ends once the army is full. The call after it repeats
    // the refused command to check that room was the reason.
    while (run_line("unit 5", &g)) {
    }
    EXPECT_EQ(run_line("unit 5", &g).error(), "No room in the army.");

    EXPECT_TRUE(run_line("item furs", &g));
    EXPECT_EQ(run_line("spell 1", &g)->lines[0], "Heal is written into the book.");
    EXPECT_EQ(g.spells, (std::vector<std::uint8_t>{1}));
}

TEST_F(Cheats, RevealAndSwitches) {
    Game g = field_game();
    g.fog.enabled = false;
    EXPECT_EQ(run_line("reveal", &g)->lines[0], "This map has no fog: everything is in sight.");
    // Reveal marks the game as cheated even when there is no fog to lift.
    EXPECT_TRUE(g.cheats.used);
    g.fog.enabled = true;
    EXPECT_EQ(run_line("reveal", &g)->lines[0], "The whole map is explored.");
    EXPECT_TRUE(g.fog.explored(9, 7));

    // Switching noclip on cuts the planned path of three tiles down to one.
    g.path = {{3, 3}, {4, 3}, {5, 3}};
    EXPECT_EQ(run_line("noclip", &g)->lines[0], "Noclip on: the hero walks through anything.");
    EXPECT_EQ(g.path.size(), 1u);
    EXPECT_EQ(run_line("noclip", &g)->lines[0], "Noclip off.");
    EXPECT_TRUE(run_line("peace", &g));
    EXPECT_TRUE(g.cheats.peace);
    EXPECT_TRUE(run_line("speed 5", &g));
    EXPECT_EQ(g.cheats.speed, 5u);
}

TEST_F(Cheats, InBattle) {
    Game g = field_game();
    const auto a = add_army(g, {3, 3}, {troop(BANDIT, 0)});
    g.foe = game::Army{a};
    battle::Battle b = game::start_battle(g);
    // Copied before any cheat touches b, so custom is still an undecided battle with god off after
    // b has been won.
    battle::Battle custom = b;
    EXPECT_EQ(run_line("heal", &g, &b).error(), "Not during a battle: the army is fighting.");
    // The refused heal leaves no mark, although the game is present and could have been changed.
    EXPECT_FALSE(g.cheats.used);
    EXPECT_TRUE(run_line("gold 5", &g, &b));
    EXPECT_EQ(run_line("god", &g, &b)->lines[0], "God mode on: your army takes no damage.");
    // With both a game and a battle given, god sets the switch in each.
    EXPECT_TRUE(b.god);
    EXPECT_TRUE(g.cheats.god);
    EXPECT_EQ(run_line("win", &g, &b)->lines[0], "The enemy falls: the battle is won.");
    EXPECT_EQ(b.outcome(), battle::Outcome::Victory);
    // Victory has already ended b, so a second verdict is refused.
    EXPECT_EQ(run_line("lose", &g, &b).error(), "The battle is over.");

    // In a custom battle only the battle's switch flips.
    EXPECT_EQ(run_line("god", nullptr, &custom)->lines[0],
              "God mode on: your army takes no damage.");
    EXPECT_TRUE(custom.god);
}

// Both armies have a path, but the one with attitude 0 is left out of the result. A route gives
// the army's present tile apart from its path, which starts with the next tile: (5, 5) and then
// (5, 6).
TEST_F(Cheats, Routes) {
    Game g = field_game();
    add_army(g, {5, 5}, {troop(BANDIT)}, 7, 3);
    add_army(g, {6, 6}, {troop(BANDIT)}, 8, 4);
    g.world.armies[0].path = {{5, 6}, {5, 7}};
    g.world.armies[1].path = {{6, 5}};
    g.world.armies[1].attitude = 0;
    const auto r = routes(g);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].path, g.world.armies[0].path);
    EXPECT_EQ(r[0].tile, (map::Tile{5, 5}));
}

}  // namespace
}  // namespace rules::cheats
