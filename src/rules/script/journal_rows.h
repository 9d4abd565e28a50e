// The hero window's four diary lists: the game's journal merged with the
// map-event engine's own lists of active and completed quests, texts filled.
#pragma once

#include "rules/events/journal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::journal {

// The rows of one list, newest first. Quests: the story's open quests, then
// the engine's active quests. Completed: every Completed entry, then the
// engine's completed quests that have no Completed map-event entry in the
// current chapter. Rumours and messages: the entries of that kind.
std::vector<Row> journal_rows(const game::Game& game, EntryKind kind);

// The row of an active engine quest; a fallback row for an unknown event.
Row quest_row(const game::Game& game, std::uint16_t event);

// The text trimmed and filled, or the fallback title "Event" when blank.
std::string fill_title(const game::Game& game, std::string_view text);

// The event's trimmed display title and its message; two empty texts
// without an engine or for an unknown event.
std::pair<std::string, std::string> event_texts(const game::Game& game, std::uint16_t event);

}  // namespace rules::journal
