// How a cast is marked on the world map: the map's spell effects install
// these when they are linked in; until then a cast leaves no mark.
#pragma once

#include <atomic>
#include <cstdint>

#include "ka/data/spells.h"

namespace ui::spellbook {

struct MapMarks {
    // The view turns to the hero.
    void (*own)() = nullptr;
    // The view turns to the army a spell was cast on.
    void (*glide)(std::uint32_t army) = nullptr;
    // The spell's effect, at the army `target` when targeted, else at the hero.
    void (*effect)(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target) = nullptr;
};
inline constinit std::atomic<const MapMarks*> MAP_MARKS{nullptr};

}  // namespace ui::spellbook
