#include "ui/map/scene/later_layers_standin.h"

namespace ui::world_view::layers {

void light_glows(const Layer&) {}
void hill(const Layer&, std::uint32_t) {}
void draw_wakes(const water::Wakes&, double, const gfx::Texture*, const Camera&, float) {}
std::optional<gfx::Texture> glow_texture() {
    return std::nullopt;
}

}  // namespace ui::world_view::layers
