#include "ui/map/scene/shadows_standin.h"

#include "base/siphash.h"
#include "gfx/draw.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

ShadowBatches cast_shadows(const ka_art::KaArt&, const Camera&, const rules::game::Game&,
                           const Casters&, const StrengthAt&, const Cast&,
                           std::optional<std::array<float, 2>>) {
    return {};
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

}  // namespace ui::world_view
