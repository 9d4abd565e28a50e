#include "ui/map/scene/shadows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/siphash.h"
#include "gfx/draw.h"
#include "rules/game/game.h"
#include "rules/map/map_queries.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/shadow.h"
#include "ui/map/minimap/fog_shown.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/shadows_standin.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

float foot_shade(const rules::game::Game& game, const Camera& camera, gfx::Vec2 p) {
    const rules::map::TileMap& map = game.world.map;
    rules::map::View view;
    view.zoom = camera.tile_px;
    view.scroll = {camera.scroll.x, camera.scroll.y};
    view.offset = {camera.origin.x, camera.origin.y};
    view.grid = map.grid;
    const minimap::FogShown& shown = minimap::SHOWN.slot();
    const rules::map::FogCover cover{static_cast<std::int32_t>(shown.width),
                                     static_cast<std::int32_t>(shown.height), shown.darkness};
    return rules::map::shade_at(map, view, game.fog, cover, {p.x, p.y});
}

std::vector<Cast> light_casts(std::span<const lights::Light> lights, gfx::Vec2 at, bool skip_own,
                              std::uint64_t caster) {
    std::vector<Cast> casts;
    for (const lights::Light& light : lights) {
        if (skip_own && light.kind == lights::LightKind::Place && light.place == caster) continue;
        const float dx = at.x - light.pos.x;
        const float dy = at.y - light.pos.y;
        const float e = std::sqrt(dx * dx + dy * dy);
        if (e < 0.001f || e >= light.radius) continue;
        const float near = 1.0f - (e / light.radius) * (e / light.radius);
        const float strength = light.radius <= 0.0f ? 0.0f : near * near * 0.8f * light.night;
        casts.push_back({{dx / e, dy / e}, (1.0f - e / light.radius) + 0.4f, strength});
    }
    return casts;
}

std::uint64_t shadow_key(std::uint64_t scene, const Cast& cast) {
    std::array<std::uint8_t, 20> bytes{};
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(scene >> (8 * i));
    const std::array<std::uint32_t, 3> words{bits(cast.dir.x), bits(cast.dir.y), bits(cast.length)};
    for (std::size_t w = 0; w < 3; ++w)
        for (std::size_t i = 0; i < 4; ++i)
            bytes[8 + 4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
    return base::sip_hash({0, 0}, bytes, 1, 3);
}

void draw_shadow_space(const ShadowSpace& space, const Camera& camera, const gfx::Texture& texture,
                       float strength) {
    if (space.width == 0 || space.height == 0) return;
    const std::array<std::uint8_t, 4> colour = gfx::color_bytes({0.48f, 0.5f, 0.62f, strength});
    const gfx::Vec2 corners[4] = {{space.origin.x, space.origin.y},
                                  {space.origin.x + space.size.x, space.origin.y},
                                  {space.origin.x + space.size.x, space.origin.y + space.size.y},
                                  {space.origin.x, space.origin.y + space.size.y}};
    gfx::Mesh mesh;
    for (const gfx::Vec2& c : corners) {
        gfx::Vertex v;
        v.position = {c.x * camera.tile_px - camera.scroll.x + camera.origin.x,
                      c.y * camera.tile_px - camera.scroll.y + camera.origin.y, 0.0f};
        v.texcoord = {(c.x - space.origin.x) * space.k / static_cast<float>(space.width),
                      1.0f - (c.y - space.origin.y) * space.k / static_cast<float>(space.height)};
        v.color = colour;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = texture;
    shadow::draw_multiply(mesh);
}

namespace layers {

void sun_shadows(const Layer& layer, std::span<const Cast> casts) {
    if (casts.size() >= 2) draw_shadow_map(casts[0], casts[1], layer.camera);
    // Into a cached pass the figures would be drawn directly; their groups
    // come with the figure shadows.
    if (render_cache::filling_target()) return;
    const std::optional<FigureMap>& figures = FIGURE_MAP.slot();
    if (!figures) return;
    const std::size_t n = std::min(figures->casts.size(), figures->targets.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float strength = figures->casts[i].strength;
        if (strength > 0.0f)
            draw_shadow_space(figures->space, layer.camera, figures->targets[i].texture(),
                              strength);
    }
}

void light_shadows(const Layer& layer, std::span<const lights::Light> lights,
                   std::span<const std::uint32_t> objects,
                   std::span<const std::uint32_t> locations) {
    if (layer.art == nullptr) return;
    const ka_art::ShadowAtlas* sheets = layer.art->shadow_atlas();
    if (sheets == nullptr || !sheets->sharp || !sheets->soft) return;
    const Camera& camera = layer.camera;
    const StrengthAt strength = [&](gfx::Vec2 p) { return foot_shade(layer.game, camera, p); };
    const CastsAt casts = [&](gfx::Vec2 p, bool skip_own, std::uint64_t caster) {
        const gfx::Vec2 at{(p.x + camera.scroll.x - camera.origin.x) / camera.tile_px,
                           (p.y + camera.scroll.y - camera.origin.y) / camera.tile_px};
        return light_casts(lights, at, skip_own, caster);
    };
    std::optional<std::array<float, 2>> lean;
    if (camera.tilt && !camera.tilt->bend)
        lean = std::array<float, 2>{camera.tilt->pitch, camera.tilt->yaw};
    ShadowBatches batches =
        cast_shadows(*layer.art, camera, layer.game, {locations, objects}, strength, casts, lean);
    batches.first.draw(sheets->sharp);
    batches.second.draw(sheets->soft);
}

}  // namespace layers

}  // namespace ui::world_view
