/*
 * Stamps what the rules report, passes it to this thread's recorder and battle capture, and turns
 * a recorded entry list back into the tables a playback consults. All of it works on the one Hook
 * behind HOOK: record_battle_start opens the capture while it is armed, record_at appends to it,
 * and take_battle_tap empties it. ReadOnly guards close both outlets for as long as one is alive.
 * game_start consumes recorded starts in order, so each call during playback moves on to the next
 * one.
 */
#include "rules/hook/hook.h"

#include "base/panic.h"
#include "rules/battle/battle.h"

#include <chrono>

namespace rules::recording::hook {

// The compiler's own exception specifications: a playback's moves may throw.
Hook::Hook() noexcept = default;
Hook::Hook(Hook&&) = default;
Hook& Hook::operator=(Hook&&) = default;
Hook::~Hook() = default;

namespace {

// The exclusive borrow of the hook while a recorder runs.
class Borrow {
  public:
    explicit Borrow(Hook& h) : h_(h) {
        base::check(!h.borrowed, "the recorder hook is not re-entered from a recorder");
        h.borrowed = true;
    }
    // Runs also when the recorder throws, so a failed record does not leave the hook borrowed for
    // good.
    ~Borrow() { h_.borrowed = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

  private:
    Hook& h_;
};

}  // namespace

void install_recorder(std::unique_ptr<Recorder> recorder) {
    Hook& h = HOOK.slot();
    // Replacing the recorder destroys the old one, which must not happen while its own record call
    // is still running.
    base::check(!h.borrowed, "a recorder installs no recorder");
    h.recorder = std::move(recorder);
}

void record_at(std::optional<Stamp> stamp, Item item) {
    Hook& h = HOOK.slot();
    // Arming alone is not enough here: until record_battle_start has opened the tap there is no
    // capture to append to.
    if (h.read_only_depth > 0 || (!h.recorder && !h.tap)) return;
    const Borrow borrow(h);
    Entry entry{std::move(item), stamp.value_or(h.stamp)};
    // The tap takes a copy first, because the recorder is then given the entry by move.
    if (h.tap) h.tap->entries.push_back(entry);
    if (h.recorder) h.recorder->record(std::move(entry));
}

void record_input(std::optional<Stamp> stamp, Item item) {
    record_at(stamp, std::move(item));
}

void leave_action() {
    HOOK.try_with([](Hook& h) {
        if (h.action_depth > 0) h.action_depth -= 1;
    });
}

ReadOnly::ReadOnly() {
    Hook& h = HOOK.slot();
    // Only the outermost guard saves. With two nested guards the depth goes 0, 1, 2, 1, 0: the
    // stamp is saved on the first step and restored on the last, whatever was changed in between.
    if (h.read_only_depth == 0) h.saved = std::pair{h.stamp, h.checkpoint_wanted};
    h.read_only_depth += 1;
}

ReadOnly::~ReadOnly() {
    HOOK.try_with([](Hook& h) {
        if (h.read_only_depth > 0) h.read_only_depth -= 1;
        if (h.read_only_depth == 0 && h.saved) {
            h.stamp = h.saved->first;
            h.checkpoint_wanted = h.saved->second;
            h.saved.reset();
        }
    });
}

void arm_battle_tap(bool armed) {
    Hook& h = HOOK.slot();
    h.tap_armed = armed;
    // Disarming discards a capture nobody took; arming again leaves an open one as it is.
    if (!armed) h.tap.reset();
}

bool battle_tap_open() {
    return HOOK.slot().tap.has_value();
}

std::optional<CapturedBattle> take_battle_tap() {
    Hook& h = HOOK.slot();
    std::optional<CapturedBattle> out = std::move(h.tap);
    // A moved-from optional still holds a value, so without this reset battle_tap_open would go on
    // returning true.
    h.tap.reset();
    return out;
}

void record_battle_start(const battle_start::BattleStart& start) {
    Hook& h = HOOK.slot();
    if (h.read_only_depth > 0) return;
    // A capture left over from an earlier battle is replaced, so the tap holds one battle at most.
    if (h.tap_armed) h.tap = Tap{start, {}};
    if (h.recorder) h.battle_starts.push_back(start);
}

std::uint32_t game_start(bool restored) {
    Hook& h = HOOK.slot();
    std::optional<std::uint32_t> seed;
    if (h.playback && !h.playback->starts.empty()) {
        const auto [recorded, patch] = h.playback->starts.front();
        h.playback->starts.pop_front();
        battle::set_patch_globals(stream::widen(patch));
        seed = recorded;
    }
    if (!seed) {
        battle::set_patch_globals(battle::PatchGlobals{});
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
        const std::uint64_t n = nanos > 0 ? static_cast<std::uint64_t>(nanos) : 0;
        // Folds the 64-bit clock value into 32 bits by XOR of its halves: 0x0000000500000003 gives
        // 3 ^ 5 = 6. A clock before the epoch counts as 0.
        seed = static_cast<std::uint32_t>(n) ^ static_cast<std::uint32_t>(n >> 32);
    }
    // Comes after the live patch was set on either path above, since the entry stores the patch as
    // it now stands.
    if (h.listening())
        record_at(std::nullopt,
                  stream::Start{restored, *seed, stream::patch_words(battle::patch_globals())});
    return *seed;
}

Playback Playback::from_entries(const std::vector<Entry>& entries) {
    enum class State : std::uint8_t { Idle, Announced, InBattle };
    Playback p;
    State state = State::Idle;
    std::uint32_t current = 0;
    bool flag = false;
    // Files the flag under the current ordinal, so it is called only in InBattle, where a mark has
    // supplied that ordinal.
    const auto store = [&] { p.pre_battle[current] = flag; };
    for (const Entry& e : entries) {
        if (const auto* s = std::get_if<stream::Start>(&e.item)) {
            p.starts.emplace_back(s->seed, s->patch);
        } else if (const auto* d = std::get_if<stream::Decision>(&e.item)) {
            p.decisions[{d->ordinal, d->index}] = d->code;
        } else if (const auto* m = std::get_if<stream::BattleMark>(&e.item)) {
            p.battle_patches[m->ordinal] = m->patch;
            // Only the first mark after a StartBattle names the battle; other marks just add their
            // patch. StartBattle, MoveCard, a mark with ordinal 3 and ResolveBattle give
            // pre_battle[3] = true.
            if (state == State::Announced) {
                current = m->ordinal;
                state = State::InBattle;
            }
        } else if (const auto* a = std::get_if<stream::Action>(&e.item)) {
            const actions::PlayerAction& act = a->action;
            if (std::holds_alternative<actions::StartBattle>(act)) {
                // A battle that was neither resolved nor retreated from is still filed before the
                // next one resets the flag.
                if (state == State::InBattle) store();
                state = State::Announced;
                flag = false;
            } else if (std::holds_alternative<actions::ResolveBattle>(act) ||
                       std::holds_alternative<actions::RetreatBattle>(act)) {
                if (state == State::InBattle) store();
                state = State::Idle;
            } else if (const auto* b = std::get_if<actions::Battle>(&act)) {
                const bool pre = std::holds_alternative<actions::MoveCard>(b->act) ||
                                 std::holds_alternative<actions::Begin>(b->act) ||
                                 std::holds_alternative<actions::SitOut>(b->act);
                if (pre && state != State::Idle) flag = true;
            }
        }
    }
    // The recording may stop in the middle of a battle, which would otherwise get no entry.
    if (state == State::InBattle) store();
    return p;
}

}  // namespace rules::recording::hook
