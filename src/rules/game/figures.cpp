/*
 * Turns an army or the hero into a sheet name plus a ship flag. Army names come from
 * world::figure_sprite; the hero's land figure is picked in two steps, hero_model choosing a
 * number and hero_model_figure mapping it through the table. Being aboard is tested first and
 * bypasses both steps.
 */
#include "rules/game/figures.h"

#include <array>

#include "rules/game/game.h"
#include "rules/world/army.h"

namespace rules::game {

namespace {

// The hero column, by model number 0 to 12.
constexpr std::array<std::string_view, 13> HERO_FIGURES = {
    "Knight", "Hero-Knight", "Hero-Mage", "Hero-Ranger", "Knight", "Rogue", "Peasant",
    "Knight", "Knight",      "Knight",    "Necromant",   "Ghost",  "Zombie"};

}  // namespace

std::optional<Figure> army_figure(const world::Army& army) {
    switch (army.ship) {
        case 0: {
            const std::string_view name = world::figure_sprite(army.figure);
            if (name.empty()) return std::nullopt;
            return Figure{name, false};
        }
        case 2:
            return Figure{world::figure_sprite(world::FIGURE_SHIP_PIRATE), true};
        case 3:
            return Figure{world::figure_sprite(world::FIGURE_SHIP_MERCHANT), true};
        default:
            return Figure{world::figure_sprite(world::FIGURE_HERO_SHIP), true};
    }
}

std::string_view hero_model_figure(std::uint8_t model) {
    // The table has 13 entries, so 12 gives "Zombie" and 13 or more falls back instead of reading
    // past the end.
    return model < HERO_FIGURES.size() ? HERO_FIGURES[model] : std::string_view{"Knight"};
}

std::uint8_t hero_model(const Game& game) {
    // The optional is tested, not its value: a stored 0 still wins over the class.
    if (game.hero_figure) return *game.hero_figure;
    if (game.archetype == 2 || game.archetype == 3) return game.archetype;
    return 1;
}

bool hero_aboard(const Game& game) {
    return game.ship && game.ship->aboard;
}

Figure hero_figure(const Game& game) {
    if (hero_aboard(game)) return {world::figure_sprite(world::FIGURE_HERO_SHIP), true};
    return {hero_model_figure(hero_model(game)), false};
}

}  // namespace rules::game
