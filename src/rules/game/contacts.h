// Contacts and meetings on the world map: what a step runs into, the look
// around the hero and the event chord.
#pragma once

#include "record/names.h"
#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace rules::game {

// What the cell the hero steps onto holds; the index that comes with it is
// an army's (ArmyContact) or a location's (GuardedPlace, PlaceToCapture).
enum class ContactKind : std::uint8_t { ArmyContact, GuardedPlace, PlaceToCapture, PlainStep };
constexpr auto record_names(const ContactKind*) {
    return record::names("ContactKind", "ArmyContact", "GuardedPlace", "PlaceToCapture",
                         "PlainStep");
}

// What stepping onto the cell runs into: an army, a guarded place, a place
// to capture, or nothing (a plain step; its index means nothing).
std::pair<ContactKind, std::uint64_t> step_contact(const Game& game, map::Tile cell);

// Whether an army reached the hero in this slice by itself: the last world-AI
// army that seeks a meeting gives Met; else the last that seeks a fight, or
// (outside AI-only mode) a hostile roaming army that moved next to him,
// gives Encounter. None while a foe is set.
std::optional<Event> contact_army(const Game& game);

// Reveals the fog around the hero's tile; a player action. The number of
// cells newly explored.
std::uint32_t look_around(Game& game);

// How far the hero looks: 8 for archetype 2, 10 for 3, else 9.
std::int32_t look_radius(std::uint8_t archetype);

// Which of three chords an event's sound plays: one traced draw of rng; a
// player action, so that replays draw the same.
std::uint8_t event_chord(Game& game);

// Gathers the armies at which a map event waits for a meeting (an empty
// list without an engine).
void refresh_meeting_marks(Game& game);
// Whether a meeting waits at the army: from the gathered list once there is
// one, else asked of the engine directly.
bool meeting_marked(const Game& game, std::uint8_t army);

}  // namespace rules::game
