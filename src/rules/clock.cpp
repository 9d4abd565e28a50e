/*
 * Turns game minutes into translated text for dates and durations.
 */
#include "rules/clock.h"

#include "base/num.h"
#include "i18n.h"

namespace rules::clock {

std::string Clock::label() const {
    const auto m = base::sat_cast<std::uint64_t>(minutes);
    const std::uint64_t year = m / MINUTES_PER_YEAR;
    // Months count from 1 but days from 0, so a year begins at month 1, day 0.
    const std::uint64_t month = m / MINUTES_PER_MONTH % 12 + 1;
    const std::uint64_t day = m / MINUTES_PER_DAY % 30;
    const std::uint64_t hour = m % MINUTES_PER_DAY / MINUTES_PER_HOUR;
    return i18n::fill(i18n::tr("{year}, month {month}, day {day}, {hour} h"),
                      {{"year", year}, {"month", month}, {"day", day}, {"hour", hour}});
}

std::string duration_label(double minutes) {
    // Rounding to hours comes first, so 1530 minutes are 25.5 h, become 26 h and read as 1 d 2 h.
    const auto h = base::sat_cast<std::uint64_t>(base::round_half_away(minutes / 60.0));
    if (h == 0) return std::string(i18n::tr("less than an hour"));
    if (h < 24) return i18n::fill(i18n::tr("{h} h"), {{"h", h}});
    const std::uint64_t d = h / 24;
    const std::uint64_t rest = h % 24;
    if (rest != 0) return i18n::fill(i18n::tr("{d} d {h} h"), {{"d", d}, {"h", rest}});
    return i18n::fill(i18n::tr("{d} d"), {{"d", d}});
}

}  // namespace rules::clock
