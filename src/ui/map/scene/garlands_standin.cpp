/*
 * Accepts the garland inputs and leaves the picture as it was.
 */
#include "ui/map/scene/garlands_standin.h"

namespace ui::world_view {

void draw_garlands(const GarlandInputs&) {}

}  // namespace ui::world_view
