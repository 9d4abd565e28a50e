/*
 * Turns a custom battle set-up into pasteable text and back. The payload is a content fingerprint,
 * a flag byte, both sides as counted lists of picks and a checksum; `encode` writes it in that
 * order and `decode` reads it in the same order, so a change to one needs the same change in the
 * other. On the way in, the prefix is located first, then the Base58 text is unpacked and the
 * checksum compared, and only then are fields parsed. Units and items the local content lacks are
 * left out and counted rather than refused, and the message functions put the outcome into words.
 */
#include "rules/battle/custom_code.h"

#include "base/text_case.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <array>
#include <limits>

namespace rules::custom_code {

namespace {

// `encode` cuts a longer side to this length, while `decode` refuses a count above it.
constexpr std::size_t MAX_SIDE = custom::Setup::capacity();
// Bits 0 to 2 are switches and bits 3 and 4 hold an AI strength of at most 2, so the largest flag
// byte is 2 * 8 + 7 = 23.
constexpr std::uint8_t FLAG_LIMIT = 24;
// The smallest payload has two empty sides: 2 bytes of fingerprint, 1 of flags, 2 side counts and
// 2 of checksum.
constexpr std::size_t MIN_PAYLOAD = 7;

// The value of each alphabet character, -1 for any other byte.
constexpr std::array<std::int8_t, 256> DIGITS = [] {
    // The table has to start at -1, since 0 is a real digit, the value of '1'. Lookups cast to
    // unsigned char so that bytes above 127 do not become negative indexes.
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        t[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return t;
}();

// Low byte first; `decode` puts the fingerprint and the checksum together in this order.
void write_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// One FNV-1a step for each of the four bytes, lowest first, so the result does not depend on the
// machine's byte order.
void fnv(std::uint32_t& h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 0x01000193u;
    }
}

bool known_unit(const content::Content& c, std::uint32_t id) {
    return c.try_unit(content::UnitId(id)) != nullptr;
}
bool known_item(const content::Content& c, std::uint32_t id) {
    return c.try_item(content::ItemId(id)) != nullptr;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Where the version-1 code starts behind its prefix, or the error.
base::Result<std::size_t, CodeError> find_code(std::string_view text) {
    // Folding lets "mvb1:" match in either case. The offset found here is used on the unfolded
    // text, because Base58 digits are case sensitive.
    const std::string folded = base::ascii::lower(text);
    // The first other version seen is only remembered: a version 1 code later in the text still
    // wins, so "MVB2:x MVB1:y" yields the place of y.
    std::optional<std::uint32_t> other;
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = folded.find("mvb", from);
        if (hit == std::string::npos) break;
        std::size_t p = hit + 3;
        std::uint64_t n = 0;
        bool big = false;
        while (p < folded.size() && digit(folded[p])) {
            n = n * 10 + static_cast<std::uint64_t>(folded[p] - '0');
            // Pinning the number at the 32-bit maximum keeps a long run of digits from overflowing
            // the 64-bit value, and `big` keeps the version at that maximum.
            if (n > std::numeric_limits<std::uint32_t>::max()) {
                big = true;
                n = std::numeric_limits<std::uint32_t>::max();
            }
            ++p;
        }
        const bool has_digits = p > hit + 3;
        if (has_digits && p < folded.size() && folded[p] == ':') {
            const std::uint32_t version =
                big ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(n);
            if (version == 1) return p + 1;
            // Version 0 is passed over, so text with nothing but "MVB0:" ends as NotACode rather
            // than Newer.
            if (version != 0 && !other) other = version;
        }
        // The search resumes right behind the letters, so a chance "mvb" in the chat text does not
        // hide a real code after it.
        from = hit + 3;
    }
    if (other) return base::err(CodeError{Newer{*other}});
    return base::err(CodeError{NotACode{}});
}

}  // namespace

// Works bit by bit from the top, with no final inversion. The ASCII text "123456789" gives 0x29B1,
// a handy check after any change.
std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ (std::uint16_t{b} << 8));
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::string base58_encode(std::span<const std::uint8_t> bytes) {
    // Leading zero bytes add nothing to the big number, so they are counted apart and written as
    // one '1' each; otherwise decoding would lose them.
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    // Base-58 digits, least significant first.
    std::vector<std::uint8_t> digits;
    digits.reserve(bytes.size() * 138 / 100 + 1);
    for (std::size_t i = zeros; i < bytes.size(); ++i) {
        // Each byte multiplies the number so far by 256 and adds itself. Bytes 1, 0 make 256 = 4 *
        // 58 + 24, stored as digits 24, 4 and written reversed as "5R".
        std::uint32_t carry = bytes[i];
        for (std::uint8_t& d : digits) {
            carry += std::uint32_t{d} << 8;
            d = static_cast<std::uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back(static_cast<std::uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    std::string out(zeros, ALPHABET[0]);
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += ALPHABET[*it];
    return out;
}

std::optional<std::vector<std::uint8_t>> base58_decode(std::string_view text) {
    std::size_t zeros = 0;
    while (zeros < text.size() && text[zeros] == ALPHABET[0]) ++zeros;
    // Bytes, least significant first.
    std::vector<std::uint8_t> bytes;
    // A Base58 character carries about 0.733 bytes, so this reserve avoids regrowth; the result
    // does not depend on it.
    bytes.reserve(text.size() * 733 / 1000 + 1);
    for (std::size_t i = zeros; i < text.size(); ++i) {
        const std::int8_t v = DIGITS[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        // The reverse of the encoder's step: multiply the number so far by 58 and add the digit,
        // carrying in base 256.
        std::uint32_t carry = static_cast<std::uint32_t>(v);
        for (std::uint8_t& b : bytes) {
            carry += std::uint32_t{b} * 58;
            b = static_cast<std::uint8_t>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry > 0) {
            bytes.push_back(static_cast<std::uint8_t>(carry & 0xFF));
            carry >>= 8;
        }
    }
    std::vector<std::uint8_t> out(zeros, 0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    return out;
}

// Covers only unit ids and hits, and item ids, types and costs, in content order. Content that
// differs in other fields gets the same value, and reordering the tables will normally change it.
std::uint16_t fingerprint(const content::Content& content) {
    std::uint32_t h = 0x811C9DC5u;
    for (const ka::data::UnitDef& u : content.units()) {
        fnv(h, u.global_index);
        fnv(h, static_cast<std::uint32_t>(u.hits));
    }
    // A marker between the tables, so the end of the units and the start of the items are hashed
    // as separate parts.
    fnv(h, 0xFFFFFFFFu);
    for (const ka::data::ArtefactDef& i : content.items()) {
        fnv(h, i.global_index);
        fnv(h, static_cast<std::uint32_t>(i.artefact_type));
        fnv(h, static_cast<std::uint32_t>(i.cost));
    }
    // Folds the upper half into the lower, so all 32 bits affect the 16 that are kept.
    return static_cast<std::uint16_t>((h ^ (h >> 16)) & 0xFFFF);
}

std::optional<std::uint8_t> Reader::byte() {
    if (pos >= bytes.size()) return std::nullopt;
    return bytes[pos++];
}

std::optional<std::uint32_t> Reader::varint() {
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        const std::optional<std::uint8_t> b = byte();
        if (!b) return std::nullopt;
        // Four bytes supply 28 bits, which leaves room for only 4 more.
        if (i == 4 && *b > 15) return std::nullopt;  // high bit set, or past 32 bits
        v |= std::uint32_t{static_cast<std::uint8_t>(*b & 0x7F)} << (7 * i);
        if ((*b & 0x80) == 0) return v;
    }
    return std::nullopt;
}

// Seven bits per byte, lowest first, with the high bit meaning that more follow: 300 becomes 0xAC
// 0x02, read back as 44 + 2 * 128.
void write_varint(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

std::string encode(const custom::Setup& setup, const content::Content& content,
                   std::uint8_t ai_strength) {
    std::vector<std::uint8_t> out;
    write_u16(out, fingerprint(content));
    const auto flags = static_cast<std::uint8_t>((setup.wide ? 1 : 0) | (setup.by_ai[0] ? 2 : 0) |
                                                 (setup.by_ai[1] ? 4 : 0) |
                                                 (std::min<std::uint8_t>(ai_strength, 2) << 3));
    out.push_back(flags);
    for (const std::vector<custom::Pick>& side : setup.sides) {
        // Picks past the limit are left out silently, and so are items past MAX_UNIT_ITEMS below.
        const std::size_t n = std::min(side.size(), MAX_SIDE);
        out.push_back(static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const custom::Pick& p = side[i];
            // A negative id becomes a value above the signed range, which `decode` counts as an
            // unknown unit.
            write_varint(out, static_cast<std::uint32_t>(p.unit));
            out.push_back(static_cast<std::uint8_t>(custom::clamp_level(p.level)));
            // With both limits reached the payload is 5 + 2 * (1 + 12 * (7 + 16 * 5)) = 2095
            // bytes, about 2862 characters. Raising either limit means checking MAX_CHARS again.
            const std::size_t items = std::min(p.items.size(), MAX_UNIT_ITEMS);
            out.push_back(static_cast<std::uint8_t>(items));
            for (std::size_t k = 0; k < items; ++k)
                write_varint(out, static_cast<std::uint32_t>(p.items[k]));
        }
    }
    // The checksum is computed before its bytes are appended, so it covers everything except
    // itself.
    write_u16(out, crc16(out));
    return std::string(PREFIX) + base58_encode(out);
}

base::Result<Decoded, CodeError> decode(std::string_view text, const content::Content& content) {
    const auto start = find_code(text);
    if (!start) return base::err(start.error());
    const CodeError damaged = Damaged{};

    std::string chars;
    for (std::size_t i = *start; i < text.size(); ++i) {
        const char c = text[i];
        // Line breaks inside a code are skipped, so a wrapped code still loads. Any other
        // character outside the alphabet, a space included, ends it.
        if (c == '\r' || c == '\n') continue;
        if (DIGITS[static_cast<unsigned char>(c)] < 0) break;
        chars += c;
        // Stops one character past the limit, enough for the test below to refuse it. This also
        // bounds the Base58 conversion, whose work grows with the square of the length.
        if (chars.size() > MAX_CHARS) break;
    }
    if (chars.empty() || chars.size() > MAX_CHARS) return base::err(damaged);
    const std::optional<std::vector<std::uint8_t>> decoded = base58_decode(chars);
    if (!decoded || decoded->size() < MIN_PAYLOAD) return base::err(damaged);
    const std::vector<std::uint8_t>& bytes = *decoded;

    const std::size_t body = bytes.size() - 2;
    const std::uint16_t check =
        static_cast<std::uint16_t>(bytes[body] | (std::uint16_t{bytes[body + 1]} << 8));
    // Checked before any field is read, so a mistyped or cut code is normally caught here rather
    // than loaded as a different army.
    if (crc16(std::span(bytes).first(body)) != check) return base::err(damaged);

    Reader r{std::span(bytes).first(body), 0};
    Decoded out;
    const std::uint16_t print =
        static_cast<std::uint16_t>(bytes[0] | (std::uint16_t{bytes[1]} << 8));
    r.pos = 2;
    // The minimum payload size guarantees this byte exists; the later reads depend on counts and
    // are each tested.
    const std::uint8_t flags = *r.byte();
    if (flags >= FLAG_LIMIT) return base::err(damaged);
    // A different fingerprint is not an error: the set-up still loads, and the flag selects a
    // milder message.
    out.other_content = print != fingerprint(content);
    out.setup.wide = (flags & 1) != 0;
    out.setup.by_ai = {(flags & 2) != 0, (flags & 4) != 0};
    out.ai_strength = static_cast<std::uint8_t>((flags >> 3) & 3);
    if (out.ai_strength > 2) return base::err(damaged);

    for (std::vector<custom::Pick>& side : out.setup.sides) {
        const std::optional<std::uint8_t> count = r.byte();
        if (!count || *count > MAX_SIDE) return base::err(damaged);
        for (std::uint8_t n = 0; n < *count; ++n) {
            const std::optional<std::uint32_t> unit = r.varint();
            if (!unit) return base::err(damaged);
            const std::optional<std::uint8_t> level = r.byte();
            // `encode` clamps levels into range, so a level outside it is refused here instead of
            // corrected.
            if (!level || *level == 0 || *level > custom::MAX_LEVEL) return base::err(damaged);
            const std::optional<std::uint8_t> items = r.byte();
            if (!items || *items > MAX_UNIT_ITEMS) return base::err(damaged);
            custom::Pick pick;
            // Kept apart until the unit is known to exist. An unknown unit with three unknown
            // items counts as one missing unit and no missing items, yet its items must still be
            // read to reach the next pick.
            std::uint32_t dropped = 0;
            for (std::uint8_t k = 0; k < *items; ++k) {
                const std::optional<std::uint32_t> item = r.varint();
                if (!item) return base::err(damaged);
                // Ids past the signed range are unknown to any content.
                if (*item <= std::numeric_limits<std::int32_t>::max() &&
                    known_item(content, *item)) {
                    pick.items.push_back(static_cast<std::int32_t>(*item));
                } else {
                    ++dropped;
                }
            }
            if (*unit <= std::numeric_limits<std::int32_t>::max() && known_unit(content, *unit)) {
                pick.unit = static_cast<std::int32_t>(*unit);
                pick.level = *level;
                out.missing_items += dropped;
                side.push_back(std::move(pick));
            } else {
                out.missing_units += 1;
            }
        }
    }
    // Bytes left over after both sides mean the counts do not match the payload.
    if (r.pos != body) return base::err(damaged);
    return out;
}

std::string load_message(const base::Result<Decoded, CodeError>& result) {
    if (!result) {
        if (std::holds_alternative<NotACode>(result.error()))
            return std::string(
                i18n::tr("The clipboard holds no battle code (it starts with MVB1:)."));
        if (std::holds_alternative<Newer>(result.error()))
            return std::string(
                i18n::tr("This battle code was made by a newer Morvek: update the game."));
        return std::string(i18n::tr("The battle code is damaged: copy it whole and try again."));
    }
    const Decoded& d = *result;
    // Missing parts take precedence over the fingerprint notice, as they say more. Widening to 64
    // bits keeps the sum from wrapping to 0.
    if (std::uint64_t{d.missing_units} + d.missing_items > 0) {
        return i18n::fill(
            i18n::tr("Battle loaded without {units} units and {items} items this "
                     "game lacks: the code was made on another install or mod."),
            {{"units", std::int64_t{d.missing_units}}, {"items", std::int64_t{d.missing_items}}});
    }
    if (d.other_content)
        return std::string(
            i18n::tr("Battle loaded. The code was made on another install or mod: units may "
                     "differ."));
    return std::string(i18n::tr("Battle loaded from the code."));
}

std::string empty_clipboard_message() {
    return std::string(i18n::tr("The clipboard is empty: copy a battle code first."));
}

std::string copied_message(std::size_t chars) {
    return i18n::fill(
        i18n::tr("Battle code copied ({n} characters): paste it in a chat. Ctrl+V here loads one."),
        {{"n", static_cast<std::int64_t>(chars)}});
}

}  // namespace rules::custom_code
