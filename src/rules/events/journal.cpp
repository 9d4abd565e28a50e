/*
 * Keeps the quest journal and converts it to and from its saved form. New entries pass through
 * push, which drops repeats within a minute, while story quests are first looked up by open_quest
 * so that they can be rewritten or closed. Entries take the current chapter from the History, so
 * chapter must be set before anything is recorded for it. The two tables at the top drive both
 * writing and reading.
 */
#include "rules/events/journal.h"

#include "base/utf8.h"
#include "record/record.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace rules::journal {

namespace {

// One table serves both directions, so renaming a key changes what is written and also what can be
// read back.
constexpr auto ENTRY = record::table<Entry>(
    "Entry", record::key("kind", &Entry::kind), record::key("event", &Entry::event),
    record::key("story", &Entry::story).omit_empty(), record::key("chapter", &Entry::chapter),
    record::key("minutes", &Entry::minutes), record::key("title", &Entry::title),
    record::key("text", &Entry::text));

constexpr auto HISTORY =
    record::table<History>("History", record::key("entries", &History::entries),
                           record::key("chapter", &History::chapter).or_default(),
                           record::key("titles", &History::titles).or_default());

}  // namespace

void to_json(record::Writer& out, const Entry& v) {
    ENTRY.write(out, v);
}

bool from_json(record::Reader& in, Entry& v) {
    return ENTRY.read(in, v);
}

void to_json(record::Writer& out, const History& v) {
    HISTORY.write(out, v);
}

bool from_json(record::Reader& in, History& v) {
    return HISTORY.read(in, v);
}

void History::push(Entry entry) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // The scan runs from the newest entry back and ends at another minute. With entries at
        // minutes 5 and 7, a new one at 7 is compared with the last alone.
        if (it->minutes != entry.minutes) break;
        // Twins must match in every member, chapter and texts included.
        if (*it == entry) return;
    }
    entries.push_back(std::move(entry));
}

void History::record(EntryKind kind, std::uint16_t event, std::uint64_t minutes,
                     std::string_view title, std::string_view text) {
    // story stays empty here, which keeps open_quest from ever matching a map event's quest.
    push(Entry{.kind = kind,
               .event = event,
               .chapter = chapter,
               .minutes = minutes,
               .title = std::string(title),
               .text = std::string(text)});
}

namespace {

// The newest open Quest of the story.
std::vector<Entry>::iterator open_quest(std::vector<Entry>& entries, std::string_view story) {
    const auto it = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& e) {
        return e.kind == EntryKind::Quest && e.story && *e.story == story;
    });
    // A reverse iterator's base() points one past its element, so std::prev is needed to reach the
    // entry itself.
    return it == entries.rend() ? entries.end() : std::prev(it.base());
}

}  // namespace

void History::story_quest(std::string_view story, std::uint64_t minutes, std::string_view title,
                          std::string_view text) {
    const auto it = open_quest(entries, story);
    if (it != entries.end()) {
        // minutes is left alone, so a rewritten quest keeps the time at which it was given.
        it->title = std::string(title);
        it->text = std::string(text);
        it->chapter = chapter;
        return;
    }
    push(Entry{.kind = EntryKind::Quest,
               .story = std::string(story),
               .chapter = chapter,
               .minutes = minutes,
               .title = std::string(title),
               .text = std::string(text)});
}

bool History::story_quest_done(std::string_view story, std::uint64_t minutes) {
    const auto it = open_quest(entries, story);
    if (it == entries.end()) return false;
    // The entry is moved out before the erase, which invalidates the iterator.
    Entry done = std::move(*it);
    entries.erase(it);
    done.kind = EntryKind::Completed;
    done.minutes = minutes;
    done.chapter = chapter;
    // Appending keeps the newest entry last, and with its kind now Completed, open_quest no longer
    // finds it.
    entries.push_back(std::move(done));
    return true;
}

void History::story_message(std::string_view story, std::uint64_t minutes, std::string_view title,
                            std::string_view text) {
    if (base::unicode::trim(text).empty()) return;
    push(Entry{.kind = EntryKind::Message,
               .story = std::string(story),
               .chapter = chapter,
               .minutes = minutes,
               .title = std::string(title),
               .text = std::string(text)});
}

void History::name_chapter(std::string_view name) {
    const std::size_t at = chapter;
    // Fills the gap with empty titles: chapter 3 with one title known grows the list to four.
    // Existing titles are not cut.
    if (titles.size() <= at) titles.resize(at + 1);
    titles[at] = std::string(base::unicode::trim(name));
}

std::string History::chapter_heading(std::uint32_t n) const {
    // An empty title counts as none, so the gaps that name_chapter fills still get a numbered
    // heading.
    if (n < titles.size() && !titles[n].empty()) return titles[n];
    // Widened before adding 1, so the largest chapter number does not wrap to 0.
    return i18n::fill(i18n::tr("Chapter {n}"), {{"n", std::uint64_t{n} + 1}});
}

}  // namespace rules::journal
