/*
 * Pins down how raw environment texts become switch values. Most checks call a switch's parse
 * function directly with a text or no value, so they need no real variable. The last two tests set
 * variables: one reads them through read_var, the other through a Once that has to keep its first
 * result. The switches differ in trimming, in limits and in what they make of bad input, so a
 * change to a shared parser can move several of them.
 */
#include "ui/core/switches.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

namespace {

using ui::env::Raw;

TEST(Switches, FrameCap) {
    namespace s = ui::frame_cap::in_use;
    // There are three outcomes: 30 and 60 are kept, other readable numbers such as 45 become 0,
    // and unreadable texts give no value. 4294967295 still fits 32 bits and becomes 0, while
    // 4294967296 overflows and counts as unreadable.
    const std::pair<Raw, std::optional<std::uint32_t>> cases[] = {
        {"+60", 60},
        {" 30 ", 30},
        {"45", 0},
        {"0", 0},
        {"abc", std::nullopt},
        {"-30", std::nullopt},
        {"", std::nullopt},
        {"++60", std::nullopt},
        {"+", std::nullopt},
        {"60.0", std::nullopt},
        {"4294967296", std::nullopt},
        {"4294967295", 0},
        {"\t60\n", 60},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [raw, want] : cases) EXPECT_EQ(s::parse(raw), want) << raw.value_or("(unset)");
}

TEST(Switches, MapScale) {
    namespace s = ui::map_scale::in_use;
    // A number close to a known scale snaps to it, as 0.7505 does to 0.75. A readable number that
    // matches none, nan included, gives 1.0, while a word gives no value.
    const std::pair<Raw, std::optional<float>> cases[] = {
        {"0.7505", 0.75f}, {"0.6", 1.0f},      {"fast", std::nullopt},
        {" 0.5 ", 0.5f},   {"+1", 1.0f},       {"1e0", 1.0f},
        {"nan", 1.0f},     {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [raw, want] : cases) EXPECT_EQ(s::parse(raw), want) << raw.value_or("(unset)");
}

TEST(Switches, Floats) {
    // The shared float parser does not trim, so the switches that accept blanks have to strip them
    // first. Too large a number becomes infinity and too small a one 0, neither being an error.
    const std::pair<const char*, std::optional<float>> parsed[] = {
        {"1.5", 1.5f},
        {"+2", 2.0f},
        {"-2", -2.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"1E-1", 0.1f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
        {"1e60", std::numeric_limits<float>::infinity()},
        {"1e-60", 0.0f},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"nan(1)", std::nullopt},
        {" 1", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto& [text, want] : parsed) EXPECT_EQ(ui::env::parse_f32(text), want) << text;
    // NaN is not equal to itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(ui::env::parse_f32("NaN").value()));
    EXPECT_EQ(ui::env::parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ui::env::parse_i64("+12"), 12);
    // One past the 64-bit maximum, so it is refused and not clamped.
    EXPECT_FALSE(ui::env::parse_i64("9223372036854775808"));
}

TEST(Switches, LimitedFloats) {
    namespace bent = ui::world_view::bent_ground_scale;
    namespace sprite = ui::world_view::sprite_size;
    namespace globe = ui::view25::globe_radius;
    // Missing and unreadable texts both give 1.0. Readable ones are held between 0.5 and 1.0, and
    // nan lands on the lower limit.
    EXPECT_EQ(bent::parse(std::nullopt), 1.0f);
    EXPECT_EQ(bent::parse("x"), 1.0f);
    EXPECT_EQ(bent::parse(" 0.7 "), 0.7f);
    EXPECT_EQ(bent::parse("0.1"), 0.5f);
    EXPECT_EQ(bent::parse("2"), 1.0f);
    EXPECT_EQ(bent::parse("nan"), 0.5f);
    EXPECT_EQ(sprite::parse(" 2"), std::nullopt) << "the sprite size is not trimmed";
    // The limits here are 0.5 and 3.0, and bad input gives no value instead of a default.
    EXPECT_EQ(sprite::parse("5"), 3.0f);
    EXPECT_EQ(sprite::parse("0"), 0.5f);
    EXPECT_EQ(sprite::parse("nan"), 0.5f);
    EXPECT_EQ(sprite::parse("2"), 2.0f);
    EXPECT_EQ(globe::parse(" 12.5"), 12.5f);
    // The radius has to be above zero. Values that are not are dropped, not raised to a limit.
    EXPECT_EQ(globe::parse("0"), std::nullopt);
    EXPECT_EQ(globe::parse("-1"), std::nullopt);
    EXPECT_EQ(globe::parse("nan"), std::nullopt);
}

TEST(Switches, WordsAndTexts) {
    using ui::env::FastMode;
    namespace depth = ui::world_view::depth_fast::mode;
    namespace touch = ui::fake_touch::mode;
    EXPECT_EQ(depth::parse(std::nullopt), FastMode::On);
    EXPECT_EQ(depth::parse(" 0 "), FastMode::Off);
    EXPECT_EQ(depth::parse("check"), FastMode::Check);
    // Words are matched by exact case, and an unknown one leaves the mode at On, as if unset.
    EXPECT_EQ(depth::parse("Check"), FastMode::On);
    EXPECT_EQ(ui::world_view::flat_fast::mode::parse("0"), FastMode::Off);
    EXPECT_EQ(touch::parse(" gestures"), touch::Mode::Gestures);
    EXPECT_EQ(touch::parse("touchpad"), touch::Mode::Touchpad);
    EXPECT_EQ(touch::parse("Touchpad"), touch::Mode::None);
    EXPECT_TRUE(ui::world_view::trailer_nofog::parse(" 1\n"));
    EXPECT_FALSE(ui::world_view::trailer_nofog::parse("true"));
    // This switch is true for 0 and false for 1, the reverse of trailer_nofog above.
    EXPECT_TRUE(ui::world_view::sprite_lod_divisor::parse("0"));
    EXPECT_FALSE(ui::world_view::sprite_lod_divisor::parse("1"));
    // An empty path counts as unset, but blanks in a path are kept because they can belong to a
    // file name. view_env below keeps even the empty text.
    EXPECT_EQ(ui::text_probe::path::parse(""), std::nullopt);
    EXPECT_EQ(ui::text_probe::path::parse(" a "), " a ");
    EXPECT_EQ(ui::world_view::view_env::parse(""), "");
    EXPECT_EQ(ui::world_view::far_ground::parse(std::nullopt), std::nullopt);
    // Being set is enough here, whatever the text: empty is true and only a missing variable is
    // false.
    EXPECT_TRUE(ui::clock::fixed::parse(""));
    EXPECT_FALSE(ui::clock::fixed::parse(std::nullopt));
    EXPECT_EQ(ui::weather::env_day::parse(" -5 "), -5);
    EXPECT_EQ(ui::weather::env_day::parse("+5"), 5);
    EXPECT_EQ(ui::weather::env_day::parse("5d"), std::nullopt);
}

TEST(Switches, SafeArea) {
    namespace s = ui::display::env_safe_area;
    using Area = std::array<float, 8>;
    // Six or eight numbers are accepted, and six leave the last two at 0. Seven, nine, a negative
    // or a number that is not finite refuse the whole list.
    const std::pair<Raw, std::optional<Area>> cases[] = {
        {"10, 20, 10, 20, 0, 0", Area{10, 20, 10, 20, 0, 0, 0, 0}},
        {"1,2,3,4,5,6,7,8", Area{1, 2, 3, 4, 5, 6, 7, 8}},
        {" 1.5 ,2,3,4,5,+6 ", Area{1.5f, 2, 3, 4, 5, 6, 0, 0}},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5,-6", std::nullopt},
        {"1,2,3,4,5,6,7", std::nullopt},
        {"1,2,3,4,5,6,7,8,9", std::nullopt},
        {"1,2,3,4,5,inf", std::nullopt},
        {"1,2,3,4,5,nan", std::nullopt},
        {"1,2,3,4,5,", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, want] : cases) EXPECT_EQ(s::parse(raw), want) << raw.value_or("(unset)");
}

TEST(Switches, ValuesThatAreNotUtf8CountAsUnset) {
    // The byte 0xFF cannot occur in UTF-8. With the flag false such a value reads as unset, with
    // true its bytes come back unchanged.
    testing_support::EnvVar bad("MORVEK_SWITCH_TEST_RAW", std::string("1\xFF"));
    EXPECT_EQ(ui::env::read_var("MORVEK_SWITCH_TEST_RAW", false), std::nullopt);
    EXPECT_EQ(ui::env::read_var("MORVEK_SWITCH_TEST_RAW", true), "1\xFF");
    testing_support::EnvVar empty("MORVEK_SWITCH_TEST_EMPTY", std::string());
    EXPECT_EQ(ui::env::read_var("MORVEK_SWITCH_TEST_EMPTY", false), "");
    EXPECT_EQ(ui::env::read_var("MORVEK_SWITCH_TEST_UNSET", true), std::nullopt);
}

TEST(Switches, ReadOnceAndKept) {
    // Static storage lets the thread lambdas below use DAY without capturing it.
    static constinit const ui::env::Once<std::optional<std::int64_t>> DAY{
        "MORVEK_SWITCH_TEST_DAY", ui::weather::env_day::parse};
    testing_support::EnvVar first("MORVEK_SWITCH_TEST_DAY", std::string(" 12 "));
    std::vector<std::thread> readers;
    // Each thread writes its own element, so the results need no lock; they are read after the
    // joins.
    std::array<std::optional<std::int64_t>, 4> seen{};
    for (auto& s : seen) readers.emplace_back([&s] { s = DAY.get(); });
    for (auto& t : readers) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, 12);
    // The variable changes after the first read, so 12 below shows that the parsed value was kept.
    testing_support::EnvVar later("MORVEK_SWITCH_TEST_DAY", std::string("13"));
    EXPECT_EQ(DAY.get(), 12);
}

}  // namespace
