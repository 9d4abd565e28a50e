/*
 * Turns real time into the hero's steps and waits. tick_within adds the paced seconds to
 * `step_elapsed`, and each pass of its loop spends STEP_SECONDS on one step along `path` or one
 * wait, opening a slice through play_step. If the caller's test stops that slice, the tick returns
 * at once and the next tick resumes it before anything new starts. tick_shown_within wraps this
 * and holds back events and reveals while their step is still being shown. finish_pause completes
 * an open slice and stores its events in `finished_events`, which the next tick delivers first.
 */
#include "rules/day/step.h"

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/day/buildings.h"
#include "rules/day/slice.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/settings.h"
#include "rules/game/ships.h"
#include "rules/hook/hook.h"
#include "rules/magic/reading.h"
#include "rules/triggers/runner.h"
#include "runtime/frame_probe.h"

#include <algorithm>
#include <cmath>

namespace rules::game {

namespace {

using world::LocationKind;

// Minutes per unit of tile cost, so a lower figure is a faster hero; an explicit speed_set
// overrides the archetype.
float pace_of(const Game& g) {
    if (g.speed_set) return static_cast<float>(*g.speed_set);
    return g.archetype == 3 ? 4.0f : 5.0f;
}

float divisor_of(const Game& g) {
    const std::uint32_t s = std::min<std::uint32_t>(g.cheats.speed, 20);
    // Speed 0 counts as 1, since step_minutes divides by this.
    return static_cast<float>(s == 0 ? 1 : s);
}

float cost_of(const Game& g, map::Tile t) {
    if (g.ship && g.ship->aboard) return static_cast<float>(ships::mixed_cost(g.world, t.x, t.y));
    // A tile without a cost counts as 0, which makes the step off it take no time.
    return static_cast<float>(g.world.map.cost(t.x, t.y).value_or(0));
}

float factor_of(const Game& g, map::Tile a, map::Tile b) {
    // In half units: step_minutes multiplies by 0.5, so a diagonal on a square grid costs 1.5
    // times a straight step.
    return g.world.map.grid == map::Grid::Square && a.x != b.x && a.y != b.y ? 3.0f : 2.0f;
}

bool any_stops(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(), [](const Event& e) { return stops_hero(e); });
}

// A map-event outcome that ends a spell reading during a wait.
bool ends_reading(const Event& e) {
    const auto* o = std::get_if<events::EventOutcome>(&e);
    if (!o) return false;
    if (std::holds_alternative<events::Question>(*o)) return true;
    const auto* f = std::get_if<events::Fired>(o);
    return f && f->message;
}

void add_events(std::vector<Event>& to, std::vector<Event> from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// A time step is the rules acting on their own: an engine scope for the
// call's duration, with the hook's stamp at the step's start, so that
// decisions taken during the step carry its stamp.
class TickScope {
  public:
    explicit TickScope(const Game& g) {
        // Members are built before the constructor body runs, so engine_ is already in force when
        // the stamp is written.
        recording::hook::HOOK.slot().stamp = {g.stretches, g.asks};
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

  private:
    recording::hook::EngineScope engine_;
};

// The landing of a hero at sea: the walk ends with this step and the ship
// stays at the shore cell, or goes back to a yard.
void land(Game& g, map::Tile here) {
    // Needs a path that is not empty. Only the cell being stepped onto stays, and the caller then
    // erases it, so the walk ends with this step.
    g.path.resize(1);
    const auto yard = g.world.location_covering(here);
    if (yard && g.world.locations[*yard].kind == LocationKind::Shipyard) {
        g.ship.reset();
    } else {
        // The ship is left on the cell the hero steps off, with nobody aboard.
        g.ship = ships::Ship{here, false};
    }
    if (g.script) (*g.script)->set_engine_flag("Sea", false);
    for (auto& a : g.world.armies) {
        if (a.ship != 0) continue;
        // Runs before play_step, so these armies enter the step's slice with nothing saved up,
        // only the step's own minutes.
        a.budget = 0;
        a.mind.countdown = 0;
    }
}

bool lands(const Game& g, map::Tile here, map::Tile next) {
    const auto at = g.world.location_covering(here);
    const auto to = g.world.location_covering(next);
    // Moving about inside one shipyard is not a landing, although the next cell is covered by a
    // location.
    if (at && g.world.locations[*at].kind == LocationKind::Shipyard && to == at) return false;
    const map::TileMap& m = g.world.map;
    return (m.inside(next.x, next.y) && m.surface(next.x, next.y) > 2) || to.has_value();
}

// Makes the location the player's; the events of the capture go to `pass`.
void capture(Game& g, LocationIndex index, std::vector<Event>& pass) {
    auto& l = g.world.locations[index];
    // A place already the player's is left alone, so neither the chronicle nor the events report
    // it twice.
    if (std::holds_alternative<world::PlayerOwner>(l.owner)) return;
    l.owner = world::PlayerOwner{};
    l.faction = 1;
    l.relations = g.world.relations[0];
    l.attitude = world::signed_byte(l.relations[0]);
    g.chronicle.record(clock::whole_minutes(g.clock.minutes), chronicle::Captured{l.id});
    pass.emplace_back(Captured{index});
    if (g.story) add_events(pass, triggers::story_events(g, triggers::BuildingCaptured{l.id}));
}

// The outcome of a pass that ran no slice.
constexpr std::uint8_t NO_SLICE = 255;

// Opens the slice of one step (a new recording position) and plays it.
std::pair<std::uint8_t, bool> play_step(Game& g, std::uint8_t mode, float minutes,
                                        SliceTest keep_going, std::vector<Event>& events) {
    g.stretch_minutes = minutes;
    g.since_step = 0;
    g.asks = 0;
    // The new number marks this step's events, and `asks` starts again from 0 within it.
    ++g.stretches;
    // Has to come before begin_slice, which adds the same minutes to the armies' budgets.
    restart_walks(g, minutes);
    begin_slice(g, mode, minutes, events);
    return run_pause(g, keep_going, events);
}

}  // namespace

float walk_pace(std::int32_t speed) {
    // 100 is normal pace, 1.0. Above it the pace rises evenly, 150 giving 1.5; below it, 50 gives
    // q = 125 and 150 / 275, about 0.55, and 0 gives 150 / 400 = 0.375, so the hero never quite
    // stands still.
    const std::int32_t s = std::clamp(speed, 0, 200);
    if (s > 100) return 1.0f + static_cast<float>(s - 100) / 100.0f;
    const std::int32_t q = ((100 - s) * 250) / 100;
    return 150.0f / static_cast<float>(q + 150);
}

// The cost is that of the tile being left, not the one entered. With pace 5, cost 2 and no
// speed-up, a straight step takes 10 minutes and a square-grid diagonal 15. A negative or NaN
// result becomes 0.
float step_minutes(const Game& g, map::Tile from, map::Tile to, bool use_base) {
    const float base =
        use_base && g.step_base ? static_cast<float>(*g.step_base) : pace_of(g) * cost_of(g, from);
    const float minutes = base * factor_of(g, from, to) * 0.5f / divisor_of(g);
    return minutes > 0 ? minutes : 0.0f;
}

float travel_minutes(const Game& g, const std::vector<map::Tile>& cells) {
    float sum = 0.0f;
    map::Tile from = tile(g);
    for (const auto& to : cells) {
        sum += step_minutes(g, from, to, false);
        from = to;
    }
    // Rounded once after summing, not per step: three steps of 7.5 minutes make 22.5, so 23.
    const double rounded = std::round(static_cast<double>(sum));
    return static_cast<float>(std::clamp(std::isnan(rounded) ? 0.0 : rounded, 0.0, 4294967295.0));
}

float minutes_left(const Game& g) {
    return travel_minutes(g, g.path);
}

// Looks ahead at the chase and contact without applying either. Giving up, or meeting an army or
// guarded place, opens no slice, so such a pass takes no game time.
bool zero_time_next(const Game& g) {
    if (g.path.empty()) return false;
    const ChaseAnswer answer = chase(g);
    map::Tile next = g.path.front();
    if (std::holds_alternative<GiveUp>(answer)) return true;
    if (const auto* r = std::get_if<NewRoute>(&answer)) {
        if (r->route.empty()) return false;
        next = r->route.front();
    }
    const auto kind = step_contact(g, next).first;
    return kind == ContactKind::ArmyContact || kind == ContactKind::GuardedPlace;
}

std::vector<Event> tick_within(Game& g, float limit, TickTest keep_going) {
    TickScope scope(g);
    g.event_marks.clear();
    // The keep-going wrapper counts its yes answers in `asks`.
    const auto wrapper = [&](std::uint32_t) {
        // Checked before the caller's test, so at the limit the caller is not asked at all.
        if (g.ask_limit && *g.ask_limit == g.asks) return false;
        if (!keep_going()) return false;
        ++g.asks;
        return true;
    };

    std::vector<Event> out;
    for (auto& [stamp, event] : std::exchange(g.finished_events, {})) {
        out.push_back(std::move(event));
        // Each mark pairs a stamp with the length of `out` so far, so the events since the
        // previous mark belong to that stamp.
        g.event_marks.emplace_back(stamp, out.size());
    }
    if (any_stops(out)) return out;

    // An open slice was paid for when its step began, so a tick that resumes one adds no time.
    if (!g.pause) {
        const float paced = limit * g.walk_pace;
        g.since_step += paced;
        // While a foe is set nothing moves: saved time, reading and waiting are all dropped.
        if (g.foe) {
            g.step_elapsed = 0;
            magic::end_reading(g, out);
            g.wait_ticks = 0;
            g.endless_wait.reset();
            return out;
        }
        // Idle time is not saved up, or the next walk would start with several steps at once.
        if (g.path.empty() && g.wait_ticks == 0) {
            g.step_elapsed = 0;
            return out;
        }
        g.step_elapsed += paced;
        frame_probe::time(frame_probe::Stage::Snap, [&] { ai::armies_snap(g); });
        g.snapped = false;
    }

    while (true) {
        std::vector<Event> pass;
        const map::Tile start_tile = tile(g);
        std::uint8_t outcome = NO_SLICE;
        bool go_on = false;

        if (g.pause) {
            std::tie(outcome, go_on) = run_pause(g, wrapper, pass);
        } else {
            // Time short of a full step stays in step_elapsed for the next tick: one and a half
            // steps' worth plays one step and keeps the half.
            if (!(g.step_elapsed >= STEP_SECONDS) || (g.path.empty() && g.wait_ticks == 0)) break;
            // Stops before the numbered stretch would open, but lets a pass through that takes no
            // time, as it opens no stretch.
            if (g.stop_at_stretch && *g.stop_at_stretch == g.stretches + 1 && !zero_time_next(g)) {
                break;
            }
            g.step_elapsed -= STEP_SECONDS;
            if (g.path.empty()) {
                g.walk_flags.second = true;
                // An endless wait counts its steps upward and leaves wait_ticks alone, so it does
                // not run out by itself.
                if (g.endless_wait) {
                    ++*g.endless_wait;
                } else {
                    --g.wait_ticks;
                }
                g.hero_glide.reset();
                std::tie(outcome, go_on) =
                    play_step(g, MODE_WAIT, WAIT_STEP_MINUTES, wrapper, pass);
            } else {
                g.walk_flags.first = true;
                const ChaseAnswer answer =
                    frame_probe::time(frame_probe::Stage::Route, [&] { return chase(g); });
                bool gave_up = false;
                // StopChasing drops only the person to talk to; the hero still walks the path he
                // has. GiveUp drops the path as well.
                if (std::holds_alternative<StopChasing>(answer)) {
                    g.talk_to.reset();
                } else if (const auto* r = std::get_if<NewRoute>(&answer)) {
                    g.path = r->route;
                    g.goal = r->goal;
                } else if (std::holds_alternative<GiveUp>(answer)) {
                    g.talk_to.reset();
                    g.path.clear();
                    g.goal.reset();
                    gave_up = true;
                }
                if (!gave_up && !g.path.empty()) {
                    const map::Tile next = g.path.front();
                    const map::Tile here = tile(g);
                    g.step_flag = false;
                    // With noclip the contact test is skipped for all but the last cell, so the
                    // end of the walk is still handled as an ordinary step.
                    bool checked = !(g.cheats.noclip && g.path.size() >= 2);
                    bool moves = true;
                    if (checked) {
                        const auto [kind, index] = step_contact(g, next);
                        // Tested before the hero moves: he stays on his tile, the path is dropped
                        // and no slice is played.
                        if (kind == ContactKind::ArmyContact || kind == ContactKind::GuardedPlace) {
                            g.snapped = true;
                            g.path.clear();
                            g.goal.reset();
                            g.talk_to.reset();
                            g.back_to = here;
                            moves = false;
                            if (kind == ContactKind::ArmyContact) {
                                g.foe = Army{index};
                                g.point_zeroed = true;
                                scripts().meet_as(g, Encounter{index}, pass, false);
                            } else {
                                g.foe = Garrison{index};
                                pass.emplace_back(Arrived{index});
                            }
                        } else if (kind == ContactKind::PlaceToCapture) {
                            // A capture does not hold him up; he steps onto the tile in this same
                            // pass.
                            capture(g, index, pass);
                        }
                    }
                    if (moves) {
                        float minutes = 0.0f;
                        std::uint8_t mode = MODE_STEP;
                        const Point old_pos = g.pos;
                        if (checked) {
                            // Worked out before landing, because `land` takes him off the ship and
                            // cost_of depends on being aboard.
                            minutes = step_minutes(g, here, next, true);
                            if (g.ship && g.ship->aboard && lands(g, here, next)) land(g, here);
                            g.path.erase(g.path.begin());
                            g.pos = g.world.map.center(next.x, next.y);
                            ships::move_to_cell(g, here, next);
                            g.point_zeroed = false;
                            frame_probe::time(frame_probe::Stage::Look, [&] { look_around(g); });
                            g.facing = std::pair{next.x - here.x, next.y - here.y};
                            g.bridge_stood_on = bridge_at(g, next);
                            g.back_to = here;
                        } else {
                            minutes = step_minutes(g, here, next, false);
                            g.path.erase(g.path.begin());
                            g.pos = g.world.map.center(next.x, next.y);
                            g.location.reset();
                            g.bridge_stood_on.reset();
                            g.step_base.reset();
                            frame_probe::time(frame_probe::Stage::Look, [&] { look_around(g); });
                            g.facing = std::pair{next.x - here.x, next.y - here.y};
                            mode = MODE_ARRIVAL;
                        }
                        g.hero_glide = std::pair{old_pos, g.pos};
                        // Set before play_step, because begin_slice takes the hero's footings from
                        // it.
                        g.step_from = here;
                        std::tie(outcome, go_on) = play_step(g, mode, minutes, wrapper, pass);
                    }
                }
            }
        }

        // The events went into the pause with begin_slice and come back when the slice completes.
        // walk_flags stay set for the tick that finishes it.
        if (outcome == STILL_OPEN) return out;
        if (outcome == STEP_DONE) {
            const map::Tile now_at = tile(g);
            if (g.story && now_at != start_tile) {
                add_events(pass, triggers::story_events(
                                     g, triggers::HeroEnters{triggers::Cell{now_at.x, now_at.y}}));
            }
        } else if (outcome == WAIT_DONE) {
            const bool new_day = std::any_of(pass.begin(), pass.end(), [](const Event& e) {
                return std::holds_alternative<DayReport>(e);
            });
            // A day report ends a counted wait, while an endless one runs on past midnight.
            if (!g.endless_wait && new_day) go_on = false;
            // With waiting left and no foe, a reading ends only on a question or a message;
            // otherwise it ends here. This comes before the stop test, which must see whatever
            // end_reading adds to `pass`.
            if (g.wait_ticks != 0 && !g.foe) {
                if (std::any_of(pass.begin(), pass.end(), ends_reading))
                    magic::end_reading(g, pass);
            } else {
                magic::end_reading(g, pass);
            }
        }

        const bool stopping = any_stops(pass);
        add_events(out, std::move(pass));
        g.event_marks.emplace_back(g.stretches, out.size());
        if (go_on && !stopping) continue;
        // `arrival` saw cells left and did nothing, so the end of the walk is settled here, where
        // an event has halted him early.
        if (go_on && stopping && outcome == STEP_DONE) {
            g.goal.reset();
            g.talk_to.reset();
            const map::Tile here = tile(g);
            ships::move_to_cell(g, here, here);
            g.bridge_stood_on = bridge_at(g, here);
            if (g.location && g.location == g.click_buildings.first) g.waiting_entry = g.location;
        }
        g.path.clear();
        if (!g.reading && (!g.endless_wait || g.foe)) g.wait_ticks = 0;
        break;
    }

    const auto [walked, waited] = std::exchange(g.walk_flags, {false, false});
    // A snap is asked for when a walk or wait has ended, unless one was already made on the way.
    if ((walked && g.path.empty() && !g.snapped) || (waited && !g.snapped && g.wait_ticks == 0)) {
        g.snap_due = true;
    }
    if (g.path.empty() && g.wait_ticks == 0) {
        g.step_elapsed = 0;
        g.endless_wait.reset();
    }
    return out;
}

std::vector<Event> tick_shown_within(Game& g, float limit, TickTest keep_going) {
    const std::size_t n = g.reveals.size();
    auto stamped = stamp_last(g, frame_probe::time(frame_probe::Stage::Tick, [&] {
                                  return tick_within(g, limit, keep_going);
                              }));
    g.held.insert(g.held.end(), std::make_move_iterator(stamped.begin()),
                  std::make_move_iterator(stamped.end()));
    // Reveals added by this tick move to the held list under the current stretch, and the resize
    // below leaves only the older ones.
    for (std::size_t i = n; i < g.reveals.size(); ++i) {
        g.held_reveals.emplace_back(g.stretches, std::move(g.reveals[i]));
    }
    g.reveals.resize(std::min(n, g.reveals.size()));

    const bool showing = step_playing(g);
    // While step 12 is showing, stamp 11 is released and stamp 12 held; once nothing is showing,
    // everything goes. Both lists keep their order.
    const auto released = [&](std::uint64_t stamp) { return !showing || stamp < g.stretches; };
    std::vector<Event> out;
    std::vector<Stamped> kept;
    for (auto& [stamp, event] : g.held) {
        if (released(stamp)) {
            out.push_back(std::move(event));
        } else {
            kept.emplace_back(stamp, std::move(event));
        }
    }
    g.held = std::move(kept);
    std::vector<std::pair<std::uint64_t, Shown>> kept_reveals;
    for (auto& [stamp, shown] : g.held_reveals) {
        if (released(stamp)) {
            g.reveals.push_back(std::move(shown));
        } else {
            kept_reveals.emplace_back(stamp, std::move(shown));
        }
    }
    g.held_reveals = std::move(kept_reveals);
    return out;
}

void finish_pause(Game& g) {
    if (!g.pause) return;
    // A limit of 0 adds no time, but steps already covered by step_elapsed may still follow the
    // open slice.
    auto stamped = stamp_last(g, tick_within(g, 0.0f, [] { return true; }));
    g.finished_events.insert(g.finished_events.end(), std::make_move_iterator(stamped.begin()),
                             std::make_move_iterator(stamped.end()));
}

}  // namespace rules::game
