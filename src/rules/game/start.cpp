/*
 * Builds a playable Game from content and a world, either the built-in demo or a map scenario.
 * Both ways end in with_world, which sets the clock, random state, squad and fog; new_game then
 * adds the hero's gold and spells, while unstarted adds seating, ship, script engine and AI.
 * from_scenario runs the first script step and the automatic promotions on top of unstarted.
 * Seating goes through a throwaway battle that arranges one side. The squad's unit 0 is the hero
 * throughout, and world changes that affect ownership must come before with_world.
 */
#include "rules/game/start.h"

#include "base/num.h"
#include "base/panic.h"
#include "ka/kam.h"
#include "rules/ai/ai.h"
#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/economy/market.h"
#include "rules/events/engine.h"
#include "rules/game/contacts.h"
#include "rules/game/scripts.h"
#include "rules/hook/hook.h"
#include "rules/items/items.h"
#include "rules/world/rng.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <span>
#include <variant>
#include <vector>

namespace rules::game {

// Copies the troop's record into a unit, rebuilds the stats from level and items, and only then
// works out the hit points, which depend on the rebuilt maximum.
std::pair<units::Unit, units::Stats> troop_unit_stats(const content::Content& content,
                                                      const world::Troop& t) {
    units::Unit u;
    u.def = t.unit;
    // A level below 1 counts as 1.
    u.level = std::max(t.level, 1);
    u.xp = t.xp;
    u.items = t.worn;
    u.spells = t.spells;
    u.last_paid = t.last_paid;
    u.slot = t.slot;
    u.unpaid = t.unpaid;
    u.wage_kind = t.kind;
    u.drain = t.drain;
    u.carry = t.carry;
    u.named = t.named;
    u.personal = t.personal;
    const units::Stats stats = items::rebuild_stats(content, u, {});
    // A death time decides that the troop is dead, whatever its damage says.
    if (t.died_at) {
        u.died_at = t.died_at;
        u.hp = 0;
    } else {
        // A troop stores damage, not health: a maximum of 30 with 12 hurt gives 18. Damage above
        // the maximum still leaves 1, so a living troop never becomes a dead unit. The subtraction
        // is done in 64 bits so that it cannot overflow.
        const std::int64_t hp = std::int64_t{stats.max_hp()} - t.hurt;
        u.hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(hp, 1, INT32_MAX));
    }
    return {std::move(u), stats};
}

std::vector<std::pair<std::uint32_t, formation::Slot>> arranged(
    const content::Content& content, std::span<const std::pair<std::uint32_t, units::Unit>> units,
    std::int32_t defence) {
    std::vector<std::pair<std::uint32_t, formation::Slot>> out;
    if (units.empty()) return out;
    // The battle lives only inside this call: it may borrow the content.
    const std::shared_ptr<const content::Content> borrowed(std::shared_ptr<void>{}, &content);
    // Only the player's side is filled; the other gets no units.
    battle::Battle b = battle::Battle::create(borrowed, units, {}, false);
    b.defence[battle::side_of(battle::Team::Player)] = defence;
    battle::auto_arrange(b, battle::Team::Player);
    for (const battle::Fighter& f : b.fighters) {
        // Fighters without a source number cannot be matched to an input unit and are left out.
        if (f.team != battle::Team::Player || !f.source) continue;
        out.emplace_back(*f.source, formation::Slot{static_cast<formation::Row>(f.row), f.col});
    }
    return out;
}

void arrange_troops(const content::Content& content, std::vector<world::Troop>& troops,
                    std::int32_t defence) {
    std::vector<std::pair<std::uint32_t, units::Unit>> pairs;
    for (std::size_t i = 0; i < troops.size(); ++i) {
        if (troops[i].died_at) continue;
        // The number is the index in `troops`, and dead ones leave gaps: with troop 1 dead, 0 and
        // 2 go in, and the slots come back under 0 and 2.
        pairs.emplace_back(static_cast<std::uint32_t>(i),
                           troop_unit_stats(content, troops[i]).first);
    }
    for (const auto& [i, slot] : arranged(content, pairs, defence)) {
        if (i < troops.size()) troops[i].slot = slot;
    }
}

namespace {

// Seats the living units of a list through `arranged`, with defence 0.
template <class List, class Get>
void arrange_units(const content::Content& content, List& list, Get unit_of) {
    // Copies of the units are arranged; only the slot is written back to the list, through the
    // same index.
    std::vector<std::pair<std::uint32_t, units::Unit>> pairs;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const units::Unit& u = unit_of(list[i]);
        // The dead keep their old slot.
        if (u.hp > 0) pairs.emplace_back(static_cast<std::uint32_t>(i), u);
    }
    for (const auto& [i, slot] : arranged(content, pairs, 0)) {
        if (i < list.size()) unit_of(list[i]).slot = slot;
    }
}

// The hero unit of a class: level 1, the kind's hit points (at least 1).
units::Unit hero_unit(const content::Content& content, content::HeroClass hc,
                      formation::Slot slot) {
    units::Unit hero;
    hero.def = hc.hero_unit();
    hero.level = 1;
    hero.hp = std::max(content.unit(hero.def).hits, 1);
    hero.slot = slot;
    hero.wage_kind = content::WageKind::Recruit;
    return hero;
}

}  // namespace

Game with_world(std::shared_ptr<const content::Content> content, world::World world,
                std::vector<units::Unit> squad, std::int32_t col, std::int32_t row) {
    // Must hold before squad[0] is made the leader below.
    base::check(!squad.empty(), "the squad holds the hero");
    Game g;
    g.content = std::move(content);
    g.experimental = g.content->rules();
    g.wide_row = g.content->three_rows() && g.content->columns() == 6;
    // Read now, because the world is moved into the game further down.
    const double start = world.start.minutes;
    const auto whole = clock::whole_minutes(start);
    g.clock = clock::Clock{start};
    // 1440 minutes make a day: a start at minute 3000 is day 2.
    g.start_day = whole / 1440;
    g.map_start = whole;
    g.world = std::move(world);
    g.pos = g.world.map.center(col, row);
    g.location = g.world.location_at({col, row});
    g.event_rng = recording::hook::game_start(0);
    // A fixed seed, set before the music wait draws from it.
    g.rng = rng::Rng{1};
    g.run_mark = marks::RunMark{marks::Level::Green, marks::Honest{}, {}};
    g.squad = std::move(squad);
    g.squad[0].wage_kind = content::WageKind::Leader;
    // Overwrites whatever pay time the units brought, so pay is counted from the start of the
    // game.
    for (auto& u : g.squad) u.last_paid = whole;
    for (auto& l : g.world.locations) {
        // Garrisons of the player's buildings become stationed units. Ownership must be settled
        // before this call, or a building given to him later would keep plain troops.
        if (!std::holds_alternative<world::PlayerOwner>(l.owner) || l.garrison.empty()) continue;
        for (const auto& t : l.garrison) {
            l.stationed.push_back(world::Stationed{troop_unit_stats(*g.content, t).first});
        }
        // Emptied after the conversion, so that no troop exists twice.
        l.garrison.clear();
    }
    for (std::uint64_t i = 0; i < g.world.locations.size(); ++i) {
        const auto& shop = g.world.locations[i].shop;
        // Takes the whole game and an index, so the world must already be in place.
        if (shop && shop->random != 0) economy::restock_market(g, i);
    }
    g.music_wait = 90000u + static_cast<std::uint32_t>(g.rng.random(32768));
    const std::int32_t w = g.world.map.width;
    const std::int32_t h = g.world.map.height;
    // A map without a positive size has no cells; otherwise the product is taken in 64 bits.
    const std::uint64_t cells =
        w < 1 || h < 1 ? 0 : static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    g.fog = fog::Fog{};
    g.fog.width = w;
    g.fog.height = h;
    // One bit per cell in 64-bit words, rounded up: 100 cells need 2 words.
    g.fog.bits.assign(static_cast<std::size_t>((cells + 63) / 64), 0);
    // Off by default; unstarted puts the scenario's own fog in its place.
    g.fog.enabled = false;
    g.fog.generation = fog::FogGeneration::fresh();
    return g;
}

Game new_game(std::shared_ptr<const content::Content> content, std::uint8_t hero_class) {
    const content::HeroClass hc{static_cast<content::HeroClass::Value>(hero_class)};
    world::World w = world::World::standard(*content);
    base::check(!w.locations.empty(), "the demo world has a location");
    // The demo hero starts on the tile of the first location.
    const auto [col, row] = w.locations.front().tile;
    const formation::Formation f = content->formation();
    const auto order = f.col_order();
    // Nothing is taken yet, so this is the first slot in the formation's column order.
    const auto slot = f.first_free({}, order);
    if (!slot) base::panic("empty formation");
    const units::Unit hero = hero_unit(*content, hc, *slot);
    const std::int32_t gold = content->start_gold(hc);
    auto spells = content->start_spells(hc);
    Game g = with_world(content, std::move(w), {hero}, col, row);
    g.gold = gold;
    g.spells = std::move(spells);
    // Archetypes count from 1 and classes from 0: class 2 is archetype 3.
    g.archetype = static_cast<std::uint8_t>(hero_class + 1);
    g.hero_figure = static_cast<std::uint8_t>(hero_class + 1);
    g.origin = save::Demo{};
    g.chronicle.start(g.world.title, g.clock.whole());
    return g;
}

map_refs::Unknown lacking_hero(const content::Content& content, std::uint8_t hero_class) {
    const content::HeroClass hc{static_cast<content::HeroClass::Value>(hero_class)};
    const std::uint32_t id = hc.hero_unit().value;
    // The span points at the local id, which outlives the call.
    return map_refs::collect(std::span(&id, 1), {}, content);
}

map_refs::Unknown lacking(const ka::kam::Scenario& scenario, const content::Content& content,
                          std::optional<std::uint8_t> hero_class) {
    map_refs::Unknown out = map_refs::unknown(scenario, content);
    // Without a chosen class only the scenario itself is checked.
    if (!hero_class) return out;
    const map_refs::Unknown hero = lacking_hero(content, *hero_class);
    if (hero.units.empty()) return out;
    // Inserted at its sorted place so that unique, which only drops neighbours, can remove a
    // repeat: 7 put into 3, 7, 9 gives 3, 7, 7, 9 and then 3, 7, 9. The list must come in sorted.
    out.units.insert(std::upper_bound(out.units.begin(), out.units.end(), hero.units[0]),
                     hero.units[0]);
    out.units.erase(std::unique(out.units.begin(), out.units.end()), out.units.end());
    return out;
}

std::string Refused::text(std::string_view title) const {
    return i18n::fill(i18n::tr("The map «{title}» uses units or items that are not in your "
                               "game ({ids}). It needs a mod, so it cannot be started."),
                      {{"title", title}, {"ids", lacking.text()}});
}

Made unstarted(std::shared_ptr<const content::Content> content, const ka::kam::Scenario& scenario,
               std::uint8_t hero_class) {
    // Stays valid after `content` is moved below, because the game then holds the same object.
    const content::Content& c = *content;
    // Checked before any world is built, so a scenario with unknown units or items goes no
    // further.
    if (map_refs::Unknown unknown = lacking(scenario, c, hero_class); !unknown.empty())
        return base::err(Refused{std::move(unknown)});
    world::World w = world::World::from_scenario(scenario, c);
    const world::HeroStart start = w.hero_start(scenario, c, hero_class);
    // A copy of the first row of relations, given to each starting building.
    const std::array<std::uint8_t, 4> own_relations = w.relations[0];
    for (const std::size_t i : start.start_buildings) {
        // Building numbers outside the world's list are skipped.
        if (i >= w.locations.size()) continue;
        world::Location& l = w.locations[i];
        // Done before with_world, which turns the garrisons of player-owned buildings into
        // stationed units.
        l.owner = world::PlayerOwner{};
        l.faction = 1;
        l.relations = own_relations;
        l.attitude = world::signed_byte(own_relations[0]);
    }
    const content::HeroClass hc{static_cast<content::HeroClass::Value>(hero_class)};
    units::Unit hero = hero_unit(c, hc, start.leader_slot);
    // hero_unit sets only the kind's own hit points; this fills him up by the unit's own rules.
    hero.heal_full(c);
    std::vector<units::Unit> squad{std::move(hero)};
    // The troops follow the hero, who must stay at index 0.
    for (const world::Troop& t : start.troops) squad.push_back(troop_unit_stats(c, t).first);
    const auto col = base::sat_narrow<std::int32_t>(start.x);
    const auto row = base::sat_narrow<std::int32_t>(start.y);

    // The world, squad and content are moved away here; from now on the world is reached through
    // the game.
    Game g = with_world(std::move(content), std::move(w), std::move(squad), col, row);
    g.journal.name_chapter(g.world.title);
    g.chronicle.start(g.world.title, g.clock.whole());

    // Seats the whole squad afresh; the slots set so far are only the starting arrangement.
    arrange_units(c, g.squad, [](units::Unit& u) -> units::Unit& { return u; });
    world::World& wd = g.world;
    for (auto& a : wd.armies) arrange_troops(c, a.troops, 0);
    for (auto& a : wd.inactive) arrange_troops(c, a.troops, 0);
    for (auto& r : wd.respawns) arrange_troops(c, r.army.troops, 0);
    for (auto& l : wd.locations) arrange_troops(c, l.garrison, 0);
    // Player-owned buildings had their garrisons emptied by with_world, so their units are seated
    // here.
    for (auto& l : wd.locations) {
        arrange_units(c, l.stationed, [](world::Stationed& s) -> units::Unit& { return s.unit; });
    }

    // The same paces as a hero step in ships.cpp, chosen by class because the archetype is not set
    // yet.
    const std::uint32_t pace = g.speed_set.value_or(hero_class == 2 ? 4u : 5u);
    const std::uint32_t cost = wd.map.cost(col, row).value_or(0);
    // The cost of the starting cell, capped instead of wrapping: pace 5 on a cell of cost 20 gives
    // 100. Off the map it is 0.
    g.step_base = base::saturating_mul(pace, cost);
    // A hero who starts on surface 1 starts aboard a ship.
    if (wd.map.inside(col, row) && wd.map.surface(col, row) == 1) {
        g.ship = ships::Ship{map::Tile{col, row}, true};
    }

    // Replaces the disabled fog from with_world. It must come before look_around, or it would
    // overwrite any change made there.
    g.fog = fog::for_scenario(wd.map, &scenario, true);
    look_around(g);

    g.pack.cells.assign(start.items.begin(), start.items.end());
    g.spells = start.spells;
    g.gold = start.gold;
    // A negative starting mana counts as 0.
    g.mana = std::max(start.mana, 0);
    g.archetype = static_cast<std::uint8_t>(hero_class + 1);
    g.hero_figure = static_cast<std::uint8_t>(hero_class + 1);
    // Must be in place before from_scenario runs the first script step.
    g.script = Boxed<events::EventEngine>(events::EventEngine::create(scenario));

    const std::vector<std::int32_t> offsets = idle_offsets(scenario, wd.map);
    ai::ai_init(g, false);
    // Set after ai_init, so that the initialisation cannot overwrite the offsets.
    ai::set_idle_offsets(g, offsets);

    // Both stored figures depend on who owns the buildings, so they are taken once the world is
    // settled.
    g.stored_income = stored_income_of(wd);
    g.hero_strength_bd = own_building_defence(g);
    return g;
}

Made from_scenario(std::shared_ptr<const content::Content> content,
                   const ka::kam::Scenario& scenario, std::uint8_t hero_class) {
    Made made = unstarted(std::move(content), scenario, hero_class);
    // A refusal is passed on unchanged, before any script runs.
    if (!made) return made;
    Game& g = *made;
    std::vector<Event> first = scripts().run_script(g);
    // The script's events are added behind any already pending, in their own order.
    g.pending.insert(g.pending.end(), std::make_move_iterator(first.begin()),
                     std::make_move_iterator(first.end()));
    const std::size_t n = g.squad.size();
    // Starts at 1 because the hero is not promoted automatically. The kinds are drawn from the
    // game's rng in squad order, so changing the order changes the outcome.
    for (std::size_t i = 1; i < n; ++i) auto_promote_unit(g, i);
    return made;
}

void set_map(Game& game, save::ScenarioRef origin,
             std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    game.origin = std::move(origin);
    // The map's bytes are shared through the pointer, not copied.
    game.map_bytes = std::move(bytes);
}

std::int32_t stored_income_of(const world::World& world) {
    std::int64_t sum = 0;
    for (const auto& l : world.locations) {
        // Only castles and forts count; the income of other buildings is left out even when the
        // player owns them.
        if (l.kind != world::LocationKind::Castle && l.kind != world::LocationKind::Fort) continue;
        if (!std::holds_alternative<world::PlayerOwner>(l.owner)) continue;
        sum += l.gold_income;  // at most 2^31 terms of 32 bits: no overflow in 64
    }
    // A total beyond 32 bits stops at the limit instead of wrapping.
    return base::sat_narrow<std::int32_t>(sum);
}

std::int32_t own_building_defence(const Game& game) {
    const world::World& w = game.world;
    std::optional<std::size_t> at;
    // The recorded location wins; the building covering his cell is looked up only when none is
    // recorded.
    if (game.location) {
        at = static_cast<std::size_t>(*game.location);
    } else {
        at = w.location_covering(w.map.tile_at(game.pos.first, game.pos.second));
    }
    // No building, or an index past the list, gives no defence.
    if (!at || *at >= w.locations.size()) return 0;
    const world::Location& l = w.locations[*at];
    if (!std::holds_alternative<world::PlayerOwner>(l.owner)) return 0;
    return std::max(l.garrison_defence, 0);
}

void auto_promote_unit(Game& game, std::uint64_t squad) {
    // Leaves out the hero and any index past the squad.
    if (squad == 0 || squad >= game.squad.size()) return;
    const content::Content& content = *game.content;
    if (!content.rules().auto_promotion) return;
    units::Unit& unit = game.squad[static_cast<std::size_t>(squad)];
    if (unit.hp <= 0) return;
    // At most eight promotions in a row, which bounds the loop even if the upgrades form a circle.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Collected anew on each pass, because a promotion changes what the unit can become next.
        // At level 1 or below the list stays empty and the loop ends.
        std::vector<content::UnitId> kinds;
        if (unit.level > 1) {
            for (const auto& step : unit.upgrade_tree(content, false)) kinds.push_back(step.target);
        }
        if (kinds.empty()) return;
        const auto count = static_cast<std::int32_t>(kinds.size());
        // Both ends count: three choices draw from 0 to 2.
        const std::int32_t pick = game.rng.range(0, count - 1);
        // A refused promotion ends the attempts; no other kind is tried.
        if (!unit.promote(content, kinds[static_cast<std::size_t>(pick)], game.experimental.keep_xp,
                          false)) {
            return;
        }
    }
}

std::vector<std::int32_t> idle_offsets(const ka::kam::Scenario& scenario, const map::TileMap& map) {
    // The header's sizes are the file's 32-bit signed values.
    const auto width = static_cast<std::int32_t>(scenario.header.width);
    const auto height = static_cast<std::int32_t>(scenario.header.height);
    std::vector<std::uint16_t> layer;
    // The layer is built only when the header's size fits in the map; otherwise it stays empty and
    // the offsets are worked out without it.
    if (width <= map.width && height <= map.height) {
        layer = rng::plant_layer(width, height, scenario.objects);
    }
    return rng::Rng::map_load_idle_offsets(width, layer, scenario.armies.size());
}

}  // namespace rules::game
