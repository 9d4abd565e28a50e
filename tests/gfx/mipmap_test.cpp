// Mipmapped textures drawn smaller average their texels; updates remake the
// smaller levels and the filter survives a change of wrapping.
#include <gtest/gtest.h>

#include "gl_fixture.h"

namespace {

using gfx_test::GlTest;

// 16 x 16 black texels with one white texel in each 4 x 4 block, at its
// corner: a plain linear sample at a quarter size falls between black texels.
std::vector<std::uint8_t> sparse_dots() {
    std::vector<std::uint8_t> out(16 * 16 * 4, 0);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 16; ++x) {
            std::uint8_t* p = &out[(y * 16 + x) * 4];
            const std::uint8_t v = (x % 4 == 0 && y % 4 == 0) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return out;
}

int red_at(const gfx::Image& image, int x, int y) {
    return static_cast<int>(image.pixel(x, y) >> 24);
}

TEST_F(GlTest, MipmapsAverageWhatAQuarterSizeSkips) {
    gfx::Texture plain = gfx::Texture::make(16, 16, sparse_dots(), gfx::Filter::Linear);
    gfx::Texture mipped = gfx::Texture::make(16, 16, sparse_dots(), gfx::Filter::Linear);
    mipped.set_mipmaps(true);
    mipped.set_wrap(gfx::Wrap::Repeat);
    EXPECT_TRUE(mipped.mipmapped());
    EXPECT_FALSE(plain.mipmapped());
    gfx::draw_texture_ex(plain, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{4, 4}});
    gfx::draw_texture_ex(mipped, 8, 0, gfx::WHITE, {.dest_size = gfx::Vec2{4, 4}});
    gfx::Image image = gfx::read_screen();
    EXPECT_EQ(red_at(image, 1, 1), 0);
    // A sixteenth of white, between the 4 x 4 and 2 x 2 levels.
    EXPECT_NEAR(red_at(image, 9, 1), 16, 6);

    // An update remakes the smaller levels.
    mipped.update(std::vector<std::uint8_t>(16 * 16 * 4, 255));
    gfx::draw_texture_ex(mipped, 8, 0, gfx::WHITE, {.dest_size = gfx::Vec2{4, 4}});
    image = gfx::read_screen();
    EXPECT_EQ(red_at(image, 9, 1), 255);
    // Drawn at full size it is the picture itself.
    gfx::draw_texture_ex(mipped, 20, 0, gfx::WHITE, {});
    EXPECT_EQ(red_at(gfx::read_screen(), 25, 5), 255);
}

}  // namespace
