/*
 * Scatters decorations in stages: masks of the taken tiles first, then the shore clusters, then
 * one placement walk over the map in row order. Each random value is a hash of the map, a tile and
 * a stream number, not the next number of a running generator, so skipping a tile does not disturb
 * the others. The same map and density therefore give the same list. Placement reads the masks but
 * does not write them, so a placed decoration does not influence later tiles.
 */
#include "ui/map/scene/decor/scatter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/world/footprint.h"

namespace ui::world_view::decor {

namespace {

using rules::map::MapObject;
using u64 = std::uint64_t;

constexpr u64 C1 = 0xff51afd7ed558ccdULL;
constexpr u64 C2 = 0xc4ceb9fe1a85ec53ULL;
constexpr u64 GAMMA = 0x9e3779b97f4a7c15ULL;
constexpr u64 FNV_BASIS = 0xcbf29ce484222325ULL;
constexpr u64 FNV_PRIME = 1099511628211ULL;

constexpr std::array<std::uint8_t, 6> FOREST{48, 49, 50, 168, 169, 170};
constexpr std::array<std::uint8_t, 5> DARK_FOREST{180, 181, 182, 183, 184};
constexpr std::array<std::uint8_t, 4> SCRUB{109, 111, 115, 116};
constexpr std::array<std::uint8_t, 6> SHORE{60, 61, 62, 63, 64, 65};
constexpr std::array<std::uint8_t, 5> LONE{2, 3, 4, 5, 6};
constexpr std::array<float, 3> CHANCE{1.0f, 0.45f, 0.2f};

constexpr std::uint8_t TREE = 9;
constexpr std::uint8_t GROUND_SCRUB = 10;

// Folds the high bits into the low ones between multiplications, which by themselves carry only
// upwards. Applied twice it gives z back, since a shift by 66 leaves nothing.
u64 xs(u64 z) {
    return z ^ (z >> 33);
}
// The top 24 bits as a value in [0, 1), exact in a float.
float top(u64 z) {
    // The largest input gives 16777215 / 16777216, so the result stays below 1 and a chance of 1.0
    // passes on every draw.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}
u64 lattice_key(u64 x, u64 y) {
    return C2 * xs(C1 * (((x << 32) + y) ^ (x >> 1)));
}

// Maps 0, 0.5 and 1 to themselves with a flat slope at both ends, so neighbouring noise cells join
// without a crease.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// With the water codes below 3, these four tests split the codes 0 to 15 without overlap; a code
// moved between them must leave its old test.
bool never_decor(std::uint8_t code) {
    return code == 3 || code == 4 || code == 9 || code == 15;
}
bool forest_ground(std::uint8_t code) {
    return code == 5 || code == 6;
}
bool scrub_ground(std::uint8_t code) {
    return code == 7 || code == 11 || code == 13;
}
bool open_ground(std::uint8_t code) {
    return code == 8 || code == 10 || code == 12 || code == 14;
}

template <std::size_t N>
std::uint8_t pick(const std::array<std::uint8_t, N>& set, float u) {
    // With six entries u = 0.5 gives index 3. The min holds the index inside the set should the
    // float product reach N.
    const auto i = static_cast<std::size_t>(std::floor(u * static_cast<float>(N)));
    return set[std::min(i, N - 1)];
}

// One byte per tile of the map; writes outside it are ignored.
class Mask {
  public:
    // The sides are widened before the multiplication so that the product does not overflow 32
    // bits. They must not be negative; build returns before this for such a map.
    Mask(std::int32_t w, std::int32_t h)
        : w_(w), h_(h), bytes_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    bool inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < w_ && y < h_;
    }
    void set(std::int64_t x, std::int64_t y) {
        if (inside(x, y)) bytes_[at(x, y)] = 1;
    }
    // A tile outside the map reads as unset, so scans over neighbours need no bounds test of their
    // own.
    bool operator()(std::int64_t x, std::int64_t y) const {
        return inside(x, y) && bytes_[at(x, y)] != 0;
    }

  private:
    std::size_t at(std::int64_t x, std::int64_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
               static_cast<std::size_t>(x);
    }
    std::int32_t w_;
    std::int32_t h_;
    std::vector<std::uint8_t> bytes_;
};

// The random streams of one map, read at one tile at a time.
class Streams {
  public:
    explicit Streams(u64 hash) : h_(hash) {}
    // Must be called for a tile before u or p is read there; both use the key kept here. The noise
    // takes its tile as arguments and ignores that key.
    void at(std::int32_t x, std::int32_t y) {
        t_ = lattice_key(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
    float u(u64 k) const { return top(C2 * xs(C1 * (xs(stream(k)) ^ t_))); }
    // Gives the same value as u for the same k, because xs distributes over xor and undoes itself.
    // Two draws meant to be independent therefore need different stream numbers, even when one
    // goes through u and the other through p.
    float p(u64 k) const { return top(C2 * xs(C1 * xs(h_ ^ t_ ^ (t_ >> 33) ^ (k * GAMMA)))); }
    // Value noise of stream k at the tile (x, y).
    float noise(u64 k, float scale, std::int32_t x, std::int32_t y) const {
        // The offsets move the samples off the lattice corners. For x = 7 and a scale of 1/4, fx
        // is 1.8425: lattice column 1, with smooth(0.8425), about 0.93, as the weight of column 2.
        const float fx = (static_cast<float>(x) + 0.37f) * scale;
        const float fy = (static_cast<float>(y) + 0.61f) * scale;
        const float fi = std::floor(fx);
        const float fj = std::floor(fy);
        const float sx = smooth(fx - fi);
        const float sy = smooth(fy - fj);
        const auto i = static_cast<u64>(static_cast<std::int64_t>(fi));
        const auto j = static_cast<u64>(static_cast<std::int64_t>(fj));
        return lerp(lerp(value(k, i, j), value(k, i + 1, j), sx),
                    lerp(value(k, i, j + 1), value(k, i + 1, j + 1), sx), sy);
    }

  private:
    u64 stream(u64 k) const { return h_ ^ (k * GAMMA); }
    float value(u64 k, u64 i, u64 j) const {
        return top(C2 * xs(C1 * (xs(stream(k)) ^ lattice_key(i, j))));
    }
    u64 h_;
    u64 t_ = 0;
};

// Hashes the size and the ground codes only. Adding an object or a place changes the masks but
// leaves the random values of the tiles as they were.
u64 map_hash(const rules::map::TileMap& map) {
    u64 h = FNV_BASIS ^ (static_cast<u64>(static_cast<std::uint32_t>(map.width)) << 32) ^
            static_cast<u64>(static_cast<std::uint32_t>(map.height));
    for (const std::uint8_t b : map.codes) {
        h ^= b;
        h *= FNV_PRIME;
    }
    return h;
}

MapObject record(std::int32_t x, std::int32_t y, std::uint8_t kind, std::uint8_t number, float ox,
                 float oy, float phase) {
    MapObject o;
    o.x = x;
    o.y = y;
    o.kind = kind;
    o.number = number;
    o.dx = static_cast<std::int32_t>(std::floor(ox * 20.0f)) + 6;
    o.dy = static_cast<std::int32_t>(std::floor(oy * 11.0f));
    o.phase = static_cast<std::int32_t>(std::floor(phase * 1000.0f));
    return o;
}

}  // namespace

std::vector<MapObject> build(const rules::game::Game& game, float density) {
    const rules::map::TileMap& map = game.world.map;
    const std::int32_t w = map.width;
    const std::int32_t h = map.height;
    std::vector<MapObject> out;
    // Written as a negated comparison so that a NaN density also returns the empty list.
    if (w <= 0 || h <= 0 || !(density > 0.0f)) return out;

    // 1. The masks.
    Mask blocked(w, h), trees(w, h), water(w, h), clear(w, h);
    for (const MapObject& o : map.objects) {
        if (o.kind >= 1 && o.kind <= 8) {
            // The tens of the number are the side of a square reaching from the anchor towards
            // lower x and y. Number 23 at (10, 10) blocks columns 9 to 10 and rows 9 to 10; a
            // number below 10 blocks nothing.
            const std::int32_t side = o.number / 10;
            for (std::int32_t j = 0; j < side; ++j)
                for (std::int32_t i = 0; i < side; ++i)
                    blocked.set(std::int64_t{o.x} - i, std::int64_t{o.y} - j);
        } else {
            blocked.set(o.x, o.y);
        }
        // Holds the map's own objects only; the lone trees below look for these next to them.
        if (o.kind == 9 || o.kind == 11) trees.set(o.x, o.y);
    }
    // Keeps decorations off the cell and its eight neighbours, where the blocked mask covers just
    // the cell itself.
    const auto clear_around = [&](std::int64_t x, std::int64_t y) {
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) clear.set(x + dx, y + dy);
    };
    for (const rules::world::Location& place : game.world.locations) {
        if (place.size.first < 1 || place.size.second < 1) continue;
        for (const rules::map::Tile cell : rules::world::Footprint::of(place).cells()) {
            blocked.set(cell.x, cell.y);
            clear_around(cell.x, cell.y);
        }
    }
    for (const rules::world::Army& army : game.world.armies) {
        const rules::map::Tile t = army.tile(map);
        blocked.set(t.x, t.y);
    }
    const rules::map::Tile hero = rules::game::tile(game);
    blocked.set(hero.x, hero.y);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t code = map.surface(x, y);
            if (code < 3) water.set(x, y);
            if (code == 4) clear_around(x, y);
        }

    // 2. The map's streams.
    Streams s(map_hash(map));
    const auto neighbour_in = [&](const Mask& mask, std::int32_t x, std::int32_t y) {
        for (const rules::map::Tile n : rules::map::Grid::neighbours(map.grid, x, y))
            if (mask(n.x, n.y)) return true;
        return false;
    };
    const auto open_tile = [&](std::int32_t x, std::int32_t y) {
        return !clear(x, y) && !water(x, y) && !blocked(x, y) && !never_decor(map.surface(x, y));
    };

    // 4. Shore clusters, all of them before placing anything.
    Mask cluster(w, h);
    // Density 1 keeps 80 percent of the candidate shore tiles; from 1.25 upwards all of them stay.
    const float thinning = std::min(0.8f * density, 1.0f);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // A cluster tile is open land touching water. The noise groups such tiles into
            // stretches and the stream value thins them out. The mask must be complete before
            // placement, which also counts neighbours later in row order.
            if (!open_tile(x, y) || !neighbour_in(water, x, y)) continue;
            s.at(x, y);
            if (s.noise(104, 1.0f / 3.0f, x, y) > 0.5f && s.u(112) < thinning) cluster.set(x, y);
        }

    // 5. Placement, in row order.
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            if (!open_tile(x, y)) continue;
            s.at(x, y);
            const std::uint8_t code = map.surface(x, y);
            int count = 0;
            if (forest_ground(code)) {
                // Noise of 0.5 or less grows nothing and 0.8 or more gives the full 0.7 * density.
                // At density 1 a noise of 0.65 gives f = 0.35, so the three draws succeed with
                // chances 0.35, 0.1575 and 0.07.
                const float d = s.noise(101, 1.0f / 5.0f, x, y);
                const float f = std::min(
                    smooth(std::clamp((d - 0.5f) / 0.3f, 0.0f, 1.0f)) * 0.7f * density, 1.0f);
                const float dark = s.noise(102, 1.0f / 2.0f, x, y);
                for (u64 m = 0; m < 3; ++m) {
                    // The draws are independent: the second or third tree may stand where the
                    // first failed.
                    if (!(s.u(16 + m) < std::min(CHANCE[m] * f, 1.0f))) continue;
                    const bool shaded = dark > 0.6f && s.u(32 + m) < 0.75f;
                    const std::uint8_t number =
                        shaded ? pick(DARK_FOREST, s.u(48 + m)) : pick(FOREST, s.u(48 + m));
                    out.push_back(
                        record(x, y, TREE, number, s.u(64 + m), s.u(80 + m), s.p(96 + m)));
                    ++count;
                }
            }
            if (scrub_ground(code)) {
                // The chance climbs from 0 at noise 0.5 to 0.35 * density at 0.75 and above. At
                // density 3 that would be 1.05, hence the cap below.
                const float g = smooth(std::clamp((s.noise(103, 1.0f / 4.0f, x, y) - 0.5f) * 4.0f,
                                                  0.0f, 1.0f)) *
                                0.35f * density;
                if (s.p(144) < std::min(g, 1.0f)) {
                    MapObject o;
                    o.x = x;
                    o.y = y;
                    o.kind = GROUND_SCRUB;
                    o.number = pick(SCRUB, s.p(55));
                    out.push_back(o);
                    count = 1;
                }
            }
            // Three decorations are the limit of a tile, counting those of the forest step.
            if (cluster(x, y) && count < 3) {
                int clustered = 0;
                for (std::int32_t dy = -1; dy <= 1; ++dy)
                    for (std::int32_t dx = -1; dx <= 1; ++dx)
                        clustered += cluster(x + dx, y + dy) ? 1 : 0;
                // The count includes the tile itself, so 2 means at least one neighbour in the
                // cluster; a single shore tile stays bare.
                if (clustered >= 2) {
                    out.push_back(
                        record(x, y, TREE, pick(SHORE, s.u(52)), s.u(64), s.u(80), s.p(96)));
                    ++count;
                    if (count < 3 && s.p(113) < 0.5f) {
                        out.push_back(
                            record(x, y, TREE, pick(SHORE, s.u(53)), s.u(65), s.u(81), s.p(97)));
                        ++count;
                    }
                }
            }
            // Runs last and so leaves count alone. Ground of another kind than open qualifies only
            // beside a tree of the map, and scrub ground not at all. The chance is 3 percent at
            // density 1 and 9 percent at 3.
            if (count < 3 && !scrub_ground(code) &&
                (open_ground(code) || neighbour_in(trees, x, y)) &&
                s.p(128) < std::min(0.03f * density, 1.0f))
                out.push_back(record(x, y, TREE, pick(LONE, s.p(56)), s.u(64), s.u(80), s.p(96)));
        }
    return out;
}

}  // namespace ui::world_view::decor
