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

// The scenario reference of the entry's map file recorded in the game; a
// map that cannot be referenced still plays, unsaveable.
void record_map(rules::game::Game& game, const ScenarioEntry& entry) {
    auto ref = rules::save::of_map(entry.path, entry.name);
    if (!ref) {
        diag::log(entry.name + ": " + ref.error() + "; this game cannot be saved");
        return;
    }
    rules::game::set_map(game, std::move(ref->first),
                         std::make_shared<const std::vector<std::uint8_t>>(std::move(ref->second)));
}

void log_play(const rules::game::Game& game, std::string_view event) {
    const std::string line = play_game_line(game, event);
    if (const auto& sink = PLAY.slot()) {
        sink(game.clock.label(), line);
    } else {
        diag::play(game.clock.label(), line);
    }
}

}  // namespace

rules::game::Game start_game_with_rules(const ContentRef& builtin, const ScenarioEntry* entry,
                                        const ContentRef& install, std::uint8_t hero_class,
                                        std::string_view hero_name,
                                        const rules::content::ExperimentalRules& rules) {
    std::optional<rules::game::Game> game;
    if (entry && entry->scenario && install) {
        auto content =
            std::make_shared<const rules::content::Content>(install->with_experimental(rules));
        game = rules::game::from_scenario(content, *playable_map(*entry), hero_class);
        record_map(*game, *entry);
        game->campaign = entry->name;
    } else {
        auto content =
            std::make_shared<const rules::content::Content>(builtin->with_experimental(rules));
        game = rules::game::new_game(content, hero_class);
    }
    rules::game::set_hero_name(*game, hero_name);
    log_play(*game, "new game");
    analytics::campaign_started(*game);
    return std::move(*game);
}

rules::game::Game start_game(const ContentRef& builtin, const ScenarioEntry* entry,
                             const ContentRef& install, std::uint8_t hero_class,
                             std::string_view hero_name) {
    return start_game_with_rules(builtin, entry, install, hero_class, hero_name,
                                 new_game::EXPERIMENTAL.slot());
}

std::optional<std::pair<rules::script::NextMap, ScenarioEntry>> next_campaign_map(
    const std::optional<rules::game::Game>& game, const std::vector<ScenarioEntry>& scenarios) {
    if (!game) return std::nullopt;
    auto next = rules::script::next_map(*game);
    if (!next) return std::nullopt;
    const std::string stem = rules::save::lower_full(ka::install::map_stem(next->name));
    for (const auto& entry : scenarios) {
        // Entry names are lower-cased only, never trimmed.
        if (rules::save::lower_full(entry.name) == stem) return std::pair{std::move(*next), entry};
    }
    return std::nullopt;
}

rules::game::Game campaign_game(const ContentRef& content, const rules::script::NextMap& next,
                                const ScenarioEntry& entry, std::optional<std::string> campaign) {
    auto game = rules::script::from_campaign(content, *playable_map(entry), next);
    record_map(game, entry);
    game.campaign = std::move(campaign);
    log_play(game, "next campaign map");
    return game;
}

}  // namespace ui::screens
