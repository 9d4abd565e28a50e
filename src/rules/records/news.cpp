/*
 * Writes and reads AiNews through one shared key table, so both directions agree on the names;
 * none of its keys is marked or_default.
 */
#include "rules/records/news.h"

#include "record/record.h"

namespace rules::ai {
namespace {
constexpr auto AI_NEWS =
    record::table<AiNews>("AiNews", record::key("text", &AiNews::text),
                          record::key("tile", &AiNews::tile), record::key("at", &AiNews::at));
}  // namespace

void to_json(record::Writer& out, const AiNews& v) {
    AI_NEWS.write(out, v);
}
bool from_json(record::Reader& in, AiNews& v) {
    return AI_NEWS.read(in, v);
}

}  // namespace rules::ai
