// Strict decimal numbers for the few table values that refuse lenient reading.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ka::data {

// Digits only after one optional sign ("+" always, "-" when T is signed),
// the whole text consumed, no overflow.
template <typename T>
std::optional<T> parse_strict(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace ka::data
