/*
 * Lists and orders the moves open to a fighter, scores them and whole positions for the search AI,
 * plays a chosen move, and converts moves to and from their recorded form. max_order takes its
 * candidates from max_moves, puts the installed planner's choice in front and ranks the rest by
 * previewed value. apply_max records the choice, advances the battle's decision count and then
 * plays; recorded_move looks a choice up by the same ordinal and count, so the count has to move
 * in step with the decisions.
 */
#include "rules/battle/max_ai/moves.h"

#include "base/num.h"
#include "rules/battle/ai.h"
#include "rules/battle/max_ai/search.h"
#include "rules/hook/hook.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace rules::battle::max_ai {

namespace {

constexpr std::uint8_t FRONT = 0;
constexpr std::uint8_t BACK = 1;
constexpr std::uint8_t RESERVE = 2;

// Keeps a zero or negative stat from becoming a zero divisor or factor, and widens to 64 bits so
// that the multiplication by 1000 is not done in 32.
std::int64_t at_least_1(std::int32_t v) {
    return std::max<std::int64_t>(v, 1);
}

bool has_damaging_option(const Battle& b, std::size_t f) {
    for (const auto& [t, k] : b.all_options(f)) {
        if (!hurts(k)) continue;
        const Preview p = b.preview(f, t, k);
        if (p.kind == Preview::Kind::Damage && p.amount > 0) return true;
    }
    return false;
}

}  // namespace

// The active index is tested for presence and range before the final line uses it, so callers may
// dereference b.active once this returns true.
bool playable(const Battle& b) {
    if (b.arranging || b.fighters.empty() || !b.side_standing(Team::Player) ||
        !b.side_standing(Team::Enemy) || b.end != 4 || !b.active || !b.valid(*b.active))
        return false;
    return b.fighters[*b.active].hp > 0;
}

// A fighter is worth 1000 per point of strength, spread over its maximum hit points, and a killing
// hit earns the whole worth again. With strength 5, 40 maximum and 12 current hit points, a hit of
// 10 gives 125 * 10 = 1250, and a hit of 12 gives 1500 + 5000 = 6500.
std::int64_t hit_value(const Battle& b, std::size_t t, std::int32_t amount) {
    const Fighter& f = b.fighter(t);
    const std::int64_t worth = at_least_1(f.strength) * 1000;
    const std::int64_t per_hp = worth / at_least_1(f.max_hp());
    const std::int64_t kill = amount >= f.hp ? worth : 0;
    return per_hp * std::max<std::int64_t>(amount, 0) + kill;
}

// Same rate per hit point as hit_value, without a kill bonus. The amount is not capped here at the
// hit points missing.
std::int64_t heal_value(const Battle& b, std::size_t t, std::int32_t amount) {
    const Fighter& f = b.fighter(t);
    const std::int64_t per_hp = at_least_1(f.strength) * 1000 / at_least_1(f.max_hp());
    return per_hp * std::max<std::int64_t>(amount, 0);
}

std::int64_t act_hit_value(const Battle& b, const MaxMove& m) {
    if (m.type != MaxMove::Type::Act || !b.active || !b.valid(m.target)) return 0;
    const Preview p = b.preview(*b.active, m.target, m.kind);
    if (p.kind != Preview::Kind::Damage) return 0;
    return hit_value(b, m.target, p.amount);
}

namespace {

MaxMove builtin_plan(const Battle& b) {
    return plan(b, false);
}

// Never null, because set_planner swaps null for the built-in plan; plan_move can therefore call
// it unchecked.
std::atomic<Planner> PLANNER{&builtin_plan};

}  // namespace

void set_planner(Planner planner) {
    PLANNER.store(planner ? planner : &builtin_plan);
}

MaxMove plan_move(const Battle& b) {
    return PLANNER.load()(b);
}

std::vector<MaxMove> max_moves(const Battle& b, std::size_t f, bool filter) {
    std::vector<MaxMove> out;
    for (const auto& [t, k] : b.all_options(f)) out.push_back(MaxMove::act(k, t));
    // Without the filter the previews are skipped altogether.
    const bool damaging = filter && has_damaging_option(b, f);
    const Fighter& me = b.fighter(f);
    if (me.hp > 0 && !me.dying) {
        for (const Cell& c : b.moves(f)) {
            if (c.row == RESERVE) continue;
            // A front-row fighter that can do damage is not offered a retreat to the back row.
            if (c.row == BACK && damaging && me.row == FRONT) continue;
            out.push_back(MaxMove::move(c.row, c.col));
        }
    }
    // Passing is added unconditionally, so the list is never empty.
    out.push_back(MaxMove::pass());
    return out;
}

std::vector<MaxMove> max_order(const Battle& b, std::size_t f, bool filter) {
    std::vector<MaxMove> moves = max_moves(b, f, filter);
    MaxMove head = MaxMove::wait();
    if (const MaxMove plan = plan_move(b); plan.type != MaxMove::Type::Wait) {
        // The plan is looked up in the unfiltered list, so a retreat dropped by the filter can
        // still lead. A plan that is not among this fighter's moves is ignored and Wait stays in
        // front.
        const std::vector<MaxMove> all = filter ? max_moves(b, f, false) : moves;
        if (std::find(all.begin(), all.end(), plan) != all.end()) head = plan;
    }
    std::vector<std::pair<std::int64_t, MaxMove>> rest;
    rest.reserve(moves.size());
    for (const MaxMove& m : moves) {
        if (m == head) continue;
        // Keys rank acts (2 plus their value) above moves (1) and moves above passing (0). An act
        // with no previewed value still precedes every move.
        std::int64_t key = 0;
        if (m.type == MaxMove::Type::Act) {
            key = 2;
            const Preview p = b.preview(f, m.target, m.kind);
            if (p.kind == Preview::Kind::Damage)
                key += hit_value(b, m.target, p.amount);
            else if (p.kind == Preview::Kind::Healing)
                key += heal_value(b, m.target, p.amount);
        } else if (m.type == MaxMove::Type::Move) {
            key = 1;
        }
        rest.emplace_back(key, m);
    }
    // Stable, so equal keys keep the order max_moves gave them.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& c) { return a.first > c.first; });
    std::vector<MaxMove> out;
    out.reserve(rest.size() + 1);
    out.push_back(head);
    for (const auto& [k, m] : rest) out.push_back(m);
    return out;
}

std::int64_t material(const Battle& b, Team side) {
    std::int64_t sum = 0;
    for (const Fighter& f : b.fighters) {
        if (f.team != side || f.hp <= 0 || f.fled) continue;
        const std::int64_t hp = f.hp;
        // Multiplies before dividing to lose less to rounding: 20 of 40 hit points at strength 5
        // give 20 + 100000 / 40 = 2520.
        sum += hp + hp * 1000 * at_least_1(f.strength) / at_least_1(f.max_hp());
    }
    return sum;
}

// If both sides are down, the first test makes the enemy the winner. Material is added even to a
// decided position, so wins still differ by what is left standing.
std::int64_t max_eval(const Battle& b, Team side) {
    // The winner's team, if any.
    std::optional<Team> winner;
    if (b.fighters.empty() || !b.side_standing(Team::Player))
        winner = Team::Enemy;
    else if (!b.side_standing(Team::Enemy) || b.end != 4)
        winner = Team::Player;
    std::int64_t t = 0;
    if (winner) t = *winner == side ? WIN : -WIN;
    return t + material(b, side) - material(b, other(side));
}

bool damaging_root(const Battle& b, const MaxMove& m) {
    if (!playable(b) || m.type != MaxMove::Type::Act || !hurts(m.kind) || !b.valid(m.target))
        return false;
    const Preview p = b.preview(*b.active, m.target, m.kind);
    return p.kind == Preview::Kind::Damage && p.amount > 0;
}

// Looks for one previewed hit that would fell a caster; hits from several foes are not added up,
// and foes count whether or not they are active.
bool caster_exposed(const Battle& b, Team side) {
    constexpr std::uint8_t CASTER = 2;
    for (std::size_t c = 0; c < b.size(); ++c) {
        const Fighter& me = b.fighters[c];
        if (me.team != side || me.xp_role != CASTER || me.hp <= 0) continue;
        for (std::size_t o = 0; o < b.size(); ++o) {
            const Fighter& foe = b.fighters[o];
            if (foe.team == side || foe.hp <= 0) continue;
            for (const auto& [t, k] : b.all_options(o)) {
                if (t != c || !hurts(k)) continue;
                const Preview p = b.preview(o, c, k);
                if (p.kind == Preview::Kind::Damage && p.amount > 0 && p.amount >= me.hp)
                    return true;
            }
        }
    }
    return false;
}

Played play_max_move(Battle& b, const MaxMove& m) {
    const recording::hook::EngineScope engine;
    if (!playable(b)) return {};
    // Read before skip(), so the result names the fighter that waited even if the active one
    // changes.
    const std::size_t a = *b.active;
    if (m.type != MaxMove::Type::Wait && (m.type != MaxMove::Type::Act || b.valid(m.target))) {
        // An empty result means the step was refused, and control falls through to the wait.
        if (auto step = step_plan(b, m)) return {Played::Kind::Done, std::nullopt, std::move(step)};
    }
    b.skip();
    return {Played::Kind::Waited, a, std::nullopt};
}

recording::stream::MaxCode max_code(const MaxMove& m) {
    recording::stream::MaxCode c;
    switch (m.type) {
        case MaxMove::Type::Wait:
            break;
        case MaxMove::Type::Act:
            c.kind = 1;
            // Saturates instead of wrapping, so an oversized index cannot turn into another
            // fighter's.
            c.n = base::sat_narrow<std::uint32_t>(m.target);
            c.a = static_cast<std::uint8_t>(m.kind);
            break;
        case MaxMove::Type::Move:
            c.kind = 2;
            c.a = m.row;
            c.b = m.col;
            break;
        case MaxMove::Type::Pass:
            c.kind = 3;
            break;
    }
    return c;
}

// Checks ranges only, not whether the move is legal now; a refused step ends as a wait in
// play_max_move.
std::optional<MaxMove> code_move(const Battle& b, const recording::stream::MaxCode& c) {
    switch (c.kind) {
        case 0:
            return MaxMove::wait();
        case 1: {
            if (c.n >= b.fighters.size()) return std::nullopt;
            const auto kind = act_kind(c.a);
            if (!kind) return std::nullopt;
            return MaxMove::act(*kind, c.n);
        }
        case 2:
            if (c.a >= 3 || c.b >= 6) return std::nullopt;
            return MaxMove::move(c.a, c.b);
        case 3:
            return MaxMove::pass();
        default:
            return std::nullopt;
    }
}

std::optional<MaxMove> recorded_move(const Battle& b) {
    const recording::hook::Hook& h = recording::hook::HOOK.slot();
    // A negative count would turn into a huge unsigned key in the cast below.
    if (!h.playback || b.max_count < 0) return std::nullopt;
    const auto& d = h.playback->decisions;
    const auto it = d.find({b.ordinal, static_cast<std::uint32_t>(b.max_count)});
    if (it == d.end()) return std::nullopt;
    return code_move(b, it->second);
}

Played apply_max(Battle& b, const MaxReport& report) {
    const recording::hook::EngineScope engine;
    // Recorded before the increment: a choice made at count 0 is stored under 0, where
    // recorded_move looks before that decision is played.
    recording::hook::record_at(std::nullopt, recording::stream::Decision{
                                                 b.ordinal, static_cast<std::uint32_t>(b.max_count),
                                                 max_code(report.chosen)});
    b.max_count += 1;
    return play_max_move(b, report.chosen);
}

}  // namespace rules::battle::max_ai
