/*
 * Checks the RGBA bytes that the terrain builders make from a map's cell codes, given one byte a
 * cell in row order. Small hand-made maps go through a builder, and a helper reads single texels
 * back by position. The whole-map neighbour texels serve as the reference for a partial build,
 * while wrong lengths and a rectangle off the map must give empty results.
 */
#include "ui/map/ground/cell_texels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace t = ui::terrain;

namespace {

// The width is that of the texture being read, not of the map: 6 for the neighbours of a map 4
// cells wide.
std::array<std::uint8_t, 4> texel(const std::vector<std::uint8_t>& bytes, std::size_t width,
                                  std::size_t x, std::size_t y) {
    const std::size_t i = (y * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

TEST(CellTexels, NeighboursRepeatTheEdgesPastTheMap) {
    const std::vector<std::uint8_t> one = {7};
    const auto n1 = t::neighbour_texels(one, 1, 1);
    ASSERT_EQ(n1.size(), 3u * 3u * 4u);
    // A code is stored times 17, which spreads 0 to 15 over 0 to 255.
    for (std::uint8_t v : n1) EXPECT_EQ(v, 7 * 17);

    // Codes 0 to 11 row by row on a 4 x 3 map.
    std::vector<std::uint8_t> cells(12);
    for (std::size_t i = 0; i < 12; ++i) cells[i] = static_cast<std::uint8_t>(i);
    const auto n = t::neighbour_texels(cells, 4, 3);
    ASSERT_EQ(n.size(), 6u * 5u * 4u);
    EXPECT_EQ(texel(n, 6, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(n, 6, 5, 4), (std::array<std::uint8_t, 4>{187, 187, 187, 187}));
    // Texel (2, 1): cells (1, 0), (2, 0), (1, 1), (2, 1).
    EXPECT_EQ(texel(n, 6, 2, 1), (std::array<std::uint8_t, 4>{17, 34, 85, 102}));
    // The rectangle's ends are inclusive: x 2 to 3 on row 1 is two texels, 8 bytes.
    const auto part = t::neighbour_texels_in(cells, 4, 3, {2, 1, 3, 1});
    ASSERT_EQ(part.size(), 8u);
    EXPECT_EQ(texel(part, 2, 0, 0), texel(n, 6, 2, 1));
    EXPECT_EQ(texel(part, 2, 1, 0), texel(n, 6, 3, 1));
}

TEST(CellTexels, HighBytesAreCodesOnlyInCellsAndNeighbours) {
    const std::vector<std::uint8_t> cells = {17, 6, 6, 6};
    const auto c = t::cell_texels_in(cells, 2, 2, {0, 0, 1, 1});
    EXPECT_EQ(texel(c, 2, 0, 0), (std::array<std::uint8_t, 4>{17, 0, 0, 255}));
    // This fits the low four bits of 17, which are 1, times 17. The full byte would give 289, too
    // large for a texel byte.
    EXPECT_EQ(texel(t::neighbour_texels(cells, 2, 2), 4, 1, 1)[0], 17);
    const auto flow = t::flow_texels(cells, 2, 2, {});
    EXPECT_EQ(texel(flow, 2, 0, 0)[3], 0);                           // land
    EXPECT_EQ(texel(t::bank_texels(cells, 2, 2), 2, 1, 1)[2], 255);  // not blocked
}

TEST(CellTexels, FlowOfAnotherLengthIsAbsent) {
    const std::vector<std::uint8_t> cells = {1, 1, 6, 6};
    // One direction for four cells: even cell 0, which has an entry, gets the neutral 128.
    const std::vector<rules::flow::Dir> short_flow = {{1.0f, 0.0f}};
    const auto f = t::flow_texels(cells, 2, 2, short_flow);
    EXPECT_EQ(texel(f, 2, 0, 0), (std::array<std::uint8_t, 4>{128, 128, 0, 255}));
    EXPECT_EQ(texel(f, 2, 0, 1), (std::array<std::uint8_t, 4>{128, 128, 0, 0}));

    // Components map as 128 + 127 * v, so 1 gives 255 and -1 gives 1, while 2 would give 382.
    const std::vector<rules::flow::Dir> whole = {{1.0f, -1.0f}, {2.0f, NAN}, {0, 0}, {0, 0}};
    const auto g = t::flow_texels(cells, 2, 2, whole);
    EXPECT_EQ(texel(g, 2, 0, 0)[0], 255);
    EXPECT_EQ(texel(g, 2, 0, 0)[1], 1);
    EXPECT_EQ(texel(g, 2, 1, 0)[0], 255);  // clamped
    EXPECT_EQ(texel(g, 2, 1, 0)[1], 0);    // NaN converts to 0
}

TEST(CellTexels, WrongByteCountsReadNothing) {
    const std::vector<std::uint8_t> cells(11, 6);
    EXPECT_TRUE(t::neighbour_texels(cells, 4, 3).empty());
    EXPECT_TRUE(t::neighbour_texels_in(cells, 4, 3, {0, 0, 1, 1}).empty());
    EXPECT_TRUE(t::cell_texels_in(cells, 4, 3, {0, 0, 1, 1}).empty());
    EXPECT_TRUE(t::flow_texels(cells, 4, 3, {}).empty());
    EXPECT_TRUE(t::bank_texels(cells, 4, 3).empty());
    // w x h past 32 bits does not wrap round to the byte count.
    EXPECT_FALSE(t::map_bytes(0, 65536, 65536));
    // Column 4 is one past the last of a map 4 wide.
    EXPECT_TRUE(t::cell_texels_in(std::vector<std::uint8_t>(12, 6), 4, 3, {0, 0, 4, 2}).empty());
}

}  // namespace
