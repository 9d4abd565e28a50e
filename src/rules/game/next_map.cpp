/*
 * Ties each field of NextMap to the key it is stored under in one constant table, which serves
 * both the writer and the reader, so the two directions cannot disagree on a key.
 */
#include "rules/game/next_map.h"

#include "record/record.h"

namespace rules::script {

namespace {

// A field added to the struct but not here would be compared by operator== yet not stored.
constexpr auto NEXT_MAP = record::table<NextMap>(
    "NextMap", record::key("experimental", &NextMap::experimental).or_default(),
    record::key("name", &NextMap::name), record::key("branch", &NextMap::branch),
    record::key("gold", &NextMap::gold), record::key("mana", &NextMap::mana),
    record::key("fame", &NextMap::fame), record::key("hero", &NextMap::hero),
    record::key("spells", &NextMap::spells), record::key("hero_items", &NextMap::hero_items),
    record::key("inventory", &NextMap::inventory), record::key("army", &NextMap::army),
    record::key("flags", &NextMap::flags), record::key("class", &NextMap::hero_class),
    record::key("hero_name", &NextMap::hero_name), record::key("figure", &NextMap::figure),
    record::key("journal", &NextMap::journal),
    record::key("chronicle", &NextMap::chronicle).or_default());

}  // namespace

RECORD_CODEC(NextMap, NEXT_MAP)

}  // namespace rules::script
