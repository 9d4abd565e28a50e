// Pixel treatments of the older game's window art, applied in place to a
// decoded frame before it becomes a texture.
#pragma once

#include <array>
#include <cstdint>

#include "ka/gfx.h"

namespace ui::chrome {

// Effect numbers of `transform`.
enum class Effect : std::uint8_t {
    None = 0,
    BlackKey = 1,
    AlphaFromBrightness = 2,
    Grey = 3,
    DarkShade = 4,
    BlackKeySwapped = 5,
    BottomLeftKey = 6,
    Recolour = 7,
    RotateChannels = 8,
    HeroBright = 9,
    HeroCold = 10,
    HeroWarm = 11,
};
inline constexpr std::size_t EFFECTS = 12;

// One of the twelve treatments by number (0: none; above 11: none).
void transform(ka::gfx::Image& frame, std::uint8_t effect);
// The hero portrait looks in 5-6-5 style: 0 brightened, 1 cold blue, 2 warm red.
void hero_portrait(ka::gfx::Image& frame, std::uint8_t tint);
// The dark red-brown look of a unit that is not available yet.
void lock_portrait(ka::gfx::Image& frame);

// Per channel: add + value x mul / 1024 (truncated), clamped to 0..255;
// alpha kept.
void scale_channels(ka::gfx::Image& image, const std::array<std::int32_t, 3>& mul,
                    const std::array<std::int32_t, 3>& add);
// The neutral tooltip's marble: from each pixel's green g, red g, green
// g x 341 / 512 and blue g x 455 / 1024; alpha kept.
void neutral_tip(ka::gfx::Image& image);

}  // namespace ui::chrome
