/*
 * Turns the hidden cells of the fog into three translucent sheets hung above the tilted ground.
 * draw_raised_mist asks for a fog texture together with the box of its darkness, mist_place cuts
 * the sheets down to that box, and the value of PASS picks the way to draw. Pass 0 lifts flat
 * sheets by a matrix, pass 1 draws nothing, and other passes hang the meshes of mist_meshes on the
 * bend. There mist_fade gives each vertex both its alpha and its share of the height, so the mist
 * sinks to the ground as it thins.
 */
#include "ui/map/scene/raised_mist.h"

#include <algorithm>
#include <cmath>

#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/memo.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/sky/mist.h"

namespace ui::world_view {

// With extend_edge the view and its cells pass through unchanged. Otherwise the dark box grows by
// one cell on each side, is clamped to the fog and is scaled onto the map box. On a box from 0 to
// 100 with 10 cells, dark cells 3 to 5 (end excluded) become 2 to 6: source x 2, width 4, and dest
// x 20, width 40. Without a dark box, or with an empty fog, the sheets take the whole map box.
MistPlace mist_place(const MapBox& box, gfx::Rect view, gfx::Rect cells, std::int32_t w,
                     std::int32_t h, const std::optional<CellBox>& dark, bool extend_edge) {
    if (extend_edge) return {view, cells};
    const gfx::Rect whole{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (!dark || w < 1 || h < 1) return {whole, std::nullopt};
    const std::int32_t x0 = std::max(dark->x0 - 1, 0);
    const std::int32_t y0 = std::max(dark->y0 - 1, 0);
    const std::int32_t x1 = std::min(dark->x1 + 1, w);
    const std::int32_t y1 = std::min(dark->y1 + 1, h);
    const float cw = whole.w / static_cast<float>(w);
    const float ch = whole.h / static_cast<float>(h);
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    return {{box.left + cw * f(x0), box.top + ch * f(y0), cw * f(x1 - x0), ch * f(y1 - y0)},
            gfx::Rect{f(x0), f(y0), f(x1 - x0), f(y1 - y0)}};
}

// A smoothstep over the last 3 units before the horizon: with reach 10, d 7 gives 1, d 8.5 gives
// 0.5 and d 10 gives 0. An infinite reach takes t as 1 directly, because infinity minus an
// infinite d would be NaN.
float mist_fade(float d, float reach) {
    const float t = std::isinf(reach) ? 1.0f : std::clamp((reach - d) / 3.0f, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

namespace {

// The ground distance of p as the bend measures it.
float bend_distance(const view25::Bend& bend, gfx::Vec2 p) {
    const gfx::Vec2 rel{p.x - bend.center.x, p.y - bend.center.y};
    // A globe measures the radius around its centre. The other bend measures along the view
    // direction only, so points behind the centre come out negative; at yaw 0 a point whose y is 5
    // less than the centre's is at distance 5.
    if (bend.globe) return std::sqrt(rel.x * rel.x + rel.y * rel.y);
    const auto t = memo::sin_cos(bend.yaw);
    return rel.x * -t.sin + rel.y * -t.cos;
}

}  // namespace

std::vector<gfx::Mesh> mist_meshes(const Camera& camera, const view25::Bend& bend,
                                   const MistPlace& place, gfx::Vec2 texture_size, float h) {
    constexpr std::uint32_t N = MIST_COLUMNS - 1;  // quads across and down
    const gfx::Rect src =
        place.source.value_or(gfx::Rect{0.0f, 0.0f, texture_size.x, texture_size.y});
    const float tw = std::max(texture_size.x, 1.0f);
    const float th = std::max(texture_size.y, 1.0f);
    const float z = camera.tile_px;
    const gfx::Rect d = place.dest;
    std::vector<gfx::Mesh> meshes(MIST_STRIPS);
    // 64 quad rows over 8 strips make 8 rows each. MIST_STRIPS has to divide N evenly, or the last
    // rows of the sheet would be left out.
    const std::uint32_t rows = N / MIST_STRIPS;
    for (std::uint32_t q = 0; q < MIST_STRIPS; ++q) {
        gfx::Mesh& mesh = meshes[q];
        mesh.vertices.reserve((rows + 1) * MIST_COLUMNS);
        // The end row is included, so two neighbouring strips both hold the row they share and
        // meet without a gap.
        for (std::uint32_t n = q * rows; n <= q * rows + rows; ++n) {
            const float fn = static_cast<float>(n) / static_cast<float>(N);
            for (std::uint32_t m = 0; m <= N; ++m) {
                const float fm = static_cast<float>(m) / static_cast<float>(N);
                const gfx::Vec2 p{(d.w * fm + d.x + camera.scroll.x) / z,
                                  (d.h * fn + d.y + camera.scroll.y) / z};
                const float dist = bend_distance(bend, p);
                const float s = mist_fade(dist, bend.horizon_at(p));
                gfx::Vec3 at = bend.point(p);
                at.y += h * s;
                // A vertex beyond REACH or fully faded stays in the mesh with alpha 0, since the
                // indices below count on full rows of 65. The negated comparison also catches a
                // NaN distance.
                const bool gone = !(dist < view25::REACH) || s <= 0.0f;
                const float a = gone ? 0.0f : std::clamp(255.0f * s, 0.0f, 255.0f);
                gfx::Vertex v;
                v.position = at;
                v.texcoord = {(fm * src.w + src.x) / tw, (fn * src.h + src.y) / th};
                v.color = {255, 255, 255, static_cast<std::uint8_t>(a)};
                v.normal = {0.0f, 0.0f, 0.0f, 0.0f};
                mesh.vertices.push_back(v);
            }
        }
        mesh.indices.reserve(rows * N * 6);
        for (std::uint32_t n = 0; n < rows; ++n) {
            for (std::uint32_t m = 0; m < N; ++m) {
                // Indices restart in each strip, so the largest is 584 and fits 16 bits. The first
                // quad is 0, 1, 65 and 1, 66, 65, both triangles wound the same way.
                const auto b = static_cast<std::uint16_t>(n * MIST_COLUMNS + m);
                const auto c = static_cast<std::uint16_t>(MIST_COLUMNS);
                mesh.indices.insert(
                    mesh.indices.end(),
                    {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + c),
                     static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + c + 1),
                     static_cast<std::uint16_t>(b + c)});
            }
        }
    }
    return meshes;
}

void draw_raised_mist(const Camera& camera, const rules::game::Game& game, Shows shows,
                      double now) {
    if (!camera.tilt || display::map_switches().mist != mist::MistMode::Billows || !fog_wanted())
        return;
    const rules::fog::Fog& fog = game.fog;
    const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // counts.
    const std::size_t n = static_cast<std::size_t>(std::max(fog.width, 0)) *
                          static_cast<std::size_t>(std::max(fog.height, 0));
    const std::optional<std::vector<float>> reveal = reveal_darkness(shows, n, now);
    auto layer = reveal ? minimap::fog_layer_over(fog, hidden, *reveal)
                        : minimap::fog_layer_box(fog, hidden);
    if (!layer) return;
    const gfx::Texture& texture = layer->first;
    const Camera seen = seen_ground(camera);
    const MistPlace place = mist_place(map_box(camera, game.world.map.width, game.world.map.height),
                                       view_rect(seen), view_cells(seen), fog.width, fog.height,
                                       layer->second, display::map_switches().extend_edge);
    const float strength = display::DP.load() > 0.0f ? 2.0f : 3.0f;
    const std::uint8_t pass = PASS.slot();
    if (pass == 1) return;
    if (pass == 0) {
        for (int k = 1; k <= 3; ++k) {
            const float h = MIST_HEIGHTS[static_cast<std::size_t>(k)];
            gfx::Mat4 lift = gfx::IDENTITY;
            // Element 13 is the y translation; with lift on the left of the product the sheet is
            // laid on the ground first and raised afterwards.
            lift[13] = h;
            gfx::push_model_matrix(gfx::mul(lift, ground_matrix(camera.tile_px, camera.scroll)));
            // Pops the matrix at the end of each round, also when the draw throws, so the sheets'
            // lifts do not add up.
            struct Pop {
                ~Pop() { gfx::pop_model_matrix(); }
            } pop;
            mist::draw_raised(texture, place.dest, place.source, {}, strength,
                              static_cast<float>(k), h, {1.0f, 1.0f, 1.0f});
        }
        return;
    }
    if (!camera.tilt->bend) return;
    for (int k = 1; k <= 3; ++k) {
        const float h = MIST_HEIGHTS[static_cast<std::size_t>(k)];
        std::vector<gfx::Mesh> meshes =
            mist_meshes(camera, *camera.tilt->bend, place, texture.size(), h);
        for (gfx::Mesh& mesh : meshes) mesh.texture = texture;
        mist::draw_raised(texture, place.dest, place.source, meshes, strength,
                          static_cast<float>(k), h, mist::FRAME_TINT.slot());
    }
}

}  // namespace ui::world_view
