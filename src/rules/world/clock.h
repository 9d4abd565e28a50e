// Game time: minutes on a calendar of 60-minute hours, 1440-minute days,
// 30-day months and 12-month years, with no weekdays or leap days. The year
// and the day of the month count from 0, the month from 1.
#pragma once

#include <cstdint>
#include <string>

#include "record/fwd.h"

namespace rules::clock {

inline constexpr std::uint64_t MINUTES_PER_HOUR = 60;
inline constexpr std::uint64_t MINUTES_PER_DAY = 1440;
inline constexpr std::uint64_t MINUTES_PER_MONTH = 43200;
inline constexpr std::uint64_t MINUTES_PER_YEAR = 518400;

struct Clock {
    // Minutes since the calendar's zero; fractions are kept.
    double minutes = 0;

    // "{year}, month {month}, day {day}, {hour} h" in the language in force;
    // a negative or NaN clock reads as the calendar's zero.
    std::string label() const;

    std::uint64_t whole() const;

    friend bool operator==(const Clock&, const Clock&) = default;
};

// Whole minutes of a time: truncated toward zero, 0 when negative or NaN,
// saturating.
std::uint64_t whole_minutes(double minutes);

// {"minutes": 1440.5}; also read from [1440.5]. A non-finite clock, written
// as null, reads back as the calendar's zero.
void to_json(record::Writer& out, const Clock& v);
bool from_json(record::Reader& in, Clock& v);

// "less than an hour", "{h} h", "{d} d {h} h" or "{d} d" in the language in
// force, for a duration in minutes rounded to whole hours.
std::string duration_label(double minutes);

}  // namespace rules::clock
