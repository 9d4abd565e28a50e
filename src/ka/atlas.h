// Services on decoded pictures: shelf packing into one atlas with extruded
// borders, the install's 16 terrain surfaces and its 32-frame water
// animation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/error.h"
#include "ka/gfx.h"

namespace ka::install {
struct KaInstall;
}

namespace ka::atlas {

struct Position {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool operator==(const Position&) const = default;
};

struct Atlas {
    gfx::Image image;
    std::vector<Position> positions;  // in input order: each picture's own top-left pixel
};

// Tallest first, then widest, on shelves with a 2-pixel gap; each picture
// framed by a copy of its edge pixels. None when a picture does not fit.
std::optional<Atlas> pack_atlas(
    const std::vector<std::reference_wrapper<const gfx::Image>>& pictures, std::uint32_t width);

inline constexpr std::string_view TEXTURES = "Graphics/Textures";
inline constexpr std::array<std::string_view, 16> TERRAIN_FILES = {
    "Shallow.lit", "Water.lit", "DeepWater.lit", "FlameLand.lit", "Road.lit",   "LowLand.lit",
    "land.lit",    "plain.lit", "Swamp.lit",     "DeepSwamp.lit", "Desert.lit", "Badground.lit",
    "Rock.lit",    "Dust.lit",  "Snow.lit",      "Ice.lit"};
inline constexpr std::uint32_t WATER_FRAMES = 32;
inline constexpr std::int64_t WATER_FRAME_MS = 100;

// The surface picture of a terrain code, through the preloader's shared decode.
base::Result<gfx::Image, KaError> terrain_texture(const install::KaInstall& install,
                                                  std::uint8_t code);

// floor(time / 100) mod 32; negative times count backward.
std::uint32_t water_frame(std::int64_t time_ms);
// "Graphics/Textures/Water/TEXTURE007.BMP" for 7.
std::string water_frame_file(std::uint32_t i);
base::Result<std::vector<gfx::Image>, KaError> water_frames(const install::KaInstall& install);

}  // namespace ka::atlas
