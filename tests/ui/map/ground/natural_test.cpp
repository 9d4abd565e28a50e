// The natural ground look: the level and block list of MORVEK_NATURAL, the
// twelve numbers with their defaults and ranges, and the tune's equality.
#include "ui/map/ground/natural.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/display/display_follow.h"

namespace {
namespace natural_tests {

namespace t = ui::terrain;
namespace ne = ui::terrain::natural_env;
using t::NatBlocks;
using t::NaturalGround;
using R = ui::env::Raw;

// Parses one raw text for the level or block list together with a single raw number, all other
// numbers left unset, and combines the result with the setting. Called with two arguments it
// leaves every number unset, so the tune shows the defaults.
t::NaturalLook look(R natural, NaturalGround setting, std::size_t number = 0, R value = {}) {
    std::array<R, ne::NUMBERS> numbers{};
    numbers[number] = value;
    return t::natural_look(ne::parse(natural, numbers), setting);
}

TEST(NaturalLook, LevelsAndBlockLists) {
    struct Case {
        R natural;
        NaturalGround setting;
        NatBlocks blocks;  // edges, tone, paths, detail
        // Two tune numbers whose defaults follow the level and not the blocks: 0.25 and 0.15 at
        // Strong, 0.15 and 0 below it.
        float shore, det_amp;
    };
    // Level words and block names match whatever their case and surrounding spaces, and a level
    // word beats the setting. In a list an empty item or an unknown name such as grass is skipped;
    // abc alone thus turns all four blocks off, yet the level stays Strong and keeps 0.25 and
    // 0.15.
    const Case cases[] = {
        {R{}, NaturalGround::Off, {false, false, false, false}, 0.15f, 0.0f},
        {R{}, NaturalGround::Soft, {true, false, false, true}, 0.15f, 0.0f},
        {R{""}, NaturalGround::Strong, {true, true, true, true}, 0.25f, 0.15f},
        {R{" Strong "}, NaturalGround::Off, {true, true, true, true}, 0.25f, 0.15f},
        {R{"off"}, NaturalGround::Strong, {false, false, false, false}, 0.15f, 0.0f},
        {R{"SOFT"}, NaturalGround::Strong, {true, false, false, true}, 0.15f, 0.0f},
        // A list: the named blocks on, the rest off, the level the setting's.
        {R{"tone,paths"}, NaturalGround::Soft, {false, true, true, false}, 0.15f, 0.0f},
        {R{"edges"}, NaturalGround::Strong, {true, false, false, false}, 0.25f, 0.15f},
        {R{"edges"}, NaturalGround::Off, {true, false, false, false}, 0.15f, 0.0f},
        {R{" Detail , TONE,, grass"}, NaturalGround::Off, {false, true, false, true}, 0.15f, 0.0f},
        {R{"abc"}, NaturalGround::Strong, {false, false, false, false}, 0.25f, 0.15f},
        // Only 1 and 2 are levels.
        {R{}, static_cast<NaturalGround>(7), {false, false, false, false}, 0.15f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto got = look(c.natural, c.setting);
        const std::string what = std::string(c.natural.value_or("unset")) + " at " +
                                 std::to_string(static_cast<int>(c.setting));
        EXPECT_EQ(got.blocks, c.blocks) << what;
        EXPECT_EQ(got.tune.nat_shore, c.shore) << what;
        EXPECT_EQ(got.tune.det_amp, c.det_amp) << what;
    }
}

TEST(NaturalLook, NumbersClampedOrIgnored) {
    struct Case {
        std::size_t number;
        R value;
        float want;
    };
    // A finite number outside its range is clamped, and text that is no finite number gives the
    // default. For number 2, -1 becomes 0 while abc and inf give 0.45. The default itself is not
    // clamped: number 6 unset is 0.55, though 0.9 comes out as 0.5.
    const Case cases[] = {
        {6, R{"0.9"}, 0.5f},    {6, R{}, 0.55f},       {6, R{"0.01"}, 0.05f}, {7, R{}, 0.45f},
        {7, R{"0.001"}, 0.01f}, {2, R{"-1"}, 0.0f},    {2, R{"abc"}, 0.45f},  {2, R{"inf"}, 0.45f},
        {2, R{"3.5"}, 3.5f},    {0, R{" 0.2 "}, 0.2f}, {0, R{"0.6"}, 0.45f},  {3, R{"0"}, 0.01f},
        {5, R{"0.1"}, 0.5f},    {5, R{"40"}, 40.0f},   {9, R{"-0.5"}, 0.0f},  {10, R{"0.3"}, 0.3f},
        {11, R{"9"}, 4.0f},     {8, R{"nan"}, 0.0f},   {1, R{"+0.3"}, 0.3f},
    };
    for (const Case& c : cases) {
        const t::NatTune tune = look(R{}, NaturalGround::Soft, c.number, c.value).tune;
        // Keeps the order of NUMBER_VARS, because c.number indexes both.
        const float numbers[] = {tune.nat_s,         tune.nat_shore,     tune.nat_freq,
                                 tune.nat_h,         tune.nat_tone,      tune.nat_tone_period,
                                 tune.nat_path_w,    tune.nat_path_soft, tune.nat_warp,
                                 tune.nat_warp_freq, tune.det_amp,       tune.det_scale};
        EXPECT_EQ(numbers[c.number], c.want)
            << ne::NUMBER_VARS[c.number] << "=" << c.value.value_or("unset");
    }
}

TEST(NaturalLook, ThisThreadsLevel) {
    auto& m = ui::display::map_switches();
    m.natural = NaturalGround::Strong;
    // Both sides take the same ENV value, so the test holds whatever ENV contains.
    EXPECT_EQ(t::natural_look(), t::natural_look(ne::ENV.get(), NaturalGround::Strong));
    // Puts the switches back to their defaults, which gives the Off level and also keeps Strong
    // from reaching later tests on this thread.
    m = {};
    EXPECT_EQ(t::natural_look(), t::natural_look(ne::ENV.get(), NaturalGround::Off));
}

TEST(NaturalLook, TunesCompareAsFloats) {
    const t::NatTune base;
    t::NatTune other = base;
    EXPECT_EQ(base, other);
    other.nat_warp = -0.0f;
    EXPECT_EQ(base, other) << "minus zero is zero";
    // The smallest step towards 1 must already count as a difference. The default must not be 1
    // itself, where nextafter would return it unchanged.
    other.det_scale = std::nextafter(base.det_scale, 1.0f);
    EXPECT_NE(base, other);
    t::NatTune unset = base;
    unset.nat_h = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(unset, unset) << "a NaN never matches, so a cache keyed on it redraws";
}

}  // namespace natural_tests
}  // namespace
