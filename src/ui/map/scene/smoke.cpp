/*
 * Builds the chimney smoke of the view from hashes and the animation clock, keeping no state
 * between frames. chimney_smoke walks the given locations, seeds each building by its cell and
 * each chimney by its index, and asks puff for the look of each puff at this moment. The visible
 * ones become quads, already moved by the building's model, and are gathered into meshes and drawn
 * in batcher-sized calls. The strength of the garlands is worked out here too.
 */
#include "ui/map/scene/smoke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rules/game/game.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/blend.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/living.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/living_of.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/overlays.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/standing.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

namespace smoke {

namespace {

// Sets the input of the phase hash apart from the one puff uses for its sideways offset, as both
// start from the same chimney seed.
constexpr std::uint64_t PHASE_SALT = 0xe220a8397b1dcdafULL;
constexpr std::array<std::uint8_t, 3> PUFF_RGB{219, 219, 224};

double frac(double v) {
    // Floor rather than truncation keeps negative input in range: -0.25 gives 0.75.
    return v - std::floor(v);
}

// The quads a batcher call takes without dropping them.
constexpr std::size_t CALL_QUADS =
    std::min<std::size_t>(gfx::MAX_VERTICES / 4, gfx::MAX_INDICES / 6);

}  // namespace

std::uint64_t m(std::uint64_t z) {
    const std::uint64_t y = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    return (y ^ (y >> 27)) * 0x94d049bb133111ebULL;
}

std::uint64_t mix(std::uint64_t z) {
    const std::uint64_t v = m(z);
    return v ^ (v >> 31);
}

double uniform(std::uint64_t v) {
    // The shift leaves 24 bits and the factor is 1 / 2^24, so the result stays below 1 and is
    // exact in a double.
    return static_cast<double>(v >> 40) * (1.0 / 16777216.0);
}

std::uint64_t building_seed(std::int32_t col, std::int32_t row) {
    // The cast to 32 bits comes first so that a negative row cannot spread its sign over the
    // column's half: row -1 fills the low 32 bits only.
    const std::uint64_t cell = (std::uint64_t{static_cast<std::uint32_t>(col)} << 32) |
                               std::uint64_t{static_cast<std::uint32_t>(row)};
    return m(cell + GOLDEN);
}

std::uint64_t chimney_seed(std::uint64_t building, std::size_t j) {
    // The building's seed is folded in before the last xor-shift, so the same chimney index gives
    // different seeds on different buildings.
    const std::uint64_t z = m(std::uint64_t{j} + 1 + GOLDEN) ^ building;
    return z ^ (z >> 31);
}

double chimney_phase(std::uint64_t chimney, double b) {
    // The sum can reach past 1, as with 0.7 + 0.5; puff takes the fraction again.
    return uniform(m((chimney ^ PHASE_SALT) + GOLDEN)) + b;
}

std::uint32_t puffs_per_chimney() {
    return display::DP.load() > 0.0f ? 4 : 7;
}

std::optional<Puff> puff(std::uint64_t chimney, std::uint32_t i, std::uint32_t n, double o,
                         double w, gfx::Vec2 source, float tile_px, float shade) {
    // Spreads the ages evenly over the cycle: with n 4 and o 0.1 the puffs are at 0.1, 0.35, 0.6
    // and 0.85. When an age wraps to 0 the puff starts again at the chimney.
    const double p =
        std::clamp(frac(static_cast<double>(i) / static_cast<double>(n) + o), 0.0, 1.0);
    // A smooth step over the first 15 percent of the life fades the puff in, up to 0.85, while the
    // power below fades it out. At p 0.15 under full shade the alpha is about 0.67. Both ends of
    // the life reach 0, which hides the jump back to the source.
    const double a0 = std::clamp(p / 0.15, 0.0, 1.0);
    const double fade_in = a0 * a0 * (3.0 - 2.0 * a0) * 0.85;
    const double alpha = std::pow(1.0 - p, 1.5) * fade_in * shade;
    if (alpha <= 0.004) return std::nullopt;
    // Hashed from chimney and puff index without the time, so a puff keeps its sideways offset, at
    // most 0.075 of a tile, for its whole rise.
    const double q = uniform(m((chimney ^ mix(std::uint64_t{i} + 1 + GOLDEN)) + GOLDEN));
    const double t = tile_px;
    Puff out;
    // The sway is scaled by age, so smoke leaves the chimney at its mouth and bends more the
    // higher it gets. With 32 pixels a tile, a puff at p 0.5 is 24 pixels up and 14.4 pixels in
    // half size.
    out.centre = {static_cast<float>(source.x + t * (p * w + (q - 0.5) * 0.15)),
                  static_cast<float>(source.y - t * 1.5 * p)};
    out.half = static_cast<float>(t * (0.5 * p + 0.2));
    out.alpha = static_cast<float>(alpha);
    return out;
}

std::array<gfx::Vertex, 4> puff_quad(const Puff& puff, const std::optional<gfx::Mat4>& model) {
    const float e = puff.half;
    const gfx::Vec2 c = puff.centre;
    const std::array<gfx::Vec2, 4> corners{
        {{c.x - e, c.y - e}, {c.x + e, c.y - e}, {c.x + e, c.y + e}, {c.x - e, c.y + e}}};
    const std::array<gfx::Vec2, 4> uv{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    const auto a = static_cast<std::uint8_t>(std::clamp(puff.alpha * 255.0f, 0.0f, 255.0f));
    std::array<gfx::Vertex, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        gfx::Vec3 p{corners[k].x, corners[k].y, 0.0f};
        if (model) {
            // Moving the corners here, not by a matrix at draw time, lets buildings with different
            // models share one mesh.
            const gfx::Vec4 v = gfx::mul(*model, gfx::Vec4{p.x, p.y, p.z, 1.0f});
            p = {v.x, v.y, v.z};
        }
        out[k].position = p;
        out[k].texcoord = uv[k];
        out[k].color = {PUFF_RGB[0], PUFF_RGB[1], PUFF_RGB[2], a};
        out[k].normal = {};
    }
    return out;
}

std::vector<gfx::Mesh> puff_meshes(std::span<const std::array<gfx::Vertex, 4>> quads,
                                   const gfx::Texture& texture) {
    std::vector<gfx::Mesh> out;
    // 4500 quads give meshes of 2000, 2000 and 500; no quads give no mesh.
    for (std::size_t first = 0; first < quads.size(); first += MESH_QUADS) {
        const std::size_t n = std::min(MESH_QUADS, quads.size() - first);
        gfx::Mesh mesh;
        mesh.vertices.reserve(4 * n);
        mesh.indices.reserve(6 * n);
        for (std::size_t k = 0; k < n; ++k) {
            // Indices start again at 0 in each mesh. The highest is 4 * 2000 - 1 = 7999, well
            // inside 16 bits, which a larger MESH_QUADS must respect.
            const auto base = static_cast<std::uint16_t>(4 * k);
            for (const gfx::Vertex& v : quads[first + k]) mesh.vertices.push_back(v);
            for (const std::uint16_t d : {0, 1, 2, 0, 2, 3})
                mesh.indices.push_back(static_cast<std::uint16_t>(base + d));
        }
        mesh.texture = texture;
        out.push_back(std::move(mesh));
    }
    return out;
}

namespace {

// Draws a mesh through the batcher in calls it takes whole.
void draw_in_calls(const gfx::Mesh& mesh) {
    // Relies on the layout puff_meshes makes, four vertices and six indices a quad in the same
    // order; the slices below would not match for another mesh.
    const std::size_t quads = mesh.indices.size() / 6;
    for (std::size_t first = 0; first < quads; first += CALL_QUADS) {
        const std::size_t n = std::min(CALL_QUADS, quads - first);
        std::vector<std::uint16_t> indices(mesh.indices.begin() + 6 * first,
                                           mesh.indices.begin() + 6 * (first + n));
        const auto base = static_cast<std::uint16_t>(4 * first);
        // The call gets only its own slice of vertices, so indices must count from that slice's
        // start: for a slice from quad 100, index 400 becomes 0.
        for (std::uint16_t& i : indices) i = static_cast<std::uint16_t>(i - base);
        gfx::draw_mesh(std::span(mesh.vertices).subspan(4 * first, 4 * n), indices,
                       mesh.texture ? &*mesh.texture : nullptr);
    }
}
}  // namespace

void draw_puff_meshes(std::span<const gfx::Mesh> meshes) {
    for (const gfx::Mesh& mesh : meshes) draw_in_calls(mesh);
}

}  // namespace smoke

namespace {

std::optional<Shade> pass_shade(const Layer& layer) {
    if (!layer.camera.tilt) return std::nullopt;
    // Points into the layer's game, so the shade must not outlive the layer.
    return Shade{&layer.game.fog, layer.args.reveals, display::map_switches().extend_edge};
}

bool flat_or_plane(const Camera& camera) {
    return !camera.tilt || !camera.tilt->bend;
}

}  // namespace

float garland_strength() {
    float n = 0.0f;
    {
        // The inner block ends the borrow of the light frame as soon as the night value is read.
        auto frame = lights::FRAME.slot().borrow();
        if (*frame) n = (*frame)->night;
    }
    // Night 0 gives 0.35, night 0.5 gives 0.675 and night 1 gives 1.
    return std::clamp(n, 0.0f, 1.0f) * 0.65f + 0.35f;
}

namespace layers {

void chimney_smoke(const Layer& layer, std::span<const std::uint32_t> locations) {
    const Camera& camera = layer.camera;
    if (!display::map_switches().living && !holiday::look()) return;
    if (!flat_or_plane(camera)) return;
    const float t_px = camera.tile_px;
    // Nothing is drawn at 8 pixels a tile or below. The negated comparison also turns away a NaN
    // size.
    if (!(std::clamp((t_px - 8.0f) * 0.125f, 0.0f, 1.0f) > 0.0f)) return;
    if (!(map_anim::clock_state().level > 0.0f)) return;
    const ka_art::Atlas* atlas = layer.art != nullptr ? layer.art->atlas() : nullptr;
    if (atlas == nullptr) return;

    const double t = map_anim::now();
    // The position in the six-second cycle, shared by all chimneys: at 15 seconds it is 0.5. The
    // hashed phase then sets each chimney apart.
    const double b = t / 6.0 - std::floor(t / 6.0);
    // One wind for the whole view: it swings over 50 seconds, up to 0.8 of a tile to either side
    // at the end of a puff's life.
    const double w = std::sin(t * 2.0 * std::numbers::pi / 50.0) * 0.8;
    const std::uint32_t n = smoke::puffs_per_chimney();
    const float s = t_px / 32.0f;
    const std::optional<Shade> shade = pass_shade(layer);
    std::vector<std::array<gfx::Vertex, 4>> quads;
    for (const std::uint32_t index : locations) {
        // An index past the game's locations is skipped rather than read.
        if (index >= layer.game.world.locations.size()) continue;
        const rules::world::Location& place = layer.game.world.locations[index];
        const ka_art::Living* living = living_of(camera, layer.art, place);
        if (living == nullptr || living->parts.empty()) continue;
        if (atlas->rects.get({1, place.picture.first, place.picture.second}) == nullptr) continue;
        const gfx::Vec2 origin = picture_origin(place, layer.art, camera);
        const gfx::Vec2 foot = building_foot(place, camera);
        std::optional<gfx::Mat4> model;
        if (camera.tilt) {
            // The foot is passed as both points, so smoke and building share one footing under the
            // tilt.
            model = view25::billboard_model_about(camera.scroll.x, camera.scroll.y, foot, foot,
                                                  t_px, camera.tilt->pitch, camera.tilt->yaw,
                                                  sprite_factor());
        }
        // Taken once at the foot, so all the smoke of a building darkens together.
        const float k = shade_at(shade, camera, foot.x, foot.y);
        const std::uint64_t seed = smoke::building_seed(place.anchor.first, place.anchor.second);
        for (std::size_t j = 0; j < living->parts.size(); ++j) {
            const auto& [x0, y0, x1, y1] = living->parts[j];
            const std::uint64_t chimney = smoke::chimney_seed(seed, j);
            const double o = smoke::chimney_phase(chimney, b);
            // Puffs start at the middle of the part's top edge; s scales picture pixels drawn for
            // 32 pixels a tile.
            const gfx::Vec2 c{origin.x + s * 0.5f * (x0 + x1), origin.y + s * y0};
            for (std::uint32_t i = 0; i < n; ++i) {
                if (const auto p = smoke::puff(chimney, i, n, o, w, c, t_px, k))
                    quads.push_back(smoke::puff_quad(*p, model));
            }
        }
    }
    // Leaves before the puff texture is asked for when no puff is visible.
    if (quads.empty()) return;
    const gfx::Texture& texture = living::puff_texture::get();
    smoke::draw_puff_meshes(smoke::puff_meshes(quads, texture));
}

}  // namespace layers

}  // namespace ui::world_view
