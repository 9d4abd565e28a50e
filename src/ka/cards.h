// Sprite keys and relief cards: the key that recognises a sprite by its size
// and pixels in any install, the card record, and the card document built
// into the program.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/fwd.h"

namespace ka::gfx {
struct Image;
}

namespace ka::cards {

// FNV-1a 64 over the width and the height (4 bytes little-endian each), then
// every pixel byte.
std::uint64_t sprite_key(const gfx::Image& picture);

// A key of exactly 16 hexadecimal digits (either case), as the documents
// write it; nothing for any other text.
std::optional<std::uint64_t> key_from_text(std::string_view text);

// One flat polygon of a sprite, standing at its foot point. Every index in
// `tris` is below the number of `verts`, and there is at least one triangle.
struct Card {
    std::vector<std::pair<float, float>> verts;  // sprite pixels, y downwards
    std::vector<std::uint16_t> tris;             // triangles over `verts`
    std::pair<float, float> foot;
    bool ground = false;  // part of the ground: never stood upright

    bool operator==(const Card&) const = default;
};

// The built-in cards of one sprite, cut for a sprite of `w` × `h`.
struct SpriteCards {
    std::vector<Card> cards;  // never empty, in document order
    std::uint32_t w = 0;
    std::uint32_t h = 0;

    bool operator==(const SpriteCards&) const = default;
};

// The card document as written.
struct RawCard {
    std::array<float, 2> foot{};
    std::vector<float> verts;  // x and y alternating
    std::vector<std::uint32_t> tris;
    bool ground = false;

    bool operator==(const RawCard&) const = default;
};

struct RawSprite {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<RawCard> cards;

    bool operator==(const RawSprite&) const = default;
};

struct File {
    std::vector<std::string> one_card;
    std::map<std::string, RawSprite> sprites;

    bool operator==(const File&) const = default;
};

void to_json(record::Writer& out, const RawCard& v);
bool from_json(record::Reader& in, RawCard& v);
void to_json(record::Writer& out, const RawSprite& v);
bool from_json(record::Reader& in, RawSprite& v);
void to_json(record::Writer& out, const File& v);
bool from_json(record::Reader& in, File& v);

using CardMap = std::map<std::uint64_t, SpriteCards>;

// The card, or nothing when its vertex values are odd in number, it has no
// triangle, its index count is no multiple of 3, or an index is above 65,535
// or not below the vertex count.
std::optional<Card> checked(const RawCard& raw);

// Every sprite with a well-formed key and at least one good card; empty when
// the text is not a card document.
CardMap parse(std::string_view text);

// The keys of sprites that stand as one card; empty when the text is not a
// card document.
std::set<std::uint64_t> parse_one_card(std::string_view text);

// The built-in document's cards and one-card keys, each read on first use.
const CardMap& builtin();
const std::set<std::uint64_t>& builtin_one_card();

// The documents built into the program: the depth cards, and the sprite
// points that hold the window boxes and the lights.
std::string_view card_document();
std::string_view points_document();

}  // namespace ka::cards
