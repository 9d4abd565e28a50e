#include "ui/map/scene/later_layers_standin.h"

#include "ui/map/scene/decor.h"

namespace ui::world_view::layers {

void figure_coverage(const rules::game::Game&, const Camera&, const Cast&, const ShadowSpace&) {}
void spell_effect(const rules::game::Game&, std::uint32_t, std::uint8_t, std::uint32_t) {}

void ground_cards(const Layer&, std::span<const std::uint32_t>) {}
void light_glows(const Layer&) {}
void hill(const Layer&, std::uint32_t) {}
void spell_layer(const Layer&, const SpellFx&, std::uint8_t) {}
void marks(const Layer&) {}
void draw_wakes(const water::Wakes&, double, const gfx::Texture*, const Camera&, float) {}
void edge_frame(const Layer&) {}
void picture_shadows(const Layer&, std::span<const std::uint32_t>, float) {}
void chimney_smoke(const Layer&, std::span<const std::uint32_t>) {}
void holiday_glows(const Layer&, std::span<const std::uint32_t>) {}
std::optional<gfx::Texture> glow_texture() {
    return std::nullopt;
}

}  // namespace ui::world_view::layers

namespace ui::world_view::decor {

std::optional<std::vector<rules::map::MapObject>> build(const rules::game::Game&, float) {
    return std::nullopt;
}

}  // namespace ui::world_view::decor
