// The shadows of the world map: the strength of a shadow at a ground point,
// the casts that point lights throw on a point, the key of a baked shadow
// layer, the quad that multiplies a baked layer onto the scene, and the sun
// and moon shadow pass.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/later_layers_standin.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// The strength of a shadow at screen point `p` of the camera: 0 off the
// map, else the shown war fog's clear part, halved on water.
float foot_shade(const rules::game::Game& game, const Camera& camera, gfx::Vec2 p);

// The casts the lights throw on point `at` (map units), in list order, each
// at the light's night strength. With `skip_own` the lights of place
// `caster` throw none; a torch always does.
std::vector<Cast> light_casts(std::span<const lights::Light> lights, gfx::Vec2 at, bool skip_own,
                              std::uint64_t caster);

// The key of a baked layer: the scene value, then the cast's direction and
// length; never its strength.
std::uint64_t shadow_key(std::uint64_t scene, const Cast& cast);

// One quad over the space's rectangle through the camera, the texture
// multiplied onto the scene at `strength`.
void draw_shadow_space(const ShadowSpace& space, const Camera& camera, const gfx::Texture& texture,
                       float strength);

namespace layers {

// The sun and moon shadows: the baked layers of buildings and objects at
// their casts' strengths, then the figures' coverage of each cast above 0.
void sun_shadows(const Layer& layer, std::span<const Cast> casts);
// The point lights' shadows of the objects and places, the buildings never
// by their own lights; nothing without the building shadow sheets.
void light_shadows(const Layer& layer, std::span<const lights::Light> lights,
                   std::span<const std::uint32_t> objects,
                   std::span<const std::uint32_t> locations);

}  // namespace layers

}  // namespace ui::world_view
