/*
 * Turns the windows, doors and gates of a building sprite into packed bulb records, walking each
 * box along its top and then its two sides and leaving the bottom edge bare.
 */
#include "ui/art/ka_art/holiday.h"

#include <cstring>
#include <utility>

namespace ui::holiday {
namespace {

GarlandPoint stored(std::int32_t x, std::int32_t y, std::size_t k) {
    GarlandPoint out{};
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    std::memcpy(out.data(), &fx, 4);
    std::memcpy(out.data() + 4, &fy, 4);
    out[8] = static_cast<std::uint8_t>(k % 4);
    out[9] = static_cast<std::uint8_t>(k % 256);
    return out;
}

}  // namespace

std::vector<GarlandPoint> garland_points(std::span<const RoundPoint> points) {
    constexpr std::int64_t STEP = 6;
    std::vector<GarlandPoint> out;
    for (const RoundPoint& p : points) {
        if (p.kind != ka::lights::Kind::Window && p.kind != ka::lights::Kind::Door &&
            p.kind != ka::lights::Kind::Gate)
            continue;
        const auto [x0, y0, x1, y1] = p.box;
        std::vector<std::pair<std::int32_t, std::int32_t>> run;
        // The 64-bit counter keeps the last step from overflowing when x1 is near the 32-bit
        // maximum.
        for (std::int64_t x = x0; x <= x1; x += STEP)
            run.emplace_back(static_cast<std::int32_t>(x), y0);
        std::vector<std::int32_t> heights;
        // Starting one step below the top keeps a corner from getting two bulbs, and y1 itself is
        // left out: box (0, 0, 12, 14) has top x 0, 6, 12 and heights 6, 12, so seven bulbs.
        for (std::int64_t y = std::int64_t{y0} + STEP; y < y1; y += STEP)
            heights.push_back(static_cast<std::int32_t>(y));
        for (const std::int32_t y : heights) run.emplace_back(x1, y);
        for (auto it = heights.rbegin(); it != heights.rend(); ++it) run.emplace_back(x0, *it);
        for (std::size_t k = 0; k < run.size(); ++k)
            out.push_back(stored(run[k].first, run[k].second, k));
    }
    return out;
}

}  // namespace ui::holiday
