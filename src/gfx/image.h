// RGBA pictures in memory and their PNG form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace gfx {

// An 8-bit RGBA picture, rows top first, 4 bytes a pixel.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const Image&) const = default;
    // The pixel at (x, y) as 0xRRGGBBAA.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;
    // Sets every alpha byte to 255.
    void make_opaque();
    // Reverses the order of the rows.
    void flip_rows();
};

// The most pixels a decoded picture may have (256 MiB as RGBA).
inline constexpr std::uint64_t MAX_PIXELS = 8192ull * 8192ull;

// Decodes a PNG of any colour type into RGBA; the error is a display text.
// A picture of more than MAX_PIXELS is refused before its buffer is made.
base::Result<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);
// The most a PNG file is read up to: far above any picture of the game's.
inline constexpr std::uint64_t PNG_CAP = std::uint64_t{64} << 20;
// The regular file at `path`, at most `cap` bytes, decoded; a pipe is refused
// without waiting, a longer file before any of it is read. The error is
// "{path}: {reason}".
base::Result<Image, std::string> read_png(const std::filesystem::path& path,
                                          std::uint64_t cap = PNG_CAP);

// How hard a PNG is compressed: Small for files kept or shipped; Fast (no
// row filters, light compression: about a third larger, four times quicker)
// for pictures written to be looked at once.
enum class PngPack : std::uint8_t { Small, Fast };

// Encodes the picture as an RGBA PNG.
base::Result<std::vector<std::uint8_t>, std::string> encode_png(const Image& image,
                                                                PngPack pack = PngPack::Small);
// Writes the picture as PNG through the atomic writer: the file appears
// whole or not at all. The error names the file, then the failed step.
base::Result<void, std::string> write_png(const std::filesystem::path& path, const Image& image,
                                          PngPack pack = PngPack::Small);

}  // namespace gfx
