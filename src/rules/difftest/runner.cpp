/*
 * Plays one action at a time on a held game and reports failure as a message. An action is routed
 * to its handler, which changes the game, the shown screen or the dialog queue and logs cues;
 * settling then runs the game on until it needs input, so handlers start a walk, wait or battle
 * without finishing it. A new game is built and checked in full before the held one is replaced,
 * so a failed start leaves the earlier game in place. An input made at the wrong moment becomes a
 * note and the run goes on.
 */
#include "rules/difftest/runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/num.h"
#include "ka/install.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/day/buildings.h"
#include "rules/day/wait.h"
#include "rules/difftest/names.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/items/items.h"
#include "rules/save/format.h"
#include "rules/script/campaign.h"
#include "rules/script/run.h"
#include "runtime/translate.h"

namespace difftest {

namespace {

using rules::world::LocationKind;

// The result is a view into the caller's text, so that text must outlive it. Text of nothing but
// white space comes back empty.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The install map a stem names: the first of that exact name, else the one
// map (not a translated copy) whose name begins with it.
const ka::install::MapEntry* find_map(const ka::install::KaInstall& install,
                                      std::string_view stem) {
    // The exact pass comes first so that a name which also begins another name can still be
    // reached. With maps "Isle" and "Isle 2", the stem "Isle" gives the first, while "Isl" fits
    // both and gives null.
    for (const auto& m : install.maps) {
        if (m.name == stem) return &m;
    }
    const ka::install::MapEntry* found = nullptr;
    for (const auto& m : install.maps) {
        if (!std::string_view(m.name).starts_with(stem)) continue;
        // A translated copy is passed over before the count, or it would make its own source map
        // ambiguous.
        if (translate::job::is_translated_file(m.path.filename())) continue;
        // A second match gives null instead of whichever map happens to be listed first. An empty
        // stem begins every name, so it succeeds here just when one untranslated map is installed.
        if (found) return nullptr;
        found = &m;
    }
    return found;
}

// A carried unit of a kind at a level, at full hit points.
rules::units::Unit carried_unit(const rules::content::Content& content, std::uint32_t kind,
                                std::int32_t level, rules::formation::Slot slot) {
    rules::units::Unit u =
        rules::units::Unit::make(content, rules::content::UnitId(kind), slot.row, slot.col);
    // The level is set before the stats are rebuilt, because the rebuild is handed the unit as it
    // then stands.
    u.level = level;
    u.xp = 0;
    // The floor of 1 keeps a unit with no hits in its stats alive; a squad with no unit above 0
    // ends the game in settling.
    u.hp = std::max(1, rules::items::rebuild_stats(content, u, {})[ka::data::Stat::Hits]);
    return u;
}

// The carry-over record of a carried new game; a message for an id the
// content does not know.
base::Result<rules::script::NextMap, std::string> next_map_of(
    const rules::content::Content& content, const Carry& carry, std::uint8_t hero,
    std::string_view map_name) {
    // All ids are checked before anything is built, so the casts and lookups further down meet
    // known ids. The hero number serves as a unit id here and, less one, as the hero class.
    if (!content.try_unit(rules::content::UnitId(hero))) {
        return base::unexpected(fmt::format("carry: no unit {}", hero));
    }
    for (const auto& [kind, level] : carry.units) {
        // The sign is tested before the cast, since −1 would turn into 4294967295 as an unsigned
        // id.
        if (kind < 0 ||
            !content.try_unit(rules::content::UnitId(static_cast<std::uint32_t>(kind)))) {
            return base::unexpected(fmt::format("carry: no unit {}", kind));
        }
    }
    for (const std::int32_t id : carry.pack) {
        if (id < 0 || !content.try_item(rules::content::ItemId(static_cast<std::uint32_t>(id)))) {
            return base::unexpected(fmt::format("carry: no item {}", id));
        }
    }

    const rules::formation::Formation f{content.three_rows(), content.columns()};
    rules::script::NextMap next;
    next.experimental = rules::content::ExperimentalRules{};
    next.name = std::string(map_name);
    next.fame = false;
    next.hero_items = true;
    next.hero_class =
        rules::content::HeroClass(static_cast<rules::content::HeroClass::Value>(hero - 1));
    // Carried levels are one below the unit's own: a missing hero level counts as 0 and gives
    // level 1, and 4 gives 5. The sum is done in 64 bits so that the largest 32-bit level cannot
    // overflow before it is narrowed.
    const std::int32_t hero_level = carry.hero_level.value_or(0);
    next.hero =
        carried_unit(content, hero, base::sat_narrow<std::int32_t>(std::int64_t{hero_level} + 1),
                     {rules::formation::Row::Front, static_cast<std::uint8_t>(f.cols / 2)});
    next.hero.wage_kind = rules::content::WageKind::Leader;

    if (!carry.units.empty()) {
        // The hero's slot is taken from the start and each unit's slot is added once found, so no
        // two units share a place.
        std::vector<rules::formation::Slot> taken{next.hero.slot};
        const auto order = f.col_order();
        std::vector<rules::units::Unit> army;
        for (std::size_t i = 0; i < carry.units.size(); ++i) {
            const auto slot = f.first_free(taken, order);
            // When the formation is full the remaining units are left out, so the order of the
            // list decides who comes along.
            if (!slot) break;
            taken.push_back(*slot);
            const auto [kind, level] = carry.units[i];
            rules::units::Unit u =
                carried_unit(content, static_cast<std::uint32_t>(kind),
                             base::sat_narrow<std::int32_t>(std::int64_t{level} + 1), *slot);
            // This list runs beside the units by index and may be shorter; a missing entry counts
            // as 0, an unnamed unit, which is paid as a recruit. A nonzero entry marks the unit as
            // one given by an event.
            const std::uint8_t named = i < carry.named.size() ? carry.named[i] : 0;
            if (named != 0) {
                u.named = named;
                u.from_event = true;
                u.wage_kind = rules::content::WageKind::Event;
            } else {
                u.wage_kind = rules::content::WageKind::Recruit;
            }
            army.push_back(std::move(u));
        }
        next.army = std::move(army);
    }
    // The book counts only together with a hero level. With a level and no spells an empty list is
    // still set, unlike an empty pack, which leaves the inventory at its default.
    if (carry.hero_level) {
        std::vector<std::uint8_t> spells;
        for (const std::int32_t id : carry.book) spells.push_back(static_cast<std::uint8_t>(id));
        next.spells = std::move(spells);
    }
    if (!carry.pack.empty()) {
        rules::pack::Pack pack;
        for (const std::int32_t id : carry.pack) {
            pack.add(rules::content::ItemId(static_cast<std::uint32_t>(id)));
        }
        next.inventory = std::move(pack);
    }
    next.gold = carry.gold;
    next.mana = carry.mana;
    for (const auto& flag : carry.flags) next.flags += flag;
    return next;
}

void reveal_all(rules::fog::Fog& fog) {
    // The |= evaluates the mark for each cell even once something has changed; a short-circuiting
    // || would stop marking after the first change. The generation is renewed just when a cell did
    // change.
    bool changed = false;
    for (std::int32_t y = 0; y < fog.height; ++y) {
        for (std::int32_t x = 0; x < fog.width; ++x) changed |= fog.mark(x, y);
    }
    if (changed) fog.generation = rules::fog::FogGeneration::fresh();
}

}  // namespace

// The two endings go in a fixed order: "a.kam.KAm" becomes "a", but "a.KAm.kam" stops at "a.KAm".
// The match is case-sensitive, and white space before an ending stays, as trimming is done first.
std::string_view map_stem(std::string_view map) {
    std::string_view s = trim(map);
    while (s.ends_with(".KAm")) s.remove_suffix(4);
    while (s.ends_with(".kam")) s.remove_suffix(4);
    return s;
}

// Sounds, animations and music share one log, so the order of these calls in a handler is the
// order of the recorded cues.
void Runner::sfx(std::string_view name) {
    av.push(av::AvKind::Sfx, name);
}
void Runner::anim(std::string_view name, std::optional<std::string> text) {
    av.push(av::AvKind::Anim, name, std::move(text));
}
void Runner::music(std::string_view name) {
    av.push(av::AvKind::Music, name);
}

// The hero's position is turned into a map tile first. A game must be held.
std::string Runner::hero_cell() const {
    const auto t = game->world.map.tile_at(game->pos.first, game->pos.second);
    return fmt::format("{},{}", t.x, t.y);
}

std::uint8_t Runner::chord_number() {
    // The remainder plus one picks one of three sounds: a chord value of 7 gives 2.
    return static_cast<std::uint8_t>(rules::game::event_chord(*game) % 3 + 1);
}

void Runner::note(std::string text) {
    notes.push_back(std::move(text));
}

base::Result<void, std::string> Runner::apply(const Action& action) {
    // A new game settles by itself, so it returns here and skips the settling below. It is also
    // the one action allowed without a game; past the next check the handlers may use the game
    // freely.
    if (const auto* n = std::get_if<NewGame>(&action)) return new_game(*n);
    if (!game) return base::unexpected(std::string("no game: the list must start with new_game"));
    // The branch is picked by type at compile time. A type without a branch falls through in
    // silence, so a newly added action would compile and merely settle.
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ClickMap>) {
                click(a.x, a.y);
            } else if constexpr (std::is_same_v<A, Wait>) {
                wait(a.hours);
            } else if constexpr (std::is_same_v<A, Key>) {
                // Key names are compared exactly, case included, and lead to the same handlers as
                // the matching actions. An unknown key is noted and does not end the run.
                if (a.key == "1") {
                    wait(1);
                } else if (a.key == "4") {
                    wait(4);
                } else if (a.key == "Enter" || a.key == "Return" || a.key == "space" ||
                           a.key == "Space") {
                    ok();
                } else if (a.key == "Esc" || a.key == "Escape") {
                    close_building();
                } else {
                    note(fmt::format("key {}: not applied", a.key));
                }
            } else if constexpr (std::is_same_v<A, Answer>) {
                answer(a.yes);
            } else if constexpr (std::is_same_v<A, Ok>) {
                ok();
            } else if constexpr (std::is_same_v<A, BattleAuto>) {
                battle_auto();
            } else if constexpr (std::is_same_v<A, BattleAct>) {
                battle_act(a.side, a.row, a.col);
            } else if constexpr (std::is_same_v<A, BattlePass>) {
                battle_pass();
            } else if constexpr (std::is_same_v<A, Buy>) {
                buy(a.slot);
            } else if constexpr (std::is_same_v<A, Sell>) {
                sell(a.slot);
            } else if constexpr (std::is_same_v<A, Hire>) {
                hire(a.slot);
            } else if constexpr (std::is_same_v<A, Heal>) {
                heal(a.unit, false);
            } else if constexpr (std::is_same_v<A, Resurrect>) {
                heal(a.unit, true);
            } else if constexpr (std::is_same_v<A, Learn>) {
                learn(a.slot);
            } else if constexpr (std::is_same_v<A, Take>) {
                take(a.slot);
            } else if constexpr (std::is_same_v<A, Cast>) {
                cast(a.slot, a.army);
            } else if constexpr (std::is_same_v<A, Equip>) {
                equip(a.slot, a.unit);
            }
            // Snapshot plays nothing; NewGame was taken above.
        },
        action);
    // Settling follows refused inputs and snapshots too. From here the result is success, because
    // refusals are reported through notes.
    settle();
    return {};
}

base::Result<void, std::string> Runner::new_game(const NewGame& action) {
    using rules::game::Game;
    // The range is checked first because the class index below and the carry-over record both
    // subtract one from the hero number.
    if (action.hero < 1 || action.hero > 3) {
        return base::unexpected(fmt::format("hero {}: 1, 2 or 3", action.hero));
    }
    const std::uint8_t hero_class = static_cast<std::uint8_t>(action.hero - 1);
    const std::string_view stem = map_stem(action.map);
    std::optional<Game> fresh;
    std::string name;
    std::optional<ka::kam::Scenario> loaded;
    if (stem == "demo") {
        // This content belongs to the demo game alone and stays out of the cache, which holds the
        // install's content.
        auto content =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        fresh = rules::game::new_game(std::move(content), hero_class);
        name = "demo";
    } else {
        if (!install) {
            return base::unexpected(fmt::format("map {}: no install, only the demo", action.map));
        }
        const ka::install::MapEntry* entry = find_map(*install, stem);
        // Null stands for both no match and several matches, hence the wording of the message.
        if (!entry) {
            return base::unexpected(
                fmt::format("map {}: not in the install (or not one map)", action.map));
        }
        // The file read once: the game is parsed from the bytes it keeps.
        auto ref = rules::save::of_map(entry->path, entry->name);
        if (!ref) return base::unexpected(fmt::format("map {}: {}", action.map, ref.error()));
        auto scenario = ka::kam::Scenario::from_file_bytes(ref->second);
        if (!scenario) {
            return base::unexpected(
                fmt::format("map {}: {}", action.map, scenario.error().message()));
        }
        // The content is built once and shared by later games of this runner. The cache does not
        // record which install it came from, so the install must stay the same.
        if (!content_cache) {
            content_cache = std::make_shared<const rules::content::Content>(
                rules::content::Content::from_ka(*install));
        }
        if (!action.carry) {
            auto made = rules::game::from_scenario(content_cache, *scenario, hero_class);
            if (!made) {
                return base::unexpected(made.error().text(scenario->title));
            }
            fresh = std::move(*made);
        } else {
            auto next = next_map_of(*content_cache, *action.carry, action.hero, entry->name);
            if (!next) return base::unexpected(fmt::format("map {}: {}", action.map, next.error()));
            auto made = rules::script::from_campaign(content_cache, *scenario, *next);
            if (!made) {
                return base::unexpected(made.error().text(scenario->title));
            }
            fresh = std::move(*made);
            if (action.carry->reveal) reveal_all(fresh->fog);
        }
        // The rule variant, copied in without recording.
        fresh->improved_ai = install->options.drain_rule_a;
        // Both halves of the pair are moved out here, so this has to follow the parse that reads
        // the bytes.
        rules::game::set_map(
            *fresh, std::move(ref->first),
            std::make_shared<const std::vector<std::uint8_t>>(std::move(ref->second)));
        name = entry->name + ".KAm";
        // The scenario is given up last, since the builders and their error texts read it. A demo
        // start leaves this empty and so clears the scenario of an earlier game.
        loaded = std::move(*scenario);
    }
    rules::game::set_hero_name(*fresh, "");
    sfx("MainMenuSelect-1");
    sfx("MainMenuPress");
    sfx("InterfaceButtonDown");
    // Hero 1 gives three cues in all, heroes 2 and 3 give five.
    if (action.hero != 1) {
        sfx("MainMenuPress");
        sfx("InterfaceButtonDown");
    }
    // No failure can return past this point. The move also has to come before the reveal cue,
    // which reads the hero's cell from the held game.
    game = std::move(fresh);
    map_name = std::move(name);
    scenario = std::move(loaded);
    anim("reveal", hero_cell());
    // These resets keep a second new game from starting with the dialogs, reveals or window of the
    // first. Notes, cues and the cached content are kept.
    screen.now = Screen::Map{};
    entered_building = false;
    music_change = false;
    gold_on_leaving = false;
    open_tab_now = NO_TAB;
    dialogs.clear();
    shows.clear();
    music_track = 1;
    settle();
    return {};
}

void Runner::click(std::int32_t x, std::int32_t y) {
    // An open building is left first, so a click made from its window acts on the map. A dialog
    // still blocks the click.
    close_building();
    if (!dialogs.empty() || !screen.map()) {
        note(fmt::format("click_map ({}, {}): the map takes no input now", x, y));
        return;
    }
    rules::game::Game& g = *game;
    const rules::map::Tile cell{x, y};
    if (g.location) {
        std::optional<std::size_t> at;
        // A location can be hit through a cell it covers, so that table is asked before the lookup
        // by the cell itself.
        if (const auto it = g.world.covering.find(cell); it != g.world.covering.end()) {
            at = it->second;
        } else {
            at = g.world.location_at(cell);
        }
        // A click on the hero's own location returns in any case and never starts a walk.
        if (at && *at == *g.location && *at < g.world.locations.size()) {
            const rules::world::Location& l = g.world.locations[*at];
            // Ruins fight whatever their attitude; other places fight at 0 or below. A garrisoned
            // castle with attitude 1 is thus not guarded and can open its window.
            const bool guarded = !l.cleared && !l.garrison.empty() &&
                                 (l.kind == LocationKind::Ruins || l.attitude <= 0);
            const bool keep = l.kind == LocationKind::Castle || l.kind == LocationKind::Fort ||
                              l.kind == LocationKind::Ruins;
            // The guard test comes before the tabs, so a held keep or camp gives a battle and not
            // a window. Setting the foe is enough, as settling starts the battle. A cleared camp,
            // or a shipyard with the hero aboard, does nothing.
            if ((keep || (l.kind == LocationKind::Camp && !l.cleared)) && guarded) {
                g.foe = rules::game::Garrison{*at};
            } else if (l.kind == LocationKind::Camp && l.cleared) {
            } else if (l.kind == LocationKind::Shipyard && g.ship && g.ship->aboard) {
            } else if (!rules::town::tabs(l, *g.content).empty()) {
                screen.now = Screen::Building{};
            }
            return;
        }
    }
    if (!rules::game::can_target(g, cell) || cell == rules::game::tile(g)) {
        // The destination is set last, after the cheaper refusals, because that call changes the
        // game. The walk itself happens in settling.
        note(fmt::format("click_map ({}, {}): not a target", x, y));
    } else if (rules::game::set_destination(g, cell)) {
        anim("walk", fmt::format("{},{}", x, y));
    } else {
        note(fmt::format("click_map ({}, {}): no way there", x, y));
    }
}

void Runner::wait(std::uint32_t hours) {
    close_building();
    // A foe already waiting blocks the wait, since its battle has to come first.
    if (!screen.map() || !dialogs.empty() || game->foe) {
        note(fmt::format("wait {}: the map takes no input now", hours));
        return;
    }
    sfx("InterfaceButtonDown");
    rules::game::begin_wait(*game, hours);
    anim("wait", std::to_string(hours));
}

void Runner::answer(bool yes) {
    if (dialogs.empty() || !dialogs.front().question) {
        note("answer: no question shown");
        return;
    }
    rules::game::Game& g = *game;
    // This is read before the dialog closes, because closing removes the front entry.
    const bool offer = dialogs.front().offer;
    close_dialog();
    if (offer) {
        if (yes) {
            using rules::economy::VillageOffer;
            // The offer is examined before it is accepted, as accepting is free to change the
            // game. Three kinds of offer are followed by a plain message, which ok can close.
            const bool told =
                g.offer && g.location && g.offer->first == *g.location &&
                (g.offer->second == VillageOffer::Furs || g.offer->second == VillageOffer::Witch ||
                 g.offer->second == VillageOffer::Innkeeper);
            rules::economy::accept_offer(g);
            if (told) dialogs.push_back(QueuedDialog{.chord = true});
        } else {
            if (rules::economy::decline_offer(g)) gold_on_leaving = true;
            screen.now = Screen::Building{};
        }
    } else {
        handle(rules::script::answer_question(g, yes));
    }
    // The queue is looked at again because the answer may have raised another dialog. In that case
    // the waiting building is entered when the last dialog closes.
    if (dialogs.empty()) handle(rules::game::enter_waiting_building(g));
}

void Runner::ok() {
    // Dialogs come before the building window, so one ok closes one thing: a message over a
    // building takes two.
    if (!dialogs.empty()) {
        if (dialogs.front().question) {
            note("ok: a question is shown (answer it)");
            return;
        }
        close_dialog();
        if (dialogs.empty()) handle(rules::game::enter_waiting_building(*game));
    } else if (screen.building()) {
        close_building();
    } else {
        note("ok: nothing to close");
    }
}

std::optional<View> Runner::into_view(Runner&& runner) {
    if (!runner.game) return std::nullopt;
    // The game is moved out, and a running battle after it, so the runner must not be used
    // afterwards.
    View v{std::move(*runner.game), std::nullopt, runner.screen.building()};
    if (auto* b = runner.screen.battle()) v.battle = std::move(*b);
    return v;
}

}  // namespace difftest
