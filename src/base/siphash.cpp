/*
 * Computes SipHash over input that may arrive in several pieces. Bytes gather in a 64-bit tail,
 * each full tail is mixed into four state words, and finishing mixes in the leftover bytes with
 * the length. The public functions each build a fresh state, write to it and finish once.
 */
#include "base/siphash.h"

#include <cstddef>

namespace base {

namespace {

// `b` must lie between 1 and 63, as a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

// The hash state fed block by block, so that a text and its closing byte
// need no joined copy.
class Sip {
  public:
    Sip(SipKey key, int c, int d) : c_(c), d_(d) {
        v0_ = key.k0 ^ 0x736f6d6570736575ull;
        v1_ = key.k1 ^ 0x646f72616e646f6dull;
        v2_ = key.k0 ^ 0x6c7967656e657261ull;
        v3_ = key.k1 ^ 0x7465646279746573ull;
    }

    void write(const unsigned char* p, std::size_t n) {
        total_ += n;
        for (std::size_t i = 0; i < n; ++i) {
            // The first byte goes lowest whatever the machine's byte order: 01 02 gives 0x0201.
            // `filled_` stays between 0 and 7 here, even across calls, so the shift is at most 56.
            tail_ |= static_cast<std::uint64_t>(p[i]) << (8 * filled_);
            if (++filled_ == 8) {
                compress(tail_);
                tail_ = 0;
                filled_ = 0;
            }
        }
    }

    std::uint64_t finish() {
        // At most seven bytes are left over, so the top byte is free for the length modulo 256.
        // This block is mixed in even when the tail is empty.
        const std::uint64_t last = tail_ | (static_cast<std::uint64_t>(total_ & 0xff) << 56);
        compress(last);
        v2_ ^= 0xff;
        for (int r = 0; r < d_; ++r) round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

  private:
    void round() {
        v0_ += v1_;
        v1_ = rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotl(v0_, 32);
        v2_ += v3_;
        v3_ = rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotl(v2_, 32);
    }

    void compress(std::uint64_t m) {
        v3_ ^= m;
        for (int r = 0; r < c_; ++r) round();
        v0_ ^= m;
    }

    int c_;
    int d_;
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;
    int filled_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace

std::uint64_t sip_hash(SipKey key, std::span<const std::uint8_t> data, int c, int d) {
    Sip sip(key, c, d);
    sip.write(data.data(), data.size());
    return sip.finish();
}

std::uint64_t sip_hash(SipKey key, std::string_view data, int c, int d) {
    Sip sip(key, c, d);
    sip.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return sip.finish();
}

std::uint64_t sip13_text(std::string_view text) {
    Sip sip(SipKey{}, 1, 3);
    sip.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const unsigned char end = 0xff;
    // The end byte counts towards the length too: "ab" is hashed as the three bytes 61 62 ff.
    sip.write(&end, 1);
    return sip.finish();
}

}  // namespace base
