/*
 * Turns the bytes of a save back into a playable game. decode unpacks the JSON and checks the
 * version before it builds the game; restore then rebuilds the scenario from the base content, a
 * map file, the embedded map or the open package, and lays its fixed parts under the saved state.
 * The order in restore matters: ids and sizes are checked before the world is joined, the
 * load-time random draws come from the rebuilt scenario, and the content is set before the steps
 * that use it. The game start changes state of the thread, so a failure after it has to put that
 * back.
 */
#include "rules/save/load.h"

#include "ka/install/maps.h"
#include "ka/kam.h"
#include "rules/ai/ai.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/day/actions.h"
#include "rules/events/engine.h"
#include "rules/game/hero_pack.h"
#include "rules/game/map_refs.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/hook/stream.h"
#include "rules/save/files.h"
#include "rules/save/save_in.h"
#include "rules/save/writers.h"
#include "rules/triggers/runner.h"
#include "rules/world/marks.h"
#include "rules/world/rng.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace rules::save {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Version 0 is refused as well as anything newer than this build writes.
bool version_ok(std::uint32_t v) {
    return v >= 1 && v <= FORMAT_VERSION;
}

SaveError version_error(std::uint32_t v) {
    SaveError e = SaveError::of(SaveError::Kind::Version);
    e.version = v;
    return e;
}

SaveError does_not_fit(std::string text) {
    return SaveError{SaveError::Kind::DoesNotFit, std::move(text)};
}

// Carries both what the content lacks and the mod the save was made with, so the message can draw
// on either.
SaveError needs_mod(const SaveMeta& meta, map_refs::Unknown unknown) {
    SaveError e{SaveError::Kind::NeedsMod, meta.name};
    e.unknown = std::move(unknown);
    e.save_mod = meta.mod;
    return e;
}

// The plant layer of the built-in world, laid out as a map file's would be.
std::vector<std::uint16_t> demo_plant_layer(const map::TileMap& map) {
    // The layer is wider and taller than the map: a 64 by 64 map gets 72 columns and 66 rows, 4752
    // cells. The arithmetic is 64-bit and held at 0, so odd sizes cannot give a negative length.
    const std::int64_t stride = std::max<std::int64_t>(std::int64_t{map.width} + 8, 0);
    const std::int64_t rows = std::max<std::int64_t>(std::int64_t{map.height} + 2, 0);
    std::vector<std::uint16_t> layer(static_cast<std::size_t>(stride * rows), 0);
    for (const map::MapObject& o : map.objects) {
        // Objects of kinds 1 to 8 and those left of or above the map leave their cell at 0.
        if (o.x < 0 || o.y < 0 || (o.kind >= 1 && o.kind <= 8)) continue;
        const std::int64_t index = std::int64_t{o.y} * stride + o.x;
        if (index >= static_cast<std::int64_t>(layer.size())) continue;
        // Kind in the high byte, number in the low one: kind 9, number 5 gives 2309. On a 64 wide
        // map the object at x 3, y 2 goes to cell 2 * 72 + 3 = 147. Of two objects on one cell the
        // later one stays.
        layer[static_cast<std::size_t>(index)] =
            static_cast<std::uint16_t>(o.kind * 256 + o.number);
    }
    return layer;
}

// What a scenario gives a load.
struct Rebuilt {
    // Moved into the saved world by restore_statics, so sizes and locations must be read from it
    // before that.
    world::World world;
    // Together with the army count this feeds the load-time draws, so both must match what the
    // scenario gives or the random state differs.
    std::vector<std::uint16_t> plants;
    std::size_t armies = 0;
    std::shared_ptr<const content::Content> content;
    // None for the built-in world, whose saves may therefore hold no script.
    std::optional<events::EventEngine> events;
    // Set only for a package game.
    std::shared_ptr<const triggers::Story> story;
    // Set only for a map game, to the bytes whose hash matched the save.
    std::shared_ptr<const Bytes> map_bytes;
};

SaveResult<Rebuilt> from_map_scenario(const SaveMeta& meta, const ka::kam::Scenario& scenario,
                                      std::shared_ptr<const content::Content> content) {
    // Checked before anything is built, so World::from_scenario only meets ids that the content
    // knows.
    if (auto unknown = map_refs::unknown(scenario, *content); !unknown.empty()) {
        return base::err(needs_mod(meta, std::move(unknown)));
    }
    // The members in braces are evaluated from left to right: the world is built from *content
    // before the pointer is moved into its own member. Reordering the members of Rebuilt could
    // break this.
    Rebuilt r{world::World::from_scenario(scenario, *content),
              rng::plant_layer(static_cast<std::int32_t>(scenario.header.width),
                               static_cast<std::int32_t>(scenario.header.height), scenario.objects),
              scenario.armies.size(),
              std::move(content),
              events::EventEngine::create(scenario),
              nullptr,
              nullptr};
    return r;
}

// A map file's bytes under the map bound, never waiting on a pipe, or the
// reader's reason.
base::Result<Bytes, std::string> read_file(const std::filesystem::path& path) {
    auto bytes = ka::kam::read_map_file(path);
    if (bytes) return std::move(*bytes);
    // For a system error only its own text is passed on, since SaveError::io stores just that;
    // other errors give their full message.
    if (const auto* io = std::get_if<ka::KaError::Io>(&bytes.error().detail()))
        return base::err(io->error);
    return base::err(bytes.error().message());
}

SaveResult<Rebuilt> rebuild_map(const SaveMeta& meta, const MapRef& ref,
                                const std::shared_ptr<const Bytes>& embedded,
                                const LoadInstall& install) {
    std::shared_ptr<const Bytes> bytes;
    const auto maps = ka::install::list_maps(install.dir);
    // Points into `maps`, which lives to the end of the function. If the listing fails it stays
    // null, and only the embedded copy can help.
    const ka::install::MapEntry* entry = nullptr;
    if (maps) {
        const auto it = std::find_if(maps->begin(), maps->end(),
                                     [&](const auto& m) { return m.name == ref.file; });
        if (it != maps->end()) entry = &*it;
    }
    if (entry) {
        auto read = read_file(entry->path);
        // A listed file that cannot be read ends the load here, before the embedded copy is tried;
        // rebuild_listed goes on to the copy instead.
        if (!read) return base::err(SaveError::io(std::move(read.error())));
        // The name alone proves nothing: the saved state fits only the exact map it was played on,
        // so a file with another hash is passed over.
        if (fnv1a(*read) == ref.hash) bytes = std::make_shared<const Bytes>(std::move(*read));
    }
    if (!bytes && embedded && fnv1a(*embedded) == ref.hash) {
        bytes = std::make_shared<const Bytes>(*embedded);
    }
    if (!bytes) {
        // Neither source had the saved hash. The kind tells the player which case it is: the name
        // is listed with other content, or not listed at all.
        return base::err(
            SaveError{entry ? SaveError::Kind::MapChanged : SaveError::Kind::MapMissing, ref.file});
    }
    const auto scenario = ka::kam::Scenario::from_file_bytes(*bytes);
    if (!scenario) return base::err(does_not_fit(scenario.error().message()));
    auto r = from_map_scenario(meta, *scenario, install.content);
    if (r) r->map_bytes = std::move(bytes);
    return r;
}

// A map game without an install, on the base content as it was started: the
// bytes of the listed file of the saved name, else the embedded copy, each
// only with the saved hash. A map not found, or one naming what the base
// content lacks, needs the install.
SaveResult<Rebuilt> rebuild_listed(const SaveMeta& meta, const MapRef& ref,
                                   const std::shared_ptr<const Bytes>& embedded,
                                   const std::vector<ka::install::MapEntry>& listed,
                                   std::shared_ptr<const content::Content> base) {
    std::shared_ptr<const Bytes> bytes;
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const auto& m) { return m.name == ref.file; });
    if (it != listed.end()) {
        // An unreadable file leaves the embedded copy.
        if (auto read = read_file(it->path); read && fnv1a(*read) == ref.hash)
            bytes = std::make_shared<const Bytes>(std::move(*read));
    }
    if (!bytes && embedded && fnv1a(*embedded) == ref.hash) {
        bytes = std::make_shared<const Bytes>(*embedded);
    }
    // Without an install a changed map and a missing one are not told apart; both ask for the
    // install.
    if (!bytes) return base::err(SaveError::of(SaveError::Kind::NeedsInstall));
    const auto scenario = ka::kam::Scenario::from_file_bytes(*bytes);
    if (!scenario) return base::err(does_not_fit(scenario.error().message()));
    if (!map_refs::unknown(*scenario, *base).empty())
        return base::err(SaveError::of(SaveError::Kind::NeedsInstall));
    auto r = from_map_scenario(meta, *scenario, std::move(base));
    if (r) r->map_bytes = std::move(bytes);
    return r;
}

SaveResult<Rebuilt> rebuild_pack(const SaveMeta& meta, const PackRef& ref,
                                 const LoadInstall& install) {
    const auto& pack = install.pack;
    // The id and version must both match the open package. Another version counts as another
    // package, even with the same content.
    if (!pack || pack->id != ref.id || pack->version != ref.version) {
        return base::err(SaveError{SaveError::Kind::NeedsPackage, ref.id + " " + ref.version});
    }
    // The package is open, but edited since the save or without its map.
    if (pack->content_hash != ref.hash || pack->map != ref.map || !pack->scenario) {
        return base::err(SaveError{SaveError::Kind::PackageChanged, ref.id + " " + ref.version});
    }
    // A package without content of its own is played on the install's.
    auto r =
        from_map_scenario(meta, *pack->scenario, pack->content ? pack->content : install.content);
    // Only carried along here; restore attaches it once the world and the events are in place.
    if (r) r->story = pack->story;
    return r;
}

SaveResult<Rebuilt> rebuild(const SaveMeta& meta, const std::shared_ptr<const Bytes>& embedded,
                            std::shared_ptr<const content::Content> base,
                            const std::optional<LoadInstall>& install,
                            const std::vector<ka::install::MapEntry>& listed) {
    // The built-in world needs only the base content, so the install, the embedded map and the
    // listed files are not looked at.
    if (std::holds_alternative<Demo>(meta.scenario)) {
        world::World w = world::World::standard(*base);
        std::vector<std::uint16_t> plants = demo_plant_layer(w.map);
        // Inactive armies count too, and the count is taken before the world is moved into the
        // result.
        const std::size_t n = w.armies.size() + w.inactive.size();
        return Rebuilt{std::move(w), std::move(plants), n,      std::move(base),
                       std::nullopt, nullptr,           nullptr};
    }
    if (!install) {
        if (const auto* map = std::get_if<MapRef>(&meta.scenario))
            return rebuild_listed(meta, *map, embedded, listed, std::move(base));
        return base::err(SaveError::of(SaveError::Kind::NeedsInstall));
    }
    if (const auto* map = std::get_if<MapRef>(&meta.scenario)) {
        return rebuild_map(meta, *map, embedded, *install);
    }
    // The other two kinds are handled above, so the get cannot throw. A new kind of scenario needs
    // a branch before this line.
    return rebuild_pack(meta, std::get<PackRef>(meta.scenario), *install);
}

// The content of the game's formation.
std::shared_ptr<const content::Content> formed(std::shared_ptr<const content::Content> c,
                                               bool wide) {
    // The content is copied only when its formation differs. Content without six columns stays as
    // it is for a game that is not wide; content with six stays when three_rows() equals `wide`.
    // In the other cases a copy is made, with 6 for a wide game and 4 otherwise.
    const bool six = c->columns() == 6;
    if ((!six && wide) || (six && c->three_rows() != wide)) {
        return std::make_shared<const content::Content>(c->with_formation(true, wide ? 6 : 4));
    }
    return c;
}

// The slot rule: the slot already holding the spell, else the first empty
// one; false when all four hold other spells.
bool give_spell(std::array<std::optional<units::SpellSlot>, 4>& slots, std::uint32_t spell,
                std::uint64_t until) {
    // The search for the same spell comes first, so that a spell already held gets its new end
    // time and does not take a second slot.
    auto it = std::find_if(slots.begin(), slots.end(),
                           [&](const auto& s) { return s && s->spell == spell; });
    if (it == slots.end()) {
        it = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s; });
    }
    if (it == slots.end()) return false;
    *it = units::SpellSlot{spell, until};
    return true;
}

void apply_effects(const std::vector<magic::ActiveSpell>& effects, std::uint64_t fallback,
                   std::vector<units::Unit>& targets) {
    for (const auto& e : effects) {
        // An effect saved without an end lasts until the fallback time.
        const std::uint64_t until = e.until.value_or(fallback);
        // A leader effect reaches the first unit only, and none when the list is empty. A spell
        // that finds all four slots taken by others is dropped without notice.
        const std::size_t n = e.leader ? std::min<std::size_t>(1, targets.size()) : targets.size();
        for (std::size_t i = 0; i < n; ++i) give_spell(targets[i].spells, e.spell, until);
    }
}

}  // namespace

void renumber_old_demo(game::Game& game, const world::World& fresh) {
    auto& saved = game.world.locations;
    // Applies only to the built-in world with as many locations as the fresh one, since the ids
    // are handed over by position. A world with fewer than two locations is left alone.
    if (!fresh.demo || saved.size() != fresh.locations.size() || saved.size() < 2) return;
    const auto zero = [](const world::Location& l) { return l.id == 0; };
    // Old numbering shows as every saved id being 0. Once the ids are set the test fails, so a
    // second call changes nothing; a fresh world with a zero id could not supply distinct ones.
    if (!std::all_of(saved.begin(), saved.end(), zero) ||
        std::any_of(fresh.locations.begin(), fresh.locations.end(), zero))
        return;
    for (std::size_t i = 0; i < saved.size(); ++i) saved[i].id = fresh.locations[i].id;
    // The distance is the larger of the two axis differences: from (10, 10) the anchor (13, 11) is
    // 3 away and (12, 14) is 4, so the first wins. On a tie the earlier location stays.
    const auto nearest = [&](const chronicle::Tile& at) {
        std::uint16_t best = saved.front().id;
        std::int64_t best_distance = INT64_MAX;
        for (const world::Location& l : saved) {
            const std::int64_t dx = std::abs(std::int64_t{l.anchor.first} - at.first);
            const std::int64_t dy = std::abs(std::int64_t{l.anchor.second} - at.second);
            if (std::max(dx, dy) < best_distance) {
                best_distance = std::max(dx, dy);
                best = l.id;
            }
        }
        return best;
    };
    for (chronicle::Chapter& chapter : game.chronicle.chapters) {
        for (chronicle::Entry& entry : chapter.entries) {
            auto* battle = std::get_if<chronicle::Battle>(&entry.kind);
            if (!battle || !battle->foe) continue;
            auto* garrison = std::get_if<chronicle::Garrison>(&*battle->foe);
            // A chronicle entry with garrison id 0 no longer says which location it meant, so the
            // one nearest to the tile of the battle is taken. The new ids must already be set, as
            // nearest() returns them.
            if (garrison && garrison->location == 0) garrison->location = nearest(battle->at);
        }
    }
}

SaveResult<std::pair<SaveMeta, game::Game>> decode(std::string_view bytes) {
    auto text = unpack(bytes);
    if (!text) return base::err(std::move(text.error()));
    // The header is read alone first, so a save from a newer version is reported as such and not
    // as damaged when its game has an unfamiliar shape.
    auto meta = read_meta_json(*text);
    if (!meta) return base::err(std::move(meta.error()));
    if (!version_ok(meta->version)) return base::err(version_error(meta->version));
    auto in = read_save_json(*text);
    if (!in) return base::err(std::move(in.error()));
    game::Game game = std::move(in->game);
    const auto keep_xp = keep_xp_in(*text);
    // Pending both when the value cannot be read from the text and when the text holds none.
    game.keep_xp_pending = !keep_xp || !keep_xp->has_value();
    if (game.run_mark) game.run_mark = marks::regrade(*game.run_mark);
    // Bytes in the built game do not count; the map is taken only from the save's "map" member
    // below.
    game.map_bytes = nullptr;
    if (in->map) {
        const auto copy = base64_decode(*in->map);
        // One bad character fails the whole save, as the decoder takes only strict base64.
        if (!copy) return base::err(SaveError::damaged("the save's map is not base64"));
        game.map_bytes = std::make_shared<const Bytes>(copy->begin(), copy->end());
    }
    return std::pair<SaveMeta, game::Game>{std::move(in->meta), std::move(game)};
}

SaveResult<game::Game> restore(const SaveMeta& meta, game::Game game,
                               std::shared_ptr<const content::Content> base,
                               const std::optional<LoadInstall>& install,
                               const std::vector<ka::install::MapEntry>& listed) {
    // 1-3
    if (!version_ok(meta.version)) return base::err(version_error(meta.version));
    recording::hook::EngineScope engine;
    game.replay = meta.replay;
    // Taken out of the game because these bytes are not checked yet; the bytes whose hash matched
    // are put back further down.
    const std::shared_ptr<const Bytes> embedded = std::exchange(game.map_bytes, nullptr);

    // 4-5: the scenario, and the ids of the saved game.
    auto rebuilt = rebuild(meta, embedded, std::move(base), install, listed);
    if (!rebuilt) return base::err(std::move(rebuilt.error()));
    Rebuilt& r = *rebuilt;
    if (auto unknown = map_refs::unknown_in_game(game, *r.content); !unknown.empty()) {
        // A map game on the base content: what it lacks is the install's.
        if (!install && std::holds_alternative<MapRef>(meta.scenario))
            return base::err(SaveError::of(SaveError::Kind::NeedsInstall));
        return base::err(needs_mod(meta, std::move(unknown)));
    }

    // 6-9: the fixed parts of the world and the events, the story.
    if (game.fog.width != r.world.map.width || game.fog.height != r.world.map.height) {
        return base::err(does_not_fit(std::string(i18n::tr("the map's size differs"))));
    }
    // Read now because the world is moved away two steps below, and the draws still need the
    // width.
    const std::int32_t width = r.world.map.width;
    // Has to run before the move, as it copies the ids from the fresh world's locations, and
    // before restore_statics joins the two worlds.
    if (std::holds_alternative<Demo>(meta.scenario)) renumber_old_demo(game, r.world);
    if (auto laid = game.world.restore_statics(std::move(r.world)); !laid) {
        return base::err(does_not_fit(std::move(laid.error())));
    }
    // A game with a script needs a scenario with events to take the fixed parts from. Without a
    // script the rebuilt events are simply not used.
    if (game.script) {
        if (!r.events)
            return base::err(does_not_fit(std::string(i18n::tr("events saved for the demo"))));
        if (auto laid = (*game.script)->restore_statics(std::move(*r.events)); !laid) {
            return base::err(does_not_fit(std::move(laid.error())));
        }
    }
    if (r.story) triggers::attach_story(game, r.story);

    // 10-11: the load-time draws and the map events' seed.
    const rng::SaveLoad draws = rng::Rng::save_load_draws(width, r.plants, r.armies);
    game.rng = draws.rng;
    // The sum is formed in 64 bits and clamped, so a negative draw cannot wrap: with draws.music
    // at -100000 the sum is -10000 and the wait becomes 0.
    game.music_wait = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(std::int64_t{90000} + draws.music, 0, UINT32_MAX));
    // The game start sets this thread's PATCH (from the recording's next start
    // during playback): a load that fails after it puts both back.
    const battle::PatchGlobals patch_before = battle::PATCH.slot();
    recording::hook::Hook& hook = recording::hook::HOOK.slot();
    std::optional<std::pair<std::uint32_t, recording::stream::PatchWords>> start_before;
    // A copy of the start about to be used, taken before game_start, so that undo_start can put it
    // back at the front of the queue.
    if (hook.playback && !hook.playback->starts.empty())
        start_before = hook.playback->starts.front();
    game.event_rng = recording::hook::game_start(true);
    // Every failing return after game_start has to call this first, or the thread keeps the patch
    // of a game that was never loaded.
    const auto undo_start = [&] {
        battle::PATCH.slot() = patch_before;
        if (start_before && hook.playback) hook.playback->starts.push_front(*start_before);
    };

    // 12-14: the content, the origin, the world AI and older saves' spells.
    game.content = std::make_shared<const content::Content>(
        formed(r.content, game.wide_row)->with_experimental(game.experimental));
    game.origin = meta.scenario;
    game.map_bytes = std::holds_alternative<MapRef>(meta.scenario) ? r.map_bytes : nullptr;
    game::reseat_all(game);
    // The flag is false for versions 1 to 3 and true from 4 on.
    ai::ai_init(game, meta.version >= 4);
    ai::set_idle_offsets(game, draws.offsets);
    // Versions 1 to 6 kept spells as effects on the squad and the armies; newer saves skip this
    // step.
    if (meta.version <= 6) migrate_spells(game);

    // 15-18: the chronicle, the squad's pay, the held item, the hero.
    const std::uint64_t now = game.clock.whole();
    game.chronicle.begin_after_load(game.journal.chapter_heading(game.journal.chapter), now);
    for (auto& u : game.squad) {
        // A unit with 0 has no pay time recorded, and the load time is entered for it; other units
        // keep theirs.
        if (u.last_paid == 0) u.last_paid = now;
    }
    items::drop_held(game);
    // An empty squad means there is no hero to play, so the loaded game is refused and the
    // thread's start state put back.
    if (game.squad.empty()) {
        undo_start();
        return base::err(does_not_fit(std::string(i18n::tr("no hero"))));
    }
    return game;
}

SaveResult<game::Game> load(const std::filesystem::path& path,
                            std::shared_ptr<const content::Content> base,
                            const std::optional<LoadInstall>& install,
                            const std::vector<ka::install::MapEntry>& listed) {
    // The save asked for may still be in the queue of writes; reading before it is finished could
    // miss the file or find its older content.
    finish_pending_writes();
    auto bytes = read_save(path);
    if (!bytes) return base::err(SaveError::io(bytes.error().text()));
    // Qualified: another file of the library batch has a decode of its own.
    auto decoded = ::rules::save::decode(*bytes);
    if (!decoded) return base::err(std::move(decoded.error()));
    return restore(decoded->first, std::move(decoded->second), std::move(base), install, listed);
}

void migrate_spells(game::Game& game) {
    // The end time for effects saved without one. Without a map_start and with start_day 2 it is 2
    // * 1440 + 156588 = 159468.
    const std::uint64_t fallback =
        game.map_start.value_or(game.start_day * 1440) + std::uint64_t{156588};
    // The exchange empties the old list, so the effects cannot be applied a second time.
    apply_effects(std::exchange(game.effects, {}), fallback, game.squad);
    const auto migrate = [&](world::Army& army) {
        // The name of an army passes to its first troop, unless that one has a name of its own.
        // The old field is cleared in either case.
        const std::uint8_t named = std::exchange(army.named, 0);
        if (!army.troops.empty() && named != 0 && army.troops.front().named == 0) {
            army.troops.front().named = named;
        }
        // The list is cleared even when the army has no troops to take the spells.
        const std::vector<magic::ActiveSpell> effects = std::exchange(army.effects, {});
        if (effects.empty() || army.troops.empty()) return;
        // apply_effects works on units while an army holds troops, so each troop gets a temporary
        // unit in the same order. Only the spell slots are copied back, by index; the computed
        // stats are thrown away.
        std::vector<units::Unit> units;
        units.reserve(army.troops.size());
        for (const auto& t : army.troops)
            units.push_back(game::troop_unit_stats(*game.content, t).first);
        apply_effects(effects, fallback, units);
        for (std::size_t i = 0; i < units.size(); ++i) army.troops[i].spells = units[i].spells;
    };
    for (auto& a : game.world.armies) migrate(a);
    // Inactive armies are converted too, so that no army keeps effects in the old form.
    for (auto& a : game.world.inactive) migrate(a);
}

}  // namespace rules::save
