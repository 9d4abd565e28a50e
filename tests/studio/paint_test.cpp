// Terrain documents and cell geometry: rectangles of codes, the bytes handed
// back for writing, clipping, the brush square and building footprints.
#include "studio/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/geometry.h"

namespace {
namespace paint_test {

using namespace studio;
using geometry::CellRect;
using geometry::Footprint;
namespace terrain = pack::terrain;

// Encodes a picture with one code in all its cells. The width is widened to size_t before the
// multiplication, so large sizes do not wrap in 32 bits. The result is dereferenced unchecked, so
// the grid must be one the encoder accepts.
std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h, std::uint8_t code) {
    terrain::TerrainGrid g{w, h, std::vector<std::uint8_t>(std::size_t{w} * h, code)};
    return *terrain::encode(g, terrain::Palette{});
}

// Arguments of rect are x, y, width and height, and the result is row by row. With a width of 50,
// codes[49] is the last cell of row 0, so rect(49, 0, 3, 1) yields that cell and two zeros for x =
// 50 and 51.
TEST(StudioTerrainDoc, OpensAndReadsRectanglesWithZeroOutside) {
    auto doc = paint::TerrainDoc::open("main", picture(50, 50, 6), terrain::Palette{});
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->path, "maps/main/terrain.png");
    EXPECT_EQ(doc->width(), 50u);
    EXPECT_FALSE(doc->is_dirty());
    doc->terrain.codes[49] = 3;
    EXPECT_EQ(doc->rect(49, 0, 3, 1), (std::vector<std::uint8_t>{3, 0, 0}));
    EXPECT_EQ(doc->rect(48, 49, 2, 2), (std::vector<std::uint8_t>{6, 6, 0, 0}));
    EXPECT_EQ(doc->rect(60, 60, 2, 1), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(doc->rect(0, 0, 0, 5).empty());
    const auto max = std::numeric_limits<std::uint32_t>::max();
    // At the top of the 32-bit range x + 1 wraps to 0, which must not bring cells of the picture
    // back into the result.
    EXPECT_EQ(doc->rect(max, max, 2, 1), (std::vector<std::uint8_t>{0, 0}));
}

// The CRC-32 that PNG puts at the end of each chunk, worked out bit by bit without a table.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in just for set bits.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The picture as another program might write it: a text chunk after the
// header, which this program's encoder never writes.
std::vector<std::uint8_t> with_text_chunk(std::vector<std::uint8_t> png) {
    // The zero byte is appended as a char, because inside a literal it would end the string early.
    // The body is 4 + 8 + 1 + 5 = 18 bytes.
    const std::string body = std::string("tEXt") + "Software" + '\0' + "other";
    std::vector<std::uint8_t> chunk;
    const auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(v >> s));
    };
    // A PNG chunk's length leaves out its four type bytes: 18 - 4 = 14.
    be32(static_cast<std::uint32_t>(body.size() - 4));
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The CRC covers the type and the data but not the length, hence the skip of 4 bytes.
    be32(crc32(chunk.data() + 4, body.size()));
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13 and CRC 4.
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());  // after the signature and IHDR
    return png;
}

// The extra chunk would be lost in encoding the picture again, so equality with the input proves
// that the original bytes were handed back.
TEST(StudioTerrainDoc, BytesAreTheBytesReadUntilTheCodesChange) {
    std::vector<std::uint8_t> read = with_text_chunk(picture(50, 50, 6));
    auto doc = paint::TerrainDoc::open("main", read, terrain::Palette{});
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc->bytes(), read);
    doc->terrain.codes[7] = 2;
    EXPECT_TRUE(doc->is_dirty());
    const auto painted = *doc->bytes();
    EXPECT_NE(painted, read);
    EXPECT_EQ(terrain::decode(painted, terrain::Palette{})->codes[7], 2);
    // Dirtiness follows from comparing codes, not from a flag set by painting, so restoring the
    // old code makes the document clean again.
    doc->terrain.codes[7] = 6;
    EXPECT_FALSE(doc->is_dirty());
    EXPECT_EQ(*doc->bytes(), read) << "painted back: the saved bytes again";
    doc->terrain.codes[7] = 2;
    // From here on the painted picture is the saved state, and its bytes are the ones handed back.
    doc->mark_saved(painted);
    EXPECT_FALSE(doc->is_dirty());
    EXPECT_EQ(*doc->bytes(), painted);
}

TEST(StudioTerrainDoc, APictureThatDoesNotDecodeCannotBePainted) {
    const auto doc = paint::TerrainDoc::open("m", {1, 2, 3}, terrain::Palette{});
    ASSERT_FALSE(doc);
    EXPECT_TRUE(doc.error().starts_with("maps/m/terrain.png cannot be painted: ")) << doc.error();
    // A reason must follow the fixed start of the message.
    EXPECT_GT(doc.error().size(), std::string("maps/m/terrain.png cannot be painted: ").size());
}

// Both ends of a rectangle are inclusive, so in a 2 by 2 grid the last cell is 1 and {-3, -3, 2,
// 2} becomes {0, 0, 1, 1}. The last case spans the whole 32-bit range, where computing right -
// left would overflow.
TEST(StudioGeometry, Clip) {
    struct Case {
        CellRect in;
        std::uint32_t w, h;
        std::optional<CellRect> out;
    };
    const Case cases[] = {
        {{-3, -3, 2, 2}, 2, 2, CellRect{0, 0, 1, 1}},
        {{5, 5, 9, 9}, 2, 2, std::nullopt},
        {{0, 0, 0, 0}, 0, 0, std::nullopt},
        {{1, -5, 1, -1}, 4, 4, std::nullopt},
        {{std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 0},
         4,
         4,
         CellRect{0, 0, 3, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(CellRect::clip(c.in, c.w, c.h), c.out);
}

// Size 0 counts as 1. An even brush reaches one cell further right and down: size 4 at 5 covers 4
// to 7.
TEST(StudioGeometry, BrushSquareAndSpanning) {
    struct Case {
        std::uint32_t size;
        CellRect out;
    };
    const Case cases[] = {
        {0, {5, 5, 5, 5}}, {1, {5, 5, 5, 5}}, {2, {5, 5, 6, 6}},
        {3, {4, 4, 6, 6}}, {4, {4, 4, 7, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(CellRect::brush(5, 5, c.size), c.out) << c.size;
    const auto max = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(CellRect::brush(max, max, 4).right, max) << "saturates";
    EXPECT_EQ(CellRect::spanning(7, 1, 2, 5), (CellRect{2, 1, 7, 5}));
}

// The given cell is the bottom right corner: 3 by 1 at (10, 10) covers x from 8 to 10. Of these
// shapes, that one alone has an extra rectangle, the row above it.
TEST(StudioGeometry, Footprints) {
    struct Case {
        std::uint8_t w, h;
        CellRect main;
        std::optional<CellRect> extra;
    };
    const Case cases[] = {
        {3, 1, {8, 10, 10, 10}, CellRect{8, 9, 10, 9}},
        {1, 3, {10, 8, 10, 10}, std::nullopt},
        {0, 0, {10, 10, 10, 10}, std::nullopt},
        {2, 2, {9, 9, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Footprint f = Footprint::of(10, 10, c.w, c.h);
        EXPECT_EQ(f.main, c.main) << int(c.w) << "x" << int(c.h);
        EXPECT_EQ(f.extra, c.extra) << int(c.w) << "x" << int(c.h);
    }
}

// Fractions are cut toward zero, so -2.9 gives -2. A plain cast of NaN or an out-of-range double
// is undefined in C++, so those inputs need results of their own.
TEST(StudioGeometry, FloatsToCells) {
    const auto max = std::numeric_limits<std::int32_t>::max();
    const auto min = std::numeric_limits<std::int32_t>::min();
    const std::pair<double, std::int32_t> cases[] = {
        {std::nan(""), 0}, {1e300, max}, {-1e300, min}, {INFINITY, max},
        {-INFINITY, min},  {2.9, 2},     {-2.9, -2},    {0.0, 0},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(geometry::to_cell(in), out) << in;
}

}  // namespace paint_test
}  // namespace
