// The end of every time slice and the daily rhythm: the armies the world AI
// does not drive, midnights, the noon's payday and the new day.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rules::game {

// The slice's tail: armies outside the world AI chase the hero or patrol,
// the midnights the AI moves did not reach run, the noon falls due, the map
// events run, the noon is paid unless something stands in the way, and the
// story hears of day, week and moon starts. Events go to `out`.
void slice_tail(Game& game, float minutes, double now, map::Tile hero, map::Tile first,
                std::optional<map::Tile> second, const std::vector<HalfDay>& half_days,
                const std::vector<double>& midnights, bool contact, std::vector<Event>& out);

// Pays the day's noon, appending a NewDay event when the day is reported.
void pay_noon_report(Game& game, std::uint64_t day, std::vector<Event>& out);

// The day's income, wages and payment; a report when anything was earned or
// owed.
std::optional<DayReport> new_day(Game& game, std::uint64_t day);

// Restocks markets, regrows recruits and tribute, and heals in buildings
// and by army medics.
void midnight(Game& game);

}  // namespace rules::game
