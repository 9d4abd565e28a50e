// The road bake: the road cells (code 4) of a map traced into chains,
// smoothed so that each chain stays inside its road cells, cut into line
// segments and rasterised as the distance to the nearest centreline, k
// pixels a cell (the `Paths` texture). Also the safe-cell bytes of the
// `Bank` texture. Positions are in cells; cell (x, y) covers [x, x + 1) x
// [y, y + 1).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ui::terrain::road_bake {

// A point of a chain and its position along the chain in chain points.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float t = 0.0f;
    bool operator==(const Point&) const = default;
};

// A line from a to b carrying the t of its first point.
struct Segment {
    float ax = 0.0f;
    float ay = 0.0f;
    float bx = 0.0f;
    float by = 0.0f;
    float t = 0.0f;
    bool operator==(const Segment&) const = default;
};

struct Chain {
    std::vector<Point> points;
    bool closed = false;
    bool operator==(const Chain&) const = default;
};

// One road mask with its size: 1 on road cells, w x h row by row.
struct Mask {
    std::span<const std::uint8_t> cells;
    std::int32_t w = 0;
    std::int32_t h = 0;
};

struct PathBake {
    std::vector<std::uint8_t> raster;  // (w k) x (h k) bytes, row by row
    std::uint32_t k = 0;
};

// The largest side that is baked.
inline constexpr std::int32_t MOST = 1024;

// The distance raster of a map's roads; none when a side is 0 or above
// 1024 or the bytes are not w x h.
std::optional<PathBake> bake_for_map(std::span<const std::uint8_t> cells, std::int32_t w,
                                     std::int32_t h);

// Smooths one chain of road centres and appends what it makes of it: the
// chain smoothed, its raw centres, or its parts fitted one by one.
void fit(std::span<const std::array<float, 2>> centres, bool closed, const Mask& road,
         std::vector<Chain>& out);

std::vector<Segment> segments(std::span<const Point> points, bool closed);

// One Chaikin corner-cutting pass; `n` raises t on the pair that wraps.
std::vector<Point> smooth(std::span<const Point> points, bool closed, float n);

// Distance from (qx, qy) to the segment.
float distance(float qx, float qy, const Segment& s);

// What the raster reads besides the segments.
// Per-cell lists are one array with the offsets of the cells' runs (w h + 1).
struct Raster {
    std::span<const Segment> segments;
    std::span<const std::uint32_t> bins;     // segment indices, by cell
    std::span<const std::uint32_t> bins_at;  // where each cell's run starts
    std::span<const std::uint8_t> wide;      // per cell
    std::span<const std::uint8_t> near;      // per cell
    std::span<const Segment> outline;        // wide cells' border edges, by cell
    std::span<const std::uint32_t> outline_at;
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::uint32_t k = 0;
};
std::vector<std::uint8_t> bake_paths(const Raster& in);

// Per cell 255, or 0 when a cell of its 3 x 3 block inside the map is water,
// lava, impassable swamp or impassable snowdrifts (whole bytes); empty when
// the bytes are not w x h.
std::vector<std::uint8_t> safe_cells(std::span<const std::uint8_t> cells, std::int32_t w,
                                     std::int32_t h);

// The traced chains (before fitting) of a map, for the bake's tests.
std::vector<Chain> trace(std::span<const std::uint8_t> cells, std::int32_t w, std::int32_t h);

}  // namespace ui::terrain::road_bake
