/*
 * Keeps the explored tiles as a bit set and gives each change a new generation number. mark and
 * reveal check the map's bounds and then go through set, which reports whether a bit was really
 * new; only then is a generation drawn. reveal takes its tiles from a table of precomputed discs,
 * shared by all fogs. The for_scenario functions build a starting fog by the same route, and a fog
 * read back also draws a new generation.
 */
#include "rules/map/fog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "base/num.h"
#include "base/panic.h"
#include "ka/kam.h"
#include "record/record.h"
#include "rules/map/map.h"

namespace rules::fog {

namespace {

// Starts at 1, so that the 0 of a default FogGeneration is not handed out.
std::atomic<std::uint64_t> GENERATIONS{1};

// Works in 64 bits so that large maps do not overflow. Coordinates must not be negative. At width
// 100, tile (5, 2) is bit 205: word 3, bit 13.
std::uint64_t bit_index(std::int32_t width, std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(x) +
           static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(width);
}

}  // namespace

FogGeneration FogGeneration::fresh() {
    return {GENERATIONS.fetch_add(1)};
}

bool Fog::bit(std::int32_t x, std::int32_t y) const {
    const std::uint64_t i = bit_index(width, x, y);
    const std::uint64_t word = i / 64;
    if (word >= bits.size()) return false;
    return (bits[word] >> (i % 64)) & 1u;
}

bool Fog::set(std::int32_t x, std::int32_t y) {
    const std::uint64_t i = bit_index(width, x, y);
    const std::uint64_t word = i / 64;
    if (word >= bits.size()) bits.resize(word + 1, 0);  // a short saved list grows on a write
    const std::uint64_t m = std::uint64_t{1} << (i % 64);
    if (bits[word] & m) return false;
    bits[word] |= m;
    return true;
}

bool Fog::explored(std::int32_t x, std::int32_t y) const {
    // Has to come before the bit lookup: x equal to width would otherwise read the first tile of
    // the next row.
    if (!inside(x, y)) return false;
    return !enabled || bit(x, y);
}

bool Fog::explored_near(std::int32_t x, std::int32_t y, std::int32_t k) const {
    if (k < 0) return false;
    // The sums are made in 64 bits, as x + k may not fit in 32, and are then cut to the map. A
    // window wholly off the map ends up with its bounds crossed.
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t{x} - k, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + k, std::int64_t{width} - 1);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{y} - k, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + k, std::int64_t{height} - 1);
    if (x0 > x1 || y0 > y1) return false;
    if (!enabled) return true;
    for (std::int64_t ty = y0; ty <= y1; ++ty) {
        for (std::int64_t tx = x0; tx <= x1; ++tx) {
            if (bit(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty))) return true;
        }
    }
    return false;
}

bool Fog::mark(std::int32_t x, std::int32_t y) {
    // Marking a known tile again keeps the generation, so caches stay valid. With the fog disabled
    // a new bit still changes it, though the result is false.
    if (!inside(x, y) || !set(x, y)) return false;
    generation = FogGeneration::fresh();
    return enabled;
}

bool Fog::reveal(std::int32_t x, std::int32_t y, std::int32_t radius) {
    const auto r = static_cast<std::size_t>(std::clamp(radius, 0, MAX_RADIUS));
    bool any = false;
    // Stamps are numbered in half tiles, so radius 24 uses stamp 48, the last one. Radius 0 gives
    // the tile itself and radius 1 a block of 3 x 3.
    for (const Offset& o : stamp(2 * r)) {
        const std::int64_t tx = std::int64_t{x} + o.dx;
        const std::int64_t ty = std::int64_t{y} + o.dy;
        // set does not check bounds, and a tile past the right edge would land in the next row.
        if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
        if (set(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty))) {
            generation = FogGeneration::fresh();
            any = true;
        }
    }
    return any && enabled;
}

Fog for_scenario(const map::TileMap& map, std::span<const RevealPoint> points, bool enabled) {
    Fog fog;
    fog.width = map.width;
    fog.height = map.height;
    if (map.width > 0 && map.height > 0) {
        // The index of the tile just past the last row is the number of tiles, rounded up here to
        // whole words: 100 tiles take 2 words.
        fog.bits.assign((bit_index(map.width, 0, map.height) + 63) / 64, 0);
    }
    fog.enabled = enabled;
    fog.generation = FogGeneration::fresh();
    if (enabled) {
        for (const RevealPoint& p : points) {
            // A radius of 0 is skipped here, although reveal itself would explore the centre tile.
            if (p.reveals != 0 && p.radius > 0) fog.reveal(p.x, p.y, p.radius);
        }
    }
    return fog;
}

Fog for_scenario(const map::TileMap& map, const ka::kam::Scenario* scenario, bool enabled) {
    std::vector<RevealPoint> points;
    if (scenario) {
        for (const ka::kam::Point& p : scenario->points) {
            // Filled by position: active lands in reveals, so the field order of RevealPoint
            // matters.
            points.push_back({p.x, p.y, p.radius, p.active});
        }
    }
    return for_scenario(map, points, enabled);
}

namespace {

constexpr auto FOG =
    record::table<Fog>("Fog", record::key("w", &Fog::width), record::key("h", &Fog::height),
                       record::key("enabled", &Fog::enabled), record::key("bits", &Fog::bits));

}  // namespace

void to_json(record::Writer& out, const Fog& fog) {
    FOG.write(out, fog);
}

bool from_json(record::Reader& in, Fog& fog) {
    if (!FOG.read(in, fog)) return false;
    fog.generation = FogGeneration::fresh();
    return true;
}

std::vector<Offset> build_stamp(std::size_t n) {
    base::check(n < STAMPS, "fog stamp out of range");
    std::vector<Offset> out;
    auto coverage = [&](float a, float b) {
        const float d = std::sqrt(a * a + b * b);
        // Distances are in half tiles. Coverage is 15 up to distance n, 7 at n + 1 and 0 from n +
        // 2 on, which makes the soft rim.
        const double c =
            base::round_half_even(15.0 - 8.0 * (static_cast<double>(d) - static_cast<double>(n)));
        return std::clamp(base::sat_cast<std::int32_t>(c), 0, 15);
    };
    // This box holds even the largest stamp: at n = 48 a tile 25 steps out along an axis would sum
    // to only 6.
    for (std::int32_t dy = -MAX_RADIUS; dy <= MAX_RADIUS; ++dy) {
        for (std::int32_t dx = -MAX_RADIUS; dx <= MAX_RADIUS; ++dx) {
            const float cx = static_cast<float>(2 * dx);
            const float cy = static_cast<float>(2 * dy);
            const std::int32_t sum =
                coverage(cx - 0.5f, cy - 0.5f) + coverage(cx + 0.5f, cy - 0.5f) +
                coverage(cx - 0.5f, cy + 0.5f) + coverage(cx + 0.5f, cy + 0.5f);
            // Four samples of up to 15 each give at most 60, so a tile belongs to the disc from 35
            // percent coverage.
            if (sum >= 21) out.push_back({dx, dy});
        }
    }
    return out;
}

std::span<const Offset> stamp(std::size_t n) {
    base::check(n < STAMPS, "fog stamp out of range");
    // A static local is initialised once even when threads arrive together, and the returned spans
    // stay valid because the table is not changed afterwards.
    static const std::array<std::vector<Offset>, STAMPS> TABLE = [] {
        std::array<std::vector<Offset>, STAMPS> t;
        for (std::size_t i = 0; i < STAMPS; ++i) t[i] = build_stamp(i);
        return t;
    }();
    return TABLE[n];
}

}  // namespace rules::fog
