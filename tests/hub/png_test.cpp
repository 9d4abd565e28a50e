// The PNG writer: its stored deflate blocks and a round trip through libpng.
#include "hub/png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
namespace hub_png_tests {

using Bytes = std::vector<std::uint8_t>;

// PNG integers are big-endian. The caller makes sure that four bytes remain from this offset.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The data of the chunk of this type.
Bytes chunk(const Bytes& png, const char* type) {
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of CRC, so the next one lies 12 + len further on.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t len = be32(png, at);
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) {
            return Bytes(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         png.begin() + static_cast<std::ptrdiff_t>(at + 8 + len));
        }
        at += 12 + len;
    }
    // A missing chunk gives no bytes, which blocks() then reports through its final size check.
    return {};
}

struct Block {
    bool last = false;
    std::size_t size = 0;
};

// The stored blocks of an IDAT's zlib stream.
std::vector<Block> blocks(const Bytes& idat) {
    std::vector<Block> out;
    // Skips the two-byte zlib header. Each stored block then has one flag byte, the length and its
    // complement, both little-endian, and the data.
    std::size_t at = 2;
    while (at + 5 <= idat.size()) {
        const std::size_t len = idat[at + 1] | idat[at + 2] << 8;
        const std::size_t nlen = idat[at + 3] | idat[at + 4] << 8;
        // A length of 5 is stored as 0x0005 and its complement as 0xFFFA.
        EXPECT_EQ(len ^ nlen, 0xFFFFu);
        // A flag byte of 1 means the final block with the stored type, 0 means that more follow.
        out.push_back({idat[at] == 1, len});
        at += 5 + len;
        if (out.back().last) break;
    }
    // Just the four bytes of the Adler-32 may follow the last block.
    EXPECT_EQ(at + 4, idat.size());
    return out;
}

Bytes pattern(std::uint32_t width, std::uint32_t height) {
    Bytes pixels(std::size_t{width} * height * 4);
    // The i / 7 term keeps the bytes from repeating every 256, so shifted data shows up. Byte 7 is
    // 7 × 31 + 1 = 218.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    return pixels;
}

TEST(HubPng, OnePixelIsOneStoredBlockOfFiveBytes) {
    const Bytes png = hub::png_rgba(1, 1, Bytes{10, 20, 30, 40});
    const Bytes signature{137, 80, 78, 71, 13, 10, 26, 10};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // Width 1, height 1, 8 bits per channel, colour type 6 (RGBA), then zeros for compression,
    // filter and interlace.
    EXPECT_EQ(chunk(png, "IHDR"), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
    const Bytes idat = chunk(png, "IDAT");
    ASSERT_GE(idat.size(), 2u);
    EXPECT_EQ(idat[0], 0x78);
    EXPECT_EQ(idat[1], 0x01);
    const auto got = blocks(idat);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].last);
    EXPECT_EQ(got[0].size, 5u);
    // The data starts at 7, after 2 bytes of zlib header and 5 of block header. Its leading 0 is
    // the row's filter type, none.
    EXPECT_EQ(std::vector<std::uint8_t>(idat.begin() + 7, idat.begin() + 12),
              (Bytes{0, 10, 20, 30, 40}));
    // Adler-32 of those 5 bytes, and the IEND chunk with its CRC.
    EXPECT_EQ(be32(idat, idat.size() - 4), 0x00cd0065u);
    const Bytes iend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png.end() - 12));
}

TEST(HubPng, StoredBlocksHoldAtMost65535Bytes) {
    // Filtered data is rows × (1 + 4 × width) bytes, always odd per row, so
    // 65,536 itself cannot occur: 3 rows of 5,461 pixels fill one block
    // exactly, 1 row of 16,384 pixels passes it by 2 bytes.
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::vector<std::size_t> sizes;
    };
    // One row of 16,384 pixels is 65,537 bytes, or 65,535 + 2. Two rows are 131,074, or 2 × 65,535
    // + 4.
    const Case cases[] = {
        {5461, 3, {65535}},
        {16384, 1, {65535, 2}},
        {16384, 2, {65535, 65535, 4}},
    };
    for (const auto& c : cases) {
        const auto got =
            blocks(chunk(hub::png_rgba(c.width, c.height, pattern(c.width, c.height)), "IDAT"));
        // Stops before the loop below could index past the expected sizes.
        ASSERT_EQ(got.size(), c.sizes.size()) << c.width << " x " << c.height;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size, c.sizes[i]);
            EXPECT_EQ(got[i].last, i + 1 == got.size());
        }
    }
}

TEST(HubPng, LibpngReadsBackTheSamePixels) {
    // At 4095 × 5 a row takes 16,381 bytes, so a full first block ends 11 bytes into the fifth
    // row: a split inside a row must read back too.
    for (const auto& [w, h] : {std::pair{1u, 1u}, {480u, 180u}, {4095u, 5u}, {3u, 70000u / 3}}) {
        const Bytes pixels = pattern(w, h);
        const Bytes png = hub::png_rgba(w, h, pixels);
        // libpng needs a zeroed structure with its version set before the first call.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()))
            << image.message;
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        // The format is chosen after the header is read and before PNG_IMAGE_SIZE, which works out
        // the buffer from it.
        image.format = PNG_FORMAT_RGBA;
        Bytes back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr))
            << image.message;
        EXPECT_EQ(back, pixels) << w << " x " << h;
    }
}

}  // namespace hub_png_tests
}  // namespace
