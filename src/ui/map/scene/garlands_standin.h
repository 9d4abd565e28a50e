// Stand-in for the holiday garlands drawn over the buildings until they
// land: the closure taking its inputs draws nothing.
#pragma once

#include "ui/map/scene/smoke.h"

namespace ui::world_view {

void draw_garlands(const GarlandInputs& inputs);

}  // namespace ui::world_view
