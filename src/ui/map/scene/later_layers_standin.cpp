#include "ui/map/scene/later_layers_standin.h"

#include "ui/map/scene/decor.h"

namespace ui::world_view::layers {

void flyovers(const rules::game::Game&, const Camera&) {}
void spell_effect(const rules::game::Game&, std::uint32_t, std::uint8_t, std::uint32_t) {}

void ground_cards(const Layer&, std::span<const std::uint32_t>) {}
bool building_group(const Layer&, const rules::world::Location&, gfx::Vec2, bool) {
    return false;
}
void hill(const Layer&, std::uint32_t) {}
void spell_layer(const Layer&, const SpellFx&, std::uint8_t) {}
void marks(const Layer&) {}
void edge_frame(const Layer&) {}
void picture_shadows(const Layer&, std::span<const std::uint32_t>, float) {}
void fog_flat(const Layer&) {}
void raised_mist(const Layer&) {}
void showing_flat(const Layer&) {}
void weather(const Layer&) {}
void chimney_smoke(const Layer&, std::span<const std::uint32_t>) {}

}  // namespace ui::world_view::layers

namespace ui::world_view::decor {

std::optional<std::vector<rules::map::MapObject>> build(const rules::game::Game&, float) {
    return std::nullopt;
}

}  // namespace ui::world_view::decor
