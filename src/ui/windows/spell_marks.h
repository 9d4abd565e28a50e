// How a cast is marked on the world map: the map's spell effects answer it,
// and a cast is handed their answer by the screen it starts from.
#pragma once

#include <cstdint>

#include "ka/data/spells.h"

namespace ui::spellbook {

struct MapMarks {
    virtual ~MapMarks() = default;
    // The view turns to the hero.
    virtual void own() = 0;
    // The view turns to the army a spell was cast on.
    virtual void glide(std::uint32_t army) = 0;
    // The spell's effect, at the army `target` when targeted, else at the hero.
    virtual void effect(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target) = 0;
};

}  // namespace ui::spellbook
