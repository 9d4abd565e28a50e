/*
 * Writes and reads a stored spell effect through one shared field table, so both directions use
 * the same key names.
 */
#include "rules/magic/magic.h"

#include "record/record.h"

namespace rules::magic {

namespace {
constexpr auto ACTIVE_SPELL = record::table<ActiveSpell>(
    "ActiveSpell", record::key("spell", &ActiveSpell::spell),
    record::key("leader", &ActiveSpell::leader), record::key("until", &ActiveSpell::until));
}

void to_json(record::Writer& out, const ActiveSpell& v) {
    ACTIVE_SPELL.write(out, v);
}
bool from_json(record::Reader& in, ActiveSpell& v) {
    return ACTIVE_SPELL.read(in, v);
}

}  // namespace rules::magic
