/*
 * Checks the encoding and decoding of a container: a 12-byte header followed by bzip2 data. The
 * header holds four magic bytes, two chunk-size bytes, a flags word and a declared size, both
 * little-endian. With the magic AIpf the body is one stream; with AXpf it is a row of chunks, each
 * behind its length. encode() supplies the single form and, through stream_of(), the compressed
 * pieces from which chunked() and concat() assemble files by hand. The error tests compare whole
 * messages, offsets included, so they also fix the order of the decoder's checks.
 */
#include "ka/container.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ka::KaError;
namespace container = ka::container;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// A fixed seed gives the same bytes on each run, and random data hardly compresses.
Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = std::uint8_t(rng());
    return out;
}

// One bzip2 stream of `payload`, as the container body holds it.
Bytes stream_of(const Bytes& payload) {
    // Flags 0 leave the body unscrambled, so cutting off the 12 header bytes leaves a plain bzip2
    // stream.
    auto file = container::encode(0, payload);
    EXPECT_TRUE(file.has_value());
    return Bytes(file->begin() + 12, file->end());
}

// Lowest byte first: 303 is 0x12f and becomes 2f 01 00 00.
void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A chunked container: form byte `form`, chunk-size bytes, flag byte, scramble
// byte, declared size, then each chunk with its length.
Bytes chunked(std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint32_t declared,
              const std::vector<Bytes>& chunks) {
    // The X in the magic selects the chunked form. Byte 7, the high half of the flags, is 0 here,
    // and a test that needs another value patches it afterwards.
    Bytes out = {'A', 'X', 'p', 'f', b4, b5, b6, 0};
    put_u32(out, declared);
    for (const auto& c : chunks) {
        put_u32(out, std::uint32_t(c.size()));
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

Bytes concat(std::vector<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Container, RoundTripsEveryReadableFlagsWord) {
    const std::vector<Bytes> payloads = {
        {},
        bytes("MapLDV V.4\r\n"),
        random_bytes(100'000, 1),
        Bytes(2'000'000, 0x05),
    };
    // The high byte of the word is the scramble mode, 0 or 1 here. The low byte is merely carried
    // through, so 0xff is fine in this form although bit 0x40 is refused in a chunked file.
    for (std::uint16_t flags : {0x0013, 0x0000, 0x00ff, 0x0113, 0x0100, 0x01ff}) {
        for (const auto& payload : payloads) {
            auto file = container::encode(flags, payload);
            ASSERT_TRUE(file.has_value()) << file.error();
            auto back = container::decode(*file);
            ASSERT_TRUE(back.has_value()) << back.error() << " flags " << flags;
            EXPECT_EQ(back->payload, payload) << "flags " << flags;
            EXPECT_EQ(back->flags, flags);
        }
    }
}

TEST(Container, WritesTheSingleStreamHeader) {
    const Bytes payload = random_bytes(303, 2);
    auto file = container::encode(0x0013, payload);
    ASSERT_TRUE(file.has_value());
    const Bytes head(file->begin(), file->begin() + 12);
    // Flags 0x0013 are stored as 13 00, and the payload size 303 as 2f 01 00 00.
    EXPECT_EQ(head, (Bytes{'A', 'I', 'p', 'f', 0x0D, 0x0A, 0x13, 0x00, 0x2f, 0x01, 0, 0}));
    // The body is one plain bzip2 stream at block size 9.
    EXPECT_EQ(Bytes(file->begin() + 12, file->begin() + 16), bytes("BZh9"));
}

TEST(Container, ScrambleXorsTheCompressedBodyByPosition) {
    const Bytes payload = random_bytes(5000, 3);
    auto plain = container::encode(0x0013, payload);
    auto scrambled = container::encode(0x0113, payload);
    ASSERT_TRUE(plain && scrambled);
    ASSERT_EQ(plain->size(), scrambled->size());
    EXPECT_EQ((*scrambled)[7], 1);
    // The header stays readable and the mask starts at 1 for the first body byte, i = 12. It wraps
    // with the byte: at i = 267 it is 256 cut to 0, which leaves that byte unchanged.
    for (std::size_t i = 12; i < plain->size(); ++i) {
        ASSERT_EQ((*scrambled)[i], std::uint8_t((*plain)[i] ^ std::uint8_t(i - 11))) << i;
    }
}

TEST(Container, EncodeRefusesWhatDecodeCannotGiveBack) {
    // The high byte of 0x0213 asks for scramble mode 2, which decode() refuses too.
    auto r = container::encode(0x0213, bytes("x"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "[container] scramble mode=2: bad value");
}

struct DecodeCase {
    const char* name;
    Bytes file;
    std::string message;
};

TEST(Container, DecodeErrors) {
    const Bytes stream = stream_of(bytes("hello"));
    // Eight zero bytes after the magic mean flags 0 and declared size 0, a header the decoder
    // accepts; the variants below each spoil one thing in it.
    Bytes single = concat({bytes("AIpf"), Bytes(8, 0), stream});
    Bytes mode2 = single;
    mode2[7] = 2;
    Bytes corrupt = single;
    // Byte 20 of the stream lies behind its BZh9 signature, so the data still counts as bzip2 and
    // fails later, as corrupt.
    corrupt[12 + 20] ^= 0x55;
    // A bzip2 stream closes with a six-byte end mark and a four-byte checksum, so losing six bytes
    // cuts into that trailer.
    const Bytes cut(single.begin(), single.end() - 6);
    // The order of checks shows in pairs of cases. From four bytes on, the magic is judged before
    // the header length, so 11 bytes of ABCD report bad magic but 11 bytes of AIpf a truncated
    // header. The scramble mode is judged before the body, so mode 255 is reported even with no
    // body. For a chunk, the offset is where the missing part should begin: 0xc for the length,
    // 0x10 for the data.
    const std::vector<DecodeCase> cases = {
        {"empty", {}, "container header truncated at offset 0x0"},
        {"3 bytes", bytes("AIp"), "container header truncated at offset 0x3"},
        {"11 bytes AIpf", concat({bytes("AIpf"), Bytes(7, 0)}),
         "container header truncated at offset 0xb"},
        {"11 bytes ABCD", concat({bytes("ABCD"), Bytes(7, 0)}),
         "not a AIpf container (bad magic bytes)"},
        {"12 bytes wrong p", concat({bytes("AIqf"), Bytes(8, 0)}),
         "not a AIpf container (bad magic bytes)"},
        {"bare payload", concat({bytes("MapLDV V.4\r\n"), Bytes(300, 0)}),
         "not a AIpf container (bad magic bytes)"},
        {"empty body", concat({bytes("AIpf"), Bytes(8, 0)}),
         "bzip2: stream ends before its end mark"},
        {"scramble mode 2", mode2, "bzip2: scramble mode 2 cannot be read"},
        {"scramble mode 255 without body",
         concat({bytes("AIpf"), Bytes{0, 0, 0, 255}, Bytes(4, 0)}),
         "bzip2: scramble mode 255 cannot be read"},
        {"not bzip2", concat({bytes("AIpf"), Bytes(8, 0), bytes("hello, world")}),
         "bzip2: not a bzip2 stream (bad stream magic)"},
        {"corrupt stream", corrupt, "bzip2: corrupt stream (data integrity error)"},
        {"stream cut short", cut, "bzip2: stream ends before its end mark"},
        {"scrambled chunks", chunked(0, 0, 0x40, 5, {stream}),
         "bzip2: scrambled chunks cannot be read"},
        {"no chunk length", chunked(0, 0, 0, 5, {}), "container chunk truncated at offset 0xc"},
        {"short chunk length", concat({chunked(0, 0, 0, 5, {}), Bytes{1, 0, 0}}),
         "container chunk truncated at offset 0xc"},
        {"chunk runs past the end",
         concat({chunked(0, 0, 0, 5, {}), Bytes{100, 0, 0, 0}, Bytes(99, 0)}),
         "container chunk truncated at offset 0x10"},
        {"second chunk missing", chunked(1, 0, 0, 1024, {stream}),
         fmt::format("container chunk truncated at offset {:#x}", 12 + 4 + stream.size())},
        {"empty chunk", chunked(0, 0, 0, 5, {Bytes{}}), "bzip2: stream ends before its end mark"},
    };
    for (const auto& c : cases) {
        auto r = container::decode(c.file);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message(), c.message) << c.name;
    }
}

TEST(Container, ChunkedBodies) {
    const Bytes a = random_bytes(700, 4), b = random_bytes(1024, 5), c = bytes("tail");
    struct Case {
        const char* name;
        Bytes file;
        Bytes payload;
        std::uint16_t flags;
    };
    Bytes flagged = chunked(0, 0, 0x3f, 0, {stream_of(a)});
    // In the single form a 7 here would be an unreadable scramble mode. In the chunked form it is
    // only passed on, giving flags 0x073f.
    flagged[7] = 0x07;
    // The number of chunks is the declared size divided by the chunk size, plus 1. Byte 4 counts
    // chunk size in KiB. Neither the chunk size nor the declared size is held against what the
    // chunks unpack to: the three-chunk case declares 2048 bytes but yields 700 + 1024 + 4 = 1728.
    const std::vector<Case> cases = {
        // Chunk size 0 reads one chunk; what follows is not looked at.
        {"chunk size 0", concat({chunked(0, 0, 0, 99999, {stream_of(a)}), bytes("junk")}), a, 0},
        // 2048 / 1024 + 1 = 3 chunks.
        {"three chunks", chunked(1, 0, 0, 2048, {stream_of(a), stream_of(b), stream_of(c)}),
         concat({a, b, c}), 0},
        {"flag byte below 0x40", flagged, a, 0x073f},
        // Byte 5 counts 256 KiB: 300000 / 262144 + 1 = 2 chunks.
        {"large chunk size", chunked(0, 1, 0, 300000, {stream_of(a), stream_of(c)}), concat({a, c}),
         0},
        // Bytes after a stream's end mark inside its chunk are ignored.
        {"padding after a stream", chunked(0, 0, 0, 0, {concat({stream_of(c), bytes("zzz")})}), c,
         0},
    };
    for (const auto& k : cases) {
        auto r = container::decode(k.file);
        ASSERT_TRUE(r.has_value()) << k.name << ": " << r.error();
        EXPECT_EQ(r->payload, k.payload) << k.name;
        EXPECT_EQ(r->flags, k.flags) << k.name;
    }
}

TEST(Container, SingleStreamIgnoresDeclaredSizeAndTrailingBytes) {
    const Bytes payload = random_bytes(4000, 6);
    auto file = container::encode(0x0013, payload);
    ASSERT_TRUE(file);
    Bytes odd = *file;
    odd[4] = 0xEE;  // chunk-size bytes are not consulted in this form
    odd[5] = 0xEE;
    // The header now claims 1 byte for a payload of 4000; in this form the stream's own end mark
    // decides the length.
    odd[8] = 1;  // a wrong declared size
    odd[9] = odd[10] = odd[11] = 0;
    odd.insert(odd.end(), {1, 2, 3});
    auto r = container::decode(odd);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->payload, payload);
}

TEST(Container, BunzipStopsAtTheLimit) {
    const Bytes payload(10'000, 'z');
    const Bytes stream = stream_of(payload);
    // The limit is inclusive: a payload of exactly 10,000 bytes passes and one byte less of room
    // fails.
    auto at = container::bunzip(stream, 10'000);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, payload);
    auto over = container::bunzip(stream, 9'999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "bzip2: payload too large");
}

Bytes container_fixture(const std::string& name) {
    return bytes(testing_support::read_file(testing_support::data_path("ka/kam/" + name)));
}

TEST(Container, ASmallFileCannotInflateWithoutBound) {
    // 257 MiB of zeros packed by the bzip2 tool into 210 bytes.
    const Bytes bomb = container_fixture("zeros_257m.bz2");
    // The last four header bytes declare 19 bytes, so the refusal has to come from what the stream
    // really unpacks to.
    const Bytes single = concat({bytes("AIpf"), Bytes{0, 0, 0, 0, 0x13, 0, 0, 0}, bomb});
    auto r = container::decode(single);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bzip2: payload too large");
    // Chunks count together.
    const Bytes half = container_fixture("zeros_130m.bz2");  // 130 MiB
    // Byte 5 at 0x80 means 128 * 256 KiB = 32 MiB per chunk, and 40 / 32 + 1 = 2 makes the decoder
    // read both halves. Together they unpack to 260 MiB, and the limit applies to that running
    // total.
    auto two = container::decode(chunked(0, 0x80, 0, 40u << 20, {half, half}));
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().message(), "bzip2: payload too large");
}

}  // namespace
