/*
 * Checks how ka::atlas packs pictures into one image and how it picks water frames and terrain
 * textures. The packing tests build small pictures with filled(), pass them through refs(), and
 * compare the returned positions, which name a picture's own top left pixel inside a one-pixel
 * border. The last two tests cover frame timing and loading from a temporary install folder.
 */
#include "ka/atlas.h"

#include <gtest/gtest.h>

#include <fstream>

#include "gfx/encoders.h"
#include "ka/install.h"
#include "support/support.h"

namespace at = ka::atlas;
using ka::gfx::Image;

namespace {

// Bytes count up from the seed and wrap at 256, so in a 2x2 picture no two pixels are equal and a
// misplaced copy shows.
Image filled(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    Image img = Image::blank(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = static_cast<std::uint8_t>(seed + i);
    return img;
}

// The wrappers point into the caller's vector, which must outlive the pack call and must not grow
// meanwhile.
std::vector<std::reference_wrapper<const Image>> refs(const std::vector<Image>& images) {
    return {images.begin(), images.end()};
}

}  // namespace

TEST(Atlas, ShelvesByWidth) {
    const std::vector<Image> three(3, filled(10, 10, 1));
    struct Case {
        std::uint32_t width;
        std::vector<at::Position> positions;
        std::uint32_t height;
    };
    // With its borders a 10-pixel picture takes 12 columns, so three need 36. At width 35 the
    // third opens a new shelf at y = 1 + 12, and two shelves of 12 rows give height 24.
    const Case cases[] = {
        {35, {{1, 1}, {13, 1}, {1, 13}}, 24},
        {36, {{1, 1}, {13, 1}, {25, 1}}, 12},
    };
    for (const Case& c : cases) {
        auto a = at::pack_atlas(refs(three), c.width);
        ASSERT_TRUE(a) << c.width;
        EXPECT_EQ(a->positions, c.positions) << c.width;
        EXPECT_EQ(a->image.width, c.width);
        EXPECT_EQ(a->image.height, c.height) << c.width;
    }
}

TEST(Atlas, FitsAndFailsAtTheWidth) {
    const std::vector<Image> fits = {filled(8, 3, 1)};
    EXPECT_TRUE(at::pack_atlas(refs(fits), 10));
    // 9 + 2 border columns exceed 10, and one such picture fails the whole pack although the 2x2
    // would fit.
    const std::vector<Image> too_wide = {filled(2, 2, 1), filled(9, 3, 1)};
    EXPECT_FALSE(at::pack_atlas(refs(too_wide), 10));

    auto empty = at::pack_atlas({}, 7);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->image, Image::blank(7, 2));
    EXPECT_TRUE(empty->positions.empty());
}

TEST(Atlas, OrderTallestThenWidestStable) {
    // Pictures 0 and 3 have equal sizes, so their input order decides. Each x advances by width +
    // 2: 1, 1 + 3 + 2 = 6, 6 + 6 + 2 = 14, 14 + 4 + 2 = 20.
    const std::vector<Image> pics = {filled(4, 2, 1), filled(3, 5, 2), filled(6, 2, 3),
                                     filled(4, 2, 4)};
    auto a = at::pack_atlas(refs(pics), 100);
    ASSERT_TRUE(a);
    // Order: 1 (h5), 2 (h2 w6), 0 (h2 w4), 3 (h2 w4).
    EXPECT_EQ(a->positions, (std::vector<at::Position>{{14, 1}, {1, 1}, {6, 1}, {20, 1}}));
    EXPECT_EQ(a->image.height, 7u);
}

TEST(Atlas, ExtrudedBorderAndEmptyPicture) {
    const std::vector<Image> pics = {filled(2, 2, 10), Image::blank(0, 5)};
    auto a = at::pack_atlas(refs(pics), 10);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->positions[1], (at::Position{1, 1}));  // tallest first
    // The picture without columns still takes up its two border columns, hence x = 3.
    EXPECT_EQ(a->positions[0], (at::Position{3, 1}));
    const Image& p = pics[0];
    const Image& img = a->image;
    // Own pixels, the corners and edges copied outward.
    EXPECT_EQ(img.pixel(3, 1), p.pixel(0, 0));
    EXPECT_EQ(img.pixel(4, 2), p.pixel(1, 1));
    EXPECT_EQ(img.pixel(2, 0), p.pixel(0, 0));
    EXPECT_EQ(img.pixel(5, 3), p.pixel(1, 1));
    EXPECT_EQ(img.pixel(5, 1), p.pixel(1, 0));
    EXPECT_EQ(img.pixel(3, 3), p.pixel(0, 1));
    // Nothing drawn for the empty picture, nor beyond the border.
    for (std::uint32_t y = 0; y < img.height; ++y) {
        EXPECT_EQ(img.pixel(0, y), 0u);
        EXPECT_EQ(img.pixel(1, y), 0u);
        EXPECT_EQ(img.pixel(6, y), 0u);
    }
}

TEST(Atlas, WaterFrames) {
    // A frame lasts 100 units and 32 frames make a cycle of 3200. Negative times round down: -101
    // / 100 gives -2, which wraps to 30, where truncation would give 31.
    const std::pair<std::int64_t, std::uint32_t> cases[] = {{0, 0},     {99, 0},    {100, 1},
                                                            {3199, 31}, {3200, 0},  {-1, 31},
                                                            {-100, 31}, {-101, 30}, {-3200, 0}};
    for (auto [t, f] : cases) EXPECT_EQ(at::water_frame(t), f) << t;
    EXPECT_EQ(at::water_frame_file(7), "Graphics/Textures/Water/TEXTURE007.BMP");
    EXPECT_EQ(at::water_frame_file(31), "Graphics/Textures/Water/TEXTURE031.BMP");
}

TEST(Atlas, TerrainTextureOfTheInstall) {
    testing_support::EnvVar off("MORVEK_NO_PICTURE_CACHE", "1");
    testing_support::TempDir dir;
    ka::install::KaInstall install;
    install.root = dir.path();
    auto bad = at::terrain_texture(install, 16);
    ASSERT_FALSE(bad);
    // The refused code itself is reported as the offset: 16 is 0x10.
    EXPECT_EQ(bad.error().message(), "bad terrain code at offset 0x10");

    std::filesystem::create_directories(dir / "graphics" / "TEXTURES");
    const auto bmp = gfx_encoders::bmp_direct(1, 1, 24, {{1, 2, 3}});
    // The temporary stream closes at the end of this statement, so the file is complete before
    // terrain_texture reads it.
    std::ofstream(dir / "graphics" / "TEXTURES" / "ROAD.LIT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    auto road = at::terrain_texture(install, 4);
    ASSERT_TRUE(road) << road.error();
    EXPECT_EQ(road->width, 1u);
    // A 24-bit BMP stores blue first and has no alpha, so bytes 1, 2, 3 come back as red 3, green
    // 2, blue 1, opaque.
    EXPECT_EQ(road->pixel(0, 0), gfx_encoders::rgba(3, 2, 1, 255));
    EXPECT_FALSE(at::terrain_texture(install, 5));
    EXPECT_FALSE(at::water_frames(install));
}
