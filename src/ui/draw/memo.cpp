/*
 * Finds the one entry an angle's bits map to, then returns its pair or recomputes and overwrites
 * it.
 */
#include "ui/draw/memo.h"

#include <bit>
#include <cmath>

namespace ui::memo {

std::size_t Trig::index(std::uint32_t bits) {
    const std::uint64_t mixed = static_cast<std::uint64_t>(bits ^ (bits >> 29)) * 0xd1ce4e5b9ull;
    return static_cast<std::size_t>((mixed >> 32) & 15u);
}

Trig::SinCos Trig::of(float degrees) {
    const auto bits = std::bit_cast<std::uint32_t>(degrees);
    Entry& e = entries_[index(bits)];
    // The filled test matters for 0.0: its bits equal an unused entry's key, whose stored cosine
    // is 0.
    if (e.filled == 1 && e.key == bits) return {e.sin, e.cos};
    const float radians = degrees * 0.017453292f;
    e = Entry{1, bits, std::sin(radians), std::cos(radians)};
    return {e.sin, e.cos};
}

}  // namespace ui::memo
