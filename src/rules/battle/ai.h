// The built-in battle AI: a fixed list of scored rules that picks one move
// for the active fighter from the battle's present state, the automatic
// arrangement of a side, and automatic play up to a battle's end.
//
// Everything here is deterministic and draws no random numbers. The
// operations are free functions over a Battle.
#pragma once

#include "rules/battle/battle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace rules::battle {

// One move of either battle AI: an option on a target, a step to a cell, a
// pass, or a wait. Two moves are equal when their types are and the fields of
// that type are.
struct MaxMove {
    enum class Type : std::uint8_t { Act, Move, Pass, Wait };
    Type type = Type::Wait;
    ActKind kind = ActKind::Strike;  // Act
    std::size_t target = 0;          // Act
    std::uint8_t row = 0;            // Move
    std::uint8_t col = 0;            // Move

    static MaxMove act(ActKind k, std::size_t t) { return {Type::Act, k, t, 0, 0}; }
    static MaxMove move(std::uint8_t r, std::uint8_t c) { return {Type::Move, {}, 0, r, c}; }
    static MaxMove pass() { return {Type::Pass, {}, 0, 0, 0}; }
    static MaxMove wait() { return {}; }

    friend bool operator==(const MaxMove& a, const MaxMove& b) {
        if (a.type != b.type) return false;
        if (a.type == Type::Act) return a.kind == b.kind && a.target == b.target;
        if (a.type == Type::Move) return a.row == b.row && a.col == b.col;
        return true;
    }
};

// What one played step did.
struct Acted {
    ActReport report;
    std::size_t fighter = 0;
    bool operator==(const Acted&) const = default;
};
struct Moved {
    std::size_t fighter = 0;
    Cell from;
    Cell to;
    bool operator==(const Moved&) const = default;
};
struct Passed {
    std::size_t fighter = 0;
    bool operator==(const Passed&) const = default;
};
using StepReport = std::variant<Acted, Moved, Passed>;

// (power, role) of a stats block: role 0 fighter, 1 shooter, 2 caster.
std::pair<std::int32_t, std::uint8_t> ai_power_role(const Stats& stats, bool flag);

using Options = std::vector<std::pair<std::size_t, ActKind>>;

// The move of the active fighter; Wait when nothing applies. The hero flag
// changes the plans of the player's side only.
MaxMove plan(const Battle& b, bool hero);
// The best (score, target, kind byte) over the options of the given kinds;
// kind NO_KIND when no score is above 0.
struct Picked {
    double score = 0;
    std::size_t target = 0;
    std::uint8_t kind = NO_KIND;
};
Picked pick(const Battle& b, const Options& options, std::initializer_list<ActKind> kinds,
            const std::function<std::int64_t(std::size_t target, ActKind kind)>& score);
// Movement and its fallback for fighter `a` with its option list.
MaxMove ai_move(const Battle& b, std::size_t a, const Options& options);
// The fighter's option on itself from its own cell, or Pass.
MaxMove own_cell_plan(const Battle& b, std::size_t a);
std::int64_t life_strike_score(const Battle& b, std::size_t caster, std::size_t target);
// The Elemental caster's target among its hostile (h) and friendly (l)
// targets at power p.
std::optional<std::size_t> ai_elemental(const Battle& b, std::size_t a, std::vector<std::size_t> h,
                                        std::vector<std::size_t> l, std::int32_t p);

// Plays the plan (hero flag clear) unrecorded; nothing on Wait.
std::optional<StepReport> ai_step(Battle& b);
// Plays one move for the active fighter; nothing when the battle is not
// playable or the rules refuse the move.
std::optional<StepReport> step_plan(Battle& b, const MaxMove& move);
// One automatic step; a fighter without a usable move waits (Passed).
std::optional<StepReport> auto_step_by(Battle& b, bool hero);
// One automatic step for the player's side, recorded as one command.
std::optional<StepReport> hero_auto_step(Battle& b);
// Both sides by the AI until the end or 20000 steps; nothing recorded.
Outcome auto_play_to_end(Battle& b);
// The same with the player's side played for the player; one command.
Outcome hero_auto_play_to_end(Battle& b);

// Places the standing fighters of a side by role and strength.
void auto_arrange(Battle& b, Team side);

// Installs the power rating and the step into the battle's start of play.
// Done once on loading this module; calling it again is harmless.
void install_ai_hooks();

}  // namespace rules::battle
