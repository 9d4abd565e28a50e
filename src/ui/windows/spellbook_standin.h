// What the world map asks of the spell book window until it lands: casting a
// spell from the map and the result text of a cast. Both do nothing yet.
// Replaced by ui::spellbook of the spell book window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/content/spell_records.h"
#include "ui/core/screen.h"

namespace rules::game {
struct Game;
}

namespace ui::spellbook {

// Casts the spell `times` times on the target; may answer a screen. Casts
// nothing yet.
std::optional<Screen> cast(rules::game::Game& game, std::uint32_t spell, std::uint32_t times,
                           const rules::magic::CastTarget& target,
                           std::optional<std::string>& message);

// The result text of a cast (hits, fallen, army destroyed, duration, or why
// the spell was lost); none yet.
std::optional<std::string> landed(std::uint32_t spell, const rules::magic::CastTarget& target,
                                  const rules::magic::CastOutcome& outcome);

}  // namespace ui::spellbook
