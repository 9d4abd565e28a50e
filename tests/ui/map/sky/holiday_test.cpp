// The date the season rules use.
#include "ui/map/sky/holiday.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/remote_config/config.h"
#include "support/support.h"

namespace {
namespace holiday_today_tests {

using remote_config::Date;
using testing_support::EnvVar;

TEST(HolidayToday, TheSetDateOrTheClock) {
    {
        const EnvVar set{"MORVEK_TODAY", " 2024-12-31 "};
        EXPECT_EQ(ui::holiday::today(), (Date{2024, 12, 31}));
    }
    // Unset or unreadable: today's UTC date.
    using namespace std::chrono;
    const year_month_day now{floor<days>(system_clock::now())};
    const Date clock{static_cast<int>(now.year()), static_cast<unsigned>(now.month()),
                     static_cast<unsigned>(now.day())};
    for (const std::optional<std::string>& value :
         {std::optional<std::string>{}, std::optional<std::string>{"2024-13-01"},
          std::optional<std::string>{"soon"}}) {
        const EnvVar set{"MORVEK_TODAY", value};
        EXPECT_EQ(ui::holiday::today(), clock) << value.value_or("(unset)");
    }
}

}  // namespace holiday_today_tests
}  // namespace
