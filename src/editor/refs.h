// Removing one record of a map and renumbering every reference the editor
// follows, so that the remaining references name the same records and those
// to the removed one are cleared. Records are numbered by their 1-based place
// in their list; 0 names none.
//
// Each removal returns false, changing nothing, when the number is 0 or past
// the end of its list.
#pragma once

#include <cstdint>

#include "ka/kam.h"

namespace editor::refs {

// Rewrites the armies' homes, the buildings' links, the hero classes' start
// buildings and the events' building conditions.
bool remove_building(ka::kam::Scenario& scenario, std::uint16_t number);

// Renumbers the armies' own ids and rewrites the buildings' owners (255 for
// none) and the events' army fields. The army field of a Hearth opcode event
// is part of its opcode and stays, as do the opcodes' arguments.
bool remove_army(ka::kam::Scenario& scenario, std::uint8_t number);

// Renumbers the points' own ids and rewrites the lanterns events light.
bool remove_point(ka::kam::Scenario& scenario, std::uint8_t number);

// Adjusts the other events' Hearth edit offsets first, then rewrites the
// events' links, the buildings' and points' event lists and the victory and
// defeat events. A building's list is its used part; a point's used part is
// closed up the same way, and its slots beyond the count are renumbered too,
// since the game reads all ten.
bool remove_event(ka::kam::Scenario& scenario, std::uint16_t number);

// Moves the later named-character slots of the header down and rewrites the
// armies' and events' named characters.
bool remove_named_character(ka::kam::Scenario& scenario, std::uint8_t number);

}  // namespace editor::refs
