/*
 * Holds two independent helpers: one picks a unit slot by code or name, the other draws a number
 * in a range from a generator whose state the caller keeps.
 */
#include "rules/events/world.h"

#include <algorithm>

namespace rules::events {

// Scans from the end, so the highest matching slot not below first wins. Outside codes 254 and
// 255, a nonzero name overrides the code.
std::optional<std::size_t> find_unit(std::span<const UnitRecord> units, std::uint8_t code,
                                     std::uint8_t name, std::size_t first) {
    if (code == 255 || code == 254) first = std::max<std::size_t>(first, 1);
    for (std::size_t slot = units.size(); slot > first; --slot) {
        const UnitRecord& u = units[slot - 1];
        bool found = false;
        if (code == 255) {
            found = u.named == 0;
        } else if (code == 254) {
            found = u.named == 0 && u.added != 0;
        } else if (name != 0) {
            found = u.named == name;
        } else {
            found = u.named == 0 && u.kind == code;
        }
        if (found) return slot - 1;
    }
    return std::nullopt;
}

std::int32_t random_draw(std::uint32_t& state, std::int64_t lo, std::int64_t hi) {
    lo = std::clamp<std::int64_t>(lo, INT32_MIN, INT32_MAX);
    hi = std::clamp<std::int64_t>(hi, INT32_MIN, INT32_MAX);
    const auto c = static_cast<std::uint32_t>(hi - lo + 1);
    // With hi equal to lo - 1, c is 0; returning here avoids a division by zero and leaves state
    // unadvanced.
    if (c == 0) return static_cast<std::int32_t>(lo);
    // Rejecting draws from the last, partial block keeps remainders evenly spread: for c = 10 the
    // limit is 4294967290.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % c);
    do {
        state = state * 23479589u + 328221219u;
    } while (state >= limit);
    return static_cast<std::int32_t>(lo + std::int64_t{state % c});
}

}  // namespace rules::events
