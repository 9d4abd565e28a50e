/*
 * Runs the snapshot parsers over tables of raw texts with the expected result beside each input: a
 * target with its frame count, a series, a numbered path and a size. The tables share no state, so
 * rows can be added or moved freely. Where the input is optional, a failure prints it with (unset)
 * for no value.
 */
#include "ui/core/snapshot.h"

#include <gtest/gtest.h>

namespace {

using ui::snapshot::Series;
using ui::snapshot::Size;
using ui::snapshot::Target;

TEST(Snapshot, TargetFrames) {
    struct Case {
        std::optional<std::string> frames;
        std::uint64_t want;
    };
    // An unreadable or overflowing count gives 20 and keeps the target: 18446744073709551616 is
    // 2^64, one past the type. A readable 0 stays 0.
    const Case cases[] = {
        {std::nullopt, 20}, {" 7 ", 7}, {"-3", 20},
        {"3.0", 20},        {"", 20},   {"abc", 20},
        {"+5", 5},          {"0", 0},   {"18446744073709551616", 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::snapshot::target_from(" a.png", c.frames), (Target{" a.png", c.want}))
            << c.frames.value_or("(unset)");
    EXPECT_EQ(ui::snapshot::target_from(std::nullopt, "5"), std::nullopt);
}

TEST(Snapshot, Series) {
    struct Case {
        std::optional<std::string> value;
        std::optional<Series> want;
    };
    // Blanks around either half are dropped, and a zero in either half refuses the whole text.
    const Case cases[] = {
        {"3:10", Series{3, 10}},    {" 3 : 10 ", Series{3, 10}}, {"+1:+1", Series{1, 1}},
        {"0:10", std::nullopt},     {"3:0", std::nullopt},       {"310", std::nullopt},
        {"three:10", std::nullopt}, {"3:10:2", std::nullopt},    {std::nullopt, std::nullopt},
        {":", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::snapshot::series_from(c.value), c.want) << c.value.value_or("(unset)");
}

TEST(Snapshot, SeriesPath) {
    struct Case {
        const char* path;
        std::uint64_t k;
        const char* want;
    };
    // The number goes before the last dot of the whole path, even one in a folder name:
    // out.d/frame with 5 gives out-005.d/frame. It is padded to three digits, and 1200 keeps its
    // four.
    const Case cases[] = {
        {"shots/menu.png", 0, "shots/menu-000.png"},
        {"shots/menu.png", 40, "shots/menu-040.png"},
        {"shots/menu.png", 1200, "shots/menu-1200.png"},
        {"out/frame", 5, "out/frame-005"},
        {"out.d/frame", 5, "out-005.d/frame"},
        {"a.tar.gz", 7, "a.tar-007.gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::snapshot::series_path(c.path, c.k), c.want);
}

TEST(Snapshot, Size) {
    struct Case {
        std::optional<std::string> value;
        std::optional<Size> want;
    };
    // 2147483648 is one past the 32-bit maximum and is refused, while -2147483648 is the minimum
    // and fits.
    const Case cases[] = {
        {"1280x800", Size{1280, 800}},
        {" 640 x 480 ", Size{640, 480}},
        {"0x0", Size{0, 0}},
        {"-5x7", Size{-5, 7}},
        {"1280X800", std::nullopt},
        {"1280x", std::nullopt},
        {"x800", std::nullopt},
        {"2147483648x1", std::nullopt},
        {"-2147483648x1", Size{INT32_MIN, 1}},
        {"+-5x1", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::snapshot::size_from(c.value), c.want) << c.value.value_or("(unset)");
}

}  // namespace
