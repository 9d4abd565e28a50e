/*
 * Draws the soft lights of the world map: ship wakes, light glows, the pools under places and the
 * garland bulbs on buildings. The two functions in layers are the scene's way in; they check
 * whether there is anything to show, gather the inputs and run the drawing inside glow_blend.
 * Light glows and pools are dimmed by light_visibility, which reads the minimap's shown darkness,
 * while garlands take their dimming from Shade::at at the building's foot. In these three,
 * whatever falls below a visibility of 0.01 is skipped.
 */
#include "ui/map/scene/glows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/draw.h"
#include "rules/game/game.h"
#include "rules/world/footprint.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/fog_shown.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/smoke.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

namespace {

// The glow texture `w` x `h` centred on `at`.
void glow_at(const gfx::Texture& glow, gfx::Vec2 at, float w, float h, gfx::Color colour) {
    paint::image(glow, {at.x - w / 2.0f, at.y - h / 2.0f, w, h}, colour);
}

// Bridges are left out even when the atlas holds bulbs for their picture.
bool bare_of_garlands(rules::world::LocationKind kind) {
    return kind == rules::world::LocationKind::StoneBridge ||
           kind == rules::world::LocationKind::WoodenBridge;
}

}  // namespace

// None means off the map, and callers skip the light. A missing or disabled fog, or a shown layer
// of another size, gives 1, so lights are not hidden by data that does not fit. A darkness of 51
// gives 1 - 51 / 255 = 0.8.
std::optional<float> light_visibility(const rules::game::Game& game, gfx::Vec2 at) {
    const rules::map::TileMap& map = game.world.map;
    const rules::map::Tile t = map.tile_at(at.x, at.y);
    if (t.x < 0 || t.y < 0 || t.x >= map.width || t.y >= map.height) return std::nullopt;
    const rules::fog::Fog& fog = game.fog;
    if (!fog.enabled || fog.width <= 0 || fog.height <= 0) return 1.0f;
    const minimap::FogShown& shown = minimap::SHOWN.slot();
    if (t.x >= fog.width || t.y >= fog.height ||
        shown.width != static_cast<std::uint32_t>(fog.width) ||
        shown.height != static_cast<std::uint32_t>(fog.height))
        return 1.0f;
    const std::size_t cell = static_cast<std::size_t>(t.y) * shown.width + t.x;
    if (cell >= shown.darkness.size()) return 1.0f;
    return 1.0f - static_cast<float>(shown.darkness[cell]) / 255.0f;
}

// A wake point lives 1.5 s, growing from 0.3 to 0.7 tiles wide while it fades. At age 0.75 it is
// 0.5 tiles wide, 0.3 high and has alpha 0.175 * fade.
void draw_wakes(const water::Wakes& wakes, double now, const gfx::Texture& glow,
                const Camera& camera, float fade) {
    const float zoom = camera.tile_px;
    for (const auto& [ship, trail] : wakes.trails) {
        for (const water::WakePoint& p : trail) {
            const double age = now - p.t;
            // Also drops points dated after now, which would otherwise get a negative growth and
            // too strong an alpha.
            if (!(age >= 0.0 && age < 1.5)) continue;
            const float g = static_cast<float>(age / 1.5);
            const float w = (0.3f + 0.4f * g) * zoom;
            glow_at(glow, flat_point(camera, {p.x, p.y}), w, 0.6f * w,
                    {1.0f, 1.0f, 1.0f, (1.0f - g) * 0.35f * fade});
        }
    }
}

// Handles the lights that are not of kind Place; draw_pools takes the others.
void draw_place_glows(std::span<const lights::Light> lights, const Camera& camera,
                      const rules::game::Game& game, double t, float flicker,
                      const gfx::Texture& glow) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const lights::Light& light = lights[i];
        if (light.kind == lights::LightKind::Place) continue;
        const std::optional<float> v = light_visibility(game, light.pos);
        if (!v || *v < 0.01f) continue;
        const std::optional<gfx::Vec2> at = light_screen(camera, light.pos);
        if (!at) continue;
        // The list index shifts the phase, so neighbouring lights do not waver together.
        const float m = static_cast<float>(std::sin(t * 9.0 + static_cast<double>(i)));
        const float o = flicker;
        // With flicker 0 the middle factor is a steady 0.96; with flicker 1 it swings between 0.84
        // and 1. A fully visible light at night 1 and flicker 0 gets alpha 0.96 * 0.45 = 0.432.
        const float alpha = std::clamp(
            *v * (((1.0f - o) * 0.5f + m * o) * 0.08f + 0.92f) * 0.45f * light.night, 0.0f, 1.0f);
        const float d = light.radius * camera.tile_px * 2.0f;
        glow_at(glow, *at, d, d, {1.0f, 0.65f, 0.3f, alpha});
    }
}

// Pools are placed with flat_point, without the light_screen step of the other glows, and do not
// flicker. A radius of 3 at tile_px 32 gives a picture 192 pixels across.
void draw_pools(std::span<const lights::Light> lights, const Camera& camera,
                const rules::game::Game& game, const gfx::Texture& glow) {
    for (const lights::Light& light : lights) {
        if (light.kind != lights::LightKind::Place) continue;
        const std::optional<float> v = light_visibility(game, light.pos);
        if (!v || *v < 0.01f) continue;
        const float alpha = std::clamp(light.night * 0.7f * *v, 0.0f, 1.0f);
        const float d = light.radius * 2.0f * camera.tile_px;
        glow_at(glow, flat_point(camera, light.pos), d, d, {1.0f, 0.72f, 0.4f, alpha});
    }
}

// The stored form is two floats at bytes 0 and 4, the colour at 8 and the flag at 9; the last two
// bytes are not read. Copying the bytes avoids reading a float from an address that may not be
// aligned for it.
Bulb bulb_of(const std::array<std::uint8_t, 12>& stored) {
    Bulb b;
    std::memcpy(&b.offset.x, stored.data(), 4);
    std::memcpy(&b.offset.y, stored.data() + 4, 4);
    b.colour = stored[8];
    b.flag = stored[9];
    return b;
}

float bulb_phase(gfx::Vec2 offset) {
    const float v = std::sin(offset.x * 12.9898f + offset.y * 78.233f) * 43758.547f;
    return v - std::floor(v);
}

// Finds the point on the flat screen from which bulb offsets are measured. Art sizes are in pixels
// at 32 to a tile, hence s. When size.second is the smaller side, the corner moves up by 11 art
// pixels, which is 22 on the screen at tile_px 64.
gfx::Vec2 garland_corner(const rules::world::Location& place, const ka_art::Slot& card,
                         const Camera& camera) {
    const float s = camera.tile_px / 32.0f;
    const auto [cx, cy] =
        rules::map::Grid::center(camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex,
                                 place.anchor.first, place.anchor.second);
    const auto [ax, ay] = rules::world::bridge_anchor(place.picture.first, place.picture.second);
    const float d = place.size.second < place.size.first ? 11.0f : 0.0f;
    const gfx::Vec2 b = flat_point(camera, {cx + 0.5f, cy + half_row(camera)});
    return {b.x + (static_cast<float>(ax) - card.full_size[0] - 0.5f) * s,
            b.y + (static_cast<float>(ay) - card.full_size[1] - d - 0.5f) * s};
}

void draw_garlands(const Garlands& g) {
    const ka_art::Atlas* atlas = &g.atlas;
    const Camera& camera = g.camera;
    const float s = camera.tile_px / 32.0f;
    const auto& locations = g.game.world.locations;
    for (const std::uint32_t index : g.locations) {
        if (index >= locations.size()) continue;
        const rules::world::Location& place = locations[index];
        if (bare_of_garlands(place.kind)) continue;
        const ka_art::Triple triple{1, place.picture.first, place.picture.second};
        const auto bulbs = atlas->garlands.find(triple);
        if (bulbs == atlas->garlands.end() || bulbs->second.empty()) continue;
        const ka_art::Slot* slot = atlas->rects.get(triple);
        if (slot == nullptr) continue;
        const gfx::Vec2 foot = building_foot(place, camera);
        // Without a fog function the building counts as fully visible.
        const float v = g.fog ? g.fog(foot) : 1.0f;
        if (v < 0.01f) continue;
        const gfx::Vec2 card = garland_corner(place, *slot, camera);
        // Bulbs are laid out in flat pixels in both cases; for a tilted camera the model matrix
        // alone stands them up, so the two paths share this code.
        const auto draw = [&] {
            for (const auto& stored : bulbs->second) {
                const Bulb b = bulb_of(stored);
                const gfx::Vec2 at{card.x + b.offset.x * s, card.y + b.offset.y * s};
                const auto shown = g.show(g.time, b.colour, b.flag & 1, bulb_phase(b.offset), at.x);
                if (!shown) continue;
                // The remainder keeps the index within the four colours whatever the show returns.
                const gfx::Vec3 c = GARLAND_COLOURS[shown->colour % 4];
                const float alpha = std::clamp(shown->brightness * g.brightness * v, 0.0f, 1.0f);
                // Bulb spacing follows the zoom through s, but the dot's radius of 2 and the 8
                // pixel glow do not.
                gfx::draw_circle(at.x, at.y, 2.0f, {c.x, c.y, c.z, alpha});
                if (!g.no_glow)
                    paint::image(g.glow, {at.x - 4.0f, at.y - 4.0f, 8.0f, 8.0f},
                                 {c.x, c.y, c.z, alpha * 0.5f});
            }
        };
        if (camera.tilt) {
            gfx::push_model_matrix(standing_model(camera, *camera.tilt, foot, foot, false).model);
            // The destructor pops the matrix even if drawing throws, so later buildings do not
            // inherit it.
            struct Pop {
                ~Pop() { gfx::pop_model_matrix(); }
            } pop;
            draw();
        } else {
            draw();
        }
    }
}

namespace layers {

void light_glows(const Layer& layer) {
    // Held until the pools are drawn, because list is only a view into the frame's own lights.
    auto frame = lights::FRAME.slot().borrow();
    if (!*frame) return;
    const gfx::Texture& glow = shared_glow();
    const std::span<const lights::Light> list((*frame)->lights);
    glow_blend([&] { draw_pools(list, layer.camera, layer.game, glow); });
}

void holiday_glows(const Layer& layer, std::span<const std::uint32_t> locations) {
    if (!holiday::look() || layer.art == nullptr || layer.art->atlas() == nullptr) return;
    // Garlands are not drawn over a bent ground.
    if (layer.camera.tilt && layer.camera.tilt->bend) return;
    const Shade shade{&layer.game.fog, layer.args.reveals, display::map_switches().extend_edge};
    const Camera& camera = layer.camera;
    // The fog function refers to shade and camera by reference, so this value must not outlive the
    // call.
    const Garlands garlands{
        .locations = locations,
        .game = layer.game,
        .atlas = *layer.art->atlas(),
        .camera = camera,
        .fog = [&](gfx::Vec2 foot) { return shade.at(camera, foot.x, foot.y); },
        .time = clock::now() - map_anim::clock_state().lost,
        .brightness = garland_strength(),
        .no_glow = holiday::cheap_look(),
        .glow = shared_glow(),
    };
    glow_blend([&] { draw_garlands(garlands); });
}

}  // namespace layers

}  // namespace ui::world_view
