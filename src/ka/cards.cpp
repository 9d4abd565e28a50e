/*
 * Reads a card document into lookup tables keyed by sprite, and computes the key a picture is
 * looked up by. Text passes through the record tables into the raw structs; then names become
 * numeric keys and each raw card goes through `checked` before it enters the result. Failures stay
 * local: an unreadable document gives an empty result, while a bad name or card is dropped and the
 * rest is kept. The two built-in accessors each parse the same document once and hold their own
 * result.
 */
#include "ka/cards.h"

#include <charconv>

#include "ka/gfx.h"
#include "record/record.h"

namespace ka::cards {
namespace {

constexpr auto CARD_RAW = record::table<RawCard>(
    "RawCard", record::key("foot", &RawCard::foot), record::key("verts", &RawCard::verts),
    record::key("tris", &RawCard::tris), record::key("ground", &RawCard::ground).or_default());
constexpr auto CARD_SPRITE = record::table<RawSprite>("RawSprite", record::key("w", &RawSprite::w),
                                                      record::key("h", &RawSprite::h),
                                                      record::key("cards", &RawSprite::cards));
constexpr auto CARD_FILE =
    record::table<File>("File", record::key("one_card", &File::one_card).or_default(),
                        record::key("sprites", &File::sprites));

std::optional<File> read_card_file(std::string_view text) {
    auto file = record::from_text<File>(text);
    if (!file) return std::nullopt;
    return std::move(*file);
}

// The xor comes before the multiplication, which wraps modulo 2^64. Swapping the two would change
// the keys, and those written in documents would no longer match.
constexpr std::uint64_t mix(std::uint64_t h, std::uint8_t b) {
    return (h ^ b) * record::FNV_PRIME;
}

}  // namespace

void to_json(record::Writer& out, const RawCard& v) {
    CARD_RAW.write(out, v);
}
bool from_json(record::Reader& in, RawCard& v) {
    return CARD_RAW.read(in, v);
}
void to_json(record::Writer& out, const RawSprite& v) {
    CARD_SPRITE.write(out, v);
}
bool from_json(record::Reader& in, RawSprite& v) {
    return CARD_SPRITE.read(in, v);
}
void to_json(record::Writer& out, const File& v) {
    CARD_FILE.write(out, v);
}
bool from_json(record::Reader& in, File& v) {
    return CARD_FILE.read(in, v);
}

std::uint64_t sprite_key(const gfx::Image& picture) {
    std::uint64_t h = record::FNV_OFFSET_BASIS;
    // Shifting out the bytes makes the key independent of the machine's byte order: a width of 300
    // feeds 44, 1, 0, 0.
    for (const std::uint32_t size : {picture.width, picture.height}) {
        for (int shift = 0; shift < 32; shift += 8) {
            h = mix(h, static_cast<std::uint8_t>(size >> shift));
        }
    }
    for (const std::uint8_t b : picture.rgba) h = mix(h, b);
    return h;
}

std::optional<std::uint64_t> key_from_text(std::string_view text) {
    // Sixteen hexadecimal digits fill 64 bits exactly, so the parse cannot overflow. The end test
    // below refuses text where it stops early, such as a "0x" prefix, which ends at the x.
    if (text.size() != 16) return std::nullopt;
    std::uint64_t key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return key;
}

std::optional<Card> checked(const RawCard& raw) {
    if (raw.verts.size() % 2 != 0 || raw.tris.empty() || raw.tris.size() % 3 != 0) {
        return std::nullopt;
    }
    const std::size_t count = raw.verts.size() / 2;
    Card card;
    card.tris.reserve(raw.tris.size());
    for (const std::uint32_t index : raw.tris) {
        // The range test must precede the cast, which would turn 65,536 into 0 and silently pick
        // another vertex. With 8 vertex values `count` is 4, so indices 0 to 3 pass.
        if (index > 65535 || index >= count) return std::nullopt;
        card.tris.push_back(static_cast<std::uint16_t>(index));
    }
    card.verts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        card.verts.emplace_back(raw.verts[2 * i], raw.verts[2 * i + 1]);
    }
    card.foot = {raw.foot[0], raw.foot[1]};
    card.ground = raw.ground;
    return card;
}

CardMap parse(std::string_view text) {
    CardMap out;
    const auto file = read_card_file(text);
    if (!file) return out;
    for (const auto& [name, raw] : file->sprites) {
        const auto key = key_from_text(name);
        if (!key) continue;
        SpriteCards sprite{.cards = {}, .w = raw.w, .h = raw.h};
        for (const RawCard& card : raw.cards) {
            if (auto good = checked(card)) sprite.cards.push_back(std::move(*good));
        }
        // A sprite whose cards were all dropped gets no entry. Names that differ only in letter
        // case give the same key, and the later one in the map's byte order replaces the earlier.
        if (!sprite.cards.empty()) out[*key] = std::move(sprite);
    }
    return out;
}

std::set<std::uint64_t> parse_one_card(std::string_view text) {
    std::set<std::uint64_t> out;
    const auto file = read_card_file(text);
    if (!file) return out;
    for (const std::string& name : file->one_card) {
        if (const auto key = key_from_text(name)) out.insert(*key);
    }
    return out;
}

const CardMap& builtin() {
    // A function-local static is initialised once even when threads race to the first call, and
    // the returned reference stays valid until the program shuts down.
    static const CardMap CARDS = parse(card_document());
    return CARDS;
}

const std::set<std::uint64_t>& builtin_one_card() {
    static const std::set<std::uint64_t> KEYS = parse_one_card(card_document());
    return KEYS;
}

}  // namespace ka::cards
