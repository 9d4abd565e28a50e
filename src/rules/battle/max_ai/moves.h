// The moves of the search AI, their search order and the static value of a
// position. Everything here reads only the battle it is given.
#pragma once

#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/battle/max_ai/max_code.h"
#include "runtime/local.h"

#include <array>
#include <functional>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rules::battle::max_ai {

inline constexpr std::int64_t WIN = std::int64_t{1} << 40;

// Acts that harm their target (everything but heals and blessings).
inline bool hurts(ActKind k) {
    return k != ActKind::Heal && k != ActKind::Bless;
}

// The battle can be played on: not arranging, has fighters, both sides
// standing, no end mark, an active fighter with hit points.
bool playable(const Battle& b);

// The value of dealing `amount` (from a damage preview) to fighter t.
std::int64_t hit_value(const Battle& b, std::size_t t, std::int32_t amount);
// The value of healing `amount` on fighter t.
std::int64_t heal_value(const Battle& b, std::size_t t, std::int32_t amount);
// Hit value of an Act's damage preview by the active fighter; 0 otherwise.
std::int64_t act_hit_value(const Battle& b, const MaxMove& m);

// The planned step that heads the search order, predicts the other side and
// drives the human model: the built-in AI's plan (Wait when it has none)
// unless another planner is installed (tests); null restores the plan.
MaxMove plan_move(const Battle& b);
using Planner = MaxMove (*)(const Battle&);
void set_planner(Planner planner);

std::vector<MaxMove> max_moves(const Battle& b, std::size_t f, bool filter);
std::vector<MaxMove> max_order(const Battle& b, std::size_t f, bool filter);

// The side's hp-weighted material: fighters with hit points that have not fled.
std::int64_t material(const Battle& b, Team side);
std::int64_t max_eval(const Battle& b, Team side);

bool damaging_root(const Battle& b, const MaxMove& m);
bool caster_exposed(const Battle& b, Team side);

// What playing a move did.
struct Played {
    enum class Kind : std::uint8_t { Done, Waited, Nothing };
    Kind kind = Kind::Nothing;
    std::optional<std::size_t> fighter;  // Waited: the fighter that waited
    std::optional<StepReport> step;      // Done: what the step did
};

// Plays a move as a step of the built-in AI without reporting the commands to
// the recorder. Wait, or a refused step, makes the active fighter wait.
Played play_max_move(Battle& b, const MaxMove& m);

// A search move as a recording keeps it: Wait kind 0, Act 1 (n target,
// a option kind), Move 2 (a row, b column), Pass 3.
recording::stream::MaxCode max_code(const MaxMove& m);
// The move of a recorded code; none when the code cannot be a move of this
// battle (an unknown kind, an option kind past the list, a target past the
// fighters, a cell outside the grid).
std::optional<MaxMove> code_move(const Battle& b, const recording::stream::MaxCode& c);
// The recorded move of the playback installed on this thread for the
// battle's ordinal and decision index, when there is one.
std::optional<MaxMove> recorded_move(const Battle& b);

struct MaxReport;
// Records the report's chosen move under (ordinal, max_count), counts it and
// plays it.
Played apply_max(Battle& b, const MaxReport& report);

}  // namespace rules::battle::max_ai
