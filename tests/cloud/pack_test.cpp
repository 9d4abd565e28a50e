/*
 * Checks that packing a save gives one zstd frame that unpacks to the same bytes, and that both
 * directions hold their limits. The packed limit is enforced by pack, the unpacked one by unpack,
 * so a save can pack well and still be refused on the way back. Incompressible noise reaches the
 * first limit and runs of one byte reach the second.
 */
#include "cloud/pack.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <random>
#include <string>
#include <vector>

namespace {
namespace pack_tests {

namespace pack = cloud::pack;
using Bytes = std::vector<std::uint8_t>;

// Seeded, so it repeats from run to run, and a longer result with the same seed starts with the
// shorter one.
Bytes noise(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(Pack, OneFrameThatComesBack) {
    for (const Bytes& save : {Bytes(), bytes_of("a save"), Bytes(300000, 7), noise(70000, 1)}) {
        const auto packed = pack::pack(save);
        ASSERT_TRUE(packed) << packed.error();
        // The first frame spans the whole output, so nothing follows it. The next check needs the
        // frame header to state the unpacked size.
        EXPECT_EQ(ZSTD_findFrameCompressedSize(packed->data(), packed->size()), packed->size());
        EXPECT_EQ(ZSTD_getFrameContentSize(packed->data(), packed->size()), save.size());
        const auto back = pack::unpack(*packed);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(*back == save) << save.size();
    }
}

TEST(Pack, PackedLimit) {
    // Noise does not compress: its frame is its length and a fixed overhead.
    const std::size_t guess = pack::PACKED_MAX - 1000;
    const auto probe = pack::pack(noise(guess, 2));
    ASSERT_TRUE(probe);
    // Finds the input length that packs to exactly the limit. If the probe came out 200 bytes
    // longer than its input, exact would be the limit less 200. This holds as long as the overhead
    // is the same at both lengths.
    const std::size_t exact = guess + (pack::PACKED_MAX - probe->size());

    const auto at_limit = pack::pack(noise(exact, 2));
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->size(), pack::PACKED_MAX);
    // One more input byte gives one more packed byte, 8388609 against 8388608, so the limit itself
    // is still allowed.
    const auto over = pack::pack(noise(exact + 1, 2));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "the save packs to 8388609 bytes, over the 8388608 limit");
}

TEST(Pack, UnpackedLimit) {
    const auto at_limit = pack::pack(Bytes(pack::UNPACKED_MAX, 1));
    ASSERT_TRUE(at_limit);
    const auto back = pack::unpack(*at_limit);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->size(), pack::UNPACKED_MAX);

    // Repeated bytes shrink far below the packed limit, so pack accepts this save and only unpack
    // objects.
    const auto over = pack::pack(Bytes(pack::UNPACKED_MAX + 1, 1));
    ASSERT_TRUE(over);
    EXPECT_EQ(pack::unpack(*over).error(), "the unpacked save is over the limit");

    // Frames that together claim far more: the decoder stops one byte past
    // the limit.
    const auto part = pack::pack(Bytes(16 << 20, 0));
    ASSERT_TRUE(part);
    Bytes bomb;
    // 64 frames of 16 MiB claim 1 GiB in a small input. No single frame needs to be looked at
    // alone: the limit has to apply to the running total.
    for (int i = 0; i < 64; ++i) bomb = joined(bomb, *part);
    EXPECT_EQ(pack::unpack(bomb).error(), "the unpacked save is over the limit");
}

TEST(Pack, FramesInARow) {
    const auto a = pack::pack(bytes_of("first "));
    const auto b = pack::pack(bytes_of("second"));
    const auto empty = pack::pack({});
    ASSERT_TRUE(a && b && empty);
    // Frames are unpacked one after another into one result, and the empty one in the middle adds
    // nothing.
    const auto both = pack::unpack(joined(joined(*a, *empty), *b));
    ASSERT_TRUE(both) << both.error();
    EXPECT_EQ(*both, bytes_of("first second"));
}

TEST(Pack, BodiesThatAreNotZstd) {
    const auto packed = pack::pack(noise(5000, 3));
    ASSERT_TRUE(packed);
    const Bytes cut(packed->begin(), packed->end() - 1);
    const Bytes header_only(packed->begin(), packed->begin() + 6);
    // An empty body is an error although an empty save is not, since that still packs to a frame.
    // The others are foreign bytes, a frame missing its last byte, a frame cut after 6 bytes, and
    // a whole frame with other data behind it.
    const std::vector<Bytes> bodies = {
        Bytes(),     bytes_of("PK\x03\x04 not zstd"),   cut,
        header_only, joined(*packed, bytes_of("tail")),
    };
    for (const auto& body : bodies) {
        const auto out = pack::unpack(body);
        ASSERT_FALSE(out) << body.size();
        // The prefix separates a decoding failure from the limit error, which has a text of its
        // own.
        EXPECT_TRUE(out.error().starts_with("zstd: ")) << out.error();
    }
}

}  // namespace pack_tests
}  // namespace
