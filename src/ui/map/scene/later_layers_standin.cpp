/*
 * Gives the hill layer an empty body that ignores its arguments.
 */
#include "ui/map/scene/later_layers_standin.h"

namespace ui::world_view::layers {

void hill(const Layer&, std::uint32_t) {}

}  // namespace ui::world_view::layers
