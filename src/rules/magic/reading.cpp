/*
 * Drops the current reading together with its remaining wait ticks; without a reading, nothing
 * changes.
 */
#include "rules/magic/reading.h"

#include "rules/game/game.h"

namespace rules::magic {

void end_reading(game::Game& game, std::vector<game::Event>&) {
    if (!game.reading) return;
    game.reading.reset();
    game.wait_ticks = 0;
}

}  // namespace rules::magic
