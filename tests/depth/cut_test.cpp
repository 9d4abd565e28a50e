#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "depth/cut.h"
#include "ka/cards.h"
#include "ka/gfx.h"

namespace {

using depth::cut::Point;
using ka::cards::Card;

// A transparent picture with its depth map, painted a rectangle at a time.
struct Scene {
    ka::gfx::Image img;
    std::vector<float> depth;

    Scene(std::uint32_t w, std::uint32_t h) : depth(std::size_t{w} * h, 0.0f) {
        img.width = w;
        img.height = h;
        img.rgba.assign(std::size_t{w} * h * 4, 0);
    }
    // Columns x0 … x1 − 1 of rows y0 … y1 − 1.
    Scene& rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float d,
                std::uint8_t alpha = 255) {
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t{y} * img.width + x;
                img.rgba[4 * i] = 120;
                img.rgba[4 * i + 3] = alpha;
                depth[i] = d;
            }
        }
        return *this;
    }
    Scene& pixel(std::uint32_t x, std::uint32_t y, float d, std::uint8_t alpha = 255) {
        return rect(x, y, x + 1, y + 1, d, alpha);
    }
    std::vector<Card> cut() const { return depth::cut::cut(img, depth); }
};

double area(const Card& card) {
    double sum = 0.0;
    for (std::size_t t = 0; t + 2 < card.tris.size(); t += 3) {
        const auto [ax, ay] = card.verts.at(card.tris[t]);
        const auto [bx, by] = card.verts.at(card.tris[t + 1]);
        const auto [cx, cy] = card.verts.at(card.tris[t + 2]);
        sum += std::abs(double{bx - ax} * (cy - ay) - double{cx - ax} * (by - ay)) / 2.0;
    }
    return sum;
}

// What every card list must hold: cards that pass the document check, with
// their vertices inside the picture, sorted by foot row then column.
void expect_sound(const std::vector<Card>& cards, const Scene& s) {
    for (const Card& card : cards) {
        ka::cards::RawCard raw{
            .foot = {card.foot.first, card.foot.second}, .verts = {}, .tris = {}};
        for (const auto& [x, y] : card.verts) raw.verts.insert(raw.verts.end(), {x, y});
        raw.tris.assign(card.tris.begin(), card.tris.end());
        EXPECT_EQ(ka::cards::checked(raw), card);
        EXPECT_FALSE(card.ground);
        for (const auto& [x, y] : card.verts) {
            EXPECT_TRUE(x >= 0 && x <= static_cast<float>(s.img.width - 1) && y >= 0 &&
                        y <= static_cast<float>(s.img.height - 1))
                << x << "," << y;
        }
        EXPECT_GT(area(card), 0.0);
    }
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_LE(cards[i - 1].foot.second, cards[i].foot.second);
        if (cards[i - 1].foot.second == cards[i].foot.second) {
            EXPECT_LE(cards[i - 1].foot.first, cards[i].foot.first);
        }
    }
}

// The card's outline area when it is the rectangle x0 … x1 − 1, y0 … y1 − 1
// grown by a pixel within the picture, its corners on pixel positions.
double rect_area(const Scene& s, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                 std::int64_t y1) {
    const std::int64_t left = std::max<std::int64_t>(x0 - 1, 0);
    const std::int64_t right = std::min<std::int64_t>(x1, s.img.width - 1);
    const std::int64_t top = std::max<std::int64_t>(y0 - 1, 0);
    const std::int64_t bottom = std::min<std::int64_t>(y1, s.img.height - 1);
    return static_cast<double>((right - left) * (bottom - top));
}

std::vector<std::int32_t> as_labels(std::initializer_list<std::int32_t> v) {
    return v;
}

TEST(DepthCutSteps, UnionCompactAdjacencyStats) {
    std::vector<std::uint32_t> parent = {0, 1, 2, 3, 4, 5};
    depth::cut::union_(parent, 3, 1);  // the larger root takes the smaller as parent
    depth::cut::union_(parent, 5, 3);
    depth::cut::union_(parent, 4, 0);
    depth::cut::union_(parent, 1, 3);  // already one set
    EXPECT_EQ(parent, (std::vector<std::uint32_t>{0, 1, 2, 1, 0, 1}));
    depth::cut::union_(parent, 5, 4);  // roots 1 and 0
    EXPECT_EQ(parent, (std::vector<std::uint32_t>{0, 0, 2, 1, 0, 1}));
    std::vector<std::uint32_t> chain = {0, 0, 1, 2, 3};
    depth::cut::union_(chain, 4, 0);  // path halving on the way up
    EXPECT_EQ(chain, (std::vector<std::uint32_t>{0, 0, 0, 2, 2}));

    auto labels = as_labels({-1, 7, 2, 7, 9, -1});
    EXPECT_EQ(depth::cut::compact(labels), 3u);
    EXPECT_EQ(labels, as_labels({-1, 1, 0, 1, 2, -1}));
    auto none = as_labels({-1, -1});
    EXPECT_EQ(depth::cut::compact(none), 0u);

    // 0 0 1
    // 2 -1 1
    const auto grid = as_labels({0, 0, 1, 2, -1, 1});
    using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(depth::cut::adjacency(grid, 3, 2), (Pairs{{0, 1}, {0, 2}}));

    const std::vector<float> norm = {0.5f, 1.0f, 0.25f, 0.0f, 9.0f, 0.75f};
    const auto s = depth::cut::stats(grid, norm, 3, 3);
    EXPECT_EQ(s.count, (std::vector<double>{2, 2, 1}));
    EXPECT_EQ(s.depth, (std::vector<double>{0.75, 0.5, 0.0}));
    EXPECT_EQ(s.x, (std::vector<double>{0.5, 2, 0}));
    EXPECT_EQ(s.y, (std::vector<double>{0, 0.5, 1}));
}

TEST(DepthCutSteps, RingSimplification) {
    using Ring = std::vector<Point>;
    const Ring square = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}};
    const Ring corners = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(depth::cut::closed_dp(square), corners);
    EXPECT_EQ(depth::cut::drop_midpoints(square), corners);
    // A bump of exactly one pixel goes, one of two stays.
    EXPECT_EQ(depth::cut::closed_dp(Ring{{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}),
              (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(depth::cut::closed_dp(Ring{{0, 0}, {5, 2}, {10, 0}, {10, 10}, {0, 10}}),
              (Ring{{0, 0}, {5, 2}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(depth::cut::closed_dp(Ring{{3, 3}, {1, 2}}), (Ring{{3, 3}, {1, 2}}));
    // The midpoint test reads the ring as given, so a run loses every inner point at once.
    EXPECT_EQ(depth::cut::drop_midpoints(Ring{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}}),
              (Ring{{0, 0}, {3, 0}, {3, 3}}));
    EXPECT_EQ(depth::cut::drop_midpoints(Ring{{0, 0}, {1, 1}}), (Ring{{0, 0}, {1, 1}}));
}

TEST(DepthCut, UnusableInputs) {
    Scene s(20, 10);
    s.rect(0, 0, 10, 10, 0.0f).rect(10, 0, 20, 10, 1.0f);  // 200 opaque pixels
    const auto two = s.cut();
    EXPECT_EQ(two.size(), 2u);
    expect_sound(two, s);

    Scene fewer = s;
    fewer.pixel(0, 0, 0.0f, 203);  // alpha 203 is transparent: 199 opaque
    EXPECT_TRUE(fewer.cut().empty());
    Scene threshold = s;
    threshold.pixel(0, 0, 0.0f, 204);
    EXPECT_EQ(threshold.cut().size(), 2u);

    EXPECT_TRUE(depth::cut::cut(s.img, std::vector<float>(199, 0.0f)).empty());
    Scene short_picture = s;
    short_picture.img.rgba.pop_back();
    EXPECT_TRUE(short_picture.cut().empty());
    EXPECT_TRUE(Scene(0, 0).cut().empty());
}

TEST(DepthCut, EqualDepthCutsAlongComponents) {
    Scene one(30, 10);
    one.rect(0, 0, 30, 10, 0.5f);
    EXPECT_TRUE(one.cut().empty());
    Scene apart(30, 10);
    apart.rect(0, 0, 10, 10, 0.5f).rect(20, 0, 30, 10, 0.5f);
    const auto cards = apart.cut();
    ASSERT_EQ(cards.size(), 2u);
    expect_sound(cards, apart);
    EXPECT_EQ(area(cards[0]), rect_area(apart, 0, 0, 10, 10));
    EXPECT_EQ(area(cards[1]), rect_area(apart, 20, 0, 30, 10));
    EXPECT_EQ(cards[0].foot, (std::pair{4.5f, 9.0f}));
    EXPECT_EQ(cards[1].foot, (std::pair{24.5f, 9.0f}));
}

TEST(DepthCut, JoiningDepth) {
    // Normalised depth is the depth itself here: the range is 0 … 1.
    const auto regions = [](float step) {
        Scene s(40, 10);
        s.rect(0, 0, 10, 10, 0.0f).rect(10, 0, 20, 10, step).rect(30, 0, 40, 10, 1.0f);
        return s.cut().size();
    };
    EXPECT_EQ(regions(0.06f), 2u);
    EXPECT_EQ(regions(0.0601f), 3u);
}

TEST(DepthCut, SmallRegionThreshold) {
    // A separate region of `small` pixels beside a big one, `total` opaque in all.
    const auto cards = [](std::uint32_t total, std::uint32_t small) {
        const std::uint32_t big = total - small;
        Scene s(220, 210);
        s.rect(0, 0, 100, big / 100, 0.0f).rect(0, big / 100, big % 100, big / 100 + 1, 0.0f);
        s.rect(150, 0, 160, small / 10, 1.0f)
            .rect(150, small / 10, 150 + small % 10, small / 10 + 1, 1.0f);
        return s.cut().size();
    };
    EXPECT_EQ(cards(10000, 150), 2u);
    EXPECT_EQ(cards(10000, 149), 0u);  // merged: a single region is left
    EXPECT_EQ(cards(1000, 60), 2u);
    EXPECT_EQ(cards(1000, 59), 0u);
}

TEST(DepthCut, LoneSmallRegionJoinsTheNearestCentre) {
    Scene s(60, 20);
    s.rect(0, 0, 20, 20, 0.0f).rect(20, 0, 40, 20, 1.0f).rect(50, 5, 55, 10, 0.5f);
    const auto cards = s.cut();
    ASSERT_EQ(cards.size(), 2u);
    expect_sound(cards, s);
    EXPECT_EQ(area(cards[0]), rect_area(s, 0, 0, 20, 20));
    EXPECT_EQ(area(cards[1]), rect_area(s, 20, 0, 40, 20) + rect_area(s, 50, 5, 55, 10));

    Scene alone(60, 20);
    alone.rect(0, 0, 20, 20, 0.0f).rect(50, 5, 55, 10, 0.5f);
    EXPECT_TRUE(alone.cut().empty());
}

TEST(DepthCut, NineRegionsEndAsEight) {
    const float depths[9] = {0.0f, 0.15f, 0.30f, 0.45f, 0.53f, 0.68f, 0.80f, 0.90f, 1.0f};
    Scene s(90, 20);
    for (std::uint32_t k = 0; k < 9; ++k) s.rect(10 * k, 0, 10 * k + 10, 20, depths[k]);
    const auto cards = s.cut();
    ASSERT_EQ(cards.size(), 8u);
    expect_sound(cards, s);
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint32_t x0 = k < 4 ? 10 * k : 10 * (k + 1);
        const std::uint32_t x1 = k < 3 ? x0 + 10 : k == 3 ? 50 : x0 + 10;
        EXPECT_EQ(area(cards[k]), rect_area(s, k == 3 ? 30 : x0, 0, x1, 20)) << k;
    }
    EXPECT_EQ(cards[3].foot, (std::pair{39.5f, 19.0f}));
}

TEST(DepthCut, FeetToOneDecimal) {
    // A block standing on a foot whose bottom three rows hold columns
    // `band` (row Y − 2) and `last` (rows Y − 1 and Y): 49 / 4 and 51 / 4.
    for (const auto& [last, want] : {std::pair{12u, 12.2f}, std::pair{13u, 12.8f}}) {
        Scene s(40, 20);
        s.rect(10, 0, 16, 14, 0.0f).rect(12, 14, 14, 15, 0.0f).rect(last, 15, last + 1, 17, 0.0f);
        s.rect(30, 0, 40, 12, 1.0f);
        const auto cards = s.cut();
        ASSERT_EQ(cards.size(), 2u);
        expect_sound(cards, s);
        EXPECT_EQ(cards[0].foot, (std::pair{34.5f, 11.0f}));
        EXPECT_EQ(cards[1].foot, (std::pair{want, 16.0f}));
    }
}

TEST(DepthCut, SupportedFeetOnTheGroundLine) {
    // Two regions on nothing set the ground line; a third stands on the second.
    const auto feet = [](float standing) {
        Scene s(60, 50);
        s.rect(0, 10, 15, 30, 0.0f).rect(20, 30, 40, 40, 0.3f).rect(20, 20, 40, 30, standing);
        const auto cards = s.cut();
        expect_sound(cards, s);
        std::vector<std::pair<float, float>> out;
        for (const Card& c : cards) out.push_back(c.foot);
        return out;
    };
    using Feet = std::vector<std::pair<float, float>>;
    // Far nearer than the ground at its bottom: down to the last row, no further.
    EXPECT_EQ(feet(1.0f), (Feet{{7.0f, 29.0f}, {29.5f, 39.0f}, {29.5f, 49.0f}}));
    // Farther than the ground at its bottom: kept at its own bottom row.
    EXPECT_EQ(feet(-0.5f), (Feet{{7.0f, 29.0f}, {29.5f, 29.0f}, {29.5f, 39.0f}}));
    // In between: on the ground line, (D − a) / b = (0.5 + 0.87) / 0.03.
    const auto between = feet(0.5f);
    ASSERT_EQ(between.size(), 3u);
    EXPECT_EQ(between[2], (std::pair{29.5f, 45.7f}));
}

TEST(DepthCut, NoisySpritesGiveSoundCards) {
    // Blobs with holes on a noisy depth slope: irregular outlines, many merges.
    for (std::uint32_t seed : {1u, 2u}) {
        Scene s(64, 64);
        std::uint32_t r = seed * 2654435761u;
        const auto next = [&] {
            r ^= r << 13;
            r ^= r >> 17;
            r ^= r << 5;
            return r;
        };
        for (std::uint32_t y = 0; y < 64; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                const int dx = static_cast<int>(x) - 32;
                const int dy = static_cast<int>(y) - 32;
                const bool solid = dx * dx + dy * dy < 900 && next() % 7 != 0;
                const float d =
                    0.01f * static_cast<float>(y) + 0.08f * static_cast<float>(next() % 4);
                s.pixel(x, y, d, solid ? 255 : 0);
            }
        }
        const auto cards = s.cut();
        EXPECT_GE(cards.size(), 2u) << seed;
        EXPECT_LE(cards.size(), 8u) << seed;
        expect_sound(cards, s);
    }
}

// A square with `holes` × `holes` holes of 5 × 5, each four vertices after
// simplification, and `extra` blocks beside it.
Scene grid(std::uint32_t holes, std::uint32_t extra) {
    const std::uint32_t HOLES = holes;
    const std::uint32_t SIDE = HOLES * 6 + 1;
    Scene s(SIDE + 10 + 70 * extra, SIDE);
    s.rect(0, 0, SIDE, SIDE, 0.0f);
    for (std::uint32_t j = 0; j < HOLES; ++j) {
        for (std::uint32_t i = 0; i < HOLES; ++i)
            s.rect(6 * i + 1, 6 * j + 1, 6 * i + 6, 6 * j + 6, 0.0f, 0);
    }
    for (std::uint32_t k = 0; k < extra; ++k) {
        s.rect(SIDE + 10 + 70 * k, 0, SIDE + 70 + 70 * k, 60, 0.5f + 0.5f * static_cast<float>(k));
    }
    return s;
}

TEST(DepthCut, TooManyVerticesGiveNoCard) {
    const Scene small = grid(20, 2);
    const auto fine = small.cut();
    ASSERT_EQ(fine.size(), 3u);
    expect_sound(fine, small);
    EXPECT_EQ(fine[2].verts.size(), 4u + 20 * 20 * 4);

    const Scene three = grid(128, 2);  // 4 + 65,536 vertices
    const auto cards = three.cut();
    ASSERT_EQ(cards.size(), 2u);
    expect_sound(cards, three);
    EXPECT_EQ(cards[0].verts.size(), 4u);
    EXPECT_EQ(cards[1].verts.size(), 4u);
    // With one block beside it, the single card left is no cut.
    EXPECT_TRUE(grid(128, 1).cut().empty());
}

}  // namespace
