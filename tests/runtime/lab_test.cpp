/*
 * Checks the switches that `lab` takes from environment variables. The first tests cover the rules
 * that turn one optional string into a flag or a swap interval, then `Flags::from_env`, which
 * applies them to five variables, and the text that `describe` builds. The last test goes through
 * the process-wide state: `set` stores flags, `current` and the single getters read them back, and
 * `take_swap` hands out a pending interval change and empties it. That state outlives a test, so
 * the test resets it at its start and end.
 */
#include "runtime/lab.h"

#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

using testing_support::EnvVar;

TEST(Lab, SwitchRule) {
    struct Case {
        std::optional<std::string> value;
        bool want;
    };
    // After trimming and case folding, empty, "0", "false" and "off" mean off, while other
    // readable text means on, so "no", "f" and "00" all turn a switch on. Trimming also covers
    // non-ASCII spaces, and invalid UTF-8 gives false even after a leading "1".
    const Case cases[] = {
        {std::nullopt, false}, {"", false},        {"0", false},
        {"false", false},      {"off", false},     {"Off", false},
        {" FALSE ", false},    {"\tOFF\n", false}, {"\u00a00\u3000", false},
        {"1", true},           {"yes", true},      {"no", true},
        {"2", true},           {"on", true},       {"00", true},
        {"f", true},           {"of f", true},     {"\xff", false},
        {"1\xc3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lab::on_from(c.value), c.want) << c.value.value_or("(unset)");
}

TEST(Lab, SwapIntervalRule) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::int32_t> want;
    };
    // The trimmed text must be exactly "0" or "1". It is not parsed as a number, so "01" and "+1"
    // give nothing.
    const Case cases[] = {
        {" 0 ", 0},
        {"0", 0},
        {"1", 1},
        {"\n1\t", 1},
        {"2", std::nullopt},
        {"01", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {std::nullopt, std::nullopt},
        {"0\xff", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lab::swap_from(c.value), c.want) << c.value.value_or("(unset)");
}

TEST(Lab, FromEnvReadsEachVariable) {
    EnvVar a("MORVEK_REPLAY_FLOOR", "1");
    EnvVar b("MORVEK_GPU_FINISH", " FALSE ");
    EnvVar c("MORVEK_CLEAR_TARGETS", std::nullopt);
    EnvVar d("MORVEK_STATIC_DRAW", "yes");
    EnvVar e("MORVEK_SWAP_INTERVAL", " 0 ");
    lab::Flags want;
    want.replay_floor = true;
    want.static_draw = true;
    want.swap_interval = 0;
    EXPECT_EQ(lab::Flags::from_env(), want);

    EnvVar f("MORVEK_GPU_FINISH", "no");
    EnvVar g("MORVEK_CLEAR_TARGETS", "on");
    EnvVar h("MORVEK_SWAP_INTERVAL", "2");
    want.gpu_finish = true;
    want.clear_targets = true;
    // "2" is rejected rather than clamped, so the 0 expected earlier has to go.
    want.swap_interval.reset();
    EXPECT_EQ(lab::Flags::from_env(), want);
}

TEST(Lab, Describe) {
    // The first member is the swap interval, yet the text lists it third: the order in `describe`
    // is its own and not that of the fields.
    lab::Flags all{0, true, true, true, true};
    EXPECT_EQ(all.describe(), "replay-floor,gpu-finish,swap-interval0,clear-targets,static-draw");
    EXPECT_EQ(lab::Flags{}.describe(), "");
    lab::Flags some;
    some.swap_interval = 1;
    some.static_draw = true;
    EXPECT_EQ(some.describe(), "swap-interval1,static-draw");
    lab::Flags one;
    one.clear_targets = true;
    EXPECT_EQ(one.describe(), "clear-targets");
}

TEST(Lab, SetHandsOverASwapChangeOnce) {
    // Start from the default interval with nothing pending.
    lab::set({});
    (void)lab::take_swap();

    lab::set({});
    EXPECT_EQ(lab::take_swap(), std::nullopt) << "1 was already in force";

    lab::Flags zero;
    zero.swap_interval = 0;
    zero.gpu_finish = true;
    lab::set(zero);
    EXPECT_EQ(lab::current(), zero);
    EXPECT_TRUE(lab::gpu_finish());
    EXPECT_EQ(lab::take_swap(), 0);
    EXPECT_EQ(lab::take_swap(), std::nullopt);

    lab::set(zero);  // unchanged
    EXPECT_EQ(lab::take_swap(), std::nullopt);

    lab::Flags one;
    one.swap_interval = 1;
    one.replay_floor = true;
    one.clear_targets = true;
    one.static_draw = true;
    lab::set(one);
    lab::Flags seen = lab::current();
    EXPECT_EQ(seen.swap_interval, std::nullopt) << "1 is the default and reads as none";
    EXPECT_TRUE(seen.replay_floor && seen.clear_targets && seen.static_draw && !seen.gpu_finish);
    EXPECT_TRUE(lab::replay_floor() && lab::clear_targets() && lab::static_draw());
    EXPECT_FALSE(lab::gpu_finish());
    EXPECT_EQ(lab::take_swap(), 1) << "back from 0 to 1 is a change";
    EXPECT_EQ(lab::take_swap(), std::nullopt);

    // No interval counts as 1, so this restores the defaults without queuing another swap change.
    lab::set({});
    EXPECT_EQ(lab::current(), lab::Flags{});
}

}  // namespace
