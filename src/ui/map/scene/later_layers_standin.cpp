#include "ui/map/scene/later_layers_standin.h"

#include "ui/map/scene/decor.h"

namespace ui::world_view::layers {

void figure_coverage(const rules::game::Game&, const Camera&, const Cast&, const ShadowSpace&) {}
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

namespace ui::world_view::decor {

std::optional<std::vector<rules::map::MapObject>> build(const rules::game::Game&, float) {
    return std::nullopt;
}

}  // namespace ui::world_view::decor
