/*
 * Builds `Game` values for a fresh start and for the next campaign map, and writes a play-log line
 * for each. Both paths record the map's reference and bytes through `record_map`.
 * `next_campaign_map` finds the list entry for a won map's successor; once that entry's map is
 * read, `campaign_game` turns the two into a game. A refusal from the rules is returned as it
 * came, before anything is recorded or logged.
 */
#include "ui/games/game_start.h"

#include "ka/install/maps.h"
#include "ka/kam.h"
#include "rules/content/units.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/script/campaign.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/core/play_line.h"
#include "ui/games/entry_map.h"
#include "ui/telemetry/analytics.h"

namespace ui::screens {

namespace {

// The reference and bytes of the map read for the game; a map whose file
// could not be read has none and plays unsaveable.
void record_map(rules::game::Game& game, const GameMap& map) {
    if (map.ref && map.bytes) rules::game::set_map(game, *map.ref, map.bytes);
}

// A sink set in `PLAY` takes the line in place of the diagnostic log, not in addition to it.
void log_play(const rules::game::Game& game, std::string_view event) {
    const std::string line = play_game_line(game, event);
    if (const auto& sink = PLAY.slot()) {
        sink(game.clock.label(), line);
    } else {
        diag::play(game.clock.label(), line);
    }
}

}  // namespace

rules::game::Made start_game_with_rules(const ContentRef& builtin, const GameMap* map,
                                        const ContentRef& install, std::uint8_t hero_class,
                                        std::string_view hero_name,
                                        const rules::content::ExperimentalRules& rules) {
    std::optional<rules::game::Game> game;
    // Without a map, a parsed scenario or install content, the demo is built instead and no error
    // is given.
    if (map && map->scenario && install) {
        // The rules go into a new content object, so the shared one that other holders point to
        // keeps its own.
        auto content =
            std::make_shared<const rules::content::Content>(install->with_experimental(rules));
        auto made = rules::game::from_scenario(content, *map->scenario, hero_class);
        if (!made) return made;
        game = std::move(*made);
        record_map(*game, *map);
        game->campaign = map->name;
    } else {
        auto content =
            std::make_shared<const rules::content::Content>(builtin->with_experimental(rules));
        game = rules::game::new_game(content, hero_class);
    }
    // Done for both kinds of game, and before the play line is written.
    rules::game::set_hero_name(*game, hero_name);
    log_play(*game, "new game");
    analytics::campaign_started(*game);
    return std::move(*game);
}

rules::game::Made start_game(const ContentRef& builtin, const GameMap* map,
                             const ContentRef& install, std::uint8_t hero_class,
                             std::string_view hero_name) {
    return start_game_with_rules(builtin, map, install, hero_class, hero_name,
                                 new_game::EXPERIMENTAL.slot());
}

std::optional<std::pair<rules::script::NextMap, ScenarioEntry>> next_campaign_map(
    const std::optional<rules::game::Game>& game, const std::vector<ScenarioEntry>& scenarios) {
    if (!game) return std::nullopt;
    auto next = rules::script::next_map(*game);
    if (!next) return std::nullopt;
    const std::string stem = rules::save::lower_full(ka::install::map_stem(next->name));
    // The first match wins. `next` is moved from only on the pass that returns, so no later pass
    // reads an emptied value.
    for (const auto& entry : scenarios) {
        // Entry names are lower-cased only, never trimmed.
        if (rules::save::lower_full(entry.name) == stem) return std::pair{std::move(*next), entry};
    }
    return std::nullopt;
}

rules::game::Made campaign_game(const ContentRef& content, const rules::script::NextMap& next,
                                const GameMap& map, std::optional<std::string> campaign) {
    // The caller must pass a parsed map: `map.scenario` is dereferenced here, with no fallback to
    // the demo.
    auto made = rules::script::from_campaign(content, *map.scenario, next);
    if (!made) return made;
    rules::game::Game& game = *made;
    record_map(game, map);
    game.campaign = std::move(campaign);
    log_play(game, "next campaign map");
    return made;
}

}  // namespace ui::screens
