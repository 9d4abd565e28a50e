#include "rules/chronicle.h"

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
constexpr auto AT_LOCATION =
    record::table<AtLocation>("AtLocation", record::key("location", &AtLocation::location));
constexpr auto UNIT_COUNT = record::table<UnitCount>(
    "UnitCount", record::key("unit", &UnitCount::unit), record::key("count", &UnitCount::count));
constexpr auto LEVEL_UP = record::table<LevelUp>("LevelUp", record::key("level", &LevelUp::level));
constexpr auto SPELL_LEARNED =
    record::table<SpellLearned>("SpellLearned", record::key("spell", &SpellLearned::spell));
constexpr auto OF_ITEM = record::table<OfItem>("OfItem", record::key("item", &OfItem::item));
constexpr auto OF_QUEST = record::table<OfQuest>("OfQuest", record::key("quest", &OfQuest::quest));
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

#define MORVEK_CODEC(TYPE, TABLE)                      \
    void to_json(record::Writer& out, const TYPE& v) { \
        TABLE.write(out, v);                           \
    }                                                  \
    bool from_json(record::Reader& in, TYPE& v) {      \
        return TABLE.read(in, v);                      \
    }

MORVEK_CODEC(CatalogText, CATALOG)
MORVEK_CODEC(Text, TEXT)
MORVEK_CODEC(Battle, BATTLE)
MORVEK_CODEC(AtLocation, AT_LOCATION)
MORVEK_CODEC(UnitCount, UNIT_COUNT)
MORVEK_CODEC(LevelUp, LEVEL_UP)
MORVEK_CODEC(SpellLearned, SPELL_LEARNED)
MORVEK_CODEC(OfItem, OF_ITEM)
MORVEK_CODEC(OfQuest, OF_QUEST)
MORVEK_CODEC(Noon, NOON)
MORVEK_CODEC(Entry, ENTRY)
MORVEK_CODEC(Chapter, CHAPTER)
MORVEK_CODEC(Chronicle, CHRONICLE)

#undef MORVEK_CODEC

}  // namespace rules::chronicle
