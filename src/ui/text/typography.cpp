/*
 * Swaps known interface colours for those of the Original mode: color decides whether the swap
 * applies, and palette looks the colour up for the current face.
 */
#include "ui/text/typography.h"

#include <array>

namespace ui::typography {

namespace {

struct Entry {
    // Given as fractions from 0 to 1, unlike the two targets, which are bytes.
    std::array<float, 3> from;
    std::array<float, 3> to;        // bytes, faces 0 and 3
    std::array<float, 3> to_other;  // bytes, faces 1 and 2
};

constexpr std::array<Entry, 8> PALETTE{{
    {{0.96f, 0.91f, 0.76f}, {255, 255, 255}, {255, 255, 255}},
    {{0.93f, 0.90f, 0.82f}, {255, 255, 255}, {255, 255, 255}},
    {{1.0f, 0.82f, 0.42f}, {255, 255, 155}, {255, 255, 155}},
    {{0.95f, 0.78f, 0.30f}, {255, 255, 155}, {255, 255, 155}},
    {{0.45f, 0.70f, 1.0f}, {75, 185, 255}, {55, 180, 255}},
    {{1.0f, 0.33f, 0.25f}, {255, 103, 96}, {255, 103, 96}},
    {{1.0f, 0.70f, 0.25f}, {235, 165, 75}, {255, 175, 85}},
    {{0.65f, 0.62f, 0.55f}, {155, 155, 155}, {155, 155, 155}},
}};

}  // namespace

gfx::Color palette(gfx::Color colour, ka_font::Face face) {
    const bool plain_face = face == ka_font::Face::Sans || face == ka_font::Face::SansBold;
    for (const Entry& e : PALETTE) {
        // The match is exact, so a caller must pass the very same float values; a colour that is
        // only close is returned unchanged.
        if (colour.r != e.from[0] || colour.g != e.from[1] || colour.b != e.from[2]) continue;
        const auto& to = plain_face ? e.to : e.to_other;
        // Bytes become fractions and the alpha is kept: 155 gives about 0.61.
        return gfx::Color{to[0] / 255.0f, to[1] / 255.0f, to[2] / 255.0f, colour.a};
    }
    return colour;
}

gfx::Color color(gfx::Color colour) {
    if (ka_font::MODE.slot() != ka_font::FontMode::Original || !ka_font::NATIVE_METRICS.slot()) {
        return colour;
    }
    return palette(colour, ka_font::FACE.slot());
}

}  // namespace ui::typography
