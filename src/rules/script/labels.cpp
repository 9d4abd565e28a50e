#include "rules/script/labels.h"

#include "base/utf8.h"
#include "i18n.h"
#include "rules/game/game.h"

namespace rules::script {

std::string unit_label(const game::Game& game, const units::Unit& unit) {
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
    if (name.empty()) name = std::string(i18n::tr("(no name)"));
    return std::string(unit.name(*game.content)) + " " + name;
}

}  // namespace rules::script
