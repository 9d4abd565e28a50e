#include "ui/map/scene/later_layers_standin.h"

namespace ui::world_view::layers {

void flyovers(const rules::game::Game&, const Camera&) {}

void light_glows(const Layer&) {}
void hill(const Layer&, std::uint32_t) {}
void draw_wakes(const water::Wakes&, double, const gfx::Texture*, const Camera&, float) {}
void fog_flat(const Layer&) {}
void raised_mist(const Layer&) {}
void showing_flat(const Layer&) {}
void weather(const Layer&) {}
std::optional<gfx::Texture> glow_texture() {
    return std::nullopt;
}

}  // namespace ui::world_view::layers
