// Light points of building sprites (doors, windows, gates, chimneys, flags
// and sails) from the built-in sprite points document.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "record/fwd.h"

namespace ka::lights {

enum class Kind : std::uint8_t { Window = 0, Door = 1, Gate = 2, Chimney = 3, Flag = 4, Sails = 5 };

// x1 > x0 and y1 > y0, in sprite pixels.
struct LightPoint {
    std::array<float, 4> box{};  // x0, y0, x1, y1
    Kind kind = Kind::Window;

    bool operator==(const LightPoint&) const = default;
};

// The points made for a sprite of `w` × `h`.
struct SpriteLights {
    std::vector<LightPoint> points;  // never empty, in document order
    std::uint32_t w = 0;
    std::uint32_t h = 0;

    bool operator==(const SpriteLights&) const = default;
};

// The sprite points document as written.
struct RawPoint {
    std::string kind;
    std::array<float, 4> box{};

    bool operator==(const RawPoint&) const = default;
};

struct RawSprite {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<RawPoint> points;

    bool operator==(const RawSprite&) const = default;
};

struct File {
    std::map<std::string, RawSprite> sprites;

    bool operator==(const File&) const = default;
};

void to_json(record::Writer& out, const RawPoint& v);
bool from_json(record::Reader& in, RawPoint& v);
void to_json(record::Writer& out, const RawSprite& v);
bool from_json(record::Reader& in, RawSprite& v);
void to_json(record::Writer& out, const File& v);
bool from_json(record::Reader& in, File& v);

using LightMap = std::map<std::uint64_t, SpriteLights>;

// Strict: any reading error empties the whole map. Sprites need a key of 16
// hexadecimal digits; points need one of the six kinds (exact case) and a box
// of positive width and height; a sprite left without points is skipped.
LightMap parse(std::string_view text);

// The map of the built-in document (read on first use).
const LightMap& builtin();

}  // namespace ka::lights
