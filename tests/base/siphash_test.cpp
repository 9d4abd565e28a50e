#include "base/siphash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr base::SipKey REFERENCE_KEY{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

// The message 00 01 02 ... of the reference vectors.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i);
    return m;
}

TEST(SipHash, ReferenceVectors) {
    // SipHash-2-4 under the key 00..0f: empty, one byte, and the paper's
    // fifteen bytes (one whole block and a tail).
    const struct {
        std::size_t n;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull}, {15, 0xa129ca6149be45e5ull}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> m = counting(c.n);
        EXPECT_EQ(base::sip_hash(REFERENCE_KEY, m, 2, 4), c.hash) << c.n;
        const std::string text(m.begin(), m.end());
        EXPECT_EQ(base::sip_hash(REFERENCE_KEY, text, 2, 4), c.hash) << c.n;
    }
}

TEST(SipHash, TextKeyIsTheTextAndAClosingByte) {
    const std::string texts[] = {"", "a", "Options", "ровно8б", std::string(40, 'x')};
    for (const std::string& text : texts) {
        std::string joined = text;
        joined.push_back('\xff');
        EXPECT_EQ(base::sip13_text(text), base::sip_hash({}, joined, 1, 3)) << text;
    }
    EXPECT_NE(base::sip13_text("a"), base::sip13_text("b"));
    EXPECT_NE(base::sip13_text(""), base::sip_hash({}, "", 1, 3));
    // The rounds count: the same bytes under 1-3 and 2-4 differ.
    EXPECT_NE(base::sip_hash({}, "abc", 1, 3), base::sip_hash({}, "abc", 2, 4));
}

}  // namespace
