/*
 * Checks which picture stands for an army or the hero on the map. For both, being on a ship wins
 * over any figure on land, and the flag in Figure is true just in those cases. The hero falls back
 * from a chosen model to the archetype.
 */
#include "rules/game/figures.h"

#include <gtest/gtest.h>

#include "rules/game/game.h"

#include <optional>
#include <string_view>

namespace rules::game {
namespace {

TEST(FigureTable, ArmiesByShipThenFigure) {
    struct Case {
        std::uint8_t ship, figure;
        std::optional<Figure> drawn;
    };
    // Ship 0 means on land, where figure picks the name and 13 or more draws nothing. Any other
    // ship hides the figure: 2 and 3 have their own vessels, and 7 falls back to the same one as
    // 1.
    const Case cases[] = {
        {0, 0, Figure{"Hero-Knight", false}},
        {0, 3, Figure{"Hero-Ship-Vesla", false}},
        {0, 6, Figure{"Knight", false}},
        {0, 10, Figure{"Mage", false}},
        {0, 12, Figure{"Ship-Pirat", false}},
        {0, 13, std::nullopt},
        {0, 255, std::nullopt},
        {1, 6, Figure{"Hero-Ship-Vesla", true}},
        {1, 255, Figure{"Hero-Ship-Vesla", true}},
        {2, 6, Figure{"Ship-Pirat", true}},
        {3, 0, Figure{"Ship-Merchant", true}},
        {7, 4, Figure{"Hero-Ship-Vesla", true}},
    };
    for (const Case& c : cases) {
        world::Army army;
        army.ship = c.ship;
        army.figure = c.figure;
        EXPECT_EQ(army_figure(army), c.drawn) << int(c.ship) << " " << int(c.figure);
    }
}

TEST(FigureTable, HeroByModelClassAndShip) {
    const std::string_view by_model[] = {
        "Knight", "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Knight", "Rogue",  "Peasant",
        "Knight", "Knight",      "Knight",    "Necromant",   "Ghost",  "Zombie", "Knight"};
    for (std::uint8_t m = 0; m < std::size(by_model); ++m) {
        EXPECT_EQ(hero_model_figure(m), by_model[m]) << int(m);
    }
    // Models past the table become a plain Knight, never an empty name.
    EXPECT_EQ(hero_model_figure(255), "Knight");

    Game g;
    for (const auto& [archetype, name] :
         {std::pair<std::uint8_t, std::string_view>{1, "Hero-Knight"},
          {2, "Hero-Mage"},
          {3, "Hero-Ranger"},
          {0, "Hero-Knight"},
          {4, "Hero-Knight"}}) {
        g.archetype = archetype;
        EXPECT_EQ(hero_figure(g), (Figure{name, false})) << int(archetype);
    }
    g.archetype = 2;
    // A set model beats the archetype: 11 gives the Ghost although archetype 2 alone gave
    // Hero-Mage.
    g.hero_figure = 11;
    EXPECT_EQ(hero_figure(g), (Figure{"Ghost", false}));
    g.hero_figure = 13;
    EXPECT_EQ(hero_figure(g), (Figure{"Knight", false}));
    g.ship = ships::Ship{{1, 1}, false};
    EXPECT_EQ(hero_figure(g), (Figure{"Knight", false}));  // moored, not aboard
    g.ship->aboard = true;
    EXPECT_EQ(hero_figure(g), (Figure{"Hero-Ship-Vesla", true}));
}

}  // namespace
}  // namespace rules::game
