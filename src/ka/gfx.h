// Decoded pictures of the older game's install and the decoders of its
// picture formats: `.lit`, `.ugs` sheets, stills and map objects, `.spi` and
// `.bmp`. Pure data work: every length, count and offset of a file is tested
// before use, and a failure is one `KaError` with no partial result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::install {
struct KaInstall;
}

namespace ka::gfx {

using Bytes = std::span<const std::uint8_t>;

// A width, a height and RGBA bytes row by row from the top; `rgba` holds
// exactly width × height × 4 bytes.
struct Image {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // A picture of that size, every byte 0.
    static Image blank(std::uint32_t width, std::uint32_t height);

    // The colour at (x, y), red in the lowest byte. Panics outside the picture.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;

    // "Image(64x32)".
    std::string debug() const;

    bool operator==(const Image&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Image& image);

// Every pixel has alpha 0 and at least one has a colour byte above 0.
bool is_additive(std::span<const Image> images);

// Colours reduced to 5-6-5 precision, the top bits repeated below.
void quantize_565(Image& image);

// `quantize_565`, then every pixel of the bottom-left pixel's colour becomes
// transparent black.
void key_bottom_left_565(Image& image);

// Where the bridge pictures (map object picture types 13 and 14) hang from
// their cell, by variant, in texels.
inline constexpr std::array<std::array<std::array<float, 2>, 10>, 2> BRIDGE_OFFSETS{{
    {{{2, 27},
      {11, 22},
      {0, 22},
      {11, 22},
      {11, 26},
      {1, 22},
      {13, 23},
      {18, 27},
      {22, 22},
      {16, 24}}},
    {{{11, 24},
      {10, 25},
      {11, 24},
      {10, 24},
      {8, 22},
      {9, 27},
      {9, 23},
      {9, 32},
      {35, 21},
      {36, 34}}},
}};

// `.spi`: a square of blue, green, red, alpha pixels with no header.
base::Result<Image, KaError> decode_spi(Bytes bytes);

// Uncompressed 8-, 24- and 32-bit Windows bitmaps, decoded opaque.
base::Result<Image, KaError> decode_bmp(Bytes bytes);

// `.lit`: a bitmap, or YCbCr pixels raw or transform-coded in 8 × 8 blocks.
base::Result<Image, KaError> decode_lit(Bytes bytes);

struct PictureSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size a `.lit` or bitmap header declares (a bitmap's rows upside down
// or not), read before any pixel; none when the bytes hold no such header.
std::optional<PictureSize> lit_size(Bytes bytes);

// A map's scenario picture is decoded only within these bounds, checked on
// its header first: a few bytes may declare gigabytes of pixels.
inline constexpr std::uint64_t MAP_PICTURE_SIDE = 4096;
inline constexpr std::uint64_t MAP_PICTURE_PIXELS = std::uint64_t{16} << 20;
bool map_picture_fits(PictureSize size);
// The most bytes a picture within those bounds takes: coded, after the
// 16-byte header, four planes (luma, two chroma, alpha), each of 128 bytes
// of tables and 64 per 8 × 8 block. Raw pixels (3 bytes each) and bitmaps
// take less.
inline constexpr std::uint64_t MAP_PICTURE_BYTES = 16 + 4 * (128 + 64 * (MAP_PICTURE_PIXELS / 64));
static_assert(MAP_PICTURE_BYTES > 16 + 3 * MAP_PICTURE_PIXELS);
static_assert(MAP_PICTURE_BYTES > 138 + 4 * MAP_PICTURE_PIXELS);

// The 8-point orthonormal transform basis: basis[f][x].
using LitBasis = std::array<std::array<double, 8>, 8>;
const LitBasis& lit_basis();

struct LitPlane {
    std::vector<double> samples;  // width × height, row by row
    std::uint64_t end = 0;        // the offset after the plane
};

// One coded plane of `width` × `height` samples (multiples of 8) at `at`.
base::Result<LitPlane, KaError> lit_plane(Bytes bytes, std::uint64_t at, std::uint32_t width,
                                          std::uint32_t height, const LitBasis& basis);

// The frames of a `.ugs` sprite sheet, in file order.
base::Result<std::vector<Image>, KaError> decode_ugs(Bytes bytes);

// `width` × `height` sheet pixel words from `at`; the caller has made sure
// that they fit.
Image ugs_pixels(Bytes bytes, std::uint64_t at, std::uint32_t width, std::uint32_t height);

// The single-picture `.ugs` files.
base::Result<Image, KaError> decode_ugs_grey(Bytes bytes);
base::Result<Image, KaError> decode_ugs_texture(Bytes bytes);
base::Result<Image, KaError> decode_ugs_argb4444(Bytes bytes);

// One record of the map-object file.
struct ObjectSprite {
    std::vector<std::uint8_t> extra;
    Image image;
    std::uint32_t kind = 0;  // grows at each change of the extra length
    std::uint32_t first_code = 0;
    std::uint32_t second_code = 0;
    std::uint32_t third_code = 0;

    bool operator==(const ObjectSprite&) const = default;
};

struct ObjectSprites {
    std::vector<ObjectSprite> sprites;  // in file order

    // The first decoration (kind 0) with these codes.
    const ObjectSprite* decoration(std::uint8_t first, std::uint8_t second) const;

    bool operator==(const ObjectSprites&) const = default;
};

base::Result<ObjectSprites, KaError> decode_objects_ugs(Bytes bytes);

// `relative` (such as "Graphics/Windows/Win-paper.lit") inside the install,
// every part matched ignoring letter case, a lone compressed copy included.
base::Result<std::filesystem::path, KaError> file(const install::KaInstall& install,
                                                  std::string_view relative);

// The install's "Graphics/Objects/Objects.ugs", read directly and decoded.
base::Result<ObjectSprites, KaError> map_objects(const install::KaInstall& install);

// The pictures of a file, by the decoder its name selects; no cache.
base::Result<std::vector<Image>, KaError> decode_uncached(const std::filesystem::path& path);

// The index of an item's icon in the item-icon sheet (id − 1) when the
// install's artefact table holds the id and it is not 0.
std::optional<std::size_t> artefact_icon_frame(const install::KaInstall& install, std::uint32_t id);

}  // namespace ka::gfx
