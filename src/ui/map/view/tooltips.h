// The map's tooltips: what a place, an army or the hero shows while the
// pointer rests on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/world/army.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}

namespace ui::world_view {

// How a tooltip line is drawn.
enum class Ink : std::uint8_t { Label = 0, Strong = 1, Lore = 2, Notice = 3, Status = 4 };

struct InkColour {
    float r = 0, g = 0, b = 0;  // fractions
    bool operator==(const InkColour&) const = default;
};
// The ink's colour on a panel of `side` (0 normal, 1 hostile, 2 neutral).
InkColour ink_colour(Ink ink, std::uint8_t side);
// Strong and Notice lines stand out in face 2 at a 16-unit line height.
inline bool bold_ink(Ink ink) {
    return ink == Ink::Strong || ink == Ink::Notice;
}

struct Tooltip {
    std::string title;
    std::vector<std::pair<std::string, Ink>> lines;
    std::vector<rules::world::Troop> troops;
    std::optional<std::string> defenders;  // the heading of a grid drawn at the bottom
    bool show_grid = false;                // the grid right under the title
    bool foe = false;
    std::uint8_t side = 0;  // 0 normal, 1 hostile, 2 neutral
};

// The older game's "Info" text under `key` in Russian, else `english`
// translated.
std::string info_text(const char* key, const char* english);

Tooltip location_tooltip(const rules::game::Game& game, const rules::world::Location& place);
Tooltip army_tooltip(const rules::game::Game& game, const rules::world::Army& army);
Tooltip hero_tooltip(const rules::game::Game& game);

}  // namespace ui::world_view
