// Payload builders and random scenarios for the map tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ka/kam.h"

namespace kam_support {

using Bytes = std::vector<std::uint8_t>;

// Writes v least significant byte first, in place: 0x01020304 at 12 puts 04 03 02 01 into bytes 12
// to 15. The vector is not grown and the index is not checked, so b must already hold at + 4
// bytes.
inline void set_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
// The same byte order for two bytes: 300 is stored as 0x2C, 0x01. It also needs both bytes to
// exist already.
inline void set_u16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
// Copies the whole view, embedded NULs included. A bare literal stops at its first NUL, so texts
// with NULs inside are passed as a std::string with an explicit length.
inline Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Stands between the last section and the texts. Its eight bytes are the 8 in build's starting
// offset, so the two must change together.
inline const Bytes MARKER = {0x08, 0x3E, 0x2D, 0x54, 0x65, 0x78, 0x74, 0x2D};

// A payload assembled from its parts; `build` fills in the section lengths,
// the text offset and the marker, and the caller may then break any of them.
struct Raw {
    // Starts as zeros apart from the first 12 bytes, which gives a 0 x 0 map with no named
    // characters and no scenario picture unless a test sets them.
    Bytes header = [] {
        Bytes h(303, 0);
        const std::string sig = "MapLDV V";
        std::copy(sig.begin(), sig.end(), h.begin());
        h[8] = 0x2E;
        h[9] = 0x34;
        h[10] = 0x0D;
        h[11] = 0x0A;
        return h;
    }();
    // The index also picks the header field for the length, at 28 + 4 * index: buildings, index 2,
    // have theirs at 36.
    Bytes sections[6];  // terrain, objects, buildings, armies, points, events
    Bytes texts;        // NUL-ended texts
    Bytes tail;         // pictures and whatever follows

    // Works on a copy of the header, so one Raw can be changed and built again. Bytes 24 to 27 and
    // 28 to 51 are overwritten whatever the caller put there; a test that wants a wrong length or
    // offset has to patch the result instead.
    Bytes build() const {
        Bytes out = header;
        std::uint32_t offset = 303 + 8;
        for (int i = 0; i < 6; ++i) {
            set_u32(out, 28 + 4 * i, std::uint32_t(sections[i].size()));
            offset += std::uint32_t(sections[i].size());
            out.insert(out.end(), sections[i].begin(), sections[i].end());
        }
        // The offset now points just past the marker, at the first text. With a two-byte terrain
        // section and nothing else it is 303 + 8 + 2 = 313.
        set_u32(out, 24, offset);
        out.insert(out.end(), MARKER.begin(), MARKER.end());
        out.insert(out.end(), texts.begin(), texts.end());
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }
};

// Maximal runs of at most 256 equal codes, as (code, run - 1).
inline Bytes runs_of(const Bytes& cells) {
    // Runs are taken greedily, so 300 cells of 6 become 6, 255, 6, 43. The cap of 256 keeps n - 1
    // within one byte.
    Bytes out;
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t n = 1;
        while (n < 256 && i + n < cells.size() && cells[i + n] == cells[i]) ++n;
        out.push_back(cells[i]);
        out.push_back(std::uint8_t(n - 1));
        i += n;
    }
    return out;
}

// A seeded source of test data. The same seed and the same order of calls give the same values, so
// a failing round can be run again; adding a draw changes what follows it.
class Random {
  public:
    explicit Random(unsigned seed) : rng_(seed) {}

    // Zero is accepted and gives 0, which avoids a division by zero when a range is empty.
    unsigned below(unsigned n) { return n == 0 ? 0 : unsigned(rng_() % n); }
    std::uint8_t byte() { return std::uint8_t(rng_()); }
    Bytes bytes(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = byte();
        return b;
    }
    // Any bytes but NUL: every such text reads back to the same bytes.
    Bytes text_bytes(std::size_t max) {
        // The + 1 makes max itself a possible length.
        Bytes b(below(unsigned(max) + 1));
        for (auto& x : b) x = std::uint8_t(1 + below(255));
        return b;
    }
    // A text from a mix of ASCII, Cyrillic and characters Windows-1251
    // lacks, whose written bytes read back as the same text.
    std::string text(std::size_t max) {
        static const std::vector<std::string> extra = {"é", "Ω", "✓", "😀", "%",  "=",
                                                       "/", "+", "-", "#", "  ", " "};
        std::string s;
        // max counts picks, not bytes: one pick can add a four-byte character or two spaces.
        const unsigned n = below(unsigned(max) + 1);
        for (unsigned i = 0; i < n; ++i) {
            switch (below(4)) {
                case 0:
                    s += char(' ' + below(95));
                    break;
                case 1: {  // А..я
                    // Covers U+0410 to U+044F, which take two bytes in UTF-8. U+0410 becomes D0 90
                    // and U+044F becomes D1 8F.
                    const char32_t c = 0x410 + below(64);
                    s += char(0xC0 | (c >> 6));
                    s += char(0x80 | (c & 0x3F));
                    break;
                }
                case 2:
                    s += extra[below(unsigned(extra.size()))];
                    break;
                default:
                    s += char('a' + below(26));
            }
        }
        return s;
    }

    // A payload in the writer's own form with every field random.
    Bytes payload() {
        Raw raw;
        Bytes h = bytes(303);
        std::copy(raw.header.begin(), raw.header.begin() + 12, h.begin());
        raw.header = h;
        // Either side may be 0, so empty maps turn up as well.
        const std::uint32_t width = below(40), height = below(40);
        set_u32(raw.header, 12, width);
        set_u32(raw.header, 16, height);
        Bytes cells(std::size_t(width) * height);
        for (std::size_t i = 0; i < cells.size();) {
            const std::uint8_t code = std::uint8_t(below(16));
            // About half the runs may reach 600 cells, which makes runs_of split some of them at
            // 256.
            const std::size_t n = 1 + below(below(2) ? 600 : 8);
            for (std::size_t k = 0; k < n && i < cells.size(); ++k) cells[i++] = code;
        }
        raw.sections[0] = runs_of(cells);
        // Record sizes by section index. Terrain has no fixed record, so its entry is 0 and the
        // loop starts at 1.
        const std::size_t sizes[6] = {0, 6, 358, 89, 99, 171};
        std::size_t counts[6] = {};
        for (int s = 1; s < 6; ++s) {
            counts[s] = below(4);
            raw.sections[s] = bytes(counts[s] * sizes[s]);
        }
        Bytes pictures;
        // At most 32, the largest count the reader accepts.
        const unsigned named = below(33);
        raw.header[238] = std::uint8_t(named);
        const std::uint32_t scenario_picture = below(3) == 0 ? 0 : 1 + below(100);
        set_u32(raw.header, 284, scenario_picture);
        pictures = bytes(scenario_picture);
        // The records hold random bytes, so each picture length is set here before the pictures
        // are made; otherwise the lengths would not match the bytes in the tail.
        for (std::size_t e = 0; e < counts[5]; ++e) {
            const std::uint16_t len = below(2) ? 0 : std::uint16_t(1 + below(300));
            set_u16(raw.sections[5], e * 171 + 163, len);
        }
        // Event pictures follow the scenario picture in event order, with no separators, so only
        // the lengths tell where one ends.
        for (std::size_t e = 0; e < counts[5]; ++e) {
            const std::uint16_t len =
                std::uint16_t(raw.sections[5][e * 171 + 163] | raw.sections[5][e * 171 + 164] << 8);
            const Bytes pic = bytes(len);
            pictures.insert(pictures.end(), pic.begin(), pic.end());
        }
        // Four scenario texts, three for each building, army and event, and one per named
        // character. One building, two events and five named characters need 4 + 9 + 5 = 18.
        const std::size_t texts = 4 + 3 * (counts[2] + counts[3] + counts[5]) + named;
        for (std::size_t t = 0; t < texts; ++t) {
            const Bytes b = text_bytes(30);
            raw.texts.insert(raw.texts.end(), b.begin(), b.end());
            raw.texts.push_back(0);
        }
        raw.tail = pictures;
        return raw.build();
    }

  private:
    std::mt19937 rng_;
};

}  // namespace kam_support
