// Per-channel saturated subtraction of RGB565 colours through two lookup
// tables (one for the low bytes, one for the high bytes with the borrow of
// the green bits between them).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/local.h"

namespace ui::subtract16 {

struct Tables {
    // By (destination low byte × 256 + source low byte): blue and the low
    // green bits; the high byte is 2 when the green bits borrow.
    std::vector<std::uint16_t> low;
    // By (destination high byte × 256 + source high byte), 4 bytes each:
    // mask and high byte without a borrow, then with one (4 spare bytes).
    std::vector<std::uint8_t> high;
};

Tables build();

inline constinit local::Local<Tables> TABLES{[] { return build(); }};

// Each channel max(0, destination − source).
std::uint16_t subtract(std::uint16_t destination, std::uint16_t source);
// The same through given tables.
std::uint16_t subtract(const Tables& tables, std::uint16_t destination, std::uint16_t source);

std::uint16_t from_rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Red, green, blue in 8 bits.
void to_rgb8(std::uint16_t c, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

}  // namespace ui::subtract16
