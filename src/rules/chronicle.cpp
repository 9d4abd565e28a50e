#include "rules/chronicle.h"

#include "base/num.h"
#include "record/record.h"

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
constexpr auto CHAPTER = record::table<Chapter>(
    "Chapter", record::key("title", &Chapter::title),
    record::key("from_minutes", &Chapter::from_minutes), record::key("entries", &Chapter::entries),
    record::key("route", &Chapter::route), record::key("visited", &Chapter::visited).or_default(),
    record::key("walk_days", &Chapter::walk_days).or_default());
constexpr auto CHRONICLE = record::table<Chronicle>(
    "Chronicle", record::key("chapters", &Chronicle::chapters).or_default());

}  // namespace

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
    if (chapters.empty()) chapters.push_back(Chapter{.from_minutes = now});
    return chapters.back();
}

namespace {

// The counted kinds merge with the same kind of the same unit.
template <class T>
bool merge_into(EntryKind& last, const EntryKind& next) {
    auto* a = std::get_if<T>(&last);
    const auto* b = std::get_if<T>(&next);
    if (a == nullptr || b == nullptr || a->unit != b->unit) return false;
    a->count = base::saturating_add(a->count, b->count);
    return true;
}

}  // namespace

void Chronicle::record(std::uint64_t now, EntryKind kind) {
    Chapter& c = current(now);
    if (!c.entries.empty() && c.entries.back().at_minutes == now) {
        EntryKind& last = c.entries.back().kind;
        if (merge_into<Hired>(last, kind) || merge_into<Dismissed>(last, kind) ||
            merge_into<Fell>(last, kind)) {
            return;
        }
    }
    c.entries.push_back(Entry{now, std::move(kind)});
}

void Chronicle::note_first_visit(std::uint64_t now, std::uint16_t location) {
    if (current(now).visited.insert(location).second) record(now, FirstVisit{location});
}

}  // namespace rules::chronicle
