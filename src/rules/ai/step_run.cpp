/*
 * Plays out the armies' moves in one time slice as events taken from an ordered queue. Each pass
 * takes the first key, brings the clock to its offset and either finishes a move stored earlier or
 * prices a new one with step_plan. A move that takes time waits in the pause's move table until
 * its key comes up; one that takes none is finished at once. ai_finish applies the step, then
 * scans the surroundings, plans or steers, and runs the arrival rules. Armies are found again by
 * uid where a call may have shifted them, and plans still being computed are applied before their
 * army is priced.
 */
#include "rules/ai/step_run.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <variant>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/arrive.h"
#include "rules/ai/goals.h"
#include "rules/ai/pool/window.h"
#include "rules/ai/scores.h"
#include "rules/day/day.h"
#include "rules/game/game.h"
#include "rules/game/pause.h"
#include "runtime/frame_probe.h"

namespace rules::ai {

namespace {

using game::Game;
using world::Army;

// A tile without a cost reads as 0. step_plan then charges nothing for it, while ai_finish takes a
// 0 ahead as a blocked tile and ends the path.
std::uint16_t layer_cost(const map::TileMap& m, bool ship, map::Tile t) {
    return (ship ? m.water_cost(t.x, t.y) : m.cost(t.x, t.y)).value_or(0);
}

bool diagonal(map::Grid grid, map::Tile a, map::Tile b) {
    return grid.kind() == map::Grid::Square && a.x != b.x && a.y != b.y;
}

map::Tile as_tile(const world::TilePair& t) {
    return {t.first, t.second};
}

bool hero_holds(const HeroGuard& guard, map::Tile t) {
    return (guard.first && *guard.first == t) || (guard.second && *guard.second == t);
}

// Whether the army with the uid is still in the world and is not the hero's
// opponent: only then it decides again in this slice.
bool goes_on(const Game& g, std::uint32_t uid) {
    const auto i = army_by_uid(g, uid);
    if (!i) return false;
    const auto* foe = g.foe ? std::get_if<game::Army>(&*g.foe) : nullptr;
    // The foe is kept as an index, so the uid is resolved to an index first and the two indexes
    // are compared.
    return !(foe && foe->army == *i);
}

// Decides what the army does after its step. Without a goal it plans only when the scan asks for
// it; with a goal it is steered instead. The scan's list is made once and serves both the planning
// and the arrival rules.
void after_step(Game& g, std::uint32_t uid, const HeroGuard& guard) {
    auto i = army_by_uid(g, uid);
    if (!i) return;
    const map::Tile here = g.world.armies[*i].tile(g.world.map);
    Scan seen =
        frame_probe::time(frame_probe::Stage::AiScan, [&] { return scan(g, *i, here, guard); });
    bool replanned = false;
    if (!g.world.armies[*i].mind.goal) {
        if (seen.plan) {
            frame_probe::time(frame_probe::Stage::AiPlan,
                              [&] { return ai_plan(g, *i, seen.list, guard); });
            replanned = true;
        }
    } else {
        goals::steer(g, *i, guard);
    }
    // The facing is the offset from the army's tile to the first path tile: at (4, 7) with (5, 7)
    // next it is (1, 0). With an empty path only facing_none is set, and the old offset stays for
    // step_plan to look along.
    if (!replanned) {
        i = army_by_uid(g, uid);
        if (!i) return;
        Army& a = g.world.armies[*i];
        a.mind.facing_none = a.path.empty();
        if (!a.path.empty()) {
            const map::Tile t = a.tile(g.world.map);
            a.mind.stand_facing = Tile{a.path.front().first - t.x, a.path.front().second - t.y};
        }
    }
    const std::uint8_t stance = frame_probe::time(
        frame_probe::Stage::AiRules, [&] { return ai_arrive(g, uid, guard, seen.list); });
    // A stance of 2 leaves the army's contact as it was; any other value is stored if the army
    // still exists.
    if (stance == 2) return;
    i = army_by_uid(g, uid);
    if (i) g.world.armies[*i].contact = stance;
}

// The key an army moving on at `key` comes back at.
game::MoveKey next_key(const game::MoveKey& key) {
    return game::MoveKey{key.offset, key.steps + 1, key.id, key.uid};
}

// How many queued keys come before `key`, counted up to SOON_KEYS.
std::uint32_t keys_before(const std::set<game::MoveKey>& queue, const game::MoveKey& key) {
    std::uint32_t n = 0;
    for (auto it = queue.begin(); it != queue.end() && *it < key && n < SOON_KEYS; ++it) ++n;
    return n;
}

// Returns true once the queue is empty and false when keep_going stops it, settling the pending
// plans in both cases. All progress lies in the pause, so a later call picks up at the first key
// left.
bool run(Game& g, game::Pause& p, KeepGoing keep_going) {
    // The cost layers do not change while armies move.
    SharedLayers layers(g.world.map);
    const HeroGuard during = guard_of(p.tail_footing);
    const HeroGuard at_end = guard_of(p.ai_footing);
    const std::int64_t end = p.span;
    bool first = true;
    for (;;) {
        if (p.queue.empty()) {
            settle_plans(g);
            return true;
        }
        const game::MoveKey key = *p.queue.begin();
        // keep_going is not asked before the first key, so a call with a filled queue gets at
        // least one event done.
        if (!first && !keep_going(key.steps)) {
            settle_plans(g);
            return false;
        }
        first = false;
        p.queue.erase(p.queue.begin());
        const auto at = static_cast<std::int64_t>(key.offset);
        // Offsets are hundredths of a minute from the start of the slice: an offset of 250 is 2.5
        // minutes in.
        const double when = p.start + static_cast<double>(at) / 100.0;
        // Midnights before this event run first, each with the clock set to its own time. One that
        // falls exactly on the event waits for a later event.
        while (!p.midnights.empty() && p.midnights.front() < when) {
            g.clock.minutes = p.midnights.front();
            p.midnights.erase(p.midnights.begin());
            game::midnight(g);
        }
        g.clock.minutes = when;
        const auto again = [&] {
            p.queue.insert(game::MoveKey{key.offset, key.steps + 1, key.id, key.uid});
        };

        // This move was paid for when it was priced, so it only has to be carried out. One that
        // lands on the end of the slice sees the hero's footing at the end, and its army is not
        // queued again.
        if (const auto it = p.moves.find(key.uid); it != p.moves.end()) {
            const AiMove step = it->second;
            p.moves.erase(it);
            // The count is taken against the key the army would come back at, because that is
            // where a plan made in this step is next waited for. It stands only while ai_finish
            // runs.
            g.pending_plans.set_keys_ahead(keys_before(p.queue, next_key(key)));
            ai_finish(g, step, at < end ? during : at_end);
            g.pending_plans.set_keys_ahead(std::nullopt);
            g.pending_plans.release_held();
            if (at < end && goes_on(g, key.uid)) again();
            continue;
        }

        const auto budget_it = p.budgets.find(key.uid);
        const std::int64_t slice_budget = budget_it == p.budgets.end() ? 0 : budget_it->second;
        // The step is priced from the army's state, so a plan still under way has to be waited for
        // and applied before step_plan is called.
        if (g.pending_plans.holds(key.uid)) {
            flood_pool::Ticket ticket = g.pending_plans.take(key.uid);
            const flood_pool::PlanOutput plan = frame_probe::time(
                frame_probe::Stage::AiFloodWait, [&] { return std::move(ticket).wait(); });
            apply_plan(g, key.uid, plan);
        }
        const auto i = army_by_uid(g, key.uid);
        if (!i) continue;
        Army& a = g.world.armies[*i];
        const StepPlan s = step_plan(g, a, during);
        // An army that cannot pay is not queued again: it keeps its budget and takes no further
        // step in this slice.
        if (s.cost > a.budget) continue;
        a.budget -= s.cost;
        // Cleared only after step_plan has used it, so one step costs nothing and the next is
        // charged again.
        a.mind.free_step = false;
        const std::int64_t cost = hundredths(s.cost);
        const std::int64_t left = hundredths(a.budget);
        std::int64_t duration = 0;
        // If the rest of the budget covers the following step, this one takes its share of the
        // slice: a cost of 3000 out of a slice budget of 12000 in a span of 600 lasts 150.
        // Otherwise it is stretched to the end of the slice.
        if (s.estimate <= left) {
            duration = slice_budget < 1 ? 0 : base::saturating_mul(cost, end) / slice_budget;
        } else {
            duration = end - at;
        }
        duration = std::min(duration, end - at);
        const AiMove step{s.next.has_value(), s.next.value_or(map::Tile{}), key.uid, s.cost,
                          s.free};
        if (duration > 0) {
            // The army has no other key in the queue while its move is stored, and the new key
            // lies at the moment the move lands, with its step count back at 0.
            p.moves[key.uid] = step;
            p.queue.insert(
                game::MoveKey{static_cast<std::uint64_t>(at + duration), 0, key.id, key.uid});
            continue;
        }
        g.pending_plans.set_keys_ahead(keys_before(p.queue, next_key(key)));
        ai_finish(g, step, during);
        g.pending_plans.set_keys_ahead(std::nullopt);
        g.pending_plans.release_held();
        // The army comes back at the same offset here, so only a step that used up budget may
        // repeat. With a cost of 0 neither time nor budget would run down and the loop might not
        // end.
        if (at < end && s.cost > 0.0f && goes_on(g, key.uid)) again();
    }
}

}  // namespace

std::optional<std::size_t> army_by_uid(const Game& g, std::uint32_t uid) {
    return g.world.armies.index_of(uid);
}

HeroGuard guard_of(const game::HeroFooting& footing) {
    return HeroGuard{footing.first, footing.second, footing.third, footing.flag != 0};
}

// Halves round away from zero: 0.125 becomes 13 and -0.125 becomes -13.
std::int64_t hundredths(double value) {
    return base::sat_cast<std::int64_t>(std::round(value * 100.0));
}

// Prices the step off the army's present tile and estimates the one after it, changing nothing.
// The cost is in budget units, the estimate in hundredths, which is why the loop compares it with
// the hundredths left.
StepPlan step_plan(const Game& g, const Army& a, const HeroGuard& guard) {
    const map::TileMap& m = g.world.map;
    const bool ship = a.ship != 0;
    const bool square = m.grid.kind() == map::Grid::Square;
    const std::int64_t speed = std::max<std::int64_t>(a.speed, 1);
    const std::int64_t pace = a.mind.pace == 0 ? 100 : a.mind.pace;
    StepPlan s;
    s.here = a.tile(m);
    if (!a.path.empty()) s.next = as_tile(a.path.front());
    // A free step leaves the cost at 0, but the estimate below is still made in full. Otherwise
    // speed 2 on a tile of cost 10 gives 20, a diagonal makes it 30, and a pace of 200 halves that
    // to 15.
    if (!a.mind.free_step) {
        s.cost = static_cast<float>(speed) * static_cast<float>(layer_cost(m, ship, s.here));
        if (s.next && diagonal(m.grid, s.here, *s.next)) s.cost *= 1.5f;
        if (pace != 100) s.cost *= 100.0f / static_cast<float>(pace);
    }
    // The tile whose cost the estimate uses: the next one on the path, else the one the army
    // faces, else its own.
    map::Tile look = s.here;
    if (s.next) {
        look = *s.next;
    } else if (a.mind.stand_facing) {
        look = {s.here.x + a.mind.stand_facing->first, s.here.y + a.mind.stand_facing->second};
    }
    const std::int64_t c = layer_cost(m, ship, look);
    // The pace is a percentage that divides the cost: speed 2, tile cost 10 and pace 200 give 2 *
    // 10 * 10000 / 200 = 1000 hundredths.
    std::int64_t e = pace == 100 ? speed * c * 100 : speed * c * 10000 / pace;
    if (a.path.size() >= 2) {
        if (square && diagonal(m.grid, as_tile(a.path[0]), as_tile(a.path[1]))) e = e * 3 / 2;
    } else if (a.path.size() == 1) {
        // With one tile left the direction after it is not on the path, so it is read from
        // step_kinds. The kind counts halves of the straight price: 2 leaves the estimate alone, 3
        // adds half. A missing or zero kind counts as 3 on a square grid and 2 elsewhere.
        const auto at = static_cast<std::size_t>(std::max(a.mind.walked, 0)) + 1;
        std::int64_t kind = at < a.step_kinds.size() ? a.step_kinds[at] : 0;
        if (kind == 0) kind = square ? 3 : 2;
        e = e * kind / 2;
    }
    s.estimate = e;
    s.free = !hero_holds(guard, s.next.value_or(s.here));
    return s;
}

// Carries out a step whose cost has already left the budget; the cost is only recorded in the walk
// here. after_step comes last because its scan reads the countdown set above it.
void ai_finish(Game& g, const AiMove& step, const HeroGuard& guard) {
    const auto i = army_by_uid(g, step.uid);
    if (!i) return;
    const map::TileMap& m = g.world.map;
    Army& a = g.world.armies[*i];
    const bool ship = a.ship != 0;
    a.stepped = true;
    // Adds the present position and its time as a pair, so the two lists stay equally long. A
    // moving army calls it after its position has changed.
    const auto stay = [&] {
        a.walk.points.push_back(a.pos);
        a.walk.minutes.push_back(step.cost);
    };
    bool ends = false;
    if (step.has_step && step.free) {
        ++a.mind.walked;
        // Read before the front tile is erased: path[1] is the tile after this step, and if it is
        // blocked the army stops here.
        const bool blocks = a.path.size() >= 2 && layer_cost(m, ship, as_tile(a.path[1])) == 0;
        a.pos = m.center(step.to.x, step.to.y);
        if (!a.path.empty()) a.path.erase(a.path.begin());
        stay();
        a.mind.countdown = base::saturating_sub(a.mind.countdown, 1);
        a.mind.idle = 0;
        ends = a.path.empty() || blocks;
    } else if (step.has_step) {
        // The hero holds the next tile, so the army waits where it is and keeps its path for
        // another try, unless that tile is blocked or the path is gone.
        stay();
        a.mind.countdown = base::saturating_sub(a.mind.countdown, 1);
        a.mind.idle = 0;
        ends = layer_cost(m, ship, step.to) == 0 || a.path.empty();
    } else {
        stay();
        // Standing without a step counts as idling, except on a tile the hero holds when the army
        // has a path state and has walked nothing.
        if (hero_holds(guard, a.tile(m)) && !a.mind.no_path && a.mind.walked == 0) {
            a.mind.idle = 0;
        } else {
            a.mind.just_respawned = false;
            a.mind.idle = base::saturating_add(a.mind.idle, 1);
        }
        ends = true;
    }
    // A countdown of 0 makes the scan in after_step ask for a new plan. Wander points are drawn
    // anew only for an army without a goal.
    if (ends) {
        a.mind.countdown = 0;
        a.mind.walked = 0;
        a.path.clear();
        if (!a.mind.goal) ai_wander(g, *i);
    }
    after_step(g, step.uid, guard);
}

// The hero is entered first, then the armies in index order, without the army itself, those with
// their AI off and those marked by a battle.
Scan scan(Game& g, std::size_t army, map::Tile here, const HeroGuard& guard) {
    auto& armies = g.world.armies;
    const std::int32_t range = scan_ranges(*g.content)[3];
    Army& a = armies[army];
    Scan out;
    out.plan = a.mind.countdown <= 0;
    out.list.reserve(armies.size() + 1);
    // The armies mostly come in uid order: each counter is looked for just
    // after the last one.
    auto& talk = a.mind.talk;
    auto next = talk.begin();
    const auto seen = [&](bool hero, std::size_t j, map::Tile there, std::uint32_t uid) {
        const auto d = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            tile_distance(g.world.map.grid, here, there), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max()));
        // Anyone at distance 0 or less is listed but raises no counter and does not by itself call
        // for a plan.
        if (d >= 1) {
            if (d <= range) out.plan = true;
            if (hero || uid == 0) {
                a.talk = base::saturating_add(a.talk, 1);
            } else {
                // The hint affects only the speed: a uid out of order still gets its own counter.
                const auto it = talk.try_emplace(next, uid, 0);
                it->second = base::saturating_add(it->second, 1);
                next = std::next(it);
            }
        }
        out.list.push_back(ScanEntry{hero, j, d});
    };
    seen(true, 0, guard.hero, 0);
    for (std::size_t j = 0; j < armies.size(); ++j) {
        if (j == army || !armies[j].ai.enabled || armies[j].battle_mark) continue;
        seen(false, j, armies[j].tile(g.world.map), armies[j].uid);
    }
    return out;
}

// An army that patrols draws inside a box around its centre, or its post if it has none, cut to
// the map. A centre column of 3 with radius 5 gives columns 0 to 8, so cols is 9.
void ai_wander(Game& g, std::size_t army) {
    const map::TileMap& m = g.world.map;
    Army& a = g.world.armies[army];
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t cols = m.width;
    std::int32_t rows = m.height;
    if (a.patrols) {
        const world::TilePair c = a.box_centre.value_or(a.post);
        const std::int32_t r = a.patrol_radius;
        x0 = std::max(base::saturating_sub(c.first, r), 0);
        y0 = std::max(base::saturating_sub(c.second, r), 0);
        const std::int32_t x1 = std::min(base::saturating_add(c.first, r), m.width - 1);
        const std::int32_t y1 = std::min(base::saturating_add(c.second, r), m.height - 1);
        cols = std::max(x1 - x0 + 1, 0);
        rows = std::max(y1 - y0 + 1, 0);
    }
    const map::Tile own = a.tile(m);
    for (auto& point : a.mind.wander) {
        // Column first, then row: changing the order or number of draws would shift the results of
        // the shared generator for whatever draws next.
        const std::int32_t x = g.rng.random(cols) + x0;
        const std::int32_t y = g.rng.random(rows) + y0;
        point = map::Tile{x, y} == own ? Tile{0, y} : Tile{x, y};
    }
}

bool ai_move_run(Game& game, game::Pause& pause, KeepGoing keep_going) {
    return frame_probe::time(frame_probe::Stage::AiMove,
                             [&] { return run(game, pause, keep_going); });
}

// Redraws the idle offsets once per request. The plans are settled first so that the tests below
// see the armies with their plans applied; each army that passes uses one draw.
void armies_snap(Game& game) {
    if (!game.snap_due) return;
    game.snap_due = false;
    settle_plans(game);
    for (auto& a : game.world.armies) {
        if (!a.ai.enabled || a.mind.facing_none || a.patrol_radius <= 0 || a.mind.standing) {
            continue;
        }
        a.idle_offset = game.rng.random(3000);
        ++a.idle_redraws;
    }
}

void settle_plans(Game& game) {
    frame_probe::time(frame_probe::Stage::AiSettle, [&] {
        // The plans are taken over as one group: every held-back plan is
        // queued first, so the workers compute the later ones while this
        // thread waits for the first. The order of applying is unchanged,
        // front first: waiting reads and writes no game state, and applying
        // a plan changes only the army with its uid, so a group gives what
        // one take-over after another gives (the golden day hashes hold it).
        game.pending_plans.release_held();
        while (!game.pending_plans.empty()) {
            // Read on its own line because pop_front removes the entry, and the order in which
            // call arguments are evaluated is not fixed.
            const std::uint32_t uid = game.pending_plans.front_uid();
            apply_plan(game, uid, game.pending_plans.pop_front().wait());
        }
    });
}

}  // namespace rules::ai
