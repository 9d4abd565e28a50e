/*
 * Writes a game at rest as a JSON body with a state hash, and builds a playable game again from a
 * packed body. The game record leaves out much of the running state, so `Rules`, `ArmyState` and
 * `Timing` copy those fields out and put them back on restore. `body_json` writes three forms of
 * the body: the full one is stored, the other two exist only to be hashed. Restoring first makes a
 * fresh world from the scenario, lays the saved parts over it, and then sets the copied fields in
 * a fixed order.
 */
#include "rules/recording/snapshot.h"

#include "base/panic.h"
#include "ka/install/maps.h"
#include "ka/kam.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "rules/game/map_refs.h"
#include "rules/game/settings.h"
#include "rules/recording/record.h"
#include "rules/save/files.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "rules/world/world.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace rules::game {

namespace {
// The options are part of `Rules`, which each form of the body carries, so two games that differ
// only in an option have different state hashes.
constexpr auto SETTINGS = record::table<RuleSettings>(
    "Settings", record::key("improved_ai", &RuleSettings::improved_ai),
    record::key("max_ai", &RuleSettings::max_ai),
    record::key("max_guard", &RuleSettings::max_guard),
    record::key("keep_xp_on_promotion", &RuleSettings::keep_xp_on_promotion),
    record::key("keep_formation", &RuleSettings::keep_formation),
    record::key("allow_unit_benching", &RuleSettings::allow_unit_benching),
    record::key("pursue", &RuleSettings::pursue),
    record::key("walk_pace", &RuleSettings::walk_pace));
}  // namespace

RECORD_CODEC(RuleSettings, SETTINGS)

}  // namespace rules::game

namespace rules::recording::snapshot {

namespace {

// Three keys have other names in `world::Army`: `idle_restarts` is `idle_redraws`, `fallen` is
// `battle_mark`, and `path_weights` is `step_kinds`.
constexpr auto ARMY_STATE = record::table<ArmyState>(
    "ArmyState", record::key("idle_offset", &ArmyState::idle_offset),
    record::key("idle_restarts", &ArmyState::idle_restarts),
    record::key("fallen", &ArmyState::fallen), record::key("walk", &ArmyState::walk),
    record::key("path_weights", &ArmyState::path_weights));

// The state hashes run over this text, so renaming, moving or adding a key changes the hash of an
// unchanged game.
constexpr auto RULES = record::table<Rules>(
    "Rules", record::key("rng", &Rules::rng), record::key("event_rng", &Rules::event_rng),
    record::key("music_wait", &Rules::music_wait), record::key("stretches", &Rules::stretches),
    record::key("asks", &Rules::asks), record::key("wait_ticks", &Rules::wait_ticks),
    record::key("endless_wait", &Rules::endless_wait), record::key("reading", &Rules::reading),
    record::key("queued_casts", &Rules::queued_casts), record::key("step_base", &Rules::step_base),
    record::key("step_from", &Rules::step_from),
    record::key("battle_troops", &Rules::battle_troops),
    record::key("click_buildings", &Rules::click_buildings),
    record::key("waiting_entry", &Rules::waiting_entry),
    record::key("formation_before_battle", &Rules::formation_before_battle),
    record::key("walk_flags", &Rules::walk_flags), record::key("held", &Rules::held),
    record::key("ai_events", &Rules::ai_events),
    record::key("finished_events", &Rules::finished_events), record::key("armies", &Rules::armies),
    record::key("settings", &Rules::settings), record::key("patch", &Rules::patch));

// Written only in the full form, so these values never reach a state hash.
constexpr auto TIMING = record::table<Timing>(
    "Timing", record::key("step_elapsed", &Timing::step_elapsed),
    record::key("since_step", &Timing::since_step),
    record::key("stretch_minutes", &Timing::stretch_minutes),
    record::key("snap_due", &Timing::snap_due), record::key("snapped", &Timing::snapped),
    record::key("hero_glide", &Timing::hero_glide));

// What a stored body reads into.
struct BodyIn {
    // Has a place for the timing because only full bodies are restored; the hash forms carry none.
    std::uint32_t version = 0;
    game::Game game;
    Rules rules;
    Timing timing;
};

constexpr auto BODY_IN = record::table<BodyIn>(
    "BodyIn", record::key("version", &BodyIn::version), record::key("game", &BodyIn::game),
    record::key("rules", &BodyIn::rules), record::key("timing", &BodyIn::timing));

// Each army of the active list, the inactive list and the respawn entries.
template <class World, class F>
void each_army(World& world, F&& f) {
    // The order of the three lists is a contract: army records carry no id and are matched by
    // position alone. With 3 active armies, 2 inactive and 1 respawn entry, record 3 is the first
    // inactive army and record 5 the respawning one.
    for (auto& a : world.armies) f(a);
    for (auto& a : world.inactive) f(a);
    for (auto& r : world.respawns) f(r.army);
}

}  // namespace

RECORD_CODEC(ArmyState, ARMY_STATE)
RECORD_CODEC(Rules, RULES)
RECORD_CODEC(Timing, TIMING)

ArmyState ArmyState::of(const world::Army& army) {
    return ArmyState{army.idle_offset, army.idle_redraws, army.battle_mark, army.walk,
                     army.step_kinds};
}

void ArmyState::apply(world::Army& army) const {
    // The mirror of `of`: a field added to one must be added to the other, or it is lost on
    // restore.
    army.idle_offset = idle_offset;
    army.idle_redraws = idle_restarts;
    army.battle_mark = fallen;
    army.walk = walk;
    army.step_kinds = path_weights;
}

Settings settings_of(const game::Game& game) {
    return game::rule_settings(game);
}

Rules Rules::of(const game::Game& g) {
    Rules r;
    // Each field copied here is set again by hand in `Snapshot::restore`, so the two lists have to
    // be changed together.
    r.rng = g.rng.state;
    r.event_rng = g.event_rng;
    r.music_wait = g.music_wait;
    r.stretches = g.stretches;
    r.asks = g.asks;
    r.wait_ticks = g.wait_ticks;
    r.endless_wait = g.endless_wait;
    r.reading = g.reading;
    r.queued_casts = g.queued_casts;
    r.step_base = g.step_base;
    // The tile is stored as an (x, y) pair, and restore takes it apart in the same order.
    if (g.step_from) r.step_from.emplace(g.step_from->x, g.step_from->y);
    r.battle_troops = g.battle_troops;
    r.click_buildings = g.click_buildings;
    r.waiting_entry = g.waiting_entry;
    r.formation_before_battle = g.formation_before_battle;
    r.walk_flags = g.walk_flags;
    r.held = g.held;
    r.ai_events = g.ai_events;
    r.finished_events = g.finished_events;
    r.armies.reserve(g.world.armies.size() + g.world.inactive.size() + g.world.respawns.size());
    each_army(g.world, [&](const world::Army& a) { r.armies.push_back(ArmyState::of(a)); });
    r.settings = settings_of(g);
    // The patch comes from the battle code's slot and not from the game, so the same game hashes
    // differently under another patch.
    r.patch = battle::PATCH.slot();
    return r;
}

Timing Timing::of(const game::Game& g) {
    // The values are matched to the fields of `Timing` by position, so their order must follow its
    // declaration.
    return Timing{g.step_elapsed, g.since_step, g.stretch_minutes,
                  g.snap_due,     g.snapped,    g.hero_glide};
}

void Timing::apply(game::Game& g) const {
    g.step_elapsed = step_elapsed;
    g.since_step = since_step;
    g.stretch_minutes = stretch_minutes;
    g.snap_due = snap_due;
    g.snapped = snapped;
    g.hero_glide = hero_glide;
}

base::Result<std::string, std::string> body_json(const game::Game& game, Form form) {
    // The hash forms change this copy; the game itself stays untouched.
    Rules rules = Rules::of(game);
    if (form != Form::Full) {
        // Neither hash depends on how many asks were made since the stretch began or on which of
        // the two event lists an event stands in. With `held` [a] and `finished_events` [b, c],
        // the text has `held` [a, b, c] and an empty `finished_events`.
        rules.asks = 0;
        for (auto& e : rules.finished_events) rules.held.push_back(std::move(e));
        rules.finished_events.clear();
        if (form == Form::State) {
            // Only the plain state hash ignores the music wait and the armies' idle offsets; the
            // recorded form still counts them.
            rules.music_wait.reset();
            for (auto& a : rules.armies) a.idle_offset = 0;
        }
    }
    std::string out;
    out.reserve(128);
    {
        // The scope must be open while the game is written, because the key tests of the game
        // record read the mode at that moment. It ends with this block, before the text is
        // returned. The full form opens none and so writes under the mode it finds.
        std::optional<HashingScope> mode;
        if (form == Form::State) mode.emplace(Hashing::StateHash);
        if (form == Form::Recorded) mode.emplace(Hashing::RecordedStateHash);
        record::Writer w(out);
        w.begin_object();
        w.key("version");
        w.write_u64(SNAPSHOT_VERSION);
        w.key("game");
        w.write(game);
        w.key("rules");
        w.write(rules);
        if (form == Form::Full) {
            w.key("timing");
            w.write(Timing::of(game));
        }
        w.end_object();
    }
    return out;
}

std::optional<std::string> at_rest(const game::Game& game) {
    // The body has no place for an unfinished pause or for held reveals, so a game with either
    // could not be rebuilt as it stood.
    if (game.pause) return std::string("the game is mid-step (its AI moves are unfinished)");
    if (!game.held_reveals.empty()) return std::string("an event's flight is held for its window");
    // An army's arrival is played out within its slice in these rules, so
    // no army carries an arrival still being played.
    return std::nullopt;
}

base::Result<Snapshot, std::string> capture(const game::Game& game) {
    // Checked before anything is written, so a refused game costs no serialising.
    if (auto why = at_rest(game)) return base::err(std::move(*why));
    auto full = body_json(game, Form::Full);
    if (!full) return base::err(std::move(full.error()));
    // The game is written twice because the hash is taken over the state form. Hashing the stored
    // body would not give `hash`; a restored game is compared through `state_hash`.
    auto state = body_json(game, Form::State);
    if (!state) return base::err(std::move(state.error()));
    return Snapshot{std::move(*full), record::fnv1a64(*state)};
}

namespace {
std::uint64_t hash_of(const game::Game& game, Form form) {
    const auto text = body_json(game, form);
    // `capture` passes such a failure to its caller, but these functions return a bare number and
    // have no way to report it. They also do not ask whether the game is at rest.
    if (!text) base::panic("a game serialises");
    return record::fnv1a64(*text);
}
}  // namespace

std::uint64_t state_hash(const game::Game& game) {
    return hash_of(game, Form::State);
}

std::uint64_t recorded_state_hash(const game::Game& game) {
    // Unlike `state_hash`, this one counts the run mark, the music wait and the armies' idle
    // offsets, so the two values of one game must not be compared with each other.
    return hash_of(game, Form::Recorded);
}

std::uint64_t saved_state_hash(const game::Game& game) {
    std::string out;
    {
        // Covers the game record alone. The random state, the options and the patch are in `Rules`
        // and do not count here.
        const HashingScope mode(Hashing::StateHash);
        record::Writer w(out);
        w.write(game);
    }
    return record::fnv1a64(out);
}

// --- Restore ---------------------------------------------------------------

namespace {

using Bytes = std::vector<std::uint8_t>;

// The map file of a map game: from the install by exact name and hash, else
// the caller's copy when it matches.
base::Result<std::shared_ptr<const Bytes>, std::string> map_file(
    const save::MapRef& ref, const Install& install, const std::shared_ptr<const Bytes>& given) {
    // Holds why the install could not supply the file. It is kept until the caller's copy has been
    // tried, and is the error reported if that fails too.
    std::optional<std::string> pending;
    std::shared_ptr<const Bytes> bytes;
    const auto maps = ka::install::list_maps(install.root);
    if (!maps) {
        pending = maps.error().message();
    } else {
        const ka::install::MapEntry* entry = nullptr;
        for (const auto& m : *maps) {
            // The name must match exactly, including its case, and the first match is taken.
            if (m.name == ref.file) {
                entry = &m;
                break;
            }
        }
        if (!entry) {
            pending = "map " + ref.file + " is not in the install";
        } else if (auto read = ka::kam::read_map_file(entry->path); !read) {
            // The hash is compared as well as the name, since a map edited under the same name
            // would give a world the saved state does not belong to.
            pending = read.error().message();
        } else if (save::fnv1a(*read) != ref.hash) {
            pending = "map " + ref.file + " has changed since the snapshot";
        } else {
            bytes = std::make_shared<const Bytes>(std::move(*read));
        }
    }
    if (pending) {
        // The copy has to pass the same hash test. If it does not, the message still tells what
        // was wrong with the install.
        if (given && save::fnv1a(*given) == ref.hash) return std::make_shared<const Bytes>(*given);
        return base::err(std::move(*pending));
    }
    return bytes;
}

// A record on a content without what its map or game names is not rebuilt:
// the rules would meet ids they cannot look up.
std::string lacking_text(const map_refs::Unknown& u) {
    return "the record names units or items the content lacks (" + u.text() + ")";
}

}  // namespace

base::Result<game::Game, std::string> Snapshot::restore(
    std::string_view packed, std::shared_ptr<const content::Content> content,
    const std::optional<Install>& install, std::shared_ptr<const Bytes> given) {
    // 1-3: the body, its records and its version.
    const auto text = save::unpack(packed);
    if (!text) return base::err(text.error().text);
    record::Reader in(*text);
    BodyIn body;
    if (!BODY_IN.read(in, body) || !in.finish()) return base::err(record::message(in.error()));
    // A body of another version is refused and not converted, even if its keys could be read.
    if (body.version != SNAPSHOT_VERSION) {
        return base::err("a snapshot of version " + std::to_string(body.version));
    }
    game::Game& g = body.game;

    // 4: the fixed parts from the scenario.
    std::optional<world::World> fresh;
    // Stays empty for a game without a map, which is how a saved script is recognised as misplaced
    // further down.
    std::optional<events::EventEngine> fresh_events;
    std::shared_ptr<const Bytes> bytes;
    // Null both for a game without an origin and for one whose origin is not a map. It points into
    // `g.origin`, which must stay as it is until the map bytes are set below.
    const save::MapRef* map = g.origin ? std::get_if<save::MapRef>(&*g.origin) : nullptr;
    if (map) {
        // The caller's copy of the map does not replace the install, because the content for a map
        // game is taken from there.
        if (!install) return base::err(std::string("a map snapshot needs the install"));
        auto file = map_file(*map, *install, given);
        if (!file) return base::err(std::move(file.error()));
        bytes = std::move(*file);
        auto scenario = ka::kam::Scenario::from_file_bytes(*bytes);
        if (!scenario) return base::err(scenario.error().message());
        // From here on the `content` argument is replaced, so the caller's one is used only for
        // the standard world.
        content = install->content;
        // Tested before the world is built from the scenario, which looks up the ids the map
        // names.
        if (auto unknown = map_refs::unknown(*scenario, *content); !unknown.empty())
            return base::err(lacking_text(unknown));
        fresh.emplace(world::World::from_scenario(*scenario, *content));
        fresh_events.emplace(events::EventEngine::create(*scenario));
    } else {
        fresh.emplace(world::World::standard(*content));
        // Has to run before the next steps, while `fresh` still holds its world: `restore_statics`
        // takes it over by move.
        save::renumber_old_demo(g, *fresh);
    }

    if (auto unknown = map_refs::unknown_in_game(g, *content); !unknown.empty())
        return base::err(lacking_text(unknown));

    // 5-6: the saved world and events over the fresh ones.
    if (auto laid = g.world.restore_statics(std::move(*fresh)); !laid) {
        return base::err(std::move(laid.error()));
    }
    // A saved script needs the scenario's fresh engine under it. A map game saved without a script
    // leaves that engine unused.
    if (g.script) {
        if (!fresh_events) return base::err(std::string("events saved for the demo"));
        if (auto laid = (*g.script)->restore_statics(std::move(*fresh_events)); !laid) {
            return base::err(std::move(laid.error()));
        }
    }

    // 7-8: the content and the map bytes.
    const bool wide = content->columns() == 6 && content->three_rows();
    if (wide != g.wide_row) {
        // The record decides the formation. A game saved with `wide_row` off on a six-column
        // content gets a copy with 4 columns; the shared content is constant and stays as it was
        // for its other holders.
        content = std::make_shared<const content::Content>(
            content->with_formation(true, g.wide_row ? 6 : 4));
    }
    g.content =
        std::make_shared<const content::Content>(content->with_experimental(g.experimental));
    g.map_bytes = map ? bytes : nullptr;

    // 9: the rules record.
    Rules& r = body.rules;
    // From here the steps undo `Rules::of`. Lists are moved out, since the body is given up at the
    // end.
    g.rng.state = r.rng;
    g.event_rng = r.event_rng;
    g.music_wait = r.music_wait;
    g.stretches = r.stretches;
    g.asks = r.asks;
    g.wait_ticks = r.wait_ticks;
    g.endless_wait = r.endless_wait;
    g.reading = std::move(r.reading);
    g.queued_casts = std::move(r.queued_casts);
    g.step_base = r.step_base;
    g.step_from.reset();
    // `first` is x and `second` is y, as `Rules::of` stored them.
    if (r.step_from) g.step_from = map::Tile{r.step_from->first, r.step_from->second};
    g.battle_troops = std::move(r.battle_troops);
    g.click_buildings = r.click_buildings;
    g.waiting_entry = r.waiting_entry;
    g.formation_before_battle = std::move(r.formation_before_battle);
    g.walk_flags = r.walk_flags;
    g.held = std::move(r.held);
    g.ai_events = std::move(r.ai_events);
    g.finished_events = std::move(r.finished_events);

    // 10: the army records, counted first.
    const std::size_t armies =
        g.world.armies.size() + g.world.inactive.size() + g.world.respawns.size();
    // The walk below takes one record per army without a bounds check, so a shorter list would be
    // read past its end and a longer one would hide a mismatch. The count is taken after
    // `restore_statics`, when the world's lists are in place.
    if (r.armies.size() != armies) {
        return base::err(std::to_string(r.armies.size()) + " army records for " +
                         std::to_string(armies) + " armies");
    }
    std::size_t next = 0;
    each_army(g.world, [&](world::Army& a) { r.armies[next++].apply(a); });

    // 11: the options.
    g.improved_ai = r.settings.improved_ai;
    g.max_ai = r.settings.max_ai;
    g.max_guard = r.settings.max_guard;
    // This option goes through a function of the game's own, where the others are plain
    // assignments.
    game::adopt_keep_xp(g, r.settings.keep_xp_on_promotion);
    g.keep_formation = r.settings.keep_formation;
    g.allow_unit_benching = r.settings.allow_unit_benching;
    g.pursue = r.settings.pursue;
    g.walk_pace = r.settings.walk_pace;

    // 12-14: the patch only now that nothing can fail, then the timing.
    battle::PATCH.slot() = r.patch;
    // The patch slot outlives this call, so a restore that fails earlier leaves it as it was.
    body.timing.apply(g);
    // `g` is a reference into `body`, so without the move the whole game would be copied.
    return std::move(g);
}

}  // namespace rules::recording::snapshot
