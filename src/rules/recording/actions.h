// The player's inputs as they are recorded (the actions in
// game/player_actions.h, the battle acts in battle/acts.h): their stream
// codes, their compact form inside the entry stream, their application to a
// game or a battle in a replay, and the recording scopes of battle acts.
//
// Payload numbers are cut to their field when read; flags and slot rows are
// single raw bytes when written and checked when read.
#pragma once

#include "base/result.h"
#include "rules/game/player_actions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rules::battle {
class Battle;
}
namespace rules::game {
struct Game;
}

namespace rules::recording::stream {
class Reader;
}

namespace rules::recording::actions {

// The stream code of an action and of a battle act.
std::uint8_t code(const PlayerAction& action);
std::uint8_t code(const BattleAct& act);

// --- The stream form ---

using Bytes = std::vector<std::uint8_t>;
template <class T>
using Read = base::Result<T, std::string>;  // the value or an error text

void put_action(Bytes& out, const PlayerAction& action);
void put_battle_act(Bytes& out, const BattleAct& act);
void put_slot(Bytes& out, Slot slot);
void put_opt_slot(Bytes& out, const std::optional<Slot>& slot);

// Each gives the value, or the text of the first fault met.
Read<PlayerAction> get_action(stream::Reader& in);
Read<BattleAct> get_battle_act(stream::Reader& in);
Read<Slot> get_slot(stream::Reader& in);
Read<std::optional<Slot>> get_opt_slot(stream::Reader& in);
Read<std::optional<std::uint32_t>> get_target(stream::Reader& in);
Read<bool> get_flag(stream::Reader& in);

// --- Applying in a replay ---

// Applies a non-battle action through its game method; what the method gives
// is dropped. Battle starts and ends, battle acts and the actions of services
// this build has no method for change nothing; the latter give false.
bool apply_game(game::Game& game, const PlayerAction& action);
// Applies one battle act through its battle method; what it gives is dropped.
void apply_battle(battle::Battle& battle, const BattleAct& act);

// --- Recording scopes of the battle acts ---

// Held by a battle operation while it runs: raises the hook's action depth
// and records the act when it is the outermost one; dropping it lowers the
// depth again, never below zero.
class Scope {
  public:
    Scope() = default;
    ~Scope() {
        if (depth_ && *depth_ > 0) *depth_ -= 1;
    }
    Scope(Scope&& other) noexcept : depth_(other.depth_) { other.depth_ = nullptr; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Scope& operator=(Scope&&) = delete;

  private:
    friend Scope battle_scope(const BattleAct& act);
    // The action depth of this thread's hook, which outlives every scope on
    // the thread's stack; none once moved from.
    std::uint32_t* depth_ = nullptr;
};

// Opens the recording scope of the act (one per battle operation).
[[nodiscard]] Scope battle_scope(const BattleAct& act);

}  // namespace rules::recording::actions
