// Numeric helpers with named, defined behaviour: saturating float-to-integer
// casts, explicit wrapping and saturating integer arithmetic, the two roundings.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace base {

// Float to integer, saturating at the type's bounds; NaN gives 0. Truncates
// toward zero like a plain cast.
template <std::integral T, std::floating_point F>
constexpr T sat_cast(F v) {
    if (std::isnan(v)) return 0;
    // The bounds as F: for 64-bit types max() rounds up to 2^63 (or 2^64),
    // which is itself out of range, hence >=.
    constexpr F lo = static_cast<F>(std::numeric_limits<T>::min());
    constexpr F hi = static_cast<F>(std::numeric_limits<T>::max());
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Integer to integer, saturating at the target's bounds.
template <std::integral T, std::integral U>
constexpr T sat_narrow(U v) {
    if (std::cmp_less(v, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (std::cmp_greater(v, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Integer to integer keeping the low bits (two's complement wrap).
template <std::integral T, std::integral U>
constexpr T wrap_narrow(U v) {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(v));
}

template <std::integral T>
constexpr T wrapping_add(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}
template <std::integral T>
constexpr T wrapping_sub(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}
template <std::integral T>
constexpr T wrapping_mul(T a, T b) {
    using U = std::make_unsigned_t<T>;
    // Promote through unsigned long long so that small types do not become int.
    return static_cast<T>(static_cast<U>(static_cast<unsigned long long>(static_cast<U>(a)) *
                                         static_cast<unsigned long long>(static_cast<U>(b))));
}

template <std::integral T>
constexpr T saturating_add(T a, T b) {
    T r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) {
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    } else {
        return std::numeric_limits<T>::max();
    }
}
template <std::integral T>
constexpr T saturating_sub(T a, T b) {
    T r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) {
        return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    } else {
        return 0;
    }
}
template <std::integral T>
constexpr T saturating_mul(T a, T b) {
    T r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) {
        return ((a < 0) != (b < 0)) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    } else {
        return std::numeric_limits<T>::max();
    }
}

// Rounding half away from zero (2.5 -> 3, -2.5 -> -3).
template <std::floating_point F>
F round_half_away(F v) {
    return std::round(v);
}

// Rounding half to even (2.5 -> 2, 3.5 -> 4), independent of the current
// rounding mode.
template <std::floating_point F>
F round_half_even(F v) {
    F r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == F(0.5)) {
        r = F(2) * std::round(v / F(2));
    }
    return r;
}

}  // namespace base
