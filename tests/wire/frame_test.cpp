// The binary frame: its length prefix, where the header ends and the body
// begins, and the header limit both ways.
#include "wire/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record/record.h"
#include "wire/helpers.h"
#include "wire/samples.h"

namespace {

namespace frame = morvek_wire::frame;

// A frame whose prefix says `n`, followed by `rest`.
std::vector<std::uint8_t> framed(std::uint32_t n, std::string_view rest) {
    // Lowest byte first: each cast keeps the low 8 bits of the shifted value, so 65537
    // (0x00010001) becomes 01 00 01 00.
    std::vector<std::uint8_t> out = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                                     std::uint8_t(n >> 24)};
    // `n` is never compared with rest.size(), so a case can announce more or fewer bytes than
    // follow.
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::string decode_outcome(const std::vector<std::uint8_t>& bytes) {
    const auto d = frame::decode(bytes);
    if (!d) return morvek_wire::error::text(d.error());
    // The body is copied into a string here, while `bytes` is still alive, because the decoded
    // body only points into it.
    return "ok, body " + std::string(d->body.begin(), d->body.end());
}

// The golden header padded with spaces to `n` bytes.
std::string padded_header(std::size_t n) {
    std::string text = wire_test::seed("save_meta.json");
    // JSON allows white space after a value, so the padded text still parses. `n` must not be
    // below the golden's size, or resize would cut the JSON instead of padding it.
    text.resize(n, ' ');
    return text;
}

TEST(FrameDecode, LengthPrefixAndHeaderBounds) {
    const std::string header = wire_test::seed("save_meta.json");
    // The cases move the header's end relative to this length. With n + 3 the bytes " \n\t" belong
    // to the header and are skipped as white space; with n + 1 the "x" does, and the parser stops
    // on it at column n + 1. That column holds only while the golden header is a single line.
    const std::uint32_t n = static_cast<std::uint32_t>(header.size());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string result;
    } cases[] = {
        {"3 bytes", {1, 0, 0}, "framed body: shorter than its length prefix"},
        {"nothing", {}, "framed body: shorter than its length prefix"},
        {"n = 0, no header", framed(0, ""), "json: EOF while parsing a value at line 1 column 0"},
        {"a header with its body", framed(n, header + "hello"), "ok, body hello"},
        {"an empty body", framed(n, header), "ok, body "},
        {"white space inside n", framed(n + 3, header + " \n\thello"), "ok, body hello"},
        {"another byte inside n", framed(n + 1, header + "xhello"),
         "json: trailing characters at line 1 column " + std::to_string(n + 1)},
        {"JSON after the header is body", framed(n, header + header), "ok, body " + header},
        {"cut short", framed(n + 1, header), "framed body: header cut short"},
        {"a huge prefix on 4 bytes", framed(0xFFFFFFFF, ""),
         "framed body: header longer than the limit"},
        {"n = 65536", framed(65536, padded_header(65536) + "body"), "ok, body body"},
        {"n = 65537 with its bytes", framed(65537, padded_header(65537) + "body"),
         "framed body: header longer than the limit"},
        {"n = 65536, one byte short", framed(65536, padded_header(65535)),
         "framed body: header cut short"},
        {"a header missing its keys", framed(12, R"({"schema":1})"),
         "json: missing field `game` at line 1 column 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_outcome(c.bytes), c.result) << c.what;
}

TEST(FrameDecode, TheBodyIsAViewIntoTheFrame) {
    const std::string golden = wire_test::seed("save_frame.bin");
    const std::vector<std::uint8_t> bytes(golden.begin(), golden.end());
    const auto d = frame::decode(bytes);
    ASSERT_TRUE(d) << morvek_wire::error::text(d.error());
    EXPECT_EQ(d->header, wire_samples::save_meta());
    // Comparing addresses, not contents, is what shows that nothing was copied: the body starts 5
    // bytes ("hello") before the end of `bytes`. `bytes` therefore has to outlive `d`.
    EXPECT_EQ(d->body.data(), bytes.data() + bytes.size() - 5);
    EXPECT_EQ(d->body.size(), 5u);
    EXPECT_TRUE(d->header.validate());
}

TEST(FrameEncode, PrefixHeaderAndBodyInOneBuffer) {
    const std::string body = "hello";
    const auto bytes =
        frame::encode(wire_samples::save_meta(),
                      {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), wire_test::seed("save_frame.bin"));
    // No spare capacity: the returned buffer is exactly as large as the frame.
    EXPECT_EQ(bytes->capacity(), bytes->size());

    // An empty body is valid and leaves just the 4 prefix bytes and the header.
    const auto empty = frame::encode(wire_samples::save_meta(), {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 4 + wire_test::seed("save_meta.json").size());
}

TEST(FrameEncode, LittleEndianPrefixAndTheHeaderLimit) {
    // A JSON text value of `n` bytes: its quotes and n - 2 letters.
    const auto text_of = [](std::size_t n) { return record::Value(std::string(n - 2, 'h')); };
    const auto prefix = [](const frame::Bytes& b) {
        return std::vector<std::uint8_t>(b.begin(), b.begin() + 4);
    };
    // 300 is 0x012C, so the prefix reads 2C 01 00 00, and the frame is 4 + 300 + 0 = 304 bytes.
    const auto b300 = frame::encode(text_of(300), {});
    ASSERT_TRUE(b300);
    EXPECT_EQ(prefix(*b300), (std::vector<std::uint8_t>{0x2C, 0x01, 0x00, 0x00}));
    EXPECT_EQ(b300->size(), 304u);

    // 65536 is 0x00010000, the largest header accepted; its only set bit lands in the third byte.
    const auto b65536 = frame::encode(text_of(65536), {});
    ASSERT_TRUE(b65536);
    EXPECT_EQ(prefix(*b65536), (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x00}));
    const auto b65537 = frame::encode(text_of(65537), {});
    ASSERT_FALSE(b65537);
    EXPECT_EQ(morvek_wire::error::text(b65537.error()),
              "frame header: 65537 is over the limit 65536");

    // A SaveMeta header at the limit and one byte over it.
    const std::size_t base = wire_test::seed("save_meta.json").size();
    // The sample serialises to `base` bytes, and each added 'n' needs no escape and so adds
    // exactly one: base + (65536 - base) = 65536. The next letter tips it over.
    auto meta = wire_samples::save_meta();
    meta.name += std::string(65536 - base, 'n');
    EXPECT_TRUE(frame::encode(meta, {}));
    meta.name += 'n';
    EXPECT_EQ(morvek_wire::error::text(frame::encode(meta, {}).error()),
              "frame header: 65537 is over the limit 65536");
}

}  // namespace
