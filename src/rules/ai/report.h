// World-AI news the player reads when it happens within the hero's sight,
// and the names those lines use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
struct Location;
}  // namespace rules::world

namespace rules::ai {

// The most news lines the game keeps.
inline constexpr std::size_t AI_LOG_LIMIT = 30;

// Raises the news as an event of this step and logs it, when the tile lies
// within the hero's sight or `force` is set; otherwise nothing happens.
void report(game::Game& game, std::string text, std::pair<std::int32_t, std::int32_t> tile,
            bool force);

// The army's shown name, or "An army" in the current language.
std::string army_name(const world::Army& army);
// The place's shown name, or its kind's label in lower case ("a " before it
// in English).
std::string building_name(const world::Location& location);

}  // namespace rules::ai
