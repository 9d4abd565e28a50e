// The hero class screen in the older game's look: three class cards, the
// hero's name box, the chosen class's description, bonus and level-1
// characteristics on the paper, and Start, Cancel and, when the map's own
// save slot holds a game, Continue. Without the window art the plain class
// screen stands in. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "ui/core/game_slot.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"
#include "ui/games/game_start.h"

namespace ui::assets {
class Assets;
}

namespace ui::new_game {

struct StatRow {
    std::string label;
    std::string value;
    bool operator==(const StatRow&) const = default;
};
// The characteristics shown for a class's hero unit at level 1.
std::vector<StatRow> stat_rows(const rules::content::Content& content, std::uint32_t unit);

// One frame for the map read for the chosen entry (none: the plain screen). A started game
// replaces `game`. The caller has refused a map naming units or items that
// `install` lacks.
std::optional<Screen> class_select(GameSlot& game, const screens::ContentRef& builtin,
                                   const GameMap* game_map, const screens::ContentRef& install,
                                   const assets::Assets& assets);

}  // namespace ui::new_game
