// The cheat console's switches that are saved with a game.
#pragma once

#include <cstdint>

#include "record/fwd.h"

namespace rules::cheats {

struct CheatState {
    // Set once any cheat has been used in this game; never cleared.
    bool used = false;
    // The player's army takes no damage in battle.
    bool god = false;
    // The hero walks this many times faster; 0 and 1 are normal pace.
    std::uint32_t speed = 0;
    // The hero's routes pass through anything to any cell.
    bool noclip = false;
    // Hostile armies neither attack nor chase the hero.
    bool peace = false;
    // The minimap shows the hostile armies' routes.
    bool routes = false;

    friend bool operator==(const CheatState&, const CheatState&) = default;
};

// {"used":…,"god":…,"speed":…,"noclip":…,"peace":…,"routes":…}; the first
// three are required, the others read as off when missing.
void to_json(record::Writer& out, const CheatState& v);
bool from_json(record::Reader& in, CheatState& v);

}  // namespace rules::cheats
