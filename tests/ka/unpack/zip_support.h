// Zip archives written byte by byte, for names and sizes that the real tools
// never write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_support {

// `declared` is kept apart from data.size(), so an archive can claim an unpacked size that its
// bytes do not have. stored() fills the fields by position, so their order matters.
struct Member {
    std::string name;
    std::string data;
    std::uint32_t declared = 0;  // uncompressed size in both headers
    bool utf8_flag = false;
};

// Bit-by-bit CRC-32, lowest bit first. 0u - (c & 1u) is all ones when the low bit is set and zero
// otherwise, so the constant is mixed in without a branch. Empty data gives 0.
inline std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : data) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Low byte first, as zip wants its numbers: 0x1234 becomes 34 12. Higher bits are dropped, so a
// length of 65537 would be written as 1.
inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Stored members; the compressed size is the data's length, the declared
// uncompressed size is the member's own.
inline std::string zip_of(const std::vector<Member>& members) {
    std::string out, central;
    for (const Member& m : members) {
        const std::uint32_t crc = crc32_of(m.data);
        // Taken before the local header is appended, because the central entry must point at that
        // header's first byte. With a 1-byte name and 1 byte of data, the next member starts at 30
        // + 1 + 1 = 32.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Bit 11 marks the name as UTF-8.
        const std::uint32_t flags = m.utf8_flag ? 0x800 : 0;
        out += "PK\x03\x04";
        put16(out, 20);
        put16(out, flags);
        put16(out, 0);
        put32(out, 0);
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(m.data.size()));
        put32(out, m.declared);
        put16(out, static_cast<std::uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += m.data;
        central += "PK\x01\x02";
        put16(central, 20);
        put16(central, 20);
        put16(central, flags);
        put16(central, 0);
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(m.data.size()));
        put32(central, m.declared);
        put16(central, static_cast<std::uint32_t>(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += m.name;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

inline Member stored(std::string name, std::string data) {
    // The length is read before `data` is moved from.
    const auto n = static_cast<std::uint32_t>(data.size());
    return {std::move(name), std::move(data), n, false};
}

}  // namespace zip_support
