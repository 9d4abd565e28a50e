/*
 * Turns a `Game` into its saved record and back. One key list is expanded twice, into a table the
 * writer runs over `Game` and one the reader runs over `GameIn`, so both agree on names and order.
 * Writing may drop three of the keys, depending on their values and on the hashing mode set around
 * the call. Reading fills a fresh `GameIn`, checks its list indices with `bad_index`, and only
 * then moves the result into the caller's game.
 */
#include "rules/recording/record.h"

#include "record/record.h"
#include "rules/game/game.h"
#include "rules/recording/snapshot.h"

#include <fmt/format.h>

#include <utility>

namespace rules::game {

namespace {

using recording::snapshot::Hashing;
using recording::snapshot::HASHING;

// A game as reading starts it: the keys that may be missing take values that
// differ from a blank game's.
struct GameIn : Game {
    // The two keys set here are marked `or_default` in the key list, so a record without them
    // gives these values. A plain `Game` does not pass through this constructor and keeps its own.
    GameIn() {
        experimental = content::RulesWire{}.rules();
        wide_row = true;
    }
};

// A full snapshot body sets no hashing mode of its own and keeps a set value, while both hash
// forms drop it. Two games that differ only in `back_to` therefore have equal state hashes.
bool omit_back_to(const std::optional<map::Tile>& v, const record::WriteOptions&) {
    return !v || HASHING.slot() != Hashing::None;
}

// The value itself is not looked at, and the recorded-hash mode still writes the key. This is one
// of the points where the two state hashes of one game differ.
bool omit_run_mark(const std::optional<marks::RunMark>&, const record::WriteOptions&) {
    return HASHING.slot() == Hashing::StateHash;
}

// Decided by the content alone, whatever the mode: an empty story state hashes like a record that
// has no such key.
bool omit_triggers(const triggers::TriggerState& v, const record::WriteOptions&) {
    return v.saved_empty();
}

// The engine and the carry-over are held in boxes; their saved forms are
// those of the engine's saved state and of the whole carry-over record.
bool read_script(record::Reader& r, std::optional<Boxed<events::EventEngine>>& v) {
    // Null is told apart before a read of the engine is tried, and it still has to be consumed so
    // that the reader stands after the value.
    if (r.peek() == record::Reader::Kind::Null) {
        v.reset();
        return r.read_null();
    }
    // Only the `saved` part comes from the record. The rest of the engine stays as constructed
    // until a snapshot's restore lays the scenario's part in with `restore_statics`. `v` gets the
    // engine only after the read has succeeded.
    events::EventEngine engine;
    if (!r.read(engine.saved)) return false;
    v.emplace(std::move(engine));
    return true;
}

void write_script(record::Writer& w, const std::optional<Boxed<events::EventEngine>>& v) {
    if (v) {
        // The first star opens the optional, the second the box.
        w.write((**v).saved);
    } else {
        w.write_null();
    }
}

bool read_carried(record::Reader& r, std::optional<Boxed<script::NextMap>>& v) {
    if (r.peek() == record::Reader::Kind::Null) {
        v.reset();
        return r.read_null();
    }
    // Unlike the engine, the carry-over is stored whole, so the value read goes straight into the
    // box.
    script::NextMap next;
    if (!r.read(next)) return false;
    v.emplace(std::move(next));
    return true;
}

void write_carried(record::Writer& w, const std::optional<Boxed<script::NextMap>>& v) {
    if (v) {
        w.write(**v);
    } else {
        w.write_null();
    }
}

template <class T, class M>
consteval auto key_of(std::string_view name, M Game::*member) {
    // A pointer to a member of `Game` converts to a pointer to a member of the derived `GameIn`,
    // because `T` and `M` are given outright instead of being deduced. This lets one list serve
    // both tables.
    return record::key<T, M>(name, member);
}

// The keys in written order, with `effects` (read only) at position 31; one
// list for the writer's table over Game and the reader's over GameIn.
#define MORVEK_GAME_KEYS(T)                                                                        \
    key_of<T>("experimental", &Game::experimental).or_default(), key_of<T>("squad", &Game::squad), \
        key_of<T>("gold", &Game::gold), key_of<T>("mana", &Game::mana),                            \
        key_of<T>("clock", &Game::clock), key_of<T>("pos", &Game::pos),                            \
        key_of<T>("path", &Game::path), key_of<T>("world", &Game::world),                          \
        key_of<T>("location", &Game::location),                                                    \
        key_of<T>("bridge_stood_on", &Game::bridge_stood_on).or_default(),                         \
        key_of<T>("foe", &Game::foe),                                                              \
        key_of<T>("back_to", &Game::back_to).or_default().omit_if(&omit_back_to),                  \
        key_of<T>("pack", &Game::pack), key_of<T>("held_item", &Game::held_item).or_default(),     \
        key_of<T>("spells", &Game::spells), key_of<T>("fog", &Game::fog),                          \
        key_of<T>("goal", &Game::goal), key_of<T>("start_day", &Game::start_day),                  \
        key_of<T>("battles", &Game::battles),                                                      \
        key_of<T>("script", &Game::script).with(read_script, write_script),                        \
        key_of<T>("pending", &Game::pending), key_of<T>("effect_events", &Game::effect_events),    \
        key_of<T>("pending_reveals", &Game::pending_reveals),                                      \
        key_of<T>("met_armies", &Game::met_armies),                                                \
        key_of<T>("talk_to", &Game::talk_to).or_default(),                                         \
        key_of<T>("point_zeroed", &Game::point_zeroed).or_default(),                               \
        key_of<T>("beaten_armies", &Game::beaten_armies),                                          \
        key_of<T>("ai_beaten", &Game::ai_beaten).or_default(),                                     \
        key_of<T>("ai_stats", &Game::ai_stats).or_default(),                                       \
        key_of<T>("ai_log", &Game::ai_log).or_default(), key_of<T>("archetype", &Game::archetype), \
        key_of<T>("effects", &Game::effects).or_default().read_only(),                             \
        key_of<T>("map_start", &Game::map_start).or_default(), key_of<T>("origin", &Game::origin), \
        key_of<T>("campaign", &Game::campaign).or_default(),                                       \
        key_of<T>("carried", &Game::carried).or_default().with(read_carried, write_carried),       \
        key_of<T>("wide_row", &Game::wide_row).or_default(),                                       \
        key_of<T>("ship", &Game::ship).or_default(),                                               \
        key_of<T>("ship_bought", &Game::ship_bought).or_default(),                                 \
        key_of<T>("ship_yard", &Game::ship_yard).or_default(),                                     \
        key_of<T>("noon_due", &Game::noon_due).or_default(),                                       \
        key_of<T>("speed_set", &Game::speed_set).or_default(),                                     \
        key_of<T>("hero_figure", &Game::hero_figure).or_default(),                                 \
        key_of<T>("step_flag", &Game::step_flag).or_default(),                                     \
        key_of<T>("hero_strength_bd", &Game::hero_strength_bd).or_default(),                       \
        key_of<T>("facing", &Game::facing).or_default(),                                           \
        key_of<T>("noon_from", &Game::noon_from).or_default(),                                     \
        key_of<T>("scan_on_close", &Game::scan_on_close).or_default(),                             \
        key_of<T>("hero_name", &Game::hero_name).or_default(),                                     \
        key_of<T>("journal", &Game::journal).or_default(),                                         \
        key_of<T>("chronicle", &Game::chronicle).or_default(),                                     \
        key_of<T>("offer", &Game::offer).or_default(),                                             \
        key_of<T>("offer_roll", &Game::offer_roll).or_default(),                                   \
        key_of<T>("offer_mana_due", &Game::offer_mana_due).or_default(),                           \
        key_of<T>("offered_at", &Game::offered_at).or_default(),                                   \
        key_of<T>("last_offer", &Game::last_offer).or_default(),                                   \
        key_of<T>("stored_income", &Game::stored_income).or_default(),                             \
        key_of<T>("mana_short", &Game::mana_short).or_default(),                                   \
        key_of<T>("cheats", &Game::cheats).or_default(),                                           \
        key_of<T>("run_mark", &Game::run_mark).or_default().omit_if(&omit_run_mark),               \
        key_of<T>("triggers", &Game::triggers).or_default().omit_if(&omit_triggers)

constexpr auto GAME_OUT = record::table<Game>("Game", MORVEK_GAME_KEYS(Game));
constexpr auto GAME_IN = record::table<GameIn>("Game", MORVEK_GAME_KEYS(GameIn));

#undef MORVEK_GAME_KEYS

// These are the 60 written keys and the read-only `effects`. The array form goes by position,
// counted from 0, so a key put in the middle of the list shifts the meaning of each value after
// it.
static_assert(decltype(GAME_IN)::SIZE == 61);

std::string index_text(std::string_view what, std::uint64_t index, std::size_t size,
                       std::string_view list) {
    // A `location` of 12 in a world of 10 gives "invalid value: `location` 12 is past the end of
    // the world's 10 locations".
    return fmt::format("invalid value: {} {} is past the end of the world's {} {}", what, index,
                       size, list);
}

}  // namespace

std::optional<std::string> bad_index(const Game& game) {
    // The order is the hero's indices, the offer, the foe, the links between locations, then the
    // armies. With several bad indices only the first in this order is reported.
    const world::World& w = game.world;
    const std::size_t places = w.locations.size();
    // An unset index passes. With 10 locations, 9 fits and 10 does not; with no locations, any set
    // index fails.
    const auto fits = [&](const std::optional<std::uint64_t>& index) {
        return !index || *index < places;
    };
    const auto past = [&](std::string_view what, std::uint64_t index) {
        return index_text(what, index, places, "locations");
    };
    const std::pair<std::string_view, const std::optional<std::uint64_t>*> hero[] = {
        {"`location`", &game.location},
        {"`bridge_stood_on`", &game.bridge_stood_on},
        {"`ship_yard`", &game.ship_yard},
        {"`offered_at`", &game.offered_at},
    };
    for (const auto& [what, index] : hero) {
        // `fits` fails only on a set index, so the second star cannot meet an empty optional.
        if (!fits(*index)) return past(what, **index);
    }
    if (game.offer && game.offer->first >= places) return past("`offer`", game.offer->first);
    if (game.foe) {
        // A garrison is held against the locations, an army against the active list alone: the
        // lengths of the inactive and respawn lists play no part.
        if (const auto* g = std::get_if<Garrison>(&*game.foe); g && g->location >= places) {
            return past("`foe` garrison", g->location);
        }
        if (const auto* a = std::get_if<Army>(&*game.foe); a && a->army >= w.armies.size()) {
            return index_text("`foe` army", a->army, w.armies.size(), "armies");
        }
    }
    for (std::size_t i = 0; i < places; ++i) {
        const auto& linked = w.locations[i].linked;
        if (!fits(linked)) return past(fmt::format("the link of location {}", i), *linked);
    }
    const auto army = [&](std::string_view list, std::size_t i,
                          const world::Army& a) -> std::optional<std::string> {
        // The list's name and the army's place in it go into the message, as in "the home of
        // inactive army 3 12 is past the end of the world's 10 locations".
        if (!fits(a.home)) return past(fmt::format("the home of {} {}", list, i), *a.home);
        if (!fits(a.mind.standing)) {
            return past(fmt::format("the standing of {} {}", list, i), *a.mind.standing);
        }
        return std::nullopt;
    };
    for (std::size_t i = 0; i < w.armies.size(); ++i) {
        if (auto e = army("army", i, w.armies[i])) return e;
    }
    for (std::size_t i = 0; i < w.inactive.size(); ++i) {
        if (auto e = army("inactive army", i, w.inactive[i])) return e;
    }
    // A respawn entry wraps its army, so the number in the message is that of the entry.
    for (std::size_t i = 0; i < w.respawns.size(); ++i) {
        if (auto e = army("respawning army", i, w.respawns[i].army)) return e;
    }
    return std::nullopt;
}

void to_json(record::Writer& out, const Game& v) {
    GAME_OUT.write(out, v);
}

bool from_json(record::Reader& in, Game& v) {
    // Reading into a local leaves `v` as it was when a key or an index fails.
    GameIn read;
    if (!GAME_IN.read(in, read)) return false;
    if (auto e = bad_index(read)) return in.fail(std::move(*e));
    // `GameIn` adds no fields, so cutting it down to its `Game` part loses nothing.
    v = std::move(static_cast<Game&>(read));
    return true;
}

void serialize(const Game& game, std::string& out) {
    record::append_text(out, game);
}

record::Value serialize_value(const Game& game) {
    return record::to_value(game);
}

base::Result<Game, record::Error> deserialize(std::string_view text) {
    return record::from_text<Game>(text);
}

}  // namespace rules::game
