/*
 * Chooses a battle move by iterative-deepening alpha-beta search whose leaves are mostly scored by
 * playing the battle out. max_choice_with() tries the mop-up rule first, then max_search() orders
 * the root moves and calls run_root() one depth deeper at a time; child() plays a move and node()
 * recurses until leaf() gives a value from the searching side's view. The tables carry bounds and
 * rollout values between depths and threads. A stop sets `aborted`, after which returned values
 * mean nothing and callers must test the flag. Moves can change the patch globals, so code that
 * tries one restores them.
 */
#include "rules/battle/max_ai/search.h"

#include "rules/battle/ai.h"
#include "rules/battle/max_ai/search_state.h"
#include "rules/hook/hook.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace rules::battle::max_ai {

namespace {

// Mixed into the keys of short rollouts, so that their values do not meet those of full rollouts
// in the same table.
constexpr MaxKey SHORT_MASK{0x4C4C4F5554202020ULL, 0x53484F525420524FULL};

bool has_damaging_move(const Battle& b, std::size_t f) {
    for (const auto& [t, k] : b.all_options(f)) {
        if (!hurts(k)) continue;
        const Preview p = b.preview(f, t, k);
        if (p.kind == Preview::Kind::Damage && p.amount > 0) return true;
    }
    return false;
}

double fraction(std::int64_t num, std::int64_t den) {
    return static_cast<double>(num) / static_cast<double>(std::max<std::int64_t>(den, 1));
}

// One automatic step of the built-in AI; a fighter without a usable move
// waits.
void automatic_step(Battle& b) {
    const recording::hook::EngineScope engine;
    const recording::actions::Scope scope =
        recording::actions::battle_scope(recording::actions::AutoStep{});
    auto_step_by(b, false);
}

}  // namespace

// --- Options, stop record, threads ---

MaxOptions MaxOptions::thinker() {
    MaxOptions o;
    o.nodes = -1;
    o.depth = 24;
    o.parallel = true;
    o.losing_fallback = true;
    return o;
}

MaxOptions MaxOptions::quick() {
    MaxOptions o;
    o.nodes = 600;
    o.depth = 4;
    o.prefetch = true;
    return o;
}

// The budget can shrink but not grow. A failed exchange loads the current value into cur, so the
// loop ends as soon as another thread has set a lower one.
void MaxStop::lower_budget(std::int64_t ns) {
    std::int64_t cur = budget_ns.load();
    while (ns < cur && !budget_ns.compare_exchange_weak(cur, ns)) {
    }
}

bool MaxStop::expired() const {
    if (stop.load()) return true;
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return spent.count() >= budget_ns.load();
}

// Leaves one hardware thread free and stops at 4: 8 give 4, 4 give 3, and 2, 1 or an unknown count
// of 0 give 1. With 1 the search starts no helper threads.
std::size_t max_threads() {
    static const std::size_t n = [] {
        const unsigned p = std::thread::hardware_concurrency();
        return p <= 1 ? std::size_t{1} : std::min<std::size_t>(p - 1, 4);
    }();
    return n;
}

// --- Human model and mop-up ---

namespace human {

// Picks by share of hp, not by points missing: 30 of 100 goes before 20 of 40. A tie stays with
// the earlier option, and the result is {false, 0} if nobody can be healed.
std::pair<bool, std::size_t> heal_target(
    const Battle& b, const std::vector<std::pair<std::size_t, ActKind>>& options) {
    std::optional<std::size_t> best;
    double low = 0;
    for (const auto& [t, k] : options) {
        if (k != ActKind::Heal || !b.valid(t)) continue;
        const Fighter& f = b.fighters[t];
        const double v = fraction(f.hp, f.max_hp());
        if (!best || v < low) {
            best = t;
            low = v;
        }
    }
    return {best.has_value(), best.value_or(0)};
}

// Keeps the kind of act and changes just its target; nullopt means that the planned step stands. A
// curse goes to the highest strength per hp, so strength 10 at 20 hp (0.5) comes before strength
// 12 at 60 hp (0.2).
std::optional<MaxMove> human_rules(const Battle& b, const MaxMove& step) {
    if (step.type != MaxMove::Type::Act || !playable(b)) return std::nullopt;
    const auto options = b.all_options(*b.active);
    if (step.kind == ActKind::Heal) {
        const auto [found, t] = heal_target(b, options);
        if (found) return MaxMove::act(ActKind::Heal, t);
        return std::nullopt;
    }
    if (step.kind != ActKind::Curse) return std::nullopt;
    std::optional<std::size_t> best;
    double high = 0;
    for (const auto& [t, k] : options) {
        if (k != ActKind::Curse) continue;
        const Fighter& f = b.fighters[t];
        const double v = fraction(f.strength, f.hp);
        if (!best || v > high) {
            best = t;
            high = v;
        }
    }
    if (!best) return std::nullopt;
    return MaxMove::act(ActKind::Curse, *best);
}

}  // namespace human

namespace mopup {

// With a single foe left, heals the team instead of finishing the battle, as long as that foe
// cannot undo the healing. nullopt hands the choice back to the search.
std::optional<MaxMove> mopup_move(const Battle& b) {
    if (b.max_stakes != MaxStakes::Campaign || !playable(b)) return std::nullopt;
    const Team e = b.fighters[*b.active].team;
    std::optional<std::size_t> foe;
    std::size_t foes = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Fighter& f = b.fighters[i];
        if (f.team != e && f.standing() && f.hp > 0) {
            ++foes;
            foe = i;
        }
    }
    if (foes != 1) return std::nullopt;
    // The enemy side needs rounds to spare: with an end turn of 20 this still goes on in round 17
    // (20 < 20 is false) but not in round 18.
    if (e == Team::Enemy &&
        std::max<std::int64_t>(b.globals().battle_end_turn, 1) < std::int64_t{b.round} + 3)
        return std::nullopt;
    const auto foe_options = b.all_options(*foe);
    for (const auto& [t, k] : foe_options)
        if (k == ActKind::Heal) return std::nullopt;
    std::int32_t best_heal = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Fighter& f = b.fighters[i];
        if (f.team != e || !f.standing() || f.hp <= 0) continue;
        for (const auto& [t, k] : b.all_options(i)) {
            if (k != ActKind::Heal || b.fighters[t].hp >= b.fighters[t].max_hp()) continue;
            const Preview p = b.preview(i, t, k);
            if (p.kind == Preview::Kind::Healing && p.amount > best_heal) best_heal = p.amount;
        }
    }
    if (best_heal <= 0) return std::nullopt;
    // One hit must neither match the best heal nor fell its target. With a best heal of 12, a hit
    // of 12 ends the mop-up, and so does a hit of 11 on a fighter with 11 hp.
    for (const auto& [t, k] : foe_options) {
        const Preview p = b.preview(*foe, t, k);
        if (p.kind != Preview::Kind::Damage) continue;
        if (p.amount >= best_heal || p.amount >= b.fighters[t].hp) return std::nullopt;
    }
    std::vector<std::pair<std::size_t, ActKind>> heals;
    for (const auto& [t, k] : b.all_options(*b.active))
        if (k == ActKind::Heal && b.fighters[t].hp < b.fighters[t].max_hp())
            heals.emplace_back(t, k);
    const auto [found, t] = human::heal_target(b, heals);
    // Somebody on the team can still heal, but the active fighter has no wounded target, so it
    // passes and leaves the foe standing.
    if (!found) return MaxMove::pass();
    return MaxMove::act(ActKind::Heal, t);
}

}  // namespace mopup

// --- Rollouts ---

void rollout_step(Battle& b, Team side, bool model_opponent, bool human_rollouts) {
    // The modelled opponent takes the hit with the highest hit_value(), or the first move of the
    // order when no hit does damage. pick points into order, so order must outlive the play.
    if (model_opponent && playable(b) && b.fighters[*b.active].team != side) {
        const std::vector<MaxMove> order = max_order(b, *b.active, false);
        const MaxMove* pick = &order.front();
        std::int64_t best = -1;
        for (const MaxMove& m : order) {
            if (m.type != MaxMove::Type::Act || !hurts(m.kind)) continue;
            const Preview p = b.preview(*b.active, m.target, m.kind);
            if (p.kind != Preview::Kind::Damage || p.amount <= 0) continue;
            const std::int64_t v = hit_value(b, m.target, p.amount);
            if (v > best) {
                best = v;
                pick = &m;
            }
        }
        play_max_move(b, *pick);
        return;
    }
    if (human_rollouts) {
        if (!playable(b)) return;
        const MaxMove plan = plan_move(b);
        if (plan.type == MaxMove::Type::Wait) {
            b.skip();
            return;
        }
        play_max_move(b, human::human_rules(b, plan).value_or(plan));
        return;
    }
    automatic_step(b);
}

// Plays battle out in copy and returns the end value, or nullopt if stopped. The starting position
// and up to three that follow are keyed, and since they lie on one line of play they get the same
// value; a table hit on the way ends the line early.
std::optional<std::int64_t> rollout(const RolloutContext& ctx, const Battle& battle,
                                    std::optional<MaxKey> start_key, Battle& copy,
                                    const std::function<bool()>& stopped) {
    copy.clone_from(battle);
    std::array<MaxKey, 4> keys{};
    std::size_t q = 0;
    if (ctx.tables && start_key) keys[q++] = *start_key;
    std::optional<std::int64_t> value;
    for (std::size_t j = 0; j < 20000 && !value; ++j) {
        if (copy.fighters.empty() || !both_stand(copy) || copy.end != 4) {
            value = max_eval(copy, ctx.side);
            break;
        }
        if (j % 8 == 0 && stopped()) return std::nullopt;
        rollout_step(copy, ctx.side, ctx.model_opponent, ctx.human_rollouts);
        // q equals j + 1 as long as every position so far has been keyed. Without a start key q
        // stays 0, so nothing is looked up or stored.
        if (ctx.tables && q == j + 1 && q < 4) {
            const MaxKey k = max_key(copy, ctx.side) ^ ctx.mask;
            if (const auto v = ctx.tables->rollout_get(k)) {
                value = *v;
                break;
            }
            keys[q++] = k;
        }
    }
    if (!value) value = max_eval(copy, ctx.side);
    if (ctx.tables)
        for (std::size_t i = 0; i < q; ++i) ctx.tables->rollout_add(keys[i], *value);
    return value;
}

// --- The search ---

Search::Search(Team root_side, const MaxOptions& o, MaxTables* t, const MaxStop* s, Prefetch* p)
    : side(root_side),
      stop(s),
      tables(t),
      mask(policy_mask(o.model_opponent, o.human_rollouts)),
      node_limit(static_cast<std::uint64_t>(o.nodes)),
      short_rollouts(o.short_rollouts),
      model_opponent(o.model_opponent),
      human_rollouts(o.human_rollouts),
      prefetch(p) {}

Search Search::fork() const {
    Search s = *this;
    s.nodes = s.rollouts = s.tt_cuts = s.table_hits = 0;
    s.aborted = s.horizon = false;
    return s;
}

// Leaves out pool and rollout_copy, whose battles are held by unique_ptr, so each copy builds its
// own and forks do not share working battles.
Search::Search(const Search& o)
    : side(o.side),
      deadline(o.deadline),
      stop(o.stop),
      tables(o.tables),
      mask(o.mask),
      node_limit(o.node_limit),
      nodes(o.nodes),
      rollouts(o.rollouts),
      tt_cuts(o.tt_cuts),
      table_hits(o.table_hits),
      aborted(o.aborted),
      horizon(o.horizon),
      short_rollouts(o.short_rollouts),
      exact(o.exact),
      prefer_damaging(o.prefer_damaging),
      model_opponent(o.model_opponent),
      human_rollouts(o.human_rollouts),
      move_cache(o.move_cache),
      prefetch(o.prefetch) {}

bool Search::time_up() const {
    if (deadline && Clock::now() >= *deadline) return true;
    return stop && stop->expired();
}

RolloutContext Search::rollout_context() const {
    return {tables, side, mask, model_opponent, human_rollouts};
}

Battle& Search::rollout_battle(const Battle& like) {
    if (!rollout_copy) rollout_copy = std::make_unique<Battle>(like);
    return *rollout_copy;
}

// Like rollout(), but stops once one side is far ahead and scores that as a win or a loss.
std::int64_t Search::short_rollout(const Battle& b) {
    const RolloutContext ctx = rollout_context();
    std::array<MaxKey, 4> keys{};
    std::size_t q = 0;
    const MaxKey m2 = mask ^ SHORT_MASK;
    if (tables) {
        const MaxKey k = max_key(b, side) ^ m2;
        if (const auto v = tables->rollout_get(k)) {
            ++table_hits;
            return *v;
        }
        keys[q++] = k;
    }
    ++rollouts;
    Battle& copy = rollout_battle(b);
    copy.clone_from(b);
    const std::int64_t start_round = copy.round;
    const std::int64_t limit = std::max<std::int64_t>(copy.globals().battle_end_turn, 1);
    std::optional<std::int64_t> value;
    for (std::size_t j = 0; j < 20000; ++j) {
        if (copy.fighters.empty() || !both_stand(copy) || copy.end != 4) break;
        if (j % 8 == 0 && time_up()) {
            aborted = true;
            return 0;
        }
        rollout_step(copy, side, ctx.model_opponent, ctx.human_rollouts);
        // The lead is judged after the round has moved on at least once and while 5 or more rounds
        // remain before the limit; nearer to it the battle is played out.
        if (copy.round >= start_round + 1 && both_stand(copy) && copy.end == 4 &&
            limit - std::int64_t{copy.round} >= 5) {
            const std::int64_t a = material(copy, side);
            const std::int64_t c = material(copy, other(side));
            const std::int64_t diff = a > c ? a - c : c - a;
            // The lead must be at least half of the total: 300 against 100 just passes, as 200000
            // >= 200000. h is then sqrt(300 * 300 - 100 * 100 / 4), cut to 295, and the value is
            // WIN + 295 or its negative.
            if (diff * 1000 >= std::max<std::int64_t>(a + c, 1) * 500) {
                const double hi = static_cast<double>(std::max(a, c));
                const double lo = static_cast<double>(std::min(a, c));
                const auto h =
                    static_cast<std::int64_t>(std::sqrt(std::max(hi * hi - lo * lo / 4, 0.0)));
                value = a > c ? WIN + h : -(WIN + h);
                break;
            }
        }
        if (tables && q == j + 1 && q < 4) {
            const MaxKey k = max_key(copy, side) ^ m2;
            if (const auto v = tables->rollout_get(k)) {
                value = *v;
                break;
            }
            keys[q++] = k;
        }
    }
    if (!value) value = max_eval(copy, side);
    if (tables)
        for (std::size_t i = 0; i < q; ++i) tables->rollout_add(keys[i], *value);
    return *value;
}

// An exact leaf counts 0 while undecided; a win loses 2^32 per ply and a loss gains as much, so
// earlier wins and later losses score better. Otherwise undecided leaves up to ply 8 are rolled
// out, and deeper ones go straight to max_eval().
std::int64_t Search::leaf(const Battle& b, int ply) {
    if (exact) {
        if (both_stand(b) && b.end == 4) return 0;
        const std::int64_t v = max_eval(b, side);
        const std::int64_t shift = std::int64_t{ply} << 32;
        return v > 0 ? v - shift : v < 0 ? v + shift : 0;
    }
    if (!both_stand(b)) return max_eval(b, side);
    if (ply <= 8 && b.end == 4) {
        if (ply >= 2 && short_rollouts) return short_rollout(b);
        std::optional<MaxKey> key;
        if (tables) {
            key = max_key(b, side) ^ mask;
            if (const auto v = tables->rollout_get(*key)) {
                ++table_hits;
                return *v;
            }
        }
        ++rollouts;
        const auto v =
            rollout(rollout_context(), b, key, rollout_battle(b), [this] { return time_up(); });
        if (!v) {
            aborted = true;
            return 0;
        }
        return *v;
    }
    return max_eval(b, side);
}

// Battles are reused, one slot per ply. The slot's battle is moved out during the recursion,
// because deeper calls may resize pool, and put back afterwards. The patch globals are restored so
// that the next sibling starts from the parent's state.
std::int64_t Search::child(const Battle& parent, const MaxMove& move, int depth, int ply,
                           std::int64_t alpha, std::int64_t beta) {
    const PatchGlobals entry = patch_globals();
    if (pool.size() <= static_cast<std::size_t>(ply)) pool.resize(ply + 1);
    std::unique_ptr<Battle> copy = std::move(pool[ply]);
    if (!copy)
        copy = std::make_unique<Battle>(parent);
    else
        copy->clone_from(parent);
    play_max_move(*copy, move);
    ++nodes;
    const std::int64_t v = node(*copy, depth, ply, alpha, beta);
    pool[ply] = std::move(copy);
    set_patch_globals(entry);
    return v;
}

std::int64_t Search::node(const Battle& b, int depth, int ply, std::int64_t alpha,
                          std::int64_t beta) {
    // An exact search ignores the clock and heeds just the stop flag and the node limit. With
    // options.nodes at -1 the limit is the largest 64-bit value.
    if (aborted || nodes >= node_limit || (exact ? (stop && stop->stop.load()) : time_up())) {
        aborted = true;
        return 0;
    }
    if (!playable(b)) return leaf(b, ply);
    if (depth == 0) {
        // Marks that depth, not the end of the battle, cut the tree. Without this mark a deeper
        // search has nothing new to see, and the loops over depth stop.
        horizon = true;
        return leaf(b, ply);
    }
    const auto dtag = static_cast<std::uint8_t>(std::min(depth, 255));
    // A subtree that ends by ply 8 stays within the range where leaf() does rollouts and gets 255.
    // A deeper one carries its ply: ply 3 with depth 4 gives 255, ply 6 with depth 4 gives 6.
    const auto ptag = static_cast<std::uint8_t>(ply + depth < 9 ? 255 : std::min(ply, 9));
    const MaxKey key = max_key(b, side);
    std::optional<MaxMove> hint;
    if (exact)
        if (auto it = move_cache.find(key); it != move_cache.end()) hint = it->second;
    if (tables) {
        if (const auto e = tables->tt_get(key ^ mask)) {
            if (const Bound* bk = e->answer(dtag, ptag)) {
                // The stored bounds settle the node if they reach beta, coincide, or do not exceed
                // alpha. The entry's horizon mark has to be passed on, or the caller would take a
                // cut tree for a complete one.
                if (bk->lower >= beta || bk->lower == bk->upper || bk->upper <= alpha) {
                    ++tt_cuts;
                    horizon = horizon || bk->horizon == 1;
                    return bk->lower >= beta ? bk->lower : bk->upper;
                }
            }
            if (!hint) hint = e->best;
        }
    }
    const bool saved = horizon;
    horizon = false;
    const std::size_t a = *b.active;
    const bool max_node = b.fighters[a].team == side;
    std::vector<MaxMove> kids = max_order(b, a, max_node && !exact);
    // The move that was best before goes to the front for earlier cut-offs; rotate keeps the order
    // of the rest.
    if (hint) {
        auto it = std::find(kids.begin(), kids.end(), *hint);
        if (it != kids.end()) std::rotate(kids.begin(), it, it + 1);
    }
    const bool posted = prefetch_leaves(b, kids, depth, ply);
    const std::int64_t alpha0 = alpha;
    const std::int64_t beta0 = beta;
    std::int64_t value = max_node ? -INF : INF;
    std::optional<MaxMove> best;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Must come before child(), so that leaf() finds the value in the table or computes it
        // without a worker doing the same.
        if (posted) claim(i);
        const std::int64_t w = child(b, kids[i], depth - 1, ply + 1, alpha, beta);
        if (aborted) {
            if (posted) finish_batch();
            horizon = saved || horizon;
            return 0;
        }
        if (max_node) {
            if (w > value) {
                value = w;
                best = kids[i];
            }
            alpha = std::max(alpha, w);
        } else {
            if (w < value) {
                value = w;
                best = kids[i];
            }
            beta = std::min(beta, w);
        }
        if (alpha >= beta) break;
    }
    // Also needed after a cut-off, so that workers stop taking moves nobody will read.
    if (posted) finish_batch();
    horizon = saved || horizon;
    if (exact && best) move_cache.insert_or_assign(key, *best);
    if (tables) {
        // A value at or below the first alpha gives just an upper bound, one at or above the first
        // beta just a lower one. With alpha0 10 and beta0 50, 30 is stored as 30 to 30, 60 as 60
        // to INF and 5 as -INF to 5.
        TtStore s;
        const bool above = value > alpha0;
        s.lower = above ? value : -INF;
        s.upper = above && value >= beta0 ? INF : value;
        s.dtag = dtag;
        s.ptag = ptag;
        s.horizon = horizon ? 1 : 0;
        s.best = best;
        tables->tt_store(key ^ mask, s);
    }
    return value;
}

// Single-threaded counterpart of parallel_root() with the same margins. moves must not be empty:
// moves[0] is searched first, with an open window. Later scores at or below their alpha are upper
// bounds.
std::optional<RootResult> Search::root(const Battle& b, const std::vector<MaxMove>& moves,
                                       int depth) {
    const std::int64_t low = min_strength(b);
    const std::int64_t c = exact ? 0 : 100 * low;
    const std::int64_t k = 1000 * low;
    const bool prefer = prefer_damaging && !exact;
    const bool posted = depth == 1 && prefetch_leaves(b, moves, depth, 0);
    RootResult r;
    r.scores.reserve(moves.size());
    if (posted) claim(0);
    const std::int64_t s0 = child(b, moves[0], depth - 1, 1, -INF, INF);
    if (aborted) {
        if (posted) finish_batch();
        return std::nullopt;
    }
    r.scores.push_back(s0);
    std::int64_t best = s0;
    std::size_t best_i = 0;
    std::int64_t bestdmg = prefer && damaging_root(b, moves[0]) && s0 >= -(INF - 1) ? s0 : -INF;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const bool dmg = prefer && damaging_root(b, moves[i]);
        std::int64_t alpha = 0;
        if (exact)
            alpha = best;
        else if (!prefer)
            alpha = best - c - 1;
        else if (dmg)
            alpha = bestdmg - c - 1;
        else
            alpha = std::max(best - c, bestdmg + k) - 1;
        if (posted) claim(i);
        const std::int64_t si = child(b, moves[i], depth - 1, 1, alpha, INF);
        if (aborted) {
            if (posted) finish_batch();
            return std::nullopt;
        }
        r.scores.push_back(si);
        if (dmg && si > bestdmg) bestdmg = si;
        if (si > best) {
            best = si;
            best_i = i;
        }
    }
    if (posted) finish_batch();
    r.first_score = s0;
    if (exact) {
        r.index = best_i;
        r.score = best;
    } else {
        std::tie(r.index, r.score) = root_pick(b, moves, r.scores, c, prefer_damaging);
    }
    return r;
}

// Picks the highest act_hit_value() among the moves near the top. With scores 100, 900 and 850 and
// a margin of 100 the cut is max(800, 100) = 800, so the second and third move compete and the
// third can win with its 850.
std::pair<std::size_t, std::int64_t> root_pick(const Battle& b, const std::vector<MaxMove>& moves,
                                               const std::vector<std::int64_t>& scores,
                                               std::int64_t margin, bool prefer_damaging) {
    if (!playable(b) || scores.empty()) return {0, scores.empty() ? 0 : scores[0]};
    std::vector<std::int64_t> adj = scores;
    if (prefer_damaging) {
        std::int64_t bestdmg = -INF;
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (damaging_root(b, moves[i])) bestdmg = std::max(bestdmg, scores[i]);
        const std::int64_t threshold = bestdmg + 1000 * min_strength(b);
        // A move that does no damage must beat the best damaging one by more than 1000 times
        // min_strength(). The loop starts at 1, so the first move keeps its score and can still
        // set the cut.
        for (std::size_t i = 1; i < moves.size(); ++i)
            if (!damaging_root(b, moves[i]) && adj[i] <= threshold) adj[i] = -INF;
    }
    const std::int64_t top = *std::max_element(adj.begin(), adj.end());
    // With adj[0] as the floor, no choice scores below the first move. The cut cannot exceed top
    // as long as the margin is 0 or more, so a pick is found.
    const std::int64_t cut = std::max(top - margin, adj[0]);
    std::optional<std::size_t> pick;
    std::int64_t pick_value = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (adj[i] < cut) continue;
        const std::int64_t v = act_hit_value(b, moves[i]);
        if (!pick || v > pick_value) {
            pick = i;
            pick_value = v;
        }
    }
    return {*pick, scores[*pick]};
}

std::optional<RootResult> Search::run_root(const Battle& b, const std::vector<MaxMove>& moves,
                                           int depth, bool parallel) {
    if (parallel) {
        const std::size_t w = std::min(moves.size(), max_threads());
        if (w >= 2) return parallel_root(b, moves, depth, w);
    }
    return root(b, moves, depth);
}

// Drops moves after which caster_exposed() holds. If it holds already, or would after every move,
// the list comes back unchanged, so the result is empty only for empty input.
std::vector<MaxMove> guard_root(const Battle& battle, Team side, std::vector<MaxMove> moves) {
    if (caster_exposed(battle, side)) return moves;
    std::vector<MaxMove> safe;
    for (const MaxMove& m : moves) {
        const PatchGlobals before = patch_globals();
        Battle trial = battle;
        trial.log_on = false;
        play_max_move(trial, m);
        if (!caster_exposed(trial, side)) safe.push_back(m);
        set_patch_globals(before);
    }
    return safe.empty() ? moves : safe;
}

// Deepens one level at a time and keeps the last depth that finished. Two special cases may then
// replace the choice: a winning Quick battle is searched again with exact set, and a losing
// Campaign battle falls back to a shallower answer.
MaxReport max_search(const Battle& battle, std::size_t active, const MaxOptions& options,
                     MaxTables* tables, const MaxStop* stop, Prefetch* prefetch) {
    const Clock::time_point start = Clock::now();
    ThreadState state;
    Battle copy = battle;
    copy.log.clear();
    copy.log_on = false;
    const Team side = copy.fighter(active).team;
    std::vector<MaxMove> root = max_order(copy, active, true);

    if (options.guard_casters || copy.max_guard) root = guard_root(copy, side, std::move(root));

    MaxReport report;
    report.first = root.front();
    Search s(side, options, tables, stop, prefetch);
    if (!stop && options.time) s.deadline = start + *options.time;
    s.prefer_damaging = has_damaging_move(copy, active);
    const std::vector<MaxMove> list2 = max_order(copy, active, false);

    if (root.size() == 1) {
        report.chosen = root.front();
        report.complete = true;
        report.elapsed = Clock::now() - start;
        return report;
    }

    // Each fork counts its nodes from zero, so a node limit would apply per thread; a limited
    // search therefore runs on one.
    const bool parallel = options.parallel && options.nodes == -1;
    const int max_depth = std::max(options.depth, 1);
    std::optional<RootResult> last;
    MaxMove last_move;
    std::uint32_t last_depth = 0;
    bool last_horizon = true;
    std::vector<MaxMove> first_moves;
    std::vector<std::int64_t> first_scores;
    for (int d = 1;; ++d) {
        s.horizon = false;
        std::optional<RootResult> r = s.run_root(copy, root, d, parallel);
        // An interrupted depth is thrown away, as its scores are incomplete.
        if (!r) break;
        last_move = root[r->index];
        last = r;
        last_depth = static_cast<std::uint32_t>(d);
        last_horizon = s.horizon;
        // Deeper searches skip moves that scored below the first one at depth 1: scores 40, 55,
        // 30, 40 leave the first, second and fourth. The full list is saved for the losing
        // fallback.
        if (d == 1) {
            first_moves = root;
            first_scores = r->scores;
            std::vector<MaxMove> kept;
            for (std::size_t i = 0; i < root.size(); ++i)
                if (i == 0 || r->scores[i] >= r->scores[0]) kept.push_back(root[i]);
            root = std::move(kept);
        }
        if (root.size() > 1) {
            // The best move goes to second place, not first, because index 0 is the reference for
            // first_score and root_pick(): A, B, C, D with D best becomes A, D, B, C.
            auto it = std::find(root.begin(), root.end(), last_move);
            if (it != root.end() && it != root.begin() && it != root.begin() + 1)
                std::rotate(root.begin() + 1, it, it + 1);
        }
        const bool done = root.size() == 1 || !s.horizon;
        if (d >= max_depth || done) break;
    }

    bool decided = false;
    if (!last) {
        report.chosen = report.first;
    } else {
        report.chosen = last_move;
        report.score = last->score;
        report.first_score = last->first_score;
        report.depth = last_depth;
        if (copy.max_stakes == MaxStakes::Quick && last->score > DECIDED && list2.size() > 1) {
            const auto saved_deadline = s.deadline;
            const MaxStop* saved_stop = s.stop;
            const std::uint64_t saved_limit = s.node_limit;
            s.deadline.reset();
            s.stop = nullptr;
            s.exact = true;
            // With the clock and the stop record lifted, this allowance is what bounds the extra
            // search: 600 nodes in the options give 2400 more, a negative value gives 20000.
            const std::uint64_t extra =
                options.nodes < 0
                    ? 20000
                    : std::min<std::uint64_t>(4 * static_cast<std::uint64_t>(options.nodes), 20000);
            // Saturates, since an overflow would wrap round to a tiny limit.
            s.node_limit = s.nodes > std::numeric_limits<std::uint64_t>::max() - extra
                               ? std::numeric_limits<std::uint64_t>::max()
                               : s.nodes + extra;
            for (int d = 1; d <= 12; ++d) {
                s.horizon = false;
                const std::optional<RootResult> r = s.root(copy, list2, d);
                if (!r) break;
                if (r->score > 0) {
                    report.chosen = list2[r->index];
                    report.score = r->score;
                    report.depth = static_cast<std::uint32_t>(d);
                    decided = true;
                    break;
                }
                if (!s.horizon) break;
            }
            s.aborted = false;
            s.deadline = saved_deadline;
            s.stop = saved_stop;
            s.node_limit = saved_limit;
            s.exact = false;
            s.move_cache.clear();
        }
        // The fallback takes the best score of depth 1 over the full list, the earliest on a tie;
        // without the option it is simply the first move.
        if (copy.max_stakes == MaxStakes::Campaign && last->score < -DECIDED) {
            if (options.losing_fallback && !first_scores.empty()) {
                std::size_t bi = 0;
                for (std::size_t i = 1; i < first_scores.size(); ++i)
                    if (first_scores[i] > first_scores[bi]) bi = i;
                report.chosen = first_moves[bi];
                report.score = first_scores[bi];
            } else {
                report.chosen = report.first;
                report.score = report.first_score;
            }
        }
    }
    report.nodes = s.nodes;
    report.rollouts = s.rollouts;
    report.tt_cuts = s.tt_cuts;
    report.table_hits = s.table_hits;
    // Complete when the last finished depth met no horizon, when one root move was left, or when
    // the exact search decided.
    report.complete = (last && (!last_horizon || root.size() == 1)) || decided;
    report.elapsed = Clock::now() - start;
    return report;
}

std::optional<MaxReport> max_choice_with(const Battle& battle, const MaxOptions& options,
                                         MaxTables* tables, const MaxStop* stop) {
    if (!playable(battle)) return std::nullopt;
    const std::size_t a = *battle.active;
    if (const auto m = mopup::mopup_move(battle)) {
        MaxReport r;
        r.chosen = *m;
        r.first = *m;
        r.complete = true;
        return r;
    }
    // Helper threads fill the table that leaf() reads, so prefetch needs tables, at least two
    // threads and full rollouts.
    if (max_threads() >= 2 && tables && options.prefetch && !options.short_rollouts)
        return search_with_prefetch(battle, a, options, tables, stop);
    return max_search(battle, a, options, tables, stop, nullptr);
}

Outcome max_play_to_end(Battle& battle, const MaxOptions& options) {
    const recording::actions::Scope scope =
        recording::actions::battle_scope(recording::actions::MaxPlayToEnd{});
    battle.begin();
    // One set of tables per side, because stored values are seen from the searching side.
    std::array<MaxTables, 2> tables;
    for (int i = 0; i < 20000 && playable(battle); ++i) {
        const Team t = battle.fighters[*battle.active].team;
        if (const auto r = max_choice_with(battle, options, &tables[side_of(t)], nullptr))
            play_max_move(battle, r->chosen);
        else
            automatic_step(battle);
    }
    return battle.outcome();
}

}  // namespace rules::battle::max_ai
