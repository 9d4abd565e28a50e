/*
 * Builds rows from two sources: the journal's entries, and the event numbers in the script's saved
 * lists. Event numbers start at one, and engine_event turns them into events, giving null for
 * zero, for a number past the end or for a game without a script. Rows for engine quests look up
 * the matching journal entry to learn when the quest was taken, and fall back to the event's own
 * texts.
 */
#include "rules/script/journal_rows.h"

#include "base/utf8.h"
#include "rules/game/event_titles.h"
#include "rules/game/game.h"
#include "rules/script/labels.h"
#include "rules/triggers/runner.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <span>

namespace rules::journal {

namespace {

std::string fallback_title() {
    return std::string(i18n::tr("Event"));
}

std::int32_t chapter_of(std::uint32_t chapter) {
    return static_cast<std::int32_t>(chapter);
}

// Minutes from start to now, never negative: a start of 120 on a clock at 95 gives 0.
double since(const game::Game& game, std::uint64_t start) {
    const double elapsed = game.clock.minutes - static_cast<double>(start);
    return elapsed > 0.0 ? elapsed : 0.0;
}

const ka::kam::Event* engine_event(const game::Game& game, std::uint16_t event) {
    if (!game.script || event == 0 || event > (*game.script)->count()) return nullptr;
    return &(*game.script)->events[event - 1];
}

// A story entry's title and text first pass through story_text, while a map entry's are used as
// stored; both are then filled.
Row entry_row(const game::Game& game, const Entry& e) {
    std::string title = e.story ? triggers::story_text(game, e.title) : e.title;
    std::string text = e.story ? triggers::story_text(game, e.text) : e.text;
    return Row{.time = static_cast<double>(e.minutes),
               .elapsed = std::nullopt,
               .title = fill_title(game, title),
               .text = script::fill_text(game, text),
               .chapter = chapter_of(e.chapter)};
}

// The newest map-event entry of the kind for the event in the current chapter.
const Entry* newest_map_entry(const game::Game& game, EntryKind kind, std::uint16_t event) {
    // The chapter must match because each campaign map numbers its events afresh: event 7 of an
    // earlier map is not event 7 of this one.
    const auto& entries = game.journal.entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->story && it->kind == kind && it->event == event &&
            it->chapter == game.journal.chapter)
            return &*it;
    }
    return nullptr;
}

// The span points into the script's own saved lists, so it must not outlive a change to them.
std::span<const std::uint16_t> engine_list(const game::Game& game, bool completed) {
    if (!game.script) return {};
    const auto& saved = (*game.script)->saved;
    return completed ? std::span<const std::uint16_t>(saved.completed)
                     : std::span<const std::uint16_t>(saved.journal);
}

}  // namespace

std::string fill_title(const game::Game& game, std::string_view text) {
    const std::string_view trimmed = base::unicode::trim(text);
    if (trimmed.empty()) return fallback_title();
    return script::fill_text(game, trimmed);
}

// Unlike in fill_title, the texts are not filled and a blank title stays blank.
std::pair<std::string, std::string> event_texts(const game::Game& game, std::uint16_t event) {
    const ka::kam::Event* e = engine_event(game, event);
    if (!e) return {};
    return {std::string(base::unicode::trim(e->display_title())), e->message};
}

Row quest_row(const game::Game& game, std::uint16_t event) {
    Row row{.chapter = chapter_of(game.journal.chapter)};
    const ka::kam::Event* e = engine_event(game, event);
    if (!e) {
        row.title = fallback_title();
        return row;
    }
    // Kept in a named string because the trimmed title below is only a view into it.
    const std::string shown = e->display_title();
    const std::string_view title = base::unicode::trim(shown);
    row.title = title.empty() ? fallback_title() : std::string(title);
    row.text = e->question.empty() ? e->message : e->question + "\n" + e->message;
    // These texts skip fill_text, which would otherwise remove the carriage returns.
    row.text.erase(std::remove(row.text.begin(), row.text.end(), '\r'), row.text.end());
    if (const Entry* taken = newest_map_entry(game, EntryKind::Quest, event))
        row.time = static_cast<double>(taken->minutes);
    const auto& state = (*game.script)->saved.state;
    // The state list may be shorter than the event's number, and an event may have no start; the
    // row then shows no elapsed time.
    if (event <= state.size() && state[event - 1].start)
        row.elapsed = since(game, *state[event - 1].start);
    return row;
}

std::vector<Row> journal_rows(const game::Game& game, EntryKind kind) {
    std::vector<Row> rows;
    const auto& entries = game.journal.entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind != kind) continue;
        if (kind == EntryKind::Quest) {
            // Quest entries from map events are left out here, since the script's active list adds
            // those quests below and they would appear twice.
            if (!it->story) continue;
            Row row = entry_row(game, *it);
            row.elapsed = since(game, it->minutes);
            rows.push_back(std::move(row));
        } else {
            rows.push_back(entry_row(game, *it));
        }
    }
    if (kind == EntryKind::Quest) {
        const auto active = engine_list(game, false);
        // Walked from the back, so the quest last in the list comes first.
        for (auto it = active.rbegin(); it != active.rend(); ++it)
            rows.push_back(quest_row(game, *it));
    } else if (kind == EntryKind::Completed) {
        const auto done = engine_list(game, true);
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            // Its Completed entry was already added by the loop above.
            if (newest_map_entry(game, EntryKind::Completed, *it)) continue;
            // With no entry for the completion, the one made when the quest was taken serves, so
            // the row shows that earlier time.
            if (const Entry* taken = newest_map_entry(game, EntryKind::Quest, *it)) {
                rows.push_back(entry_row(game, *taken));
                continue;
            }
            const ka::kam::Event* e = engine_event(game, *it);
            // With neither entry in this chapter, the row is made from the event alone and carries
            // no time.
            rows.push_back(Row{.title = game::event_title_or(game, *it, fallback_title()),
                               .text = e ? script::fill_text(game, e->message) : std::string(),
                               .chapter = chapter_of(game.journal.chapter)});
        }
    }
    return rows;
}

}  // namespace rules::journal
