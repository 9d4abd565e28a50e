// Display labels of squad units and other units, as battles and windows
// name them: a named character's name, else the unit kind's name; the hero
// also carries the player's name for him.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rules::units {
struct Unit;
}
namespace rules::game {
struct Game;
}

namespace rules::script {

std::string unit_label(const game::Game& game, const units::Unit& unit);
// An index past the squad gives an empty text.
std::string squad_label(const game::Game& game, std::uint64_t squad);

// The text of an event window: every "#HERONAME" replaced by the hero's
// name (in one pass) and every carriage return removed.
std::string fill_text(const game::Game& game, std::string_view text);

}  // namespace rules::script
