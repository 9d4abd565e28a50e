// Map files made at run time: a few kilobytes that unpack to gigabytes, and
// the largest maps that must still load. Built from the sample map of
// tests/data/ka/kam by joining bzip2 blocks packed once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ka/container.h"
#include "ka/gfx.h"
#include "support/support.h"

namespace hostile_maps {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t BLOCK_MAGIC = 0x314159265359;
constexpr std::uint64_t END_MAGIC = 0x177245385090;
constexpr std::size_t PIECE = 32u << 20;

// The sample map: its texts end 13 bytes before its end, followed by the
// 5-byte scenario picture and an 8-byte event picture.
inline Bytes sample() {
    const std::string s =
        testing_support::read_file(testing_support::data_path("ka/kam/sample_payload.bin"));
    return Bytes(s.begin(), s.end());
}

inline void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

inline Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    return out;
}

inline Bytes stream_of(const Bytes& data) {
    auto file = ka::container::encode(0, data);
    EXPECT_TRUE(file.has_value());
    return Bytes(file->begin() + 12, file->end());
}

inline std::uint64_t bits_at(const Bytes& s, std::uint64_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i, ++at) v = v << 1 | ((s[at / 8] >> (7 - at % 8)) & 1);
    return v;
}

struct BitWriter {
    Bytes out;
    std::uint64_t n = 0;
    void put(std::uint64_t v, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++n) {
            if (n % 8 == 0) out.push_back(0);
            if ((v >> i) & 1) out.back() |= std::uint8_t(0x80 >> (n % 8));
        }
    }
};

// One bzip2 stream whose blocks are those of `parts`, single-block streams,
// in order: a gigabyte is written by repeating one block, without packing it
// again.
inline Bytes joined(const std::vector<const Bytes*>& parts) {
    BitWriter w;
    for (char c : std::string("BZh9")) w.put(std::uint8_t(c), 8);
    std::uint32_t combined = 0;
    for (const Bytes* s : parts) {
        EXPECT_EQ(bits_at(*s, 32, 48), BLOCK_MAGIC);
        const std::uint64_t total = s->size() * 8;
        std::uint64_t end = 0;
        for (std::uint64_t pad = 0; pad < 8 && end == 0; ++pad)
            if (bits_at(*s, total - pad - 80, 48) == END_MAGIC) end = total - pad - 80;
        EXPECT_NE(end, 0u);
        const auto crc = static_cast<std::uint32_t>(bits_at(*s, 80, 32));
        combined = (combined << 1 | combined >> 31) ^ crc;
        for (std::uint64_t at = 32; at < end; at += 32) {
            const int n = static_cast<int>(std::min<std::uint64_t>(32, end - at));
            w.put(bits_at(*s, at, n), n);
        }
    }
    w.put(END_MAGIC, 48);
    w.put(combined, 32);
    return w.out;
}

// A 32 MiB run of one byte, packed once as one block.
inline const Bytes& run_of(std::uint8_t byte) {
    static std::vector<std::pair<std::uint8_t, Bytes>> made;
    for (const auto& [b, s] : made)
        if (b == byte) return s;
    return made.emplace_back(byte, stream_of(Bytes(PIECE, byte))).second;
}

inline Bytes container_of(const Bytes& stream, std::uint32_t declared) {
    Bytes out = {'A', 'I', 'p', 'f', 0x0D, 0x0A, 0x13, 0};
    const Bytes size = u32s({declared});
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// The sample map with `picture_head` and `pieces` (each 32 MiB packed once as
// one block) for its scenario picture, in a container declaring `declared`
// (or its true size).
inline Bytes with_pieces(const Bytes& picture_head, const std::vector<const Bytes*>& pieces,
                         std::optional<std::uint32_t> declared,
                         std::optional<std::uint8_t> kind = std::nullopt) {
    Bytes head = sample();
    if (kind) head[271] = *kind;  // the scenario's kind
    const Bytes tail(head.end() - 8, head.end());
    head.resize(head.size() - 13);
    put_u32(head, 284, static_cast<std::uint32_t>(picture_head.size() + pieces.size() * PIECE));
    head.insert(head.end(), picture_head.begin(), picture_head.end());
    const Bytes first = stream_of(head);
    const Bytes last = stream_of(tail);
    std::vector<const Bytes*> parts = {&first};
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    parts.push_back(&last);
    const std::uint64_t size = head.size() + pieces.size() * PIECE + tail.size();
    return container_of(joined(parts), declared.value_or(static_cast<std::uint32_t>(size)));
}

// The sample map with `picture_head` and `runs` runs of `fill` for its
// scenario picture, in a container declaring `declared` (or its true size).
inline Bytes with_picture(const Bytes& picture_head, std::uint8_t fill, std::size_t runs,
                          std::optional<std::uint32_t> declared) {
    return with_pieces(picture_head, std::vector<const Bytes*>(runs, &run_of(fill)), declared);
}

inline Bytes lit_head(std::uint32_t width, std::uint32_t height, std::uint32_t flags) {
    Bytes out = {'L', 'I', 'T', 0};
    const Bytes rest = u32s({width, height, flags});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

constexpr std::uint32_t RAW = 4;
constexpr std::uint32_t ALPHA = 8;

// The sample map with a raw 16384 × 16384 picture (768 MiB), its container
// declaring `declared` or the true size: 1.3 KB.
inline Bytes raw_picture_map(std::optional<std::uint32_t> declared = std::nullopt) {
    return with_picture(lit_head(16384, 16384, RAW), 0x80, 24, declared);
}

// The same picture coded: three planes of 128 bytes of tables and 64 for each
// 8 × 8 block.
inline Bytes coded_picture_map(std::optional<std::uint32_t> declared = std::nullopt) {
    Bytes head = lit_head(16384, 16384, 0);
    head.resize(head.size() + 3 * 128);
    return with_picture(head, 0, 24, declared);
}

// The sample map followed by 1 GiB of zeros, which a reader ignores.
inline Bytes bomb_map(std::optional<std::uint32_t> declared = std::nullopt) {
    const Bytes map = sample();
    const Bytes first = stream_of(map);
    std::vector<const Bytes*> parts = {&first};
    for (int i = 0; i < 32; ++i) parts.push_back(&run_of(0));
    const std::uint64_t size = map.size() + (std::uint64_t{1} << 30);
    return container_of(joined(parts), declared.value_or(static_cast<std::uint32_t>(size)));
}

// The sample map with the largest picture the bound lets through: coded
// 4096 × 4096 with alpha and full chroma, 64 MiB unpacked.
inline Bytes largest_picture_map(std::optional<std::uint32_t> declared = std::nullopt) {
    Bytes head = lit_head(4096, 4096, ALPHA);
    head.resize(ka::gfx::MAP_PICTURE_BYTES - 2 * PIECE);
    return with_picture(head, 0, 2, declared);
}

// The largest picture again, opaque: every coefficient is 0 but the first of
// each alpha block, which makes the alpha 255, so every pixel is (0, 135, 0).
// About 850 bytes. `damaged`: the block of the picture's first 32 MiB does
// not match its check value, so the picture's size reads and its pixels do
// not.
inline Bytes opaque_largest_picture_map(bool damaged = false) {
    constexpr std::size_t HEAD = ka::gfx::MAP_PICTURE_BYTES - 2 * PIECE;
    constexpr std::size_t PLANE = 128 + PIECE / 2;  // tables and 64 bytes a block
    constexpr std::size_t BLOCKS = PIECE / 128;     // 8 × 8 blocks of 4096 × 4096
    constexpr std::size_t ALPHA_AT = 16 + 3 * PLANE - HEAD - PIECE;  // in the second piece
    static const Bytes alpha = [] {
        Bytes piece(PIECE, 0);
        piece[ALPHA_AT] = 17;  // the first coefficient's step; its rank (at 64) is 0
        std::fill_n(piece.begin() + ALPHA_AT + 128, BLOCKS, std::uint8_t{120});  // 17 × 120 / 8
        return stream_of(piece);
    }();
    static const Bytes broken = [] {
        Bytes stream = run_of(0);
        stream[10] ^= 0xFF;  // the block's check value, after "BZh9" and the block magic
        return stream;
    }();
    Bytes head = lit_head(4096, 4096, ALPHA);
    head.resize(HEAD);
    // A map of its own, not a campaign's chapter, so New game lists it.
    return with_pieces(head, {damaged ? &broken : &run_of(0), &alpha}, std::nullopt,
                       std::uint8_t{0});
}

// The sample map cut to its header for 8192 × 8192 cells of one cell a
// terrain run, without texts: 128 MiB of runs packed once in four blocks,
// 192 MiB to read.
inline Bytes largest_terrain_map() {
    constexpr std::uint32_t TERRAIN = 4 * PIECE;  // (code 0, one cell) for each cell
    Bytes head = sample();
    head.resize(303);
    put_u32(head, 12, 8192);
    put_u32(head, 16, 8192);
    for (int i = 0; i < 6; ++i) put_u32(head, 28 + 4 * i, 0);
    put_u32(head, 28, TERRAIN);
    put_u32(head, 24, 303 + TERRAIN);
    head[238] = 0;
    put_u32(head, 284, 0);
    const Bytes first = stream_of(head);
    const Bytes last = stream_of(Bytes(4, 0));
    const Bytes& run = run_of(0);
    return container_of(joined({&first, &run, &run, &run, &run, &last}), 303 + TERRAIN + 4);
}

// The sample map's payload with a picture that declares 8192 × 8 pixels in
// its 16 bytes: small, and past the bound all the same.
inline Bytes wide_picture_payload() {
    Bytes out = sample();
    out.resize(out.size() - 13);
    const Bytes wide = lit_head(8192, 8, 0);
    put_u32(out, 284, static_cast<std::uint32_t>(wide.size()));
    out.insert(out.end(), wide.begin(), wide.end());
    return out;
}

}  // namespace hostile_maps
