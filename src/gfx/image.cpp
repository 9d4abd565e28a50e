/*
 * Holds pictures as rows of four-byte RGBA pixels without padding and converts them to and from
 * PNG through libpng's simplified interface. Reading a file goes through `decode_png` and writing
 * one through `encode_png`, so the checks on size and buffer there cover both memory and disk use.
 * Failures come back as text in the result.
 */
#include "gfx/image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"

namespace gfx {

// Red lands in the top byte: 11 22 33 44 in memory gives 0x11223344. A position outside the
// picture or past the buffer gives 0, which also is the value of a transparent black pixel.
std::uint32_t Image::pixel(std::uint32_t x, std::uint32_t y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    if (x >= width || y >= height || at + 4 > bytes.size()) return 0;
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void Image::make_opaque() {
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
}

void Image::flip_rows() {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (row == 0 || bytes.size() < row * height) return;
    // Stops at half the height because each step swaps two rows: with height 5, rows 0 and 4 then
    // 1 and 3 trade places, and row 2 stays.
    for (std::uint32_t y = 0; y < height / 2; ++y) {
        std::swap_ranges(bytes.begin() + y * row, bytes.begin() + (y + 1) * row,
                         bytes.begin() + (height - 1 - y) * row);
    }
}

base::Result<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return base::err(std::string("PNG: ") + png.message);
    }
    // The header's size alone decides the buffer: a few bytes may claim a
    // picture of gigabytes.
    if (static_cast<std::uint64_t>(png.width) * png.height > MAX_PIXELS) {
        png_image_free(&png);
        return base::err(std::string("PNG: the picture is too large"));
    }
    // Set after the header is read, which fills in the file's own format, and before
    // `PNG_IMAGE_SIZE`, which depends on it. libpng then converts whatever the file holds to RGBA;
    // a 3 by 2 picture takes 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = png.width;
    image.height = png.height;
    image.bytes.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr)) {
        std::string message = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return base::err(message);
    }
    return image;
}

base::Result<Image, std::string> read_png(const std::filesystem::path& path, std::uint64_t cap) {
    auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, cap);
    if (!bytes) return base::err(path.string() + ": " + bytes.error().text());
    return decode_png(*bytes);
}

base::Result<std::vector<std::uint8_t>, std::string> encode_png(const Image& image, PngPack pack) {
    // libpng gets only a pointer to the pixels, not their length, so a short buffer has to be
    // refused here.
    if (image.width == 0 || image.height == 0 ||
        image.bytes.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return base::err(std::string("PNG: the picture has no pixels or too few bytes"));
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (pack == PngPack::Fast) png.flags |= PNG_IMAGE_FLAG_FAST;
    // Encoded once into a buffer of the largest size a PNG of it can take
    // (asking for the size first would compress the picture twice).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.bytes.data(), 0, nullptr)) {
        return base::err(std::string("PNG: ") + png.message);
    }
    // The write has replaced `size` with the bytes really used; the unused tail is cut off.
    out.resize(size);
    return out;
}

base::Result<void, std::string> write_png(const std::filesystem::path& path, const Image& image,
                                          PngPack pack) {
    // Encoding comes first, so a picture that cannot be encoded leaves the file at `path`
    // untouched.
    auto bytes = encode_png(image, pack);
    if (!bytes) return base::err(bytes.error());
    auto written = base::write_atomically(path, *bytes);
    if (!written) return base::err(path.string() + ": " + written.error().text);
    return {};
}

}  // namespace gfx
