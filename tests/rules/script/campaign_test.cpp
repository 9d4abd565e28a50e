// Campaigns: branch names, the record of a won map, carrying it over to the
// next map and restarting.
#include "rules/script/campaign.h"

#include "rules/script/script_fixture.h"

#include <gtest/gtest.h>

namespace rules::script {
namespace {

using script_test::builtin;
using script_test::game_of;
using script_test::start_map;

constexpr std::uint8_t BANDIT = 8;
constexpr std::uint8_t SPEARMAN = 4;

TEST(Campaign, BranchNames) {
    struct Case {
        const char* title;
        std::int16_t first, second;
        const char* want;
    };
    // The title's leading number pair is replaced by the given one and the text after it is kept.
    // With 1 and -2, "  12-07x  " loses its outer blanks and its 12-07, keeps the x and becomes
    // 1--2x. A title that does not start with digits, a dash and digits adds nothing, so "word
    // 2-1" gives just 4-2.
    const Case cases[] = {
        {"", 3, 1, "3-1"},        {"2-1 word", 4, 2, "4-2 word"}, {"  12-07x  ", 1, -2, "1--2x"},
        {"2- word", 4, 2, "4-2"}, {"-1 word", 4, 2, "4-2"},       {"word 2-1", 4, 2, "4-2"},
        {"2-1", 5, 6, "5-6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(branch_name(c.title, c.first, c.second), c.want) << c.title;
}

// A won map leading to "Next.KAm": the hero at level 4 with spells, items
// and a bandit escort, one of them dead.
game::Game won_map(std::string next = "  Next.KAm ") {
    // The changes below are made on a started game, as if they had happened during play; each is a
    // value that the tests look for in the record or on the next map.
    auto s = start_map();
    s.next_map = std::move(next);
    s.header.classes[0].troops[0] = {BANDIT, 0, 2};
    game::Game g = game_of(s);
    auto& hero = g.squad[0];
    hero.level = 4;
    hero.xp = 33;
    // Far above the real maximum, so that the carry-over test can see it being cut.
    hero.hp = 100000;
    hero.items[0] = content::ItemId(3);
    hero.spells[1] = units::SpellSlot{5, 99};
    // The squad is the hero at index 0 and the two bandits at 1 and 2, which leaves one living
    // bandit.
    g.squad[2].hp = 0;
    g.spells = {7, 9};
    g.gold = 777;
    g.mana = 55;
    g.pack.cells = {content::ItemId(4)};
    g.hero_name = "Ada";
    g.archetype = 2;
    (*g.script)->saved.flags = "Gate\xA0\xE0";
    (*g.script)->saved.ended = events::Victory{1};
    return g;
}

TEST(Campaign, TheRecordOfAWonMap) {
    game::Game g = won_map();
    // A record needs a script that ended in victory and a next map; the cases at the end take
    // these away one at a time.
    const auto next = next_map(g);
    ASSERT_TRUE(next.has_value());
    // The blanks around the name in the scenario are trimmed.
    EXPECT_EQ(next->name, "Next.KAm");
    EXPECT_FALSE(next->branch.has_value());
    EXPECT_EQ(next->gold, 777);
    EXPECT_EQ(next->mana, 55);
    EXPECT_EQ(next->hero.level, 4);
    EXPECT_EQ(next->hero.items[0], content::ItemId(3));
    EXPECT_FALSE(next->hero.spells[1].has_value());  // spell cells emptied
    EXPECT_EQ(next->spells, (std::vector<std::uint8_t>{7, 9}));
    ASSERT_TRUE(next->army.has_value());
    // The army counts the hero: he and the living bandit make two, and the dead one is left out.
    EXPECT_EQ(next->army->size(), 2u);
    EXPECT_EQ(next->inventory, g.pack);
    EXPECT_EQ(next->flags, "Gate\u00A0\u0430");  // decoded from the code page
    EXPECT_EQ(next->hero_class, content::HeroClass::Archmage);
    EXPECT_EQ(next->hero_name, "Ada");
    EXPECT_EQ(next->figure, g.hero_figure);
    EXPECT_EQ(next->journal, g.journal);

    (*g.script)->saved.branch = std::pair<std::int16_t, std::int16_t>{3, 1};
    (*g.script)->carried_text = "";
    // The branch pair takes the place of the named map, so Next.KAm gives way to 3-1.
    EXPECT_EQ(next_map(g)->name, "3-1");

    game::Game lost = won_map();
    (*lost.script)->saved.ended = events::Defeat{1};
    EXPECT_FALSE(next_map(lost).has_value());
    // A name made only of blanks counts as no next map.
    EXPECT_FALSE(next_map(won_map("  ")).has_value());
    game::Game none = won_map();
    none.script.reset();
    EXPECT_FALSE(next_map(none).has_value());
}

// The next map: two spearmen of its own; `keep` sets the seven switches.
ka::kam::Scenario next_scenario(std::array<std::uint8_t, 7> keep) {
    auto s = start_map();
    s.title = "Second map";
    // Every class block gets the spearmen, so the squad is the same whichever class the hero is
    // built as.
    for (auto& block : s.header.classes) block.troops[0] = {SPEARMAN, 0, 2};
    auto& h = s.header;
    // The order of keep is the order of these lines, from gold to army.
    h.keep_gold = keep[0];
    h.keep_favour = keep[1];
    h.keep_fame = keep[2];
    h.keep_experience = keep[3];
    h.keep_artefacts = keep[4];
    h.keep_inventory = keep[5];
    h.keep_army = keep[6];
    return s;
}

TEST(Campaign, CarryOverFollowsTheSwitches) {
    // All three blocks start from this one record; the last one edits a copy.
    const NextMap record = *next_map(won_map());
    constexpr std::array<std::uint8_t, 7> ALL{1, 1, 1, 1, 1, 1, 1};

    {
        const game::Game g = from_campaign(builtin(), next_scenario(ALL), record).value();
        // The carried army replaces the map's own squad and does not join it, so no spearman is
        // left.
        ASSERT_EQ(g.squad.size(), 2u);  // the hero and the living bandit
        EXPECT_EQ(g.squad[1].def, content::UnitId(BANDIT));
        // Pay is counted from the new map's clock, so the old map's time does not leave the bandit
        // owed wages.
        EXPECT_EQ(g.squad[1].last_paid, g.clock.whole());
        EXPECT_FALSE(g.squad[1].unpaid);
        EXPECT_EQ(g.squad[0].slot, record.hero.slot);
        EXPECT_EQ(g.squad[0].level, 4);
        EXPECT_EQ(g.squad[0].hp, g.squad[0].max_hp(*g.content));  // cut to the maximum
        EXPECT_EQ(g.squad[0].items[0], content::ItemId(3));
        EXPECT_EQ(g.spells, (std::vector<std::uint8_t>{7, 9}));
        EXPECT_EQ(g.gold, 777);
        EXPECT_EQ(g.mana, 55);
        EXPECT_EQ(g.pack, *record.inventory);
        EXPECT_EQ(g.hero_name, "Ada");
        EXPECT_EQ(g.archetype, 2);  // built as the record's class
        EXPECT_EQ(g.journal.chapter, record.journal.chapter + 1);
        EXPECT_EQ(g.journal.chapter_heading(g.journal.chapter), "Second map");
        // The chronicle goes on from the record with one chapter added, headed by the new map's
        // title.
        ASSERT_EQ(g.chronicle.chapters.size(), record.chronicle.chapters.size() + 1);
        EXPECT_EQ(g.chronicle.chapters.back().title, "Second map");
        // The record holds the flags as decoded text; here they are back in the code page bytes
        // that won_map set.
        EXPECT_EQ((*g.script)->saved.flags, "Gate\xA0\xE0");
        ASSERT_TRUE(g.carried.has_value());
        // The game keeps the whole record it was built from, which is what a restart starts over
        // with.
        EXPECT_EQ(**g.carried, record);
    }
    {
        // Nothing kept: the new map's squad, hero slot, spells, gold and pack.
        const auto s = next_scenario({0, 0, 0, 0, 0, 0, 0});
        // The same map built without a record gives the values to expect wherever nothing is
        // carried.
        const game::Game fresh = game::unstarted(builtin(), s, 1).value();
        const game::Game g = from_campaign(builtin(), s, record).value();
        ASSERT_EQ(g.squad.size(), 3u);
        EXPECT_EQ(g.squad[1].def, content::UnitId(SPEARMAN));
        EXPECT_EQ(g.squad[0].slot, fresh.squad[0].slot);
        EXPECT_EQ(g.squad[0].level, 1);
        EXPECT_EQ(g.squad[0].xp, 0);
        EXPECT_FALSE(g.squad[0].items[0].has_value());
        EXPECT_EQ(g.spells, fresh.spells);
        EXPECT_EQ(g.gold, fresh.gold);
        EXPECT_EQ(g.pack, fresh.pack);
    }
    {
        // Switches set, but the record carries no army and no spell book.
        NextMap bare = record;
        // A switch cannot carry what the record lacks: the map's hero and two spearmen stand, and
        // the spells are those of the fresh game.
        bare.army.reset();
        bare.spells.reset();
        // The hero falls back to the map's own, at level 1, even though the experience switch is
        // set.
        bare.hero.def = content::UnitId(250);  // a kind this content lacks
        const auto s = next_scenario(ALL);
        const game::Game fresh = game::unstarted(builtin(), s, 1).value();
        const game::Game g = from_campaign(builtin(), s, bare).value();
        EXPECT_EQ(g.squad.size(), 3u);
        EXPECT_EQ(g.squad[0].slot, fresh.squad[0].slot);
        EXPECT_EQ(g.squad[0].def, fresh.squad[0].def);
        EXPECT_EQ(g.squad[0].level, 1);
        EXPECT_EQ(g.spells, fresh.spells);
    }
}

TEST(Campaign, RestartReusesTheRecord) {
    const NextMap record = *next_map(won_map());
    const auto s = next_scenario({1, 1, 1, 1, 1, 1, 1});
    game::Game g = from_campaign(builtin(), s, record).value();
    // Origin, campaign and map bytes are set after the build and must survive a restart, while the
    // spent gold and the cut squad must be undone.
    g.origin = save::MapRef{"Second.KAm", 7};
    g.campaign = "Saga";
    g.map_bytes = std::make_shared<const std::vector<std::uint8_t>>(3, 1);
    g.gold = 1;
    g.squad.resize(1);
    const game::Game once = restart(g, builtin(), s).value();
    // The second restart starts from the first one's result, which shows that the record is handed
    // on and not used up.
    const game::Game twice = restart(once, builtin(), s).value();
    for (const game::Game* r : {&once, &twice}) {
        EXPECT_EQ(r->squad, once.squad);
        EXPECT_EQ(r->gold, 777);
        EXPECT_EQ(r->carried, g.carried);
        EXPECT_EQ(r->journal, once.journal);
        EXPECT_EQ(r->origin, g.origin);
        EXPECT_EQ(r->campaign, "Saga");
        EXPECT_EQ(r->map_bytes, g.map_bytes);
    }

    // Without a carried record the map starts over, but the hero's name and archetype are taken
    // from the running game.
    game::Game single = game_of(start_map());
    single.hero_name = "Bo";
    single.archetype = 3;
    const game::Game again = restart(single, builtin(), start_map()).value();
    EXPECT_EQ(again.hero_name, "Bo");
    EXPECT_EQ(again.archetype, 3);
    EXPECT_FALSE(again.carried.has_value());
}

TEST(Campaign, TheNextMapIsFoundByItsStemOnly) {
    const std::vector<std::string> installed{"maps/First.KAm", "Second map.kam", "третья.KAm"};
    struct Case {
        const char* name;
        std::optional<std::size_t> want;
    };
    // Stems are compared without regard to case, in Cyrillic too, and the result is the index in
    // the installed list. The folder and extension of an installed path do not matter, but a
    // wanted name with a folder part finds nothing, even when it equals an installed path, as
    // maps/First.KAm does.
    const Case cases[] = {
        {"first", 0},           {"FIRST.kam", 0},  {"second MAP.KAm", 1}, {"ТРЕТЬЯ", 2},
        {"maps/First.KAm", {}}, {"..\\First", {}}, {"../Second map", {}}, {"", {}},
        {"Fourth", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_next_map(c.name, installed), c.want) << c.name;
}

}  // namespace
}  // namespace rules::script
