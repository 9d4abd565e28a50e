// The texts of the map events as the journal and the chronicle show them.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rules::game {

// The text with every "#HERONAME" replaced by the hero's shown name, in one
// pass (a name holding the mark is not filled again).
std::string with_hero_name(const Game& game, std::string_view text);

// The map event's display title, trimmed and filled (`script::fill_text`), or `fallback` without
// a map-event engine, for event 0 or one beyond its events, or for a blank
// title.
std::string event_title_or(const Game& game, std::uint16_t event, std::string_view fallback);

}  // namespace rules::game
