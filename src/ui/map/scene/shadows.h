// The shadows of the world map: the strength of a shadow at a ground point,
// the casts that point lights throw on a point, the shadows of buildings and
// map objects laid down along their casts, the figures that cast and their
// shadows grouped by figure sheet, the key of a baked shadow layer, the quad
// that multiplies a baked layer onto the scene, and the scene's shadow
// passes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/draw/shadow.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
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

// The shadow strength at a point of the camera's screen.
using StrengthAt = std::function<float(gfx::Vec2)>;

// The casts at a point of the camera's screen: with the skip flag the
// caster's own lights throw none.
using CastsAt = std::function<std::vector<Cast>(gfx::Vec2, bool skip_own, std::uint64_t caster)>;

// What casts: indices into the game's buildings and map objects.
struct Casters {
    std::span<const std::uint32_t> buildings;
    std::span<const std::uint32_t> objects;
};

// Batch 0 for the first shadow sheet, batch 1 for the second.
struct ShadowBatches {
    shadow::Batch first;
    shadow::Batch second;
};

// The offset in texels of a stone (13) or wooden (14) bridge picture below
// variant 10; (0, 0) for any other.
gfx::Vec2 bridge_offset(std::uint8_t kind, std::uint8_t variant);

// Moves a card's outline point by the lean of a tilted view (pitch, yaw):
// sideways by the yaw and up by the pitch, in proportion to its height over
// `foot`.
gfx::Vec2 leaned(gfx::Vec2 point, float foot, std::array<float, 2> lean);

// The shadows of the casters along the casts at their feet through the
// camera: buildings by their depth cards (their own lights skipped), else
// and map objects by their pictures' boxes, each mesh at the strength at its
// foot times its cast's; the cards leant by `lean` (pitch, yaw) when given.
// Nothing is built where the strength is 0.
ShadowBatches cast_shadows(const ka_art::KaArt& art, const Camera& camera,
                           const rules::game::Game& game, const Casters& casters,
                           const StrengthAt& strength, const CastsAt& casts,
                           std::optional<std::array<float, 2>> lean);

// One figure that casts: its sheet, map point, column and facing point.
struct FigureCast {
    std::string_view name;
    gfx::Vec2 at;
    std::uint32_t frame = 0;
    std::optional<gfx::Vec2> heading;
    bool operator==(const FigureCast&) const = default;
};

// The armies shown on land and, unless seen through his eyes, hidden or
// aboard, the hero, in that order.
std::vector<FigureCast> figure_casts_list(const rules::game::Game& game, bool eyes);

// The shadows of the figures of one sheet for one cast.
struct FigureGroup {
    shadow::Batch first;
    shadow::Batch second;
    gfx::Texture sharp;
    gfx::Texture soft;
    float side = 0.0f;
    std::string_view name;
};

// The figures' shadows along `cast` through `camera`, one group a sheet in
// first-seen order: figures whose rectangle, widened by the cast's length,
// misses `view`, without a shadow sheet or at strength 0 are left out. The
// facing is the scene camera's.
std::vector<FigureGroup> figure_groups(const ka_art::KaArt& art, const Camera& camera,
                                       const Camera& scene, std::span<const FigureCast> figures,
                                       const Cast& cast, gfx::Rect view,
                                       const rules::game::Game& game);

// The key of a baked layer: the scene value, then the cast's direction and
// length; never its strength.
std::uint64_t shadow_key(std::uint64_t scene, const Cast& cast);

// One quad over the space's rectangle through the camera, the texture
// multiplied onto the scene at `strength`.
void draw_shadow_space(const ShadowSpace& space, const Camera& camera, const gfx::Texture& texture,
                       float strength);

namespace layers {

// Draws the coverage of the figures casting `cast` into the target being
// filled, through the flat camera `space_camera` over the space; facing as
// the scene camera sees them.
void figure_coverage(const rules::game::Game& game, const ka_art::KaArt& art,
                     const Camera& space_camera, const Camera& scene, const Cast& cast);

// The sun and moon shadows: the baked layers of buildings and objects at
// their casts' strengths, then the figures' coverage of each cast above 0;
// into a cached target the figures' shadows directly.
void sun_shadows(const Layer& layer, std::span<const Cast> casts);
// The point lights' shadows of the objects and places, the buildings never
// by their own lights; nothing without the building shadow sheets.
void light_shadows(const Layer& layer, std::span<const lights::Light> lights,
                   std::span<const std::uint32_t> objects,
                   std::span<const std::uint32_t> locations);

}  // namespace layers

}  // namespace ui::world_view
