// A generated 1024 x 1024 map of rivers and lakes and the plain breadth-first
// search over it that the water analyses' benchmarks measure against.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/map/flow.h"
#include "rules/map/map.h"

namespace river_map {

inline constexpr std::int32_t SIDE = 1024;

// Lakes on a grid, rivers winding between them, some closed off.
inline const rules::map::TileMap& river_map() {
    static const rules::map::TileMap map = [] {
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(SIDE) * SIDE, 5);
        const auto wet = [&](std::int32_t x, std::int32_t y) {
            if (x >= 0 && y >= 0 && x < SIDE && y < SIDE) codes[x + y * SIDE] = 1;
        };
        for (std::int32_t cy = 40; cy < SIDE; cy += 128)
            for (std::int32_t cx = 40; cx < SIDE; cx += 128)
                for (std::int32_t y = -20; y <= 20; ++y)
                    for (std::int32_t x = -20; x <= 20; ++x)
                        if (x * x + y * y <= 400) wet(cx + x, cy + y);
        std::uint32_t seed = 12345;
        for (std::int32_t r = 0; r < 200; ++r) {
            seed = seed * 1664525u + 1013904223u;
            std::int32_t x = static_cast<std::int32_t>(seed >> 22);
            seed = seed * 1664525u + 1013904223u;
            std::int32_t y = static_cast<std::int32_t>(seed >> 22);
            for (std::int32_t step = 0; step < 300; ++step) {
                wet(x, y);
                seed = seed * 1664525u + 1013904223u;
                x += static_cast<std::int32_t>(seed >> 31) == 0 ? 1 : 0;
                y += static_cast<std::int32_t>((seed >> 29) & 3u) - 1;
            }
        }
        return rules::map::TileMap::from_codes(rules::map::Grid::Square, SIDE, SIDE,
                                               std::move(codes), {});
    }();
    return map;
}

// The yardstick: one plain 8-neighbour breadth-first search over the whole
// map, from the water of its first row.
struct PlainSearch {
    std::vector<std::uint32_t> sources;
    std::vector<std::uint8_t> everywhere;

    PlainSearch() {
        const auto& map = river_map();
        for (std::size_t i = 0; i < static_cast<std::size_t>(SIDE); ++i)
            if (map.codes[i] <= 2) sources.push_back(static_cast<std::uint32_t>(i));
        sources.push_back(0);
        everywhere.assign(map.codes.size(), 1);
    }
    rules::flow::Distances run() const {
        return rules::flow::distances(SIDE, SIDE, sources, everywhere);
    }
};

}  // namespace river_map
