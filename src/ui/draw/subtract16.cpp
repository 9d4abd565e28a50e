/*
 * Subtracts one RGB565 colour from another, channel by channel, stopping at zero. build fills both
 * tables once for all byte pairs, and subtract looks up the low bytes first, because the borrow
 * found there picks which half of the high byte's entry is read.
 */
#include "ui/draw/subtract16.h"

#include <algorithm>

namespace ui::subtract16 {

Tables build() {
    Tables t;
    t.low.resize(65536);
    t.high.resize(65536 * 4 + 4);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            const int i = x * 256 + y;
            const int blue = std::max(0, (x & 0x1F) - (y & 0x1F));
            const int gx = x & 0xE0;
            const int gy = y & 0xE0;
            // When green borrows, 0x300 adds 0x100 to keep the low byte positive and 0x200 as the
            // flag: 0x20 - 0x40 gives 0x2E0, so low byte 0xE0 and high byte 2.
            t.low[i] =
                static_cast<std::uint16_t>(gx < gy ? gx + 0x300 - gy + blue : gx - gy + blue);

            const int dr = std::max(0, (x & 0xF8) - (y & 0xF8));
            const int u = x & 7;
            const int w = y & 7;
            std::uint8_t* e = &t.high[static_cast<std::size_t>(i) * 4];
            if (u >= w) {
                e[0] = 0xFF;
                e[1] = static_cast<std::uint8_t>(dr | (u - w));
            } else {
                // Green went below zero, so this mask clears its low bits and keeps blue.
                e[0] = 0x1F;
                e[1] = static_cast<std::uint8_t>(dr);
            }
            if (u > w) {
                e[2] = 0xFF;
                e[3] = static_cast<std::uint8_t>(dr | (u - w - 1));
            } else {
                e[2] = 0x1F;
                e[3] = static_cast<std::uint8_t>(dr);
            }
        }
    }
    return t;
}

std::uint16_t subtract(const Tables& tables, std::uint16_t d, std::uint16_t s) {
    const std::uint16_t h = tables.low[(d & 0xFFu) * 256u + (s & 0xFFu)];
    // The borrow value 0 or 2 is added directly as the offset to the pair e[0], e[1] or e[2],
    // e[3].
    const std::size_t i = static_cast<std::size_t>((d & 0xFF00u) | (s >> 8)) * 4u + (h >> 8);
    return static_cast<std::uint16_t>((h & tables.high[i]) | (tables.high[i + 1] << 8));
}

std::uint16_t subtract(std::uint16_t destination, std::uint16_t source) {
    return subtract(TABLES.slot(), destination, source);
}

std::uint16_t from_rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint16_t>(((r & 0xF8u) << 8) | ((g / 4u) << 5) | (b >> 3));
}

void to_rgb8(std::uint16_t c, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    const unsigned r5 = c >> 11;
    const unsigned g6 = (c >> 5) & 0x3Fu;
    const unsigned b5 = c & 0x1Fu;
    r = static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2));
    g = static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4));
    b = static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2));
}

}  // namespace ui::subtract16
