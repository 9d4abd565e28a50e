/*
 * Stores ReplayRef through one key table used for both writing and reading, so the two always name
 * the same keys.
 */
#include "rules/game/replay_ref.h"

#include "record/record.h"

namespace rules::recording::file {

namespace {
constexpr auto REPLAY_REF = record::table<ReplayRef>(
    "ReplayRef", record::key("file", &ReplayRef::file), record::key("pos", &ReplayRef::pos),
    record::key("tag", &ReplayRef::tag).omit_empty());
}

RECORD_CODEC(ReplayRef, REPLAY_REF)

}  // namespace rules::recording::file
