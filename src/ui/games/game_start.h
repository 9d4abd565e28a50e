// Building new games: a new game of the demo or a scenario for a hero class
// and name, the next map of a won campaign map, and the one-line attack
// summary the class cards and the barracks show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/next_map.h"
#include "rules/game/start.h"
#include "runtime/local.h"
#include "ui/battle/sheet/lines.h"
#include "ui/games/scenarios.h"

namespace rules::units {
struct Stats;
}

namespace ui::new_game {

// The experimental rules chosen for the next new game.
inline constinit local::Local<rules::content::ExperimentalRules> EXPERIMENTAL{
    [] { return rules::content::ExperimentalRules{}; }};
// The scenario screen's rules menu is open.
inline constinit local::Local<bool> RULES_OPEN{[] { return false; }};

}  // namespace ui::new_game

namespace ui::screens {

using ContentRef = std::shared_ptr<const rules::content::Content>;

// Writes the play-log lines of started games; none: `diag::play` (tests take
// the lines).
inline constinit local::Local<std::function<void(std::string_view, std::string_view)>> PLAY{
    [] { return std::function<void(std::string_view, std::string_view)>{}; }};

// A new game: on the map read for it (read_game_map) with `install` (the
// content maps play on: the install's, else the built-in one), recording the
// map's reference and bytes when it has them, else of the built-in demo,
// with `rules` applied, for class 0 to 2 and the name (empty: the class's
// name). Logs its play line. Refused when the content cannot play the map
// for that class (rules::game::from_scenario).
rules::game::Made start_game_with_rules(const ContentRef& builtin, const GameMap* map,
                                        const ContentRef& install, std::uint8_t hero_class,
                                        std::string_view hero_name,
                                        const rules::content::ExperimentalRules& rules);
// The same with the rules of new_game::EXPERIMENTAL.
rules::game::Made start_game(const ContentRef& builtin, const GameMap* map,
                             const ContentRef& install, std::uint8_t hero_class,
                             std::string_view hero_name);

// The hand-over of a won campaign map with the first entry whose lower-cased
// name equals the lower-cased stem of the next map's name.
std::optional<std::pair<rules::script::NextMap, ScenarioEntry>> next_campaign_map(
    const std::optional<rules::game::Game>& game, const std::vector<ScenarioEntry>& scenarios);
// The next map's game on its map read for it (read_game_map), keeping the
// campaign's name. Logs its play line. Refused as rules::script::from_campaign is.
rules::game::Made campaign_game(const ContentRef& content, const rules::script::NextMap& next,
                                const GameMap& map, std::optional<std::string> campaign);

}  // namespace ui::screens
