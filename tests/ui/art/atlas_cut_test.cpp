/*
 * Pictures are cut down to the part that shows, and the tests follow this from finding the box to
 * the finished record. picture_box finds the box around the pixels that count, crop copies such a
 * box out, and packed_cuts and cell_trim give records that place the cut part within its full
 * picture or cell. A Box holds left, top, right and bottom, with the last two just outside, while
 * the rectangles in a record hold a position and a size. picture_box adds a margin of one pixel;
 * cell_trim adds none.
 */
#include "ui/art/atlas_cut.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/panic.h"

namespace ui::atlas_cut {
namespace {

ka::gfx::Image with_opaque(std::uint32_t w, std::uint32_t h,
                           std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> at) {
    ka::gfx::Image image = ka::gfx::Image::blank(w, h);
    // Sets the alpha byte alone, the fourth of the pixel, so the boxes found do not depend on
    // colour. In a picture 10 wide, (2, 7) is pixel 72 and its alpha is byte 291.
    for (auto [x, y] : at) image.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 255;
    return image;
}

TEST(AtlasCutBox, KeepsOneTransparentPixelWhereThePictureHasRoom) {
    struct Case {
        std::uint32_t x, y;
        Box box;
    };
    // Pixel (4, 5) alone is the box 4, 5, 5, 6, and the margin makes it 3, 4, 6, 7. In a corner
    // the margin is left out on the sides where the picture ends.
    for (const Case& c :
         {Case{0, 0, {0, 0, 2, 2}}, Case{9, 9, {8, 8, 10, 10}}, Case{4, 5, {3, 4, 6, 7}}}) {
        EXPECT_EQ(picture_box(with_opaque(10, 10, {{c.x, c.y}}), std::nullopt), c.box)
            << c.x << "," << c.y;
    }
    // Two pixels span x 2 to 7 and y 1 to 8 before the margin is added.
    EXPECT_EQ(picture_box(with_opaque(10, 10, {{2, 7}, {6, 1}}), std::nullopt), (Box{1, 0, 8, 9}));
}

TEST(AtlasCutBox, EmptyOrTransparentPicturesGiveTheWholePicture) {
    EXPECT_EQ(picture_box(ka::gfx::Image::blank(7, 3), std::nullopt), (Box{0, 0, 7, 3}));
    // A picture without width gives a box without area, not an error.
    EXPECT_EQ(picture_box(ka::gfx::Image::blank(0, 3), std::nullopt), (Box{0, 0, 0, 3}));
}

TEST(AtlasCutBox, MaskBytesCountWithinTheMaskOnly) {
    const ka::gfx::Image clear = ka::gfx::Image::blank(4, 4);
    std::vector<std::uint8_t> mask(16, 0);
    // A nonzero mask byte counts even where the picture is transparent, and 1 is enough.
    mask[5] = 1;  // (1, 1)
    EXPECT_EQ(picture_box(clear, std::span<const std::uint8_t>(mask)), (Box{0, 0, 3, 3}));
    // Bytes beyond the picture's pixels are ignored.
    std::vector<std::uint8_t> longer(20, 0);
    // The picture has 16 pixels, so byte 18 belongs to none of them and the result is the whole
    // picture, as with no mark at all.
    longer[18] = 1;
    EXPECT_EQ(picture_box(clear, std::span<const std::uint8_t>(longer)), (Box{0, 0, 4, 4}));
    // A short mask covers the first pixels only.
    std::vector<std::uint8_t> shorter{0, 0, 1};
    // Byte 2 is pixel (2, 0). The margin widens it to x 1 to 4 and y 0 to 2, as there is no row
    // above.
    EXPECT_EQ(picture_box(clear, std::span<const std::uint8_t>(shorter)), (Box{1, 0, 4, 2}));
}

TEST(AtlasCutCrop, CopiesTheBoxRows) {
    ka::gfx::Image image = ka::gfx::Image::blank(3, 3);
    // The 36 bytes all differ, so a pixel copied from the wrong place cannot match.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(i);
    const ka::gfx::Image out = crop(image, Box{1, 1, 3, 3});
    ASSERT_EQ(out.width, 2U);
    ASSERT_EQ(out.height, 2U);
    EXPECT_EQ(out.pixel(0, 0), image.pixel(1, 1));
    EXPECT_EQ(out.pixel(1, 1), image.pixel(2, 2));
    // A box without height is valid and gives no bytes. A box past the edge, or with its right
    // side left of its left side, panics.
    EXPECT_TRUE(crop(image, Box{0, 1, 3, 1}).rgba.empty());
    EXPECT_THROW(crop(image, Box{1, 1, 4, 3}), base::Panic);
    EXPECT_THROW(crop(image, Box{2, 1, 1, 3}), base::Panic);
}

TEST(AtlasCutRecords, PackedPictureRecordsInFieldOrder) {
    const ka::gfx::Image image = with_opaque(10, 10, {{9, 9}});
    const std::vector<Packed> packed{{&image, 100, 50, std::nullopt}};
    const std::vector<Cut> cuts = packed_cuts(packed);
    ASSERT_EQ(cuts.size(), 1U);
    // The box is 8, 8, 10, 10 within the picture. Moved by its place at 100, 50 it starts at 108,
    // 58, while the offset 8, 8 stays relative to the picture.
    EXPECT_EQ(cuts[0], (Cut{{108, 58, 2, 2}, {8, 8}, {2, 2}, {100, 50, 10, 10}, {10, 10}}));
}

TEST(AtlasCutRecords, CellTrimUnitesBothLayersWithoutMargin) {
    const ka::gfx::Image first = with_opaque(8, 8, {{5, 5}});
    const ka::gfx::Image second = with_opaque(8, 8, {{6, 7}});
    const Cell cell{42, 3, 4, 4, 4, 4};
    const auto cut = cell_trim(first, second, cell);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->id, 42U);
    EXPECT_EQ(cut->index, 3U);
    // Pixels (5, 5) and (6, 7) together span x 5 to 7 and y 5 to 8, so the size is 2 by 3. The
    // offset 1, 1 counts from the cell's corner at 4, 4.
    EXPECT_EQ(cut->cut, (Cut{{5, 5, 2, 3}, {1, 1}, {2, 3}, {4, 4, 4, 4}, {4, 4}}));
    // One layer alone.
    const auto alone = cell_trim(first, ka::gfx::Image::blank(8, 8), cell);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->cut.trimmed_rect, (std::array<float, 4>{5, 5, 1, 1}));
}

TEST(AtlasCutRecords, CellsOutsideOrEmptyGiveNoRecord) {
    const ka::gfx::Image first = with_opaque(8, 8, {{1, 1}});
    const ka::gfx::Image blank = ka::gfx::Image::blank(8, 8);
    // The first two cells start at or past the edge of the picture. The third lies inside, but the
    // pixel at (1, 1) is not in it.
    EXPECT_FALSE(cell_trim(first, blank, Cell{1, 0, 8, 0, 4, 4}));
    EXPECT_FALSE(cell_trim(first, blank, Cell{1, 0, 0, 9, 4, 4}));
    EXPECT_FALSE(cell_trim(first, blank, Cell{1, 0, 4, 4, 4, 4}));
    // A cell reaching past the picture is clipped to it.
    const ka::gfx::Image corner = with_opaque(8, 8, {{7, 7}});
    const auto clipped = cell_trim(corner, blank, Cell{1, 0, 6, 6, 4, 4});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->cut.trimmed_rect, (std::array<float, 4>{7, 7, 1, 1}));
    // The full rectangle keeps the cell's own size of 4 by 4, although just 2 by 2 of it lies on
    // the picture.
    EXPECT_EQ(clipped->cut.full_rect, (std::array<float, 4>{6, 6, 4, 4}));
}

}  // namespace
}  // namespace ui::atlas_cut
