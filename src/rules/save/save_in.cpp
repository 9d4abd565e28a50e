/*
 * Turns the JSON of a whole save into a SaveIn, or only looks up whether it states keep_xp. Both
 * ways run one generic reader over a different record table, and a failed read comes back as
 * Damaged.
 */
#include "rules/save/save_in.h"

#include "record/record.h"
#include "rules/recording/record.h"

namespace rules::save {

namespace {

struct KeepXpRulesIn {
    // Optional so that a stated false differs from a key that is not there: the first gives false,
    // the second none.
    std::optional<bool> keep_xp;
};
struct KeepXpGameIn {
    KeepXpRulesIn experimental;
};
struct KeepXpIn {
    KeepXpGameIn game;
};

constexpr auto KEEP_XP_RULES_IN =
    record::table<KeepXpRulesIn>("KeepXpRulesIn", record::key("keep_xp", &KeepXpRulesIn::keep_xp));

[[maybe_unused]] void to_json(record::Writer& out, const KeepXpRulesIn& v) {
    KEEP_XP_RULES_IN.write(out, v);
}
bool from_json(record::Reader& in, KeepXpRulesIn& v) {
    return KEEP_XP_RULES_IN.read(in, v);
}

constexpr auto KEEP_XP_GAME_IN = record::table<KeepXpGameIn>(
    "KeepXpGameIn", record::key("experimental", &KeepXpGameIn::experimental));

[[maybe_unused]] void to_json(record::Writer& out, const KeepXpGameIn& v) {
    KEEP_XP_GAME_IN.write(out, v);
}
bool from_json(record::Reader& in, KeepXpGameIn& v) {
    return KEEP_XP_GAME_IN.read(in, v);
}

constexpr auto KEEP_XP_IN =
    record::table<KeepXpIn>("KeepXpIn", record::key("game", &KeepXpIn::game));
constexpr auto SAVE_IN =
    record::table<SaveIn>("SaveIn", record::key("meta", &SaveIn::meta),
                          record::key("game", &SaveIn::game), record::key("map", &SaveIn::map));

template <class T, class Table>
SaveResult<T> read_whole_text(std::string_view json, const Table& table) {
    record::Reader in(json);
    T out;
    // finish runs only when the table has read its value, and both must succeed; if either fails,
    // the partly filled `out` is dropped.
    if (!table.read(in, out) || !in.finish()) {
        return base::err(SaveError::damaged(record::message(in.error())));
    }
    return out;
}

}  // namespace

SaveResult<SaveIn> read_save_json(std::string_view json) {
    return read_whole_text<SaveIn>(json, SAVE_IN);
}

SaveResult<std::optional<bool>> keep_xp_in(std::string_view json) {
    auto read = read_whole_text<KeepXpIn>(json, KEEP_XP_IN);
    // A text that does not read is an error here and never passes for a save without the key.
    if (!read) return base::err(read.error());
    return read->game.experimental.keep_xp;
}

}  // namespace rules::save
