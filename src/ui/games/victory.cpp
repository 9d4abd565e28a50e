/*
 * Draws the victory screen and makes the next campaign map's game. `victory` words the result with
 * `days_of_play` and `victory_texts`, lets `end_screen` draw it with the way back to the main
 * menu, and then offers the next map if there is one and the installed content lacks nothing for
 * it. `hand_over` makes such a game behind the same checks without drawing. Both read the carried
 * state and the campaign's name from the old game before it is given up.
 */
#include "ui/games/victory.h"

#include <variant>

#include "gfx/camera.h"
#include "ka/kam.h"
#include "rules/events/engine.h"
#include "rules/game/event_titles.h"
#include "rules/game/map_refs.h"
#include "rules/save/format.h"
#include "rules/script/campaign.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_start.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/text.h"

namespace ui::screens {

namespace {

constexpr gfx::Color BACKDROP{20 / 255.0f, 18 / 255.0f, 16 / 255.0f, 1.0f};
constexpr gfx::Color VICTORY_GOLD{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color VICTORY_DIM{0.65f, 0.62f, 0.55f, 1.0f};

// Held at 1 or more, so small text does not shrink the buttons.
float text_scale() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// The event that ended the map, when its map script ended it.
std::optional<std::uint16_t> ending_event(const rules::game::Game& game) {
    // None without a map script, while the script has not ended the map, or when the ending is
    // neither of the two kinds read below.
    if (!game.script) return std::nullopt;
    const auto& ended = (*game.script)->saved.ended;
    if (!ended) return std::nullopt;
    if (const auto* won = std::get_if<rules::events::Victory>(&*ended)) return won->event;
    if (const auto* lost = std::get_if<rules::events::Defeat>(&*ended)) return lost->event;
    return std::nullopt;
}

// The check the next map's game is made behind.
bool playable(const ka::kam::Scenario& map, const InstallContent& content,
              const rules::script::NextMap& carry) {
    // Dereferences the content, so callers test it for null first.
    return rules::script::lacking(map, *content, carry).empty();
}

std::optional<std::string> campaign_name(const std::optional<rules::game::Game>& game) {
    return game ? rules::save::campaign_of(*game) : std::nullopt;
}

}  // namespace

std::uint64_t days_of_play(const std::optional<rules::game::Game>& game) {
    if (!game) return 0;
    constexpr std::uint64_t DAY = 1440;
    const auto whole = [](double minutes) {
        return minutes > 0.0 ? rules::clock::whole_minutes(minutes) : std::uint64_t{0};
    };
    // Both clocks are cut to whole days before subtracting, so midnights count and not spans of 24
    // hours: a start at minute 1380 and a present at 1500 give 1 day after two hours. A present
    // not past the start's day gives 0 instead of wrapping the unsigned result.
    const std::uint64_t now = whole(game->clock.minutes) / DAY;
    const std::uint64_t start = whole(game->world.start.minutes) / DAY;
    return now > start ? now - start : 0;
}

VictoryTexts victory_texts(const std::optional<rules::game::Game>& game, std::uint64_t days) {
    // An ending event with an empty title falls through to the general text, as does a game
    // without such an event.
    if (game) {
        if (const auto event = ending_event(*game)) {
            const std::string title = rules::game::event_title_or(*game, *event, "");
            if (!title.empty()) {
                return {std::string(i18n::tr("Victory!")),
                        i18n::fill(i18n::tr("{title}, after {days} days."),
                                   {{"title", title}, {"days", days}})};
            }
        }
    }
    return {std::string(i18n::tr("The bandits are broken")),
            i18n::fill(i18n::tr("Peace returns to the land after {days} days."), {{"days", days}})};
}

std::optional<Screen> end_screen(std::string_view heading, std::string_view line,
                                 gfx::Color heading_colour, GameSlot& game) {
    gfx::clear_background(BACKDROP);
    const float cx = frame_state::screen_w() / 2.0f;
    const float t = text_scale();
    widgets::text_centered(heading, cx, 260.0f, 64.0f, heading_colour);
    widgets::text_centered(line, cx, 310.0f, 26.0f, VICTORY_DIM);
    if (widgets::button(cx - 110.0f * t, 380.0f, 220.0f * t, 50.0f * t, i18n::tr("New game"),
                        true)) {
        // Gives up the running game, so the slot is empty when the main menu opens.
        game.reset();
        return Screen(screens::MainMenu{});
    }
    return std::nullopt;
}

std::optional<Screen> victory(GameSlot& game, const std::vector<ScenarioEntry>& scenarios,
                              const InstallContent& content) {
    // Days, next map and texts are worked out before `end_screen`, whose button empties the slot
    // they are read from.
    const std::uint64_t days = days_of_play(game);
    auto next = next_campaign_map(game, scenarios);
    const VictoryTexts texts = victory_texts(game, days);
    if (auto left = end_screen(texts.heading, texts.line, VICTORY_GOLD, game)) return left;
    if (!next || !content || !next->second.scenario) return std::nullopt;
    const auto& [carry, entry] = *next;
    if (!playable(*entry.scenario, content, carry)) return std::nullopt;
    auto campaign = campaign_name(game);
    const float cx = frame_state::screen_w() / 2.0f;
    const float t = text_scale();
    const std::string label =
        i18n::fill(i18n::tr("Next map: {title}"), {{"title", entry.scenario->title}});
    // Stands 20 below the New game button, whose height follows the text scale: at scale 1 the top
    // is at 450, at scale 2 at 500.
    if (widgets::button_sounding(cx - 160.0f * t, 380.0f + 50.0f * t + 20.0f, 320.0f * t, 50.0f * t,
                                 label, true, audio::Cue::Kind::MenuPress, 0)) {
        // Bytes that no longer parse give no next map.
        auto map = read_game_map(entry);
        // Stays empty when the map cannot be read or the game cannot be made, which drops the old
        // game and leads to the main menu. The slot takes the new game only once it is complete.
        std::optional<rules::game::Game> next_game;
        if (map && map->scenario) {
            if (auto made = campaign_game(content, carry, *map, std::move(campaign)))
                next_game = std::move(*made);
        }
        if (!next_game) {
            game.reset();
            return Screen(screens::MainMenu{});
        }
        game = std::move(next_game);
        return Screen(screens::WorldMap{});
    }
    return std::nullopt;
}

std::optional<rules::game::Game> hand_over(const std::optional<rules::game::Game>& game,
                                           const std::vector<ScenarioEntry>& scenarios,
                                           const InstallContent& content) {
    // Each failed check returns none, and the old game, taken as const, stays with the caller.
    auto next = next_campaign_map(game, scenarios);
    if (!next || !content || !next->second.scenario) return std::nullopt;
    if (!playable(*next->second.scenario, content, next->first)) return std::nullopt;
    auto map = read_game_map(next->second);
    if (!map || !map->scenario) return std::nullopt;
    auto made = campaign_game(content, next->first, *map, campaign_name(game));
    if (!made) return std::nullopt;
    return std::move(*made);
}

}  // namespace ui::screens
