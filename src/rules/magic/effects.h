// What a world-map spell does to a group of units and to the hero's army.
// Nothing here draws random numbers.
#pragma once

#include "rules/content/content.h"
#include "rules/content/spell_records.h"
#include "rules/content/units.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::magic {

// Slots whose end is not after `now` are cleared.
void clear_expired(units::Unit& unit, std::uint64_t now);

// Applies the spell to the units in place: slots, hit points, drain and
// death stamps. `long_duration` stretches the effect (a map event's "Hero"
// spell on the hero). Gives whether any unit is alive after and each unit's
// maximum hit points before.
std::pair<bool, std::vector<std::int32_t>> spell_on_units(const content::Content& content,
                                                          const ka::data::SpellDef& spell,
                                                          std::span<units::Unit> units,
                                                          std::uint64_t now, bool long_duration);

// Clears expired slots and lets hit points follow the new maxima.
void rebuild_after_spell(const content::Content& content, std::span<units::Unit> units,
                         std::span<const std::int32_t> old_max, std::uint64_t now);

// Casts the spell on the hero's army; `from_event` when a map event casts
// it. Always a `Done`.
CastOutcome spell_on_player(game::Game& game, const ka::data::SpellDef& spell, bool from_event);

}  // namespace rules::magic
