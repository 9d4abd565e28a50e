/*
 * Closes a slice of game time: armies walk, nights pass, map events run and payday is settled.
 * slice_tail drives the rest in a fixed order and appends what happened to `out` in that same
 * order. A noon lives in two fields of the Game: slice_tail sets noon_due, and pay_noon_report
 * clears it and moves noon_from on, so a noon that is held back waits there for a later slice.
 * Patrols and midnight recruits draw from the same g.rng, so reordering their loops changes the
 * draws that follow.
 */
#include "rules/day/day.h"

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/day/buildings.h"
#include "rules/economy/market.h"
#include "rules/economy/noon.h"
#include "rules/economy/prices.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/start.h"
#include "rules/triggers/runner.h"
#include "rules/world/date_name.h"
#include "runtime/frame_probe.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rules::game {

namespace {

using world::LocationKind;

// Walking minutes an army may save up. Without the cap, an army that stood idle for days could
// cross many tiles in one slice.
constexpr float ARMY_BUDGET_CAP = 200.0f;
constexpr std::int64_t CHASE_DISTANCE = 6;
constexpr std::size_t SEARCH_LIMIT = 4000;
constexpr std::int32_t PATROL_TRIES = 3;

map::Tile tile_of(world::TilePair p) {
    return {p.first, p.second};
}
world::TilePair pair_of(map::Tile t) {
    return {t.x, t.y};
}

std::vector<world::TilePair> route_between(const map::TileMap& m, map::Tile from, map::Tile to) {
    // The filter accepts every tile, so path_where's own rules decide the route. walk_army takes
    // an empty result as nothing to walk.
    const auto route = m.path_where(from.x, from.y, to.x, to.y, SEARCH_LIMIT,
                                    [](std::int32_t, std::int32_t) { return true; });
    std::vector<world::TilePair> out;
    out.reserve(route.size());
    for (const auto& t : route) out.push_back(pair_of(t));
    return out;
}

// A map-event outcome that holds the noon back.
bool blocks_noon(const Event& e) {
    // A question holds the noon back in any case, a fired event only when it carries a message.
    const auto* o = std::get_if<events::EventOutcome>(&e);
    if (!o) return false;
    if (std::holds_alternative<events::Question>(*o)) return true;
    const auto* f = std::get_if<events::Fired>(o);
    return f && f->message;
}

// Adds the slice's minutes to the army's budget, picks a route (chase first, then patrol) and
// spends the budget on whole steps. What is left over stays in the budget, so a slow army still
// gets ahead over several short slices.
void walk_army(Game& g, world::Army& a, float minutes, double now, map::Tile hero, map::Tile first,
               std::optional<map::Tile> second) {
    const map::TileMap& m = g.world.map;
    a.budget = std::min(a.budget + minutes, ARMY_BUDGET_CAP);
    const map::Tile at = a.tile(m);
    bool chased = false;
    if (!g.cheats.peace && a.attitude < 0 && now >= a.ignore_until &&
        distance(m.grid, at, hero) <= CHASE_DISTANCE) {
        chased = true;
        // A route that already ends on the hero's tile is kept; a new search is made only once the
        // hero has moved or the route is used up.
        const bool keeps = a.chasing && !a.path.empty() && tile_of(a.path.back()) == hero;
        if (!keeps) {
            a.path = route_between(m, at, hero);
            a.chasing = true;
        }
    } else if (a.chasing) {
        // The chase is over, so its route is dropped here. The empty path also lets the patrol
        // below start in the same slice.
        a.chasing = false;
        a.path.clear();
    }

    if (!chased && a.path.empty() && a.patrols && a.patrol_radius > 0 && now >= a.rest_until) {
        const std::int32_t rad = a.patrol_radius;
        // The patrol circles box_centre when one is set, else the post, so an army moved elsewhere
        // can keep its old ground.
        const map::Tile centre = tile_of(a.box_centre.value_or(a.post));
        for (std::int32_t t = 0; t < PATROL_TRIES; ++t) {
            const std::int32_t dx = g.rng.range(-rad, rad);
            const std::int32_t dy = g.rng.range(-rad, rad);
            const map::Tile target{centre.x + dx, centre.y + dy};
            if (!m.inside(target.x, target.y) || !m.cost(target.x, target.y)) continue;
            if (g.world.location_at(target)) continue;
            // The draws cover a square around the centre; this test cuts it down to the tiles
            // within the radius by the map's own distance.
            if (distance(m.grid, centre, target) > rad) continue;
            a.path = route_between(m, at, target);
            if (!a.path.empty()) break;
        }
        // The rest is set even when the three tries found no route, so a hemmed-in army does not
        // search again in the next slice.
        a.rest_until = now + 30 + g.rng.random(151);
    }

    while (!a.path.empty()) {
        const map::Tile next = tile_of(a.path.front());
        if (!m.inside(next.x, next.y) || !m.cost(next.x, next.y)) {
            a.path.clear();
            break;
        }
        const map::Tile here = a.tile(m);
        const bool diagonal = m.grid == map::Grid::Square && here.x != next.x && here.y != next.y;
        // The price is that of the tile being left, not the one entered, and a higher speed value
        // means a slower army. Tile cost 4 at speed 5 takes 20 minutes, or 30 on a diagonal of a
        // square grid.
        const float cost = static_cast<float>(m.cost(here.x, here.y).value_or(0)) *
                           static_cast<float>(std::max<std::uint32_t>(a.speed, 1)) *
                           (diagonal ? 1.5f : 1.0f);
        if (cost > a.budget) break;
        a.budget -= cost;
        a.stepped = true;
        // The army stops short of these two tiles. The step is already paid and `stepped` is set,
        // but the position and the route stay as they were.
        if (next == first || (second && next == *second)) break;
        a.pos = m.center(next.x, next.y);
        a.path.erase(a.path.begin());
        // The walk keeps each point together with the minutes spent reaching it, so the two lists
        // must grow in step.
        a.walk.points.push_back(a.pos);
        a.walk.minutes.push_back(cost);
    }
}

// Hit points gained by a share of the maximum, capped there.
void heal_unit(units::Unit& u, const content::Content& c, std::int32_t percent) {
    // Units at 0 or below are not revived, and hit points already above the maximum are left
    // alone. The gain rounds down: 15 percent of 35 is 5.
    const std::int32_t max = u.max_hp(c);
    if (u.hp <= 0 || u.hp >= max) return;
    const std::int64_t gain = std::int64_t{max} * percent / 100;
    u.hp = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{u.hp} + gain, max));
}

// A troop stores the damage it has taken, so mending lowers `hurt` towards 0. With a maximum below
// 10, a 10 percent mend rounds down to nothing.
void mend_troop(world::Troop& t, std::int32_t max, std::int32_t percent) {
    if (t.died_at || t.hurt <= 0) return;
    const std::int64_t gain = std::int64_t{max} * percent / 100;
    t.hurt = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{t.hurt} - gain, 0));
}

// Tribute grows by √(share missing) × income, halves to even, up to the most.
void regrow(std::int32_t& tribute, std::int32_t max, std::int32_t income) {
    if (max < 1) return;
    // With 36 of 100 in store and an income of 10, the missing share is 0.64, its root 0.8, and
    // the tribute grows by 8 to 44.
    const double f = 1.0 - static_cast<double>(tribute) / static_cast<double>(max);
    if (!(f > 0)) return;
    const std::int64_t grown =
        std::int64_t{tribute} + static_cast<std::int64_t>(std::nearbyint(std::sqrt(f) * income));
    tribute =
        static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(grown, max), 0));
}

}  // namespace

void slice_tail(Game& g, float minutes, double now, map::Tile hero, map::Tile first,
                std::optional<map::Tile> second, const std::vector<HalfDay>& half_days,
                const std::vector<double>& midnights, bool contact, std::vector<Event>& out) {
    out.insert(out.end(), std::make_move_iterator(g.ai_events.begin()),
               std::make_move_iterator(g.ai_events.end()));
    g.ai_events.clear();

    // The armies are out of the world while they walk, so g.world.armies is empty for the calls
    // made meanwhile. Anything added to it there would be overwritten when the list moves back.
    auto armies = std::exchange(g.world.armies, {});
    for (auto& a : armies) {
        if (!a.ai.enabled) walk_army(g, a, minutes, now, hero, first, second);
    }
    g.world.armies = std::move(armies);

    const double clock_before = g.clock.minutes;
    for (const double m : midnights) {
        // The clock is set to each midnight in turn, so that code called from midnight() that
        // reads the clock sees that time and not the end of the slice.
        g.clock.minutes = m;
        midnight(g);
    }
    g.clock.minutes = clock_before;

    // Noons before this day are not due: the first one counts on the day after the start, later
    // ones from the day pay_noon_report sets.
    const std::uint64_t threshold =
        g.noon_from.value_or(base::saturating_add<std::uint64_t>(g.start_day, 1));
    for (const auto& h : half_days) {
        if (h.kind == 1 && h.day >= threshold) g.noon_due = h.day;
    }

    bool blocked = false;
    for (auto& e :
         frame_probe::time(frame_probe::Stage::Script, [&] { return scripts().run_script(g); })) {
        blocked = blocked || blocks_noon(e);
        out.push_back(std::move(e));
    }
    // Contact is tried after the map events have run, and a successful one blocks the noon as a
    // message would.
    if (contact && contact_army(g)) blocked = true;
    // When blocked, or while a spell is being read, noon_due stays set and the next slice's tail
    // tries again.
    if (!blocked && g.noon_due && !g.reading) pay_noon_report(g, *g.noon_due, out);

    if (g.story) {
        for (const auto& h : half_days) {
            if (h.kind != 0) continue;
            const auto tell = [&](const triggers::When& when) {
                for (auto& e : triggers::story_events(g, when)) out.push_back(std::move(e));
            };
            tell(triggers::DayStart{});
            // Day 28 gives all three events in this order: day, week, moon.
            if (h.day % 7 == 0) tell(triggers::WeekStart{});
            if (h.day % 28 == 0) tell(triggers::NewMoon{});
        }
    }
}

void pay_noon_report(Game& g, std::uint64_t day, std::vector<Event>& out) {
    g.noon_due.reset();
    // The next noon that counts is the one after the current day, even when this one was paid
    // late. At minute 10,800 that is 10,800 / 1440 + 1 = day 8.
    g.noon_from = clock::whole_minutes(g.clock.minutes) / 1440 + 1;
    if (auto report = frame_probe::time(frame_probe::Stage::Day, [&] { return new_day(g, day); })) {
        out.emplace_back(std::move(*report));
        g.noon_label = save::date_name(g.clock.minutes);
    }
}

std::optional<DayReport> new_day(Game& g, std::uint64_t day) {
    economy::ranger_heal(g, 15);
    const std::int32_t income = economy::daily_income(g);
    const std::int32_t wages = economy::daily_wages(g);
    const std::int32_t uncut = economy::daily_wages_uncut(g);
    // Gold and mana are read before pay_noon changes them, because the report shows the amounts
    // held before the payment.
    const std::int32_t gold = g.gold;
    const std::int32_t mana = g.mana;
    economy::NoonPay pay = economy::pay_noon(g);
    // The uncut wages decide, so a day whose wages were cut to nothing is still reported.
    const bool reported = uncut != 0 || income != 0;
    if (reported) economy::ranger_heal(g, 20);

    // On every third day since the start, a camp that is not cleared and is home to fewer than two
    // active armies gets a new gang.
    if (g.world.demo && (day >= g.start_day ? day - g.start_day : 0) % 3 == 0) {
        for (std::size_t i = 0; i < g.world.locations.size(); ++i) {
            const auto& l = g.world.locations[i];
            if (l.kind != LocationKind::Camp || l.cleared) continue;
            const auto homed = std::count_if(g.world.armies.begin(), g.world.armies.end(),
                                             [&](const world::Army& a) { return a.home == i; });
            if (homed < 2) g.world.spawn_gang(i, l.tile.first, l.tile.second);
        }
    }

    if (!reported) return std::nullopt;
    g.chronicle.record(clock::whole_minutes(g.clock.minutes),
                       chronicle::Noon{gold, income, wages, g.gold});
    return DayReport{day,  income, wages, pay.mana_wages, pay.unpaid, std::move(pay.deserted),
                     gold, mana};
}

void midnight(Game& g) {
    const content::Content& c = *g.content;
    const std::int32_t regrowth_days = c.globals().max_day_count_for_new_unit;
    for (std::size_t i = 0; i < g.world.locations.size(); ++i) {
        economy::restock_market(g, i);
        auto& l = g.world.locations[i];
        for (auto& r : l.recruits) {
            if (!r.stock || *r.stock >= r.max || r.max <= 0) continue;
            // A larger maximum refills faster: 30 days with a maximum of 10 give k = 3, and a unit
            // returns when the draw is 0. When the maximum exceeds the days, k is 0 and a unit
            // returns every night.
            const std::int32_t k = regrowth_days / r.max;
            const std::int32_t x = g.rng.random(k);
            if (k == 0 || x == 0) ++*r.stock;
        }
        regrow(l.tribute_gold, l.gold_max, l.gold_income);
        regrow(l.tribute_mana, l.mana_max, l.mana_income);
    }

    const std::int32_t heal = c.globals().garrison_auto_heal;
    for (auto& l : g.world.locations) {
        if (heal > 0) {
            for (auto& s : l.stationed) heal_unit(s.unit, c, heal);
            for (auto& t : l.garrison) {
                const std::int32_t m = troop_unit_stats(c, t).second.max_hp();
                mend_troop(t, std::max(m, 1), heal);
            }
        }
    }

    if (economy::squad_has_any(g, ka::data::Bonus::ArmyMedic)) {
        for (auto& u : g.squad) heal_unit(u, c, 10);
    }
    for (auto& a : g.world.armies) {
        if (!economy::army_has(c, a, ka::data::Bonus::ArmyMedic)) continue;
        for (auto& t : a.troops) mend_troop(t, ai::troop_hp(c, t).second, 10);
    }

    for (std::size_t i = 0; i < g.world.armies.size(); ++i) {
        auto& a = g.world.armies[i];
        if (!a.ai.enabled) continue;
        // A running average in which the last day weighs half: 10 before and 4 today give 7.
        // Today's count must be cleared after this, and both are done before the buildings are
        // scored again.
        a.mind.village_avg = (a.mind.village_avg + a.mind.village_today) / 2;
        a.mind.village_today = 0;
        ai::rescore_buildings(g, i);
    }
}

}  // namespace rules::game
