// `.ugs` sprite sheets, the single-picture `.ugs` files and the map objects.
#include <algorithm>
#include <optional>

#include "ka/gfx.h"
#include "ka/gfx/bytes.h"

namespace ka::gfx {

using detail::u16;
using detail::u32;

namespace {

// Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255 and 10
// becomes 170.
constexpr std::uint8_t nibble(std::uint32_t v, int shift) {
    return static_cast<std::uint8_t>(((v >> shift) & 15) * 17);
}

// Width and height at 0 and 2 and the pixel bytes that must follow.
struct StillHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The length is a minimum, so bytes after the pixels are accepted. A side of 0 passes too and
// leads to an empty picture.
base::Result<StillHeader, KaError> still_header(Bytes bytes) {
    if (bytes.size() < 4) return base::err(KaError(KaError::Truncated{"UGS still header", 0}));
    const StillHeader h{u16(bytes, 0), u16(bytes, 2)};
    if (bytes.size() < 4 + static_cast<std::uint64_t>(h.width) * h.height * 2) {
        return base::err(KaError(KaError::Truncated{"UGS still pixels", 4}));
    }
    return h;
}

// The texture layout: red from the high byte's low nibble, alpha from its
// high nibble, green and blue from the low byte.
void texture_pixel(std::uint8_t lo, std::uint8_t hi, std::uint8_t* dst) {
    dst[0] = nibble(hi, 0);
    dst[1] = nibble(lo, 4);
    dst[2] = nibble(lo, 0);
    dst[3] = nibble(hi, 4);
}

// Calls pixel once per pixel with the low byte, the high byte and the four output bytes, which it
// must fill. The header check has already covered all bytes the loop reads.
template <class Pixel>
base::Result<Image, KaError> decode_still(Bytes bytes, Pixel pixel) {
    auto header = still_header(bytes);
    if (!header) return base::err(header.error());
    Image out = Image::blank(header->width, header->height);
    const std::uint8_t* src = bytes.data() + 4;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4, src += 2) {
        pixel(src[0], src[1], out.rgba.data() + i);
    }
    return out;
}

}  // namespace

// Does no bounds check: callers must have made sure that width * height * 2 bytes follow `at`.
Image ugs_pixels(Bytes bytes, std::uint64_t at, std::uint32_t width, std::uint32_t height) {
    Image out = Image::blank(width, height);
    const std::uint8_t* src = bytes.data() + at;
    std::uint8_t* dst = out.rgba.data();
    const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    for (std::uint64_t i = 0; i < count; ++i, src += 2, dst += 4) {
        const std::uint32_t e =
            static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8);
        // Rotates the 16 bits right by 3 and flips every second bit; the nibbles are then alpha,
        // red, green, blue from the top. For example 0x1234 rotates to 0x8246 and flips to 0xD713,
        // giving alpha 221, red 119, green 17 and blue 51.
        const std::uint32_t f = (((e >> 3) | (e << 13)) & 0xFFFF) ^ 0x5555;
        dst[0] = nibble(f, 8);
        dst[1] = nibble(f, 4);
        dst[2] = nibble(f, 0);
        dst[3] = nibble(f, 12);
    }
    return out;
}

base::Result<std::vector<Image>, KaError> decode_ugs(Bytes bytes) {
    const std::uint64_t len = bytes.size();
    if (len < 4) return base::err(KaError(KaError::Truncated{"UGS frame header", 0}));
    const std::uint16_t w0 = u16(bytes, 0);
    const std::uint16_t h0 = u16(bytes, 2);
    const std::uint64_t first = static_cast<std::uint64_t>(w0) * h0 * 2;
    // A frame header is either 4 bytes, or 8 with the size given twice, and the first frame
    // settles it for the whole sheet. The first pixels of a 4-byte sheet could look like a repeat,
    // so the place where its second frame would start is tested as well. For 16 by 16 frames that
    // is offset 516, and a same size found there means 4-byte headers.
    const bool repeats = len >= 8 && u16(bytes, 4) == w0 && u16(bytes, 6) == h0;
    const bool fits = first + 8 <= len;
    const bool second_same = fits && u16(bytes, first + 4) == w0 && u16(bytes, first + 6) == h0;
    const std::uint64_t hs = repeats && fits && !second_same ? 8 : 4;

    std::vector<Image> frames;
    std::uint64_t o = 0;
    // Fewer bytes than a header at the end stop the loop without an error, while an empty or
    // overlong frame fails the whole sheet.
    while (o + hs <= len) {
        const std::uint16_t w = u16(bytes, o);
        const std::uint16_t h = u16(bytes, o + 2);
        const std::uint64_t size = static_cast<std::uint64_t>(w) * h * 2;
        if (w == 0 || h == 0 || o + hs + size > len) {
            return base::err(KaError(KaError::BadAt{"UGS frame", o}));
        }
        frames.push_back(ugs_pixels(bytes, o + hs, w, h));
        o += hs + size;
    }
    return frames;
}

base::Result<Image, KaError> decode_ugs_grey(Bytes bytes) {
    auto header = still_header(bytes);
    if (!header) return base::err(header.error());
    const bool empty = header->width == 0 || header->height == 0;
    // Byte 5 is the alpha of the first pixel, which exists only when the picture is not empty. It
    // serves as the zero level for all pixels, and the cap of 254 keeps the divisor below from
    // being 0.
    const unsigned k = empty ? 0 : std::min<unsigned>(bytes[5], 254);
    return decode_still(bytes, [k](std::uint8_t g, std::uint8_t a, std::uint8_t* dst) {
        dst[0] = dst[1] = dst[2] = g;
        // Stretches k to 255 over the full range: with k = 55 an alpha of 155 gives 100 * 255 /
        // 200 = 127, and anything up to 55 gives 0.
        dst[3] = static_cast<std::uint8_t>((a < k ? 0 : a - k) * 255 / (255 - k));
    });
}

base::Result<Image, KaError> decode_ugs_texture(Bytes bytes) {
    return decode_still(bytes, texture_pixel);
}

base::Result<Image, KaError> decode_ugs_argb4444(Bytes bytes) {
    return decode_still(bytes, [](std::uint8_t lo, std::uint8_t hi, std::uint8_t* dst) {
        texture_pixel(lo, hi, dst);
        // A pixel with colour but zero alpha gets alpha 65; one with all bits zero stays
        // transparent.
        if ((hi >> 4) == 0 && ((hi & 15) != 0 || lo != 0)) dst[3] = 0x41;
    });
}

const ObjectSprite* ObjectSprites::decoration(std::uint8_t first, std::uint8_t second) const {
    for (const ObjectSprite& s : sprites) {
        if (s.kind == 0 && s.first_code == first && s.second_code == second) return &s;
    }
    return nullptr;
}

// Walks the file as a run of zero words, which are skipped, and records. A record has three codes,
// a width and a height in 32 bits, up to 32 extra bytes, the size again in 16 bits, and the
// pixels. Since a zero word is skipped, a record's first code is not zero.
base::Result<ObjectSprites, KaError> decode_objects_ugs(Bytes bytes) {
    const std::uint64_t len = bytes.size();
    ObjectSprites out;
    std::uint32_t kind = 0;
    std::optional<std::uint64_t> previous_extra;
    std::uint64_t o = 0;
    while (o < len) {
        if (o + 4 > len) return base::err(KaError(KaError::BadAt{"Objects.ugs slot", o}));
        if (u32(bytes, o) == 0) {
            o += 4;
            continue;
        }
        const std::uint64_t s = o;
        const auto bad_record = [s] {
            return base::err(KaError(KaError::BadAt{"Objects.ugs record", s}));
        };
        if (s + 20 > len) return bad_record();
        const std::uint32_t width = u32(bytes, s + 12);
        const std::uint32_t height = u32(bytes, s + 16);
        std::optional<std::uint64_t> found;
        // The length of the extra bytes is not stored, so the repeated size is searched for in
        // steps of 4. The nearest match whose pixels fit wins.
        for (std::uint64_t a = 20; a <= 52; a += 4) {
            if (s + a + 4 > len) break;
            // The header's repeat first: it bounds the sizes to 16 bits.
            if (u16(bytes, s + a) != width || u16(bytes, s + a + 2) != height) continue;
            if (s + a + 4 + static_cast<std::uint64_t>(width) * height * 2 > len) continue;
            found = a;
            break;
        }
        if (!found) return bad_record();
        const std::uint64_t a = *found;
        ObjectSprite sprite;
        sprite.extra.assign(bytes.begin() + static_cast<std::ptrdiff_t>(s + 20),
                            bytes.begin() + static_cast<std::ptrdiff_t>(s + a));
        sprite.image = ugs_pixels(bytes, s + a + 4, width, height);
        // The kind goes up whenever the extra length differs from the record before: lengths 8, 8,
        // 12, 8 give kinds 0, 0, 1, 2. It therefore depends on file order.
        if (previous_extra && *previous_extra != sprite.extra.size()) ++kind;
        previous_extra = sprite.extra.size();
        sprite.kind = kind;
        sprite.first_code = u32(bytes, s);
        sprite.second_code = u32(bytes, s + 4);
        sprite.third_code = u32(bytes, s + 8);
        out.sprites.push_back(std::move(sprite));
        o = s + a + 4 + static_cast<std::uint64_t>(width) * height * 2;
    }
    return out;
}

}  // namespace ka::gfx
