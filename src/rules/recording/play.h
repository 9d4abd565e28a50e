// Replaying one segment of a recording on a live game: the game's own clock
// is advanced in fixed ticks until it stands where an entry was recorded, and
// the entry is applied there. Everything between entries is recomputed by the
// rules; only the player's inputs, the game-start values and the search AI's
// decisions come from the record, and music draws and state hashes are
// compared with it. Runs in the hook's read-only mode with the segment's
// playback tables installed.
#pragma once

#include "base/result.h"
#include "rules/battle/battle.h"
#include "rules/game/events.h"
#include "rules/game/game.h"
#include "rules/hook/stream.h"
#include "rules/recording/actions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rules::battle::max_ai {
class MaxThinker;
}

namespace rules::recording::play {

// Shown time per tick, 1/30 s as a 32-bit float.
inline constexpr float TICK_SECONDS = 1.0f / 30.0f;
static_assert(TICK_SECONDS == 0.033333335f);
inline constexpr std::uint64_t MAX_TICKS = 4'000'000;
inline constexpr int MAX_ENEMY_STEPS = 20'000;

enum class Progress : std::uint8_t { Applied, NotYet };

using Failure = std::string;
template <class T>
using Played = base::Result<T, Failure>;

// "Stamp { stretch: 12, ask: 0 }".
std::string shown(const stream::Stamp& stamp);
// 16 lower-case hexadecimal digits.
std::string hex16(std::uint64_t value);

// The battle under way in playback and the enemy's search AI.
struct Fight {
    battle::Battle battle;
    std::unique_ptr<battle::max_ai::MaxThinker> thinker;
    Fight(battle::Battle b);
    Fight(Fight&&) noexcept;
    Fight& operator=(Fight&&) noexcept;
    ~Fight();
};

class Player {
  public:
    Player(game::Game game, std::uint64_t last_track);

    std::optional<Fight> battle;
    game::Game game;
    std::vector<game::Event> events;
    std::optional<actions::BattleAct> next_act;
    std::uint64_t last_track = 1;
    std::uint64_t ticks = 0;
    float tick_seconds = TICK_SECONDS;

    // Applies the entry once the game stands at its moment; NotYet when the
    // budget ran out first. The budget is lowered by every tick made.
    Played<Progress> apply_budget(const stream::Entry& entry, float& budget);
    Played<void> tick_toward(std::uint64_t target, std::optional<std::uint32_t> exact);
    Played<Progress> reach_exact(std::uint64_t stretch, std::uint32_t ask, float& budget);
    // The battle the game is at, begun when its recording arranged nothing.
    battle::Battle start_battle();
    // The battle of a start entry, for the battle screen; not kept here.
    Played<std::optional<battle::Battle>> start_battle_for_view(const stream::Entry& entry,
                                                                float& budget);
    Played<void> battle_act(const actions::BattleAct& act,
                            const std::optional<actions::BattleAct>& next);
    // Lets the enemy move until the player's side must act.
    Played<void> run_enemy(const std::optional<actions::BattleAct>& next);
    // Replays a watched battle's acts here and ends it.
    Played<void> give_back(battle::Battle battle, const std::vector<actions::BattleAct>& acts,
                           bool retreat);

  private:
    // Ticks until the game stands at the stretch with nothing held; with
    // `zero_time`, also until no zero-time step is next.
    Played<Progress> wait(std::uint64_t target, float& budget, bool zero_time);
    stream::Stamp now() const { return {game.stretches, game.asks}; }
};

// Whether the installed playback holds the search AI's move for the battle's
// ordinal and decision index.
bool recorded_max_move(const battle::Battle& battle);

}  // namespace rules::recording::play
