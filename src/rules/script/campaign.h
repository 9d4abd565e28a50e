// Campaigns: the carry-over record a won map hands to the next one, the
// next map's game built from it, and restarting the current map.
#pragma once

#include "rules/game/next_map.h"
#include "rules/game/start.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ka::kam {
struct Scenario;
}
namespace rules::game {
struct Game;
}

namespace rules::script {

// The map name of a campaign branch: the trimmed title's leading
// "digits-digits" replaced by "first-second" (the rest kept), or just
// "first-second" when the title does not begin so.
std::string branch_name(std::string_view title, std::int16_t first, std::int16_t second);

// The record for the next map of a won campaign map; none when the map was
// not won, has no map-event engine, or names no next map and no branch.
std::optional<NextMap> next_map(const game::Game& game);

// The installed map a record's name means: the first whose file stem equals
// the name's, letter case ignored. The name is never made into a path: one
// holding a path separator (or naming no file) matches nothing.
std::optional<std::size_t> find_next_map(std::string_view name,
                                         std::span<const std::string> installed);

// Applies a record to a game just built from the next map.
void apply_carry_over(game::Game& game, const NextMap& next);

// What the next map's game would name that the content lacks: the map's
// ids, the record's hero class's unit, the items of its hero and pack, and
// its army's units and items.
map_refs::Unknown lacking(const ka::kam::Scenario& scenario, const content::Content& content,
                          const NextMap& next);

// The next map's game: built with the record's rules and hero class, the
// record applied and kept for a restart, and the map events' first step
// (its events wait in `pending`). Refused, with nothing built, when the
// content lacks what the map, the hero's class or the carried army names.
game::Made from_campaign(std::shared_ptr<const content::Content> content,
                         const ka::kam::Scenario& scenario, const NextMap& next);

// A fresh game of the current map: through the kept record on a campaign
// map, else with the same hero class and name. It keeps what the game was
// started from, its campaign and its map bytes. Refused as the first start
// of the map is.
game::Made restart(const game::Game& game, std::shared_ptr<const content::Content> content,
                   const ka::kam::Scenario& scenario);

}  // namespace rules::script
