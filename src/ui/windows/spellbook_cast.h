// Starting a world-map spell and wording its result: the one place where
// the interface asks the rules to begin a cast, sounds it, marks it on the
// map, writes its play-log line and words the message the screen shows.
// The spell book casts on the own army; the world map casts on the enemy
// army picked in targeting mode and words readings that land later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ka/data/spells.h"
#include "rules/content/spell_records.h"
#include "ui/core/screen.h"
#include "ui/windows/spell_marks.h"

namespace rules::game {
struct Game;
}

namespace ui::spellbook {

// Begins the cast, marked on the map through `marks`; the world map after a
// start (the message its reading or result text), none when there is no
// such spell (message kept) or the rules refuse it (message the refusal).
std::optional<Screen> cast(rules::game::Game& game, std::uint32_t spell,
                           const rules::magic::CastTarget& target,
                           std::optional<std::string>& message, MapMarks& marks);

// The play-log line of a cast just begun: the name (escaped), the target
// (Own or Army(uid)) and the reading's minutes, 0 when none runs.
std::string cast_line(const rules::game::Game& game, std::string_view name,
                      const rules::magic::CastTarget& target);

// The result text of a finished cast on an enemy army (`army`) or the own
// one; a spell that took effect also queues its sound.
std::string landed(const ka::data::SpellDef& spell, bool army,
                   const rules::magic::CastOutcome& outcome);

}  // namespace ui::spellbook
