// The screen's own clock: the running animation aged and ended, the hit
// shake, the sounds and marks of a strike, the log line, a quick battle's
// result, a replay's arranging acts, then the turn and the pondering.
#include <algorithm>
#include <cmath>

#include "rules/battle/av.h"
#include "rules/battle/max_ai/ponder.h"
#include "rules/recording/actions.h"
#include "ui/audio/cue.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"

namespace ui::battle_view {

using rules::battle::Team;
namespace actions = rules::recording::actions;

namespace {

// The number is cast unchecked, so a caller must pass a value that Cue::Kind has.
void cue_number(std::uint8_t n) {
    audio::cue(static_cast<audio::Cue::Kind>(n));
}

// The shake's length by the animation speed.
float shake_length() {
    // The shake keeps the proportion 0.2 to 0.35 to the strike time set in act_fx. At 50 percent
    // the strike is 0.15 s and the shake about 0.086 s; from 65 percent up the lower bound of 0.06
    // s holds.
    const auto p = anim_percent();
    const float g = p ? (100 - *p) * 3 / 1000 * 0.2f / 0.35f : 0.2f;
    return std::clamp(g, 0.06f, 0.2f);
}

}  // namespace

// A hit that does damage starts at 0.2 and grows with the share of health it took: 10 of 40 gives
// 0.25 * 0.8 + 0.2 = 0.4, or 0.65 if the fighter fell. A max_hp below 1 counts as 1, which keeps
// the division defined.
float hit_strength(std::int32_t amount, std::int32_t max_hp, bool fell) {
    const float part = std::min(float(amount) / float(std::max(max_hp, 1)), 1.0f);
    return std::min(part * 0.8f + 0.2f + (fell ? 0.25f : 0.0f), 1.0f);
}

std::uint8_t effect_number(const Battle& battle, std::size_t actor, std::uint8_t kind) {
    switch (kind) {
        case 2:
            return av::BattleSound::of(battle, actor, 2) == av::BattleSound::Strike ? 1 : 0;
        case 3:
        case 4:
            return 2;
        case 5:
            return 4;
        case 6:
            return 3;
        default:
            return 1;
    }
}

std::uint8_t action_cue(const Battle& battle, std::size_t actor, std::uint8_t kind) {
    return static_cast<std::uint8_t>(11 + av::BattleSound::of(battle, actor, kind));
}

// Times are worked out in milliseconds and stored in seconds. A distance of 200 gives 360 ms; at
// 50 percent the cap of 5 * 50 cuts that to 250 ms, and the strike takes 0.15 s. `before` must
// hold the fighters as they were ahead of the act, because fighter() shows them until the blow
// lands.
ActionFx act_fx(const Battle& battle, std::size_t actor, const rules::battle::ActReport& step,
                float distance, std::vector<Fighter> before) {
    ActionFx fx;
    fx.actor = actor;
    fx.before = std::move(before);
    fx.step = step;
    fx.echo = av::echo(battle, actor, av::action_record(step));
    const auto p = anim_percent();
    float approach_ms = std::round(distance * 1.8f);
    if (p) approach_ms = std::min(approach_ms, 5 * (100 - *p));
    fx.approach = approach_ms / 1000;
    fx.strike = p ? (100 - *p) * 3 / 1000 : 0.35f;
    return fx;
}

CardMoveFx card_move_fx(const Layout& layout, std::size_t actor, Team side,
                        rules::battle::Cell from, rules::battle::Cell to) {
    // The formation only maps rows and columns to the grid; the layout's own.
    const rules::formation::Formation shape{layout.three_rows,
                                            static_cast<std::uint8_t>(layout.columns)};
    CardMoveFx fx;
    fx.actor = actor;
    fx.from = layout.cell(shape, side, from.row, from.col);
    fx.to = layout.cell(shape, side, to.row, to.col);
    const float d = std::hypot(fx.to.x - fx.from.x, fx.to.y - fx.from.y);
    // The distance is measured in cards 92 wide, so the time doesn't depend on the window's size:
    // 368 pixels with cards 184 wide give 129 ms. With no card width the length is 0 and the first
    // age_fx ends the move.
    const float ms =
        layout.card_w > 0 ? std::min(std::round(d * 92 / layout.card_w * 0.7f), 200.0f) : 0.0f;
    fx.length = ms / 1000;
    return fx;
}

// The list grows on first use to one pair of flags per fighter. Kinds other than 3, 4 and 6 leave
// no mark, and an index past the end is ignored.
void BattleView::mark(std::size_t fighter, std::uint8_t kind) {
    if (marks.size() < battle.fighters.size()) marks.resize(battle.fighters.size(), {false, false});
    if (fighter >= marks.size()) return;
    if (kind == 3 || kind == 4) marks[fighter][0] = true;
    if (kind == 6) marks[fighter][1] = true;
}

// A new hit adds to what is left of the running shake, up to 1, and starts the time again, so
// quick hits build up.
void BattleView::shake_hit(float hit) {
    if (hit <= 0) return;
    shake = {std::min(hit + shake.left(), 1.0f), shake_length(), 0};
}

// Needs a running fx. A moment fires in the step that starts before it and ends at or after it, so
// none fires twice, and one long step can pass both the blow and the end.
void BattleView::age_fx(float step) {
    const float t_old = elapsed_of(*fx);
    bool ended = false;
    if (auto* a = std::get_if<ActionFx>(&*fx)) {
        a->elapsed += step;
        const float t = a->elapsed;
        const float struck = a->approach + a->strike;
        const float end = a->end();
        const std::uint8_t kind = a->kind();
        const auto max_hp = [&](std::size_t i) {
            return battle.valid(i) ? battle.fighters[i].max_hp() : 1;
        };
        if (hit_shake_on()) {
            if (t_old < struck && struck <= t && kind < 4) {
                // Only kinds below 4 shake the screen here. The primary target brings its own
                // killed flag, while for splash targets the fall is read from their health in the
                // battle.
                if (a->step.primary.amount > 0)
                    shake_hit(hit_strength(a->step.primary.amount, max_hp(a->step.target),
                                           a->step.primary.killed));
                for (const auto& [i, amount] : a->step.splash) {
                    if (amount <= 0) continue;
                    const bool fell = battle.valid(i) && battle.fighters[i].hp < 1;
                    shake_hit(hit_strength(amount, max_hp(i), fell));
                }
            }
            if (t_old < end && end <= t && a->step.hit_back && *a->step.hit_back > 0)
                shake_hit(hit_strength(*a->step.hit_back, max_hp(a->actor), a->step.actor_fell));
        }
        if (t_old < struck && struck <= t) mark(a->step.target, kind);
        // Echo 2 means the actor gets nothing back, 1 marks it as kind 3, and any other value
        // repeats the act's own kind on it.
        if (t_old < end && end <= t && a->echo != 2)
            mark(a->actor, a->echo == 1 ? std::uint8_t{3} : kind);
        // The sounds go by flags and not by crossing a moment, so they play once even when the
        // approach takes no time.
        if (t >= a->approach && !a->cue_struck) {
            a->cue_struck = true;
            cue_number(action_cue(battle, a->actor, kind));
        }
        if (a->echo != 2 && t >= struck && !a->cue_echoed) {
            a->cue_echoed = true;
            cue_number(a->echo == 1 ? std::uint8_t{16} : action_cue(battle, a->actor, kind));
        }
        ended = t >= end;
    } else if (auto* m = std::get_if<CardMoveFx>(&*fx)) {
        m->elapsed += step;
        ended = m->elapsed >= m->length;
    } else if (auto* p = std::get_if<PassFx>(&*fx)) {
        p->elapsed += step;
        ended = p->elapsed >= 0.1f;
    }
    // Dropped only here, since `a`, `m` and `p` point into fx.
    if (ended) fx.reset();
}

// The battle already holds the act's outcome while it is still being animated. Until the blow
// everyone is shown from the snapshot, then the target alone is live, and from the end on all are.
// A reference into the snapshot dies when age_fx resets fx, so don't keep it.
const Fighter& BattleView::fighter(std::size_t i) const {
    if (fx) {
        if (const auto* a = std::get_if<ActionFx>(&*fx); a && i < a->before.size()) {
            const float t = a->elapsed;
            const float struck = a->approach + a->strike;
            if (t < struck) return a->before[i];
            if (t < a->end() && i != a->step.target) return a->before[i];
        }
    }
    return battle.fighter(i);
}

void BattleView::note_log() {
    if (battle.log.empty()) return;
    const std::string& newest = battle.log.back();
    if (newest.size() > 1 && newest.starts_with("--")) return;
    if (line && *line == newest) return;
    line = newest;
    line_left = 2.5f;
}

BattleView::Advanced BattleView::advance(const Layout& layout) {
    reap_workers(false);
    // 1.
    if (paused) return {decided() && !fx, false};
    // 2.
    const float u = clock::frame_dt();
    // The speed setting counts only when no player acts. It scales the shake and the log line as
    // well as the animation: at speed 4 a frame of 0.016 s ages them by 0.064 s.
    const float f = watching || both_ai() ? speed_override.value_or(float(speed)) : 1.0f;
    const float step = u * f;
    // 3, 4, 5.
    if (fx) age_fx(step);
    shake.elapsed = std::min(shake.elapsed + step, shake.length);
    if (line) {
        line_left -= step;
        if (line_left <= 0) line.reset();
    }
    // 6.
    quick_done = false;
    if (quick) {
        auto got = quick->poll();
        // While the worker is still busy the pass stops here, so no keys, turn or pondering touch
        // a battle that is about to be replaced.
        if (std::holds_alternative<std::monostate>(got)) return {false, false};
        if (auto* r = std::get_if<QuickResult>(&got)) {
            battle = std::move(r->battle);
            // The globals must match the battle just taken over, before the turn code below runs
            // on it.
            rules::battle::set_patch_globals(r->patch);
        } else {
            // Without a result from the worker the battle is played out right here, within this
            // frame.
            rules::battle::hero_auto_play_to_end(battle);
        }
        quick.reset();
        quick_done = true;
        note_log();
    }
    // 7.
    if (replay_queue && battle.arranging && !replay_queue->empty()) {
        // Acts of variant index 0 and 11 are applied in one go. The first act of another index
        // begins the battle and stays queued; if none is left, the battle stays in arranging.
        while (!replay_queue->empty() &&
               (replay_queue->front().index() == 0 || replay_queue->front().index() == 11)) {
            actions::apply_battle(battle, replay_queue->front());
            replay_queue->pop_front();
        }
        if (!replay_queue->empty()) battle.begin();
    }
    // 8.
    const bool exit_opened = keys_and_turn(layout);
    // 9.
    if (!replay_queue) ponder();
    // 10.
    const bool finished = decided() && !fx;
    // Waits for the last animation, and the empty xp lets the sum be taken only once.
    if (finished && !xp && !is_custom) xp = battle.player_xp();
    return {finished, exit_opened};
}

void BattleView::ponder() {
    namespace max_ai = rules::battle::max_ai;
    if (!battle.max_ai || decided() || !battle.active || !battle.valid(*battle.active)) {
        rest_thinkers();
        return;
    }
    // The side to think for is the active one if the computer plays it or the battle is watched.
    // On a player's turn it is the computer's side, which so uses the player's time.
    Team k = battle.fighters[*battle.active].team;
    if (!watching && !ai_side[rules::battle::side_of(k)]) {
        if (!ai_side[rules::battle::side_of(rules::battle::other(k))]) {
            rest_thinkers();
            return;
        }
        k = rules::battle::other(k);
    }
    const TurnMark now = TurnMark::of(battle);
    // Called every frame, so the turn's mark stops the same position from being started again.
    if (quick || (pondered && *pondered == now)) return;
    pondered = now;
    auto& rest = thinkers[rules::battle::side_of(rules::battle::other(k))];
    if (rest) rest->rest();
    auto& mine = thinkers[rules::battle::side_of(k)];
    if (!mine) mine = std::make_unique<max_ai::MaxThinker>(k);
    mine->think_ahead(battle);
}

}  // namespace ui::battle_view
