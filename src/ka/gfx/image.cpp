/*
 * Holds pictures as rows of four-byte RGBA pixels, top row first, and gives bounds-checked reads,
 * a debug text and whole-picture passes. The passes step through the byte vector four at a time
 * and change it in place. Keying relies on quantising first, so that colours are compared in their
 * reduced form.
 */
#include <fmt/format.h>

#include <ostream>

#include "base/panic.h"
#include "ka/gfx.h"

namespace ka::gfx {

Image Image::blank(std::uint32_t width, std::uint32_t height) {
    Image out;
    out.width = width;
    out.height = height;
    // Widening before the multiplication keeps large sides from wrapping in 32 bits. The zero fill
    // is transparent black.
    out.rgba.assign(static_cast<std::uint64_t>(width) * height * 4, 0);
    return out;
}

std::uint32_t Image::pixel(std::uint32_t x, std::uint32_t y) const {
    if (x >= width || y >= height) {
        base::panic(fmt::format("pixel ({}, {}) outside {}", x, y, debug()));
    }
    const std::uint64_t at = (static_cast<std::uint64_t>(y) * width + x) * 4;
    // Red lands in the lowest byte and alpha in the highest.
    return static_cast<std::uint32_t>(rgba[at]) | (static_cast<std::uint32_t>(rgba[at + 1]) << 8) |
           (static_cast<std::uint32_t>(rgba[at + 2]) << 16) |
           (static_cast<std::uint32_t>(rgba[at + 3]) << 24);
}

std::string Image::debug() const {
    return fmt::format("Image({}x{})", width, height);
}

std::ostream& operator<<(std::ostream& out, const Image& image) {
    return out << image.debug();
}

// True when every alpha is 0 and some colour is not; an empty span or wholly zero pictures give
// false.
bool is_additive(std::span<const Image> images) {
    bool lit = false;
    for (const Image& image : images) {
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            if (image.rgba[i + 3] != 0) return false;
            if (image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0) lit = true;
        }
    }
    return lit;
}

void quantize_565(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        std::uint8_t& r = image.rgba[i];
        std::uint8_t& g = image.rgba[i + 1];
        std::uint8_t& b = image.rgba[i + 2];
        // The top bits are copied into the freed low ones, so 0xFF stays 0xFF and 0xB7 becomes
        // 0xB0 | 5 = 0xB5. A second pass changes nothing.
        r = static_cast<std::uint8_t>((r & 0xF8) | (r >> 5));
        g = static_cast<std::uint8_t>((g & 0xFC) | (g >> 6));
        b = static_cast<std::uint8_t>((b & 0xF8) | (b >> 5));
    }
}

void key_bottom_left_565(Image& image) {
    quantize_565(image);
    if (image.width == 0 || image.height == 0) return;
    const std::uint64_t key_at = static_cast<std::uint64_t>(image.height - 1) * image.width * 4;
    // Copies, not references: the loop clears the key pixel itself as well.
    const std::uint8_t kr = image.rgba[key_at];
    const std::uint8_t kg = image.rgba[key_at + 1];
    const std::uint8_t kb = image.rgba[key_at + 2];
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        if (image.rgba[i] == kr && image.rgba[i + 1] == kg && image.rgba[i + 2] == kb) {
            image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i + 3] = 0;
        }
    }
}

}  // namespace ka::gfx
