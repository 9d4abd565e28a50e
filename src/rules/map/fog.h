// The fog of war: which tiles of the world map the player has explored, one
// bit per tile, revealed in disc-shaped stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "record/fwd.h"

namespace ka::kam {
struct Scenario;
}
namespace rules::map {
class TileMap;
}

namespace rules::fog {

// A number drawn from a process-wide counter each time a fog changes, so that
// readers caching something drawn from a fog notice changes.
struct FogGeneration {
    std::uint64_t value = 0;

    static FogGeneration fresh();
    friend bool operator==(FogGeneration, FogGeneration) = default;
};

// A map point that may reveal its area when a game starts.
struct RevealPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t radius = 0;   // tiles revealed around the point
    std::uint8_t reveals = 0;  // non-zero: reveal at the start of a game
};

struct Fog {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Tile (x, y) is bit i = x + y * width: bit i % 64 of word i / 64. Words
    // missing from the end read as unexplored.
    std::vector<std::uint64_t> bits;
    // When false every tile inside the map counts as explored (bits are still set).
    bool enabled = true;
    FogGeneration generation;

    bool explored(std::int32_t x, std::int32_t y) const;
    // Whether some explored tile inside the map lies in the square window of
    // half-size k around (x, y); false for k < 0.
    bool explored_near(std::int32_t x, std::int32_t y, std::int32_t k) const;
    // Explores one tile. True when it was unexplored and the fog is enabled.
    bool mark(std::int32_t x, std::int32_t y);
    // Explores the stamp of the radius (clamped to 0..24) around (x, y). True
    // when some tile was newly explored and the fog is enabled.
    bool reveal(std::int32_t x, std::int32_t y, std::int32_t radius);

  private:
    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    bool bit(std::int32_t x, std::int32_t y) const;
    // Sets a bit; true when it was clear.
    bool set(std::int32_t x, std::int32_t y);
};

// Saved as {"w":…,"h":…,"enabled":…,"bits":[…]} (also read as an array of
// the four values); the generation is not saved, and a fog read back gets a
// fresh one.
void to_json(record::Writer& out, const Fog& fog);
bool from_json(record::Reader& in, Fog& fog);

// The fog of a new game on `map`: nothing explored, then (when enabled) the
// points that reveal at the start, in order.
Fog for_scenario(const map::TileMap& map, std::span<const RevealPoint> points, bool enabled);
// The same with the reveal points of an older-game map (none without one).
Fog for_scenario(const map::TileMap& map, const ka::kam::Scenario* scenario, bool enabled);

struct Offset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

inline constexpr std::size_t STAMPS = 49;
inline constexpr std::int32_t MAX_RADIUS = 24;

// Stamp n (0..48): a filled disc of radius n / 2 tiles with a softened rim, as
// tile offsets row by row. Built once, on first use.
std::span<const Offset> stamp(std::size_t n);
// Computes stamp n afresh.
std::vector<Offset> build_stamp(std::size_t n);

}  // namespace rules::fog
