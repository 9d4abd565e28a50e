// The replay-floor sprite pass over the window's batcher: the same key with
// nothing changed replays the kept draw calls; a new key, a change or the
// switch off draws the pass afresh.
#include "ui/draw/replay_floor.h"

#include <gtest/gtest.h>

#include "gfx/draw.h"
#include "gfx/gl_fixture.h"
#include "runtime/lab.h"

namespace {

namespace rf = ui::replay_floor;

class ReplayFloor : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx_test::open_test_window(64, 64));
        saved_ = lab::current();
        rf::LAST.slot() = {};
    }
    void TearDown() override {
        rf::LAST.slot() = {};
        lab::set(saved_);
        gfx::close_window();
    }
    static void replay_floor(bool on) {
        lab::Flags flags = lab::current();
        flags.replay_floor = on;
        lab::set(flags);
    }
    // One sprite pass of two rectangles; the draw calls it left in the batch.
    std::size_t pass(std::uint64_t key, bool unchanged) {
        const gfx::BatchMark before = gfx::batch_mark();
        rf::sprites(key, unchanged, false, std::nullopt, [&] {
            ++built;
            gfx::draw_rectangle(1, 1, 8, 8, {1, 0, 0, 1});
            gfx::draw_rectangle(20, 4, 8, 8, {0, 0, 1, 1});
        });
        return gfx::batch_mark().vertices - before.vertices;
    }

    int built = 0;
    lab::Flags saved_;
};

TEST_F(ReplayFloor, TheSameKeyReplaysTheKeptCalls) {
    replay_floor(true);
    const std::size_t drawn = pass(7, true);
    ASSERT_GT(drawn, 0u);
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(rf::LAST.slot().batch);
    EXPECT_EQ(rf::LAST.slot().key, 7u);
    EXPECT_EQ(pass(7, true), drawn) << "the replay leaves the same geometry";
    EXPECT_EQ(built, 1) << "and builds nothing";

    struct Case {
        const char* what;
        std::uint64_t key;
        bool unchanged;
    };
    for (const Case& c : {Case{"a new key", 8, true}, Case{"a change", 8, false}}) {
        SCOPED_TRACE(c.what);
        const int before = built;
        EXPECT_EQ(pass(c.key, c.unchanged), drawn);
        EXPECT_EQ(built, before + 1);
        EXPECT_EQ(rf::LAST.slot().key, c.key);
    }
}

TEST_F(ReplayFloor, OffItAlwaysDrawsAndKeepsNothing) {
    replay_floor(false);
    pass(7, true);
    pass(7, true);
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(rf::LAST.slot().batch);
}

}  // namespace
