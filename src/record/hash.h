// FNV-1a 64 over a byte string; state hashes are taken over compact JSON text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace record {

inline constexpr std::uint64_t FNV_OFFSET_BASIS = 14695981039346656037ull;
inline constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

constexpr std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = FNV_OFFSET_BASIS;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= FNV_PRIME;
    }
    return h;
}

constexpr std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = FNV_OFFSET_BASIS;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= FNV_PRIME;
    }
    return h;
}

}  // namespace record
