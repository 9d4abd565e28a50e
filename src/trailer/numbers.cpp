/*
 * Converts script words to numbers and back. The float and unsigned readers are thin calls into
 * two templates over std::from_chars, and i32 follows the same pattern with a sign allowed; each
 * refuses a word that is not consumed to its end. A float beyond its type's range becomes infinity
 * or zero, while an integer out of range gives none. The time reader builds on f64, so such an
 * infinity reaches its finite check and is refused there.
 */
#include "trailer/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace trailer::numbers {

namespace {

// Whether a number the reader found out of range is large (else it is tiny):
// the decimal exponent of its first significant digit decides.
bool overflows(std::string_view w) {
    std::size_t i = 0;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
    std::int64_t place = 0;  // the position of the first significant digit
    bool seen = false, point = false;
    for (; i < w.size(); ++i) {
        const char c = w[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!seen && c != '0') seen = true;
            if (!point && seen) ++place;
            if (point && !seen) --place;
        } else {
            break;
        }
    }
    std::int64_t exp = 0;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < w.size() && (w[i] == '-' || w[i] == '+')) negative = w[i++] == '-';
        // Stopping once exp reaches a billion keeps it far inside 64 bits, however many digits the
        // word has.
        for (; i < w.size() && exp < 1'000'000'000; ++i) exp = exp * 10 + (w[i] - '0');
        if (negative) exp = -exp;
    }
    // For 0.001e400 place is -2 and exp 400, and the sum 398 means too large; for 1e-400 they are
    // 1 and -400, which means too small.
    return place + exp > 0;
}

template <class F>
std::optional<F> read_float(std::string_view word) {
    std::string_view w = word;
    if (w.starts_with('+')) w.remove_prefix(1);
    if (w.empty() || w.front() == '+' || (w.front() == '-' && w.size() > 1 && w[1] == '+'))
        return std::nullopt;
    if (w.find('(') != std::string_view::npos) return std::nullopt;  // no "nan(…)"
    F v{};
    const char* end = w.data() + w.size();
    auto [ptr, ec] = std::from_chars(w.data(), end, v, std::chars_format::general);
    // This comes before the range check because from_chars also moves ptr past an out-of-range
    // number: 1e999x is refused here and not read as infinity.
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched in this case, so the sign comes from the text: -1e-999
        // gives -0.
        const F sign = w.front() == '-' ? F(-1) : F(1);
        return overflows(w) ? sign * std::numeric_limits<F>::infinity() : sign * F(0);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

template <class T>
std::optional<T> read_unsigned(std::string_view w) {
    if (w.starts_with('+')) w.remove_prefix(1);
    if (w.empty() || w.front() < '0' || w.front() > '9') return std::nullopt;
    T v{};
    const char* end = w.data() + w.size();
    auto [ptr, ec] = std::from_chars(w.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

template <class F>
std::string shortest_of(F v) {
    // In fixed form the largest double has 309 digits and the smallest one 324 decimal places, so
    // both fit.
    char buf[400];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "?";
    return std::string(buf, ptr);
}

}  // namespace

std::optional<double> f64(std::string_view word) {
    return read_float<double>(word);
}
std::optional<float> f32(std::string_view word) {
    return read_float<float>(word);
}

std::optional<std::uint8_t> u8(std::string_view word) {
    return read_unsigned<std::uint8_t>(word);
}
std::optional<std::uint32_t> u32(std::string_view word) {
    return read_unsigned<std::uint32_t>(word);
}
std::optional<std::uint64_t> u64(std::string_view word) {
    return read_unsigned<std::uint64_t>(word);
}

std::optional<std::int32_t> i32(std::string_view w) {
    if (w.starts_with('+')) {
        w.remove_prefix(1);
        // Without this, "+-5" would lose its plus and read as -5.
        if (w.starts_with('-')) return std::nullopt;
    }
    const std::string_view digits = w.starts_with('-') ? w.substr(1) : w;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int32_t v{};
    const char* end = w.data() + w.size();
    auto [ptr, ec] = std::from_chars(w.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::optional<double> time(std::string_view word) {
    if (word.ends_with('s')) word.remove_suffix(1);
    auto v = f64(word);
    // A word of just "s" is empty by now and gives none; "-0" passes, since it is not below 0.
    if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
    return v;
}

std::string shortest(double v) {
    return shortest_of(v);
}
std::string shortest(float v) {
    return shortest_of(v);
}

}  // namespace trailer::numbers
