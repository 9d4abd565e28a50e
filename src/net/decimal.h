// Unsigned decimal numbers in the texts that servers and curl give back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

// `text` read as an unsigned decimal number no larger than `max`: digits
// only, at least one, after an optional leading "+". The caller trims it.
constexpr std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace net
