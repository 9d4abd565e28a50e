// SipHash, the keyed 64-bit hash of Aumasson and Bernstein, with a chosen
// number of compression and finalisation rounds. Widget identities hash
// with SipHash-1-3 under the zero key; the session snapshot fingerprint
// uses the same code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace base {

struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-c-d of the bytes under the key (the little-endian words of the
// reference implementation).
std::uint64_t sip_hash(SipKey key, std::span<const std::uint8_t> data, int c, int d);
std::uint64_t sip_hash(SipKey key, std::string_view data, int c, int d);

// SipHash-1-3 under the zero key: how a text is hashed as a key, its bytes
// followed by one byte 0xff.
std::uint64_t sip13_text(std::string_view text);

}  // namespace base
