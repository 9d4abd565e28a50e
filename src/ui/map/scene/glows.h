// What the scene adds with additive blending: the foam wakes behind moving
// ships, the warm flickering glows of the night's torches, the light pools
// on the ground at lit places and the blinking garland bulbs on buildings.
// Each closure only draws; the caller opens the blend and gathers the
// inputs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/kit/chrome/blend.h"
#include "ui/map/camera/camera.h"
#include "ui/map/ground/water.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/sky/holiday.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Location;
}
namespace ui::ka_art {
struct Atlas;
struct Slot;
}  // namespace ui::ka_art

namespace ui::world_view {

struct Layer;

// Runs a glow closure with additive blending weighted by the glow's alpha,
// so that the texture's clear rim adds nothing.
template <class F>
void glow_blend(F&& draw) {
    chrome::additive_filtered(true, std::forward<F>(draw));
}

// How much of a light at map point `at` the fog lets through (1 without a
// fog, else 1 less the shown darkness of its cell); none outside the map.
std::optional<float> light_visibility(const rules::game::Game& game, gfx::Vec2 at);

// The wake trails, each point younger than 1.5 s (and not from the future)
// as a glow widening and fading with its age; `fade` from the zoom.
void draw_wakes(const water::Wakes& wakes, double now, const gfx::Texture& glow,
                const Camera& camera, float fade);

// The glows of the lights that are not lit places, through `light_screen`,
// flickering by the light's place in the list at animation time `t` by the
// amount `flicker` (0 steady).
void draw_place_glows(std::span<const lights::Light> lights, const Camera& camera,
                      const rules::game::Game& game, double t, float flicker,
                      const gfx::Texture& glow);

// The pools of light at lit places, on the flat screen (laid on the ground
// in the tilted view).
void draw_pools(std::span<const lights::Light> lights, const Camera& camera,
                const rules::game::Game& game, const gfx::Texture& glow);

// The bulbs' colours: red, green, yellow, blue.
inline constexpr std::array<gfx::Vec3, 4> GARLAND_COLOURS{
    {{1.0f, 0.15f, 0.15f}, {0.2f, 1.0f, 0.3f}, {1.0f, 0.8f, 0.25f}, {0.3f, 0.55f, 1.0f}}};

// A bulb as the atlas keeps it: offset in art pixels from the card's corner,
// colour byte, flag byte.
struct Bulb {
    gfx::Vec2 offset;
    std::uint8_t colour = 0;
    std::uint8_t flag = 0;
};
Bulb bulb_of(const std::array<std::uint8_t, 12>& stored);
// The bulb's blink phase in [0, 1) from its offsets.
float bulb_phase(gfx::Vec2 offset);

using BulbShowAt = std::optional<holiday::BulbShow> (*)(double t, std::uint8_t colour,
                                                        std::uint8_t parity, float seed, float x);

struct Garlands {
    std::span<const std::uint32_t> locations;
    const rules::game::Game& game;
    const ka_art::Atlas& atlas;
    const Camera& camera;
    std::function<float(gfx::Vec2 foot)> fog;  // 0 hidden .. 1 clear
    double time = 0.0;                         // animation seconds
    float brightness = 0.35f;
    bool no_glow = false;
    const gfx::Texture& glow;
    BulbShowAt show = holiday::garland_show;
};
// The top-left corner of a place's card on the flat screen, as the bulbs'
// offsets count from it.
gfx::Vec2 garland_corner(const rules::world::Location& place, const ka_art::Slot& card,
                         const Camera& camera);
// The garland bulbs of the places (never of bridges) that have a card and
// bulbs in the atlas.
void draw_garlands(const Garlands& garlands);

namespace layers {

// The light pools of the frame's lights, on the ground.
void light_glows(const Layer& layer);
// The garlands of the visible places in the holiday look.
void holiday_glows(const Layer& layer, std::span<const std::uint32_t> locations);

}  // namespace layers

}  // namespace ui::world_view
