// The terrain tests' synthetic ground: each surface in its fallback colour
// under a fine checker, so that sampling shows, and the square map with all
// sixteen codes in its top rows, a road network and a river into a lake.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rules/map/flow.h"
#include "ui/map/ground/terrain_layer.h"

namespace terrain_test {

// Code `code`'s fallback colour, lighter and darker by `swing` in 4-pixel
// squares, 32 x 32.
inline ka::gfx::Image checker_surface(std::uint8_t code, int swing) {
    ka::gfx::Image p;
    p.width = 32;
    p.height = 32;
    const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[code];
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            const int d = ((x / 4 + y / 4) % 2) ? swing : -swing;
            for (int k = 0; k < 3; ++k)
                p.rgba.push_back(
                    static_cast<std::uint8_t>(std::clamp(int((c >> (8 * k)) & 0xff) + d, 0, 255)));
            p.rgba.push_back(255);
        }
    return p;
}

// 20 x 15 cells; the river flows down.
struct SquareMap {
    static constexpr std::uint32_t W = 20;
    static constexpr std::uint32_t H = 15;
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(W * H, 6);
    std::vector<rules::flow::Dir> flow = std::vector<rules::flow::Dir>(W * H);
    SquareMap() {
        auto set = [&](std::uint32_t x, std::uint32_t y, std::uint8_t c) { cells[y * W + x] = c; };
        for (std::uint32_t k = 0; k < 16; ++k) set(k + 2, 1, static_cast<std::uint8_t>(k));
        for (std::uint32_t x = 1; x < 19; ++x) set(x, 4, 4);
        for (std::uint32_t y = 4; y < 14; ++y) set(9, y, 4);
        for (std::uint32_t i = 0; i < 5; ++i) set(10 + i, 5 + i, 4);
        for (std::uint32_t y = 6; y < 11; ++y) {
            set(3, y, 1);
            flow[y * W + 3] = {0.0f, 1.0f};
        }
        for (std::uint32_t y = 11; y < 15; ++y)
            for (std::uint32_t x = 1; x < 7; ++x) set(x, y, y > 12 ? 2 : 0);
        for (std::uint32_t y = 8; y < 12; ++y)
            for (std::uint32_t x = 13; x < 18; ++x) set(x, y, y < 10 ? 10 : 14);
    }
};

}  // namespace terrain_test
