/*
 * Checks how a count of minutes becomes text and how it survives being saved. Dates drop a started
 * hour while durations round to the nearest one, so the two label tables have different limits.
 * Each label test holds one language for its whole run. The save test goes through record::to_text
 * and record::from_text and pins down both the accepted shapes and the error texts.
 */
#include "rules/world/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"

namespace {

using rules::clock::Clock;
using rules::clock::duration_label;
using rules_test::LangOverride;

TEST(Clock, DateLabels) {
    // The override needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before any label is built.
    const LangOverride en(i18n::Lang::En);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A day has 1440 minutes, a month 30 days and a year 12 months; months count from 1, years and
    // days from 0. So 600000.9 less a year of 518400 leaves 81600, less a month of 43200 leaves
    // 38400, which is 26 days and 16 hours. Negative values and NaN show minute 0, and infinity
    // shows the largest unsigned 64-bit count of minutes.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0, month 1, day 0, 0 h"},
        {59.99, "0, month 1, day 0, 0 h"},
        {60, "0, month 1, day 0, 1 h"},
        {1439, "0, month 1, day 0, 23 h"},
        {1440, "0, month 1, day 1, 0 h"},
        {43199, "0, month 1, day 29, 23 h"},
        {43200, "0, month 2, day 0, 0 h"},
        {518399, "0, month 12, day 29, 23 h"},
        {518400, "1, month 1, day 0, 0 h"},
        {600000.9, "1, month 2, day 26, 16 h"},
        {622210080, "1200, month 4, day 0, 8 h"},
        {-0.5, "0, month 1, day 0, 0 h"},
        {-1e9, "0, month 1, day 0, 0 h"},
        {nan, "0, month 1, day 0, 0 h"},
        {-inf, "0, month 1, day 0, 0 h"},
        {inf, "35583997055766, month 11, day 17, 12 h"},
    };
    for (const auto& [minutes, want] : cases) {
        EXPECT_EQ(Clock{minutes}.label(), want) << minutes;
    }
}

TEST(Clock, DurationLabels) {
    const LangOverride en(i18n::Lang::En);
    // Minutes are rounded to whole hours first, halves up, and only then split into days: 1410 is
    // 23.5 hours, so 24, so "1 d" with the zero hours left out. Infinity ends at the largest
    // unsigned 64-bit count of hours, not of minutes as in a date.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "less than an hour"},
        {29, "less than an hour"},
        {29.99, "less than an hour"},
        {30, "1 h"},
        {89, "1 h"},
        {90, "2 h"},
        {1409, "23 h"},
        {1410, "1 d"},
        {1440, "1 d"},
        {1470, "1 d 1 h"},
        {3000, "2 d 2 h"},
        {2880, "2 d"},
        {-40, "less than an hour"},
        {-1e300, "less than an hour"},
        {std::numeric_limits<double>::quiet_NaN(), "less than an hour"},
        {std::numeric_limits<double>::infinity(), "768614336404564650 d 15 h"},
    };
    for (const auto& [minutes, want] : cases) {
        EXPECT_EQ(duration_label(minutes), want) << minutes;
    }
}

TEST(Clock, RussianLabels) {
    const LangOverride ru(i18n::Lang::Ru);
    EXPECT_EQ(Clock{600000.9}.label(), "1 г., месяц 2, день 26, 16 ч");
    EXPECT_EQ(duration_label(10), "меньше часа");
    EXPECT_EQ(duration_label(300), "5 ч");
    EXPECT_EQ(duration_label(3000), "2 дн. 2 ч");
    EXPECT_EQ(duration_label(2880), "2 дн.");
}

TEST(Clock, SavedForm) {
    EXPECT_EQ(record::to_text(Clock{1440.5}), R"({"minutes":1440.5})");
    EXPECT_EQ(record::to_text(Clock{720}), R"({"minutes":720.0})");
    // Both an object and a one-element array are accepted, unknown fields are skipped, and a null
    // reads as 0, whereas a field that is absent is an error in the table below.
    const std::vector<std::pair<const char*, double>> reads = {
        {R"({"minutes": 1440.5})", 1440.5},
        {R"({"minutes": 720, "hours": 12})", 720},
        {"[720]", 720},
        {R"({"minutes": null})", 0},
        {"[null]", 0},
        {R"({"minutes": -3e2})", -300},
    };
    for (const auto& [text, minutes] : reads) {
        const auto c = record::from_text<Clock>(text);
        ASSERT_TRUE(c) << text << ": " << record::message(c.error());
        EXPECT_EQ(c->minutes, minutes) << text;
    }
    const std::vector<std::pair<const char*, const char*>> fails = {
        {R"({"hours": 1})", "missing field `minutes`"},
        {R"({"minutes": 1, "minutes": 2})", "duplicate field `minutes`"},
        {"[]", "invalid length 0, expected struct Clock with 1 element"},
        {"[1, 2]", "trailing characters"},
        {"720", "expected struct Clock"},
        {R"({"minutes": "720"})", "invalid type: string"},
    };
    for (const auto& [text, want] : fails) {
        const auto c = record::from_text<Clock>(text);
        ASSERT_FALSE(c) << text;
        // The expected text may stand anywhere in the message, so details added around it do not
        // break the test.
        EXPECT_NE(record::message(c.error()).find(want), std::string::npos)
            << text << " gave " << record::message(c.error());
    }
    // A clock that can only be written as null still reads back.
    for (double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const auto c = record::from_text<Clock>(record::to_text(Clock{odd}));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->minutes, 0);
    }
}

}  // namespace
