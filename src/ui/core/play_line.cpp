/*
 * Builds the play log's line from the running game, with a fallback for each part that may be
 * absent.
 */
#include "ui/core/play_line.h"

#include <fmt/format.h>

#include <variant>

#include "rules/content/content.h"
#include "rules/game/game.h"

namespace ui {

std::string play_game_line(const rules::game::Game& game, std::string_view event) {
    // Stays "demo" without an origin or with one of another kind; a pack's map reads as id/map, so
    // the two names cannot be confused with a bare file.
    std::string map = "demo";
    if (game.origin) {
        if (const auto* m = std::get_if<rules::save::MapRef>(&*game.origin)) {
            map = m->file;
        } else if (const auto* p = std::get_if<rules::save::PackRef>(&*game.origin)) {
            map = p->id + "/" + p->map;
        }
    }
    std::string unit;
    if (!game.squad.empty() && game.content) {
        // The name stays empty when the squad is empty, the content is absent or the unit is not
        // found.
        if (const auto* def = game.content->try_unit(game.squad[0].def)) unit = def->name;
    }
    const rules::map::Tile tile = game.world.map.tile_at(game.pos.first, game.pos.second);
    return fmt::format("GAME {}: map «{}», hero {} «{}» at ({}, {}), gold {}, mana {}, squad {}",
                       event, map, unit, game.hero_name.value_or(std::string()), tile.x, tile.y,
                       game.gold, game.mana, game.squad.size());
}

}  // namespace ui
