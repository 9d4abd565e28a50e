// Stand-in for the shadows of buildings and map objects until their builder
// lands: `cast_shadows` gives the baked shadow map its two batches (empty
// yet).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/draw/shadow.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/shadows.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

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

// The shadows of the casters along the casts at their feet through the
// camera, the pictures leant by (pitch, yaw) when given; none yet.
ShadowBatches cast_shadows(const ka_art::KaArt& art, const Camera& camera,
                           const rules::game::Game& game, const Casters& casters,
                           const StrengthAt& strength, const CastsAt& casts,
                           std::optional<std::array<float, 2>> lean);

}  // namespace ui::world_view
