// Cutting a sprite into relief cards from a depth map of it: regions of
// nearly equal depth, small ones merged into a neighbour, at most eight kept,
// each with a foot point and an outline triangulated into a card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "ka/cards.h"

namespace ka::gfx {
struct Image;
}

namespace depth::cut {

// Per region label: pixel count and the means of `norm`, column and row.
struct Stats {
    std::vector<double> count;
    std::vector<double> depth;
    std::vector<double> x;
    std::vector<double> y;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const Point&) const = default;
};

// The cards of a picture (w × h RGBA) and its depth map (w × h values, larger
// is nearer), sorted by foot from the back to the front. Every unusable input
// gives no cards, and so does a picture that makes a single card.
std::vector<ka::cards::Card> cut(const ka::gfx::Image& picture, std::span<const float> depth);

// `labels` holds −1 for transparent pixels and 0 … n − 1 otherwise.
Stats stats(std::span<const std::int32_t> labels, std::span<const float> norm, std::uint32_t w,
            std::size_t n);

// Joins the sets of pixels a and b: of two roots the larger index gets the
// smaller as its parent. Roots are found with path halving.
void union_(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b);

// Renumbers the labels in use to 0 … n − 1 in their order and returns n.
std::size_t compact(std::vector<std::int32_t>& labels);

// The label pairs (a < b) of 4-neighbouring pixels, sorted.
std::vector<std::pair<std::int32_t, std::int32_t>> adjacency(std::span<const std::int32_t> labels,
                                                             std::uint32_t w, std::uint32_t h);

// The ring without the points that lie exactly midway between their two
// neighbours on it (each point tested against the ring as given).
std::vector<Point> drop_midpoints(std::span<const Point> ring);

// Ramer–Douglas–Peucker simplification of a closed ring, tolerance one pixel.
std::vector<Point> closed_dp(std::span<const Point> ring);

}  // namespace depth::cut
