/*
 * Converts the game's events to and from their recorded form. Events with one number are stored as
 * that bare value, LevelUp as a pair, and the larger ones through key tables that serve both
 * writing and reading. Readers return false on failure and leave it to the caller to stop.
 */
#include "rules/game/events.h"

#include "record/record.h"

#include <fmt/format.h>

#include <utility>

namespace rules::game {
namespace {

// Since one table drives both directions, a new field needs a single key line here to be written
// and read alike; changing a key's text changes the recorded form.
constexpr auto DAY_REPORT = record::table<DayReport>(
    "DayReport", record::key("day", &DayReport::day), record::key("income", &DayReport::income),
    record::key("wages", &DayReport::wages), record::key("mana_wages", &DayReport::mana_wages),
    record::key("unpaid", &DayReport::unpaid), record::key("deserted", &DayReport::deserted),
    record::key("gold", &DayReport::gold), record::key("mana_total", &DayReport::mana_total));

constexpr auto TRIBUTED = record::table<Tributed>("Tribute", record::key("at", &Tributed::at),
                                                  record::key("paid", &Tributed::paid),
                                                  record::key("mana", &Tributed::mana));

constexpr auto SPELL_CAST = record::table<SpellCast>(
    "SpellCast", record::key("spell", &SpellCast::spell), record::key("target", &SpellCast::target),
    record::key("outcome", &SpellCast::outcome));

constexpr auto EVENT_SPELL =
    record::table<EventSpell>("EventSpell", record::key("spell", &EventSpell::spell));

}  // namespace

// Gold of 50 gives "Gold(50)" and an item with id 7 gives "Item(7)". Everything that is not Gold
// is taken as Item, so a further alternative would need its own branch or std::get throws.
std::string debug(const Tribute& t) {
    if (const auto* g = std::get_if<Gold>(&t)) return fmt::format("Gold({})", g->amount);
    return fmt::format("Item({})", std::get<Item>(t).id);
}

// The one-number variants.
void to_json(record::Writer& out, const Gold& v) {
    // No type name goes out with the value: 50 gold and item 50 both write a plain 50, so whatever
    // encloses it has to tell the variants apart.
    out.write(v.amount);
}
bool from_json(record::Reader& in, Gold& v) {
    return in.read(v.amount);
}
void to_json(record::Writer& out, const Item& v) {
    out.write(v.id);
}
bool from_json(record::Reader& in, Item& v) {
    return in.read(v.id);
}
void to_json(record::Writer& out, const Garrison& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Garrison& v) {
    return in.read(v.location);
}
void to_json(record::Writer& out, const Army& v) {
    out.write(v.army);
}
bool from_json(record::Reader& in, Army& v) {
    return in.read(v.army);
}
void to_json(record::Writer& out, const Arrived& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Arrived& v) {
    return in.read(v.location);
}
// The number is the army's position in the world's list, as contact_army fills it in, so it means
// something only together with that same list.
void to_json(record::Writer& out, const Encounter& v) {
    out.write(v.army);
}
bool from_json(record::Reader& in, Encounter& v) {
    return in.read(v.army);
}
void to_json(record::Writer& out, const Met& v) {
    out.write(v.army);
}
bool from_json(record::Reader& in, Met& v) {
    return in.read(v.army);
}
void to_json(record::Writer& out, const Captured& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Captured& v) {
    return in.read(v.location);
}

// LevelUp is a two-element array: squad index, level.
void to_json(record::Writer& out, const LevelUp& v) {
    // Meaning rests on position alone: squad 2 reaching level 5 is written as 2 then 5, and the
    // reader must keep that order.
    out.write(std::pair{v.squad, v.level});
}
bool from_json(record::Reader& in, LevelUp& v) {
    std::pair<std::uint64_t, std::int32_t> p;
    // Reading into a temporary leaves v untouched when either element fails.
    if (!in.read(p)) return false;
    v = LevelUp{p.first, p.second};
    return true;
}

void to_json(record::Writer& out, const DayReport& v) {
    DAY_REPORT.write(out, v);
}
bool from_json(record::Reader& in, DayReport& v) {
    return DAY_REPORT.read(in, v);
}
void to_json(record::Writer& out, const Tributed& v) {
    TRIBUTED.write(out, v);
}
bool from_json(record::Reader& in, Tributed& v) {
    return TRIBUTED.read(in, v);
}
void to_json(record::Writer& out, const SpellCast& v) {
    SPELL_CAST.write(out, v);
}
bool from_json(record::Reader& in, SpellCast& v) {
    return SPELL_CAST.read(in, v);
}
void to_json(record::Writer& out, const EventSpell& v) {
    EVENT_SPELL.write(out, v);
}
bool from_json(record::Reader& in, EventSpell& v) {
    return EVENT_SPELL.read(in, v);
}

}  // namespace rules::game
