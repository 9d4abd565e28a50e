// The per-thread recorder hook. Every input method of the game and of the
// battle, and the few rule decisions a replay cannot recompute, report to it;
// it stamps each report with the game time, drops it while nobody listens or
// while read-only (a replay being watched), copies it into an armed battle
// capture and hands it to the installed recorder. During playback it holds
// the tables of the recording that the rules consult in place of fresh draws.
//
// Each thread has its own hook; only the thread with a recorder records.
#pragma once

#include "rules/hook/battle_start.h"
#include "rules/hook/stream.h"
#include "runtime/local.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rules::recording::hook {

using stream::Entry;
using stream::Item;
using stream::Stamp;

// Where entries go. Called while the hook is borrowed: it must not call back
// into the hook.
class Recorder {
  public:
    virtual ~Recorder() = default;
    virtual void record(Entry entry) = 0;
};

// One battle's set-up and every entry recorded after it.
struct Tap {
    battle_start::BattleStart start;
    std::vector<Entry> entries;
    bool operator==(const Tap&) const = default;
};
using CapturedBattle = Tap;

// The tables of a recording being replayed.
struct Playback {
    std::deque<std::pair<std::uint32_t, stream::PatchWords>> starts;  // oldest first
    std::map<std::pair<std::uint32_t, std::uint32_t>, stream::MaxCode> decisions;
    std::map<std::uint32_t, stream::PatchWords> battle_patches;
    std::map<std::uint32_t, bool> pre_battle;  // whether the player arranged the battle

    static Playback from_entries(const std::vector<Entry>& entries);
    bool operator==(const Playback&) const = default;
};

struct Hook {
    // Defined once in hook.cpp rather than in every file that resets the hook.
    Hook() noexcept;
    Hook(Hook&&);
    Hook& operator=(Hook&&);
    ~Hook();

    std::vector<battle_start::BattleStart> battle_starts;
    std::optional<Playback> playback;
    std::optional<Tap> tap;
    std::optional<std::pair<Stamp, bool>> saved;  // put aside by read-only mode
    std::unique_ptr<Recorder> recorder;
    Stamp stamp;
    std::uint32_t action_depth = 0;
    std::uint32_t engine_depth = 0;
    std::uint32_t read_only_depth = 0;
    bool checkpoint_wanted = false;
    bool tap_armed = false;
    bool borrowed = false;  // a recorder is being called

    // Whether an entry would reach anyone: not read-only, and a recorder or
    // an armed tap.
    bool listening() const { return read_only_depth == 0 && (recorder || tap_armed); }
};

inline constinit local::Local<Hook> HOOK{[] { return Hook{}; }};

// Replaces the thread's recorder; none removes it.
void install_recorder(std::unique_ptr<Recorder> recorder);

// Records one item at the stamp, or the hook's own stamp when none.
void record_at(std::optional<Stamp> stamp, Item item);
void record_input(std::optional<Stamp> stamp, Item item);

// Lowers the action depth by one, never below 0.
void leave_action();

// Read-only mode while alive (nested): nothing is recorded; the stamp and the
// checkpoint flag come back when the last guard goes.
class ReadOnly {
  public:
    ReadOnly();
    ~ReadOnly();
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
};
[[nodiscard]] inline ReadOnly read_only() {
    return ReadOnly{};
}

// Held while the rules act on their own: no input method records. It keeps
// its thread's hook, which outlives every scope on that thread's stack.
class EngineScope {
  public:
    EngineScope() : hook_(&HOOK.slot()) { hook_->engine_depth += 1; }
    ~EngineScope() {
        if (hook_->engine_depth > 0) hook_->engine_depth -= 1;
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

  private:
    Hook* hook_;
};

// The battle capture.
void arm_battle_tap(bool armed);
bool battle_tap_open();
std::optional<CapturedBattle> take_battle_tap();

// Records a battle's set-up (to the tap and the recorder's list).
void record_battle_start(const battle_start::BattleStart& start);

// The seed of a game's map-event generator: the oldest recorded start during
// playback (whose patch becomes the live patch), else one from the clock, with
// the live patch back at its defaults so that nothing of an earlier game on
// this thread reaches the new one. Recorded as a Start entry when anyone
// listens.
std::uint32_t game_start(bool restored);

}  // namespace rules::recording::hook
