/*
 * Filters world-AI news by what the hero can see, and makes the names such lines use for armies
 * and places. News that passes becomes one record stamped with the game clock, which goes to both
 * the step's events and the bounded log. The name helpers prefer a shown name and fall back to a
 * generic one.
 */
#include "rules/ai/report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/num.h"
#include "base/text_case.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/map/fog.h"
#include "rules/records/news.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::ai {

namespace {

std::size_t sight_stamp(std::uint8_t archetype) {
    switch (archetype) {
        case 2:
            return 16;
        case 3:
            return 20;
        default:
            return 18;
    }
}

}  // namespace

void report(game::Game& g, std::string text, std::pair<std::int32_t, std::int32_t> tile,
            bool force) {
    if (!force) {
        const map::Tile hero = game::tile(g);
        // The stamp holds offsets from the hero, so the tile is made relative first: hero at (10,
        // 4) and news at (12, 3) look up (2, -1).
        const fog::Offset off{tile.first - hero.x, tile.second - hero.y};
        const auto shape = fog::stamp(sight_stamp(g.archetype));
        if (std::find(shape.begin(), shape.end(), off) == shape.end()) return;
    }
    const std::uint64_t at = base::sat_cast<std::uint64_t>(g.clock.minutes);
    AiNews news{std::move(text), tile, at};
    // The event takes a copy because the log then moves the record away.
    g.ai_events.emplace_back(news);
    g.ai_log.push_back(std::move(news));
    // One call adds one line, so dropping the oldest keeps the limit.
    if (g.ai_log.size() > AI_LOG_LIMIT) g.ai_log.erase(g.ai_log.begin());
}

std::string army_name(const world::Army& army) {
    const std::string_view shown = army.shown_name();
    if (!shown.empty()) return std::string(shown);
    return std::string(i18n::tr("An army"));
}

std::string building_name(const world::Location& location) {
    const std::string_view shown = location.shown_name();
    if (!shown.empty()) return std::string(shown);
    std::string name = base::unicode::lower_full(world::label(location.kind));
    if (i18n::lang() == i18n::Lang::En) name.insert(0, "a ");
    return name;
}

}  // namespace rules::ai
