// Ear-clipping triangulation of a polygon with holes: the holes are bridged
// into the outer ring, then ears are cut, with passes that mend local
// self-intersections and split what is left by valid diagonals.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace depth::earcut {

// `coords` holds x and y alternating: the outer ring first, then each hole;
// `holes` gives the vertex index where each hole starts. Returns vertex
// indices, three a triangle; empty when nothing could be cut.
std::vector<std::uint32_t> triangulate(std::span<const double> coords,
                                       std::span<const std::uint32_t> holes);

}  // namespace depth::earcut
