/*
 * Saves and loads the cheat switches through one constexpr table that names the key of each field.
 * Both directions use that table, so the written and the read keys cannot drift apart.
 */
#include "rules/cheats.h"

#include "record/record.h"

namespace rules::cheats {

namespace {

constexpr auto CHEAT_STATE = record::table<CheatState>(
    "CheatState", record::key("used", &CheatState::used), record::key("god", &CheatState::god),
    record::key("speed", &CheatState::speed),
    record::key("noclip", &CheatState::noclip).or_default(),
    record::key("peace", &CheatState::peace).or_default(),
    record::key("routes", &CheatState::routes).or_default());

}  // namespace

void to_json(record::Writer& out, const CheatState& v) {
    CHEAT_STATE.write(out, v);
}

bool from_json(record::Reader& in, CheatState& v) {
    return CHEAT_STATE.read(in, v);
}

}  // namespace rules::cheats
