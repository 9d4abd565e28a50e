// The hero's quest journal: quests given and finished, rumours and messages,
// each stamped with its game minute and chapter (one chapter per map).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace rules::journal {

enum class EntryKind : std::uint8_t { Quest, Completed, Rumour, Message };
constexpr auto record_names(const EntryKind*) {
    return record::names("EntryKind", "Quest", "Completed", "Rumour", "Message");
}

struct Entry {
    EntryKind kind = EntryKind::Quest;
    // The 1-based map event the entry came from; 0 for story entries.
    std::uint16_t event = 0;
    // The story quest's or message's identifier; none for map events.
    std::optional<std::string> story;
    std::uint32_t chapter = 0;
    std::uint64_t minutes = 0;
    std::string title;
    std::string text;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// One row of the hero window's diary tabs.
struct Row {
    std::optional<double> time;     // the game minute behind the row
    std::optional<double> elapsed;  // minutes since a quest began
    std::string title;
    std::string text;
    std::int32_t chapter = 0;

    friend bool operator==(const Row&, const Row&) = default;
};

struct History {
    std::vector<Entry> entries;  // oldest first
    std::uint32_t chapter = 0;   // the current chapter
    // Title of chapter i at position i; may be shorter than the chapters.
    std::vector<std::string> titles;

    friend bool operator==(const History&, const History&) = default;

    // Appends the entry unless its twin is among the newest entries of its
    // minute: the repeat check stops at the first entry of another minute.
    void push(Entry entry);
    // Pushes a map-event entry of the current chapter.
    void record(EntryKind kind, std::uint16_t event, std::uint64_t minutes, std::string_view title,
                std::string_view text);
    // Rewrites the newest open Quest of the story in place (title, text and
    // chapter), or pushes a new one.
    void story_quest(std::string_view story, std::uint64_t minutes, std::string_view title,
                     std::string_view text);
    // Moves the newest open Quest of the story to the end as Completed, at
    // `minutes` in the current chapter, without a repeat check. False, and
    // nothing changed, when the story has no open quest.
    bool story_quest_done(std::string_view story, std::uint64_t minutes);
    // Pushes a story Message; a text blank after trimming adds nothing, any
    // other is kept as given.
    void story_message(std::string_view story, std::uint64_t minutes, std::string_view title,
                       std::string_view text);
    // Gives the current chapter the trimmed name (a blank name leaves it
    // untitled), adding empty titles up to it.
    void name_chapter(std::string_view name);
    // The chapter's title, or "Chapter {n}" numbered from 1 when it has none.
    std::string chapter_heading(std::uint32_t chapter) const;
};

// {"kind":"Quest","event":n,"story":…,"chapter":n,"minutes":n,"title":…,"text":…};
// "story" is left out when none, and absent or null reads as none.
void to_json(record::Writer& out, const Entry& v);
bool from_json(record::Reader& in, Entry& v);
// {"entries":[…],"chapter":n,"titles":[…]}; only "entries" is required.
void to_json(record::Writer& out, const History& v);
bool from_json(record::Reader& in, History& v);

}  // namespace rules::journal
