// Small helpers shared by the battle's source files.
#pragma once

#include "base/num.h"
#include "rules/battle/battle.h"
#include "runtime/i18n.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace rules::battle::detail {

inline std::int32_t i32(std::int64_t v) {
    return base::sat_narrow<std::int32_t>(v);
}
inline std::int32_t add(std::int32_t a, std::int32_t b) {
    return base::saturating_add(a, b);
}
inline std::int32_t sub(std::int32_t a, std::int32_t b) {
    return base::saturating_sub(a, b);
}
inline std::int32_t mul(std::int32_t a, std::int32_t b) {
    return base::saturating_mul(a, b);
}

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
inline std::int64_t div_half_even(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    const std::int64_t r = n % d;
    const std::int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0) != (d < 0) ? -1 : 1;
    return q;
}

inline bool has(const units::Stats& s, Bonus::Kind k) {
    for (const Bonus& b : s.abilities) {
        if (b.kind() == k) return true;
    }
    return false;
}

// A divisor option: values below 2 count as 1.
inline std::int32_t divisor(std::int32_t v) {
    return v < 2 ? 1 : v;
}

// A log line: the translated template filled with its values.
inline std::string line(std::string_view templ, std::initializer_list<i18n::Value> values) {
    return i18n::fill(templ, values);
}

}  // namespace rules::battle::detail
