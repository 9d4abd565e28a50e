// PNG encoding and decoding of RGBA pictures.
#include "gfx/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "support/support.h"

namespace {

gfx::Image sample() {
    gfx::Image image{3, 2, {}};
    for (std::uint8_t i = 0; i < 24; ++i) image.bytes.push_back(static_cast<std::uint8_t>(i * 10));
    return image;
}

TEST(Png, RoundTripKeepsEveryByteAndRowOrder) {
    testing_support::TempDir dir;
    const gfx::Image image = sample();
    ASSERT_TRUE(gfx::write_png(dir / "a.png", image));
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    const auto back = gfx::read_png(dir / "a.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, image);
    EXPECT_EQ(back->pixel(0, 0), 0x000a141eu);
    EXPECT_EQ(back->pixel(2, 1), 0xc8d2dce6u);
}

TEST(Png, ErrorsAreTextsAndLeaveNoFile) {
    testing_support::TempDir dir;
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(gfx::decode_png(junk));
    EXPECT_FALSE(gfx::read_png(dir / "missing.png"));
    gfx::Image short_image{4, 4, std::vector<std::uint8_t>(8)};
    EXPECT_FALSE(gfx::write_png(dir / "b.png", short_image));
    const auto no_folder = gfx::write_png(dir / "no" / "c.png", sample());
    ASSERT_FALSE(no_folder);
    EXPECT_NE(no_folder.error().find("c.png"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Png, RowFlipAndOpaque) {
    gfx::Image image = sample();
    image.flip_rows();
    EXPECT_EQ(image.pixel(0, 0), 0x78828c96u);
    image.make_opaque();
    EXPECT_EQ(image.pixel(0, 1) & 0xff, 0xffu);
}

}  // namespace
