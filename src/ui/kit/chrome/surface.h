// Window surfaces: paper, box paper, card strips and the quest border
// derived from the install's pictures, a tileable marble noise for installs
// without the art, and the filled window backgrounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/gfx.h"
#include "runtime/local.h"

namespace ui::chrome {

// The five window surfaces of surface_alpha.
enum class SurfaceKind : std::uint8_t {
    Marble = 0,
    Red = 1,
    LightPaper = 2,
    BoxPaper = 3,
    BrownPaper = 4
};

// The 128 x 128 noise texture, made once a thread (kept over install
// changes; made again for a new window).
inline constinit local::Local<std::optional<gfx::Texture>> NOISE{
    [] { return std::optional<gfx::Texture>{}; }};

// --- pixel work ------------------------------------------------------------------

// Entry v: trunc(clamp((v / 255)^e x gain x 255, 0, 255)).
std::array<std::uint8_t, 256> tone_curve(float gain, float e);
// The curve on red, green and blue; alpha kept.
void apply_curve(ka::gfx::Image& image, const std::array<std::uint8_t, 256>& curve);
// Light (gain 1.007, gamma 0.914) or brown (1.057, 0.805) paper.
void paper_pixels(ka::gfx::Image& image, bool brown);
// Red, green, blue less 148, 138, 156 (not below 0), in 5-6-5 colour.
void box_paper_pixels(ka::gfx::Image& image);
// The 94 x 39 card strip of kind 0 (dark), 1 (red) or 2 (teal) cut from `source`.
ka::gfx::Image strip_pixels(const ka::gfx::Image& source, std::uint8_t kind);
// Black transparent, fading in up to a brightest channel of 22; the curve
// of gain 1.07 and gamma 1.167.
void quest_border_pixels(ka::gfx::Image& image);
// size x size bytes of tileable value noise in 150..255, row by row.
std::vector<std::uint8_t> marble_noise(std::uint32_t size);

// --- textures ---------------------------------------------------------------------

std::optional<gfx::Texture> paper_texture(bool brown);
std::optional<gfx::Texture> box_paper_texture();
std::optional<gfx::Texture> strip_texture(std::uint8_t kind);
std::optional<gfx::Texture> quest_border_texture();
gfx::Texture noise_texture();

// Fills the rectangle with the surface at opacity `alpha`; without its art,
// the noise in the kind's colour.
void surface_alpha(const gfx::Rect& rect, SurfaceKind kind, float alpha);
// Whether the surface at opacity 1 covers every pixel of its rectangle
// (those whose centres lie at least a pixel inside its right and bottom
// edges) with opaque colour: so far known only of the noise drawn without
// the kind's art.
bool surface_opaque(SurfaceKind kind);

}  // namespace ui::chrome
