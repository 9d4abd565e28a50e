// PNG encoding and decoding of RGBA pictures.
#include "gfx/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

// Bytes run 0, 10, 20 up to 230, all different, so a swapped channel, pixel or row shows up in a
// comparison.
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
    // pixel() packs red highest and alpha lowest: bytes 0, 10, 20, 30 give 0x000a141e. Pixel (2,
    // 1) starts at byte (1 * 3 + 2) * 4 = 20, whose value is 200, or 0xc8.
    EXPECT_EQ(back->pixel(0, 0), 0x000a141eu);
    EXPECT_EQ(back->pixel(2, 1), 0xc8d2dce6u);
}

TEST(Png, ErrorsAreTextsAndLeaveNoFile) {
    testing_support::TempDir dir;
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(gfx::decode_png(junk));
    EXPECT_FALSE(gfx::read_png(dir / "missing.png"));
    // 4 x 4 pixels need 64 bytes and this holds 8, so the write must be refused before a file
    // appears.
    gfx::Image short_image{4, 4, std::vector<std::uint8_t>(8)};
    EXPECT_FALSE(gfx::write_png(dir / "b.png", short_image));
    // The folder "no" does not exist. The write must fail, name the path in its error and not
    // create the folder, as the emptiness check below confirms.
    const auto no_folder = gfx::write_png(dir / "no" / "c.png", sample());
    ASSERT_FALSE(no_folder);
    EXPECT_NE(no_folder.error().find("c.png"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A PNG whose header says width x height, over the pixels of a 1 x 1 one.
std::vector<std::uint8_t> claiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = gfx::encode_png(gfx::Image{1, 1, {1, 2, 3, 4}});
    EXPECT_TRUE(bytes);
    std::vector<std::uint8_t> png = *bytes;
    const auto put = [&](std::size_t at, std::uint32_t v) {
        // Highest byte first, as PNG stores numbers: 8192 goes in as 00 00 20 00.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // The header chunk's CRC over its type and data (bytes 12..28).
    std::uint32_t crc = 0xffffffffu;
    // Must follow both put calls, since the checksum covers the size fields. With a stale one, a
    // decoder could refuse the file for its checksum and the size check would go untested.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}

TEST(Png, AHeaderClaimingAHugePictureIsRefusedBeforeItsBuffer) {
    struct Case {
        std::uint32_t width, height;
        bool decodes;
    };
    // The 1 x 1 case proves that a rewritten header still decodes, so the other refusals come from
    // the size alone. 8192 x 8193 is one row past 2^26 pixels; 100000 x 100000 is 10^10, which
    // would wrap in 32 bits.
    for (const Case c : {Case{1, 1, true}, Case{8192, 8193, false}, Case{100000, 100000, false},
                         Case{999999, 999999, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto png = claiming(c.width, c.height);
        const auto decoded = gfx::decode_png(png);
        EXPECT_EQ(static_cast<bool>(decoded), c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(decoded.error(), "PNG: the picture is too large");
        }
    }
}

TEST(Png, RowFlipAndOpaque) {
    gfx::Image image = sample();
    image.flip_rows();
    // The second row is now on top; it began at byte 12, so its first pixel is 120, 130, 140, 150.
    EXPECT_EQ(image.pixel(0, 0), 0x78828c96u);
    image.make_opaque();
    // This pixel came from the old top row with alpha 30, so 0xff here is the work of make_opaque.
    EXPECT_EQ(image.pixel(0, 1) & 0xff, 0xffu);
}

}  // namespace
