/*
 * Checks the triangulator by area rather than by a fixed list of triangles. Polygon lays the rings
 * out as the flat coordinate list and hole starts that triangulate takes, ring_area gives the area
 * an outline encloses, and cut_area adds up the triangles that come back. A gap lowers that sum
 * and an overlap raises it, while the order and winding of the triangles do not matter. The outer
 * ring has to be added before its holes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "depth/earcut.h"

namespace {

struct Polygon {
    std::vector<double> coords;
    std::vector<std::uint32_t> holes;

    Polygon& ring(const std::vector<std::pair<double, double>>& points, bool hole) {
        // Hole starts count vertices, not coordinates, and must be taken before the ring's own
        // points go in: after a four-point outline coords holds 8 numbers, so the first hole
        // starts at vertex 4.
        if (hole) holes.push_back(static_cast<std::uint32_t>(coords.size() / 2));
        for (const auto& [x, y] : points) {
            coords.push_back(x);
            coords.push_back(y);
        }
        return *this;
    }
};

double ring_area(const std::vector<std::pair<double, double>>& ring) {
    double twice = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        // The remainder joins the last point to the first, so rings are written without repeating
        // their start.
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        twice += x0 * y1 - x1 * y0;
    }
    // The sign only tells the winding; without it a hole of either direction is subtracted alike.
    return std::abs(twice) / 2.0;
}

// The summed area of the triangles; each index must name a vertex.
double cut_area(const Polygon& p, const std::vector<std::uint32_t>& tris) {
    EXPECT_EQ(tris.size() % 3, 0u);
    double sum = 0.0;
    const auto n = p.coords.size() / 2;
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(tris[t + k], n);
        const double ax = p.coords[2 * tris[t]], ay = p.coords[2 * tris[t] + 1];
        const double bx = p.coords[2 * tris[t + 1]], by = p.coords[2 * tris[t + 1] + 1];
        const double cx = p.coords[2 * tris[t + 2]], cy = p.coords[2 * tris[t + 2] + 1];
        sum += std::abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2.0;
    }
    return sum;
}

using Ring = std::vector<std::pair<double, double>>;

TEST(DepthEarcut, CoversTheOutlineLessItsHoles) {
    const Ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring hole = {{3, 3}, {3, 6}, {6, 6}, {6, 3}};
    const Ring second_hole = {{7, 7}, {9, 7}, {9, 9}, {7, 9}};  // either orientation
    Ring comb = {{0, 0}, {0, 2}};
    for (int t = 0; t < 6; ++t) {  // teeth 1 wide, 5 tall, 1 apart
        comb.insert(comb.end(), {{2.0 * t, 7}, {2.0 * t + 1, 7}, {2.0 * t + 1, 2}});
    }
    comb.insert(comb.end(), {{12, 2}, {12, 0}});
    Ring collinear;  // a 6 × 3 rectangle with a point at every step of its sides
    // Each of the four loops stops one step before its corner and the next one starts there, which
    // gives 18 points and none twice.
    for (int x = 0; x < 6; ++x) collinear.emplace_back(x, 0);
    for (int y = 0; y < 3; ++y) collinear.emplace_back(6, y);
    for (int x = 6; x > 0; --x) collinear.emplace_back(x, 3);
    for (int y = 3; y > 0; --y) collinear.emplace_back(0, y);
    Ring frame = {{0, 0}, {20, 0}, {20, 4}, {0, 4}};
    Ring slot;  // a hole with collinear runs, touching nothing
    for (int x = 2; x <= 18; x += 2) slot.emplace_back(x, 1);
    for (int x = 18; x >= 2; x -= 2) slot.emplace_back(x, 3);

    struct Case {
        std::string name;
        Ring outer;
        std::vector<Ring> holes;
    };
    const std::vector<Case> cases = {
        {"square", square, {}},
        {"square with a hole", square, {hole}},
        {"square with two holes", square, {hole, second_hole}},
        {"comb", comb, {}},
        {"collinear runs", collinear, {}},
        {"frame and slot", frame, {slot}},
    };
    for (const Case& c : cases) {
        Polygon p;
        p.ring(c.outer, false);
        double want = ring_area(c.outer);
        for (const Ring& h : c.holes) {
            p.ring(h, true);
            want -= ring_area(h);
        }
        const auto tris = depth::earcut::triangulate(p.coords, p.holes);
        EXPECT_FALSE(tris.empty()) << c.name;
        // The square with both holes must leave 100 − 9 − 4 = 87. All corners are small whole
        // numbers, so every area is an exact multiple of one half.
        EXPECT_DOUBLE_EQ(cut_area(p, tris), want) << c.name;
    }
}

TEST(DepthEarcut, NothingToCut) {
    for (const Ring& ring : {Ring{}, Ring{{0, 0}, {1, 1}}, Ring{{0, 0}, {1, 1}, {2, 2}, {3, 3}},
                             Ring{{0, 0}, {0, 0}, {0, 0}}}) {
        Polygon p;
        p.ring(ring, false);
        const auto tris = depth::earcut::triangulate(p.coords, p.holes);
        // Flat triangles are as good as none here, so the sum is checked and not the count.
        EXPECT_DOUBLE_EQ(cut_area(p, tris), 0.0);
    }
}

}  // namespace
