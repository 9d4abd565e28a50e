/*
 * Gives MapRef and PackRef their stored form, each through one table that serves both writing and
 * reading.
 */
#include "rules/game/scenario_ref.h"

#include "record/record.h"

namespace rules::save {

namespace {
constexpr auto MAP_REF = record::table<MapRef>("Map", record::key("file", &MapRef::file),
                                               record::key("hash", &MapRef::hash));
// The key "hash" occurs in both tables, so it does not tell the two records apart.
constexpr auto PACK_REF = record::table<PackRef>(
    "Pack", record::key("id", &PackRef::id), record::key("version", &PackRef::version),
    record::key("hash", &PackRef::hash), record::key("path", &PackRef::path),
    record::key("map", &PackRef::map));
}  // namespace

RECORD_CODEC(MapRef, MAP_REF)
RECORD_CODEC(PackRef, PACK_REF)

}  // namespace rules::save
