// World-AI planning: the flood input built from an army's memory and
// surroundings, repulsion, and the plans held for the planner pool.
#include "rules/ai/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"

namespace {

using namespace ai_test;
using rules::ai::HeroGuard;
using rules::ai::ScanEntry;
using rules::ai::Seed;
using rules::game::Game;
using rules::map::Tile;
namespace fp = rules::ai::flood_pool;

// Builds small worlds with hand-set army memory, turns them into a planner input and checks its
// seeds, mask and stops against worked numbers. Further tests follow plans through the pending
// queue until they are written into an army's path, and compare the repulsion with a simple
// tile-by-tile model. Building an input also writes to the game: it settles other armies' plans
// and lowers building scores, so the order of setup and calls matters. Most tests share one
// fixture with two armies and the hero.
ka::data::GlobalOptions plan_options() {
    ka::data::GlobalOptions g;
    g.ai_distance = {9, 6, 2};
    g.ai_get_path_distance = 3;
    g.min_random_target = row5(70);
    g.min_talking_target = row5(5);
    g.min_healing_target = row5(10);
    g.max_healing_target = row5(30);
    return g;
}

// A Rogue army at (6, 6) and a second army of faction 2 at (8, 6); the
// hero at (1, 1).
struct PlanWorld {
    Game g = ai_game(ai_content(plan_options()));
    // The armies have ids 7 and 8, which differ from their positions a and b. Talk counts, clean
    // sets, pending plans, apply_plan and mark_dirty go by id, while scan entries go by position.
    std::size_t a = add_army(g, troops(SOLDIER, 2), 7, 3, {6, 6});
    std::size_t b = add_army(g, troops(SOLDIER, 1), 8, 4, {8, 6});
    HeroGuard guard{std::nullopt, std::nullopt, {1, 1}, false};

    Army& army(std::size_t i) { return g.world.armies[i]; }
    std::vector<ScanEntry> scan() const { return {{true, 0, 5}, {false, b, 2}}; }
    fp::PlanInput input() { return rules::ai::plan_input(g, a, scan(), guard); }
    // Goes through full_mask(), so the check works whether the input carries a whole mask or only
    // a patch.
    std::uint16_t mask_at(const fp::PlanInput& in, std::int32_t x, std::int32_t y) const {
        return in.full_mask()[static_cast<std::size_t>(y * in.map.width + x)];
    }
};

bool has_seed(const fp::PlanInput& in, Tile t) {
    return std::any_of(in.seeds.begin(), in.seeds.end(),
                       [&](const Seed& s) { return s.x == t.x && s.y == t.y; });
}

// Gives the first seed on the tile, or 0 when there is none. A seed worth 0 would look the same,
// so absence is checked with has_seed.
std::int32_t seed_value(const fp::PlanInput& in, Tile t) {
    for (const Seed& s : in.seeds) {
        if (s.x == t.x && s.y == t.y) return s.value;
    }
    return 0;
}

TEST(AiPlanInput, FriendlyTalkAndTheHero) {
    PlanWorld w;
    w.army(w.a).mind.talk[8] = 100;  // met 100 times: 800 - 100 + 5
    w.army(w.a).talk = -250;         // the hero: -2
    const fp::PlanInput in = w.input();
    EXPECT_EQ(in.start, (Tile{6, 6}));
    EXPECT_EQ(seed_value(in, {8, 6}), 705);
    EXPECT_FALSE(has_seed(in, {1, 1}));
    // The hero repels with -2, too weak to show; the stops are the army in
    // reach and its next tile (its own, without a path).
    EXPECT_EQ(w.mask_at(in, 1, 1), 1);
    EXPECT_EQ(in.stops, (std::vector<Tile>{{8, 6}, {8, 6}}));
    EXPECT_EQ(in.countdown, 3);
    EXPECT_FALSE(in.windowed);
    // Building one input counts as one path in the statistics.
    EXPECT_EQ(w.g.ai_stats.paths, 1u);

    // Only the hero for a player-only army.
    PlanWorld p;
    p.army(p.a).mind.talk[8] = 100;
    // The other army has the same talk count that gave 705 above, so only this setting can remove
    // its seed.
    p.army(p.a).ai.player_only = true;
    const fp::PlanInput only = p.input();
    EXPECT_FALSE(has_seed(only, {8, 6}));
    EXPECT_EQ(seed_value(only, {1, 1}), 1);
}

TEST(AiPlanInput, PeaceRepelsButNeverSeeds) {
    const auto with = [](std::int32_t score, bool peace) {
        PlanWorld w;
        w.army(w.a).ai.relations[0] = static_cast<std::uint8_t>(-1);  // hostile to the hero
        w.army(w.a).mind.scores[0] = score;
        // Marks the scores of the hero (0) and army 8 as up to date, so that the score planted
        // above is used as it stands.
        w.army(w.a).mind.clean = {0, 8};
        w.g.cheats.peace = peace;
        return w.input();
    };
    EXPECT_EQ(seed_value(with(40, false), {1, 1}), 40);
    EXPECT_FALSE(has_seed(with(40, true), {1, 1}));
    // Peace removes the hero as a target, but a negative score still raises the mask around him.
    const fp::PlanInput repelled = with(-6, true);
    EXPECT_FALSE(has_seed(repelled, {1, 1}));
    EXPECT_GT(repelled.full_mask()[1 * 12 + 1], 1);
}

TEST(AiPlanInput, HealingWantLowersBuildings) {
    PlanWorld w;
    Location inn = place(LocationKind::Town, {2, 9}, 1);
    Location shrine = place(LocationKind::Village, {9, 9}, 2);
    Location hostile = place(LocationKind::Village, {10, 2}, 3);
    inn.heals = shrine.heals = hostile.heals = true;
    inn.relations[1] = 0;
    shrine.relations[1] = 0;
    hostile.relations[1] = static_cast<std::uint8_t>(-1);
    w.g.world.locations = {inn, shrine, hostile};
    w.army(w.a).troops[0].hurt = 5;
    w.army(w.a).gold = 100000;
    w.army(w.a).mind.buildings = {0, 500, 500};
    const rules::ai::Totals t = rules::ai::totals(*w.g.content, w.army(w.a).troops, 0);
    // Without a cost to heal, or without the gold for it, the want would not apply and the checks
    // below would prove nothing.
    ASSERT_GT(t.heal_cost, 0);
    ASSERT_GE(w.army(w.a).gold, t.heal_cost);
    const double health = 1.0 - static_cast<double>(t.missing_hp) / t.max_hp;
    // Runs from 10 to 30, the healing limits in plan_options, and rises with health: an army at
    // 75% gets 10 + 20 x 0.75 = 25.
    const auto want = static_cast<std::int32_t>(std::nearbyint(10 + 20 * health));
    const fp::PlanInput in = w.input();
    // The lowered score is written back into the army's memory and not only into the input. The
    // hostile village heals too but keeps its 500.
    EXPECT_EQ(w.army(w.a).mind.buildings, (std::vector<std::int32_t>{0, want, 500}));
    EXPECT_EQ(seed_value(in, {9, 9}), want);
    EXPECT_FALSE(has_seed(in, {2, 9}));  // an entry of 0 is not lowered
}

TEST(AiPlanInput, ClosedCellsAndWandering) {
    PlanWorld w;
    Location keep = place(LocationKind::Castle, {4, 3}, 1);
    // The position is the lower right corner of the footprint: size 2 x 2 at (4, 3) covers columns
    // 3 to 4 and rows 2 to 3.
    keep.size = {2, 2};
    w.g.world.locations = {keep};
    w.army(w.a).mind.buildings = {-1};
    w.army(w.b).patrols = true;  // stands still
    // One point in column 0, two on open ground and one inside the keep, so that each rule for
    // wander points has a case.
    w.army(w.a).mind.wander = {{{0, 4}, {3, 4}, {11, 11}, {4, 3}}};
    // The hero repels hard enough to reopen the footprint; it is closed
    // after all repulsions.
    w.army(w.a).ai.relations[0] = static_cast<std::uint8_t>(-1);
    w.army(w.a).mind.scores[0] = -40;
    w.army(w.a).mind.clean = {0, 8};
    fp::PlanInput in = w.input();
    for (const Tile t : {Tile{3, 2}, Tile{4, 2}, Tile{3, 3}, Tile{4, 3}}) {
        EXPECT_EQ(w.mask_at(in, t.x, t.y), 0) << t.x << "," << t.y;
    }
    EXPECT_EQ(w.mask_at(in, 8, 6), 0);  // the standing army
    // Shows that the repulsion does reach the keep's surroundings, so the zeros above are not just
    // cells it never touched.
    EXPECT_GT(w.mask_at(in, 2, 2), 1);
    // Wander points: never column 0, never a closed cell.
    EXPECT_FALSE(has_seed(in, {0, 4}));
    EXPECT_EQ(seed_value(in, {3, 4}), 70);
    EXPECT_EQ(seed_value(in, {11, 11}), 70);
    EXPECT_FALSE(has_seed(in, {4, 3}));

    w.army(w.a).ai.no_random = true;
    EXPECT_FALSE(has_seed(w.input(), {3, 4}));
    // An army that has been idle long enough wanders even though random targets are switched off.
    w.army(w.a).mind.idle = 11;
    EXPECT_TRUE(has_seed(w.input(), {3, 4}));
}

TEST(AiPlanInput, IgnoredArmiesAreObstacles) {
    PlanWorld w;
    w.army(w.b).ai.ignored = true;
    // Would be worth a seed of 705 if the army were not ignored.
    w.army(w.a).mind.talk[8] = 100;
    const fp::PlanInput in = w.input();
    EXPECT_EQ(w.mask_at(in, 8, 6), 0);
    EXPECT_FALSE(has_seed(in, {8, 6}));  // an ignored army is worth nothing
    EXPECT_EQ(w.mask_at(in, 6, 6), 1);
}

TEST(AiPlanInput, StopsAfterOtherArmiesPlansAreSettled) {
    PlanWorld w;
    fp::PlanOutput plan;
    plan.path = rules::map::Route{{9, 7}, {10, 8}};
    plan.step_kinds = {3, 3};
    plan.first = Tile{1, 1};
    plan.countdown = 3;
    // Queued under the id of the second army, whose path is still empty until this plan is
    // settled.
    w.g.pending_plans.push(8, fp::Ticket(plan));
    w.guard.second = Tile{2, 1};
    std::vector<ScanEntry> scan{{true, 0, 2}, {false, w.b, 2}};
    const fp::PlanInput in = rules::ai::plan_input(w.g, w.a, scan, w.guard);
    // The last stop, (9, 7), is the first tile of the queued plan, so that plan has to be applied
    // before the stops are gathered. Without it the army's own tile would appear twice.
    EXPECT_EQ(in.stops, (std::vector<Tile>{{1, 1}, {2, 1}, {8, 6}, {9, 7}}));
    EXPECT_TRUE(w.g.pending_plans.empty());
    EXPECT_EQ(w.army(w.b).path,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{9, 7}, {10, 8}}));
    // Applying a plan adds a closing 0 to the step kinds, so they are one longer than the path.
    EXPECT_EQ(w.army(w.b).step_kinds, (std::vector<std::uint8_t>{3, 3, 0}));
    EXPECT_EQ(w.army(w.b).mind.stand_facing, (rules::ai::Tile{1, 1}));

    // Beyond the arrival range: no stops.
    std::vector<ScanEntry> far{{true, 0, 4}, {false, w.b, 0}};
    EXPECT_TRUE(rules::ai::plan_input(w.g, w.a, far, w.guard).stops.empty());
}

TEST(AiPlanHandOff, AppliesAndThrottles) {
    PlanWorld w;
    w.army(w.a).mind.talk[8] = 100;
    // Grows with the pool: 4 when there are no workers, 16 with a limit of 7.
    const std::size_t cap = 2 * std::max<std::size_t>(fp::size_limit(), 1) + 2;
    // No army has the id 900, so settling these plans must cope with an owner that does not exist.
    for (std::size_t k = 0; k < cap; ++k) w.g.pending_plans.push(900, fp::Ticket(fp::PlanOutput{}));
    EXPECT_TRUE(rules::ai::ai_plan(w.g, w.a, w.scan(), w.guard));
    // A full queue gives up one ticket, and the army's own plan is already applied, as its path is
    // read below without settling.
    EXPECT_EQ(w.g.pending_plans.size(), cap - 1);
    const Army& a = w.army(w.a);
    EXPECT_FALSE(a.mind.no_path);
    ASSERT_FALSE(a.path.empty());
    EXPECT_EQ(a.path.back(), (std::pair<std::int32_t, std::int32_t>{7, 6}));  // before the stop
    EXPECT_EQ(a.mind.countdown, 3);
    EXPECT_GT(a.step_kinds.size(), a.path.size());
    rules::ai::settle_plans(w.g);
    EXPECT_TRUE(w.g.pending_plans.empty());

    // A plan without a path clears the army's path.
    w.army(w.a).path = {{1, 1}};
    rules::ai::apply_plan(w.g, 7, fp::PlanOutput{});
    EXPECT_TRUE(w.army(w.a).path.empty());
    EXPECT_TRUE(w.army(w.a).mind.facing_none);
    EXPECT_FALSE(w.army(w.a).mind.stand_facing);
}

TEST(AiPlanHandOff, CopyingAGameWithPendingPlansIsAFault) {
    PlanWorld w;
    // With nothing pending a copy is allowed. The single ticket pushed next is what makes the
    // second copy throw.
    Game copy = w.g;
    w.g.pending_plans.push(7, fp::Ticket(fp::PlanOutput{}));
    EXPECT_THROW(Game again = w.g, base::Panic);
}

TEST(AiPlanHandOff, MarkDirty) {
    PlanWorld w;
    w.army(w.a).mind.clean = {0, 8};
    w.army(w.b).mind.clean = {0, 7};
    // The changed army loses its whole clean set, since all its scores depend on it. Other armies
    // lose only their entry for id 7.
    rules::ai::mark_dirty(w.g.world.armies, 7);
    EXPECT_TRUE(w.army(w.a).mind.clean.empty());
    EXPECT_EQ(w.army(w.b).mind.clean, (std::set<std::uint32_t>{0}));
}

TEST(AiRepulsion, Cells) {
    const auto repelled = [](double fall_off, std::int32_t strength) {
        std::vector<std::uint16_t> mask(100, 1);
        rules::ai::repulsion(mask, 10, 10, {5, 5}, fall_off, strength);
        return mask;
    };
    // Strength 2 gives a radius of 0, and the span then holds only (4, 4), where 2 - 1 = 1 is too
    // weak to be added.
    EXPECT_EQ(repelled(1, 2), std::vector<std::uint16_t>(100, 1));
    EXPECT_EQ(repelled(1, -5), std::vector<std::uint16_t>(100, 1));
    EXPECT_EQ(repelled(0, 50), std::vector<std::uint16_t>(100, 1));
    // Strength 3: 3 on the tile, 2 on its eight neighbours.
    std::vector<std::uint16_t> three(100, 1);
    three[55] = 4;
    for (const int i : {44, 45, 46, 54, 56, 64, 65, 66}) three[static_cast<std::size_t>(i)] = 3;
    EXPECT_EQ(repelled(1, 3), three);
    // With 25 times the fall-off a strength of 60 reaches one tile.
    const auto wide = repelled(25, 60);
    EXPECT_EQ(wide[55], 61);
    EXPECT_GT(wide[45], 1);
    // Two straight tiles make d = 4, and 4 x 409600 / 32768 = 50, so 60 - 50 = 10 is added to the
    // 1. At three tiles the loss is 75 and nothing is added.
    EXPECT_EQ(wide[35], 11);
    EXPECT_EQ(wide[25], 1);
    // A closed cell is reopened; the addition wraps at 16 bits.
    std::vector<std::uint16_t> mask(100, 0);
    mask[55] = 65535;
    rules::ai::repulsion(mask, 10, 10, {5, 5}, 1, 3);
    // 65535 + 3 = 65538, which wraps to 2.
    EXPECT_EQ(mask[55], 2);
    EXPECT_EQ(mask[45], 2);
}

TEST(AiRepulsion, AgreesWithTileByTileAdds) {
    // Each tile of the span gets strength - d x k / 32768 when at least 2,
    // d x k wrapping at 32 bits and the add at 16: maps of odd widths, the
    // centre anywhere and off the map, every fall-off the plans use and
    // strengths up to the largest.
    const auto model = [](std::vector<std::uint16_t>& mask, std::int32_t width, std::int32_t height,
                          rules::map::Tile at, double fall_off, std::int32_t strength) {
        const auto k = static_cast<std::int64_t>(std::nearbyint(fall_off * 16384.0));
        // A fall-off that rounds to 0 repels nothing, and returning here also avoids the division
        // by zero below.
        if (k == 0) return;
        // The largest d that still leaves a strength of 2. The product needs 64 bits, because the
        // largest strength times 32768 overflows 32.
        const std::int64_t radius = (std::int64_t{strength} * 32768 - 65536) / k;
        const auto span_of = [&](std::int32_t centre, std::int32_t size) {
            const std::int64_t first = std::max<std::int64_t>(0, centre - radius - 1);
            // The end is measured from the clamped start, so a span cut at the left or top edge
            // reaches further the other way: centre 0 with radius 2 covers 0 to 4.
            return std::pair{first, std::min<std::int64_t>(first + 2 * radius + 1, size)};
        };
        const auto [x0, x1] = span_of(at.x, width);
        const auto [y0, y1] = span_of(at.y, height);
        for (std::int64_t row = y0; row < y1; ++row) {
            for (std::int64_t col = x0; col < x1; ++col) {
                const std::int64_t dx = std::abs(at.x - col);
                const std::int64_t dy = std::abs(at.y - row);
                // A straight step counts 2 and a diagonal one 3, so with k at 16384 per unit of
                // fall-off each straight step loses exactly the fall-off.
                const std::int64_t d = 2 * std::max(dx, dy) + std::min(dx, dy);
                // The wrapped product can turn negative, which makes the value larger than the
                // strength. The model has to repeat this to agree at large strengths.
                const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(d * k));
                const std::int64_t value = std::int64_t{strength} - product / 32768;
                if (value < 2) continue;
                auto& m = mask[static_cast<std::size_t>(row * width + col)];
                m = static_cast<std::uint16_t>(m + static_cast<std::uint32_t>(value));
            }
        }
    };
    // A fixed start value makes every run try the same 400 cases, so the case number in a failure
    // message is enough to repeat it.
    std::uint32_t seed = 99;
    const auto next = [&](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const double fall_offs[] = {1, 5, 25, 125, 0.3};
    const std::int32_t strengths[] = {
        2, 3, 17, 300, 40000, 900000, std::numeric_limits<std::int32_t>::max()};
    for (int i = 0; i < 400; ++i) {
        const auto width = static_cast<std::int32_t>(1 + next(i % 5 == 0 ? 300 : 40));
        const auto height = static_cast<std::int32_t>(1 + next(40));
        std::vector<std::uint16_t> mask(static_cast<std::size_t>(width * height));
        // About three quarters of the tiles are open at 1. The others take any 16-bit value, which
        // brings in closed cells and sums that wrap.
        for (auto& m : mask) m = static_cast<std::uint16_t>(next(4) ? 1 : next(65536));
        std::vector<std::uint16_t> want = mask;
        const std::vector<std::uint16_t> before = mask;
        const rules::map::Tile at{static_cast<std::int32_t>(next(width + 20)) - 10,
                                  static_cast<std::int32_t>(next(height + 20)) - 10};
        const double fall_off = fall_offs[next(5)];
        const std::int32_t strength =
            next(3) ? strengths[next(7)] : static_cast<std::int32_t>(next(5000));
        const rules::ai::RepelledBox box =
            rules::ai::repulsion(mask, width, height, at, fall_off, strength);
        model(want, width, height, at, fall_off, strength);
        ASSERT_EQ(mask, want) << "case " << i << ": " << width << "x" << height << " at " << at.x
                              << "," << at.y << " fall-off " << fall_off << " strength "
                              << strength;
        // What the repulsion changed lies in the box it gives.
        for (std::int32_t row = 0; row < height; ++row) {
            for (std::int32_t col = 0; col < width; ++col) {
                const auto t = static_cast<std::size_t>(row * width + col);
                // The box may be larger than what changed, so untouched tiles inside it are no
                // failure.
                if (mask[t] == before[t]) continue;
                ASSERT_TRUE(col >= box.x0 && col < box.x1 && row >= box.y0 && row < box.y1)
                    << "case " << i << ": tile " << col << "," << row;
            }
        }
    }
}

}  // namespace
