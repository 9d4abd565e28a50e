// Small writers of the older game's picture formats, for tests and
// benchmarks: a `.lit` encoder, `.ugs` sheets, stills and map objects,
// bitmaps and `.spi` pictures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ka/gfx.h"

namespace gfx_encoders {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

inline std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return r | (g << 8) | (b << 16) | (static_cast<std::uint32_t>(a) << 24);
}

// --- .lit -----------------------------------------------------------------

// One coded plane: quantisation table, rank table and the slots, slot
// rank[k] holding coefficient k of every block.
inline Bytes lit_plane_bytes(const std::array<std::uint8_t, 64>& q,
                             const std::array<std::uint8_t, 64>& rank,
                             const std::vector<std::array<std::int8_t, 64>>& blocks) {
    const std::size_t n = blocks.size();
    const std::size_t slots = 128;
    Bytes out(slots + 64 * n);
    std::copy(q.begin(), q.end(), out.begin());
    std::copy(rank.begin(), rank.end(), out.begin() + 64);
    for (std::size_t b = 0; b < n; ++b) {
        for (int k = 0; k < 64; ++k) {
            out[slots + rank[k] * n + b] = static_cast<std::uint8_t>(blocks[b][k]);
        }
    }
    return out;
}

inline Bytes lit_header(std::uint32_t width, std::uint32_t height, std::uint32_t flags) {
    Bytes out = {'L', 'I', 'T', 0};
    put32(out, width);
    put32(out, height);
    put32(out, flags);
    return out;
}

inline std::array<std::uint8_t, 64> identity_rank() {
    std::array<std::uint8_t, 64> r{};
    std::iota(r.begin(), r.end(), std::uint8_t{0});
    return r;
}

// A plane of blocks that only carry a DC coefficient: each block's samples
// equal dc (a multiple of 2 from 0 to 254) with the table's DC step 16.
inline Bytes flat_plane(const std::vector<int>& dc) {
    std::array<std::uint8_t, 64> q{};
    q.fill(1);
    q[0] = 16;
    std::vector<std::array<std::int8_t, 64>> blocks(dc.size());
    for (std::size_t b = 0; b < dc.size(); ++b) {
        blocks[b].fill(0);
        blocks[b][0] = static_cast<std::int8_t>(dc[b] / 2);
    }
    return lit_plane_bytes(q, identity_rank(), blocks);
}

// Forward transform and quantisation of one plane of `w` × `h` (multiples
// of 8) samples; the slots are stored in a shuffled order.
inline Bytes encode_plane(const std::vector<double>& s, std::uint32_t w, std::uint32_t h,
                          std::mt19937& rng) {
    const auto& c = ka::gfx::lit_basis();
    std::array<std::uint8_t, 64> q{};
    for (int k = 0; k < 64; ++k)
        q[k] = static_cast<std::uint8_t>(k == 0 ? 17 : 4 + (k / 8 + k % 8));
    std::array<std::uint8_t, 64> rank = identity_rank();
    std::shuffle(rank.begin(), rank.end(), rng);
    std::vector<std::array<std::int8_t, 64>> blocks;
    for (std::uint32_t by = 0; by < h / 8; ++by) {
        for (std::uint32_t bx = 0; bx < w / 8; ++bx) {
            std::array<std::int8_t, 64> block{};
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    double f = 0;
                    for (int y = 0; y < 8; ++y) {
                        for (int x = 0; x < 8; ++x) {
                            f += c[v][y] * c[u][x] * s[(by * 8 + y) * w + bx * 8 + x];
                        }
                    }
                    const double level = std::round(f / q[v * 8 + u]);
                    block[v * 8 + u] = static_cast<std::int8_t>(std::clamp(level, -128.0, 127.0));
                }
            }
            blocks.push_back(block);
        }
    }
    return lit_plane_bytes(q, rank, blocks);
}

// A coded `.lit` of the picture: optional half-size colour planes (flag 2)
// and alpha plane (flag 8).
inline Bytes encode_lit(const ka::gfx::Image& img, bool half, bool alpha, unsigned seed = 1) {
    const std::uint32_t block = half ? 16 : 8;
    const std::uint32_t w = (img.width + block - 1) / block * block;
    const std::uint32_t h = (img.height + block - 1) / block * block;
    std::vector<double> ys(w * h), cbs(w * h), crs(w * h), as(w * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p =
                img.pixel(std::min(x, img.width - 1), std::min(y, img.height - 1));
            const double r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            ys[y * w + x] = 0.299 * r + 0.587 * g + 0.114 * b;
            cbs[y * w + x] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
            crs[y * w + x] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
            as[y * w + x] = p >> 24;
        }
    }
    auto shrink = [&](const std::vector<double>& p) {
        std::vector<double> out(w / 2 * (h / 2));
        for (std::uint32_t y = 0; y < h / 2; ++y) {
            for (std::uint32_t x = 0; x < w / 2; ++x) {
                out[y * (w / 2) + x] =
                    (p[2 * y * w + 2 * x] + p[2 * y * w + 2 * x + 1] + p[(2 * y + 1) * w + 2 * x] +
                     p[(2 * y + 1) * w + 2 * x + 1]) /
                    4;
            }
        }
        return out;
    };
    std::mt19937 rng(seed);
    Bytes out = lit_header(img.width, img.height, (half ? 2u : 0u) | (alpha ? 8u : 0u));
    append(out, encode_plane(ys, w, h, rng));
    const std::uint32_t cw = half ? w / 2 : w;
    const std::uint32_t chh = half ? h / 2 : h;
    append(out, encode_plane(half ? shrink(cbs) : cbs, cw, chh, rng));
    append(out, encode_plane(half ? shrink(crs) : crs, cw, chh, rng));
    if (alpha) append(out, encode_plane(as, w, h, rng));
    return out;
}

// A smooth picture with a soft alpha ramp.
inline ka::gfx::Image gradient(std::uint32_t w, std::uint32_t h) {
    ka::gfx::Image img = ka::gfx::Image::blank(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(60 + 120 * x / std::max(1u, w - 1));
            p[1] = static_cast<std::uint8_t>(80 + 100 * y / std::max(1u, h - 1));
            p[2] = static_cast<std::uint8_t>(200 - 90 * (x + y) / std::max(1u, w + h - 2));
            p[3] = static_cast<std::uint8_t>(40 + 200 * y / std::max(1u, h - 1));
        }
    }
    return img;
}

// --- .ugs -----------------------------------------------------------------

// The stored word of a sheet pixel with 4-bit channels.
inline std::uint16_t ugs_word(unsigned a, unsigned r, unsigned g, unsigned b) {
    const std::uint32_t f = ((a << 12) | (r << 8) | (g << 4) | b) ^ 0x5555;
    return static_cast<std::uint16_t>(((f << 3) | (f >> 13)) & 0xFFFF);
}

// One sheet frame with a header of 4 or 8 bytes.
inline Bytes ugs_frame(std::uint16_t w, std::uint16_t h, const std::vector<std::uint16_t>& words,
                       int header = 4) {
    Bytes out;
    put16(out, w);
    put16(out, h);
    if (header == 8) {
        put16(out, w);
        put16(out, h);
    }
    for (std::uint16_t word : words) put16(out, word);
    return out;
}

// A still: width, height, then two bytes per pixel.
inline Bytes ugs_still(std::uint16_t w, std::uint16_t h, const Bytes& pixels) {
    Bytes out;
    put16(out, w);
    put16(out, h);
    append(out, pixels);
    return out;
}

// One map-object record; its frame header follows `extra`.
inline Bytes object_record(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                           std::uint16_t w, std::uint16_t h, const Bytes& extra,
                           const std::vector<std::uint16_t>& words) {
    Bytes out;
    put32(out, first);
    put32(out, second);
    put32(out, third);
    put32(out, w);
    put32(out, h);
    append(out, extra);
    put16(out, w);
    put16(out, h);
    for (std::uint16_t word : words) put16(out, word);
    return out;
}

// --- .bmp and .spi ----------------------------------------------------------

// A 24- or 32-bit bitmap; `rows` are the stored rows in file order, each
// width × bytes-per-pixel bytes (blue, green, red[, x]), padded here.
inline Bytes bmp_direct(std::int32_t width, std::int32_t height, std::uint16_t bits,
                        const std::vector<Bytes>& rows, std::uint32_t data_offset = 54,
                        std::uint32_t compression = 0) {
    Bytes out(54, 0);
    out[0] = 'B';
    out[1] = 'M';
    set32(out, 10, data_offset);
    set32(out, 14, 40);
    set32(out, 18, static_cast<std::uint32_t>(width));
    set32(out, 22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = static_cast<std::uint8_t>(bits);
    out[29] = static_cast<std::uint8_t>(bits >> 8);
    set32(out, 30, compression);
    out.resize(std::max<std::size_t>(data_offset, 54), 0);
    for (Bytes row : rows) {
        row.resize((row.size() + 3) / 4 * 4, 0);
        append(out, row);
    }
    return out;
}

// An 8-bit bitmap: `colours_used` palette entries (BGRX) right behind the
// 40-byte information header, then the rows (indices), padded here.
inline Bytes bmp_indexed(std::int32_t width, std::int32_t height,
                         const std::vector<std::uint32_t>& palette, std::uint32_t colours_used,
                         const std::vector<Bytes>& rows, std::uint32_t data_offset_field = 0) {
    Bytes out = bmp_direct(width, height, 8, {}, 54);
    set32(out, 10, data_offset_field);
    set32(out, 46, colours_used);
    for (std::uint32_t bgr : palette) put32(out, bgr);
    for (Bytes row : rows) {
        row.resize((row.size() + 3) / 4 * 4, 0);
        append(out, row);
    }
    return out;
}

}  // namespace gfx_encoders
