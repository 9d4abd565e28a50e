// The scripts the game runs: map-event steps, meetings, forced events and
// the labels and texts of event windows. `script/` fills the table before
// main; the game calls through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/game/events.h"

namespace rules::units {
struct Unit;
}

namespace rules::game {

struct Game;

struct Scripts {
    // One engine step (script::run_script).
    std::vector<Event> (*run_script)(Game& game) = nullptr;
    // What a contact event becomes when map events or the story take part
    // (script::meet_as).
    bool (*meet_as)(Game& game, const Event& contact, std::vector<Event>& out,
                    bool attack) = nullptr;
    // Fires a map event at once (script::force_event).
    std::vector<Event> (*force_event)(Game& game, std::uint16_t event) = nullptr;
    std::string (*unit_label)(const Game& game, const units::Unit& unit) = nullptr;
    std::string (*squad_label)(const Game& game, std::uint64_t squad) = nullptr;
    // The text of an event window (script::fill_text).
    std::string (*fill_text)(const Game& game, std::string_view text) = nullptr;
};

// Replaces the table.
void install_scripts(const Scripts& table);
// The filled table; ends the program while it is not filled.
const Scripts& scripts();

}  // namespace rules::game
