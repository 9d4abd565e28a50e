// The lines the player reads of the chronicle: one per entry for the hero
// window's Chronicle tab, the highlights of the end summary, battle foes'
// names and the finished texts of map events. Everything is looked up and
// translated each time it is asked for; nothing here changes the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/events/chronicle.h"
#include "rules/events/journal.h"

namespace rules::game {
struct Game;
}

namespace rules::chronicle_text {

// An entry's one line, and for a Text entry its full text when not empty.
struct EntryLine {
    std::string line;
    std::optional<std::string> full_text;
    friend bool operator==(const EntryLine&, const EntryLine&) = default;
};

// The map event's text: its question first when `answered`, else its
// message first, the other when that is blank; "#HERONAME" filled, "#\" a
// line break, the marks * @ ^ | removed and blank lines dropped. None without
// a map-event engine or such an event.
std::optional<std::string> event_text(const game::Game& game, std::uint16_t event, bool answered);

// The entry kind's line in the language in force.
EntryLine body(const game::Game& game, const chronicle::EntryKind& kind);

// One row per entry of every chapter, headed "HH:MM. " and the line, with
// the full text as its text and the chapter's index.
std::vector<journal::Row> rows(const game::Game& game);

// The name of the army or of the defended place; none when it is gone or
// has no name.
std::optional<std::string> foe_name(const game::Game& game, const chronicle::FoeRef& foe);

// The summary's highlight lines: biggest battle, most hired, richest moment,
// longest walk, each only when the summary has it.
std::vector<std::string> highlight_lines(const game::Game& game, const chronicle::Summary& summary);

}  // namespace rules::chronicle_text
