/*
 * Keeps the story of a game as chapters of timed entries, a walked route and visited places, and
 * saves it. The constexpr tables name the JSON keys of the records, and the RECORD_CODEC lines
 * bind them to their types. Whatever is noted goes into the last chapter, which current() finds or
 * opens; once start() has added another one, the earlier chapters receive nothing more.
 */
#include "rules/chronicle.h"

#include "record/record.h"

#include <cstdint>
#include <utility>

namespace rules::chronicle {

namespace {

constexpr auto CATALOG = record::table<CatalogText>(
    "Catalog", record::key("key", &CatalogText::key), record::key("args", &CatalogText::args));
constexpr auto TEXT = record::table<Text>("Text", record::key("text", &Text::text),
                                          record::key("answer", &Text::answer));
constexpr auto BATTLE = record::table<Battle>(
    "Battle", record::key("at", &Battle::at), record::key("foe", &Battle::foe),
    record::key("won", &Battle::won), record::key("own_losses", &Battle::own_losses),
    record::key("foe_losses", &Battle::foe_losses));
constexpr auto CAPTURED =
    record::table<Captured>("Captured", record::key("location", &Captured::location));
constexpr auto FIRSTVISIT =
    record::table<FirstVisit>("FirstVisit", record::key("location", &FirstVisit::location));
constexpr auto HIRED = record::table<Hired>("Hired", record::key("unit", &Hired::unit),
                                            record::key("count", &Hired::count));
constexpr auto DISMISSED = record::table<Dismissed>(
    "Dismissed", record::key("unit", &Dismissed::unit), record::key("count", &Dismissed::count));
constexpr auto FELL = record::table<Fell>("Fell", record::key("unit", &Fell::unit),
                                          record::key("count", &Fell::count));
constexpr auto LEVEL_UP = record::table<LevelUp>("LevelUp", record::key("level", &LevelUp::level));
constexpr auto SPELL_LEARNED =
    record::table<SpellLearned>("SpellLearned", record::key("spell", &SpellLearned::spell));
constexpr auto ARTEFACTFOUND =
    record::table<ArtefactFound>("ArtefactFound", record::key("item", &ArtefactFound::item));
constexpr auto ARTEFACTBOUGHT =
    record::table<ArtefactBought>("ArtefactBought", record::key("item", &ArtefactBought::item));
constexpr auto QUESTTAKEN =
    record::table<QuestTaken>("QuestTaken", record::key("quest", &QuestTaken::quest));
constexpr auto QUESTDONE =
    record::table<QuestDone>("QuestDone", record::key("quest", &QuestDone::quest));
constexpr auto NOON =
    record::table<Noon>("Noon", record::key("gold", &Noon::gold),
                        record::key("income", &Noon::income), record::key("wages", &Noon::wages));
constexpr auto ENTRY = record::table<Entry>("Entry", record::key("at_minutes", &Entry::at_minutes),
                                            record::key("kind", &Entry::kind));
// visited and walk_days may be missing from a save; the other four keys may not.
constexpr auto CHAPTER = record::table<Chapter>(
    "Chapter", record::key("title", &Chapter::title),
    record::key("from_minutes", &Chapter::from_minutes), record::key("entries", &Chapter::entries),
    record::key("route", &Chapter::route), record::key("visited", &Chapter::visited).or_default(),
    record::key("walk_days", &Chapter::walk_days).or_default());
constexpr auto CHRONICLE = record::table<Chronicle>(
    "Chronicle", record::key("chapters", &Chronicle::chapters).or_default());

}  // namespace

// Writes the bare location with no object around it, so the reader below has to take a bare value
// too. ArmyFoe does the same.
void to_json(record::Writer& out, const Garrison& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Garrison& v) {
    return in.read(v.location);
}
void to_json(record::Writer& out, const ArmyFoe& v) {
    out.write(v.army);
}
bool from_json(record::Reader& in, ArmyFoe& v) {
    return in.read(v.army);
}

RECORD_CODEC(CatalogText, CATALOG)
RECORD_CODEC(Text, TEXT)
RECORD_CODEC(Battle, BATTLE)
RECORD_CODEC(Captured, CAPTURED)
RECORD_CODEC(FirstVisit, FIRSTVISIT)
RECORD_CODEC(Hired, HIRED)
RECORD_CODEC(Dismissed, DISMISSED)
RECORD_CODEC(Fell, FELL)
RECORD_CODEC(LevelUp, LEVEL_UP)
RECORD_CODEC(SpellLearned, SPELL_LEARNED)
RECORD_CODEC(ArtefactFound, ARTEFACTFOUND)
RECORD_CODEC(ArtefactBought, ARTEFACTBOUGHT)
RECORD_CODEC(QuestTaken, QUESTTAKEN)
RECORD_CODEC(QuestDone, QUESTDONE)
RECORD_CODEC(Noon, NOON)
RECORD_CODEC(Entry, ENTRY)
RECORD_CODEC(Chapter, CHAPTER)
RECORD_CODEC(Chronicle, CHRONICLE)

Chapter& Chronicle::current(std::uint64_t now) {
    // Makes back() valid for a chronicle that has no chapter yet. The chapter opened here is given
    // no title.
    if (chapters.empty()) chapters.push_back(Chapter{.from_minutes = now});
    return chapters.back();
}

void Chronicle::start(std::string title, std::uint64_t now) {
    chapters.push_back(Chapter{.title = std::move(title), .from_minutes = now});
}

namespace {

// The (unit, count) of the kinds that merge at one minute.
template <class K>
std::uint32_t* merge_count(EntryKind& last, const EntryKind& next) {
    // Returns the count inside last if both entries are of kind K and name the same unit,
    // otherwise null. The caller may write through the pointer.
    auto* a = std::get_if<K>(&last);
    const auto* b = std::get_if<K>(&next);
    if (!a || !b || a->unit != b->unit) return nullptr;
    return &a->count;
}

}  // namespace

void Chronicle::record(std::uint64_t now, EntryKind kind) {
    Chapter& ch = current(now);
    // Only the newest entry can take in another, and only within the same minute. Hiring 3 and
    // then 2 of one unit makes a single entry of 5, but a different entry between them keeps them
    // apart.
    if (!ch.entries.empty() && ch.entries.back().at_minutes == now) {
        EntryKind& last = ch.entries.back().kind;
        // kind is only read in this chain; it is moved from at the very end, when nothing merged.
        std::uint32_t* count = merge_count<Hired>(last, kind);
        const EntryKind& k = kind;
        std::uint32_t add = 0;
        if (count) {
            add = std::get<Hired>(k).count;
        } else if ((count = merge_count<Dismissed>(last, kind))) {
            add = std::get<Dismissed>(k).count;
        } else if ((count = merge_count<Fell>(last, kind))) {
            add = std::get<Fell>(k).count;
        }
        // The sum stops at UINT32_MAX. The test subtracts from the maximum so that it cannot
        // overflow itself.
        if (count) {
            *count = add > UINT32_MAX - *count ? UINT32_MAX : *count + add;
            return;
        }
    }
    ch.entries.push_back(Entry{now, std::move(kind)});
}

void Chronicle::route_step(std::uint64_t now, std::int32_t x, std::int32_t y) {
    Chapter& ch = current(now);
    const Tile cell{x, y};
    // Standing still adds neither a cell nor a count; coming back to a cell walked earlier does.
    if (!ch.route.empty() && ch.route.back() == cell) return;
    ch.route.push_back(cell);
    // The day number is the count of whole days in now, 1440 minutes each: minute 3000 falls on
    // day 2.
    ++ch.walk_days[now / 1440];
}

void Chronicle::note_first_visit(std::uint64_t now, std::uint16_t location) {
    // insert reports whether the place is new to this chapter, so a location can get one such
    // entry in each chapter.
    if (current(now).visited.insert(location).second) record(now, FirstVisit{location});
}

}  // namespace rules::chronicle
