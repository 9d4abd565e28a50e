/*
 * Turns the road cells of a map into a raster of bytes that grow with the distance from the road's
 * course, 255 at one cell or more. `network` finds the links between road cells, and `walk`
 * follows each link once and yields chains of cell centres, which `trace` returns as they are.
 * `bake_for_map` goes on: `fit` smooths the chains, their segments are sorted into bins per cell,
 * and `bake_paths` measures each pixel against its own cell's bin. Areas at least two cells wide
 * and high are measured from their outline instead. `safe_cells` stands apart and works on the
 * cell bytes alone.
 */
#include "ui/map/ground/road_bake.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ui::terrain::road_bake {
namespace {

constexpr std::uint8_t ROAD = 4;

// East, south, west, north, then the diagonals south-east, south-west,
// north-west, north-east (y grows southwards).
constexpr std::int32_t DX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
// The index of a direction is also its bit in `Network::bits` and in the `used` marks of `walk`,
// and `opposite` does arithmetic on it, so this order cannot change alone.
constexpr std::int32_t DY[8] = {0, 1, 0, -1, 1, 1, -1, -1};

constexpr int opposite(int d) {
    // Flipping bit 1 turns east (0) into west (2) and south (1) into north (3). For diagonals the
    // same is done on the low two bits: south-east (4) becomes north-west (6), south-west (5)
    // north-east (7).
    return d < 4 ? d ^ 2 : ((d & 3) ^ 2) | 4;
}

bool fits(std::size_t size, std::int32_t w, std::int32_t h) {
    // The product is taken in 64 bits, so large sides cannot wrap round to a matching size.
    return w > 0 && h > 0 && static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) == size;
}

// The road network of a map: the masks, links and nodes.
struct Network {
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::vector<std::uint8_t> road;
    // 1 for a cell that belongs to at least one 2 x 2 block made of road only.
    std::vector<std::uint8_t> wide;
    // The links of a road cell, one bit per direction; 0 for other cells. A link is always set at
    // both of its ends.
    std::vector<std::uint8_t> bits;
    // 1 where chains start and end: dead ends, junctions, lone cells and wide cells.
    std::vector<std::uint8_t> node;

    std::size_t at(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x);
    }
    bool road_at(std::int32_t x, std::int32_t y) const {
        // Cells outside the map count as no road, so callers may ask for neighbours across the
        // border. The bounds are tested before `at` is used as an index.
        return x >= 0 && y >= 0 && x < w && y < h && road[at(x, y)] != 0;
    }
};

Network network(std::span<const std::uint8_t> cells, std::int32_t w, std::int32_t h) {
    Network n;
    n.w = w;
    n.h = h;
    const std::size_t count = cells.size();
    n.road.resize(count);
    n.wide.assign(count, 0);
    n.bits.assign(count, 0);
    n.node.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) n.road[i] = cells[i] == ROAD ? 1 : 0;
    // Each 2 x 2 window marks all four of its cells. This has to be finished for the whole map
    // before the next loop, which reads `wide` to choose the nodes.
    for (std::int32_t y = 0; y + 1 < h; ++y) {
        for (std::int32_t x = 0; x + 1 < w; ++x) {
            if (n.road[n.at(x, y)] && n.road[n.at(x + 1, y)] && n.road[n.at(x, y + 1)] &&
                n.road[n.at(x + 1, y + 1)]) {
                n.wide[n.at(x, y)] = n.wide[n.at(x + 1, y)] = n.wide[n.at(x, y + 1)] =
                    n.wide[n.at(x + 1, y + 1)] = 1;
            }
        }
    }
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = n.at(x, y);
            if (!n.road[i]) continue;
            std::uint8_t b = 0;
            for (int d = 0; d < 4; ++d) {
                if (n.road_at(x + DX[d], y + DY[d])) b |= static_cast<std::uint8_t>(1u << d);
            }
            // A diagonal counts only when neither cell beside it is road. With road at (0, 0), (1,
            // 0) and (1, 1), the corner (1, 0) already joins the other two; a diagonal as well
            // would make a triangle and turn all plain corners into junctions. Both ends test the
            // same two side cells, so they agree on the link.
            for (int d = 4; d < 8; ++d) {
                const bool side_x = n.road_at(x + DX[d], y);
                const bool side_y = n.road_at(x, y + DY[d]);
                if (n.road_at(x + DX[d], y + DY[d]) && !side_x && !side_y)
                    b |= static_cast<std::uint8_t>(1u << d);
            }
            n.bits[i] = b;
            // Two links mean the road just passes through. Any other count, or a wide cell, makes
            // a node.
            n.node[i] = std::popcount(b) != 2 || n.wide[i] ? 1 : 0;
        }
    }
    return n;
}

std::array<float, 2> centre(std::int32_t x, std::int32_t y) {
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

Chain chain_of(const std::vector<std::array<float, 2>>& centres, bool closed) {
    Chain c;
    c.closed = closed;
    c.points.reserve(centres.size());
    // A point's `t` is its index in the chain.
    for (std::size_t i = 0; i < centres.size(); ++i)
        c.points.push_back({centres[i][0], centres[i][1], static_cast<float>(i)});
    return c;
}

// The walks of both passes, each chain handed to `take` as traced.
template <class Take>
void walk(const Network& n, Take&& take) {
    // One bit per direction and cell, set at both ends of a link once it is walked, so that no
    // link is traced twice.
    std::vector<std::uint8_t> used(n.road.size(), 0);
    std::vector<std::array<float, 2>> chain;
    // An upper bound on the steps of one walk, which ends it even if neither a node nor the start
    // is met.
    const std::size_t guard = n.road.size() + 1;
    // Marks the link from (x, y) in direction d at both ends and steps.
    auto step = [&](std::int32_t& x, std::int32_t& y, int d) {
        used[n.at(x, y)] |= static_cast<std::uint8_t>(1u << d);
        x += DX[d];
        y += DY[d];
        used[n.at(x, y)] |= static_cast<std::uint8_t>(1u << opposite(d));
    };
    // The way out of a cell reached by direction `in`.
    auto leave = [&](std::uint8_t bits, int in) {
        const int back = opposite(in);
        // A cell between nodes has two links, so the one that does not lead back is the way on.
        for (int d = 0; d < 8; ++d) {
            if (d != back && (bits & (1u << d))) return d;
        }
        return back;
    };
    // Walks on from (x, y), reached by `in`, to a node or back to `start`.
    auto follow = [&](std::int32_t x, std::int32_t y, int in, std::size_t start, bool loop) {
        for (std::size_t steps = 0; steps < guard; ++steps) {
            const std::size_t i = n.at(x, y);
            // Tested before the point is added, so a closed chain does not repeat its first point.
            // The first pass passes `loop` as false, and a road that returns to its own node ends
            // with that node's centre a second time, as an open chain.
            if (loop && i == start) return;
            chain.push_back(centre(x, y));
            if (n.node[i]) return;
            const int d = leave(n.bits[i], in);
            step(x, y, d);
            in = d;
        }
    };
    // Chains from nodes come first. They use up every link that can be reached from a node, which
    // leaves only rings without nodes to the second pass.
    for (std::int32_t y = 0; y < n.h; ++y) {
        for (std::int32_t x = 0; x < n.w; ++x) {
            const std::size_t s = n.at(x, y);
            if (!n.road[s] || !n.node[s]) continue;
            if (n.bits[s] == 0) {
                // A road cell without links still gives a chain, of a single point.
                take(chain_of({centre(x, y)}, false));
                continue;
            }
            for (int d = 0; d < 8; ++d) {
                // A chain between two nodes is met again from its far end, where its last link is
                // already marked.
                if (!(n.bits[s] & (1u << d)) || (used[s] & (1u << d))) continue;
                chain.assign(1, centre(x, y));
                std::int32_t cx = x;
                std::int32_t cy = y;
                step(cx, cy, d);
                follow(cx, cy, d, s, false);
                take(chain_of(chain, false));
            }
        }
    }
    for (std::int32_t y = 0; y < n.h; ++y) {
        for (std::int32_t x = 0; x < n.w; ++x) {
            const std::size_t s = n.at(x, y);
            if (!n.road[s] || n.node[s]) continue;
            // A link still unused here lies on a ring without nodes. Four cells in a diamond, (1,
            // 0), (2, 1), (1, 2) and (0, 1), are started at (1, 0), the first in row order, and
            // give one closed chain of four points.
            const std::uint8_t open = n.bits[s] & static_cast<std::uint8_t>(~used[s]);
            if (open == 0) continue;
            const int d = std::countr_zero(open);
            chain.assign(1, centre(x, y));
            std::int32_t cx = x;
            std::int32_t cy = y;
            step(cx, cy, d);
            follow(cx, cy, d, s, true);
            take(chain_of(chain, true));
        }
    }
}

inline float dist(float qx, float qy, const Segment& s) {
    const float ex = s.bx - s.ax;
    const float ey = s.by - s.ay;
    const float len2 = ex * ex + ey * ey;
    float f = 0.0f;
    // The nearest point is held between the segment's ends. A segment of length zero, as a lone
    // cell gives, keeps f = 0 and measures to its point without a division by zero.
    if (len2 > 0.0f) f = std::clamp(((qx - s.ax) * ex + (qy - s.ay) * ey) / len2, 0.0f, 1.0f);
    const float dx = qx - (s.ax + f * ex);
    const float dy = qy - (s.ay + f * ey);
    return std::sqrt(dx * dx + dy * dy);
}

Point lerp(const Point& a, const Point& b, float f) {
    // `t` is blended along with the position, so a smoothed point still tells which part of the
    // chain it came from.
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.t + f * (b.t - a.t)};
}

// The index of the first failing test point, or none.
std::optional<std::size_t> fidelity(const std::vector<Point>& chain,
                                    const std::vector<Segment>& segs, bool closed) {
    const std::size_t n = chain.size();
    const float fn = static_cast<float>(n);
    // The ends of an open chain are not tested, because `smooth` keeps them in place. A failing
    // index therefore always lies strictly inside an open chain, which `fit` needs for its split.
    std::size_t first = closed ? 0 : 1;
    std::size_t last = closed ? n : (n >= 2 ? n - 1 : 0);
    for (std::size_t i = first; i < last; ++i) {
        float best = INFINITY;
        // On a ring `t` wraps at n, so the window is also tried one turn back and one turn ahead.
        // With n = 10 and i = 0, a segment with t = 9.5 is found in the window from 7 to 13.
        const float offsets[3] = {-fn, 0.0f, fn};
        for (int o = closed ? 0 : 1; o < (closed ? 3 : 2); ++o) {
            const float lo = static_cast<float>(i) + offsets[o] - 3.0f;
            const float hi = static_cast<float>(i) + offsets[o] + 3.0f;
            // Only segments whose `t` is within 3 of the point count, so another stretch of the
            // road that happens to pass close by cannot stand in for the point's own. The binary
            // search needs the segments in ascending order of `t`, as `segments` gives them for a
            // smoothed chain.
            auto it = std::lower_bound(segs.begin(), segs.end(), lo,
                                       [](const Segment& s, float v) { return s.t < v; });
            for (; it != segs.end() && it->t <= hi; ++it)
                best = std::min(best, dist(chain[i].x, chain[i].y, *it));
        }
        // Written as a negation so that a point with no segment in its window, where `best` is
        // still infinite, fails too.
        if (!(best <= 0.36f)) return i;
    }
    return std::nullopt;
}

bool contained(const std::vector<Segment>& segs, const Mask& road) {
    for (const Segment& s : segs) {
        const std::int32_t x0 =
            std::max(0, static_cast<std::int32_t>(std::floor(std::min(s.ax, s.bx) - 0.8f)));
        const std::int32_t x1 = std::min(
            road.w, static_cast<std::int32_t>(std::floor(std::max(s.ax, s.bx) + 0.8f)) + 1);
        const std::int32_t y0 =
            std::max(0, static_cast<std::int32_t>(std::floor(std::min(s.ay, s.by) - 0.8f)));
        const std::int32_t y1 = std::min(
            road.h, static_cast<std::int32_t>(std::floor(std::max(s.ay, s.by) + 0.8f)) + 1);
        for (std::int32_t y = y0; y < y1; ++y) {
            for (std::int32_t x = x0; x < x1; ++x) {
                const std::size_t i =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(road.w) +
                    static_cast<std::size_t>(x);
                if (road.cells[i]) continue;
                const auto c = centre(x, y);
                // The curve must stay more than half a cell from the centre of every cell that is
                // not road. A straight diagonal link passes, since the centres beside it are about
                // 0.71 away. Cells outside the map are not looked at.
                if (dist(c[0], c[1], s) <= 0.5f) return false;
            }
        }
    }
    return true;
}

// The smallest distance from q to an outline edge of the 3 x 3 block around
// (cx, cy), at most 1.
float outline_distance(const Raster& in, float qx, float qy, std::int32_t cx, std::int32_t cy) {
    // The start value is also the cap, and it is what a cell deep inside a wide area gets when no
    // edge is near.
    float e = 1.0f;
    for (std::int32_t y = std::max(0, cy - 1); y <= std::min(in.h - 1, cy + 1); ++y) {
        for (std::int32_t x = std::max(0, cx - 1); x <= std::min(in.w - 1, cx + 1); ++x) {
            const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(in.w) +
                                  static_cast<std::size_t>(x);
            for (std::uint32_t j = in.outline_at[c]; j < in.outline_at[c + 1]; ++j)
                e = std::min(e, dist(qx, qy, in.outline[j]));
        }
    }
    return e;
}

std::uint8_t byte_of(float v) {
    // 0.5 becomes 128 (127.5 rounded away from zero); 1 and more become 255.
    return static_cast<std::uint8_t>(
        std::clamp(std::round(std::min(v, 1.0f) * 255.0f), 0.0f, 255.0f));
}

}  // namespace

float distance(float qx, float qy, const Segment& s) {
    return dist(qx, qy, s);
}

std::vector<Point> smooth(std::span<const Point> q, bool closed, float n) {
    const std::size_t m = q.size();
    // Fewer than three points have no corner to cut and come back unchanged.
    if (m < 3) return {q.begin(), q.end()};
    std::vector<Point> out;
    // Each pass cuts the corners by putting points at a quarter and three quarters of every link,
    // but an open chain keeps its two end points, so that chains meeting at a node stay joined.
    // Three points with t = 0, 1, 2 become four with t = 0, 0.75, 1.25, 2.
    if (!closed) {
        out.reserve(2 * m - 2);
        out.push_back(q[0]);
        out.push_back(lerp(q[0], q[1], 0.75f));
        for (std::size_t j = 1; j + 2 < m; ++j) {
            out.push_back(lerp(q[j], q[j + 1], 0.25f));
            out.push_back(lerp(q[j], q[j + 1], 0.75f));
        }
        out.push_back(lerp(q[m - 2], q[m - 1], 0.25f));
        out.push_back(q[m - 1]);
        return out;
    }
    out.reserve(2 * m);
    for (std::size_t j = 0; j < m; ++j) {
        Point b = q[(j + 1) % m];
        // The closing link leads back to the first point, whose `t` is raised by n, the ring's
        // original length, to keep `t` ascending. With n = 4 the last two points get 3.25 and 3.75
        // instead of falling back towards 0.
        if (j == m - 1) b.t += n;
        out.push_back(lerp(q[j], b, 0.25f));
        out.push_back(lerp(q[j], b, 0.75f));
    }
    return out;
}

std::vector<Segment> segments(std::span<const Point> q, bool closed) {
    std::vector<Segment> out;
    if (q.empty()) return out;
    // One point becomes a segment of length zero, so a lone road cell still shows in the raster as
    // a round spot.
    if (q.size() == 1) {
        out.push_back({q[0].x, q[0].y, q[0].x, q[0].y, q[0].t});
        return out;
    }
    const std::size_t m = q.size();
    // A closed chain has one more segment, from the last point back to the first.
    const std::size_t count = closed ? m : m - 1;
    out.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const Point& a = q[j];
        const Point& b = q[(j + 1) % m];
        out.push_back({a.x, a.y, b.x, b.y, a.t});
    }
    return out;
}

void fit(std::span<const std::array<float, 2>> centres, bool closed, const Mask& road,
         std::vector<Chain>& out) {
    const std::size_t n = centres.size();
    std::vector<Point> p;
    p.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        p.push_back({centres[i][0], centres[i][1], static_cast<float>(i)});
    std::optional<std::size_t> failed;
    // Tries the strongest smoothing first and takes the first result that stays close to the cell
    // centres and keeps off the other cells.
    for (int passes = 4; passes >= 1; --passes) {
        std::vector<Point> s = p;
        for (int k = 0; k < passes; ++k) s = smooth(s, closed, static_cast<float>(n));
        const auto segs = segments(s, closed);
        failed = fidelity(p, segs, closed);
        if (!failed && contained(segs, road)) {
            out.push_back({std::move(s), closed});
            return;
        }
    }
    // `failed` now holds the result of the single pass. If the centres were met there, only the
    // containment test stood in the way, and the chain is kept unsmoothed.
    if (!failed) {
        out.push_back({std::move(p), closed});
        return;
    }
    const std::size_t i = *failed;
    if (!closed) {
        // Both halves contain the failing point, which becomes a fixed end of each, so the curve
        // passes right through it. With 8 points and a failure at 3, the parts are 0 to 3 and 3 to
        // 7. Each is shorter than the whole, so the recursion ends.
        fit(centres.subspan(0, i + 1), false, road, out);
        fit(centres.subspan(i), false, road, out);
        return;
    }
    std::vector<std::array<float, 2>> opened;
    opened.reserve(n + 1);
    // A ring is cut open at the failing point, which stands at both ends of the new chain: n + 1
    // points, the first equal to the last. It is then fitted as an open chain.
    for (std::size_t j = 0; j <= n; ++j) opened.push_back(centres[(i + j) % n]);
    fit(opened, false, road, out);
}

std::vector<std::uint8_t> bake_paths(const Raster& in) {
    const std::size_t k = in.k;
    const std::size_t rw = static_cast<std::size_t>(in.w) * k;
    // Each cell covers k x k pixels, and rows run across the whole map.
    std::vector<std::uint8_t> raster(rw * static_cast<std::size_t>(in.h) * k, 255);
    const float fk = static_cast<float>(in.k);
    std::vector<Segment> near_segs;
    for (std::int32_t cy = 0; cy < in.h; ++cy) {
        for (std::int32_t cx = 0; cx < in.w; ++cx) {
            const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(in.w) +
                                  static_cast<std::size_t>(cx);
            const bool wide = in.wide[c] != 0;
            const bool near = in.near[c] != 0;
            // Only segments that reach within a cell of some pixel of the
            // cell: those within 1 + half a diagonal of its centre.
            near_segs.clear();
            if (!wide) {
                const float mx = static_cast<float>(cx) + 0.5f;
                const float my = static_cast<float>(cy) + 0.5f;
                for (std::uint32_t j = in.bins_at[c]; j < in.bins_at[c + 1]; ++j) {
                    const Segment& sg = in.segments[in.bins[j]];
                    if (dist(mx, my, sg) <= 1.7072f) near_segs.push_back(sg);
                }
            }
            // Nothing within a cell: the raster's 255 stands.
            if (!wide && !near && near_segs.empty()) continue;
            for (std::size_t py = 0; py < k; ++py) {
                const float qy =
                    (static_cast<float>(static_cast<std::size_t>(cy) * k + py) + 0.5f) / fk;
                std::uint8_t* row = raster.data() + (static_cast<std::size_t>(cy) * k + py) * rw +
                                    static_cast<std::size_t>(cx) * k;
                for (std::size_t px = 0; px < k; ++px) {
                    const float qx =
                        (static_cast<float>(static_cast<std::size_t>(cx) * k + px) + 0.5f) / fk;
                    float v;
                    if (wide) {
                        // Inside a wide area the value falls from 0.5 at the outline to 0 half a
                        // cell further in. Outside, it rises from 0.5, so the two sides meet at
                        // the border. With k = 8 the pixels next to an edge lie 0.0625 from it and
                        // give 0.4375 (112) inside and 0.5625 (143) outside.
                        v = std::max(0.0f, 0.5f - outline_distance(in, qx, qy, cx, cy));
                    } else {
                        v = 1.0f;
                        // The nearest of the paths and the wide area's border wins, so a path
                        // running into a wide area blends with it.
                        for (const Segment& sg : near_segs) v = std::min(v, dist(qx, qy, sg));
                        if (near)
                            v = std::min(
                                v, std::max(0.0f, outline_distance(in, qx, qy, cx, cy) + 0.5f));
                    }
                    row[px] = byte_of(v);
                }
            }
        }
    }
    return raster;
}

std::vector<Chain> trace(std::span<const std::uint8_t> cells, std::int32_t w, std::int32_t h) {
    std::vector<Chain> out;
    if (!fits(cells.size(), w, h)) return out;
    const Network n = network(cells, w, h);
    walk(n, [&](Chain c) { out.push_back(std::move(c)); });
    return out;
}

std::optional<PathBake> bake_for_map(std::span<const std::uint8_t> cells, std::int32_t w,
                                     std::int32_t h) {
    if (w <= 0 || h <= 0 || w > MOST || h > MOST || !fits(cells.size(), w, h)) return std::nullopt;
    // Larger maps get fewer pixels per cell: a side of 512 cells gives 4096 pixels, one of 513
    // gives 2052.
    const std::uint32_t k = std::max(w, h) <= 512 ? 8 : 4;
    const Network n = network(cells, w, h);
    const Mask road{n.road, w, h};

    std::vector<Chain> fitted;
    std::vector<std::array<float, 2>> centres;
    walk(n, [&](const Chain& c) {
        centres.clear();
        for (const Point& p : c.points) centres.push_back({p.x, p.y});
        fit(centres, c.closed, road, fitted);
    });
    // Runs of collinear segments, as smoothing leaves on straight roads, are
    // joined: the distance to the run is the distance to the joined segment.
    std::vector<Segment> segs;
    for (const Chain& c : fitted) {
        const auto part = segments(c.points, c.closed);
        // Joining never reaches back beyond this index, so segments of different chains stay apart
        // even where they touch. Three centres in a row, smoothed once, give three segments that
        // end up as one.
        const std::size_t first = segs.size();
        for (const Segment& sg : part) {
            if (segs.size() > first) {
                Segment& last = segs.back();
                const float ux = last.bx - last.ax, uy = last.by - last.ay;
                const float vx = sg.bx - sg.ax, vy = sg.by - sg.ay;
                const float cross = ux * vy - uy * vx;
                const float scale = std::abs(ux * vx) + std::abs(uy * vy);
                if (last.bx == sg.ax && last.by == sg.ay && ux * vx + uy * vy > 0.0f &&
                    std::abs(cross) <= 1e-6f * scale) {
                    last.bx = sg.bx;
                    last.by = sg.by;
                    continue;
                }
            }
            segs.push_back(sg);
        }
    }

    const std::size_t count = cells.size();
    // The bins, counted, then filled (one array with an offset per cell).
    std::vector<std::uint32_t> bins_at(count + 1, 0);
    std::vector<std::uint32_t> bins;
    std::vector<std::uint32_t> cursor;
    // Both rounds must visit the same cells for each segment: the first counts the entries, the
    // second writes exactly that many.
    for (int fill = 0; fill < 2; ++fill) {
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const Segment& s = segs[i];
            // The box is one cell larger on each side than the segment, because pixels up to one
            // cell away can get a value below 255 from it.
            const std::int32_t x0 =
                std::max(0, static_cast<std::int32_t>(std::floor(std::min(s.ax, s.bx) - 1.0f)));
            const std::int32_t x1 =
                std::min(w, static_cast<std::int32_t>(std::floor(std::max(s.ax, s.bx) + 1.0f)) + 1);
            const std::int32_t y0 =
                std::max(0, static_cast<std::int32_t>(std::floor(std::min(s.ay, s.by) - 1.0f)));
            const std::int32_t y1 =
                std::min(h, static_cast<std::int32_t>(std::floor(std::max(s.ay, s.by) + 1.0f)) + 1);
            for (std::int32_t y = y0; y < y1; ++y)
                for (std::int32_t x = x0; x < x1; ++x) {
                    const std::size_t c = n.at(x, y);
                    if (fill == 0)
                        ++bins_at[c + 1];
                    else
                        bins[cursor[c]++] = static_cast<std::uint32_t>(i);
                }
        }
        if (fill == 0) {
            // Running sums turn the counts into offsets. Counts of 2, 0 and 3 give 0, 2, 2, 5, so
            // the third cell owns entries 2 to 4. `cursor` starts as a copy and moves on while
            // `bins_at` stays as it is.
            for (std::size_t c = 0; c < count; ++c) bins_at[c + 1] += bins_at[c];
            bins.resize(bins_at[count]);
            cursor.assign(bins_at.begin(), bins_at.end() - 1);
        }
    }

    std::vector<Segment> outline;
    std::vector<std::uint32_t> outline_at(count + 1, 0);
    std::vector<std::uint8_t> near(count, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = n.at(x, y);
            // Set before the test for wide cells, so that every other cell gets an empty range
            // instead of a stale offset.
            outline_at[i] = static_cast<std::uint32_t>(outline.size());
            if (!n.wide[i]) continue;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            auto& edges = outline;
            // Only sides facing a cell that is not road, or the map's border, become edges. Where
            // a narrow road joins the wide area there is none, so no border is drawn across the
            // way in.
            if (!n.road_at(x - 1, y)) edges.push_back({fx, fy, fx, fy + 1.0f, 0.0f});
            if (!n.road_at(x + 1, y)) edges.push_back({fx + 1.0f, fy, fx + 1.0f, fy + 1.0f, 0.0f});
            if (!n.road_at(x, y - 1)) edges.push_back({fx, fy, fx + 1.0f, fy, 0.0f});
            if (!n.road_at(x, y + 1)) edges.push_back({fx, fy + 1.0f, fx + 1.0f, fy + 1.0f, 0.0f});
            // Marks the same 3 x 3 block that `outline_distance` searches, so each cell next to a
            // wide one takes its outline into account.
            for (std::int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (std::int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                    near[n.at(nx, ny)] = 1;
        }
    }

    // The closing offset, read as `outline_at[c + 1]` for the last cell.
    outline_at[count] = static_cast<std::uint32_t>(outline.size());

    PathBake bake;
    bake.k = k;
    // The values are given by position, and `bins` and `bins_at`, like `wide` and `near`, have the
    // same type, so an exchange of the two would still compile.
    bake.raster = bake_paths({segs, bins, bins_at, n.wide, near, outline, outline_at, w, h, k});
    return bake;
}

std::vector<std::uint8_t> safe_cells(std::span<const std::uint8_t> cells, std::int32_t w,
                                     std::int32_t h) {
    if (!fits(cells.size(), w, h)) return {};
    auto blocked = [](std::uint8_t c) { return c < 4 || c == 9 || c == 15; };
    // Every cell starts as safe and is set to 0 when it or one of its up to eight neighbours is
    // blocked. One blocked cell in the middle of open ground clears a 3 x 3 block; the map's
    // border itself blocks nothing.
    std::vector<std::uint8_t> out(cells.size(), 255);
    const std::size_t W = static_cast<std::size_t>(w);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            bool safe = true;
            // The `break` below leaves only the inner loop; `safe` in this condition ends the
            // outer one.
            for (std::int32_t ny = std::max(0, y - 1); safe && ny <= std::min(h - 1, y + 1); ++ny)
                for (std::int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                    if (blocked(cells[static_cast<std::size_t>(ny) * W +
                                      static_cast<std::size_t>(nx)])) {
                        safe = false;
                        break;
                    }
            if (!safe) out[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] = 0;
        }
    }
    return out;
}

}  // namespace ui::terrain::road_bake
