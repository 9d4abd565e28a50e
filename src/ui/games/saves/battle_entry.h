// The one road from the world map into a battle: the battle autosave (or
// only the map slot), the session snapshot, the pre-battle record for a
// restart, the battle started in the rules and its screen.
#pragma once

#include <functional>
#include <string>

#include "ui/core/screen.h"

namespace rules::battle {
class Battle;
}
namespace rules::game {
struct Game;
}

namespace ui::saves {

// The battle's save title: "Battle - {foe}" with the foe's name cut before
// its '#', else "Battle" (translated).
std::string battle_title(const rules::game::Game& game);

// The session keeper's snapshot of the game; empty without a keeper.
using SaveNow = std::function<void(const rules::game::Game&)>;
// The battle screen's view of the battle not yet begun, with the retreat
// permission (the battle screen fills it).
using Unbegun = std::function<void(screens::Battle&, rules::battle::Battle&&, bool can_retreat)>;

// Starts the battle against the game's foe; never fails: a save that cannot
// be written is logged and the battle starts all the same.
Screen battle(rules::game::Game& game, const SaveNow& keeper, const Unbegun& unbegun);

}  // namespace ui::saves
