/*
 * Builds a complete PNG in memory, with no compression and no file access. png_rgba turns the
 * pixels into filtered rows, stored_zlib wraps those rows in a zlib stream, and png_chunk frames
 * each part with its length and CRC. The chunks are appended to one growing buffer, so the order
 * of the calls is the order in the file: IHDR, IDAT, IEND.
 */
#include "hub/png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/panic.h"

namespace hub {
namespace {

// A stored deflate block gives its length in 16 bits, so this is the most one block can carry.
constexpr std::size_t STORED_BLOCK = 65'535;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Both sums are reduced after each byte, so they stay below MOD and cannot overflow. A single byte
// 1 gives a = 2 and b = 2, hence 0x00020002; empty data gives 1.
std::uint32_t adler32_of(std::span<const std::uint8_t> data) {
    constexpr std::uint32_t MOD = 65'521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % MOD;
        b = (b + a) % MOD;
    }
    return (b << 16) | a;
}

// The zlib stream of `data` in stored blocks.
std::vector<std::uint8_t> stored_zlib(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    // Each block costs five bytes (flag, length, complement). The 16 spare bytes cover the block
    // the division rounds away, the two-byte stream header and the four-byte checksum.
    out.reserve(data.size() + data.size() / STORED_BLOCK * 5 + 16);
    std::size_t pos = 0;
    // The body runs at least once, so empty data still gets the final block a deflate stream must
    // have. 70,000 bytes give a block of 65,535 and a last one of 4,465.
    do {
        const std::size_t len = std::min(STORED_BLOCK, data.size() - pos);
        const bool last = pos + len == data.size();
        out.push_back(last ? 1 : 0);
        put_u16_le(out, static_cast<std::uint16_t>(len));
        put_u16_le(out, static_cast<std::uint16_t>(~len));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    } while (pos < data.size());
    put_u32(out, adler32_of(data));
    return out;
}

}  // namespace

void png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
    base::check(type.size() == 4, "png_chunk: a chunk type has 4 bytes");
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC leaves out the length field, so the start is taken after that has been written.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> png_rgba(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> pixels) {
    const std::size_t row = std::size_t{width} * 4;
    base::check(width >= 1 && height >= 1 && pixels.size() == row * height,
                "png_rgba: the pixels do not match the picture's size");

    std::vector<std::uint8_t> filtered;
    filtered.reserve((row + 1) * height);
    for (std::size_t y = 0; y < height; ++y) {
        // Each row begins with its filter type; 0 means the bytes follow unchanged.
        filtered.push_back(0);
        const auto line = pixels.subspan(y * row, row);
        filtered.insert(filtered.end(), line.begin(), line.end());
    }

    std::vector<std::uint8_t> out{137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<std::uint8_t> header;
    put_u32(header, width);
    put_u32(header, height);
    // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    png_chunk(out, "IHDR", header);
    png_chunk(out, "IDAT", stored_zlib(filtered));
    png_chunk(out, "IEND", {});
    return out;
}

}  // namespace hub
