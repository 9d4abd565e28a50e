// `.spi` and `.bmp` pictures.
#include <cmath>

#include "ka/gfx.h"
#include "ka/gfx/bytes.h"

namespace ka::gfx {

using detail::i32;
using detail::u16;
using detail::u32;

// The side comes from the length alone: 4,096 bytes are 1,024 pixels, a square of 32.
base::Result<Image, KaError> decode_spi(Bytes bytes) {
    const std::uint64_t pixels = bytes.size() / 4;
    const auto side =
        static_cast<std::uint64_t>(std::round(std::sqrt(static_cast<double>(pixels))));
    // Rounding may go up: 60 bytes are 15 pixels, whose root 3.87 rounds to 4, and 4 × 4 needs 64
    // bytes, so they are refused. With 68 bytes the side is 4 too and the last 4 bytes are
    // ignored.
    if (side == 0 || bytes.size() < side * side * 4) {
        return base::err(KaError(KaError::BadAt{"SPI size", 0}));
    }
    Image out = Image::blank(static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side));
    for (std::uint64_t i = 0; i < side * side * 4; i += 4) {
        out.rgba[i] = bytes[i + 2];
        out.rgba[i + 1] = bytes[i + 1];
        out.rgba[i + 2] = bytes[i];
        out.rgba[i + 3] = bytes[i + 3];
    }
    return out;
}

// Only the "BM" mark, the sizes, the depth and the compression decide whether a file is taken.
// Both branches test the full pixel range before reading a row.
base::Result<Image, KaError> decode_bmp(Bytes bytes) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        return base::err(KaError(KaError::BadMagic{"BMP image"}));
    }
    // The last field read here, the compression, takes bytes 30 to 33.
    if (bytes.size() < 34) return base::err(KaError(KaError::Truncated{"BMP header", 0}));
    const std::int32_t width = i32(bytes, 18);
    const std::int32_t height = i32(bytes, 22);
    const std::uint16_t bits = u16(bytes, 28);
    const std::uint32_t compression = u32(bytes, 30);
    if (width <= 0 || height == 0 || (bits != 8 && bits != 24 && bits != 32) || compression != 0) {
        return base::err(KaError(KaError::BadAt{"BMP (only uncompressed 8/24/32-bit)", 0}));
    }
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::uint64_t rows = height < 0 ? 0 - static_cast<std::int64_t>(height) : height;
    // With both sides at 16,384 the picture takes 1 GiB, so the sizes below cannot overflow.
    if (width > 16384 || rows > 16384) return base::err(KaError(KaError::BadAt{"BMP size", 18}));
    const auto w = static_cast<std::uint64_t>(width);
    const bool top_down = height < 0;

    Image out = Image::blank(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(rows));
    // A positive height means rows stored from the bottom: of 64 rows, output row 0 is stored row
    // 63.
    auto stored_row = [&](std::uint64_t y) { return top_down ? y : rows - 1 - y; };

    if (bits != 8) {
        const std::uint64_t per = bits / 8;
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16.
        const std::uint64_t stride = (w * per + 3) / 4 * 4;
        const std::uint64_t data = u32(bytes, 10);
        if (bytes.size() < data + stride * rows) {
            return base::err(KaError(KaError::Truncated{"BMP pixels", data}));
        }
        for (std::uint64_t y = 0; y < rows; ++y) {
            const std::uint8_t* src = bytes.data() + data + stored_row(y) * stride;
            std::uint8_t* dst = out.rgba.data() + y * w * 4;
            for (std::uint64_t x = 0; x < w; ++x, src += per, dst += 4) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                // The fourth byte of a 32-bit pixel is not used as alpha.
                dst[3] = 255;
            }
        }
        return out;
    }

    // The colour count takes bytes 46 to 49, beyond what the first length test covers.
    if (bytes.size() < 50) return base::err(KaError(KaError::Truncated{"BMP header", 0}));
    std::uint64_t n = u32(bytes, 46);
    // A count of 0 stands for the full 256 in this format; a larger one is cut, as one index byte
    // reaches no further.
    if (n == 0 || n > 256) n = 256;
    const std::uint64_t palette = 54;
    if (bytes.size() < palette + 4 * n) {
        return base::err(KaError(KaError::Truncated{"BMP palette", palette}));
    }
    // With 256 colours the pixels begin at 54 + 1,024 = 1,078.
    const std::uint64_t data = palette + 4 * n;
    const std::uint64_t stride = (w + 3) / 4 * 4;
    if (bytes.size() < data + stride * rows) {
        return base::err(KaError(KaError::Truncated{"BMP pixels", data}));
    }
    for (std::uint64_t y = 0; y < rows; ++y) {
        const std::uint8_t* src = bytes.data() + data + stored_row(y) * stride;
        std::uint8_t* dst = out.rgba.data() + y * w * 4;
        for (std::uint64_t x = 0; x < w; ++x, dst += 4) {
            const std::uint64_t index = src[x];
            // An index past the palette keeps the zeros of `blank` and comes out as opaque black.
            if (index < n) {
                const std::uint8_t* entry = bytes.data() + palette + index * 4;
                dst[0] = entry[2];
                dst[1] = entry[1];
                dst[2] = entry[0];
            }
            dst[3] = 255;
        }
    }
    return out;
}

}  // namespace ka::gfx
