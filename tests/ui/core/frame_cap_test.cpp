// The frame cap and the pacer, on a scripted clock.
#include "ui/core/frame_cap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "ui/core/switches.h"

namespace {

using namespace std::chrono_literals;
using ui::frame_cap::Clock;
using ui::frame_cap::Pacer;

// A clock that moves only when the pacer sleeps, yields or the test works.
struct FakeTime {
    Clock::time_point now{};
    std::vector<Clock::duration> sleeps;
    int yields = 0;

    // The three callbacks capture this, so the FakeTime must stay in place and outlive the pacer
    // that holds them.
    ui::frame_cap::Waits waits() {
        return {[this] { return now; },
                [this](Clock::duration d) {
                    // The requested length is logged and then slept exactly, with no overshoot, so
                    // a test can compare it to the tick.
                    sleeps.push_back(d);
                    now += d;
                },
                [this] {
                    yields += 1;
                    // A yield has to move time on, or a pacer yielding until its deadline would
                    // never reach it.
                    now += 100us;
                }};
    }
};

// The first call has no earlier frame end to measure from. Before the second, 50 ms of work has
// already passed the 33.3 ms period, so it returns the current time without a sleep or a yield.
TEST(Pacer, TheFirstFrameNeverWaitsAndASlowFrameIsNotWaitedFor) {
    FakeTime t;
    Pacer pacer(t.waits());
    pacer.pace(30, true);
    EXPECT_TRUE(t.sleeps.empty());
    EXPECT_EQ(t.yields, 0);
    t.now += 50ms;  // longer than 1/30 s
    const Clock::time_point end = pacer.pace(30, true);
    EXPECT_TRUE(t.sleeps.empty());
    EXPECT_EQ(t.yields, 0);
    EXPECT_EQ(end, t.now);
}

// At 60 a frame lasts about 16.67 ms. After 4 ms of work and with 1 ms held back, the single sleep
// is about 11.67 ms; yields of 100 us each then cover the last millisecond.
TEST(Pacer, SleepsToAMillisecondBeforeTheDeadlineThenYields) {
    FakeTime t;
    Pacer pacer(t.waits());
    const Clock::time_point start = pacer.pace(60, true);
    t.now += 4ms;
    const Clock::time_point end = pacer.pace(60, true);
    ASSERT_EQ(t.sleeps.size(), 1u);
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    EXPECT_EQ(t.sleeps[0], frame - 4ms - 1ms);
    EXPECT_GT(t.yields, 0);
    EXPECT_GE(end - start, frame);
    // The end can pass the deadline by part of a yield step, so the bound allows two steps of 100
    // us.
    EXPECT_LT(end - start, frame + 200us);
}

// Either condition alone turns waiting off: a cap of 60 with the switch false, or a cap of 0 with
// it true. The end is still recorded, so last() follows the clock.
TEST(Pacer, OffOrUncappedItOnlyRecordsTheEnd) {
    for (const auto& [cap, on] : {std::pair{60u, false}, std::pair{0u, true}}) {
        FakeTime t;
        Pacer pacer(t.waits());
        pacer.pace(cap, on);
        t.now += 1ms;
        EXPECT_EQ(pacer.pace(cap, on), t.now);
        EXPECT_TRUE(t.sleeps.empty());
        EXPECT_EQ(t.yields, 0);
        EXPECT_EQ(pacer.last(), t.now);
    }
}

// The drop to 10 needs both flags, and it also applies to an uncapped 0. With either flag false
// the given cap comes back unchanged.
TEST(FrameCap, TheBatterySaverDropsAStillMapToTen) {
    EXPECT_EQ(ui::frame_cap::frame_cap_of(60, true, true), 10u);
    EXPECT_EQ(ui::frame_cap::frame_cap_of(0, true, true), 10u);
    EXPECT_EQ(ui::frame_cap::frame_cap_of(60, true, false), 60u);
    EXPECT_EQ(ui::frame_cap::frame_cap_of(30, false, true), 30u);
    // IDLE is taken by the frame: the next frame, moving, is back at the cap.
    const std::uint32_t saved = ui::frame_cap::SETTING.load();
    ui::frame_cap::SETTING.store(60);
    ui::frame_cap::BATTERY.store(true);
    ui::frame_cap::IDLE.store(true);
    if (!ui::frame_cap::in_use::SWITCH.get()) {
        EXPECT_EQ(ui::frame_cap::this_frame(), 10u);
        EXPECT_EQ(ui::frame_cap::this_frame(), 60u);
    }
    EXPECT_FALSE(ui::frame_cap::IDLE.load());
    ui::frame_cap::BATTERY.store(false);
    ui::frame_cap::SETTING.store(saved);
}

TEST(FrameCap, StoredSettingAndOverride) {
    EXPECT_EQ(ui::frame_cap::stored(45), 0u);
    EXPECT_EQ(ui::frame_cap::stored(30), 30u);
    EXPECT_EQ(ui::frame_cap::stored(60), 60u);
    struct Case {
        std::optional<std::string_view> raw;
        std::optional<std::uint32_t> want;
    };
    // Zero and nullopt differ: 0 is a valid answer meaning no cap, while nullopt means there is no
    // usable override. Surrounding blanks and a plus sign are accepted, an unsupported 45 becomes
    // 0, and 4294967296 is one past the largest 32-bit value.
    const Case cases[] = {
        {"60", 60u},
        {" +30\t", 30u},
        {"45", 0u},
        {"0", 0u},
        {"-30", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"4294967296", std::nullopt},
        {std::nullopt, std::nullopt},
        {"60x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::frame_cap::in_use::parse(c.raw), c.want) << c.raw.value_or("(unset)");
    // 60 from the environment overrides a settings cap of 30; 45 means none.
    EXPECT_EQ(ui::frame_cap::in_use_of(60u, 30), 60u);
    // An override of 0 still wins over the settings cap of 30, so it lifts the cap.
    EXPECT_EQ(ui::frame_cap::in_use_of(0u, 30), 0u);
    EXPECT_EQ(ui::frame_cap::in_use_of(std::nullopt, std::numeric_limits<std::uint32_t>::max()),
              0u);
}

}  // namespace
