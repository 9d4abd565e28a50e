/*
 * Builds battle views and holds their small state helpers, along with the lifetime of the
 * quick-battle worker's thread. The factories funnel through `unbegun`, which takes the turn mark,
 * the battle code and the playback speed before the battle moves into the view. A worker is polled
 * for its result; when it is destroyed or assigned over, its thread and channel go to a per-thread
 * list that `reap_workers` joins from. That list is thread-local, so handing over and reaping must
 * happen on the same thread.
 */
#include "ui/battle/view.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "base/utf8.h"
#include "gfx/window.h"
#include "rules/battle/custom.h"
#include "rules/battle/custom_code.h"
#include "rules/battle/max_ai/ponder.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"

namespace ui::battle_view {

using rules::battle::Outcome;
using rules::battle::Team;

// The answer is kept after the first call on a thread, so a later change of the variable goes
// unnoticed there. An unset variable counts as off.
bool env_hit_shake() {
    thread_local const bool on = [] {
        const char* v = std::getenv("MORVEK_HIT_SHAKE");
        return v && base::unicode::trim(v) == "1";
    }();
    return on;
}

bool hit_shake_on() {
    return OPTIONS.slot().hit_shake || env_hit_shake();
}

std::optional<float> anim_percent() {
    const auto p = OPTIONS.slot().anim_speed;
    if (!p) return std::nullopt;
    return std::clamp(*p, 0.0f, 100.0f);
}

// The log's length stands in for its contents, so comparing two marks stays cheap.
TurnMark TurnMark::of(const Battle& battle) {
    return {battle.active, battle.log.size(), battle.actions_left(), battle.round};
}

// Echo 2 ends after one strike, 1 adds a second strike and other values also a second approach.
// With approach 0.2 and strike 0.3 the ends are 0.5, 0.8 and 1.0 seconds.
float ActionFx::end() const {
    switch (echo) {
        case 2:
            return approach + strike;
        case 1:
            return approach + 2 * strike;
        default:
            return 2 * approach + 2 * strike;
    }
}

std::size_t actor_of(const Fx& fx) {
    return std::visit([](const auto& f) { return f.actor; }, fx);
}

float elapsed_of(const Fx& fx) {
    return std::visit([](const auto& f) { return f.elapsed; }, fx);
}

// Fades with the square of the time left: strength 1 and length 0.4 at elapsed 0.2 leave 0.25. The
// first test also keeps a zero length out of the division.
float Shake::left() const {
    if (length <= 0 || elapsed >= length) return 0;
    const float r = 1 - elapsed / length;
    return strength * r * r;
}

// --- The quick-battle worker and its holder ---

namespace {

struct Held {
    std::shared_ptr<base::Channel<QuickResult>> rx;
    base::Thread thread;
};

std::vector<Held>& held() {
    thread_local std::vector<Held> list;
    return list;
}

}  // namespace

QuickWorker::QuickWorker(std::shared_ptr<base::Channel<QuickResult>> rx, base::Thread thread)
    : rx_(std::move(rx)), thread_(std::move(thread)) {}

QuickWorker& QuickWorker::operator=(QuickWorker&& other) noexcept {
    if (this != &other) {
        // The worker held so far must reach the list before its members are overwritten, or its
        // thread could no longer be joined from there.
        hand_over();
        rx_ = std::move(other.rx_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

QuickWorker::~QuickWorker() {
    hand_over();
}

void QuickWorker::hand_over() {
    if (!rx_ && !thread_.joinable()) return;
    if (thread_.joinable()) held().push_back({std::move(rx_), std::move(thread_)});
    rx_.reset();
    // Joins the thread just listed if its channel has already closed, along with older ones that
    // have finished meanwhile.
    reap_workers(false);
}

// An empty open channel gives the monostate. Once the result has been taken and the channel is
// closed, later calls give `Gone`.
QuickWorker::Poll QuickWorker::poll() {
    if (!rx_) return Gone{};
    if (auto got = rx_->try_recv()) return std::move(*got);
    if (!rx_->closed()) return std::monostate{};
    // Closed: a value sent just before closing is still there.
    if (auto got = rx_->try_recv()) return std::move(*got);
    return Gone{};
}

std::size_t reap_workers(bool all) {
    auto& list = held();
    std::vector<Held> running;
    for (Held& h : list) {
        // With `all` the join blocks even on an open channel; otherwise only entries with a closed
        // channel, or none, are joined.
        if (all || !h.rx || h.rx->closed()) {
            if (h.thread.joinable()) (void)h.thread.join();
        } else {
            running.push_back(std::move(h));
        }
    }
    list = std::move(running);
    return list.size();
}

// --- The view ---

BattleView::BattleView() = default;
BattleView::~BattleView() = default;
BattleView::BattleView(BattleView&&) noexcept = default;
BattleView& BattleView::operator=(BattleView&&) noexcept = default;

std::uint8_t code_ai_kind(const Battle& battle) {
    if (battle.max_ai) return 2;
    return battle.ai_level == 2 ? 1 : 0;
}

// Without content the code stays empty. The mark and the code read `battle`, so both come before
// the move.
BattleView BattleView::unbegun(Battle battle) {
    BattleView v;
    v.opened = TurnMark::of(battle);
    if (battle.content) {
        const rules::custom::Setup setup = rules::custom::from_battle(battle);
        v.code = rules::custom_code::encode(setup, *battle.content, code_ai_kind(battle));
    }
    v.speed = SPEED.slot();
    v.battle = std::move(battle);
    return v;
}

// Beginning first makes the opening mark and the battle code describe the begun battle.
BattleView BattleView::make(Battle battle) {
    battle.begin();
    return unbegun(std::move(battle));
}

BattleView BattleView::custom(Battle battle, std::array<bool, 2> ai) {
    battle.begin();
    BattleView v = unbegun(std::move(battle));
    v.ai_side = ai;
    v.is_custom = true;
    return v;
}

BattleView BattleView::replay(Battle battle, std::vector<BattleAct> acts) {
    BattleView v = unbegun(std::move(battle));
    v.watching = true;
    // The queue is set even for an empty list of acts, so a replay with nothing left still differs
    // from a view without a queue.
    v.replay_queue.emplace(acts.begin(), acts.end());
    return v;
}

std::pair<Battle, std::vector<BattleAct>> BattleView::take_replay(BattleView view) {
    std::vector<BattleAct> left;
    if (view.replay_queue) left.assign(view.replay_queue->begin(), view.replay_queue->end());
    return {std::move(view.battle), std::move(left)};
}

void BattleView::retitle(const ka::install::KaInstall& install,
                         std::optional<std::string_view> prefix) {
    if (!battle.content) return;
    battle.retitle(
        std::make_shared<const rules::content::Content>(battle.content->retitled(install, prefix)));
}

void BattleView::copy_battle_code() {
    gfx::set_clipboard_text(code);
    note = i18n::fill(
        i18n::tr("Battle code copied ({n} characters): paste it in a chat or in «Custom battle»."),
        {{"n", static_cast<std::int64_t>(code.size())}});
    note_at = clock::now();
}

std::string BattleView::state_line() const {
    const auto side = [&](Team t) {
        std::int64_t alive = 0;
        std::int64_t hp = 0;
        for (const Fighter& f : battle.fighters) {
            // Fallen fighters are left out of both the count and the sum, so negative hp cannot
            // lower the total.
            if (f.team != t || f.hp <= 0) continue;
            alive += 1;
            hp += f.hp;
        }
        return std::string(rules::battle::debug(t)) + " " + std::to_string(alive) + " alive, " +
               std::to_string(hp) + " hp";
    };
    return "round " + std::to_string(battle.round) + ", " + side(Team::Player) + ", " +
           side(Team::Enemy) + ", " + std::string(rules::battle::debug(battle.outcome()));
}

void BattleView::next_speed() {
    switch (speed) {
        case 1:
            speed = 2;
            break;
        case 2:
            speed = 4;
            break;
        case 4:
            speed = 1;
            break;
        // A speed outside the cycle rejoins it at 2.
        default:
            speed = 2;
            break;
    }
    SPEED.slot() = speed;
}

void BattleView::rest_thinkers() {
    for (auto& t : thinkers)
        if (t) t->rest();
}

}  // namespace ui::battle_view
