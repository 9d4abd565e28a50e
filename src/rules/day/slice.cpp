/*
 * Plays the world through a stretch of game time, a slice, in two halves that share `g.pause`.
 * begin_slice moves the clock to the slice's end, expires spells, brings beaten armies back and
 * hands out movement budgets, then parks the slice in the pause. run_pause moves the armies from
 * it and either puts the pause back, when the caller's test stops the run, or completes the slice:
 * tail first, then the hero's contact or arrival. Events travel inside the pause, so the caller
 * gets them only on completion. run_pause panics unless a slice is open.
 */
#include "rules/day/slice.h"

#include "base/num.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/day/buildings.h"
#include "rules/day/day.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/ships.h"
#include "rules/game/start.h"
#include "rules/triggers/runner.h"
#include "runtime/frame_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

namespace rules::game {

namespace {

using world::LocationKind;

constexpr float WALK_CAP = 200.0f;
constexpr std::uint64_t PLANNER_CELLS = 40000;

std::int64_t round_sat(double v) {
    return base::sat_cast<std::int64_t>(std::round(v));
}

map::Tile plus(map::Tile t, std::pair<std::int32_t, std::int32_t> d) {
    return {static_cast<std::int32_t>(base::wrapping_add<std::uint32_t>(t.x, d.first)),
            static_cast<std::int32_t>(base::wrapping_add<std::uint32_t>(t.y, d.second))};
}

// Clears the unit's spell slots that have run out by `now`; whether any did.
bool expire(std::array<std::optional<units::SpellSlot>, 4>& spells, std::uint64_t now) {
    bool any = false;
    for (auto& s : spells) {
        // A spell is over in the very minute it names: until = 600 is cleared at now = 600 and
        // kept at 599.
        if (s && s->until <= now) {
            s.reset();
            any = true;
        }
    }
    return any;
}

void expire_unit(units::Unit& u, const content::Content& c, std::uint64_t now) {
    // Read before the slots are cleared, because follow_max is given the maximum from before the
    // expiry.
    const std::int32_t old_max = u.max_hp(c);
    if (expire(u.spells, now)) u.follow_max(c, old_max);
}

void expire_troop(world::Troop& t, const content::Content& c, std::uint64_t now) {
    const bool due = std::any_of(t.spells.begin(), t.spells.end(),
                                 [&](const auto& s) { return s && s->until <= now; });
    if (!due) return;
    auto [unit, stats] = troop_unit_stats(c, t);
    const std::int32_t old_max = stats.max_hp();
    expire(unit.spells, now);
    unit.follow_max(c, old_max);
    t.spells = unit.spells;
    t.drain = unit.drain;
    t.carry = unit.carry;
    // A troop stores damage, not health: a maximum of 30 with 22 left gives hurt = 8, and health
    // above the new maximum gives 0.
    if (unit.hp >= 1) {
        t.died_at.reset();
        t.kept_death.reset();
        t.hurt = std::max(unit.max_hp(c) - unit.hp, 0);
    } else if (!t.died_at) {
        // Reached only without a time of death, so a troop that died earlier keeps its own.
        t.died_at = now;
        t.kept_death.reset();
    }
}

bool owned_by(const world::Location& l, std::uint8_t id) {
    const auto* o = std::get_if<world::ArmyOwner>(&l.owner);
    return o && o->id == id;
}

// Where a Feudal army comes back: its home while it holds it, else the
// first Town, Castle or Fort it holds.
std::optional<std::size_t> feudal_seat(const world::World& w, const world::Army& a) {
    if (*a.home < w.locations.size() && owned_by(w.locations[*a.home], a.id)) return *a.home;
    // The kind is the outer loop, so a Town at index 40 wins over a Castle at index 3; within one
    // kind the lowest index wins.
    for (const auto kind : {LocationKind::Town, LocationKind::Castle, LocationKind::Fort}) {
        for (std::size_t i = 0; i < w.locations.size(); ++i) {
            if (w.locations[i].kind == kind && owned_by(w.locations[i], a.id)) return i;
        }
    }
    return std::nullopt;
}

void respawn(Game& g, world::Army army, std::size_t seat, std::uint64_t now) {
    for (auto& t : army.troops) {
        t.hurt = 0;
        t.died_at.reset();
        t.kept_death.reset();
        t.unpaid = false;
        t.last_paid = now;
    }
    army.path.clear();
    army.mind.wander.fill(army.post);
    army.mind.just_respawned = true;
    army.mind.no_path = true;
    army.mind.free_step = true;
    army.mind.walked = 0;
    army.mind.strength_bd = army.mind.defence;
    army.mind.wage_bill =
        base::sat_narrow<std::int32_t>(ai::gold_wage_total(*g.content, army.troops));
    const auto [x, y] = g.world.locations[seat].tile;
    army.pos = g.world.map.center(x, y);
    // extra_income 50 with respawn_days 10 adds 500 gold. The product is taken in 64 bits and then
    // saturated, so large figures stop at the limit instead of wrapping.
    army.gold = base::saturating_add(
        army.gold, base::sat_narrow<std::int32_t>(std::int64_t{army.ai.extra_income} *
                                                  std::int64_t{army.ai.respawn_days}));
    g.beaten_armies.erase(army.id);
    g.ai_beaten.erase(army.id);
    arrange_troops(*g.content, army.troops, army.mind.defence);
    army.mind.clean.clear();
    // The army returns under its old uid, so entries the others hold under that uid have to go as
    // well.
    for (auto& other : g.world.armies) other.mind.clean.erase(army.uid);
    ai::insert_army(g, std::move(army));
    ++g.ai_stats.respawns;
}

void respawns(Game& g, double end) {
    auto& list = g.world.respawns;
    const std::uint64_t now = clock::whole_minutes(end);
    for (std::size_t i = 0; i < list.size();) {
        // An entry due exactly at the end waits for a later slice.
        if (!(list[i].due < end)) {
            ++i;
            continue;
        }
        ai::Respawn entry = std::move(list[i]);
        // The entry is moved out before the erase, and i stays put because the next entry slides
        // into this place.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        world::Army& a = entry.army;
        if (!a.home || *a.home >= g.world.locations.size()) continue;
        auto& home = g.world.locations[*a.home];
        std::optional<std::size_t> seat = *a.home;
        if (a.ai.style != ai::Style::Feudal) {
            const auto k = home.kind;
            if (k == LocationKind::Village || k == LocationKind::Shipyard ||
                k == LocationKind::Altar || k == LocationKind::Ruins) {
                const bool was_player = std::holds_alternative<world::PlayerOwner>(home.owner);
                home.faction = a.faction;
                home.relations = a.ai.relations;
                home.attitude = world::signed_byte(a.ai.relations[0]);
                home.owner = world::ArmyOwner{a.id};
                if (was_player && g.story) g.triggers.lost_buildings.push_back(home.id);
            }
        } else {
            seat = feudal_seat(g.world, a);
            if (!seat) {
                // With no seat to return to, the entry goes back to its old place with the largest
                // due there is, so the passing of time no longer brings it up.
                entry.due = std::numeric_limits<double>::max();
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
                ++i;
                continue;
            }
        }
        respawn(g, std::move(entry.army), *seat, now);
    }
}

void fill_budgets(Game& g, Pause& p, float minutes) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < g.world.armies.size(); ++i) {
        auto& a = g.world.armies[i];
        // Of several armies with one uid only the first enabled one counts, since p.budgets is
        // keyed by uid.
        if (!a.ai.enabled || !seen.insert(a.uid).second) continue;
        if (a.patrols && a.patrol_radius == 0 && !a.mind.goal) continue;
        if (a.mind.busy_until >= p.end) continue;
        // The cap shrinks as pace grows: pace 50 allows 400 minutes, pace 100 allows 200. Pace 0
        // takes 200 directly, which avoids a division by zero.
        const float cap = a.mind.pace != 0 ? 20000.0f / static_cast<float>(a.mind.pace) : 200.0f;
        const float sum = a.budget + minutes;
        // std::min would pass a NaN sum straight through, so that case is caught first.
        a.budget = std::isnan(sum) ? cap : std::min(sum, cap);
        // Budgets are played in whole hundredths of a minute, the unit of p.span: 12.5 becomes
        // 1250.
        p.budgets[a.uid] = base::sat_cast<std::int64_t>(std::round(a.budget * 100.0f));
        const auto* foe = g.foe ? std::get_if<Army>(&*g.foe) : nullptr;
        // The army that is the hero's current foe gets a budget but no place in the queue.
        if (!(foe && foe->army == i)) p.queue.insert(MoveKey{0, 0, a.id, a.uid});
    }
}

bool any_stopping(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(), [](const Event& e) { return stops_hero(e); });
}

// The army's contact with the hero in a step or wait slice: whether it met
// or fought him.
bool army_contact(Game& g, std::vector<Event>& events) {
    const auto contact = contact_army(g);
    if (!contact) return false;
    const auto* enc = std::get_if<Encounter>(&*contact);
    if (enc) {
        // An encounter sets the foe and snaps the armies before the script is asked; another
        // contact snaps them only if the script took it up.
        g.foe = Army{enc->army};
        g.snap_due = true;
        ai::armies_snap(g);
        g.snapped = true;
    }
    const bool met = scripts().meet_as(g, *contact, events, false);
    if (met && !enc) {
        g.snap_due = true;
        ai::armies_snap(g);
        g.snapped = true;
    }
    return met || enc;
}

bool arrival(Game& g, std::vector<Event>& events) {
    if (!g.path.empty()) return true;
    g.goal.reset();
    g.talk_to.reset();
    // Kept from before move_to_cell, so that enter_building can be told whether the hero has just
    // come to this location or was already there.
    const auto old = g.location;
    const map::Tile here = tile(g);
    ships::move_to_cell(g, here, here);
    g.bridge_stood_on = bridge_at(g, here);
    if (g.location) {
        const LocationIndex l = *g.location;
        // A stopping event goes before entry; if this is the clicked building, the entry is
        // remembered in waiting_entry.
        if (any_stopping(events)) {
            if (g.click_buildings.first == l) g.waiting_entry = l;
        } else {
            enter_building(g, l, old != l, events);
        }
    }
    return false;
}

}  // namespace

// During a step the hero's position is already the new tile, so first is the tile he left and
// second the one he reached. Standing still, second is the tile he faces.
HeroFooting tail_footing(const Game& g) {
    const map::Tile hero = tile(g);
    HeroFooting f;
    if (g.step_from) {
        f.first = *g.step_from;
        f.second = hero;
        f.flag = 0;
    } else {
        f.first = hero;
        if (g.facing) f.second = plus(hero, *g.facing);
        f.flag = g.step_flag ? 1 : 0;
    }
    f.third = f.first;
    return f;
}

HeroFooting ai_footing(const Game& g) {
    const map::Tile hero = tile(g);
    HeroFooting f;
    f.first = hero;
    if (g.facing) f.second = plus(hero, *g.facing);
    f.third = hero;
    // Unlike tail_footing, the hero counts as on his new tile even in mid-step, and only the flag
    // tells of the step.
    f.flag = g.step_from ? 1 : (g.step_flag ? 1 : 0);
    return f;
}

std::uint32_t planner_threads(std::int32_t width, std::int32_t height, double ai_load, bool fast_ai,
                              std::optional<std::uint32_t> override_count, std::uint32_t cores) {
    const std::uint64_t cells = width < 1 || height < 1 ? 0
                                                        : static_cast<std::uint64_t>(width) *
                                                              static_cast<std::uint64_t>(height);
    if (cells < PLANNER_CELLS) return 0;
    // The override is taken as given, even above the number of cores, but only once the map has
    // passed the size test.
    if (override_count) return *override_count;
    if (cores < 2 || !(ai_load > 0)) return 0;
    const std::uint32_t cap = std::min<std::uint32_t>(cores - 1, 7);
    if (fast_ai) {
        const std::int32_t side = std::max(width, height);
        const std::uint32_t by_size = side <= 200 ? 6 : side <= 400 ? 4 : 2;
        // With load 13, 8 cores and a longest side of 300: floor(13 / 3) = 4, the cap is 7 and the
        // size limit 4, so 4 threads.
        const auto by_load = base::sat_cast<std::uint32_t>(std::floor(ai_load / 3));
        return std::min({by_load, cap, by_size});
    }
    // Load 10 on 300 by 300 cells: 10 * 90000 / 100000 = 9, whose log2 is about 3.17, so 3
    // threads. A product below 1 has a negative logarithm, which the next line lifts to 0.
    const double scaled = std::round(std::log2(ai_load * static_cast<double>(cells) / 100000.0));
    return std::min(cap, base::sat_cast<std::uint32_t>(std::max(scaled, 0.0)));
}

// Has to run before begin_slice, whose fill_budgets adds the minutes to the budget; afterwards
// `banked` would count them twice.
void restart_walks(Game& g, float minutes) {
    for (auto& a : g.world.armies) {
        a.walk.points.assign(1, a.pos);
        a.walk.minutes.clear();
        a.walk.banked = std::min(a.budget + minutes, WALK_CAP);
        a.stepped = false;
        a.contact = 2;
    }
}

std::uint8_t begin_slice(Game& g, std::uint8_t mode, float minutes, std::vector<Event>& events) {
    Pause p;
    p.mode = mode;
    p.minutes = minutes;
    p.start = g.clock.minutes;
    p.end = p.start + (minutes > 0 ? static_cast<double>(minutes) : 0.0);
    g.clock.minutes = p.end;
    p.span = round_sat(static_cast<double>(minutes) * 100.0);
    // A 720-minute boundary counts if it lies after the start and not after the end, so adjoining
    // slices do not share one. Minutes 700 to 1500 give h = 1 (720) and h = 2, the midnight at
    // 1440.
    const std::uint64_t from = clock::whole_minutes(p.start) / 720 + 1;
    const std::uint64_t to = clock::whole_minutes(p.end) / 720;
    for (std::uint64_t h = from; h <= to && h != 0; ++h) {
        p.half_days.push_back(HalfDay{static_cast<std::uint8_t>(h % 2), h / 2});
        if (h % 2 == 0) p.midnights.push_back(static_cast<double>(h / 2) * 1440.0);
    }

    const content::Content& c = *g.content;
    const std::uint64_t now = clock::whole_minutes(p.end);
    // Spells are judged by the slice's end before any army moves, so one that runs out half-way is
    // gone for the whole slice.
    for (auto& u : g.squad) expire_unit(u, c, now);
    for (auto& l : g.world.locations) {
        for (auto& s : l.stationed) expire_unit(s.unit, c, now);
    }
    for (auto& a : g.world.armies) {
        for (auto& t : a.troops) expire_troop(t, c, now);
    }
    for (auto& l : g.world.locations) {
        for (auto& t : l.garrison) expire_troop(t, c, now);
    }

    p.now = p.end;
    // The hero's tile and footings are fixed now, because the slice may be played over several
    // calls and must go on from the state it opened with.
    p.hero = tile(g);
    p.tail_footing = tail_footing(g);
    p.ai_footing = ai_footing(g);

    ai::settle_plans(g);
    // Comes before fill_budgets, so that returning armies are there when the budgets are handed
    // out.
    respawns(g, p.end);

    // A fixed request replaces the calculation altogether, while the environment's count goes
    // through planner_threads and its size test.
    const auto fixed = ai::flood_pool::slice_request();
    ai::flood_pool::set_threads(
        fixed ? *fixed
              : planner_threads(g.world.map.width, g.world.map.height, g.ai_load, c.rules().fast_ai,
                                ai::flood_pool::env_threads(), ai::flood_pool::cores()));

    fill_budgets(g, p, minutes);
    p.events = std::move(events);
    events.clear();
    p.paths_at_start = g.ai_stats.paths;
    g.pause = std::move(p);
    return mode;
}

std::pair<std::uint8_t, bool> run_pause(Game& g, SliceTest keep_going, std::vector<Event>& events) {
    if (!g.pause) base::panic("a paused slice to play on");
    // The pause leaves the game while it is played and returns only if the test stopped the run.
    Pause p = std::move(*g.pause);
    g.pause.reset();
    if (!ai::ai_move_run(g, p, keep_going)) {
        g.pause = std::move(p);
        return {STILL_OPEN, true};
    }

    events.insert(events.end(), std::make_move_iterator(p.events.begin()),
                  std::make_move_iterator(p.events.end()));
    // A running mean: an old load of 10 and 30 new paths give 20. The counts become doubles first,
    // so the subtraction cannot wrap.
    g.ai_load = (static_cast<double>(g.ai_stats.paths) - static_cast<double>(p.paths_at_start) +
                 g.ai_load) *
                0.5;
    // Set again so that the tail and all after it read the slice's end, whatever the run left in
    // the clock.
    g.clock.minutes = p.end;
    triggers::drain_story_moments(g, g.ai_events);
    frame_probe::time(frame_probe::Stage::Armies, [&] {
        slice_tail(g, p.minutes, p.now, p.hero, p.tail_footing.first, p.tail_footing.second,
                   p.half_days, p.midnights, p.mode == MODE_STEP || p.mode == MODE_WAIT, events);
    });

    std::uint8_t outcome = WAIT_DONE;
    if (p.mode == MODE_STEP || p.mode == MODE_ARRIVAL) {
        g.step_from.reset();
        g.step_flag = true;
        const map::Tile here = tile(g);
        g.chronicle.route_step(clock::whole_minutes(g.clock.minutes), here.x, here.y);
        outcome = STEP_DONE;
    }
    bool go_on = true;
    switch (p.mode) {
        case MODE_STEP:
            // Contact is tried before arrival, so a hero who meets an army on his last tile does
            // not also enter the building there.
            if (army_contact(g, events)) {
                g.path.clear();
                g.goal.reset();
                g.talk_to.reset();
                go_on = false;
            } else {
                go_on = arrival(g, events);
            }
            break;
        case MODE_ARRIVAL:
            go_on = arrival(g, events);
            break;
        case MODE_WAIT:
            g.back_to = tile(g);
            if (army_contact(g, events)) {
                go_on = false;
            } else {
                go_on = !any_stopping(events) && !g.foe;
            }
            break;
        // A world slice leaves the hero alone, and go_on stays true.
        default:
            break;
    }
    return {outcome, go_on};
}

void check_ended(std::uint8_t outcome) {
    if (outcome == STILL_OPEN) base::panic("an unbounded run ends");
}

std::pair<std::uint8_t, bool> run_to_end(Game& g, std::vector<Event>& events) {
    const auto r = run_pause(
        g, [](std::uint32_t) { return true; }, events);
    check_ended(r.first);
    return r;
}

std::optional<LocationIndex> bridge_at(const Game& g, map::Tile t) {
    const auto l = g.world.location_covering(t);
    if (!l) return std::nullopt;
    const auto k = g.world.locations[*l].kind;
    if (k != LocationKind::StoneBridge && k != LocationKind::WoodenBridge) return std::nullopt;
    // The pair's second member is the one excluded here; its first is the building that `arrival`
    // may put in waiting_entry.
    if (g.click_buildings.second == *l) return std::nullopt;
    return *l;
}

}  // namespace rules::game
