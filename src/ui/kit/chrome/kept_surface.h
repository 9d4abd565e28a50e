// A styled window's surface layer (its surface, the title band's surface and
// the band's shade) or a unit parchment's, painted by its owner from a kept
// picture.
#pragma once

#include <functional>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::chrome {

// While set, a styled window hands its surface layer over `rect` to it with
// `paint`, which draws the layer plainly; true: it painted the same pixels,
// false: the window paints them plainly.
using KeptSurface = std::function<bool(gfx::Rect rect, const std::function<void()>& paint)>;
inline constinit local::Local<KeptSurface> KEPT_SURFACE{[] { return KeptSurface{}; }};
// The same for a unit parchment's layer (its paper, frame and outline).
inline constinit local::Local<KeptSurface> KEPT_PARCHMENT{[] { return KeptSurface{}; }};

}  // namespace ui::chrome
