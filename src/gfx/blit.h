// Copies of parts of a window-sized picture onto the window.
#pragma once

#include <optional>
#include <span>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

// As blit_to_window, but only the rectangles `parts` (physical pixels, rows
// from the top, each clipped to the window) are copied, each to the same
// place; the rest of the window is left as it is. No parts: nothing copied,
// true. Under the same conditions as blit_to_window; false otherwise and on
// a GL error.
// `rows_down`: the picture was drawn with its top row first in the texture
// (not the way a render target's camera draws it), which with the window's
// channel order lets a software renderer copy it as memory.
bool blit_parts_to_window(const Texture& texture, std::span<const IRect> parts,
                          bool rows_down = false);

// Stores the target's picture in the window's usual channel order (blue,
// green, red, alpha) when the driver has it; its pixels are undefined after.
// False when it cannot (the target is left as it was).
bool window_channel_order(const RenderTarget& target);

// Copies `source`, stored as `copy_framebuffer` stores it, into `target` of
// the same size top row first, in the window's channel order where the
// driver has it: the picture `rows_down` copies show as `source` does.
// Flushes first; false (the target's pixels undefined) without blits, for
// another size, or on a GL error.
bool copy_rows_down(const Texture& source, const RenderTarget& target);
// copy_rows_down of `source` into `copy`, made first unless it is a current
// target of the source's size; reset (and false) when the copy fails.
bool refresh_rows_down(std::optional<RenderTarget>& copy, const Texture& source);

// The projection that draws the window's logical area into a target of the
// window's size with its top row first (for `rows_down`).
Mat4 rows_down_projection();

}  // namespace gfx
