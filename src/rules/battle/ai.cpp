/*
 * Chooses and carries out moves for computer-played fighters and for the hero's side in automatic
 * play, rates fighters, and places a side on the field before battle. plan() reads a const Battle
 * and returns one MaxMove, trying retreat, melee, shooting, magic and plain movement in that order
 * and stopping at the first that answers. Each of these scores its candidates and leaves ties to
 * select(), while step_plan() is what applies the move to the battle. ai_step() and auto_step_by()
 * join the two, and play_steps() repeats the latter until a side has fallen or the battle ends.
 * The scores lean on ai_role and ai_power of each fighter, so both must be current before a plan
 * is made.
 */
#include "rules/battle/ai.h"

#include "base/num.h"
#include "rules/battle/internal.h"
#include "rules/content/experience.h"
#include "rules/hook/hook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rules::battle {

using namespace detail;
namespace rec = recording::actions;
using ka::data::MagicDirection;
using ka::data::Nature;
using recording::hook::EngineScope;

namespace {

// Compared directly with Fighter::row and used as the first index of the cell grid. RESERVE has
// cells only in three-row formations.
constexpr std::uint8_t FRONT = 0;
constexpr std::uint8_t BACK = 1;
constexpr std::uint8_t RESERVE = 2;
// Roles as Fighter::ai_role holds them and as ai_power_role() returns them in its second value.
constexpr std::uint8_t FIGHTER = 0;
constexpr std::uint8_t SHOOTER = 1;
constexpr std::uint8_t CASTER = 2;

// Saturates, so a huge product stays at the limit and still ranks high instead of wrapping to a
// negative score. The 32-bit arguments are widened before the multiplication.
std::int64_t m64(std::int64_t a, std::int64_t b) {
    return base::saturating_mul(a, b);
}
std::int64_t a64(std::int64_t a, std::int64_t b) {
    return base::saturating_add(a, b);
}
// A float rounded half to even into 64 bits, saturating; NaN gives 0.
std::int64_t round64(double v) {
    return base::sat_cast<std::int64_t>(base::round_half_even(v));
}

// A scored choice at a cell; `what` indexes the caller's own list.
struct Candidate {
    // Most scores start as 64-bit integers; beyond 2^53 neighbouring values can round to the same
    // double and are then treated as a tie.
    double score = 0;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    std::size_t what = 0;
};

// Sorted by (row, place of the column in the column order), stably; the
// first strictly greatest positive score wins.
std::optional<std::size_t> select(const Battle& b, std::vector<Candidate>& list) {
    // Reorders the caller's list in place, so afterwards only `what` links a candidate to its
    // origin, not its position. With equal scores of 5 in the front and back rows, the front one
    // wins.
    const std::vector<std::uint8_t> order = b.formation.col_order();
    const auto rank = [&](std::uint8_t col) {
        // A column absent from the order gets the rank order.size() and so sorts after the listed
        // ones.
        const auto it = std::find(order.begin(), order.end(), col);
        return static_cast<std::size_t>(it - order.begin());
    };
    std::stable_sort(list.begin(), list.end(), [&](const Candidate& x, const Candidate& y) {
        if (x.row != y.row) return x.row < y.row;
        return rank(x.col) < rank(y.col);
    });
    std::optional<std::size_t> best;
    double top = 0;
    for (const Candidate& c : list) {
        // Zero and negative scores are never chosen, which lets the scoring functions return 0 to
        // rule a target out.
        if (c.score > 0 && (!best || c.score > top)) {
            best = c.what;
            top = c.score;
        }
    }
    return best;
}

// Finds the winning score again by its `what`, so `what` must be unique in the list. `score` is
// left untouched when nothing is chosen; callers set it to 0 beforehand.
std::optional<std::size_t> select_best(const Battle& b, std::vector<Candidate>& list,
                                       double* score) {
    const std::optional<std::size_t> got = select(b, list);
    if (got && score) {
        for (const Candidate& c : list) {
            if (c.what == *got) *score = c.score;
        }
    }
    return got;
}

// A fighter without a stated direction counts as able to reach both sides.
MagicDirection direction_of(const Stats& s) {
    return s.magic_direction.value_or(MagicDirection::ToAll);
}

std::int32_t missing(const Fighter& f) {
    return sub(f.stats[Stat::Hits], f.hp);
}

bool immune(const Fighter& f) {
    return f.has(Bonus::Unvulnerabe) || f.has(Bonus::Ghost);
}

// Damage counts as a kill at this AI level.
bool kills(const Battle& b, const Fighter& a, const Fighter& t, std::int32_t d) {
    // Level 2 counts all remaining actions for everyone, level 1 only for the player's team;
    // otherwise a single hit must suffice. With damage 10, 3 actions left and a target at 25 hits,
    // the first gives 30 and a kill, the second 10 and none.
    const bool all = b.ai_level == 2 || (b.ai_level == 1 && a.team == Team::Player);
    const std::int64_t n = all ? m64(d, a.actions_left) : d;
    return t.hp <= n;
}

// Damage below 2 earns no poison weight, nor does a target whose regeneration is already negative,
// nor an undead one when the rules make undead immune.
bool poisons(const Battle& b, const Fighter& a, const Fighter& t, std::int32_t d) {
    if (!a.has(Bonus::Poison) || d < 2 || t.regen < 0) return false;
    return !(b.rules().undead_poison_immune && t.stats.nature == Nature::Undead);
}

// Takes the power left by hostile_power_of() into strike_damage(). ai_elemental() does the same
// two steps apart because it also needs the reduced power itself.
std::int32_t magic_damage(const Battle& b, std::size_t a, std::size_t t, std::int32_t power) {
    return b.strike_damage(a, t, b.hostile_power_of(a, t, power));
}

// The threat of a fighter against another by its role.
std::int32_t threat(const Battle& b, std::size_t t, std::size_t a) {
    const Fighter& f = b.fighter(t);
    if (f.ai_role == FIGHTER) return b.physical_damage(t, a, ActKind::Strike);
    if (f.ai_role == SHOOTER) return b.physical_damage(t, a, ActKind::Shoot);
    return f.ai_power;
}

std::int64_t melee_score(const Battle& b, std::size_t a, std::size_t t, ActKind k) {
    const Fighter& A = b.fighter(a);
    const Fighter& T = b.fighter(t);
    const std::int32_t d = b.physical_damage(a, t, k);
    const std::int32_t manevres = T.base[Stat::Manevres];
    // A target without manoeuvres weighs as much as the 32-bit score allows.
    double w = manevres == 0 ? 1746819073.5 : static_cast<double>(manevres);
    // Negative actions left lower the weight by half a point each; positive ones do not raise it
    // here.
    if (manevres != 0 && T.actions_left < 0) w += 0.5 * T.actions_left;
    const double y = static_cast<double>(threat(b, t, a));
    // The added 1 keeps a target that threatens nothing from scoring 0. With 2 manoeuvres and a
    // threat of 9, m is 20; damage 7 then scores 140, or 280 with poison, while a kill scores 2000
    // whatever the damage.
    const std::int32_t m = base::sat_narrow<std::int32_t>(round64(w * (y + 1)));
    std::int32_t score = kills(b, A, T, d) ? mul(100, m) : mul(d, m);
    if (!kills(b, A, T, d) && poisons(b, A, T, d)) score = mul(score, 2);
    return score;
}

std::int64_t shot_score(const Battle& b, std::size_t a, std::size_t t) {
    const Fighter& A = b.fighter(a);
    const Fighter& T = b.fighter(t);
    const std::int32_t d = b.physical_damage(a, t, ActKind::Shoot);
    // With 2 manoeuvres and 4 actions left the weight is 2 + 2 = 4; damage 5 against ai_power 9
    // gives 5 * 10 * 4 = 200. Unlike in melee, the poison and kill factors multiply together, up
    // to 8.
    double w = static_cast<double>(T.base[Stat::Manevres]);
    if (T.actions_left > 0) w += std::sqrt(static_cast<double>(T.actions_left));
    std::int64_t s = round64(static_cast<double>(d) * (static_cast<double>(T.ai_power) + 1) * w);
    if (poisons(b, A, T, d)) s = m64(s, 2);
    if (kills(b, A, T, d)) s = m64(s, 4);
    // Back-row targets are reweighted by role. A score of 200 becomes 66 for a fighter, 300 for a
    // shooter and 350 for a caster, or 175 for a caster that aims at enemies and shares the
    // attacker's nature.
    if (T.row == BACK) {
        if (T.ai_role == FIGHTER) {
            s = s / 3;
        } else if (T.ai_role == SHOOTER) {
            s = m64(s, 3) / 2;
        } else {
            const bool kin =
                direction_of(T.stats) == MagicDirection::ToEnemy && T.base.nature == A.base.nature;
            s = m64(s, 7) / (kin ? 8 : 4);
            if (T.base[Stat::Manevres] == 1) s /= 2;
        }
    }
    return s;
}

// Returns the first matching entry in option order. Callers that dereference the result at once
// rely on the target having come from a list built from these same options and kinds.
std::optional<ActKind> entry_kind(const Options& o, std::size_t target,
                                  std::initializer_list<ActKind> kinds) {
    for (const auto& [t, k] : o) {
        if (t == target && std::find(kinds.begin(), kinds.end(), k) != kinds.end()) return k;
    }
    return std::nullopt;
}

// Moves a shooter or caster out of the front row. An empty result lets plan() go on to attacks,
// whereas any move returned, even a pass, settles the turn.
std::optional<MaxMove> retreat(const Battle& b, std::size_t a, const Options& o) {
    const Fighter& A = b.fighter(a);
    if (A.row != FRONT || A.has(Bonus::Ghost) || A.actions_left < 2) return std::nullopt;
    if (A.ai_role != SHOOTER && A.ai_role != CASTER) return std::nullopt;
    const std::int32_t blow = A.base[Stat::AttackBlow];
    // Stays when the blow is stronger than both the shot and the magic power, since such a fighter
    // gains nothing from distance.
    if (A.base[Stat::AttackShot] < blow && A.power < blow) return std::nullopt;
    std::size_t front = 0;
    std::size_t all = 0;
    // The counts include the fighter itself, so front >= 2 means that somebody still holds the
    // front row after it leaves.
    for (const Fighter& f : b.fighters) {
        if (f.team != A.team || !f.standing()) continue;
        ++all;
        if (f.row == FRONT) ++front;
    }
    bool back_cells = false;
    bool flanks = false;
    // A lone caster may still step back, but a lone shooter stays where it is.
    if (all == 1) {
        back_cells = A.ai_role == CASTER;
    } else if (front >= 2) {
        back_cells = true;
        flanks = true;
    }
    if (!back_cells) return std::nullopt;

    std::vector<Cell> cells;
    std::vector<Candidate> list;
    const std::vector<Cell> open = b.moves(a);
    for (const Cell& c : open) {
        if (c.row != BACK) continue;
        // The base of 1000 puts every back cell far ahead of the flank cells, which score 1.
        // Standing behind a front-row mate with 40 hits gives 1040, so the sturdiest cover wins.
        // The fighter does not count as its own cover, because it is leaving that cell.
        std::int64_t score = 1000;
        const std::optional<std::size_t> ahead = b.at(A.team, FRONT, c.col);
        if (ahead && *ahead != a) score += b.fighter(*ahead).hp;
        list.push_back({static_cast<double>(score), c.row, c.col, cells.size()});
        cells.push_back(c);
    }
    // From the column next to an edge, the corner becomes a choice when an enemy stands in the
    // front row at the opposite edge. In a formation three columns wide, column 1 is next to both
    // edges, so both corners can be listed.
    if (flanks) {
        const std::uint8_t w = b.formation.cols;
        const Team foe = other(A.team);
        if (w >= 2 && A.col == 1 && b.at(foe, FRONT, static_cast<std::uint8_t>(w - 1))) {
            list.push_back({1, FRONT, 0, cells.size()});
            cells.push_back({FRONT, 0});
        }
        if (w >= 2 && A.col == w - 2 && b.at(foe, FRONT, 0)) {
            list.push_back({1, FRONT, static_cast<std::uint8_t>(w - 1), cells.size()});
            cells.push_back({FRONT, static_cast<std::uint8_t>(w - 1)});
        }
    }
    const std::optional<std::size_t> got = select(b, list);
    if (!got) return std::nullopt;
    const Cell c = cells[*got];
    // Flank cells were listed without checking that they are open. If a mate stands there, the
    // first option on that mate is used; if no option exists, the fighter passes.
    if (std::find(open.begin(), open.end(), c) != open.end()) return MaxMove::move(c.row, c.col);
    if (const std::optional<std::size_t> mate = b.at(A.team, c.row, c.col)) {
        for (const auto& [t, k] : o) {
            if (t == *mate) return MaxMove::act(k, t);
        }
    }
    return MaxMove::pass();
}

// Picks over a target list by a score; the chosen target and its score.
template <class Score>
std::optional<std::size_t> over(const Battle& b, const std::vector<std::size_t>& list, Score score,
                                double* best = nullptr) {
    std::vector<Candidate> c;
    c.reserve(list.size());
    // `what` is the fighter index itself here, so the list must not name a target twice.
    for (const std::size_t t : list) {
        const Fighter& f = b.fighter(t);
        c.push_back({static_cast<double>(score(t)), f.row, f.col, t});
    }
    return select_best(b, c, best);
}

// Tries healing, then blessing, then striking. The scores of the three are not compared, so a
// small heal that qualifies goes before a great strike.
std::optional<MaxMove> life_rule(const Battle& b, std::size_t a, const std::vector<std::size_t>& h,
                                 const std::vector<std::size_t>& l, std::int32_t p,
                                 const Options& o) {
    const Fighter& A = b.fighter(a);
    const MagicDirection dir = direction_of(A.stats);
    const auto friendly = [&](std::size_t t) -> MaxMove {
        return MaxMove::act(*entry_kind(o, t, {ActKind::Heal, ActKind::Bless}), t);
    };
    // One immune enemy among the targets is enough to skip healing and blessing. With no enemy
    // targets at all the test is true and friendly spells stay possible.
    const bool no_immune =
        std::none_of(h.begin(), h.end(), [&](std::size_t t) { return immune(b.fighter(t)); });
    if (dir != MagicDirection::ToEnemy && no_immune) {
        const auto heal = over(b, l, [&](std::size_t t) -> std::int64_t {
            const Fighter& f = b.fighter(t);
            const std::int32_t m = missing(f);
            // Wounds count once they reach a quarter of the spell power: with power 40, 10 missing
            // hits qualify and 9 do not. Undead are never healed by this rule.
            return (m64(m, 4) >= p && f.stats.nature != Nature::Undead) ? m : 0;
        });
        if (heal) return friendly(*heal);
        // Looks only at the enemies this caster can target, not at every enemy on the field.
        const bool shooters = std::any_of(h.begin(), h.end(), [&](std::size_t t) {
            return b.fighter(t).base[Stat::AttackShot] > 0;
        });
        const auto bless = over(b, l, [&](std::size_t t) -> std::int64_t {
            const Fighter& f = b.fighter(t);
            if (f.buff.defence > 0 || f.actions_left <= 0) return 0;
            // The lower limit of 1 keeps the division valid if strongly negative defences outweigh
            // the added 20.
            const std::int64_t den = std::max<std::int64_t>(
                std::int64_t{f.base[Stat::DefenceBlow]} + f.base[Stat::DefenceShot] + 20, 1);
            // With ai_power 30, 2 manoeuvres and defences of 10 and 10, v is 6000 / 40 = 150. If
            // enemy shooters are about, a caster gets 300 and another front-row fighter 450;
            // without them, a back-row fighter drops to 30.
            std::int64_t v = m64(m64(f.ai_power, f.base[Stat::Manevres]), 100) / den;
            if (shooters) {
                if (f.ai_role == CASTER) {
                    v = m64(v, 2);
                } else if (f.row == FRONT) {
                    v = m64(v, 3);
                }
            } else if (f.row == BACK) {
                v /= 5;
            }
            return v;
        });
        if (bless) return friendly(*bless);
    }
    // A caster limited to allies ends here, and plan() falls through to movement.
    if (dir == MagicDirection::ToAlly) return std::nullopt;
    const auto strike = over(b, h, [&](std::size_t t) { return life_strike_score(b, a, t); });
    if (strike)
        return MaxMove::act(*entry_kind(o, *strike, {ActKind::MagicHit, ActKind::Curse}), *strike);
    return std::nullopt;
}

// Combines the damage expected over the remaining actions, a bonus for finishing the target and
// the danger the target poses, and multiplies them by its ai_power.
std::int64_t death_strike_score(const Battle& b, std::size_t a, std::size_t t, std::int32_t p,
                                std::int32_t k) {
    const Fighter& A = b.fighter(a);
    const Fighter& T = b.fighter(t);
    const std::int64_t c = magic_damage(b, a, t, p);
    // Also guards the divisions by c further down.
    if (c <= 0) return 0;
    const bool weakened = T.buff.attack < 0 || T.buff.defence < 0 || T.buff.initiative < 0;
    // Against a target not yet weakened, one action counts for just half of c / k, plus 1. With c
    // = 12, k = 3 and 3 actions the total is 24 + 2 + 1 = 27, against 36 for a weakened target.
    const std::int64_t e = weakened
                               ? m64(c, A.actions_left)
                               : a64(a64(m64(c, std::int64_t{A.actions_left} - 1), (c / k) / 2), 1);
    // The finishing bonus shrinks with the number of casts needed: 24 hits at 12 a cast give 20 -
    // 4 = 16. There is none if the expected damage falls short of the target's hits.
    const std::int64_t g = e < T.hp ? 0 : 20 - 2 * (T.hp / c);
    const std::int64_t l = T.base[Stat::Manevres];
    const std::int64_t h = A.hp;
    std::int64_t o;
    if (T.ai_role == FIGHTER) {
        o = b.physical_damage(t, a, ActKind::Strike);
    } else if (T.ai_role == SHOOTER) {
        o = b.physical_damage(t, a, ActKind::Shoot);
    } else {
        o = magic_damage(b, t, a, T.power);
    }
    const std::int64_t lo = m64(l, o);
    // The danger term grows as fewer rounds of the target's attacks would bring the caster down. A
    // fighter dealing 10 with 2 manoeuvres against 50 hits gives 8 - 50 / 20 = 6. Shooters and
    // casters start from 16 and 12, with floors of 3 and 2 instead of 1. A target that deals no
    // damage gets the floor, which also avoids dividing by zero.
    std::int64_t m;
    if (T.ai_role == FIGHTER) {
        m = lo <= 0 ? 1 : 8 - h / lo;
        if (m < 2) m = 1;
    } else if (T.ai_role == SHOOTER) {
        m = lo <= 0 ? 3 : 16 - h / lo;
        if (m < 4) m = 3;
    } else {
        m = lo <= 0 ? 2 : 12 - h / lo;
        if (m < 3) m = 2;
    }
    return m64(m64(g + m, T.ai_power), e);
}

// Reverses the preference of life_rule(): strikes come before help for allies, unless the caster
// itself is badly hurt.
std::optional<MaxMove> death_rule(const Battle& b, std::size_t a, const std::vector<std::size_t>& h,
                                  const std::vector<std::size_t>& l, std::int32_t p, std::int32_t k,
                                  const Options& o) {
    const Fighter& A = b.fighter(a);
    const MagicDirection dir = direction_of(A.stats);
    if (dir != MagicDirection::ToAlly) {
        // Receives the greatest magic damage available against any target, and stays 0 if there is
        // none.
        double x = 0;
        const auto care = over(
            b, h, [&](std::size_t t) -> std::int64_t { return magic_damage(b, a, t, p); }, &x);
        const std::int32_t hits = A.stats[Stat::Hits];
        // Self-care needs three things: a wound as large as the full power, at most a quarter of
        // the hits left, and no strike better than p / k. With 80 maximum hits, 20 left, power 30
        // and k = 3, it applies while the best damage is 10 or less.
        if (care && std::int64_t{hits} - p >= A.hp && hits / 4 >= A.hp && x <= p / k) {
            if (std::find(l.begin(), l.end(), a) != l.end())
                return MaxMove::act(*entry_kind(o, a, {ActKind::Heal, ActKind::Bless}), a);
            return MaxMove::pass();
        }
        const auto strike =
            over(b, h, [&](std::size_t t) { return death_strike_score(b, a, t, p, k); });
        if (strike)
            return MaxMove::act(*entry_kind(o, *strike, {ActKind::MagicHit, ActKind::Curse}),
                                *strike);
        // Casters that reach both sides go on to their allies when no strike scored.
        if (dir == MagicDirection::ToEnemy) return std::nullopt;
    }
    const auto friendly = [&](std::size_t t) -> MaxMove {
        return MaxMove::act(*entry_kind(o, t, {ActKind::Heal, ActKind::Bless}), t);
    };
    const auto heal = over(b, l, [&](std::size_t t) -> std::int64_t {
        const Fighter& f = b.fighter(t);
        // Only undead and elemental allies are mended, where life_rule() leaves out the undead.
        const bool mends = f.stats.nature == Nature::Undead || f.stats.nature == Nature::Elemental;
        return mends ? missing(f) : 0;
    });
    if (heal) return friendly(*heal);
    const auto bless = over(b, l, [&](std::size_t t) -> std::int64_t {
        const Fighter& f = b.fighter(t);
        // Casters are never blessed here, nor is anyone without actions left; an earlier blessing
        // matters only under the bless_once rule.
        if ((f.blessed && b.rules().bless_once) || f.actions_left <= 0 || f.ai_role == CASTER)
            return 0;
        return m64(m64(f.actions_left, f.ai_power), f.hp);
    });
    if (bless) return friendly(*bless);
    return std::nullopt;
}

// Sorts spell power into strengths 0 to 3. The two rule sets part above 255: a power of 300 gives
// 0 under the variant rules and 3 otherwise.
std::int64_t band_of(const Battle& b, std::int64_t q) {
    if (b.variant_rules()) {
        if (q >= 20 && q <= 44) return 1;
        if (q >= 45 && q <= 99) return 2;
        if (q >= 100 && q <= 255) return 3;
        return 0;
    }
    if (q < 20) return 0;
    if (q < 45) return 1;
    if (q < 100) return 2;
    return 3;
}

}  // namespace

// --- Ratings ---

std::pair<std::int32_t, std::uint8_t> ai_power_role(const Stats& stats, bool flag) {
    const std::int64_t blow = stats[Stat::AttackBlow];
    const std::int64_t shot = stats[Stat::AttackShot];
    const std::int64_t magic = stats[Stat::MagicPower];
    const std::int64_t top = std::max({blow, shot, magic});
    // The best attack counts in full and the other two by a third of their sum: blow 30, shot 12
    // and magic 0 give 30 + 4 = 34. Counterblow adds the blow a second time, making 64.
    std::int64_t power = top + (blow + shot + magic - top) / 3;
    if (detail::has(stats, Bonus::GodAnger)) power += 10;
    if (detail::has(stats, Bonus::ArmorIgnore)) power += 15;
    if (detail::has(stats, Bonus::GodStrike)) power += 20;
    if (detail::has(stats, Bonus::Counterblow)) power += blow;
    if (detail::has(stats, Bonus::FlankStrike)) power += 10;
    // The flag is passed on inverted, so callers must hand over the side's flag as it is.
    return {i32(power), experience::role_with(stats, !flag)};
}

// --- Choosing ---

Picked pick(const Battle& b, const Options& options, std::initializer_list<ActKind> kinds,
            const std::function<std::int64_t(std::size_t, ActKind)>& score) {
    std::vector<Candidate> list;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto [t, k] = options[i];
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) continue;
        const Fighter& f = b.fighter(t);
        // Candidates carry the option index rather than the target, so one target offered with two
        // kinds of act stays two separate choices.
        list.push_back({static_cast<double>(score(t, k)), f.row, f.col, i});
    }
    double best = 0;
    const std::optional<std::size_t> got = select_best(b, list, &best);
    if (!got) return {};
    return {best, options[*got].first, static_cast<std::uint8_t>(options[*got].second)};
}

// Weighs a hostile life spell by its effect on the target and by the target's worth. Returning 0
// for no damage keeps select() from choosing the target.
std::int64_t life_strike_score(const Battle& b, std::size_t caster, std::size_t target) {
    const Fighter& A = b.fighter(caster);
    const Fighter& T = b.fighter(target);
    const std::int64_t cm = b.globals().curse_main_spell;
    // Two thirds of the main curse value, at least 1 so that the divisions below hold.
    const std::int64_t dd = std::max<std::int64_t>(2 * cm / 3, 1);
    const std::int64_t d = magic_damage(b, caster, target, A.power);
    const std::int64_t dblow = T.base[Stat::DefenceBlow];
    const std::int64_t dshot = T.base[Stat::DefenceShot];
    std::int64_t e;
    if (d <= 0) {
        e = 0;
    } else if (T.cursed) {
        e = m64(d, A.actions_left);
    } else {
        // The loss for each defence is capped by the defence the target has. With dd = 4, d = 20
        // and defences 3 and 8, this is 3 * (3 + 5) + 1 = 25. A target already cursed is rated by
        // plain damage over all remaining actions instead.
        e = 3 * (std::min(d / dd, dblow) + std::min(d / dd, dshot)) + 1;
    }
    std::int64_t q;
    if (immune(T)) {
        q = m64(m64(T.ai_power, 3), e);
    } else {
        q = m64(e, a64(dblow + dshot, m64(T.ai_power, T.actions_left)));
    }
    // Finishing an already cursed target triples the score, except for ghosts and bearers of
    // DeathCurse.
    if (e >= T.hp && T.cursed && !T.has(Bonus::DeathCurse) && !T.has(Bonus::Ghost)) q = m64(q, 3);
    // The target's nature sets the final share: a value of 90 stays 90 for undead, and becomes 60
    // for elementals and 30 for the rest.
    if (T.stats.nature == Nature::Undead) return q;
    if (T.stats.nature == Nature::Elemental) return m64(q, 2) / 3;
    return q / 3;
}

// Finds the best target for hastening, healing, cursing and striking, then picks among the four
// winners. It returns just the target, and plan() works out the act from the list holding it. Both
// lists are taken by value because they are sorted here.
std::optional<std::size_t> ai_elemental(const Battle& b, std::size_t a, std::vector<std::size_t> h,
                                        std::vector<std::size_t> l, std::int32_t p) {
    const Fighter& A = b.fighter(a);
    const Team side = A.team;
    const Team foe = other(side);
    const MagicDirection dir = direction_of(A.stats);
    const auto by_cell = [&](std::size_t x, std::size_t y) {
        const Fighter& fx = b.fighter(x);
        const Fighter& fy = b.fighter(y);
        // Uses the plain column number, not the formation's column order that select() follows.
        // Later comparisons are strict, so the first cell wins a tie.
        return std::pair(fx.row, fx.col) < std::pair(fy.row, fy.col);
    };
    std::stable_sort(h.begin(), h.end(), by_cell);
    std::stable_sort(l.begin(), l.end(), by_cell);

    const std::int64_t band = band_of(b, p);
    bool all_ghosts = true;
    std::int64_t enemies = 0;
    std::int64_t immunes = 0;
    for (const Fighter& f : b.fighters) {
        if (!f.standing()) continue;
        if (f.team == side && !f.has(Bonus::Ghost)) all_ghosts = false;
        if (f.team == foe) {
            ++enemies;
            if (immune(f)) ++immunes;
        }
    }
    // Integer halving makes this stricter for odd counts: 1 immune among 4 enemies is few, but 2
    // among 5 is not, as 5 / 2 = 2 is not above 2.
    const bool few_immune = immunes == 0 || enemies / 2 > immunes;
    // Cuts help to a tenth when many enemies are immune, unless the ally has GodAnger or
    // GodStrike. For a caster that can also reach enemies, the cut is limited to allies of the
    // death school or of none.
    const auto damped = [&](const Fighter& t, std::int64_t v) {
        const std::uint8_t school = school_of(t.base);
        if (!few_immune && !t.has(Bonus::GodAnger) && !t.has(Bonus::GodStrike) &&
            (dir == MagicDirection::ToAlly || school == DEATH || school == NO_SCHOOL))
            return v / 10;
        return v;
    };

    std::int64_t hasten = 0;
    std::optional<std::size_t> hasten_t;
    const double mean = b.mean_initiative[side_of(foe)];
    for (const std::size_t t : l) {
        if (t == a) continue;
        const Fighter& f = b.fighter(t);
        if (f.buff.initiative > 0) continue;
        // An ally with no actions left is passed over, unless it has no manoeuvres to begin with.
        if (f.actions_left <= 0 && f.base[Stat::Manevres] != 0) continue;
        const std::int64_t raw = m64(m64(f.ai_power, band), f.base[Stat::Initiative]);
        // With ai_power 30, band 2, initiative 10 and an enemy mean of 12, the value is 600 / 12 =
        // 50. The division is in floating point, so a mean of zero ends in round64() saturating or
        // giving 0, not in a trap.
        std::int64_t v = round64(static_cast<double>(raw) / mean);
        if (f.row == FRONT) {
            std::int64_t s = 0;
            // Adds up the blows or shots needed to clear the enemy front in the three facing
            // columns. The index is an int so that column -1 can be tested before the cast.
            for (int c = f.col - 1; c <= f.col + 1; ++c) {
                if (c < 0 || c >= b.formation.cols) continue;
                const auto them = b.at(foe, FRONT, static_cast<std::uint8_t>(c));
                if (!them) continue;
                const ActKind mode =
                    f.base[Stat::AttackShot] > 0 ? ActKind::Shoot : ActKind::Strike;
                const std::int64_t d = b.physical_damage(t, *them, mode);
                s += b.fighter(*them).hp / std::max<std::int64_t>(d, 1) + 1;
            }
            const std::int64_t n = std::int64_t{f.actions_left} + band;
            // Haste is worth less if the ally would run out of work. An enemy with 25 hits against
            // damage 10 needs 3 attacks; with 4 actions and band 2, a value of 50 shrinks to 3 *
            // 50 / 6 = 25. With nobody in reach it falls to 0.
            if (s < n && n != 0)
                v = round64(static_cast<double>(s) * static_cast<double>(v) /
                            static_cast<double>(n));
        }
        v = damped(f, v);
        if (v > hasten) {
            hasten = v;
            hasten_t = t;
        }
    }

    std::int64_t heal = 0;
    std::optional<std::size_t> heal_t;
    for (const std::size_t t : l) {
        const Fighter& f = b.fighter(t);
        const std::int64_t m = missing(f);
        if (m <= 0) continue;
        // Healing is capped at two thirds of the power: at power 30, an ally missing 50 hits
        // counts for 20.
        const std::int64_t v = damped(f, std::min<std::int64_t>(m, 2 * std::int64_t{p} / 3));
        if (v > heal) {
            heal = v;
            heal_t = t;
        }
    }

    std::int64_t curse = 0;
    std::optional<std::size_t> curse_t;
    std::int64_t strike = 0;
    std::optional<std::size_t> strike_t;
    for (const std::size_t t : h) {
        const Fighter& f = b.fighter(t);
        // If the caster's side consists of ghosts alone, already cursed targets get ten times the
        // strike weight.
        const std::int64_t x = all_ghosts && f.cursed ? 10 : 1;
        const std::int32_t resisted = b.hostile_power_of(a, t, p);
        const std::int64_t c = m64(band_of(b, resisted), f.ai_power);
        const std::int64_t dmg = b.strike_damage(a, t, resisted);
        std::int64_t hit;
        // Where the spell can still slow the target, its actions count too: band 1, ai_power 20
        // and 2 actions make a curse worth 40, and damage 15 raises the strike to 55. A caster
        // with fewer than 2 actions records the curse alone.
        if (c >= 1 && f.buff.initiative >= 0 && f.actions_left >= 1) {
            const std::int64_t c2 = m64(c, f.actions_left);
            if (c2 > curse) {
                curse = c2;
                curse_t = t;
            }
            if (A.actions_left < 2) continue;
            hit = m64(a64(c2, dmg), x);
        } else {
            hit = m64(x, dmg);
        }
        if (hit > strike) {
            strike = hit;
            strike_t = t;
        }
    }

    // Ties go to hastening over healing, to cursing over striking, and last to the hostile choice
    // over the friendly one. If no score is above 0, the result is empty.
    const bool heal_wins = heal > hasten;
    const std::int64_t friendly = heal_wins ? heal : hasten;
    const std::optional<std::size_t> friendly_t = heal_wins ? heal_t : hasten_t;
    const bool strike_wins = strike > curse;
    const std::int64_t hostile = strike_wins ? strike : curse;
    const std::optional<std::size_t> hostile_t = strike_wins ? strike_t : curse_t;
    if (hostile >= friendly) return hostile > 0 ? hostile_t : std::nullopt;
    return friendly > 0 ? friendly_t : std::nullopt;
}

// The usual fallback: the act open to the fighter on its own cell, or a pass if there is none.
MaxMove own_cell_plan(const Battle& b, std::size_t a) {
    const Fighter& A = b.fighter(a);
    if (const std::optional<ActKind> k = b.option_at(a, A.row, A.col, a))
        return MaxMove::act(*k, a);
    return MaxMove::pass();
}

// Decides where to go when no attack or spell was chosen, with separate rules for each row. Most
// branches end in own_cell_plan() if no candidate scores above 0.
MaxMove ai_move(const Battle& b, std::size_t a, const Options& o) {
    const Fighter& A = b.fighter(a);
    const Team foe = other(A.team);
    const std::vector<Cell> open = b.moves(a);
    std::vector<Candidate> list;
    // What each candidate does: a destination, or an option entry.
    std::vector<MaxMove> what;
    // The index stored is the place the move is about to take in `what`, so the two vectors must
    // grow together and be cleared together.
    const auto add = [&](double score, Cell cell, MaxMove m) {
        list.push_back({score, cell.row, cell.col, what.size()});
        what.push_back(m);
    };

    if (A.row == FRONT) {
        const auto score = [&](std::uint8_t c) {
            std::int64_t s = 0;
            for (int i = 0; i < b.formation.cols; ++i) {
                // Nearer enemies weigh more, and front-row ones twice as much. From column 2, an
                // enemy in front at column 2 and one behind at column 3 give 8 + 3 = 11.
                const std::int64_t near = 4 - std::abs(i - c);
                const auto col = static_cast<std::uint8_t>(i);
                if (b.at(foe, FRONT, col)) s += 2 * near;
                if (b.at(foe, BACK, col)) s += near;
            }
            return static_cast<double>(s);
        };
        for (const Cell& c : open) {
            if (c.row == FRONT) add(score(c.col), c, MaxMove::move(c.row, c.col));
        }
        // Staying put competes as a candidate, with Wait serving as a marker. If it wins,
        // own_cell_plan() answers instead, so Wait is not returned from here.
        add(score(A.col), {A.row, A.col}, MaxMove::wait());
        // Healing or blessing a front-row mate is scored by the mate's cell, on the same scale as
        // moving there.
        for (const auto& [t, k] : o) {
            const Fighter& f = b.fighter(t);
            if ((k == ActKind::Heal || k == ActKind::Bless) && f.row == FRONT && t != a)
                add(score(f.col), {f.row, f.col}, MaxMove::act(k, t));
        }
        const auto got = select(b, list);
        if (got && what[*got].type != MaxMove::Type::Wait) return what[*got];
        return own_cell_plan(b, a);
    }

    if (A.row == BACK) {
        // Fighters with a shot or magic power hold their back-row place; the code below sends the
        // others forward.
        if (A.base[Stat::AttackShot] != 0 || A.power != 0) return own_cell_plan(b, a);
        for (const Cell& c : open) {
            if (c.row != FRONT) continue;
            std::int64_t u = 1;
            if (c.col != A.col) {
                // Prefers to cover a back-row mate worth protecting: a shot of 10 and no magic
                // give 11, and an enemy facing that column makes it 13. The power is widened
                // before abs() so that the lowest 32-bit value cannot overflow.
                if (const auto mate = b.at(A.team, BACK, c.col)) {
                    const Fighter& f = b.fighter(*mate);
                    u = a64(a64(f.base[Stat::AttackShot], m64(3, std::abs(std::int64_t{f.power}))),
                            1);
                }
            }
            if (b.at(foe, FRONT, c.col)) u += 2;
            add(static_cast<double>(u), c, MaxMove::move(c.row, c.col));
        }
        const auto got = select(b, list);
        return got ? what[*got] : own_cell_plan(b, a);
    }

    // The reserve row.
    if (A.ai_role == CASTER) {
        // A reserve caster first tends the wounded in its own row. An unhurt mate scores 0 and is
        // never chosen, even for a blessing.
        for (const auto& [t, k] : o) {
            const Fighter& f = b.fighter(t);
            if ((k == ActKind::Heal || k == ActKind::Bless) && f.row == RESERVE)
                add(static_cast<double>(missing(f)), {f.row, f.col}, MaxMove::act(k, t));
        }
        if (const auto got = select(b, list)) return what[*got];
        list.clear();
        what.clear();
    }
    for (const Cell& c : open) {
        if (A.ai_role == FIGHTER) {
            if (c.row != RESERVE) add(c.row == FRONT ? 2 : 1, c, MaxMove::move(c.row, c.col));
        } else if (c.row == BACK && !(b.formation.cols == 6 && c.col == 0)) {
            add(3.0 - std::abs(int{c.col} - int{A.col}), c, MaxMove::move(c.row, c.col));
        }
    }
    const auto got = select(b, list);
    return got ? what[*got] : own_cell_plan(b, a);
}

// Wait as a result means that there is nobody to plan for; it is distinct from Pass, which uses up
// the turn.
MaxMove plan(const Battle& b, bool hero) {
    if (b.arranging || !b.side_standing(Team::Player) || !b.side_standing(Team::Enemy) ||
        b.end != 4 || !b.active || !b.valid(*b.active))
        return MaxMove::wait();
    const std::size_t a = *b.active;
    const Fighter& A = b.fighter(a);
    if (A.hp <= 0) return MaxMove::wait();
    const Options o = b.all_options(a);
    // Reserve fighters skip retreat, attacks and the school rules, and go straight to movement.
    if (A.row == RESERVE) return ai_move(b, a, o);
    const bool hero_side = hero && A.team == Team::Player;

    // The hero's own side never retreats in automatic play.
    if (!hero_side) {
        if (const auto m = retreat(b, a, o)) return *m;
    }
    // Any melee target with a positive score ends the search, however good a shot or spell might
    // be; shooting takes the same precedence over magic.
    const Picked melee = pick(b, o, {ActKind::Strike, ActKind::LongStrike},
                              [&](std::size_t t, ActKind k) { return melee_score(b, a, t, k); });
    if (melee.kind != NO_KIND) return MaxMove::act(static_cast<ActKind>(melee.kind), melee.target);
    const Picked shot =
        pick(b, o, {ActKind::Shoot}, [&](std::size_t t, ActKind) { return shot_score(b, a, t); });
    if (shot.kind != NO_KIND) return MaxMove::act(ActKind::Shoot, shot.target);

    const std::uint8_t school = school_of(A.stats);
    const bool caster = A.stats[Stat::MagicPower] >= 1 && school != NO_SCHOOL;
    if (caster) {
        std::vector<std::size_t> h;
        std::vector<std::size_t> l;
        for (const auto& [t, k] : o) {
            // Targets in the reserve row are left out of both lists, so the school rules never
            // consider them.
            if (b.fighter(t).row == RESERVE) continue;
            std::vector<std::size_t>& into = (k == ActKind::MagicHit || k == ActKind::Curse) ? h
                                             : (k == ActKind::Heal || k == ActKind::Bless)   ? l
                                                                                             : h;
            if (k != ActKind::MagicHit && k != ActKind::Curse && k != ActKind::Heal &&
                k != ActKind::Bless)
                continue;
            // A target may be offered with several kinds of act; listing it once keeps the fighter
            // index unique for over().
            if (std::find(into.begin(), into.end(), t) == into.end()) into.push_back(t);
        }
        const std::int32_t p = A.power;
        // Used as a divisor by death_rule(), hence the lower limit of 1.
        const std::int32_t k = std::max(b.globals().curse_main_spell, 1);
        std::optional<MaxMove> m;
        if (school == LIFE) {
            m = life_rule(b, a, h, l, p, o);
        } else if (school == DEATH) {
            m = death_rule(b, a, h, l, p, k, o);
        } else if (const auto t = ai_elemental(b, a, h, l, p)) {
            // Membership of the hostile list decides the kind, since ai_elemental() returns no
            // more than an index. The dereference below holds because the target came from one of
            // these lists.
            const bool hostile = std::find(h.begin(), h.end(), *t) != h.end();
            const auto kind = hostile ? entry_kind(o, *t, {ActKind::MagicHit, ActKind::Curse})
                                      : entry_kind(o, *t, {ActKind::Heal, ActKind::Bless});
            m = MaxMove::act(*kind, *t);
        }
        if (m) return *m;
    }
    // A caster on the hero's side that can help allies stays on its cell instead of wandering when
    // its school rule finds nothing.
    if (hero_side && caster && direction_of(A.stats) != MagicDirection::ToEnemy)
        return own_cell_plan(b, a);
    return ai_move(b, a, o);
}

// --- Playing ---

namespace {

// Mirrors the conditions plan() tests, so step_plan() can also be handed a move that plan() did
// not make.
bool playable(const Battle& b) {
    return !b.arranging && b.side_standing(Team::Player) && b.side_standing(Team::Enemy) &&
           b.end == 4 && b.active && b.valid(*b.active) && b.fighter(*b.active).hp > 0;
}

std::optional<StepReport> play_steps(Battle& b, bool hero) {
    std::optional<StepReport> last;
    // The limit ends the loop even if neither side can ever finish the other.
    for (int step = 0; step < 20000; ++step) {
        if (b.fighters.empty() || !b.side_standing(Team::Player) || !b.side_standing(Team::Enemy) ||
            b.end != 4)
            break;
        // Named so that it lives until the end of the iteration and spans the step; an unnamed
        // temporary would be gone before the step ran.
        const rec::Scope scope =
            hero ? rec::battle_scope(rec::HeroAutoStep{}) : rec::battle_scope(rec::AutoStep{});
        last = auto_step_by(b, hero);
    }
    return last;
}

}  // namespace

// Returns nothing if the battle refuses the act or move. The active index is kept beforehand
// because the step may hand the turn to another fighter.
std::optional<StepReport> step_plan(Battle& b, const MaxMove& move) {
    if (!playable(b)) return std::nullopt;
    const std::size_t a = *b.active;
    switch (move.type) {
        case MaxMove::Type::Act: {
            auto r = b.act_with(move.target, move.kind);
            if (!r) return std::nullopt;
            return Acted{std::move(*r), a};
        }
        case MaxMove::Type::Move: {
            // Copied before the move, which changes the fighter's own cell.
            const Cell from{b.fighter(a).row, b.fighter(a).col};
            if (b.move_active(move.row, move.col) != MoveCode::Done) return std::nullopt;
            return Moved{a, from, {move.row, move.col}};
        }
        // Wait is played as a pass here; ai_step() and auto_step_by() filter it out before
        // calling.
        case MaxMove::Type::Pass:
        case MaxMove::Type::Wait:
            break;
    }
    b.pass();
    return Passed{a};
}

// Unlike auto_step_by(), leaves the turn where it is when the chosen move is refused.
std::optional<StepReport> ai_step(Battle& b) {
    EngineScope engine;
    const MaxMove m = plan(b, false);
    if (m.type == MaxMove::Type::Wait) return std::nullopt;
    return step_plan(b, m);
}

std::optional<StepReport> auto_step_by(Battle& b, bool hero) {
    if (!playable(b)) return std::nullopt;
    const std::size_t a = *b.active;
    std::optional<StepReport> r;
    {
        EngineScope engine;
        const MaxMove m = plan(b, hero);
        if (m.type != MaxMove::Type::Wait) r = step_plan(b, m);
    }
    if (r) return r;
    // Skips a fighter whose plan came to nothing, so that repeated calls do not stall on it; the
    // report then reads as a pass. The engine scope has already closed by this point.
    b.skip();
    return Passed{a};
}

std::optional<StepReport> hero_auto_step(Battle& b) {
    const rec::Scope scope = rec::battle_scope(rec::HeroAutoStep{});
    return auto_step_by(b, true);
}

Outcome auto_play_to_end(Battle& b) {
    EngineScope engine;
    b.begin();
    play_steps(b, false);
    return b.outcome();
}

Outcome hero_auto_play_to_end(Battle& b) {
    if (b.arranging) {
        // This scope closes before the next one opens, so Begin and HeroAutoPlayToEnd stand side
        // by side and are not nested.
        const rec::Scope scope = rec::battle_scope(rec::Begin{});
        b.begin();
    }
    const rec::Scope scope = rec::battle_scope(rec::HeroAutoPlayToEnd{});
    b.begin();
    play_steps(b, true);
    return b.outcome();
}

// --- Arranging ---

void auto_arrange(Battle& b, Team side) {
    const std::size_t s = side_of(side);
    const formation::Formation& form = b.formation;
    const std::uint8_t rows = form.three_rows ? 3 : 2;
    const std::uint8_t cols = std::min<std::uint8_t>(form.cols, 6);
    // Cleared first, so cells from an earlier and larger formation cannot linger.
    Cells& exists = b.cells[s];
    exists = Cells{};
    for (std::uint8_t r = 0; r < rows; ++r) {
        for (std::uint8_t c = 0; c < cols; ++c)
            exists[r][c] = form.contains(static_cast<formation::Row>(r), c);
    }

    // Holds adjusted stats and a tentative cell, leaving the fighters untouched until the last
    // loop.
    struct Member {
        std::size_t index = 0;
        Stats stats;
        std::uint8_t role = 0;
        std::int64_t strength = 0;
        std::optional<Cell> cell;
    };
    const content::Content& content = *b.content;
    const std::int32_t defence = b.defence[s];
    std::vector<Member> list;
    for (std::size_t i = 0; i < b.fighters.size(); ++i) {
        const Fighter& f = b.fighters[i];
        if (f.team != side || !f.standing()) continue;
        Member m;
        m.index = i;
        m.stats = f.base;
        // The role follows the fighter's current magic power, not the one in its base stats.
        m.stats[Stat::MagicPower] = f.power;
        // The doubling affects the role and the choice of anchor; strength below is still worked
        // out from the unadjusted base stats.
        if (f.has(Bonus::Garrison) && defence >= 10) {
            for (const Stat k : {Stat::AttackBlow, Stat::DefenceBlow, Stat::DefenceShot})
                m.stats[k] = mul(m.stats[k], 2);
        }
        m.role = ai_power_role(m.stats, b.role_flag[s]).second;
        const ka::data::UnitDef* kind = content.try_unit(content::UnitId(f.def));
        const std::int64_t mult = kind ? kind->cost_multipler : 0;
        const std::int64_t v =
            m64(mult, experience::strength(f.base, defence, content.globals().shot_weapon_range)) /
            100;
        // Folds values below 1 into positive ones, 0 to 1 and -5 to 6, because strongest() passes
        // over anything not above 0. An unknown unit kind has a multiplier of 0 and so ends up
        // with 1.
        m.strength = v < 1 ? 1 - v : v;
        list.push_back(std::move(m));
    }

    const std::vector<std::uint8_t> order = form.col_order();
    const auto is_free = [&](std::uint8_t r, std::uint8_t c) {
        // The bounds are tested first because `exists` has no entry beyond them.
        if (r >= 3 || c >= 6 || !exists[r][c]) return false;
        return std::none_of(list.begin(), list.end(), [&](const Member& m) {
            return m.cell && m.cell->row == r && m.cell->col == c;
        });
    };
    const auto free_in = [&](std::uint8_t r) -> std::optional<Cell> {
        for (const std::uint8_t c : order) {
            if (is_free(r, c)) return Cell{r, c};
        }
        return std::nullopt;
    };
    // The unassigned member with the strictly greatest strength above 0.
    const auto strongest = [&](bool back_line) -> Member* {
        // The pointer refers into `list`, which must not grow from here on.
        Member* best = nullptr;
        for (Member& m : list) {
            if (m.cell || (back_line && m.role == FIGHTER)) continue;
            if (m.strength > 0 && (!best || m.strength > best->strength)) best = &m;
        }
        return best;
    };

    Member* anchor = nullptr;
    std::int64_t top = 0;
    for (Member& m : list) {
        const Fighter& f = b.fighters[m.index];
        const std::int64_t mv = m.stats[Stat::Manevres];
        // Picks who holds the front. A fighter with 2 manoeuvres, blow 10, defences 5 and 3 and 40
        // hits is worth 28 * 40 + 1 = 1121; a shooter with the same figures is worth 25 / 3 * 40 +
        // 1 = 321. Ghosts get 6 less their manoeuvres, so they rarely win against living fighters.
        std::int64_t x = a64(m64(mv, m.stats[Stat::AttackBlow]), m.stats[Stat::DefenceBlow]);
        if (m.role == FIGHTER) x = a64(x, m.stats[Stat::DefenceShot]);
        if (m.role == SHOOTER) x /= 3;
        if (m.role == CASTER) x /= 5;
        const std::int64_t value = f.has(Bonus::Ghost) ? 6 - mv : a64(m64(x, f.hp), 1);
        if (value > 0 && (!anchor || value > top)) {
            anchor = &m;
            top = value;
        }
    }
    if (anchor) anchor->cell = free_in(FRONT);

    // Once the back row is full, free_in() gives no cell and the same member is tried again
    // without effect; it stays unassigned for the next pass.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Member* m = strongest(true);
        if (!m) continue;
        m->cell = free_in(BACK);
    }

    // Overflow goes to the reserve before the opposite row, so a shooter reaches the front only
    // when both other rows are full. Every turn assigns a cell or breaks, which ends the loop.
    while (Member* m = strongest(false)) {
        const std::uint8_t preferred = m->role == FIGHTER ? FRONT : BACK;
        std::optional<Cell> cell = free_in(preferred);
        if (!cell) cell = free_in(RESERVE);
        if (!cell) cell = free_in(preferred == FRONT ? BACK : FRONT);
        if (!cell) break;
        m->cell = cell;
    }

    // Members left without a cell keep the row and column they had.
    for (const Member& m : list) {
        if (!m.cell) continue;
        b.fighters[m.index].row = m.cell->row;
        b.fighters[m.index].col = m.cell->col;
    }
}

// --- Wiring ---

namespace {

// Reduces the step report to whether a step was taken, as the hook table wants a plain bool.
bool hook_step(Battle& b) {
    return ai_step(b).has_value();
}

// Registers the hooks during static initialisation, before main() in an ordinary program.
const bool INSTALLED = [] {
    set_ai_hooks(AiHooks{&ai_power_role, &hook_step});
    return true;
}();

}  // namespace

// Calling this from elsewhere makes a linker pull this object out of a static library, where the
// initialiser above would otherwise not run. Repeated calls set the same hooks again.
void install_ai_hooks() {
    (void)INSTALLED;
    set_ai_hooks(AiHooks{&ai_power_role, &hook_step});
}

}  // namespace rules::battle
