// Textured quads of the chrome: a whole or partial texture stretched into a
// rectangle, a three-slice stretch that keeps a texture's caps, and a tiled
// fill cut at the right and bottom.
#pragma once

#include "gfx/texture.h"
#include "gfx/types.h"

namespace ui::chrome {

// The whole texture stretched into the rectangle, tinted.
void tex(const gfx::Texture& texture, const gfx::Rect& rect, gfx::Color colour);
// A source rectangle (texture pixels) of the texture stretched into `rect`.
void tex_src(const gfx::Texture& texture, const gfx::Rect& source, const gfx::Rect& rect,
             gfx::Color colour);
// Left cap, stretched middle, right cap at the rectangle's height; `cap` in
// texture pixels.
void three_slice(const gfx::Texture& texture, const gfx::Rect& rect, float cap, gfx::Color colour);
// The texture at `scale` repeated from the rectangle's top-left corner;
// nothing when a tile would be under a pixel wide or tall.
void tile(const gfx::Texture& texture, const gfx::Rect& rect, float scale, gfx::Color colour);

}  // namespace ui::chrome
