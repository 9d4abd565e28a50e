// Plain shapes the dialogs and the game bar draw in place of missing art.
#pragma once

#include "gfx/types.h"

namespace ui::dialog::shapes {

// A filled ellipse inscribed in the rectangle.
void ellipse(gfx::Rect rect, gfx::Color colour);
// Its outline, `thickness` wide.
void ellipse_outline(gfx::Rect rect, float thickness, gfx::Color colour);

}  // namespace ui::dialog::shapes
