/*
 * Turns stored event texts into the strings shown to the player, handing back owned copies.
 */
#include "rules/game/event_titles.h"

#include "base/utf8.h"
#include "rules/game/scripts.h"
#include "rules/game/settings.h"

namespace rules::game {

std::string with_hero_name(const Game& game, std::string_view text) {
    constexpr std::string_view MARK = "#HERONAME";
    std::size_t at = text.find(MARK);
    if (at == std::string_view::npos) return std::string(text);
    const std::string name = hero_name(game);
    std::string out;
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = text.find(MARK, from)) {
        // For "Hi #HERONAME!" the mark is found at 3, "Hi " is copied, and the search resumes at
        // 12, leaving "!" for the tail.
        out.append(text.substr(from, at - from));
        out += name;
        from = at + MARK.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string event_title_or(const Game& game, std::uint16_t event, std::string_view fallback) {
    if (!game.script || event == 0 || event > (*game.script)->count()) return std::string(fallback);
    // Event numbers start at 1, so event 1 is element 0. The trimmed view points into this string,
    // which must outlive the fill.
    const std::string title = (*game.script)->events[event - 1].display_title();
    const std::string_view trimmed = base::unicode::trim(title);
    if (trimmed.empty()) return std::string(fallback);
    return scripts().fill_text(game, trimmed);
}

}  // namespace rules::game
