/*
 * Waiting comes in two forms here: begin_wait and its kin only set wait_ticks, one per half hour,
 * for the hero's step to use up, while wait and pass_time open slices themselves and run each one
 * to its end before they return. endless_wait marks a wait without a set length.
 */
#include "rules/day/wait.h"

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/day/slice.h"
#include "rules/day/step.h"
#include "rules/game/action.h"

#include <algorithm>
#include <cmath>

namespace rules::game {

namespace {

namespace act = recording::actions;

void stop_walk(Game& g) {
    g.path.clear();
    g.goal.reset();
}

}  // namespace

void begin_wait(Game& g, std::uint32_t hours) {
    ActionScope scope(g, act::BeginWait{hours});
    // The open slice is played out before foe is tested, so a battle it brings also stops the
    // wait.
    finish_pause(g);
    if (g.foe) return;
    stop_walk(g);
    g.reading.reset();
    g.endless_wait.reset();
    // Three hours become 6 ticks; saturating keeps a huge count from wrapping round to a short
    // wait.
    g.wait_ticks = base::saturating_mul(hours, 2u);
}

void begin_endless_wait(Game& g) {
    ActionScope scope(g, act::BeginEndlessWait{});
    if (g.foe) return;
    begin_wait(g, 0);
    g.wait_ticks = 1;
    g.endless_wait = 0;
}

void end_endless_wait(Game& g) {
    ActionScope scope(g, act::EndEndlessWait{});
    const auto was = std::exchange(g.endless_wait, std::nullopt);
    // At 0 the tick set at the start is left to run; from 1 on the wait is dropped at once.
    if (was && *was >= 1) {
        g.step_elapsed = 0;
        g.wait_ticks = 0;
        g.snap_due = true;
    }
}

void cut_wait(Game& g) {
    if (g.wait_ticks == 0 || g.reading) return;
    g.endless_wait.reset();
    g.wait_ticks = 1;
}

std::vector<Event> wait(Game& g, std::uint32_t hours) {
    std::vector<Event> out;
    if (g.foe) return out;
    stop_walk(g);
    g.talk_to.reset();
    g.endless_wait.reset();
    g.reading.reset();
    g.step_elapsed = 0;
    g.wait_ticks = 0;
    // Capping before doubling keeps the product small: 1000 hours give 1440 steps.
    const std::uint32_t steps = std::min(hours, MAX_WAIT_HOURS) * 2;
    for (std::uint32_t i = 0; i < steps; ++i) {
        g.hero_glide.reset();
        g.since_step = 0;
        ++g.stretches;
        g.asks = 0;
        g.stretch_minutes = WAIT_STEP_MINUTES;
        restart_walks(g, WAIT_STEP_MINUTES);
        std::vector<Event> step;
        begin_slice(g, MODE_WAIT, WAIT_STEP_MINUTES, step);
        const auto [outcome, go_on] = run_to_end(g, step);
        out.insert(out.end(), std::make_move_iterator(step.begin()),
                   std::make_move_iterator(step.end()));
        if (!go_on) break;
    }
    g.snap_due = true;
    ai::armies_snap(g);
    return out;
}

void pass_time(Game& g, float minutes, std::vector<Event>& events) {
    g.hero_glide.reset();
    float left = minutes > 0 ? std::min(minutes, MAX_PASS_MINUTES) : 0.0f;
    g.stretch_minutes = left;
    g.since_step = 0;
    g.asks = 0;
    ++g.stretches;
    restart_walks(g, left);
    // 70 minutes run as 30, 30 and 10, and 0 still runs one empty slice. The outcome of run_to_end
    // is not looked at, so no slice ends the pass early.
    do {
        const float c = std::min(left, WAIT_STEP_MINUTES);
        std::vector<Event> slice;
        begin_slice(g, MODE_WORLD, c, slice);
        run_to_end(g, slice);
        events.insert(events.end(), std::make_move_iterator(slice.begin()),
                      std::make_move_iterator(slice.end()));
        left -= c;
    } while (left > 0);
}

}  // namespace rules::game
