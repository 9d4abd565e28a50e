// A package map's terrain picture, `terrain.png`: one pixel per cell, each in
// the colour of one of the sixteen surfaces (rules::map::SURFACES), and the
// palette that ties colours to surface codes, which a map may change per
// surface under [terrain_palette].
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pack::terrain {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The default colour of each surface code, in code order; all different.
inline constexpr std::array<Rgb, 16> DEFAULT_COLOURS{{
    {0x8f, 0xd0, 0xe0},  // shallows_fords
    {0x3a, 0x7f, 0xbf},  // coastal_water
    {0x1d, 0x4f, 0x8a},  // deep_sea
    {0xc8, 0x3a, 0x1a},  // lava_fields
    {0xb0, 0x88, 0x50},  // road
    {0x9c, 0xc4, 0x6a},  // grass_lowland
    {0x6f, 0xa8, 0x4a},  // grass_plain
    {0xc9, 0xb5, 0x6a},  // dry_plain
    {0x5f, 0x7a, 0x4a},  // marsh
    {0x3d, 0x4f, 0x32},  // impassable_swamp
    {0xe6, 0xd2, 0x8a},  // sand_dunes
    {0xa0, 0x70, 0x4a},  // clay_soil
    {0x8a, 0x8a, 0x80},  // stony_soil
    {0x4a, 0x3a, 0x33},  // scorched_land
    {0xf0, 0xf4, 0xf8},  // snowy_ground
    {0xc8, 0xd8, 0xe8},  // impassable_snowdrifts
}};

// The code whose surface name is exactly `name`.
std::optional<std::uint8_t> surface_by_name(std::string_view name);

// Six hexadecimal digits, after at most one "#".
std::optional<Rgb> parse_hex(std::string_view text);
// "#rrggbb" in lower case.
std::string colour_text(Rgb c);

// One colour per surface code; the default palette unless built otherwise.
struct Palette {
    std::array<Rgb, 16> colours = DEFAULT_COLOURS;

    // The defaults with the named surfaces' colours replaced ("#rrggbb"),
    // taken in key order; the first fault is the error: a name that is no
    // surface, a value that is no colour, then two surfaces of one colour.
    static base::Result<Palette, std::string> with_overrides(
        const std::map<std::string, std::string>& overrides);
    bool operator==(const Palette&) const = default;
};

struct TerrainGrid {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> codes;  // row by row from the top; (x, y) at y * width + x
    bool operator==(const TerrainGrid&) const = default;
};

struct TerrainProblem {
    std::string message;
    std::string hint;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> cell;  // of a pixel's problem
    bool operator==(const TerrainProblem&) const = default;
};

// The codes of a picture 50, 100 or 200 pixels on each side, RGB or indexed
// (opaque), each pixel in a palette colour; else the picture's problems. The
// header is judged before any row is read.
base::Result<TerrainGrid, std::vector<TerrainProblem>> decode(std::span<const std::uint8_t> bytes,
                                                              const Palette& palette);

// An 8-bit RGB picture of the grid, codes above 15 in black; an error only
// when the library fails (out of memory) or the grid holds no width × height
// codes.
base::Result<std::vector<std::uint8_t>, std::string> encode(const TerrainGrid& grid,
                                                            const Palette& palette);

}  // namespace pack::terrain
