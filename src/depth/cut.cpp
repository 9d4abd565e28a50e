/*
 * Splits a picture into flat cards by depth, each card a triangle mesh with a foot point. cut
 * drives the stages: it joins neighbouring opaque pixels of similar depth, merges regions that are
 * too small or too many, places the feet, then has card_of trace and triangulate each region. The
 * stages share one label per pixel, -1 where the pixel is not opaque. Each merge is a relabel
 * followed by compact, which renumbers the regions, so stats and adjacency have to be taken again
 * after it. The result is either empty or at least two cards, ordered by foot row.
 */
#include "depth/cut.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "depth/earcut.h"
#include "ka/gfx.h"

namespace depth::cut {
namespace {

// Compared with the alpha byte, and strictly: 203 itself still counts as not opaque.
constexpr std::uint8_t OPAQUE_ABOVE = 203;
constexpr std::size_t MIN_OPAQUE = 200;
constexpr float JOIN = 0.06f;
constexpr std::size_t MAX_REGIONS = 8;
// Keeps the largest vertex index at 65534, so that the indices fit the 16-bit triangle list.
constexpr std::size_t MAX_VERTS = 65535;

// Follows parents up to the root and, on the way, points visited nodes at their grandparent, which
// shortens the path for later lookups.
std::uint32_t find_root(std::vector<std::uint32_t>& parent, std::uint32_t a) {
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

// Leaves the number "from" unused, so compact has to run before the labels index per-region arrays
// again.
void relabel(std::vector<std::int32_t>& labels, std::int32_t from, std::int32_t to) {
    for (auto& l : labels) {
        if (l == from) l = to;
    }
}

// Distance from p to the endless line through a and b, by the cross product over the length. For a
// (0, 0), b (4, 0) and p (2, 3) it is |4 * 3 - 0 * 2| / 4 = 3. When a and b coincide there is no
// line, and the distance to a is used.
double perpendicular(const Point& a, const Point& b, const Point& p) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(p.x) - a.x;
    const double py = static_cast<double>(p.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return std::sqrt(px * px + py * py);
    return std::abs(dx * py - dy * px) / length;
}

// Marks the points kept by Ramer–Douglas–Peucker between lo and hi.
void mark_kept(std::span<const Point> line, std::size_t lo, std::size_t hi,
               std::vector<bool>& keep) {
    keep[lo] = true;
    keep[hi] = true;
    if (hi <= lo + 1) return;
    // Starts below any distance, so the first inner point is taken even when it lies on the line;
    // on a tie the earlier point stays.
    double far = -1.0;
    std::size_t at = lo;
    for (std::size_t i = lo + 1; i < hi; ++i) {
        const double d = perpendicular(line[lo], line[hi], line[i]);
        if (d > far) {
            far = d;
            at = i;
        }
    }
    // The tolerance is one pixel: if no inner point lies further off than that, the whole stretch
    // becomes a straight edge. Otherwise the furthest point is kept and both halves are treated
    // the same way.
    if (far > 1.0) {
        mark_kept(line, lo, at, keep);
        mark_kept(line, at, hi, keep);
    }
}

// The line must not be empty, since size() - 1 would wrap around. closed_dp passes at least two
// points each time.
std::vector<Point> open_dp(std::span<const Point> line) {
    std::vector<bool> keep(line.size(), false);
    mark_kept(line, 0, line.size() - 1, keep);
    std::vector<Point> out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (keep[i]) out.push_back(line[i]);
    }
    return out;
}

// Exact midpoints go first, which leaves fewer points for the recursive simplification. The ring
// can shrink below three points, so card_of checks the size of what it gets back.
std::vector<Point> ring_of(const std::vector<cv::Point>& contour) {
    std::vector<Point> ring;
    ring.reserve(contour.size());
    for (const cv::Point& p : contour) ring.push_back({p.x, p.y});
    return closed_dp(drop_midpoints(ring));
}

struct Region {
    std::vector<Point> pixels;  // raster order
};

// The card of one region, or nothing.
std::optional<ka::cards::Card> card_of(const std::vector<std::int32_t>& labels, std::int32_t q,
                                       std::uint32_t w, std::uint32_t h,
                                       std::pair<float, float> foot) {
    cv::Mat mask(static_cast<int>(h), static_cast<int>(w), CV_8U, cv::Scalar(0));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == q)
            mask.at<std::uint8_t>(static_cast<int>(i / w), static_cast<int>(i % w)) = 255;
    }
    cv::Mat grown;
    // The empty kernel means a 3 by 3 square: the region grows by one pixel in each direction,
    // diagonals included, and so overlaps the regions beside it.
    cv::dilate(mask, grown, cv::Mat());
    cv::Mat padded;
    // The empty frame puts background around a region that touches the picture's edge. The (-1,
    // -1) offset given to findContours takes the frame off the coordinates again.
    cv::copyMakeBorder(grown, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // RETR_CCOMP gives two levels, outer outlines with their holes as children. In each hierarchy
    // entry, [0] is the next sibling, [2] the first child and [3] the parent, with -1 for none.
    // CHAIN_APPROX_NONE keeps each outline pixel, leaving the simplification to ring_of.
    cv::findContours(padded, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE,
                     cv::Point(-1, -1));

    ka::cards::Card card;
    card.foot = foot;
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (hierarchy[k][3] >= 0) continue;  // a hole
        std::vector<Point> outer = ring_of(contours[k]);
        // Fewer than three points enclose no area.
        if (outer.size() < 3) continue;
        std::vector<std::vector<Point>> holes;
        for (int c = hierarchy[k][2]; c >= 0; c = hierarchy[static_cast<std::size_t>(c)][0]) {
            std::vector<Point> hole = ring_of(contours[static_cast<std::size_t>(c)]);
            if (hole.size() >= 3) holes.push_back(std::move(hole));
        }
        std::vector<double> coords;
        std::vector<std::uint32_t> starts;
        const auto add = [&](const std::vector<Point>& ring) {
            for (const Point& p : ring) {
                coords.push_back(p.x);
                coords.push_back(p.y);
            }
        };
        add(outer);
        for (const auto& hole : holes) {
            // Hole starts count points, not numbers: after an outer ring of 4 points, coords holds
            // 8 values and the first hole starts at 4.
            starts.push_back(static_cast<std::uint32_t>(coords.size() / 2));
            add(hole);
        }
        const std::size_t count = coords.size() / 2;
        // Checked before cutting: a polygon this large is never worth triangulating.
        if (card.verts.size() + count > MAX_VERTS) return std::nullopt;
        const std::vector<std::uint32_t> tris = earcut::triangulate(coords, starts);
        // Tested before the vertices are appended, so an outline without triangles leaves no stray
        // points in the card.
        if (tris.empty()) continue;
        // Triangle indices count from the start of this polygon. With 10 vertices already in the
        // card, index 2 becomes 12.
        const std::size_t base = card.verts.size();
        for (std::size_t i = 0; i < count; ++i) {
            card.verts.emplace_back(static_cast<float>(coords[2 * i]),
                                    static_cast<float>(coords[2 * i + 1]));
        }
        for (const std::uint32_t t : tris)
            card.tris.push_back(static_cast<std::uint16_t>(base + t));
    }
    if (card.tris.empty()) return std::nullopt;
    return card;
}

// Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3. nearbyint follows the current
// rounding mode, by default with halves going to the even number.
float tenths(double v) {
    return static_cast<float>(std::nearbyint(v * 10.0) / 10.0);
}

}  // namespace

// Pixel count, mean depth and mean position of each region. Labels must be below n, and norm must
// be as long as labels; negative labels are skipped. A region without pixels keeps zeros, because
// the division is left out.
Stats stats(std::span<const std::int32_t> labels, std::span<const float> norm, std::uint32_t w,
            std::size_t n) {
    Stats s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
            std::vector<double>(n)};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] < 0) continue;
        const auto l = static_cast<std::size_t>(labels[i]);
        s.count[l] += 1.0;
        s.depth[l] += static_cast<double>(norm[i]);
        s.x[l] += static_cast<double>(i % w);
        s.y[l] += static_cast<double>(i / w);
    }
    for (std::size_t l = 0; l < n; ++l) {
        if (s.count[l] == 0.0) continue;
        s.depth[l] /= s.count[l];
        s.x[l] /= s.count[l];
        s.y[l] /= s.count[l];
    }
    return s;
}

// The smaller root wins, so a set's root is its lowest pixel index, whatever the order of the
// joins.
void union_(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = find_root(parent, a);
    const std::uint32_t rb = find_root(parent, b);
    if (ra == rb) return;
    if (ra < rb) {
        parent[rb] = ra;
    } else {
        parent[ra] = rb;
    }
}

// Renumbers the labels in use to 0, 1, 2 and so on without changing their order, and returns how
// many there are. Labels -1, 0, 3, 5 become -1, 0, 1, 2 and the result is 3. Negative labels stay
// as they are; if there are no others, the result is 0.
std::size_t compact(std::vector<std::int32_t>& labels) {
    std::int32_t top = -1;
    for (const auto l : labels) top = std::max(top, l);
    if (top < 0) return 0;
    std::vector<std::int32_t> map(static_cast<std::size_t>(top) + 1, -1);
    for (const auto l : labels) {
        if (l >= 0) map[static_cast<std::size_t>(l)] = 0;
    }
    std::int32_t next = 0;
    for (auto& m : map) {
        // Zero marks a label that is in use. Each slot is visited once, so the first number handed
        // out, also 0, isn't mistaken for a mark.
        if (m == 0) m = next++;
    }
    for (auto& l : labels) {
        if (l >= 0) l = map[static_cast<std::size_t>(l)];
    }
    return static_cast<std::size_t>(next);
}

// Lists the pairs of regions that share a pixel edge; touching at a corner doesn't count. Each
// pair comes once, smaller label first, in sorted order, which makes the tie-breaking in cut
// repeatable.
std::vector<std::pair<std::int32_t, std::int32_t>> adjacency(std::span<const std::int32_t> labels,
                                                             std::uint32_t w, std::uint32_t h) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    const auto add = [&](std::int32_t a, std::int32_t b) {
        if (a < 0 || b < 0 || a == b) return;
        const std::pair<std::int32_t, std::int32_t> pair =
            a < b ? std::pair{a, b} : std::pair{b, a};
        // Skips only direct repeats, to keep the list short along a border; the sort and unique
        // below remove the others.
        if (pairs.empty() || pairs.back() != pair) pairs.push_back(pair);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (x + 1 < w) add(labels[i], labels[i + 1]);
            if (y + 1 < h) add(labels[i], labels[i + w]);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Drops points exactly halfway between their two neighbours, with the ring closed end to start.
// Neighbours come from the input, not from the points kept so far, so a straight run such as (0,
// 0), (1, 0), (2, 0), (3, 0) loses both inner points at once.
std::vector<Point> drop_midpoints(std::span<const Point> ring) {
    std::vector<Point> out;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& prev = ring[(i + n - 1) % n];
        const Point& next = ring[(i + 1) % n];
        if (2 * ring[i].x == prev.x + next.x && 2 * ring[i].y == prev.y + next.y) continue;
        out.push_back(ring[i]);
    }
    return out;
}

// Simplifies a closed ring by splitting it into two open lines, from ring[0] to the point furthest
// from it and back again. Those two points are therefore kept. For the square (0, 0), (4, 0), (4,
// 4), (0, 4) the split is at (4, 4), and the four corners survive.
std::vector<Point> closed_dp(std::span<const Point> ring) {
    if (ring.size() <= 2) return {ring.begin(), ring.end()};
    const auto dist2 = [&](const Point& p) {
        const std::int64_t dx = static_cast<std::int64_t>(p.x) - ring[0].x;
        const std::int64_t dy = static_cast<std::int64_t>(p.y) - ring[0].y;
        return dx * dx + dy * dy;
    };
    std::size_t e = 1;
    for (std::size_t i = 2; i < ring.size(); ++i) {
        if (dist2(ring[i]) > dist2(ring[e])) e = i;
    }
    const std::vector<Point> first = open_dp(ring.subspan(0, e + 1));
    std::vector<Point> back(ring.begin() + static_cast<std::ptrdiff_t>(e), ring.end());
    back.push_back(ring[0]);
    const std::vector<Point> second = open_dp(back);
    std::vector<Point> out = first;
    // The second line begins at the split point and ends at ring[0], both already in the first, so
    // only its inner points are added.
    if (second.size() > 2) out.insert(out.end(), second.begin() + 1, second.end() - 1);
    return out;
}

std::vector<ka::cards::Card> cut(const ka::gfx::Image& picture, std::span<const float> depth) {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    const std::uint64_t count = static_cast<std::uint64_t>(w) * h;
    if (w == 0 || h == 0 || depth.size() != count || picture.rgba.size() != count * 4) return {};
    // The union-find stores pixel indices in 32 bits.
    if (count > std::numeric_limits<std::uint32_t>::max()) return {};
    const std::size_t n_px = static_cast<std::size_t>(count);

    std::vector<bool> opaque(n_px);
    std::size_t opaque_count = 0;
    for (std::size_t i = 0; i < n_px; ++i) {
        opaque[i] = picture.rgba[4 * i + 3] > OPAQUE_ABOVE;
        opaque_count += opaque[i] ? 1 : 0;
    }
    if (opaque_count < MIN_OPAQUE) return {};

    // Stage 1: regions of nearly equal depth.
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n_px; ++i) {
        if (!opaque[i]) continue;
        lo = std::min(lo, depth[i]);
        hi = std::max(hi, depth[i]);
    }
    std::vector<float> norm(n_px, 0.0f);
    // With a single depth value the division would be by zero; norm then stays 0 throughout and
    // depth separates nothing. Pixels that aren't opaque may land outside 0 to 1, but the later
    // stages don't read them.
    if (hi > lo) {
        for (std::size_t i = 0; i < n_px; ++i) norm[i] = (depth[i] - lo) / (hi - lo);
    }
    std::vector<std::uint32_t> parent(n_px);
    for (std::size_t i = 0; i < n_px; ++i) parent[i] = static_cast<std::uint32_t>(i);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = y * w + x;
            if (!opaque[p]) continue;
            // Only direct neighbours are compared, so a gentle slope stays one region: 0.00, 0.05
            // and 0.10 in a row are joined although the ends differ by more than JOIN. Right and
            // down are enough, as each pair is met once that way.
            if (x + 1 < w && opaque[p + 1] && std::abs(norm[p] - norm[p + 1]) <= JOIN)
                union_(parent, p, p + 1);
            if (y + 1 < h && opaque[p + w] && std::abs(norm[p] - norm[p + w]) <= JOIN)
                union_(parent, p, p + w);
        }
    }
    std::vector<std::int32_t> labels(n_px, -1);
    {
        std::vector<std::int32_t> of_root(n_px, -1);
        std::int32_t next = 0;
        for (std::size_t i = 0; i < n_px; ++i) {
            if (!opaque[i]) continue;
            const std::uint32_t root = find_root(parent, static_cast<std::uint32_t>(i));
            // Regions are numbered in the order their first pixel appears in the raster scan.
            if (of_root[root] < 0) of_root[root] = next++;
            labels[i] = of_root[root];
        }
    }
    std::size_t n = compact(labels);
    // A single region would give one card, and the result needs two or more.
    if (n < 2) return {};

    // Stage 2: small regions join their closest neighbour.
    const double small_below = std::max(0.015 * static_cast<double>(opaque_count), 60.0);
    // The threshold is 1.5 % of the opaque pixels but at least 60: 10000 pixels give 150, while
    // 2000 would give 30 and so use 60. Each pass removes one region, so the loop ends.
    for (;;) {
        const Stats s = stats(labels, norm, w, n);
        std::optional<std::size_t> small;
        for (std::size_t l = 0; l < n; ++l) {
            // The smallest region goes first, and on a tie the lowest label.
            if (s.count[l] < small_below && (!small || s.count[l] < s.count[*small])) small = l;
        }
        if (!small) break;
        const auto q = static_cast<std::int32_t>(*small);
        std::optional<std::size_t> target;
        double best = 0.0;
        for (const auto& [a, b] : adjacency(labels, w, h)) {
            if (a != q && b != q) continue;
            const auto other = static_cast<std::size_t>(a == q ? b : a);
            const double d = std::abs(s.depth[other] - s.depth[*small]);
            // Among touching regions the closest mean depth wins; on a tie the first pair in
            // sorted order stays.
            if (!target || d < best) {
                target = other;
                best = d;
            }
        }
        // A region that touches no other joins the one with the nearest centre. At least two
        // regions exist here, so a target is found.
        if (!target) {
            for (std::size_t l = 0; l < n; ++l) {
                if (l == *small) continue;
                const double dx = s.x[l] - s.x[*small];
                const double dy = s.y[l] - s.y[*small];
                const double d = dx * dx + dy * dy;
                if (!target || d < best) {
                    target = l;
                    best = d;
                }
            }
        }
        relabel(labels, q, static_cast<std::int32_t>(*target));
        n = compact(labels);
        if (n < 2) return {};
    }

    // Stage 3: at most eight regions.
    while (n > MAX_REGIONS) {
        const Stats s = stats(labels, norm, w, n);
        auto pairs = adjacency(labels, w, h);
        // Regions that are all separate have no borders to choose from, so every pair becomes a
        // candidate for merging.
        if (pairs.empty()) {
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = a + 1; b < n; ++b) {
                    pairs.emplace_back(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
                }
            }
        }
        std::size_t pick = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const double d = std::abs(s.depth[static_cast<std::size_t>(pairs[k].first)] -
                                      s.depth[static_cast<std::size_t>(pairs[k].second)]);
            if (k == 0 || d < best) {
                pick = k;
                best = d;
            }
        }
        // The pair's first label is the smaller one, so the merged region keeps the lower number.
        relabel(labels, pairs[pick].second, pairs[pick].first);
        n = compact(labels);
    }
    if (n < 2) return {};

    // Stage 4: foot points, on a ground line fitted through the regions that
    // stand on nothing.
    std::vector<Region> regions(n);
    for (std::size_t i = 0; i < n_px; ++i) {
        if (labels[i] < 0) continue;
        regions[static_cast<std::size_t>(labels[i])].pixels.push_back(
            {static_cast<std::int32_t>(i % w), static_cast<std::int32_t>(i / w)});
    }
    struct Foot {
        double x = 0.0;
        double depth = 0.0;
        std::int32_t bottom = 0;
        bool supported = false;
    };
    std::vector<Foot> feet(n);
    for (std::size_t q = 0; q < n; ++q) {
        Foot& f = feet[q];
        const auto& pixels = regions[q].pixels;
        // Rows count downwards, so the largest y is the lowest point.
        for (const Point& p : pixels) f.bottom = std::max(f.bottom, p.y);
        double band = 0.0;
        std::size_t near_bottom = 0;
        std::size_t standing = 0;
        for (const Point& p : pixels) {
            // The foot's x and depth are averages over the region's lowest three rows. compact
            // leaves no region without pixels, so band and near_bottom are at least 1 in the
            // divisions below.
            if (p.y >= f.bottom - 2) {
                f.x += p.x;
                f.depth += static_cast<double>(norm[static_cast<std::size_t>(p.y) * w + p.x]);
                band += 1.0;
            }
            // Looks for pixels in the lowest two rows that have another region directly below. On
            // the picture's last row nothing can lie below, but the pixel still counts in
            // near_bottom.
            if (p.y >= f.bottom - 1) {
                ++near_bottom;
                if (static_cast<std::uint32_t>(p.y) + 1 < h) {
                    const std::int32_t below = labels[static_cast<std::size_t>(p.y + 1) * w + p.x];
                    if (below >= 0 && below != static_cast<std::int32_t>(q)) ++standing;
                }
            }
        }
        f.x /= band;
        f.depth /= band;
        // A 10-pixel-wide rectangle resting fully on another region has 20 pixels in its two rows,
        // 10 of them standing: 0.5, so it is supported. Six resting columns are just enough.
        f.supported = static_cast<double>(standing) / static_cast<double>(near_bottom) >= 0.3;
    }
    std::optional<std::pair<double, double>> ground;  // depth = a + b × row
    {
        std::vector<std::pair<double, double>> pairs;
        for (const Foot& f : feet) {
            if (!f.supported) pairs.emplace_back(static_cast<double>(f.bottom), f.depth);
        }
        // Least-squares fit of depth against bottom row, which takes at least two regions.
        if (pairs.size() >= 2) {
            double my = 0.0, md = 0.0;
            for (const auto& [y, d] : pairs) {
                my += y;
                md += d;
            }
            my /= static_cast<double>(pairs.size());
            md /= static_cast<double>(pairs.size());
            double sy = 0.0, syd = 0.0;
            for (const auto& [y, d] : pairs) {
                sy += (y - my) * (y - my);
                syd += (y - my) * (d - md);
            }
            // The sum is zero when all the bottoms share one row, and then there is no slope to
            // compute.
            if (sy > 0.0) {
                const double b = syd / sy;
                // The line is used only if depth rises towards the bottom of the picture. This
                // also keeps the division by the slope in stage 5 from dividing by zero.
                if (b > 0.0) ground = std::pair{md - b * my, b};
            }
        }
    }

    // Stage 5: outlines and triangles.
    std::vector<ka::cards::Card> cards;
    for (std::size_t q = 0; q < n; ++q) {
        const Foot& f = feet[q];
        double row = f.bottom;
        // A supported region gets the row where the ground line has its depth. With a = 0.1, b =
        // 0.01 and depth 0.6 that is row 50: a bottom at 40 moves down to 50, while one at 60
        // stays. The foot never rises above the region's own bottom or passes the last row.
        // Without a ground line, the bottom row is used.
        if (f.supported && ground) {
            const double at = (f.depth - ground->first) / ground->second;
            if (!std::isnan(at)) row = std::max(at, row);
            row = std::min(row, static_cast<double>(h - 1));
        }
        auto card = card_of(labels, static_cast<std::int32_t>(q), w, h, {tenths(f.x), tenths(row)});
        if (card) cards.push_back(std::move(*card));
    }
    // card_of may have given nothing for some regions, so the minimum of two is tested again.
    if (cards.size() < 2) return {};
    // Cards with a higher foot in the picture come first, then those further left; full ties keep
    // label order. strong_order also ranks NaN, which a plain < would not, so the comparison stays
    // valid for the sort.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const ka::cards::Card& a, const ka::cards::Card& b) {
                         const auto by_row = std::strong_order(a.foot.second, b.foot.second);
                         if (by_row != 0) return by_row < 0;
                         return std::strong_order(a.foot.first, b.foot.first) < 0;
                     });
    return cards;
}

}  // namespace depth::cut
