// Copies of parts of a window-sized picture onto the window.
#pragma once

#include <span>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

// As blit_to_window, but only the rectangles `parts` (physical pixels, rows
// from the top, each clipped to the window) are copied, each to the same
// place; the rest of the window is left as it is. No parts: nothing copied,
// true. Under the same conditions as blit_to_window; false otherwise and on
// a GL error.
bool blit_parts_to_window(const Texture& texture, std::span<const IRect> parts);

}  // namespace gfx
