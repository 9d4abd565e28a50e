// The map's tooltips: what a village, a town, ruins, a castle, an army and
// the hero show.
#include "ui/map/view/tooltips.h"

#include <gtest/gtest.h>

#include "rules/game/game.h"
#include "rules/world/world.h"

namespace {

namespace wv = ui::world_view;
using rules::world::LocationKind;
using wv::Ink;

using Lines = std::vector<std::pair<std::string, Ink>>;

rules::world::Troop troop(std::int32_t hurt = 0, bool fallen = false) {
    rules::world::Troop t;
    t.hurt = hurt;
    if (fallen) t.died_at = 5;
    return t;
}

class Tooltips : public ::testing::Test {
  protected:
    rules::game::Game game;
};

TEST_F(Tooltips, VillageWithoutTributeSaysSoAndHasNoGrid) {
    rules::world::Location v;
    v.kind = LocationKind::Village;
    v.name = "Oakford#12";
    v.owner_name = "  ";
    v.description = "A quiet place.";
    const wv::Tooltip tip = wv::location_tooltip(game, v);
    EXPECT_EQ(tip.title, "Oakford");
    EXPECT_EQ(tip.lines,
              (Lines{{"A quiet place.", Ink::Lore}, {"(tribute already collected)", Ink::Notice}}));
    EXPECT_FALSE(tip.show_grid);
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());

    v.tribute_mana = 3;
    v.owner_name = "Lord Vell";
    EXPECT_EQ(
        wv::location_tooltip(game, v).lines,
        (Lines{{"Owner", Ink::Label}, {"Lord Vell", Ink::Strong}, {"A quiet place.", Ink::Lore}}));
}

TEST_F(Tooltips, TownNeverShowsDefenders) {
    rules::world::Location town;
    town.kind = LocationKind::Town;
    town.garrison = {troop(), troop()};
    const wv::Tooltip tip = wv::location_tooltip(game, town);
    EXPECT_EQ(tip.title, "Unknown building");
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_EQ(tip.side, 0);
}

TEST_F(Tooltips, RuinsHideTheirGarrison) {
    rules::world::Location ruins;
    ruins.kind = LocationKind::Ruins;
    ruins.name = "Old Keep";
    ruins.garrison = {troop(), troop(0, true)};
    wv::Tooltip tip = wv::location_tooltip(game, ruins);
    EXPECT_TRUE(tip.lines.empty());
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_FALSE(tip.defenders);
    EXPECT_EQ(tip.side, 1);
    EXPECT_TRUE(tip.foe);

    ruins.description = "Bones everywhere.";
    tip = wv::location_tooltip(game, ruins);
    EXPECT_EQ(tip.lines, (Lines{{"Bones everywhere.", Ink::Lore},
                                {"", Ink::Label},
                                {"The garrison's defenders:", Ink::Label},
                                {"Unknown army", Ink::Strong}}));
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_FALSE(tip.defenders);

    ruins.cleared = true;
    EXPECT_EQ(wv::location_tooltip(game, ruins).side, 2);
}

TEST_F(Tooltips, CastleSidesAndClearedGarrison) {
    rules::world::Location castle;
    castle.kind = LocationKind::Castle;
    castle.garrison = {troop(), troop(0, true), troop()};
    castle.attitude = 0;
    wv::Tooltip tip = wv::location_tooltip(game, castle);
    ASSERT_TRUE(tip.defenders);
    EXPECT_EQ(*tip.defenders, "The garrison's defenders:");
    EXPECT_EQ(tip.troops.size(), 2u);  // the fallen one left out
    EXPECT_EQ(tip.side, 1);
    castle.attitude = 2;
    EXPECT_EQ(wv::location_tooltip(game, castle).side, 0);

    // Cleared, with nobody stationed: no heading at all.
    castle.cleared = true;
    tip = wv::location_tooltip(game, castle);
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());

    // The player's castle names the hero as its owner.
    castle.owner = rules::world::PlayerOwner{};
    castle.owner_name = "Somebody";
    game.hero_name = "Arlen";
    tip = wv::location_tooltip(game, castle);
    EXPECT_EQ(tip.lines, (Lines{{"Owner", Ink::Label}, {"Arlen", Ink::Strong}}));
    EXPECT_FALSE(tip.foe);
    EXPECT_EQ(tip.side, 0);
}

TEST_F(Tooltips, ArmyLeaderOnlyWithMoreThanOneTroopAndWounds) {
    rules::world::Army a;
    a.name = "Raiders#3";
    a.leader_name = "Grok";
    a.troops = {troop()};
    a.attitude = -1;
    wv::Tooltip tip = wv::army_tooltip(game, a);
    EXPECT_EQ(tip.title, "Raiders");
    EXPECT_TRUE(tip.lines.empty());
    EXPECT_TRUE(tip.show_grid);
    EXPECT_TRUE(tip.foe);
    EXPECT_EQ(tip.side, 1);  // relations 0

    a.troops = {troop(4), troop(0, true), troop(3, true)};
    a.ai.relations[0] = 10;
    tip = wv::army_tooltip(game, a);
    EXPECT_EQ(
        tip.lines,
        (Lines{{"Leader", Ink::Label}, {"Grok", Ink::Strong}, {"Wounded: -7 hits", Ink::Status}}));
    EXPECT_EQ(tip.troops.size(), 3u);  // the fallen stay in the grid
    EXPECT_EQ(tip.side, 0);

    a.name.clear();
    EXPECT_EQ(wv::army_tooltip(game, a).title, "Unknown army");
}

TEST_F(Tooltips, HeroShowsTheLeaderName) {
    game.hero_name = "Arlen";
    const wv::Tooltip tip = wv::hero_tooltip(game);
    EXPECT_EQ(tip.title, "Hero's army");
    EXPECT_EQ(tip.lines, (Lines{{"Leader", Ink::Label}, {"Arlen", Ink::Strong}}));
    EXPECT_TRUE(tip.show_grid);
    EXPECT_FALSE(tip.foe);
}

TEST(TooltipInk, ColoursBySide) {
    EXPECT_EQ(wv::ink_colour(Ink::Label, 1),
              (wv::InkColour{235 / 255.0f, 165 / 255.0f, 75 / 255.0f}));
    EXPECT_EQ(wv::ink_colour(Ink::Strong, 2),
              (wv::InkColour{175 / 255.0f, 175 / 255.0f, 175 / 255.0f}));
    EXPECT_EQ(wv::ink_colour(Ink::Status, 1), (wv::InkColour{0.55f, 0.72f, 1.0f}));
    EXPECT_TRUE(wv::bold_ink(Ink::Notice));
    EXPECT_FALSE(wv::bold_ink(Ink::Lore));
}

}  // namespace
