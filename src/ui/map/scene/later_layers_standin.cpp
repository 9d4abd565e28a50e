#include "ui/map/scene/later_layers_standin.h"

#include "ui/map/scene/decor.h"

namespace ui::world_view::layers {

void draw_ground(const rules::game::Game&, const ka_art::KaArt*, const Camera&, bool) {}
void draw_terrain(const rules::game::Game&, const ka_art::KaArt*, const Camera&) {}
void refresh_shadow_map(const ShadowMapKeys&, std::span<const Cast>, const rules::game::Game&,
                        const ka_art::KaArt&) {}
void drop_shadow_map() {}
bool shadow_atlases(const ka_art::KaArt&) {
    return false;
}
void figure_coverage(const rules::game::Game&, const Camera&, const Cast&, const ShadowSpace&) {}
void flyovers(const rules::game::Game&, const Camera&) {}
void spell_effect(const rules::game::Game&, std::uint32_t, std::uint8_t, std::uint32_t) {}

void ground_cards(const Layer&, std::span<const std::uint32_t>) {}
void sun_shadows(const Layer&, std::span<const Cast>) {}
void light_shadows(const Layer&, std::span<const lights::Light>, std::span<const std::uint32_t>,
                   std::span<const std::uint32_t>) {}
void light_glows(const Layer&) {}
void hill(const Layer&, std::uint32_t) {}
void spell_layer(const Layer&, const SpellFx&, std::uint8_t) {}
void marks(const Layer&) {}
void draw_wakes(const water::Wakes&, double, const gfx::Texture*, const Camera&, float) {}
void edge_frame(const Layer&) {}
void picture_shadows(const Layer&, std::span<const std::uint32_t>, float) {}
void fog_flat(const Layer&) {}
void raised_mist(const Layer&) {}
void showing_flat(const Layer&) {}
void weather(const Layer&) {}
void standing_objects(const Layer&, std::span<const std::uint32_t>, std::span<const std::uint8_t>) {
}
void draw_items(const Layer&, std::span<const Item>, static_draw::Pass&) {}
void chimney_smoke(const Layer&, std::span<const std::uint32_t>) {}
void holiday_glows(const Layer&, std::span<const std::uint32_t>) {}
gfx::Vec2 object_foot(const rules::map::TileMap& map, const rules::map::MapObject& object,
                      const Camera& camera) {
    const auto [x, y] = map.center(object.x, object.y);
    return flat_point(camera, {x, y});
}

gfx::Vec2 building_foot(const rules::map::TileMap& map, rules::map::Tile anchor,
                        const Camera& camera) {
    const auto [x, y] = map.center(anchor.x, anchor.y);
    return flat_point(camera, {x, y});
}

std::optional<gfx::Texture> glow_texture() {
    return std::nullopt;
}

}  // namespace ui::world_view::layers

namespace ui::world_view::decor {

std::optional<std::vector<rules::map::MapObject>> build(const rules::game::Game&, float) {
    return std::nullopt;
}

}  // namespace ui::world_view::decor
