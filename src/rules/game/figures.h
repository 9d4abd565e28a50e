// The figure table: which figure sheet an army or the hero is drawn with,
// and whether it is drawn as a ship. The scene, the standing sprites, the
// lights and the shadows all name figures through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rules::world {
struct Army;
}

namespace rules::game {

struct Game;

// A figure sheet by name; `ship` for the ship sheets drawn with the ship
// flag.
struct Figure {
    std::string_view name;
    bool ship = false;
    bool operator==(const Figure&) const = default;
};

// An army's figure: by its `ship` (2 "Ship-Pirat", 3 "Ship-Merchant", any
// other non-zero "Hero-Ship-Vesla"), else by its `figure` 0 to 12; none for
// a land figure above 12.
std::optional<Figure> army_figure(const world::Army& army);

// The hero's figure name by model number: 1 to 12 as the hero column of the
// table, any other number "Knight".
std::string_view hero_model_figure(std::uint8_t model);

// The hero's model number: the one the map's events set, else by class
// (2 → 2, 3 → 3, any other → 1).
std::uint8_t hero_model(const Game& game);

// Whether the hero is aboard his ship.
bool hero_aboard(const Game& game);

// The hero's figure: "Hero-Ship-Vesla" as a ship while aboard, else by his
// model.
Figure hero_figure(const Game& game);

}  // namespace rules::game
