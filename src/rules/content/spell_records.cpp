/*
 * Converts the spell records to and from their stored form. Most go through a table that pairs key
 * names with members, and since the same table serves writing and reading, the two directions stay
 * in step. Renaming a key changes the format in both.
 */
#include "rules/content/spell_records.h"

#include "record/record.h"

namespace rules::magic {
namespace {
constexpr auto ACTIVE_SPELL = record::table<ActiveSpell>(
    "ActiveSpell", record::key("spell", &ActiveSpell::spell),
    record::key("leader", &ActiveSpell::leader), record::key("until", &ActiveSpell::until));
constexpr auto DONE = record::table<Done>("Done", record::key("hits", &Done::hits),
                                          record::key("killed", &Done::killed),
                                          record::key("destroyed", &Done::destroyed));
constexpr auto READING = record::table<Reading>("Reading", record::key("spell", &Reading::spell),
                                                record::key("target", &Reading::target));
}  // namespace

RECORD_CODEC(Reading, READING)

void to_json(record::Writer& out, const ActiveSpell& v) {
    ACTIVE_SPELL.write(out, v);
}
bool from_json(record::Reader& in, ActiveSpell& v) {
    return ACTIVE_SPELL.read(in, v);
}

// Written as the bare uid with no enclosing record or key, so the reader below must expect the
// plain value too.
void to_json(record::Writer& out, const ArmyTarget& v) {
    out.write(v.uid);
}
bool from_json(record::Reader& in, ArmyTarget& v) {
    return in.read(v.uid);
}
void to_json(record::Writer& out, const Done& v) {
    DONE.write(out, v);
}
bool from_json(record::Reader& in, Done& v) {
    return DONE.read(in, v);
}

}  // namespace rules::magic
