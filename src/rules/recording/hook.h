// The per-thread recorder hook: every player action and game start passes
// through it on its way to a recorder. Only the interface lives here; the
// recorder, its stream and the replay player plug in through `Recorder`.
// With no recorder installed, recording does nothing.
#pragma once

#include "local.h"
#include "rules/game/rule_settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace rules::recording {

namespace actions {

// The player's actions with their arguments, as they are recorded.
struct SetDestination {
    std::int32_t col = 0;
    std::int32_t row = 0;
    bool operator==(const SetDestination&) const = default;
};
struct LookAround {
    bool operator==(const LookAround&) const = default;
};
struct EventChord {
    bool operator==(const EventChord&) const = default;
};
struct Hire {
    std::uint32_t unit = 0;
    bool operator==(const Hire&) const = default;
};
struct Buy {
    std::uint32_t good = 0;
    bool operator==(const Buy&) const = default;
};
struct Sell {
    std::uint32_t cell = 0;
    bool operator==(const Sell&) const = default;
};
struct Drink {
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const Drink&) const = default;
};
struct Equip {
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const Equip&) const = default;
};
struct Unequip {
    std::uint32_t squad = 0;
    std::uint32_t worn = 0;
    bool operator==(const Unequip&) const = default;
};
struct Promote {
    std::uint32_t squad = 0;
    std::uint32_t unit = 0;
    bool operator==(const Promote&) const = default;
};
struct MoveUnit {
    std::uint32_t squad = 0;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    bool operator==(const MoveUnit&) const = default;
};
struct SetFormation {
    bool three_rows = false;
    std::uint8_t cols = 0;
    bool operator==(const SetFormation&) const = default;
};
struct SetHeroName {
    std::string text;  // untrimmed
    bool operator==(const SetHeroName&) const = default;
};
struct SetRuleSettings {
    game::RuleSettings settings;
    bool operator==(const SetRuleSettings&) const = default;
};

// Moving the hero's items with the pointer.
struct PressPack {
    std::uint32_t cell = 0;
    bool operator==(const PressPack&) const = default;
};
struct PressWorn {
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const PressWorn&) const = default;
};
struct GiveHeld {
    std::uint32_t squad = 0;
    bool operator==(const GiveHeld&) const = default;
};
struct DropHeld {
    bool operator==(const DropHeld&) const = default;
};

using PlayerAction = std::variant<SetDestination, LookAround, EventChord, Hire, Buy, Sell, Drink,
                                  Equip, Unequip, Promote, MoveUnit, SetFormation, SetHeroName,
                                  SetRuleSettings, PressPack, PressWorn, GiveHeld, DropHeld>;

}  // namespace actions

namespace hook {

// A recording position: slices begun, and yes answers inside the current one.
struct Position {
    std::uint64_t stretch = 0;
    std::uint32_t ask = 0;
    bool operator==(const Position&) const = default;
};

// An entry recorded at an explicit position.
struct Music {
    std::uint64_t track = 0;
    bool operator==(const Music&) const = default;
};
using Entry = std::variant<Music>;

// What a recorder or replay player provides.
class Recorder {
  public:
    virtual ~Recorder() = default;
    virtual void input(Position at, const actions::PlayerAction& action) = 0;
    virtual void entry(Position at, const Entry& entry) = 0;
    // The seed of a game start: a replay gives its recorded one; none lets
    // the hook draw a fresh seed, which a recorder then sees in `started`.
    virtual std::optional<std::uint32_t> replay_seed(std::uint8_t kind) = 0;
    virtual void started(std::uint8_t kind, std::uint32_t seed) = 0;
};

struct Hook {
    std::uint32_t depth = 0;  // player actions open on this thread
    std::uint32_t ticks = 0;  // ticks in progress
    Position position;
    bool read_only = false;
    bool stream = false;
    bool checkpoint_due = false;
    std::shared_ptr<Recorder> recorder;
};

inline constinit local::Local<Hook> HOOK{[] { return Hook{}; }};

// The seed for a game's map-event generator: the replay's when one is
// played, else a fresh one (not reproducible; recorded while recording).
std::uint32_t game_start(std::uint8_t kind);
// Hands one action to the installed recorder; ignored while read-only.
void record_input(Position at, const actions::PlayerAction& action);
// Records an entry at an explicit position; ignored while read-only.
void record_at(Position at, const Entry& entry);
// Lowers the action depth by one, never below 0.
void leave_action();

}  // namespace hook
}  // namespace rules::recording
