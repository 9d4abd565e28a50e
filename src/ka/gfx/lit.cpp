// `.lit` pictures: a bitmap, raw YCbCr pixels, or YCbCr planes coded in
// 8 × 8 blocks of quantised transform coefficients.
#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "ka/gfx.h"
#include "ka/gfx/bytes.h"

namespace ka::gfx {

using detail::u32;

namespace {

constexpr std::uint32_t MAX_SIDE = 16384;
// Bits of the flags word at offset 12 of the header.
constexpr std::uint32_t HALF_CHROMA = 2;
constexpr std::uint32_t RAW = 4;
constexpr std::uint32_t ALPHA = 8;

// Row f holds the 8-point cosine wave of frequency f, scaled to be orthonormal: the constant row
// is sqrt(1/8) and the others carry 0.5. With that scaling lit_plane needs no further factor.
LitBasis make_basis() {
    LitBasis c{};
    for (int x = 0; x < 8; ++x) c[0][x] = 0.3535533905932738;
    for (int f = 1; f < 8; ++f) {
        for (int x = 0; x < 8; ++x) {
            c[f][x] =
                0.5 * std::cos(static_cast<double>(f * (2 * x + 1)) * 3.141592653589793 * 0.0625);
        }
    }
    return c;
}

// A sample to a byte: (rint(8v) clamped below at 0, plus 4) >> 3, at most 255.
std::uint8_t to_byte(double v) {
    const std::int64_t r =
        std::max<std::int64_t>(0, base::sat_cast<std::int64_t>(std::nearbyint(8 * v)));
    // The inner cap keeps the addition of 4 from overflowing. For example 100.5 gives 804, then
    // 808 >> 3 = 101, while 100.3 gives 802, then 806 >> 3 = 100.
    return static_cast<std::uint8_t>(
        std::min<std::int64_t>(255, (std::min<std::int64_t>(r, 1 << 20) + 4) >> 3));
}

std::vector<std::uint8_t> to_bytes(const std::vector<double>& plane) {
    std::vector<std::uint8_t> out(plane.size());
    for (std::size_t i = 0; i < plane.size(); ++i) out[i] = to_byte(plane[i]);
    return out;
}

// Moves both samples a quarter of their difference towards each other: 100 and 80 give q = 5 and
// become 95 and 85. The division truncates towards zero, so differences below 4 change nothing,
// and the results stay between the two inputs and cannot leave the byte range.
void smooth_pair(std::uint8_t& a, std::uint8_t& b) {
    const int q = (static_cast<int>(a) - static_cast<int>(b)) / 4;
    a = static_cast<std::uint8_t>(a - q);
    b = static_cast<std::uint8_t>(b + q);
}

// Softens the block edges of a chroma plane: horizontal edges, then vertical.
void smooth_edges(std::vector<std::uint8_t>& p, std::uint64_t w, std::uint64_t h) {
    if (h > 8) {
        // An edge touches just the rows on its two sides, and edges are 8 apart, so working in
        // place does not let one edge affect the next. The vertical pass then reads what this one
        // wrote.
        for (std::uint64_t y = 8; y < h; y += 8) {
            for (std::uint64_t x = 0; x < w; ++x) smooth_pair(p[(y - 1) * w + x], p[y * w + x]);
        }
    }
    if (w > 8) {
        for (std::uint64_t y = 0; y < h; ++y) {
            for (std::uint64_t x = 8; x < w; x += 8) smooth_pair(p[y * w + x - 1], p[y * w + x]);
        }
    }
}

// A half-size plane doubled in both directions, then filtered 1-2-1 along
// rows and then columns; the first and last samples keep their values.
std::vector<std::uint8_t> enlarge(const std::vector<std::uint8_t>& p, std::uint64_t w,
                                  std::uint64_t h) {
    const std::uint64_t ww = w * 2;
    const std::uint64_t hh = h * 2;
    std::vector<std::uint8_t> out(ww * hh);
    for (std::uint64_t y = 0; y < hh; ++y) {
        for (std::uint64_t x = 0; x < ww; ++x) out[y * ww + x] = p[(y / 2) * w + x / 2];
    }
    // Holds the unfiltered line while the filter overwrites it, since each result needs its
    // neighbours' old values. One buffer serves rows and columns, hence the longer of the two
    // sides.
    std::vector<std::uint8_t> old(std::max(ww, hh));
    for (std::uint64_t y = 0; y < hh; ++y) {
        std::uint8_t* row = out.data() + y * ww;
        std::copy(row, row + ww, old.begin());
        for (std::uint64_t x = 1; x + 1 < ww; ++x) {
            // The weights add up to 4 and the shift rounds down: 10, 10, 20 gives 50 >> 2 = 12.
            row[x] = static_cast<std::uint8_t>((old[x - 1] + 2 * old[x] + old[x + 1]) >> 2);
        }
    }
    // Columns are filtered from the rows' results, so swapping the two passes could change the
    // rounding.
    for (std::uint64_t x = 0; x < ww; ++x) {
        for (std::uint64_t y = 0; y < hh; ++y) old[y] = out[y * ww + x];
        for (std::uint64_t y = 1; y + 1 < hh; ++y) {
            out[y * ww + x] =
                static_cast<std::uint8_t>((old[y - 1] + 2 * old[y] + old[y + 1]) >> 2);
        }
    }
    return out;
}

std::uint8_t clamp_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// The float form serves raw pixels and the double form coded ones. Moving either caller to the
// other precision could round some pixels differently.
std::uint8_t clamp_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

// Reads three bytes a pixel from offset 16 without checking the length; decode_lit must have made
// sure that width * height * 3 bytes are there. The order in the file is Y, Cb, Cr.
Image decode_raw(Bytes bytes, std::uint32_t width, std::uint32_t height) {
    Image out = Image::blank(width, height);
    const std::uint8_t* src = bytes.data() + 16;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4, src += 3) {
        const float y = src[0];
        const float cb = static_cast<float>(src[1]) - 128.0f;
        const float cr = static_cast<float>(src[2]) - 128.0f;
        out.rgba[i] = clamp_byte(y + 1.402f * cr);
        out.rgba[i + 1] = clamp_byte(y - 0.344136f * cb - 0.714136f * cr);
        out.rgba[i + 2] = clamp_byte(y + 1.772f * cb);
        out.rgba[i + 3] = 255;
    }
    return out;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid.
const LitBasis& lit_basis() {
    static const LitBasis basis = make_basis();
    return basis;
}

// Decodes one plane that starts at `at`: 64 quantiser bytes, 64 rank bytes, then 64 runs of n
// signed bytes, one byte per block in each run. Both sides must be multiples of 8, which
// decode_lit ensures by padding.
base::Result<LitPlane, KaError> lit_plane(Bytes bytes, std::uint64_t at, std::uint32_t width,
                                          std::uint32_t height, const LitBasis& c) {
    const std::uint64_t across = width / 8;
    const std::uint64_t n = across * (height / 8);
    // A plane of 16 by 8 has n = 2 blocks and takes 128 + 64 * 2 = 256 bytes.
    const std::uint64_t end = at + 128 + 64 * n;
    if (bytes.size() < end) return base::err(KaError(KaError::Truncated{"LIT plane", at}));
    const std::uint8_t* q = bytes.data() + at;
    const std::uint8_t* rank = q + 64;
    for (std::uint64_t k = 0; k < 64; ++k) {
        // A rank picks one of the 64 runs, so a larger one would read beyond the plane.
        if (rank[k] > 63)
            return base::err(KaError(KaError::BadAt{"LIT coefficient rank", at + 64 + k}));
    }
    const std::uint8_t* slots = q + 128;

    LitPlane out;
    out.samples.assign(static_cast<std::uint64_t>(width) * height, 0.0);
    out.end = end;

    struct Coefficient {
        int v;
        int u;
        double value;
    };
    std::vector<Coefficient> live;
    live.reserve(64);
    for (std::uint64_t b = 0; b < n; ++b) {
        live.clear();
        for (int k = 0; k < 64; ++k) {
            // Values are grouped by coefficient and not by block: with n = 100, rank 5 and block 7
            // the byte is number 507. The cast makes it signed.
            const auto s = static_cast<std::int8_t>(slots[rank[k] * n + b]);
            const double f = static_cast<double>(q[k]) * static_cast<double>(s);
            if (f != 0.0 || std::isnan(f)) live.push_back({k / 8, k % 8, f});
        }
        // The samples were filled with 0.0 at the start, so a block without coefficients is
        // already right. No offset of 128 is added here; decode_lit takes 128 off the chroma
        // later.
        if (live.empty()) continue;
        // The sum per pixel runs over the coefficients in row-major order.
        double block[8][8] = {};
        for (const Coefficient& co : live) {
            // The transform is separable: the column factor and value are multiplied once per row,
            // then spread along the row by the basis of u.
            const double* cu = c[co.u].data();
            for (int y = 0; y < 8; ++y) {
                const double a = c[co.v][y] * co.value;
                for (int x = 0; x < 8; ++x) block[y][x] += a * cu[x];
            }
        }
        // Blocks run left to right, then down: with 4 across, block 5 starts at row 8, column 8.
        const std::uint64_t top = (b / across) * 8;
        const std::uint64_t left = (b % across) * 8;
        for (int y = 0; y < 8; ++y) {
            std::copy(block[y], block[y] + 8,
                      out.samples.begin() + static_cast<std::ptrdiff_t>((top + y) * width + left));
        }
    }
    return out;
}

// Reads just the size a picture declares, decoding no pixels. A result does not mean that
// decode_lit will accept the picture, since the limits and the data length are checked there.
std::optional<PictureSize> lit_size(Bytes bytes) {
    if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        // A width below 1 is the decoder's own error.
        const std::int64_t width = detail::i32(bytes, 18);
        const std::int64_t rows = detail::i32(bytes, 22);
        if (width < 1) return std::nullopt;
        // A BMP with rows stored top down has a negative height. The negation happens in 64 bits,
        // so even the lowest 32-bit value has a positive counterpart.
        return PictureSize{static_cast<std::uint64_t>(width),
                           static_cast<std::uint64_t>(rows < 0 ? -rows : rows)};
    }
    if (bytes.size() >= 16 && bytes[0] == 'L' && bytes[1] == 'I' && bytes[2] == 'T' &&
        bytes[3] == 0) {
        return PictureSize{u32(bytes, 4), u32(bytes, 8)};
    }
    return std::nullopt;
}

bool map_picture_fits(PictureSize size) {
    // The sides are compared first, so the product is formed just for sides already within the
    // limit.
    return size.width <= MAP_PICTURE_SIDE && size.height <= MAP_PICTURE_SIDE &&
           size.width * size.height <= MAP_PICTURE_PIXELS;
}

// Takes a bitmap or a LIT picture, told apart by the first bytes. All header checks come before
// any allocation, and the flags then choose between raw pixels and coded planes.
base::Result<Image, KaError> decode_lit(Bytes bytes) {
    if (bytes.size() < 2) return base::err(KaError(KaError::BadMagic{"LIT image"}));
    if (bytes[0] == 'B' && bytes[1] == 'M') return decode_bmp(bytes);
    if (bytes.size() < 4 || bytes[0] != 'L' || bytes[1] != 'I' || bytes[2] != 'T' ||
        bytes[3] != 0) {
        return base::err(KaError(KaError::BadMagic{"LIT image"}));
    }
    if (bytes.size() < 16) return base::err(KaError(KaError::Truncated{"LIT header", 0}));
    const std::uint32_t width = u32(bytes, 4);
    const std::uint32_t height = u32(bytes, 8);
    const std::uint32_t flags = u32(bytes, 12);
    // The upper limit also keeps the 32-bit padding sums below from wrapping.
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) {
        return base::err(KaError(KaError::BadAt{"LIT size", 4}));
    }
    // Raw wins over the other flags: half chroma and alpha are not looked at, and the alpha comes
    // out as 255.
    if (flags & RAW) {
        if (bytes.size() < 16 + static_cast<std::uint64_t>(width) * height * 3) {
            return base::err(KaError(KaError::Truncated{"LIT raw pixels", 16}));
        }
        return decode_raw(bytes, width, height);
    }

    const LitBasis& c = lit_basis();
    const bool half = (flags & HALF_CHROMA) != 0;
    // With half chroma the padding goes to 16, so that the halved planes are still multiples of 8.
    // A 100 by 50 picture becomes 112 by 64 with chroma planes of 56 by 32.
    const std::uint32_t block = half ? 16 : 8;
    const std::uint32_t s = half ? 2 : 1;
    const std::uint32_t pw = (width + block - 1) / block * block;
    const std::uint32_t ph = (height + block - 1) / block * block;

    // Planes follow one another with no table of offsets, so each starts where the one before
    // ended and the order Y, Cb, Cr, alpha is fixed.
    auto luma = lit_plane(bytes, 16, pw, ph, c);
    if (!luma) return base::err(luma.error());
    auto cb = lit_plane(bytes, luma->end, pw / s, ph / s, c);
    if (!cb) return base::err(cb.error());
    auto cr = lit_plane(bytes, cb->end, pw / s, ph / s, c);
    if (!cr) return base::err(cr.error());
    std::uint64_t end = cr->end;
    std::optional<LitPlane> alpha;
    if (flags & ALPHA) {
        auto a = lit_plane(bytes, end, pw, ph, c);
        if (!a) return base::err(a.error());
        end = a->end;
        alpha = std::move(*a);
    }
    // The last plane must end exactly at the end of the data.
    if (end != bytes.size()) return base::err(KaError(KaError::Trailing{bytes.size() - end, end}));

    const std::vector<std::uint8_t> y = to_bytes(luma->samples);
    std::vector<std::uint8_t> u = to_bytes(cb->samples);
    std::vector<std::uint8_t> v = to_bytes(cr->samples);
    // Smoothing comes before enlarging because block edges lie 8 samples apart in the stored
    // plane; doubled, they would lie 16 apart. Luma and alpha are left as they are.
    smooth_edges(u, pw / s, ph / s);
    smooth_edges(v, pw / s, ph / s);
    if (half) {
        // Brings the chroma to the padded luma size, so one index serves all planes.
        u = enlarge(u, pw / 2, ph / 2);
        v = enlarge(v, pw / 2, ph / 2);
    }
    std::vector<std::uint8_t> a;
    if (alpha) a = to_bytes(alpha->samples);

    Image out = Image::blank(width, height);
    for (std::uint64_t row = 0; row < height; ++row) {
        for (std::uint64_t x = 0; x < width; ++x) {
            // Planes are indexed by the padded width and the output by the real one, which drops
            // the padding at the right and bottom.
            const std::uint64_t i = row * pw + x;
            const double yy = y[i];
            const double cbv = static_cast<double>(u[i]) - 128.0;
            const double crv = static_cast<double>(v[i]) - 128.0;
            std::uint8_t* dst = out.rgba.data() + (row * width + x) * 4;
            dst[0] = clamp_byte(yy + 1.402 * crv);
            dst[1] = clamp_byte(yy - 0.344136 * cbv - 0.714136 * crv);
            dst[2] = clamp_byte(yy + 1.772 * cbv);
            dst[3] = alpha ? a[i] : 255;
        }
    }
    return out;
}

}  // namespace ka::gfx
