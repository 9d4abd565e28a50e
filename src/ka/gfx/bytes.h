// Little-endian reads for the picture decoders; the callers test the bounds.
#pragma once

#include <cstdint>
#include <span>

namespace ka::gfx::detail {

// Bytes 0x34, 0x12 give 0x1234. The span does not check its index.
inline std::uint16_t u16(std::span<const std::uint8_t> b, std::uint64_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened before its shift, since a high byte shifted by 24 would not fit a signed
// int.
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::uint64_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Four 0xFF bytes give −1.
inline std::int32_t i32(std::span<const std::uint8_t> b, std::uint64_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

}  // namespace ka::gfx::detail
