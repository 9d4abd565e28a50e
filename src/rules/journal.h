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

struct History {
    std::vector<Entry> entries;  // oldest first
    std::uint32_t chapter = 0;   // the current chapter
    // Title of chapter i at position i; may be shorter than the chapters.
    std::vector<std::string> titles;

    friend bool operator==(const History&, const History&) = default;

    // Gives the current chapter the trimmed name (a blank name leaves it
    // untitled), adding empty titles up to it.
    void name_chapter(std::string_view name);
};

// {"kind":"Quest","event":n,"story":…,"chapter":n,"minutes":n,"title":…,"text":…};
// "story" is left out when none, and absent or null reads as none.
void to_json(record::Writer& out, const Entry& v);
bool from_json(record::Reader& in, Entry& v);
// {"entries":[…],"chapter":n,"titles":[…]}; only "entries" is required.
void to_json(record::Writer& out, const History& v);
bool from_json(record::Reader& in, History& v);

}  // namespace rules::journal
