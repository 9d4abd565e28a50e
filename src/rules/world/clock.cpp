/*
 * Splits game minutes into calendar fields for display, words durations, and saves and loads the
 * clock. The label works from whole minutes, while the saved form keeps the fraction. Loading
 * takes either an object or a one-element array, and both go through read_minutes.
 */
#include "rules/world/clock.h"

#include "base/num.h"
#include "record/record.h"
#include "runtime/i18n.h"

namespace rules::clock {

std::uint64_t whole_minutes(double minutes) {
    return base::sat_cast<std::uint64_t>(minutes);
}

std::uint64_t Clock::whole() const {
    return whole_minutes(minutes);
}

std::string Clock::label() const {
    const auto m = whole();
    // Minute 609420 gives year 1, month 3 (14 % 12 + 1), day 3 (423 % 30) and hour 5 (300 / 60).
    const std::uint64_t year = m / MINUTES_PER_YEAR;
    const std::uint64_t month = m / MINUTES_PER_MONTH % 12 + 1;
    const std::uint64_t day = m / MINUTES_PER_DAY % 30;
    const std::uint64_t hour = m % MINUTES_PER_DAY / MINUTES_PER_HOUR;
    return i18n::fill(i18n::tr("{year}, month {month}, day {day}, {hour} h"),
                      {{"year", year}, {"month", month}, {"day", day}, {"hour", hour}});
}

namespace {

// Minutes as a number; null (how a non-finite clock is written) is 0.
bool read_minutes(record::Reader& in, double& minutes) {
    if (in.peek() == record::Reader::Kind::Null) {
        minutes = 0;
        return in.read_null();
    }
    return in.read_f64(minutes);
}

void write_minutes(record::Writer& out, const double& minutes) {
    // Not bounded as codec::write_f64 does it, because read_minutes accepts the null.
    out.write_f64(minutes);
}

constexpr auto CLOCK = record::table<Clock>(
    "Clock", record::key("minutes", &Clock::minutes).with(read_minutes, write_minutes));

}  // namespace

void to_json(record::Writer& out, const Clock& v) {
    CLOCK.write(out, v);
}

bool from_json(record::Reader& in, Clock& v) {
    if (in.peek() != record::Reader::Kind::Array) return CLOCK.read(in, v);
    // The array form holds the minutes alone.
    v = Clock{};
    if (!in.begin_array({})) return false;
    if (!in.next_element()) {
        // An empty array is reported as a wrong length only if the reader is still ok, so an
        // earlier error is not replaced.
        return in.ok() && in.invalid_length(0, "struct Clock with 1 element");
    }
    return read_minutes(in, v.minutes) && in.end_array();
}

std::string duration_label(double minutes) {
    // Rounding comes before the wording is chosen: 29 minutes is "less than an hour", 30 is "1 h",
    // 1430 is already "1 d" and 1500 is "1 d 1 h".
    const auto h = base::sat_cast<std::uint64_t>(base::round_half_away(minutes / 60.0));
    if (h == 0) return std::string(i18n::tr("less than an hour"));
    if (h < 24) return i18n::fill(i18n::tr("{h} h"), {{"h", h}});
    const std::uint64_t d = h / 24;
    const std::uint64_t rest = h % 24;
    if (rest != 0) return i18n::fill(i18n::tr("{d} d {h} h"), {{"d", d}, {"h", rest}});
    return i18n::fill(i18n::tr("{d} d"), {{"d", d}});
}

}  // namespace rules::clock
