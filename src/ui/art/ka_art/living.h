// The map objects' moving cloth as the art holder finds it: whether a flag
// box of a picture looks like cloth, and the picture with its moving parts
// cut out. The strips that wave them are in `ui/map/living.h`.
#pragma once

#include <span>

#include "ka/gfx.h"
#include "ka/lights.h"

namespace ui::living {

// Whether the box holds pixels, three quarters of them opaque (alpha 128 or
// more) and half of those bluish or grey.
bool cloth_look(const ka::gfx::Image& picture, const ka::lights::LightPoint& point);

// A copy of the picture whose pixels with their centre inside a point's box
// (x0 <= x + 0.5 < x1, the same for y) have alpha 0; colours stay.
ka::gfx::Image cleared(const ka::gfx::Image& picture,
                       std::span<const ka::lights::LightPoint> points);

}  // namespace ui::living
