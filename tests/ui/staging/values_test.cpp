// The staging variables' readers and the staging entry's word tables: the
// simulated pointer, numbers of each width, decimal floats, lists, the
// experimental-rule words, the pack views and the console's commands.
#include "ui/staging/values.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"
#include "ui/staging/staging.h"

namespace {
namespace staging_values_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;

// A half that fails to parse or is not finite drops the whole position, so "1,x" answers nothing
// rather than a point with a zero in it. The separator is a comma alone: "1;2" has one piece and
// no second number.
TEST(StagingValues, PointerTrimsEachSideAndNeedsBoth) {
    struct Case {
        std::optional<std::string> value;
        std::optional<gfx::Vec2> want;
    };
    const std::vector<Case> cases = {
        {" 1.5 , 2 ", gfx::Vec2{1.5f, 2.0f}},
        {"-3e1,+.5", gfx::Vec2{-30.0f, 0.5f}},
        {"1,x", std::nullopt},
        {"1;2", std::nullopt},
        {"1,", std::nullopt},
        {"inf,2", std::nullopt},
        {"nan,2", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The variable has to be in place before pointer() reads it, so a new EnvVar is made for
        // each case. A case of nullopt stands for a variable that is not set.
        EnvVar mouse("MORVEK_MOUSE", c.value);
        EXPECT_EQ(snap::pointer(), c.want) << c.value.value_or("(unset)");
    }
}

// Each width is tried at its limit and one past it: 255 fits eight bits, while 256 answers nullopt
// instead of wrapping to 0. A leading plus is read, but a minus or a space is refused, so trimming
// is up to the caller.
TEST(StagingValues, NumbersFitTheirWidth) {
    EXPECT_EQ(snap::unsigned_decimal8("255"), std::optional<std::uint8_t>(255));
    EXPECT_EQ(snap::unsigned_decimal8("256"), std::nullopt);
    EXPECT_EQ(snap::unsigned_decimal32("+4294967295"), std::optional<std::uint32_t>(4294967295u));
    EXPECT_EQ(snap::unsigned_decimal32("4294967296"), std::nullopt);
    EXPECT_EQ(snap::unsigned_decimal32("-1"), std::nullopt);
    EXPECT_EQ(snap::unsigned_decimal32(" 1"), std::nullopt);
    EXPECT_EQ(snap::unsigned_decimal32(""), std::nullopt);
    // Floats: the usual syntax, nothing else.
    const std::vector<std::pair<std::string, std::optional<double>>> floats = {
        {"0", 0.0},
        {"+2.5", 2.5},
        {"-.25", -0.25},
        {"3.", 3.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {".", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"infinity", std::nullopt},
        {"NaN", std::nullopt},
        {"1e999", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
    };
    // The comparison is exact, so "1E-2" has to give the very double the compiler makes of 0.01. A
    // value past the range, such as "1e999", answers nullopt and not infinity.
    for (const auto& [text, want] : floats) EXPECT_EQ(snap::decimal_f64(text), want) << text;
    // A double holds 1e39 but the largest float is about 3.4e38, so passing the double parser is
    // not enough and the narrower range needs its own check.
    EXPECT_EQ(snap::decimal_f32("1e39"), std::nullopt);  // past a float
    EXPECT_EQ(snap::decimal_f32("0.033333335"), std::optional<float>(0.033333335f));
}

TEST(StagingValues, ListsSkipWhatIsNoNumber) {
    // The pieces are trimmed before they are read, so " 3" and "4 " count although
    // unsigned_decimal32 alone refuses spaces. "x", the empty piece, "-6" and the value one past
    // 32 bits drop out without ending the list, which leaves 3, 4 and 5.
    EXPECT_EQ(snap::list_u32(" 3, x,,4 ,+5,-6,4294967296"), (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_TRUE(snap::list_u32("").empty());
    // cut_all keeps empty pieces, so "a::b" gives three. Empty text gives one empty piece and not
    // an empty list, unlike list_u32 above.
    EXPECT_EQ(snap::cut_all("a::b", ':'), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(snap::cut_all("", ':'), (std::vector<std::string_view>{""}));
}

// The three readers differ on the same value: flag wants exactly "1" with no trimming, is_set
// accepts any valid value including the empty one, and non_empty wants at least one character. So
// "" is set, yet neither on nor non-empty.
TEST(StagingValues, SwitchesAreExactlyOne) {
    for (const auto& [value, on] :
         std::vector<std::pair<std::optional<std::string>, bool>>{{"1", true},
                                                                  {"1 ", false},
                                                                  {" 1", false},
                                                                  {"true", false},
                                                                  {"", false},
                                                                  {std::nullopt, false}}) {
        EnvVar v("MORVEK_SCENE_TEST_FLAG", value);
        EXPECT_EQ(snap::flag("MORVEK_SCENE_TEST_FLAG"), on) << value.value_or("(unset)");
        EXPECT_EQ(snap::is_set("MORVEK_SCENE_TEST_FLAG"), value.has_value());
        EXPECT_EQ(snap::non_empty("MORVEK_SCENE_TEST_FLAG"), value && !value->empty());
    }
    // The byte 0xff cannot occur in UTF-8, so the variable exists in the environment but is
    // reported as not set.
    EnvVar bad("MORVEK_SCENE_TEST_FLAG", std::string("\xff"));
    EXPECT_FALSE(snap::is_set("MORVEK_SCENE_TEST_FLAG"));  // not valid Unicode
}

// The words are not the field names: "fast" turns on fast_ai, while "fast_ai" is an unknown word
// and does nothing. Words are trimmed and case matters, and an unknown one is skipped without
// spoiling its neighbours.
TEST(StagingTables, ExperimentalWordsSwitchOnExactlyThoseRules) {
    const auto some = snap::experimental_from(" fast , keep_xp,unknown");
    rules::content::ExperimentalRules want;
    want.fast_ai = true;
    want.keep_xp = true;
    // Whole rule sets are compared, so a word that switched on one rule too many would fail here
    // too.
    EXPECT_EQ(some, want);
    EXPECT_EQ(snap::experimental_from(""), rules::content::ExperimentalRules{});
    EXPECT_EQ(snap::experimental_from("Fast,fast_ai"), rules::content::ExperimentalRules{});
    const auto all = snap::experimental_from(
        "bonuses,potions,cells,items,free,auto,undying,fast,bless,poison,spells,merchant,rear,"
        "store,counter,corpse,initiative,arrange,keep_xp");
    // The loop runs over the rules' own table, so a switch added there fails here until its word
    // is added to the text above.
    for (const auto& s : rules::content::SWITCHES) EXPECT_TRUE(s.get(all)) << s.key;
}

TEST(StagingTables, PackViewsNeedBothWordsUntrimmed) {
    struct Case {
        std::string value;
        std::optional<std::pair<std::uint8_t, std::uint8_t>> want;
    };
    // A lone group word takes sort 0. Once there is a comma the second word must be valid too, so
    // "rings," fails on its empty word and "rings, price-up" on the space before its second.
    const std::vector<Case> cases = {
        {"rings", std::pair<std::uint8_t, std::uint8_t>{5, 0}},
        {"rings,price-up", std::pair<std::uint8_t, std::uint8_t>{5, 4}},
        {"other,name-down", std::pair<std::uint8_t, std::uint8_t>{8, 2}},
        {"rings, price-up", std::nullopt},
        {"Rings", std::nullopt},
        {"rings,", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = snap::pack_view_from(c.value);
        // This must stop the test on a mismatch: the check below dereferences c.want whenever v is
        // set, which is sound only when both are present or both absent.
        ASSERT_EQ(v.has_value(), c.want.has_value()) << c.value;
        if (v) {
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((std::pair{v->group.value, v->sort}), *c.want) << c.value;
        }
    }
}

TEST(StagingTables, ConsoleCommandsAreTrimmedAndBlankOnesSkipped) {
    // The middle piece is a single space, which is blank once trimmed and so is dropped. Spaces
    // inside a command stay, as "gold 5" shows below.
    EXPECT_EQ(snap::console_commands("a; ;b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(snap::console_commands(" gold 5 ;;"), (std::vector<std::string>{"gold 5"}));
    EXPECT_TRUE(snap::console_commands("").empty());
}

}  // namespace staging_values_tests
}  // namespace
