/*
 * Names units for display and fills texts; squad_label hands over to unit_label except for an
 * unnamed unit at index 0, the hero.
 */
#include "rules/script/labels.h"

#include "base/utf8.h"
#include "rules/game/event_titles.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"

#include <algorithm>

namespace rules::script {

std::string unit_label(const game::Game& game, const units::Unit& unit) {
    // The unit's number counts from one, so 1 means names[0]; zero, a number past the end or an
    // empty name gives the kind's name.
    const auto& names = game.world.character_names;
    if (unit.named >= 1 && unit.named <= names.size() && !names[unit.named - 1].empty())
        return names[unit.named - 1];
    return std::string(unit.name(*game.content));
}

std::string squad_label(const game::Game& game, std::uint64_t squad) {
    if (squad >= game.squad.size()) return {};
    const units::Unit& unit = game.squad[squad];
    if (squad != 0 || unit.named != 0) return unit_label(game, unit);
    std::string name;
    if (game.hero_name) name = std::string(base::unicode::trim(*game.hero_name));
    // A hero name of blanks alone counts as none.
    if (name.empty()) name = std::string(i18n::tr("(no name)"));
    return std::string(unit.name(*game.content)) + " " + name;
}

std::string fill_text(const game::Game& game, std::string_view text) {
    std::string out = game::with_hero_name(game, text);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

}  // namespace rules::script
