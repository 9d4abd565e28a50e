/*
 * Saves and loads the AiStats counters through one table that both functions share, which keeps
 * their key names in step.
 */
#include "rules/records/stats.h"

#include "record/record.h"

namespace rules::ai {

namespace {

// or_default is what lets a key be absent. A counter left out of this table would be neither saved
// nor loaded.
constexpr auto AI_STATS =
    record::table<AiStats>("AiStats", record::key("battles", &AiStats::battles).or_default(),
                           record::key("captures", &AiStats::captures).or_default(),
                           record::key("respawns", &AiStats::respawns).or_default(),
                           record::key("hired", &AiStats::hired).or_default(),
                           record::key("bought", &AiStats::bought).or_default(),
                           record::key("paths", &AiStats::paths).or_default());

}  // namespace

void to_json(record::Writer& out, const AiStats& v) {
    AI_STATS.write(out, v);
}

bool from_json(record::Reader& in, AiStats& v) {
    return AI_STATS.read(in, v);
}

}  // namespace rules::ai
