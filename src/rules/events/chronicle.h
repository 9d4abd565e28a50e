// The chronicle: the hero's day-by-day story, one chapter per map played.
// It holds ids and numbers only; lines are made from them when shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace rules::game {
struct Game;
}

namespace rules::chronicle {

// A map cell (x, y).
using Tile = std::pair<std::int32_t, std::int32_t>;

// The text of a map event (1-based number), a catalogue text with the values
// to fill in, or a finished text.
struct CatalogText {
    std::string key;
    std::vector<std::string> args;
    friend bool operator==(const CatalogText&, const CatalogText&) = default;
};
using TextRef = std::variant<std::uint16_t, CatalogText, std::string>;
constexpr auto record_names(const TextRef*) {
    return record::names("TextRef", "Event", "Catalog", "Text");
}

// Whom a battle was fought against: a location's garrison (location id) or
// an army (its id).
struct Garrison {
    std::uint16_t location = 0;
    friend bool operator==(const Garrison&, const Garrison&) = default;
};
struct ArmyFoe {
    std::uint8_t army = 0;
    friend bool operator==(const ArmyFoe&, const ArmyFoe&) = default;
};
using FoeRef = std::variant<Garrison, ArmyFoe>;
constexpr auto record_names(const FoeRef*) {
    return record::names("FoeRef", "Garrison", "Army");
}

// The payloads of the entry kinds.
struct Text {
    TextRef text;
    std::optional<bool> answer;  // the player's answer to a question
    friend bool operator==(const Text&, const Text&) = default;
};
struct Battle {
    Tile at;
    std::optional<FoeRef> foe;
    bool won = false;
    std::uint32_t own_losses = 0;
    std::uint32_t foe_losses = 0;
    friend bool operator==(const Battle&, const Battle&) = default;
};
struct Captured {
    std::uint16_t location = 0;
    friend bool operator==(const Captured&, const Captured&) = default;
};
struct FirstVisit {
    std::uint16_t location = 0;
    friend bool operator==(const FirstVisit&, const FirstVisit&) = default;
};
struct Hired {
    std::uint32_t unit = 0;
    std::uint32_t count = 0;
    friend bool operator==(const Hired&, const Hired&) = default;
};
struct Dismissed {
    std::uint32_t unit = 0;
    std::uint32_t count = 0;
    friend bool operator==(const Dismissed&, const Dismissed&) = default;
};
struct Fell {
    std::uint32_t unit = 0;
    std::uint32_t count = 0;
    friend bool operator==(const Fell&, const Fell&) = default;
};
struct LevelUp {
    std::int32_t level = 0;
    friend bool operator==(const LevelUp&, const LevelUp&) = default;
};
struct SpellLearned {
    std::uint32_t spell = 0;
    friend bool operator==(const SpellLearned&, const SpellLearned&) = default;
};
struct ArtefactFound {
    std::uint32_t item = 0;
    friend bool operator==(const ArtefactFound&, const ArtefactFound&) = default;
};
struct ArtefactBought {
    std::uint32_t item = 0;
    friend bool operator==(const ArtefactBought&, const ArtefactBought&) = default;
};
struct QuestTaken {
    std::uint16_t quest = 0;  // the quest's map-event number
    friend bool operator==(const QuestTaken&, const QuestTaken&) = default;
};
struct QuestDone {
    std::uint16_t quest = 0;  // the quest's map-event number
    friend bool operator==(const QuestDone&, const QuestDone&) = default;
};
struct Noon {
    std::int32_t gold = 0;  // held just before the payment
    std::int32_t income = 0;
    std::int32_t wages = 0;
    // Held after the payment; none in older saves.
    std::optional<std::int32_t> after_pay;
    friend bool operator==(const Noon&, const Noon&) = default;
};
// The gold held after the noon's payment: the stored figure, else the
// stored gold + income - wages, at least 0.
std::int32_t gold_after_pay(const Noon& noon);
struct EarlierDaysNotRecorded {
    friend bool operator==(const EarlierDaysNotRecorded&, const EarlierDaysNotRecorded&) = default;
};

using EntryKind = std::variant<Text, Battle, Captured, FirstVisit, Hired, Dismissed, Fell, LevelUp,
                               SpellLearned, ArtefactFound, ArtefactBought, QuestTaken, QuestDone,
                               Noon, EarlierDaysNotRecorded>;
constexpr auto record_names(const EntryKind*) {
    return record::names("EntryKind", "Text", "Battle", "Captured", "FirstVisit", "Hired",
                         "Dismissed", "Fell", "LevelUp", "SpellLearned", "ArtefactFound",
                         "ArtefactBought", "QuestTaken", "QuestDone", "Noon",
                         "EarlierDaysNotRecorded");
}

struct Entry {
    std::uint64_t at_minutes = 0;
    EntryKind kind;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Chapter {
    std::string title;
    std::uint64_t from_minutes = 0;
    std::vector<Entry> entries;
    // The hero's walk; no two neighbours are equal.
    std::vector<Tile> route;
    std::set<std::uint16_t> visited;
    // Route cells walked per absolute day (minutes / 1440).
    std::map<std::uint64_t, std::uint32_t> walk_days;
    friend bool operator==(const Chapter&, const Chapter&) = default;
};

// An entry kind with the minute it was written at.
template <class K>
struct Dated {
    K kind;
    std::uint64_t at_minutes = 0;
    friend bool operator==(const Dated&, const Dated&) = default;
};

// The day (absolute, minutes / 1440) with the most route cells walked.
struct Walk {
    std::uint64_t day = 0;
    std::uint32_t steps = 0;
    friend bool operator==(const Walk&, const Walk&) = default;
};

struct Highlights {
    std::optional<Dated<Battle>> biggest_battle;  // most losses on both sides
    std::optional<Dated<Hired>> most_hired;       // largest count
    std::optional<Dated<Noon>> richest;           // most gold held after the pay
    std::optional<Walk> longest_walk;
    friend bool operator==(const Highlights&, const Highlights&) = default;
};

// A mark on the summary's map: a battle site, or a place taken. Fields that
// do not apply are zero.
struct SummarySite {
    bool captured = false;
    bool won = false;            // battles only
    std::uint16_t location = 0;  // places only
    Tile at{0, 0};               // battles only
    friend bool operator==(const SummarySite&, const SummarySite&) = default;
};

// Sums stop at the largest 32-bit value.
struct Totals {
    std::uint64_t days = 0;
    std::uint32_t battles_won = 0;
    std::uint32_t battles_lost = 0;
    std::uint32_t own_losses = 0;
    std::uint32_t foe_losses = 0;
    std::uint32_t places_taken = 0;
    std::uint32_t artefacts_got = 0;
    std::uint32_t quests_done = 0;
    friend bool operator==(const Totals&, const Totals&) = default;
};

// The end-of-game summary of the chapters from `first_chapter` to the last.
struct Summary {
    Highlights highlights;
    std::string title;               // the last chapter's
    std::vector<Tile> route;         // the last chapter's
    std::vector<SummarySite> sites;  // the last chapter's, in entry order
    std::size_t first_chapter = 0;
    std::uint64_t from_minutes = 0;  // the first chapter's; summary days count from it
    Totals totals;
    bool defeat = false;
    friend bool operator==(const Summary&, const Summary&) = default;
};

// The totals of a run of chapters: entries counted by kind, and the days
// from the first chapter's start to the later of `now` and the newest entry.
// An empty run gives zeros.
Totals totals_of(std::span<const Chapter> chapters, std::uint64_t now);

struct Chronicle {
    std::vector<Chapter> chapters;  // the last one is current
    friend bool operator==(const Chronicle&, const Chronicle&) = default;

    // The writing operations take `now`, the clock in whole minutes. Each but
    // `start` first opens an untitled chapter from `now` on an empty chronicle.

    // Opens a new chapter, which becomes the current one.
    void start(std::string title, std::uint64_t now);
    // Appends an entry to the current chapter; a Hired, Dismissed or Fell of
    // the same unit at the same minute as the last entry adds its count to it.
    void record(std::uint64_t now, EntryKind kind);
    // Adds the hero's cell to the route, unless it is the route's last, and
    // counts it as walked on the day now / 1440.
    void route_step(std::uint64_t now, std::int32_t x, std::int32_t y);
    // Writes FirstVisit once per location and chapter.
    void note_first_visit(std::uint64_t now, std::uint16_t location);
    // On a chronicle without chapters (a save that had none): opens one and
    // notes that the earlier days are not recorded. Otherwise nothing.
    void begin_after_load(std::string title, std::uint64_t now);
    // Writes QuestDone unless the newest note of the quest in the current
    // chapter is already its completion.
    void note_quest_done(std::uint64_t now, std::uint16_t quest);
    // Answers the newest unanswered Text of the event in the current
    // chapter, or writes a new answered one.
    void note_answer(std::uint64_t now, std::uint16_t event, bool answer);
    // Writes an unanswered Text of the event.
    void note_text(std::uint64_t now, std::uint16_t event);

    // The day, from 1, of a moment counted from the first chapter's start; a
    // moment before it is day 1.
    std::uint64_t day_of(std::uint64_t minutes) const;
    // A copy whose event references are replaced by the events' finished
    // texts, so that it no longer points into this map's events. References
    // the game cannot resolve stay.
    Chronicle with_texts(const game::Game& game) const;
    // The summary from chapter `first_chapter` (at most the last) to the
    // last; none without chapters. Ties between highlights go to the earliest.
    std::optional<Summary> summary(std::size_t first_chapter, std::uint64_t now, bool defeat) const;

  private:
    Chapter& current(std::uint64_t now);
};

// Each kind is a one-key object naming it ({"Hired":{"unit":3,"count":1}}),
// EarlierDaysNotRecorded a bare string.
void to_json(record::Writer& out, const Garrison& v);
bool from_json(record::Reader& in, Garrison& v);
void to_json(record::Writer& out, const ArmyFoe& v);
bool from_json(record::Reader& in, ArmyFoe& v);
void to_json(record::Writer& out, const CatalogText& v);
bool from_json(record::Reader& in, CatalogText& v);
void to_json(record::Writer& out, const Text& v);
bool from_json(record::Reader& in, Text& v);
void to_json(record::Writer& out, const Battle& v);
bool from_json(record::Reader& in, Battle& v);
void to_json(record::Writer& out, const Captured& v);
bool from_json(record::Reader& in, Captured& v);
void to_json(record::Writer& out, const FirstVisit& v);
bool from_json(record::Reader& in, FirstVisit& v);
void to_json(record::Writer& out, const Hired& v);
bool from_json(record::Reader& in, Hired& v);
void to_json(record::Writer& out, const Dismissed& v);
bool from_json(record::Reader& in, Dismissed& v);
void to_json(record::Writer& out, const Fell& v);
bool from_json(record::Reader& in, Fell& v);
void to_json(record::Writer& out, const LevelUp& v);
bool from_json(record::Reader& in, LevelUp& v);
void to_json(record::Writer& out, const SpellLearned& v);
bool from_json(record::Reader& in, SpellLearned& v);
void to_json(record::Writer& out, const ArtefactFound& v);
bool from_json(record::Reader& in, ArtefactFound& v);
void to_json(record::Writer& out, const ArtefactBought& v);
bool from_json(record::Reader& in, ArtefactBought& v);
void to_json(record::Writer& out, const QuestTaken& v);
bool from_json(record::Reader& in, QuestTaken& v);
void to_json(record::Writer& out, const QuestDone& v);
bool from_json(record::Reader& in, QuestDone& v);
void to_json(record::Writer& out, const Noon& v);
bool from_json(record::Reader& in, Noon& v);
// {"at_minutes":n,"kind":…}
void to_json(record::Writer& out, const Entry& v);
bool from_json(record::Reader& in, Entry& v);
// {"title":…,"from_minutes":n,"entries":[…],"route":[[x,y],…],"visited":[…],
// "walk_days":{"day":steps,…}}; "visited" and "walk_days" may be missing.
void to_json(record::Writer& out, const Chapter& v);
bool from_json(record::Reader& in, Chapter& v);
// {"chapters":[…]}, a missing list being empty.
void to_json(record::Writer& out, const Chronicle& v);
bool from_json(record::Reader& in, Chronicle& v);

}  // namespace rules::chronicle
