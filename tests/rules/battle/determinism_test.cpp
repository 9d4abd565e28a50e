/*
 * Checks that a battle's course depends on nothing but its own state and the patch globals. Copies
 * made in different ways are played to the end and compared by log, outcome and hit points. The
 * globals live outside the battle and change during play, so they are put back before each rerun.
 * The last test checks that indexes out of range are refused while the battle goes on.
 */
#include "rules/battle/army.h"

#include <gtest/gtest.h>

namespace battle_test {
namespace {

// Lists hit points in fighter order, so one comparison also catches a missing or swapped fighter.
std::vector<std::int32_t> hit_points(const Battle& b) {
    std::vector<std::int32_t> out;
    for (const Fighter& f : b.fighters) out.push_back(f.hp);
    return out;
}

TEST(BattleCopies, PlayTheSameWay) {
    const auto content = army_world().content();
    const PatchGlobals saved = patch_globals();
    Battle original = make_battle(content, army(true), army(false));
    original.forecast_on = true;
    Battle copy = original.clone();
    // Built without an enemy army, so clone_from has to replace a fighter list of another size.
    Battle reused = make_battle(content, army(true), {});
    reused.clone_from(original);

    std::vector<Battle*> all = {&original, &copy, &reused};
    std::vector<std::size_t> steps;
    for (Battle* b : all) {
        // Without this, the second and third runs would start from globals the first had already
        // moved on.
        set_patch_globals(saved);
        b->start_play();
        // The cap in the loop below ends a battle that never finishes.
        std::size_t n = 0;
        while (n < 20000 && step(*b)) ++n;
        steps.push_back(n);
    }
    // A battle over in a few steps would make the comparisons below prove little.
    ASSERT_GT(steps[0], 20u);
    EXPECT_NE(original.outcome(), Outcome::Ongoing);
    for (const Battle* b : {&copy, &reused}) {
        EXPECT_EQ(b->log, original.log);
        EXPECT_EQ(b->outcome(), original.outcome());
        EXPECT_EQ(b->end_reason(), original.end_reason());
        EXPECT_EQ(hit_points(*b), hit_points(original));
        EXPECT_EQ(b->player_xp(), original.player_xp());
        EXPECT_EQ(b->round, original.round);
    }
    EXPECT_EQ(steps[1], steps[0]);
    EXPECT_EQ(steps[2], steps[0]);
    set_patch_globals(saved);
}

TEST(BattleCopies, ACopyMidBattleGoesOnAlike) {
    const auto content = army_world().content();
    Battle b = make_battle(content, army(true), army(false));
    b.start_play();
    for (int i = 0; i < 30; ++i) step(b);
    // Taken at the same moment as the copy, because the copy alone does not hold this state.
    const PatchGlobals mid = patch_globals();
    Battle copy = b;
    copy.log.clear();
    // Both logs are emptied, so only the lines written after the split are compared.
    b.log.clear();
    while (step(b)) {
    }
    const PatchGlobals after = patch_globals();
    set_patch_globals(mid);
    while (step(copy)) {
    }
    EXPECT_EQ(copy.log, b.log);
    EXPECT_EQ(hit_points(copy), hit_points(b));
    EXPECT_EQ(patch_globals(), after);
}

TEST(BattleCopies, IndexesFromOutsideAreRefused) {
    Battle b = make_battle(army_world().content(), army(true), army(false));
    b.start_play();
    const std::size_t far = b.size() + 5;
    EXPECT_EQ(b.act(far).error(), ActError::Unavailable);
    EXPECT_EQ(b.act_with(far, ActKind::Strike).error(), ActError::Unavailable);
    // This is the largest index there is; adding 1 to it in a bounds check would wrap to 0.
    EXPECT_EQ(b.act(static_cast<std::size_t>(-1)).error(), ActError::Unavailable);
    EXPECT_TRUE(b.options(far, 0).empty());
    EXPECT_TRUE(b.options(0, far).empty());
    EXPECT_TRUE(b.moves(far).empty());
    EXPECT_EQ(b.option_at(0, 0, 0, far), std::nullopt);
    EXPECT_EQ(b.move_active(200, 200), MoveCode::Refused);
    EXPECT_TRUE(b.running());
}

}  // namespace
}  // namespace battle_test
