// The state hash after the benchmarks' AI days and after the demo's first ten
// days, fixed: the world AI's speed work must not change one state byte, at
// any planner thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "day_world.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/battle/battle.h"
#include "rules/day/wait.h"
#include "rules/game/start.h"
#include "rules/recording/snapshot.h"

namespace {

using rules::game::Game;

struct DayRun {
    const char* name;
    std::function<Game()> make;
    float minutes;
    std::uint64_t hash;
};

std::string hex(std::uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

TEST(AiDayHash, FixedAtEveryPlannerThreadCount) {
    const std::vector<DayRun> runs{
        {"the day world's day", ai_test::day_world, 1440, 0xf1549b1489a5560a},
        {"the built day world's day", ai_test::built_world, 1440, 0x75fec41347ebd52c},
        {"the demo's first ten days",
         [] {
             return rules::game::new_game(std::make_shared<const rules::content::Content>(
                                              rules::content::Content::builtin()),
                                          0);
         },
         14400, 0x503986689608371f},
    };
    // The battle globals are part of the state; a game starts from their
    // defaults, whatever ran on the thread before.
    for (const DayRun& run : runs) {
        Game start = run.make();
        start.event_rng = 0x5EED;  // seeded from the clock at the start
        for (const std::uint32_t threads : {0u, 1u, 2u, 4u}) {
            rules::ai::flood_pool::fix_slice_request(threads);
            Game g = start;
            std::vector<rules::game::Event> events;
            rules::game::pass_time(g, run.minutes, events);
            rules::ai::flood_pool::fix_slice_request(std::nullopt);
            EXPECT_TRUE(g.pending_plans.empty()) << run.name;
            EXPECT_EQ(hex(rules::recording::snapshot::state_hash(g)), hex(run.hash))
                << run.name << " at " << threads << " planner threads";
        }
    }
}

}  // namespace
