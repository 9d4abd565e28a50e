// The living look of the map objects: flags and banners waved as small strip
// meshes over their cut-out pictures, and the soft puff of chimney smoke. The
// art holder finds the cloth and cuts it out (`cloth_look`, `cleared`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "runtime/local.h"
#include "ui/art/ka_art/living.h"
#include "ui/core/switches.h"

namespace ui::living {

// MORVEK_LIVING: exactly "1" after trimming puts the living look on even when
// the setting is off.
bool parse_on(env::Raw raw);
inline constinit const env::Once<bool> ENV_ON{"MORVEK_LIVING", parse_on};

// One moving part of a picture: its box in picture pixels (x0, y0, x1, y1),
// its phase in radians and the attached end (0 the left, 1 the right).
struct Part {
    std::array<float, 4> box{};
    float phase = 0.0f;
    std::uint8_t attached = 0;
};

// Where the part's picture is: its place in the atlas and the atlas's size
// (atlas pixels), its top-left corner on screen and the screen pixels a
// picture pixel.
struct Placement {
    gfx::Vec2 atlas_at;
    gfx::Vec2 atlas_size{1.0f, 1.0f};
    gfx::Vec2 top_left;
    float scale = 1.0f;
};

// The part as a strip of segments (its width rounded, at least 3, else 2)
// swung sideways by a wave of period 2.4 s that travels from the attached end
// to the free one, up to 3 picture pixels there; still at a scale of 0.3 and
// below, full from 0.7. The texture stays put (the atlas's unmoved strip);
// the mesh carries no texture of its own.
gfx::Mesh part_mesh(const Part& part, double seconds, const Placement& at, gfx::Color colour);

// The 32 x 32 puff of chimney smoke: white, solid within 5.6 pixels of the
// centre, fading out at 16.
std::array<std::uint8_t, 32 * 32 * 4> puff_pixels();

namespace puff_texture {
// This thread's puff texture (linear), made on first use and again for a
// window opened since.
inline constinit local::Local<std::optional<gfx::Texture>> TEX{
    [] { return std::optional<gfx::Texture>{}; }};
// The texture of TEX, made when missing.
const gfx::Texture& get();
}  // namespace puff_texture

}  // namespace ui::living
