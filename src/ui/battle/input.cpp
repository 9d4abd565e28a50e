// Who takes the next step: the replay queue, the AI (built-in or the search
// AI's thinker, polled) or the player's click or SPACE; the battle's keys,
// the quick battle and its worker, watching, and the control buttons.
#include <array>
#include <utility>

#include "base/thread.h"
#include "rules/battle/max_ai/moves.h"
#include "rules/battle/max_ai/ponder.h"
#include "rules/battle/max_ai/search.h"
#include "rules/battle/max_ai/search_state.h"
#include "rules/recording/actions.h"
#include "rules/recording/play.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/cursor.h"
#include "ui/kit/widgets/button.h"
#include "ui/telemetry/analytics.h"
#include "ui/text/font_slots.h"

namespace ui::battle_view {

using rules::battle::Team;
namespace actions = rules::recording::actions;
namespace max_ai = rules::battle::max_ai;

namespace {

constexpr input::KeyCode KEY_SPACE = 0x20;
constexpr input::KeyCode KEY_Q = 0x51;
constexpr input::KeyCode KEY_S = 0x53;
constexpr input::KeyCode KEY_W = 0x57;

// Both flags must be clear. Shortcuts that go through raw or this test therefore do nothing once
// the exit question has set BLOCKED in the same frame.
bool input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

// A raw key: asked only while input is neither blocked nor swallowed.
bool raw(input::KeyCode key) {
    return input_free() && input::is_key_pressed(key);
}

}  // namespace

// Runs one frame of input in a fixed order: the exit question first, then the shortcut keys, then
// the turn. At most one shortcut is taken, and a frame that takes one does not call take_turn. The
// result is true only in the frame in which the question opens, not while it stays open.
bool BattleView::keys_and_turn(const Layout& layout) {
    bool opened_now = false;
    if (!decided() && !exit_open) {
        // A request left in exit_asked stands outside the input_free test, so it opens the
        // question even while input is blocked.
        const bool asked = (input_free() && (input::is_key_pressed(widgets::keys::ESCAPE) ||
                                             input::is_key_pressed(widgets::keys::BACK) ||
                                             widgets::OUTSIDE_TAP.slot())) ||
                           std::exchange(exit_asked, false);
        if (asked) {
            exit_open = true;
            widgets::BLOCKED.slot() = true;
            opened_now = true;
        }
    }
    if (exit_open) {
        // Set again on each frame the question is open, and the return below skips both the
        // shortcuts and take_turn. No fighter acts while the player is being asked.
        widgets::BLOCKED.slot() = true;
        return opened_now;
    }
    if (!decided()) {
        if (raw(KEY_Q)) {
            // Q works at any point of an undecided battle, but RETURN and ENTER only while the
            // battle still stands at the turn it opened on and no effect is playing. Later in the
            // fight those two keys fall through to the branches below.
            quick_battle();
        } else if ((widgets::key(widgets::keys::RETURN) || widgets::key(widgets::keys::KP_ENTER)) &&
                   TurnMark::of(battle) == opened && !fx) {
            quick_battle();
        } else if (raw(KEY_W)) {
            toggle_watch();
        } else if (widgets::key(KEY_S) && (watching || both_ai())) {
            next_speed();
        } else {
            take_turn(layout);
        }
        return opened_now;
    }
    take_turn(layout);
    return opened_now;
}

// Starts at most one step, and only when no effect is playing, so the steps are shown one after
// another. The replay queue goes first for the player's side, then the AI or watching, and the
// player's own input comes last. The active index is checked here, and replay_act, ai_move and
// player_input rely on that.
void BattleView::take_turn(const Layout& layout) {
    if (fx || !battle.active || !battle.valid(*battle.active)) return;
    const std::size_t a = *battle.active;
    const Team side = battle.fighters[a].team;
    // The return holds for an empty queue too: as long as a replay queue exists, the player's side
    // never reaches the AI or the mouse. Recorded acts for the other side are looked at in
    // ai_move.
    if (replay_queue && side == Team::Player) {
        if (auto shown = replay_act(layout, a)) fx = std::move(*shown);
        return;
    }
    if (watching || ai_side[rules::battle::side_of(side)]) {
        // Copied before ai_move changes the battle, because the distance and the effect are worked
        // out from the fighters as they stood before the step.
        std::vector<Fighter> before = battle.fighters;
        const auto step = ai_move();
        // No step means that the thinker is still searching or that the act has nothing to show.
        // With fx left empty, the next frame asks again.
        if (!step) return;
        if (const auto* acted = std::get_if<rules::battle::Acted>(&*step)) {
            const float d = card_distance(layout, battle.formation, before, acted->fighter,
                                          acted->report.target);
            fx = act_fx(battle, acted->fighter, acted->report, d, std::move(before));
        } else if (const auto* moved = std::get_if<rules::battle::Moved>(&*step)) {
            audio::cue(audio::Cue::Kind::CardMove);
            const Team t =
                battle.valid(moved->fighter) ? battle.fighters[moved->fighter].team : side;
            fx = card_move_fx(layout, moved->fighter, t, moved->from, moved->to);
        } else if (const auto* passed = std::get_if<rules::battle::Passed>(&*step)) {
            fx = PassFx{passed->fighter, 0};
        }
        return;
    }
    player_input(layout, a);
}

// Tests the card rectangles of both sides and gives the first one under the pointer. Cells outside
// the formation are skipped, as they have no place of their own and could otherwise answer for
// another cell's spot.
std::optional<BattleView::CellAt> BattleView::cell_under_mouse(const Layout& layout) const {
    for (const Team side : {Team::Player, Team::Enemy}) {
        for (std::uint8_t row = 0; row < 3; ++row) {
            for (std::uint8_t col = 0; col < 6; ++col) {
                if (!Layout::on_board(battle.formation, row, col)) continue;
                if (widgets::mouse_in(layout.card(battle.formation, side, row, col)))
                    return CellAt{side, row, col};
            }
        }
    }
    return std::nullopt;
}

// Turns SPACE or a click into a target for fighter a. SPACE targets the fighter itself, a click on
// a card targets its fighter, and a click on an empty cell of the fighter's own side moves it
// there. Other clicks change nothing and leave the turn where it is.
void BattleView::player_input(const Layout& layout, std::size_t a) {
    std::optional<std::size_t> target;
    if (raw(KEY_SPACE)) {
        target = a;
    } else {
        if (!widgets::clicked()) return;
        const auto cell = cell_under_mouse(layout);
        if (!cell) return;
        if (auto at = battle.at(cell->side, cell->row, cell->col)) {
            target = *at;
        } else {
            const Fighter& me = battle.fighters[a];
            if (cell->side != me.team) return;
            // The cell and the team are copied out first because me refers into battle.fighters,
            // which move_active changes. Read afterwards, the row and column would no longer be
            // the starting cell of the movement effect.
            const rules::battle::Cell from{me.row, me.col};
            const Team side = me.team;
            if (battle.move_active(cell->row, cell->col) != rules::battle::MoveCode::Done) return;
            audio::cue(audio::Cue::Kind::CardMove);
            fx = card_move_fx(layout, a, side, from, {cell->row, cell->col});
            return;
        }
    }
    // When several actions fit the target, the first in the list is used. With none, choosing
    // oneself passes the turn, while choosing another fighter does nothing.
    const auto options = battle.options(a, *target);
    if (!options.empty()) {
        std::vector<Fighter> before = battle.fighters;
        auto done = battle.act_with(*target, options.front());
        if (!done) return;
        const float d = card_distance(layout, battle.formation, before, a, done->target);
        fx = act_fx(battle, a, *done, d, std::move(before));
        note_log();
    } else if (*target == a) {
        battle.pass();
        fx = PassFx{a, 0};
    }
}

// Makes the next automatic step. A recorded act of certain kinds at the queue's front is applied
// first; otherwise the step comes from the side's thinker when the search AI plays it, or from
// hero_auto_step. An empty result means either that the thinker has no answer yet or that the act
// was applied without a report to show.
std::optional<rules::battle::StepReport> BattleView::ai_move() {
    std::optional<rules::battle::StepReport> step;
    const auto search_side = [&]() -> bool {
        if (!battle.max_ai || !battle.active || !battle.valid(*battle.active)) return false;
        const Team t = battle.fighters[*battle.active].team;
        return watching || ai_side[rules::battle::side_of(t)];
    };
    bool by_search = false;
    if (replay_queue && !replay_queue->empty()) {
        const std::size_t kind = replay_queue->front().index();
        // These numbers are positions in the BattleAct variant, so reordering its alternatives
        // changes which acts are taken here. Kind 6 gives a step to show; 7 to 9 are only applied,
        // and step stays empty.
        if (kind >= 6 && kind <= 9) {
            if (battle.max_ai && rules::recording::play::recorded_max_move(battle)) {
                // The act is not taken off the queue here; the step is left to the thinker branch
                // below.
                by_search = true;
            } else {
                // Copied before pop_front, which destroys the element at the front.
                const BattleAct act = replay_queue->front();
                replay_queue->pop_front();
                if (kind == 6) {
                    step = rules::battle::hero_auto_step(battle);
                } else {
                    actions::apply_battle(battle, act);
                }
                note_log();
                return step;
            }
        }
    }
    if (by_search || search_side()) {
        // search_side has checked the active index, but by_search has not, so that path depends on
        // the check in take_turn.
        const Team t = battle.fighters[*battle.active].team;
        auto& thinker = thinkers[rules::battle::side_of(t)];
        // Made on first use and kept per side, since one search is polled over many frames.
        if (!thinker) thinker = std::make_unique<max_ai::MaxThinker>(t);
        auto answer = thinker->poll(battle);
        // Returns before note_log, so a frame of waiting neither applies a step nor notes the log.
        // The other answers below either apply the report or fall back to the built-in step.
        if (std::holds_alternative<max_ai::NotYet>(answer)) return std::nullopt;
        if (const auto* report = std::get_if<max_ai::MaxReport>(&answer)) {
            step = max_ai::apply_max(battle, *report).step;
        } else {
            step = rules::battle::hero_auto_step(battle);
        }
    } else {
        step = rules::battle::hero_auto_step(battle);
    }
    note_log();
    return step;
}

// Takes one act off the queue for fighter a, who must be a valid index. The act is used up even
// when the battle refuses it; the result is then empty, no effect starts, and the next frame can
// go on to the following act.
std::optional<Fx> BattleView::replay_act(const Layout& layout, std::size_t a) {
    if (!replay_queue || replay_queue->empty()) return std::nullopt;
    const BattleAct act = replay_queue->front();
    replay_queue->pop_front();
    std::optional<Fx> shown;
    if (const auto* m = std::get_if<actions::MoveActive>(&act)) {
        const Fighter& me = battle.fighters[a];
        const rules::battle::Cell from{me.row, me.col};
        const Team side = me.team;
        const auto row = static_cast<std::uint8_t>(m->slot.row);
        if (battle.move_active(row, m->slot.col) == rules::battle::MoveCode::Done) {
            audio::cue(audio::Cue::Kind::CardMove);
            shown = card_move_fx(layout, a, side, from, {row, m->slot.col});
        }
    } else if (std::holds_alternative<actions::Pass>(act)) {
        battle.pass();
        // Only a way of at most 6 is cast to ActKind. An ActWith with a larger way goes to
        // apply_battle below and shows no effect.
        shown = PassFx{a, 0};
    } else if (const auto* w = std::get_if<actions::ActWith>(&act); w && w->way <= 6) {
        std::vector<Fighter> before = battle.fighters;
        if (auto done = battle.act_with(w->target, static_cast<rules::battle::ActKind>(w->way))) {
            const float d = card_distance(layout, battle.formation, before, a, done->target);
            shown = act_fx(battle, a, *done, d, std::move(before));
        }
    } else {
        actions::apply_battle(battle, act);
    }
    note_log();
    return shown;
}

// Plays the battle to its end. With the search AI, a worker plays a clone and its result arrives
// through the channel kept in quick. Otherwise, or when the thread does not start, the built-in AI
// finishes the battle here before the call returns, and quick_done is set.
void BattleView::quick_battle() {
    analytics::mark_autobattle();
    fx.reset();
    line.reset();
    rest_thinkers();
    if (battle.max_ai) {
        auto rx = base::make_channel<QuickResult>();
        // Read on this thread and handed to the worker, which puts them in force for itself
        // through ThreadState.
        const rules::battle::PatchGlobals patch = rules::battle::patch_globals();
        const i18n::Lang lang = i18n::lang();
        // The act goes into the record here: the worker's thread has no recorder.
        { const actions::Scope scope = actions::battle_scope(actions::MaxPlayToEnd{}); }
        // Closes the channel when the last copy of the work is gone, however
        // the worker ended (or if it never ran).
        struct Closer {
            explicit Closer(std::shared_ptr<base::Channel<QuickResult>> c) : ch(std::move(c)) {}
            ~Closer() { ch->close(); }
            Closer(const Closer&) = delete;
            Closer& operator=(const Closer&) = delete;
            std::shared_ptr<base::Channel<QuickResult>> ch;
        };
        auto closer = std::make_shared<Closer>(rx);
        auto spawned = max_ai::spawn_search_thread(
            "max-quick", [closer, clone = battle.clone(), patch, lang]() mutable {
                rules::battle::PatchGlobals after;
                {
                    // Its log lines are the battle's own, in the game's language.
                    const max_ai::ThreadState state(patch, lang);
                    max_ai::max_play_to_end(clone, max_ai::MaxOptions::quick());
                    // Read inside the block, while the worker's ThreadState is still alive, and
                    // sent back together with the finished clone.
                    after = rules::battle::patch_globals();
                }
                closer->ch->send({std::move(clone), after});
                closer->ch->close();
            });
        // From here on only the work itself holds the Closer, so the channel's closing follows the
        // work's end and not this function's.
        closer.reset();
        if (spawned) {
            quick.emplace(std::move(rx), std::move(*spawned));
            return;
        }
    }
    rules::battle::hero_auto_play_to_end(battle);
    quick_done = true;
}

// Switches between watching and playing. When the battle already runs by itself, through watching
// or because both sides are AI, side 0 is handed back where needed; otherwise watching starts and
// ai_side stays as it was.
void BattleView::toggle_watch() {
    battle.start_play();
    if (watching) {
        watching = false;
        if (both_ai()) ai_side[0] = false;
    } else if (both_ai()) {
        ai_side[0] = false;
    } else {
        watching = true;
    }
}

// Draws the button bar and acts on its clicks. Nothing is drawn when hidden, once the battle is
// decided or while a quick battle is running, so a second one cannot be started from here.
void BattleView::controls(const Layout& layout, bool hidden) {
    if (hidden || decided() || quick) return;
    const gfx::Rect r = layout.controls;
    const float g = 4 * layout.k;
    // The bar's labels share one size.
    if (watching || both_ai()) {
        // Three equal buttons with two gaps: at k = 1 a bar 224 wide has gaps of 4 and buttons of
        // 72, starting at 0, 76 and 152.
        const float w = (r.w - 2 * g) / 3;
        // Kept in a named string because labels holds only a view of it, which must stay valid
        // until the buttons are drawn.
        const std::string speed_label =
            i18n::fill(i18n::tr("Speed {n}x (S)"), {{"n", static_cast<std::int64_t>(speed)}});
        const std::array<gfx::Rect, 3> rects{
            {{r.x, r.y, w, r.h}, {r.x + w + g, r.y, w, r.h}, {r.x + 2 * (w + g), r.y, w, r.h}}};
        const std::array<std::string_view, 3> labels{speed_label, i18n::tr("Skip (Q)"),
                                                     i18n::tr("Take over (W)")};
        const float size = chrome::bar_label_size(rects, labels);
        if (widgets::bar_button(rects[0].x, r.y, w, r.h, labels[0], true, size)) next_speed();
        if (widgets::bar_button(rects[1].x, r.y, w, r.h, labels[1], true, size)) quick_battle();
        if (widgets::bar_button(rects[2].x, r.y, w, r.h, labels[2], true, size)) toggle_watch();
        return;
    }
    // The first button takes 62% of the width left after the gap: of 224 at k = 1 that is 136.4,
    // leaving 83.6 for the second.
    const float first = (r.w - g) * 0.62f;
    const bool fresh = TurnMark::of(battle) == opened && !fx && !decided();
    const std::array<gfx::Rect, 2> rects{
        {{r.x, r.y, first, r.h}, {r.x + first + g, r.y, r.w - first - g, r.h}}};
    const std::array<std::string_view, 2> labels{
        fresh ? i18n::tr("Quick battle (Q)") : i18n::tr("Finish automatically (Q)"),
        i18n::tr("Watch (W)")};
    const float size = chrome::bar_label_size(rects, labels);
    if (widgets::bar_button(r.x, r.y, first, r.h, labels[0], true, size)) quick_battle();
    if (widgets::bar_button(rects[1].x, rects[1].y, rects[1].w, rects[1].h, labels[1], true, size))
        toggle_watch();
}

// Shows the clock whenever the player has to wait. The states that hold regardless of who acts are
// tested first, then the side of the acting fighter. In a decided battle that fighter is the one
// in the last effect, and without an effect the pointer is normal.
std::uint8_t BattleView::pointer() const {
    if (exit_open) return cursor::NORMAL;
    if (quick) return cursor::CLOCK;
    if (victory_wait) return cursor::CLOCK;
    if (fx && std::holds_alternative<PassFx>(*fx)) return cursor::CLOCK;
    std::optional<std::size_t> acting;
    if (decided()) {
        if (fx) acting = actor_of(*fx);
    } else {
        acting = battle.active;
    }
    if (!acting || !battle.valid(*acting)) return cursor::NORMAL;
    const Team t = battle.fighters[*acting].team;
    if (watching || ai_side[rules::battle::side_of(t)]) return cursor::CLOCK;
    return cursor::NORMAL;
}

}  // namespace ui::battle_view
