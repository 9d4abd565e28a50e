// The world view's moving cloth (flags and sails on map objects). Until the
// map's living parts land, no point is drawn as cloth.
#pragma once

#include <array>
#include <span>

#include "ka/gfx.h"
#include "ka/lights.h"

namespace ui::living {

// Whether the flag point is drawn as moving cloth on that picture: never yet.
bool cloth_look(const ka::gfx::Image& picture, const ka::lights::LightPoint& point);

// A copy of the picture with the pixels of the points' boxes cleared.
ka::gfx::Image cleared(const ka::gfx::Image& picture,
                       std::span<const ka::lights::LightPoint> points);

}  // namespace ui::living
