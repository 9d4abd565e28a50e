/*
 * Turns text from the environment into numbers, lists and pairs. Integers go through one wide
 * parse and then a range check, while floats must pass a strict syntax check before
 * std::from_chars sees them. The list and pair readers cut the text first, trim the pieces and
 * hand them to those number readers. Pieces are views into the caller's text, so that text has to
 * outlive them.
 */
#include "ui/staging/values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/utf8.h"

namespace ui::snapshot {

namespace {

template <class T>
std::optional<T> narrow_unsigned(std::string_view text) {
    auto v = unsigned_decimal(text);
    // The range is checked before the cast: for 8 bits "256" yields nothing, where the cast alone
    // would make it 0.
    if (!v || *v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*v);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the whole text is a decimal float: [+-] digits [. digits] or
// [+-] . digits, then an optional exponent.
bool float_syntax(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t whole = 0, fraction = 0;
    while (i < s.size() && digit(s[i])) ++i, ++whole;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i])) ++i, ++fraction;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while "", "+"
    // and "." do not.
    if (whole + fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && digit(s[i])) ++i, ++exponent;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (exponent == 0) return false;
    }
    return i == s.size();
}

std::optional<double> decimal_float(std::string_view text) {
    if (!float_syntax(text)) return std::nullopt;
    // std::from_chars takes a leading "-" but not a "+". The syntax check has already refused a
    // second sign such as "+-1".
    if (text.starts_with('+')) text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::uint8_t> unsigned_decimal8(std::string_view text) {
    return narrow_unsigned<std::uint8_t>(text);
}

std::optional<std::uint32_t> unsigned_decimal32(std::string_view text) {
    return narrow_unsigned<std::uint32_t>(text);
}

std::optional<float> decimal_f32(std::string_view text) {
    auto v = decimal_float(text);
    // "1e39" is finite as a double but beyond a float, so it is dropped before the narrowing cast.
    if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<double> decimal_f64(std::string_view text) {
    return decimal_float(text);
}

std::optional<std::pair<std::string_view, std::string_view>> cut_first(std::string_view text,
                                                                       char sep) {
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

std::vector<std::string_view> cut_all(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(sep);
        // With no separator left, the count is npos and substr takes the whole rest, so the last
        // piece is stored before the return. "a,,b" gives three pieces and an empty text gives one
        // empty piece.
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

std::vector<std::uint32_t> list_u32(std::string_view value) {
    std::vector<std::uint32_t> out;
    for (std::string_view item : cut_all(value, ','))
        if (auto n = unsigned_decimal32(base_trim(item))) out.push_back(*n);
    return out;
}

std::optional<gfx::Vec2> pair_f32(std::string_view value, char sep) {
    auto parts = cut_first(value, sep);
    if (!parts) return std::nullopt;
    auto x = decimal_f32(base_trim(parts->first));
    // The second half keeps any further separators, so "1,2,3" fails here on "2,3".
    auto y = decimal_f32(base_trim(parts->second));
    if (!x || !y) return std::nullopt;
    return gfx::Vec2{*x, *y};
}

std::string_view base_trim(std::string_view text) {
    return base::unicode::trim(text);
}

bool is_set(const char* name) {
    return env_text(name).has_value();
}

bool is_exactly(const char* name, std::string_view text) {
    auto v = env_text(name);
    return v && *v == text;
}

bool flag(const char* name) {
    return is_exactly(name, "1");
}

bool non_empty(const char* name) {
    auto v = env_text(name);
    return v && !v->empty();
}

std::optional<gfx::Vec2> pointer() {
    auto v = env_text("MORVEK_MOUSE");
    if (!v) return std::nullopt;
    return pair_f32(*v, ',');
}

}  // namespace ui::snapshot
