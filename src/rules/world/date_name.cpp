/*
 * Names a game time as a dotted date and hour, using the same calendar arithmetic as Clock::label.
 */
#include "rules/world/date_name.h"

#include "base/num.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"

#include <cstdio>

namespace rules::save {

std::string date_name(double minutes) {
    // Negative times end here too, but NaN fails the comparison and goes on to the cast.
    if (minutes < 60) return std::string(i18n::tr("Less than an hour"));
    const auto m = base::sat_cast<std::uint64_t>(minutes);
    const std::uint64_t year = m / clock::MINUTES_PER_YEAR;
    const std::uint64_t month = m / clock::MINUTES_PER_MONTH % 12 + 1;
    const std::uint64_t day = m / clock::MINUTES_PER_DAY % 30;
    const std::uint64_t hour = m % clock::MINUTES_PER_DAY / clock::MINUTES_PER_HOUR;
    // Ample room: the largest 64-bit minute count gives a 14-digit year, so 20 characters and the
    // terminator.
    char date[48];
    std::snprintf(date, sizeof date, "%llu.%02llu.%02llu", static_cast<unsigned long long>(year),
                  static_cast<unsigned long long>(month), static_cast<unsigned long long>(day));
    return i18n::fill(i18n::tr("{date}, {hour} h"), {{"date", std::string(date)}, {"hour", hour}});
}

}  // namespace rules::save
